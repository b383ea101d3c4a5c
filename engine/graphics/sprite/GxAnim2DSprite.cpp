/*
 * Looks up the cell that this object's own frame selects in a shared resource animation, and reads
 * or overwrites its placement. The accessors all go through getCurrentCell, so they handle a
 * missing animation or cell in one way.
 */
#include "engine/graphics/sprite/GxAnim2DSprite.h"

#include "engine/core/object/Assert.h"

GxAnim2DSprite::GxAnim2DSprite(GxActor2DSprite* actor) : m_pActor(actor), m_fShownFrame(0.0f), m_pResAnim(nullptr) {
  TAV_ASSERT_MSG(actor != nullptr, "NULL Actor2DSprite specified");
}

float GxAnim2DSprite::getFrameCount() const {
  return m_pResAnim ? static_cast<float>(m_pResAnim->getTotalFrames()) : 0.0f;
}

GxSpriteResource::ResCell* GxAnim2DSprite::getCurrentCell() const {
  // A negative frame is turned away before the cast: -0.5 would truncate to 0 and show the first
  // cell, and -1 has no unsigned value.
  if (!m_pResAnim || m_fShownFrame < 0.0f) return nullptr;
  return m_pResAnim->getCell(static_cast<uint32_t>(m_fShownFrame));
}

TavVector2D GxAnim2DSprite::getCellTranslate() const {
  const GxSpriteResource::ResCell* cell = getCurrentCell();
  return cell ? cell->translate : TavVector2D(0.0f, 0.0f);
}

TavVector2D GxAnim2DSprite::getCellScale() const {
  const GxSpriteResource::ResCell* cell = getCurrentCell();
  return cell ? cell->scale : TavVector2D(0.0f, 0.0f);
}

float GxAnim2DSprite::getCellRotation() const {
  const GxSpriteResource::ResCell* cell = getCurrentCell();
  return cell ? cell->rotation : 0.0f;
}

void GxAnim2DSprite::setCellTranslate(const TavVector2D& translate) {
  if (GxSpriteResource::ResCell* cell = getCurrentCell()) cell->translate = translate;
}

void GxAnim2DSprite::setCellScale(const TavVector2D& scale) {
  if (GxSpriteResource::ResCell* cell = getCurrentCell()) cell->scale = scale;
}
