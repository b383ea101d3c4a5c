/*
 * Smooths a scene camera's eye and target and hands the result to a 3D layer, with the small float
 * and XML helpers that cameras share. Setters and derived cameras write the desired points, update
 * moves the current points after them, and applyToLayer passes on only the current ones.
 * applyToLayer does nothing until attachToLayer has succeeded.
 */
#include "engine/scene/cameras/CameraBase.h"

#include <tinyxml.h>

#include "engine/core/math/MathUtil.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/StringSlice.h"
#include "engine/graphics/camera/GxCamera3D.h"
#include "engine/scene3d/layers/GxLayer3D.h"

TavVector3D lerpVector3D(const TavVector3D& from, const TavVector3D& to, float weight) {
  return TavVector3D(lerpFloat(from.x, to.x, weight), lerpFloat(from.y, to.y, weight), lerpFloat(from.z, to.z, weight));
}

float lerpFloat(float from, float to, float weight) { return from + (to - from) * weight; }

float floatMin(float a, float b) { return b > a ? a : b; }

float floatMax(float a, float b) { return b > a ? b : a; }

bool readFloatAttribute(const TiXmlElement* element, const char* name, float& value) {
  const char* text = element ? element->Attribute(name) : nullptr;
  if (!text || !*text) return false;
  value = TavStringSlice(text).toFloat();
  return true;
}

CameraBase::CameraBase()
    : m_bAttached(false),
      m_pOwner(nullptr),
      m_fFov(kDefaultFov),
      m_fAspect(0.0f),
      m_fNear(kDefaultNear),
      m_fFar(kDefaultFar),
      m_fWeight(1.0f),
      m_bFirstUpdate(true) {}

void CameraBase::update(float dt) {
  (void)dt;
  if (m_bFirstUpdate) {
    snapToDesired();
    m_bFirstUpdate = false;
    return;
  }
  // With a weight of 0.25 and 8 units to go, one update covers 2 and the next 1.5, leaving 4.5.
  // The default weight of 1 arrives in a single update.
  m_vCurrentPosition = lerpVector3D(m_vCurrentPosition, m_vPosition, m_fWeight);
  m_vCurrentTarget = lerpVector3D(m_vCurrentTarget, m_vTarget, m_fWeight);
}

void CameraBase::snapToDesired() {
  m_vCurrentPosition = m_vPosition;
  m_vCurrentTarget = m_vTarget;
}

void CameraBase::setFromCameraData(const CameraBase* other) {
  if (!other) return;
  // Only the four points are taken over; the lens values, the weight and the first-update flag
  // stay this camera's own.
  m_vCurrentPosition = other->m_vCurrentPosition;
  m_vCurrentTarget = other->m_vCurrentTarget;
  m_vPosition = other->m_vPosition;
  m_vTarget = other->m_vTarget;
}

void CameraBase::applyToLayer(GxLayer3D* layer) {
  if (!m_bAttached) return;
  if (!layer) {
    TAV_ASSERT_MSG(false, "pLayer3D is NULL");
    return;
  }
  GxCamera3D camera = layer->getCamera(kLayerCamera);
  camera.setViewMethod(GxCamera3DData::VIEW_LOOKAT);
  float aspect = m_fAspect;
  if (aspect == 0.0f) {
    // The layer's own shape; a layer without height is taken as square.
    const uint32_t height = layer->getHeight();
    // The casts keep the fraction: 1280 by 720 gives about 1.78, where integer division would give
    // 1.
    aspect = height ? static_cast<float>(layer->getWidth()) / static_cast<float>(height) : 1.0f;
  }
  camera.setPerspective(m_fFov * kDegreesToRadians, aspect, m_fNear, m_fFar);
  camera.setPosition(m_vCurrentPosition);
  camera.setTarget(m_vCurrentTarget);
}

void CameraBase::attachToLayer(GxLayer3D* layer) {
  if (m_bAttached) return;
  if (!layer) {
    TAV_ASSERT_MSG(false, "pLayer3D is NULL");
    return;
  }
  layer->setCamera(m_id, 0);
  layer->setScreenCount(1);
  layer->getScreen(0).setCameraIndex(kLayerCamera);
  // Set last, so a null layer leaves the camera unattached and applyToLayer idle.
  m_bAttached = true;
}

void CameraBase::detachFromLayer(GxLayer3D* layer) {
  (void)layer;
  m_bAttached = false;
}

void CameraBase::loadFromXML(const TiXmlElement* element) {
  if (!element) return;
  const char* id = element->Attribute("id");
  // Unlike the float keys, a missing id does not keep the old value: it becomes empty.
  m_id = TavWString(id ? id : "");
  readFloatAttribute(element, "fov", m_fFov);
  readFloatAttribute(element, "aspect", m_fAspect);
  readFloatAttribute(element, "near", m_fNear);
  readFloatAttribute(element, "far", m_fFar);
  readFloatAttribute(element, "weight", m_fWeight);
  snapToDesired();
}
