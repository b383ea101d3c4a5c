#pragma once
#include <cstdint>

#include "engine/core/math/Matrix3D.h"
#include "engine/core/object/TavObject.h"
#include "engine/graphics/camera/GxCamera3DData.h"

// A light handle on a GxCamera3DData that it does not own: copying a handle shares the data.
// The owners of camera data (a 2D layer, a 3D layer) hand these out; every operation forwards
// to the data, which must be set (isValid).
class GxCamera3D : public TavObject {
public:
  TAV_CLASS_NAME(GxCamera3D)

  explicit GxCamera3D(GxCamera3DData* data = nullptr) : m_pData(data) {}
  GxCamera3D(const GxCamera3D& other) : TavObject(), m_pData(other.m_pData) {}
  GxCamera3D& operator=(const GxCamera3D& other) {
    m_pData = other.m_pData;
    return *this;
  }

  bool isValid() const { return m_pData != nullptr; }
  GxCamera3DData* getData() const { return m_pData; }
  void setData(GxCamera3DData* data) { m_pData = data; }

  void getViewMatrix(TavMatrix3D& out) const { m_pData->getViewMatrix(out); }
  // As for the window (no render target).
  void getProjectionMatrix(TavMatrix3D& out) const { m_pData->getProjectionMatrix(out, false); }
  void getInverseProjectionMatrix(TavMatrix3D& out) const { m_pData->getInverseProjectionMatrix(out); }

  // Truncated to whole logical pixels; the aspect becomes width / height (kept for a zero
  // height).
  void setViewport(float x, float y, float width, float height);
  // Not supported here: logged, then the viewport is set as setViewport does.
  void setScissor(int32_t x, int32_t y, int32_t width, int32_t height);

  bool isOrthographic() const { return m_pData->getProjection().type == GxCamera3DData::kOrthographic; }
  int32_t getViewMethod() const { return m_pData->viewMethod; }
  // VIEW_AIM, VIEW_LOOKAT or VIEW_ROTATE; another value fails an assertion and changes nothing.
  void setViewMethod(uint8_t method);

  const TavVector3D& getPosition() const { return m_pData->position; }
  void setPosition(const TavVector3D& v) { m_pData->position = v; }
  const TavVector3D& getTarget() const { return m_pData->target; }
  void setTarget(const TavVector3D& v) { m_pData->target = v; }
  const TavVector3D& getUpVector() const { return m_pData->upVector; }
  void setUpVector(const TavVector3D& v) { m_pData->upVector = v; }
  const TavVector3D& getRotation() const { return m_pData->rotation; }
  void setRotation(const TavVector3D& v) { m_pData->rotation = v; }
  float getTwist() const { return m_pData->twist; }
  void setTwist(float twist) { m_pData->twist = twist; }

  float getFovy() const { return m_pData->getProjection().fovy; }
  float getAspect() const { return m_pData->getProjection().aspect; }
  float getNear() const { return m_pData->getProjection().zNear; }
  float getFar() const { return m_pData->getProjection().zFar; }
  void setFovy(float radians);
  void setAspect(float aspect);
  void setNear(float zNear);
  void setFar(float zFar);

  // An orthographic box (field of view and aspect back to their defaults); returns false.
  bool setOrthographic(float left, float top, float right, float bottom, float zNear, float zFar);
  void getOrthographic(float& left, float& top, float& right, float& bottom, float& zNear, float& zFar) const;
  // A perspective projection (the box back to its default); returns true.
  bool setPerspective(float fovyRadians, float aspect, float zNear, float zFar);

  // Not supported here: logged only.
  void setPositionFromTarget();

  // The interactive camera tweak (moving, turning and zooming a camera by the controls of the
  // tweak bit set) is not available on this platform: updateTweak logs that and hands back the
  // controls it was given, applying none; the other tweak operations are empty (a speed of 1, a
  // zero offset, nothing started, stopped, reset or stored).
  uint32_t updateTweak(uint32_t controls, float seconds);
  float getTweakSpeed() const { return 1.0f; }
  void setTweakSpeed(float) {}
  void startTweak() {}
  void stopTweak() {}
  void resetTweak() {}
  TavVector3D getTweakOffset() const { return TavVector3D(0.0f, 0.0f, 0.0f); }

  bool getSecondFlag() const { return m_pData->getSecondFlag(); }
  void setSecondFlag(bool flag) { m_pData->setSecondFlag(flag); }

private:
  GxCamera3DData* m_pData;
};
