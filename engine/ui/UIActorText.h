#pragma once
// The UI actor that shows one text: it owns a GxActor2DText (its child in the transform) and
// forwards text, font, flags, layout and colour to it. UIActorButton derives from it, so every
// button may carry a caption.
//
// Text keys: an empty key shows nothing; a key beginning with "$" shows the rest literally; any
// other key is looked up in the loaded string tables (backslash-n pairs become line breaks),
// and a key that no table holds shows as "#" + key + "#".
//
// Marquee (startScroll): when the resolved text is wider than the clip width (the given width
// less a 4-pixel margin), the actor shows it cut with "..." and waits (6 seconds the first time,
// 25 afterwards); then a pass scrolls the whole text left at the given speed until its end sits
// at the clip's right edge, rests there for two seconds and jumps back. While the hold flag is
// set it scrolls over and over without waiting. A text that fits never moves.
//
// Attributes taken (else UIActor's): "text", "textVisible", "textFlags" (index 0 to 9 of the
// keypad table), "textFont", "textColor" (R, G, B with alpha 255, or R, G, B, A: the actor's own
// colour, passed on to the text), "textOffset", "textLayout" ("none", "simple"),
// "textLineLength", "textLineSpacing" (both make a simple layout first), "textCharSpacing".
//
// Writer: UIActor's attributes, then, when a key is set, "text", "textColor" ("%d,%d,%d,%d"),
// "textFont" (when set) and "textFlags" (when set).
#include <cstdint>

#include "engine/core/math/Colour.h"
#include "engine/ui/UIActor.h"

class GxActor2DText;

class UIActorText : public UIActor {
public:
  TAV_CLASS_NAME(UIActorText)

  // The waits of the marquee, in seconds, and the margin taken off its clip width.
  static constexpr float kFirstScrollWait = 6.0f;
  static constexpr float kScrollWait = 25.0f;
  static constexpr float kScrollRest = 2.0f;
  static constexpr float kClipMargin = 4.0f;
  // The height of the logical screen, from whose bottom the clip rectangle's y is counted.
  static constexpr float kScreenHeight = 768.0f;

  UIActorText();
  ~UIActorText() override;

  void serialize(Serializer& serializer) override;
  // Key, font id and flags index forgotten, then UIActor's reset; the text actor keeps its text.
  void reset() override;
  // The attribute animation, then the marquee.
  void update(float dt) override;
  void setVisible(bool visible) override;
  void setBlendMode(uint8_t mode) override;
  void setColorBlend(uint8_t blend) override;
  // The actor's alpha, then its whole colour, to the text actor.
  void onColorChanged() override;

  int32_t getUIActorType() const override { return kTypeText; }
  GxActor2D* getGxActor2D() override;
  void insertIntoLayer(UILayer* layer, UIActor* before) override;
  void setLayer(UILayer* layer) override;
  // The scroll base while the marquee is on.
  TavVector2D getUIPosition() const override;
  bool removeFromLayer() override;

  // UIObject
  void writeXml(Serializer& serializer) override;
  bool setAttribute(UIAttribute* attribute) override;
  void writeAttributes(Serializer& serializer) override;

  // Stores the key, resolves it and gives the text to the text actor.
  void setText(const TavWString& key);
  // What the text actor shows now (a cut text while the marquee waits).
  const TavWString& getText() const;
  // The resolved text of the key.
  const TavWString& getResolvedText() const { return m_text; }
  const TavWString& getTextKey() const { return m_textKey; }
  const TavWString& getFontId() const { return m_fontId; }
  int32_t getTextFlagsIndex() const { return m_iTextFlags; }
  GxActor2DText* getTextActor() const { return m_pTextActor; }
  const TavColour& getTextColor() const;
  // The text actor's colour or alpha alone; the actor's own colour stays.
  void setTextColor(const TavColour& colour);
  void setTextAlpha(uint8_t alpha);
  // A raw flags byte for the text actor (no index table; the stored index stays).
  void setTextFlags(uint8_t flags);
  float getTextWidth() const;

  // Speed in pixels a second; clip width and height in whole pixels.
  void startScroll(float speed, int32_t clipWidth, int32_t clipHeight);
  // Marquee off, back at the scroll base; the next start waits 25 seconds.
  void stopScroll();
  // Clearing a set flag restarts the 25-second wait.
  void setScrollHold(bool hold);
  bool isScrolling() const { return m_bScrolling; }
  bool isScrollHeld() const { return m_bScrollHold; }
  bool isScrollPassRunning() const { return m_iScrollActive > 0; }
  float getScrollTimer() const { return m_fScrollTimer; }
  float getScrollOffset() const { return m_fScrollOffset; }
  float getClipWidth() const { return m_fClipWidth; }

private:
  // One step of a scroll pass.
  void scrollStep(float dt);
  // The longest beginning of the text, followed by "...", narrower than the clip width.
  TavWString cutText() const;

  GxActor2DText* m_pTextActor;
  TavWString m_textKey;
  TavWString m_fontId;
  int32_t m_iTextFlags;
  bool m_bScrolling;
  TavWString m_text;
  TavVector2D m_scrollBase;
  float m_fScrollOffset;
  float m_fClipWidth;
  float m_fScrollSpeed;
  bool m_bScrollHold;
  float m_fScrollTimer;
  int32_t m_iScrollActive;
};
