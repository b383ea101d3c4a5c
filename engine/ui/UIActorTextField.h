#pragma once
// A one-line editable text (where the player types a name). The whole text is always three
// pieces joined: before the selection, the selection, after it; the caret index is the length of
// the before piece and the start of the selection. One rectangle is the 1-pixel caret or, with a
// selection, the highlight under it; the selected piece draws in the inverted colour on it.
//
// Invariant: m_charWidths holds one advance per UTF-16 unit of the whole text, in order (0 for
// every unit while there is no font; the low unit of a surrogate pair counts 0, its high unit the
// pair's advance). Editing keeps it in step unit by unit; setText and "textFont" measure it anew.
//
// Input (from the layer, while enabled): "stylusDown" places the caret at the character under
// the point, "stylusDrag" (focused) selects from there, "buttonCodePress" (focused) types the
// character the input code carries above its key byte (code = key + 256 x UTF-16 unit), runs
// backspace (8) or moves the caret (the "left" and "right" keys). A read-only field takes none of
// these and does not blink, but still runs its handlers and hears "focused"/"defocused".
// Every change of the text queues "textChanged" (text left) or "textCleared" (nothing left) for
// the field's own id; setText always sends one.
//
// Attributes taken: "text" (literal), "textVisible", "lineWidth" (hit width), "length" (most
// characters, 0 no limit), "textFont" (font id), "textColor" (R,G,B or R,G,B,A), "textLineLength";
// the rest go to UIActor. Writer: a "UIActor" element with "class" "UIActorTextField", UIActor's
// attributes, then, when a text was set: "text", "textColor", "textFont", "lineWidth", "length".
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/TavRect.h"
#include "engine/core/text/TavWString.h"
#include "engine/ui/UIActor.h"

class GxActor2DRect;
class GxActor2DText;
class GxFont;

class UIActorTextField : public UIActor {
public:
  TAV_CLASS_NAME(UIActorTextField)

  // Half the caret's blink period, in seconds.
  static constexpr float kBlinkSeconds = 0.5f;

  UIActorTextField();
  ~UIActorTextField() override;

  // Forgets font, flags and text (sending "textCleared"), then the UIActor reset.
  void reset() override;
  // The caret blinks while the field is visible, focused, enabled and editable.
  void update(float dt) override;
  void setVisible(bool visible) override;
  void setBlendMode(uint8_t mode) override;
  void setColorBlend(uint8_t blend) override;
  void onColorChanged() override;

  int32_t getUIActorType() const override { return kTypeText; }
  void acquireResources() override {}
  void releaseResources() override {}
  // The caret rectangle: the first of the field's Gx actors in drawing order.
  GxActor2D* getGxActor2D() override;
  void insertIntoLayer(UILayer* layer, UIActor* before) override;
  void setLayer(UILayer* layer) override;
  using UIActor::isPointInside;
  bool isPointInside(const TavVector2D& point) override;
  bool removeFromLayer() override;

  // UIObject
  void writeXml(Serializer& serializer) override;
  bool setAttribute(UIAttribute* attribute) override;
  void handleUIEvent(UIEvent* event) override;
  void writeAttributes(Serializer& serializer) override;

  // The whole text replaced; caret at the end, nothing selected.
  void setText(const TavWString& text);
  TavWString getText() const;
  // Selects [start, end): a negative index is the end of the text, an end past it is the end, a
  // start past the end is the end.
  void setSelection(int32_t start, int32_t end);
  void setCaret(int32_t index) { setSelection(index, index); }
  void moveCaretLeft();
  void moveCaretRight();
  // Replaces the selection by the text, cut to the length limit.
  void insertText(const TavWString& text);
  // Backspace: the selection, else the character before the caret.
  void deleteBackward();

  void setReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
  bool isReadOnly() const { return m_bReadOnly; }
  void setMaxLength(int32_t length) { m_iMaxLength = length; }
  int32_t getMaxLength() const { return m_iMaxLength; }
  void setLineWidth(float width);
  float getLineWidth() const { return m_fLineWidth; }
  // The field, the text and the caret take the colour; the selected text its inverse (opaque).
  void setFieldColor(const TavColour& colour);
  TavColour getTextColor() const;
  void setTextAlpha(uint8_t alpha);
  void setFont(GxFont* font);
  GxFont* getFont() const { return m_pFont; }

  int32_t getCaret() const { return m_iCaret; }
  int32_t getSelectionEnd() const;
  bool hasSelection() const;
  bool isFocused() const { return m_bFocused; }
  const TavRect& getFieldRect() const { return m_fieldRect; }
  // The index of the character whose middle is the first right of the local x (the length past
  // the last one).
  int32_t charIndexAt(const TavVector2D& local) const;
  // The advance of each character of the whole text.
  const TavArray<float>& getCharWidths() const { return m_charWidths; }
  GxActor2DText* getTextBefore() const { return m_pTextBefore; }
  GxActor2DText* getTextSelected() const { return m_pTextSelected; }
  GxActor2DText* getTextAfter() const { return m_pTextAfter; }
  GxActor2DRect* getCaretRect() const { return m_pCaret; }

private:
  uint32_t textLength() const;
  // The advance of the unit at the index of the whole text (its pair's for a high surrogate).
  float measureUnit(const TavWString& text, uint32_t index) const;
  // Every width anew from the whole text, then the layout.
  void measureText();
  // The width of the unit at the index anew, when there is one.
  void remeasureAt(uint32_t index);
  float sumWidths(uint32_t start, uint32_t count) const;
  void layoutPieces();
  // The hit rectangle (0, 0, line width, line height) when a font is set.
  void updateFieldRect();
  // Drops the selected units and their widths.
  void dropSelection();
  void sendTextEvent(bool changed);
  TavVector2D toLocal(const UIEvent& event) const;

  TavRect m_fieldRect;
  bool m_bReadOnly;
  GxActor2DText* m_pTextBefore;
  GxActor2DText* m_pTextSelected;
  GxActor2DText* m_pTextAfter;
  GxActor2DRect* m_pCaret;
  TavArray<float> m_charWidths;
  TavWString m_textAttr;  // the text last given to setText
  TavWString m_fontId;    // the "textFont" value
  int32_t m_iTextFlags;   // written back as "textFlags" when 0 or more
  float m_fLineWidth;
  bool m_bFocused;
  int32_t m_iMaxLength;  // 0: no limit
  GxFont* m_pFont;       // not owned
  float m_fBlinkTimer;   // seconds since the caret last toggled
  int32_t m_iCaret;
  int32_t m_iSelAnchor;  // where the stylus went down
  int32_t m_iSelEnd;     // where the stylus last dragged to
};
