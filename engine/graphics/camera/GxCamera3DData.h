#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/math/Matrix3D.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/text/TavWString.h"

class GxLayer;
class TiXmlElement;

// One camera's parameters: a perspective or orthographic projection, a view (position, target,
// up vector, rotation, twist) under one of three view methods, and a viewport in logical
// screen pixels (1024 by 768, y down). apply loads them into OpenGL before a layer renders.
// Owned by its layer or scene object; GxCamera3D handles operate on it without owning it.
//
// View methods:
//   VIEW_AIM     look at the target from the position; up is (0, 1, 0) turned by the twist
//                about the viewing direction.
//   VIEW_LOOKAT  look at the target from the position with the up vector.
//   VIEW_ROTATE  rotation (radians about x, then y, then -z) and position, no target.
//
// "Camera" XML (readXml reads each attribute only when present; writeXml writes them all, with
// two decimals where those give the value back exactly, else with nine significant digits;
// "fovy" in degrees, "rotation*" and "twist" in radians):
//   <Camera version="1"
//   positionX=".." positionY=".." positionZ=".."
//   targetX=".." targetY=".." targetZ=".."
//   upVectorX=".." upVectorY=".." upVectorZ=".."
//   rotationX=".." rotationY=".." rotationZ=".."
//   twist=".." viewMethod="VIEW_AIM|VIEW_LOOKAT|VIEW_ROTATE"
//   fovy=".." aspect=".." near=".." far=".."
//   />
// "id" names the camera when read. The projection type is not part of the element. A bad
// version, view method or number is data: logged, and the field keeps its value.
class GxCamera3DData {
public:
  enum ProjectionType : uint8_t { kPerspective = 0, kOrthographic = 1 };
  enum ViewMethod : int32_t { VIEW_AIM = 0, VIEW_LOOKAT = 1, VIEW_ROTATE = 2 };

  // The projection record (setProjection replaces it whole).
  struct Projection {
    uint8_t type;   // ProjectionType
    float fovy;     // vertical field of view, radians (perspective)
    float aspect;   // width / height (perspective)
    float left, right, top, bottom;  // the box (orthographic)
    float zNear, zFar;
  };

  GxCamera3DData();
  ~GxCamera3DData() {}

  // The defaults, except the names and the viewport.
  void reset();

  void setProjection(const Projection& projection) { m_projection = projection; }
  const Projection& getProjection() const { return m_projection; }
  // The default projection box and field of view (perspective, 60 degrees, the logical screen).
  static Projection defaultProjection();

  // Projection and view into OpenGL (projection flipped when the layer has a render target),
  // then the viewport: as stored into a render target, else scaled from the logical screen to
  // the window's surface.
  void apply(GxLayer* layer) const;
  // The GL viewport (x, y, width, height) of a logical viewport on a layer of the given height
  // drawn into a window surface of the given size.
  static void windowViewport(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t layerHeight,
                             uint32_t surfaceWidth, uint32_t surfaceHeight, int32_t out[4]);

  void getViewMatrix(TavMatrix3D& out) const;
  void getProjectionMatrix(TavMatrix3D& out, bool renderTarget) const;
  void getInverseProjectionMatrix(TavMatrix3D& out) const;
  // Where the camera stands in the world: the inverse of the view matrix for VIEW_AIM and
  // VIEW_LOOKAT; translation(position) * rotation for VIEW_ROTATE.
  void getCameraMatrix(TavMatrix3D& out) const;
  // The camera's rotation alone: identity for VIEW_AIM and VIEW_LOOKAT.
  void getRotationMatrix(TavMatrix3D& out) const;

  // Reads a "Camera" element (null: nothing). False when a value was rejected (and logged).
  bool readXml(const TiXmlElement* element);
  // The element text (UTF-8), at most length - 1 bytes of it and always a terminating zero
  // (nothing for length 0). Returns the length of the whole text, as snprintf does.
  size_t writeXml(char* buffer, size_t length) const;

  // The names of the active tweak controls, or the camera kind's tweak caption.
  const TavWString& getTweakLabel();

  void setName(const TavWString& name) { m_name = name; }
  const TavWString& getName() const { return m_name; }

  // View.
  TavVector3D position;
  TavVector3D target;
  TavVector3D upVector;
  TavVector3D rotation;  // radians about x, y and z (VIEW_ROTATE)
  float twist;           // radians (VIEW_AIM)
  int32_t viewMethod;    // ViewMethod
  int32_t viewFlags;
  void setViewFlag(int32_t bits, bool on) { viewFlags = on ? (viewFlags | bits) : (viewFlags & ~bits); }
  bool hasViewFlags(int32_t bits) const { return (viewFlags & bits) == bits; }

  // Viewport in logical screen pixels.
  int32_t viewportX, viewportY;
  uint32_t viewportWidth, viewportHeight;

  // Tweak state: the second value is the bit set of active tweak controls (bits 1 to 26).
  uint32_t tweakState[3];

  void setActive(bool active) { m_bActive = active; }
  bool isActive() const { return m_bActive; }
  void setSecondFlag(bool flag) { m_bSecondFlag = flag; }
  bool getSecondFlag() const { return m_bSecondFlag; }

  // The XML names of the view methods; null for another value.
  static const char* viewMethodName(int32_t method);

private:
  Projection m_projection;
  TavWString m_name;
  TavWString m_tweakLabel;
  bool m_bActive;
  bool m_bSecondFlag;
};
