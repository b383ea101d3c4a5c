#pragma once
#include "engine/core/math/Vector2D.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/sprite/GxSpriteResource.h"

class GxActor2DSprite;

// Plays one animation of a sprite resource for one sprite actor: it starts with the resource
// animation's playback settings and events (copied by the actor) and keeps its own frame, so
// several actors can play the same resource animation independently. Its frame count is the
// resource animation's total frames.
class GxAnim2DSprite : public GxAnim {
public:
  TAV_CLASS_NAME(GxAnim2DSprite)

  // The actor (not owned) must not be null.
  explicit GxAnim2DSprite(GxActor2DSprite* actor);

  float getFrameCount() const override;
  void applyFrame(float frame) override { m_fShownFrame = frame; }
  float getFrame() const override { return m_fShownFrame; }
  void update(float dt) override { GxAnim::update(dt); }

  GxActor2DSprite* getActor() const { return m_pActor; }
  // The resource animation played (not owned; it belongs to the sprite resource), or null.
  GxSpriteResource::ResAnim* getResAnim() const { return m_pResAnim; }
  void setResAnim(GxSpriteResource::ResAnim* resAnim) { m_pResAnim = resAnim; }

  // The cell at the integer part of the frame, or null without resource animation or cell.
  GxSpriteResource::ResCell* getCurrentCell() const;
  // That cell's fields; (0, 0) or 0 without a cell.
  TavVector2D getCellTranslate() const;
  TavVector2D getCellScale() const;
  float getCellRotation() const;
  // Overwrite the fields of that cell in the resource itself (every actor showing the resource
  // sees the change); nothing without a cell.
  void setCellTranslate(const TavVector2D& translate);
  void setCellScale(const TavVector2D& scale);

private:
  GxActor2DSprite* m_pActor;
  float m_fShownFrame;  // the last frame applyFrame received
  GxSpriteResource::ResAnim* m_pResAnim;
};
