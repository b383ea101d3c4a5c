#pragma once
#include <cstdint>

#include "engine/panes/GxActorUI.h"

// A text pane: a pane with a localisation id (the key of its text in the engine string table)
// and the text operations, which the pane runtime would draw and which have no effect on this
// platform. The localisation id comes from heap 6 (Slow Gfx) and is owned.
class GxActorUIText : public GxActorUI {
public:
  TAV_CLASS_NAME(GxActorUIText)

  GxActorUIText() : m_pLocID(nullptr), m_iTextOption32(0) {}
  ~GxActorUIText() override { delete m_pLocID; }

  int32_t getPaneType() const override { return kPaneText; }

  // Null until set.
  const TavWString* getLocID() const override { return m_pLocID; }
  // Replaces any earlier id; null clears it.
  void setLocID(const char* utf8);

  // Keeps the text for the pane runtime to draw.
  void setText(const TavWString& text, bool flag) { (void)flag, m_text = text; }
  void setTextOption(uint32_t value) { (void)value; }
  TavVector2D getTextVector() const { return TavVector2D(); }
  void setTextOption32(int32_t value) { m_iTextOption32 = value; }
  int32_t getTextOption32() const { return m_iTextOption32; }
  const TavWString& getText() const { return m_text; }

private:
  TavWString* m_pLocID;
  int32_t m_iTextOption32;  // kept for the pane runtime
  TavWString m_text;
};
