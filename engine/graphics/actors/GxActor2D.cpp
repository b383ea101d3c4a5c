#include "engine/graphics/actors/GxActor2D.h"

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
