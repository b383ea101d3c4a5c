/*
 * Hands the actor's position, scale x and colour to the particle emitter, which does the moving
 * and drawing; without an emitter, update and render do nothing.
 */
#include "engine/graphics/actors/GxActor2DEffect.h"

#include "engine/graphics/particles/GxParticleEmitter.h"

void GxActor2DEffect::reset() {
  m_system.release();
  GxActor2D::reset();
}

void GxActor2DEffect::update(float dt) {
  GxParticleEmitter* emitter = m_system.getEmitter();
  if (!emitter) return;
  const float s = getScale().x;
  const TavVector2D& position = getPosition();
  if (m_bFollow) {
    emitter->setOffset(position.x, position.y);
  } else if (s != 0.0f) {
    // Drawing multiplies by the scale, so it is divided out first: x 100 at scale 2 puts the
    // emitter at 50. The test above avoids a division by zero.
    emitter->moveTo(position.x / s, position.y / s, false);
  }
  emitter->setScale(s);
  emitter->update(dt);
}

void GxActor2DEffect::render() {
  GxParticleEmitter* emitter = m_system.getEmitter();
  if (!emitter || !isVisible()) return;
  const TavColour& colour = getColor();
  emitter->render(colour.r, colour.g, colour.b, colour.a);
}

bool GxActor2DEffect::hitTestBounds(float x, float y, float unused) {
  (void)unused;
  const GxParticleEmitter* emitter = m_system.getEmitter();
  if (!emitter) return false;
  GxParticleBounds bounds;
  emitter->getBounds(bounds);
  return bounds.testPoint(x, y);
}
