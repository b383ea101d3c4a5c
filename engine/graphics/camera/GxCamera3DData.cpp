/*
 * Holds a camera's parameters and turns them into matrices, OpenGL state and XML text. When a
 * layer is drawn, apply builds the projection and view matrices from the current fields, loads
 * them, and then sets the viewport, converting it to window pixels unless the layer has a render
 * target. Nothing derived is cached, so the public fields can be changed at any time and count
 * from the next call. Reading XML changes only the fields whose attributes are present and valid,
 * and writing produces the same attribute names that reading looks up.
 */
#include "engine/graphics/camera/GxCamera3DData.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/math/MathUtil.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/core/GxLayer.h"
#include "platform/GLSurface.h"

namespace {
// The names of the tweak control bits 1 to 26.
const char* const kTweakNames[26] = {"Mov(L)",  "Mov(R)",   "Mov(U)",  "Mov(D)",   "Mov(F)",   "Mov(B)",   "Rot(L)",
                                     "Rot(R)",  "Rot(U)",   "Rot(D)",  "Rot(CCW)", "Rot(CW)",  "Mov(+X)",  "Mov(-X)",
                                     "Mov(+Y)", "Mov(-Y)",  "Mov(+Z)", "Mov(-Z)",  "Rot(+Y)",  "Rot(-Y)",  "Fov(-)",
                                     "Fov(+)",  "NClip(-)", "NClip(+)", "FClip(-)", "FClip(+)"};

// The attribute as a float into field; a malformed number is logged, the field kept and the
// good flag cleared.
void readFloat(const TiXmlElement* element, const char* name, float& field, bool& good) {
  // A missing attribute is no error. The flag is only ever cleared here, so one flag can gather
  // the result of many reads.
  if (!element->Attribute(name)) return;
  float value = 0.0f;
  if (element->QueryFloatAttribute(name, &value) == TIXML_SUCCESS) {
    field = value;
  } else {
    logMessage("ERROR: Camera attribute %s=\"%s\" is not a number - Skipped", name, element->Attribute(name));
    good = false;
  }
}

// The axes are read independently: a malformed "positionY" keeps the old y while x and z are still
// taken.
void readVector(const TiXmlElement* element, const char* prefix, TavVector3D& field, bool& good) {
  static const char* const kAxes[3] = {"X", "Y", "Z"};
  float* parts[3] = {&field.x, &field.y, &field.z};
  char name[32];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(name, sizeof name, "%s%s", prefix, kAxes[i]);
    readFloat(element, name, *parts[i], good);
  }
}

// A number as the camera files write it: two decimals (the fraction truncated) when that text
// reads back to the same float, else nine significant digits, so that no value is lost on the
// way back (0.01, the default near plane, would otherwise come back as 0).
TavWString numberText(float value) {
  TavWString text = TavWString::fromFloat(value, 2);
  const TavWStringToChar utf8(text);
  // Compared as floats, since that is what a reader will store. 0.25 survives two decimals and
  // stays short; nine significant digits are enough to tell any two floats apart.
  if (static_cast<float>(std::strtod(utf8.c_str(), nullptr)) == value) return text;
  char exact[32];
  std::snprintf(exact, sizeof exact, "%.9g", static_cast<double>(value));
  return TavWString(exact);
}

void appendAttribute(TavWString& text, const char* name, float value, const char* after) {
  text += name;
  text += "=\"";
  text += numberText(value);
  text += "\"";
  text += after;
}

void appendVector(TavWString& text, const char* prefix, const TavVector3D& v) {
  char name[32];
  std::snprintf(name, sizeof name, "%sX", prefix);
  appendAttribute(text, name, v.x, " ");
  std::snprintf(name, sizeof name, "%sY", prefix);
  appendAttribute(text, name, v.y, " ");
  std::snprintf(name, sizeof name, "%sZ", prefix);
  appendAttribute(text, name, v.z, "\n");
}
}  // namespace

// The viewport is set here and not in reset, so a later reset keeps the viewport the camera has by
// then.
GxCamera3DData::GxCamera3DData()
    : viewportX(0),
      viewportY(0),
      viewportWidth(GraphicsManager::getVirtualWidth()),
      viewportHeight(GraphicsManager::getVirtualHeight()) {
  reset();
}

// Fills in the whole record, as its fields have no initial values of their own. The box has top 0
// and bottom at the screen height because logical y runs down.
GxCamera3DData::Projection GxCamera3DData::defaultProjection() {
  Projection p;
  p.type = kPerspective;
  p.fovy = 1.0471976f;  // 60 degrees
  p.zNear = 0.01f;
  p.zFar = 800.0f;
  p.left = 0.0f;
  p.top = 0.0f;
  p.right = GraphicsManager::getVirtualWidth();
  p.bottom = GraphicsManager::getVirtualHeight();
  const GraphicsManager* graphics = GraphicsManager::peekInstance();
  // Cameras can be made before the graphics manager exists; pixels then count as square, and a
  // 1024 by 768 screen gives an aspect of about 1.333.
  const float pixelAspect = graphics ? graphics->getPixelAspect() : 1.0f;
  p.aspect = pixelAspect * (p.right - p.left) / (p.bottom - p.top);
  return p;
}

void GxCamera3DData::reset() {
  m_projection = defaultProjection();
  target = TavVector3D(0.0f, 0.0f, 0.0f);
  upVector = TavVector3D(0.0f, 1.0f, 0.0f);
  rotation = TavVector3D(0.0f, 0.0f, 0.0f);
  twist = 0.0f;
  viewMethod = VIEW_LOOKAT;
  viewFlags = 3;
  // One unit in front of the target on z, so that the look-at view has a direction; with both
  // points equal it would have none.
  position = TavVector3D(0.0f, 0.0f, 1.0f);
  tweakState[0] = tweakState[1] = tweakState[2] = 0;
  m_bActive = true;
  m_bSecondFlag = false;
}

// readXml passes the result straight to strcmp for each value from VIEW_AIM to VIEW_ROTATE, so a
// method added within that range needs a name here.
const char* GxCamera3DData::viewMethodName(int32_t method) {
  switch (method) {
    case VIEW_AIM: return "VIEW_AIM";
    case VIEW_LOOKAT: return "VIEW_LOOKAT";
    case VIEW_ROTATE: return "VIEW_ROTATE";
    default: return nullptr;
  }
}

// The render target flag matters only for an orthographic projection. There top and bottom change
// places, so y 0, at the upper edge in a window, falls on the lower edge of the target.
void GxCamera3DData::getProjectionMatrix(TavMatrix3D& out, bool renderTarget) const {
  const Projection& p = m_projection;
  if (p.type != kOrthographic) {
    out.setPerspective(p.fovy, p.aspect, p.zNear, p.zFar);
  } else if (renderTarget) {
    // Flipped: off-screen pictures are stored bottom row first.
    out.setOrtho(p.left, p.right, p.top, p.bottom, p.zNear, p.zFar);
  } else {
    out.setOrtho(p.left, p.right, p.bottom, p.top, p.zNear, p.zFar);
  }
}

// Undoes the window form of the projection, not the flipped one used for an orthographic render
// target.
void GxCamera3DData::getInverseProjectionMatrix(TavMatrix3D& out) const {
  TavMatrix3D projection;
  getProjectionMatrix(projection, false);
  out = projection.inverse();
}

void GxCamera3DData::getViewMatrix(TavMatrix3D& out) const {
  switch (viewMethod) {
    case VIEW_AIM: {
      TavMatrix3D turn;
      // The axis points from the target back to the camera. With the camera at (0, 0, 1) looking
      // at the origin it is (0, 0, 1), and a twist of 0 leaves up at (0, 1, 0).
      turn.rotate(twist, (target - position).normalised().negated());
      out.setLookAt(position, target, turn.transformVector(TavVector3D(0.0f, 1.0f, 0.0f)));
      return;
    }
    case VIEW_LOOKAT:
      out.setLookAt(position, target, upVector);
      return;
    case VIEW_ROTATE:
      // The world is moved opposite to the camera, hence the negated angles and position.
      // getRotationMatrix applies the same axes in reverse order with positive angles, which makes
      // it the inverse of this rotation; change the two together.
      out.setIdentity();
      out.rotate(-rotation.x, TavVector3D(1.0f, 0.0f, 0.0f));
      out.rotate(-rotation.y, TavVector3D(0.0f, 1.0f, 0.0f));
      out.rotate(-rotation.z, TavVector3D(0.0f, 0.0f, -1.0f));
      out.translate(-position);
      return;
    default:
      TAV_ASSERT_MSG(false, "This view method is not yet implemented.");
      // The output is still filled after the assertion, as if the method were VIEW_LOOKAT, so the
      // caller never gets an unset matrix.
      out.setLookAt(position, target, upVector);
      return;
  }
}

void GxCamera3DData::getRotationMatrix(TavMatrix3D& out) const {
  out.setIdentity();
  if (viewMethod == VIEW_ROTATE) {
    out.rotate(rotation.z, TavVector3D(0.0f, 0.0f, -1.0f));
    out.rotate(rotation.y, TavVector3D(0.0f, 1.0f, 0.0f));
    out.rotate(rotation.x, TavVector3D(1.0f, 0.0f, 0.0f));
  } else {
    TAV_ASSERT_MSG(viewMethod == VIEW_AIM || viewMethod == VIEW_LOOKAT, "This view method is not yet implemented.");
  }
}

void GxCamera3DData::getCameraMatrix(TavMatrix3D& out) const {
  // Composed directly from position and rotation, which gives the inverse of the VIEW_ROTATE view
  // without inverting a matrix.
  if (viewMethod == VIEW_ROTATE) {
    TavMatrix3D turn;
    getRotationMatrix(turn);
    out.setIdentity();
    out.translate(position);
    out.multiply(turn);
    return;
  }
  TavMatrix3D view;
  getViewMatrix(view);
  out = view.inverse();
}

// OpenGL counts y from the bottom edge, so y is flipped within the layer before scaling. For a
// viewport at (100, 50) of 200 by 100 on a layer 768 high, bottom is 768 - 50 - 100 = 618; a 2048
// by 1536 surface over a 1024 by 768 screen doubles this to (200, 1236, 400, 200).
void GxCamera3DData::windowViewport(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t layerHeight,
                                    uint32_t surfaceWidth, uint32_t surfaceHeight, int32_t out[4]) {
  const float sx = static_cast<float>(surfaceWidth) / GraphicsManager::getVirtualWidth();
  const float sy = static_cast<float>(surfaceHeight) / GraphicsManager::getVirtualHeight();
  // Each term is made a float before subtracting, because unsigned arithmetic would wrap for a
  // viewport reaching below the layer: y 700 with height 100 on 768 gives -32.
  const float bottom = static_cast<float>(layerHeight) - static_cast<float>(y) - static_cast<float>(height);
  out[0] = static_cast<int32_t>(static_cast<float>(x) * sx);
  out[1] = static_cast<int32_t>(bottom * sy);
  out[2] = static_cast<int32_t>(static_cast<float>(width) * sx);
  out[3] = static_cast<int32_t>(static_cast<float>(height) * sy);
}

// Needs a current OpenGL context, and leaves the model-view matrix mode selected. A null layer is
// treated as a window layer as high as the logical screen.
void GxCamera3DData::apply(GxLayer* layer) const {
  const bool renderTarget = layer && layer->hasRenderTarget();
  TavMatrix3D matrix;
  getProjectionMatrix(matrix, renderTarget);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(matrix.data());
  // The matrix can be reused because glLoadMatrixf has already copied the projection out of it.
  getViewMatrix(matrix);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(matrix.data());

  if (renderTarget) {
    glViewport(viewportX, viewportY, static_cast<GLsizei>(viewportWidth), static_cast<GLsizei>(viewportHeight));
    return;
  }
  uint32_t surfaceWidth = 0, surfaceHeight = 0;
  platformGetGLSurfaceSize(surfaceWidth, surfaceHeight);
  const uint32_t layerHeight = layer ? layer->getHeight() : GraphicsManager::getVirtualHeight();
  int32_t v[4];
  windowViewport(viewportX, viewportY, viewportWidth, viewportHeight, layerHeight, surfaceWidth, surfaceHeight, v);
  glViewport(v[0], v[1], v[2], v[3]);
}

// Values are stored as they are read and nothing is rolled back, so after a false result the
// camera holds the good values next to its old ones. A wrong version also counts as a failure but
// does not stop the reading.
bool GxCamera3DData::readXml(const TiXmlElement* element) {
  if (!element) return true;
  bool good = true;
  if (element->Attribute("version")) {
    int version = 0;
    if (element->QueryIntAttribute("version", &version) != TIXML_SUCCESS || version != 1) {
      logMessage("ERROR: Wrong camera version number \"%s\"", element->Attribute("version"));
      good = false;
    }
  }
  if (const char* id = element->Attribute("id")) m_name = TavWString(id);
  readVector(element, "position", position, good);
  readVector(element, "target", target, good);
  readVector(element, "upVector", upVector, good);
  readVector(element, "rotation", rotation, good);
  readFloat(element, "twist", twist, good);
  if (const char* method = element->Attribute("viewMethod")) {
    bool known = false;
    for (int32_t m = VIEW_AIM; m <= VIEW_ROTATE; ++m) {
      if (std::strcmp(method, viewMethodName(m)) == 0) {
        viewMethod = m;
        known = true;
      }
    }
    if (!known) {
      logMessage("ERROR: Invalid camera type \"%s\"", method);
      good = false;
    }
  }
  float degrees = m_projection.fovy * kRadiansToDegrees;
  if (element->Attribute("fovy")) {
    // The field of view has a flag of its own, because the shared one may already be cleared by an
    // earlier attribute and must not block a good value here. When the number is bad, the stored
    // radians stay untouched instead of going through degrees and back.
    bool fovyGood = true;
    readFloat(element, "fovy", degrees, fovyGood);
    if (fovyGood) m_projection.fovy = degrees * kDegreesToRadians;
    good = good && fovyGood;
  }
  readFloat(element, "aspect", m_projection.aspect, good);
  readFloat(element, "near", m_projection.zNear, good);
  readFloat(element, "far", m_projection.zFar, good);
  return good;
}

// Can be called with a null buffer to measure the text first; the caller then needs one byte more
// than the result for the terminator. A result of length or more means that the text was cut.
size_t GxCamera3DData::writeXml(char* buffer, size_t length) const {
  TavWString text("<Camera version=\"1\"\n");
  appendVector(text, "position", position);
  appendVector(text, "target", target);
  appendVector(text, "upVector", upVector);
  appendVector(text, "rotation", rotation);
  if (const char* method = viewMethodName(viewMethod)) {
    appendAttribute(text, "twist", twist, " ");
    text += "viewMethod=\"";
    text += method;
    text += "\"\n";
  } else {
    // With no name for the method the attribute is left out, and the twist ends the line itself so
    // the element stays well formed.
    TAV_ASSERT_MSG(false, "Unhandled case");
    appendAttribute(text, "twist", twist, "\n");
  }
  appendAttribute(text, "fovy", m_projection.fovy * kRadiansToDegrees, " ");
  appendAttribute(text, "aspect", m_projection.aspect, " ");
  appendAttribute(text, "near", m_projection.zNear, " ");
  appendAttribute(text, "far", m_projection.zFar, "\n");
  text += "/>\n";

  const TavWStringToChar utf8(text);
  const size_t whole = utf8.byteLength();
  // The length must be tested first, as length - 1 would wrap round at 0. A length of 10 copies at
  // most 9 bytes and the terminator.
  if (buffer && length > 0) {
    const size_t n = whole < length - 1 ? whole : length - 1;
    std::memcpy(buffer, utf8.c_str(), n);
    buffer[n] = '\0';
  }
  return whole;
}

// The reference is to a member that each call rewrites, so copy the text if it must outlast the
// next call.
const TavWString& GxCamera3DData::getTweakLabel() {
  const uint32_t bits = tweakState[1];
  if (bits != 0) {
    m_tweakLabel = TavWString();
    // Bit 0 has no name, so bit n takes entry n - 1: a value of 6 has bits 1 and 2 set and gives
    // "Mov(L)" and "Mov(R)", each followed by two spaces. If only bits outside 1 to 26 are set,
    // the label is empty.
    for (uint32_t bit = 1; bit <= 26; ++bit) {
      if (bits & (1u << bit)) {
        m_tweakLabel += kTweakNames[bit - 1];
        m_tweakLabel += "  ";
      }
    }
  } else if (viewMethod == VIEW_AIM) {
    m_tweakLabel = "AIM CAM Tweak";
  } else if (viewMethod == VIEW_ROTATE) {
    m_tweakLabel = "ROTATE CAM Tweak";
  } else {
    m_tweakLabel = "CAM Tweak";
  }
  return m_tweakLabel;
}
