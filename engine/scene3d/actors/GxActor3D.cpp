/*
 * Keeps an actor's link to its layer and a few settings; joint lookups go through virtual methods
 * that derived classes answer.
 */
#include "engine/scene3d/actors/GxActor3D.h"

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/scene3d/layers/GxLayer3D.h"

GxActor3D::GxActor3D() : m_pLayer(nullptr), m_uFlags(0), m_iReplayMask(-1), m_uShadowMode(kShadowNone) {}

// Leaves the layer first, so its list keeps no pointer to a destroyed actor.
GxActor3D::~GxActor3D() { removeFromLayer(); }

bool GxActor3D::attachToJointByName(GxActor3D* actor, const char* jointName) {
  const int32_t joint = getJointId(jointName);
  if (joint == -1) return false;
  return attachToJoint(actor, joint);
}

void GxActor3D::removeFromLayer() {
  if (!m_pLayer) return;
  m_pLayer->removeActor(this);
  m_pLayer = nullptr;
}

// Does nothing after removeFromLayer, because that clears the link used here.
void GxActor3D::addToLayer() {
  if (m_pLayer) m_pLayer->addActor(this);
}

void GxActor3D::setShadowMode(uint8_t mode) {
  if (mode >= 3) {
    TAV_WARN(false, "Invalid shadow type");
    return;
  }
  m_uShadowMode = mode;
}

void GxActor3D::setName(const TavWString& name) { m_name = TavWStringToChar(name); }
