/*
 * Keeps a layer's screens and render-target slots in step, and tells whether a target still holds
 * the layer's last picture. noteTargetDrawn stores the target's content serial and the stamp, and
 * targetHolds later compares both.
 */
#include "engine/graphics/core/GxLayer.h"

#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/texture/GxRenderedTexture.h"

GxLayer::GxLayer() : m_screens(1), m_renderTargets(1) {
  m_screens[0] = GxScreen();
  m_renderTargets[0] = nullptr;
}

GxLayer::~GxLayer() {
  // Only an existing manager can list the layer; a layer outliving it has nothing to leave.
  if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->removeLayer(this);
}

// Slots below the old count keep their contents: growing from 1 to 3 clears entries 1 and 2 only,
// and shrinking skips the loop.
void GxLayer::setScreenCount(uint32_t n) {
  const uint32_t old = m_screens.size();
  m_screens.resize(n);
  m_renderTargets.resize(n);
  for (uint32_t i = old; i < n; ++i) {
    m_screens[i] = GxScreen();
    m_renderTargets[i] = nullptr;
  }
}

uint32_t GxLayer::getHeight() const {
  if (GxRenderedTexture* target = getRenderTarget(0)) return target->getHeight();
  return GraphicsManager::getVirtualHeight();
}

uint32_t GxLayer::getWidth() const {
  if (GxRenderedTexture* target = getRenderTarget(0)) return target->getWidth();
  return GraphicsManager::getVirtualWidth();
}

bool GxLayer::hasRenderTarget() const { return getRenderTarget(0) != nullptr; }

bool GxLayer::targetHolds(uint64_t stamp) const {
  const GxRenderedTexture* target = getRenderTarget(0);
  return target && m_uDrawnTargetSerial != 0 && target->getContentSerial() == m_uDrawnTargetSerial &&
         stamp == m_uDrawnStamp;
}

void GxLayer::noteTargetDrawn(bool known, uint64_t stamp) {
  const GxRenderedTexture* target = getRenderTarget(0);
  // Serial 0 marks the draw as unknown, so targetHolds answers false whatever stamp is stored
  // next.
  m_uDrawnTargetSerial = known && target ? target->getContentSerial() : 0;
  m_uDrawnStamp = stamp;
}
