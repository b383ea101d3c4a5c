#pragma once
// The clickable picture of the UI: a UIActorText (so it may carry a caption, drawn over the
// picture) that also owns a GxActor2DSprite playing one animation of a sprite resource.
//
// Resource: taken when the button's layer is shown (acquireResources) and dropped when the layer
// leaves the graphics manager or is suspended (releaseResources).
// Deferred state: the animation name, frame and repeat count are applied by the next update
// that finds a current animation. Showing the layer and every colour change select the named
// animation again (rewound) and size the border to the cell on show, so a "border" attribute
// lasts only until that update.
// Animation events: each event of the current animation that fired in its last step, of type
// "event" and with at least one parameter, becomes a UI event of the button named by the first
// parameter, aimed at the second (or at the button itself), and runs the button's handlers in
// that frame.
// Hit test: inside the border grown by the border padding (strict bounds), the cell's reference
// pixel counted; then, while the sprite has a resource, the pixel test of the cell with the
// alpha threshold (a fraction of 255; 0 turns the pixel test off) and the point padding.
//
// Attributes taken (else UIActorText's): "spriteVisible", "pauseAnim", "spriteAnim",
// "spriteAnimFrame", "spriteRepeat" ("inf", "true" or a number), "spriteResource" (taken at
// once), "pixelLevelDetection", "borderPadding", "pointPadding" (exactly two numbers each).
// Writer: UIActorText's attributes, "spriteAnim" (when set), then with a resource id
// "spriteResource" and "spriteRepeat" ("inf" for ever, else "%g"; nothing for 0).
#include <cstdint>

#include "engine/ui/UIActorText.h"

class GxActor2DSprite;

class UIActorButton : public UIActorText {
public:
  TAV_CLASS_NAME(UIActorButton)

  // The repeat count that stands for ever.
  static constexpr float kRepeatForever = 3.4028235e38f;
  static constexpr float kDefaultAlphaThreshold = 0.1f;

  UIActorButton();
  ~UIActorButton() override;

  void serialize(Serializer& serializer) override;
  void reset() override;
  void update(float dt) override;
  void setVisible(bool visible) override;
  void setBlendMode(uint8_t mode) override;
  void setColorBlend(uint8_t blend) override;
  // The caption takes the colour when it has a text, else the sprite; the animation is selected
  // again on the next update.
  void onColorChanged() override;

  int32_t getUIActorType() const override { return kTypeButton; }
  void acquireResources() override;
  void releaseResources() override;
  GxActor2D* getGxActor2D() override;
  void insertIntoLayer(UILayer* layer, UIActor* before) override;
  void setLayer(UILayer* layer) override;
  bool isPointInside(const TavVector2D& point) override;
  bool isPointInside(float x, float y) override { return isPointInside(TavVector2D(x, y)); }
  bool removeFromLayer() override;

  // UIObject
  void writeXml(Serializer& serializer) override;
  bool setAttribute(UIAttribute* attribute) override;
  void writeAttributes(Serializer& serializer) override;

  GxActor2DSprite* getSprite() const { return m_pSprite; }
  const TavWString& getSpriteResourceId() const { return m_spriteResource; }
  const TavWString& getSpriteAnim() const { return m_spriteAnim; }
  void setSpriteAnim(const TavWString& name);
  void setSpriteAnimFrame(float frame);
  // The current animation's frame; 0 without one.
  float getSpriteAnimFrame() const;
  void setSpriteRepeat(float count);
  float getSpriteRepeat() const { return m_fAnimRepeat; }
  void setAnimPaused(bool paused) { m_bAnimPaused = paused; }
  bool isAnimPaused() const { return m_bAnimPaused; }
  void setSpriteAlpha(uint8_t alpha);
  const TavColour& getSpriteColor() const;
  void setSpriteColor(const TavColour& colour);
  void setAlphaThreshold(float threshold) { m_fAlphaThreshold = threshold; }
  float getAlphaThreshold() const { return m_fAlphaThreshold; }
  void setPointPadding(const TavVector2D& padding) { m_pointPadding = padding; }
  const TavVector2D& getPointPadding() const { return m_pointPadding; }
  void setBorderPadding(const TavVector2D& padding) { m_borderPadding = padding; }
  const TavVector2D& getBorderPadding() const { return m_borderPadding; }

private:
  // The sprite takes the resource of m_spriteResource (none when it names no sprite resource),
  // then the actor's colour and scale; the animation and frame are applied again.
  void takeSpriteResource();
  // The current animation's "event" events of its last step, as UI events to this button.
  void raiseAnimEvents();

  GxActor2DSprite* m_pSprite;
  TavWString m_spriteResource;
  TavWString m_spriteAnim;
  bool m_bAnimChanged;
  // The border is measured from the current cell at the next update, and again at every update
  // after it until the cell has its texture (its image still loading, or released with a screen
  // that shared it): measured only once, a button that came before its picture kept an empty
  // border and could not be clicked.
  bool m_bBorderPending;
  float m_fAnimFrame;
  bool m_bFramePending;
  bool m_bAnimPaused;
  float m_fAnimRepeat;
  bool m_bRepeatPending;
  float m_fAlphaThreshold;
  TavVector2D m_pointPadding;
  TavVector2D m_borderPadding;
};
