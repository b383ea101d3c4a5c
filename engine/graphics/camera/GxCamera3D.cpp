/*
 * Carries out the camera handle's setters on the shared camera data, so a change made through one
 * handle shows in the others on the same data. The projection can be read only as a constant
 * reference and is replaced whole, so single-value setters copy the record, change one field and
 * store it back. None of these methods tests the data pointer before using it.
 */
#include "engine/graphics/camera/GxCamera3D.h"

#include "engine/core/object/Assert.h"

// Fractions are dropped towards zero, so x 10.9 is stored as 10, but the aspect comes from the
// untruncated sizes: 1024 by 768 gives about 1.333. Width and height must not be negative, as they
// are stored unsigned.
void GxCamera3D::setViewport(float x, float y, float width, float height) {
  m_pData->viewportX = static_cast<int32_t>(x);
  m_pData->viewportY = static_cast<int32_t>(y);
  m_pData->viewportWidth = static_cast<uint32_t>(width);
  m_pData->viewportHeight = static_cast<uint32_t>(height);
  if (height != 0.0f) setAspect(width / height);
}

void GxCamera3D::setScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
  logMessage("%s:", "setScissor() not implemented on iPhone");
  logMessage("@ %s: %d", "GxCamera3D", __LINE__);
  setViewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
}

void GxCamera3D::setViewMethod(uint8_t method) {
  // The parameter is unsigned and the view methods run from 0 to 2 without a gap, so one upper
  // bound is a full check.
  if (method > GxCamera3DData::VIEW_ROTATE) {
    TAV_ASSERT_MSG(false, "View method not yet implemented");
    return;
  }
  m_pData->viewMethod = method;
}

// Takes radians, unlike the "fovy" attribute in the camera XML, which is in degrees.
void GxCamera3D::setFovy(float radians) {
  GxCamera3DData::Projection p = m_pData->getProjection();
  p.fovy = radians;
  m_pData->setProjection(p);
}

void GxCamera3D::setAspect(float aspect) {
  GxCamera3DData::Projection p = m_pData->getProjection();
  p.aspect = aspect;
  m_pData->setProjection(p);
}

void GxCamera3D::setNear(float zNear) {
  GxCamera3DData::Projection p = m_pData->getProjection();
  p.zNear = zNear;
  m_pData->setProjection(p);
}

void GxCamera3D::setFar(float zFar) {
  GxCamera3DData::Projection p = m_pData->getProjection();
  p.zFar = zFar;
  m_pData->setProjection(p);
}

bool GxCamera3D::setOrthographic(float left, float top, float right, float bottom, float zNear, float zFar) {
  // Starting from the defaults fills the fields that this projection type does not use, so nothing
  // is left over from the previous projection.
  GxCamera3DData::Projection p = GxCamera3DData::defaultProjection();
  p.type = GxCamera3DData::kOrthographic;
  p.left = left;
  p.top = top;
  p.right = right;
  p.bottom = bottom;
  p.zNear = zNear;
  p.zFar = zFar;
  m_pData->setProjection(p);
  // The result tells the projection kind, not success: false here, true from setPerspective.
  return false;
}

void GxCamera3D::getOrthographic(float& left, float& top, float& right, float& bottom, float& zNear,
                                 float& zFar) const {
  const GxCamera3DData::Projection& p = m_pData->getProjection();
  left = p.left;
  top = p.top;
  right = p.right;
  bottom = p.bottom;
  zNear = p.zNear;
  zFar = p.zFar;
}

bool GxCamera3D::setPerspective(float fovyRadians, float aspect, float zNear, float zFar) {
  GxCamera3DData::Projection p = GxCamera3DData::defaultProjection();
  p.type = GxCamera3DData::kPerspective;
  p.fovy = fovyRadians;
  p.aspect = aspect;
  p.zNear = zNear;
  p.zFar = zFar;
  m_pData->setProjection(p);
  return true;
}

uint32_t GxCamera3D::updateTweak(uint32_t controls, float) {
  logMessage("%s:", "updateTweak() not implemented on iPhone");
  logMessage("@ %s: %d", "GxCamera3D", __LINE__);
  return controls;
}

void GxCamera3D::setPositionFromTarget() {
  logMessage("%s:", "setPositionFromTarget() not implemented on iPhone");
  logMessage("@ %s: %d", "GxCamera3D", 134);
}
