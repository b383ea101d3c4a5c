#pragma once
#include <cstdint>

#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/actors/GxActor2D.h"

class FTFont;
class FTSimpleLayout;
class GxFont;

// One text in one font, drawn with FTGL: a single run through the font itself, or wrapped and
// aligned lines through an FTGL simple layout. The text's bounding box is anchored to the
// actor's origin by the text flags, moved by the text offset and optionally clipped to a
// scissor rectangle of the 1024 by 768 logical screen.
//
// Text flags: the low four bits anchor vertically (0 top, 1 centre, 2 bottom, 3 baseline; other
// values top), the high four horizontally (16 centre, 32 right; others the left edge). With a
// layout the high bits also align each line (16 centre, 32 right, 48 justify, else left).
//
// The font is not owned. A texture font rebuilt after a new OpenGL context is a new FTGL
// object: the layout follows it at the next measure or draw, keeping its line length and
// spacing.
class GxActor2DText : public GxActor2D {
public:
  TAV_CLASS_NAME(GxActor2DText)

  enum : uint8_t {
    kAnchorTop = 0,
    kAnchorMiddle = 1,
    kAnchorBottom = 2,
    kAnchorBaseline = 3,
    kAnchorVerticalMask = 0x0F,
    kAnchorCentre = 16,
    kAnchorRight = 32,
    kAlignJustify = 48,
    kAnchorHorizontalMask = 0xF0,
  };
  // The flags of setTextFlagsByIndex, laid out like a numeric keypad.
  static constexpr uint8_t kFlagsByIndex[10] = {0, 2, 18, 34, 1, 17, 33, 0, 16, 32};
  static constexpr float kNoLayout = -1.0f;

  GxActor2DText();
  ~GxActor2DText() override;

  // Drops the layout, then the GxActor2D reset; text, font, flags, offsets and clip stay.
  void reset() override;
  void update(float dt) override { (void)dt; }
  void render() override;
  // The attributes, the text, its font and everything that places it.
  bool addDrawState(DrawStamp& stamp) override;

  const TavWString& getText() const { return m_text; }
  void setText(const TavWString& text) { m_text = text; }
  GxFont* getFont() const { return m_pFont; }
  void setFont(GxFont* font);
  uint8_t getTextFlags() const { return m_uTextFlags; }
  void setTextFlags(uint8_t flags);
  // Below 10: the keypad table's flags; otherwise nothing.
  void setTextFlagsByIndex(uint8_t index);
  // 0 drops the layout; 1 makes one when there is none (FTGL's defaults: line length 100, left,
  // spacing 1), aligned by the flags and in the font; other values nothing.
  void setLayout(int32_t mode);
  bool hasLayout() const { return m_pLayout != nullptr; }
  // The layout's line length and spacing; without a layout the setters do nothing and the
  // getters answer kNoLayout.
  void setLineLength(float length);
  float getLineLength() const;
  void setLineSpacing(float spacing);
  float getLineSpacing() const;
  void setTextOffset(const TavVector2D& offset) { m_textOffset = offset; }
  const TavVector2D& getTextOffset() const { return m_textOffset; }
  void setCharSpacing(const TavVector2D& spacing) { m_charSpacing = spacing; }
  const TavVector2D& getCharSpacing() const { return m_charSpacing; }
  void setClipEnabled(bool enabled) { m_bClipEnabled = enabled; }
  bool isClipEnabled() const { return m_bClipEnabled; }
  // x, width and height in logical units; y is the rectangle's vertical centre counted from the
  // bottom of the 768-unit screen.
  void setClipRect(float x, float y, float width, float height);

  // Width and height of the anchored bounding box; (0, 0) without a font.
  void getTextSize(TavVector2D& out);
  // The bounding-box width of a text in the actor's font, without layout, spacing or
  // anchoring; -1 without a font.
  float measureTextWidth(const TavWString& text) const;
  float getTextWidth() const { return measureTextWidth(m_text); }

  // The scissor box (x, y, width, height in window pixels) the clip rectangle gives in a
  // viewport.
  static void computeScissor(const int32_t viewport[4], float clipX, float clipY, float clipWidth, float clipHeight,
                             int32_t out[4]);

private:
  bool hasFTFont() const;
  // Makes the layout anew when the font's FTGL object is no longer the one it was built with
  // (a texture font rebuilt), keeping line length and spacing.
  void followFont();
  // The bounding box in the layer's y-down coordinates.
  void getBounds(float& left, float& top, float& right, float& bottom) const;

  TavWString m_text;
  GxFont* m_pFont;
  uint8_t m_uTextFlags;
  FTSimpleLayout* m_pLayout;
  TavVector2D m_textOffset;
  TavVector2D m_charSpacing;
  bool m_bClipEnabled;
  float m_clipRect[4];
  FTFont* m_pLayoutFont;  // the FTGL font the layout was built with
};
