/*
 * Unlinks an actor from its layer when it is reset or destroyed, and records in a draw stamp the
 * state that drawing actors share.
 */
#include "engine/graphics/actors/GxActor2D.h"

#include "engine/graphics/core/DrawStamp.h"
#include "engine/graphics/layers/GxLayer2D.h"

GxActor2D::~GxActor2D() { removeFromLayer(); }

void GxActor2D::reset() {
  removeFromLayer();
  GxActor2DAttribute::reset();
}

void GxActor2D::removeFromLayer() {
  if (!m_pLayer) return;
  m_pLayer->removeActor(this);
  m_pLayer = nullptr;
}

void GxActor2D::addAttributeState(DrawStamp& stamp) {
  stamp.add(isVisible());
  TavMatrix2D world;
  // The world matrix also carries the parents' transforms, so a moved parent changes the stamp.
  getWorldMatrix(world);
  const float matrix[6] = {world.a, world.b, world.c, world.d, world.tx, world.ty};
  stamp.addBytes(matrix, sizeof(matrix));
  const TavColour& colour = getColor();
  const uint8_t rgba[4] = {colour.r, colour.g, colour.b, colour.a};
  stamp.addBytes(rgba, sizeof(rgba));
  stamp.add(getBlendMode());
  stamp.add(getColorBlend());
}
