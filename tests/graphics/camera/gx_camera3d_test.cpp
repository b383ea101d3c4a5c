// Cameras: projection and view matrices against OpenGL's and GLU's own, the viewport from the
// logical screen to the window, the handle's setters, and "Camera" XML written and read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <GL/glu.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/camera/GxCamera3D.h"
#include "engine/graphics/camera/GxCamera3DData.h"
#include "engine/graphics/core/GxLayer.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {
using CameraTest = GraphicsFixture;

// What OpenGL holds in the matrix mode after build() ran on an identity.
template <class Build>
TavMatrix3D glMatrix(GLenum mode, GLenum query, Build build) {
  glMatrixMode(mode);
  glPushMatrix();
  glLoadIdentity();
  build();
  float values[16];
  glGetFloatv(query, values);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  return TavMatrix3D(values);
}

#define expectNear(...)       \
  do {                        \
    SCOPED_TRACE("matrices"); \
    expectNearImpl(__VA_ARGS__); \
  } while (0)
void expectNearImpl(const TavMatrix3D& got, const TavMatrix3D& want, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST_F(CameraTest, ProjectionsMatchOpenGLsOwnMatrices) {
  GxCamera3DData data;
  GxCamera3D camera(&data);

  // Orthographic on the screen is glOrtho with y down; into a render target y is flipped. The
  // engine's orthographic depth grows with z (element 10 has glOrtho's opposite sign).
  camera.setOrthographic(0.0f, 0.0f, 1024.0f, 768.0f, -1000.0f, 1000.0f);
  TavMatrix3D ours;
  data.getProjectionMatrix(ours, false);
  TavMatrix3D gl = glMatrix(GL_PROJECTION, GL_PROJECTION_MATRIX, [] { glOrtho(0, 1024, 768, 0, -1000, 1000); });
  EXPECT_FLOAT_EQ(ours[10], -gl[10]);
  ours[10] = gl[10];
  expectNear(ours, gl);
  data.getProjectionMatrix(ours, true);
  gl = glMatrix(GL_PROJECTION, GL_PROJECTION_MATRIX, [] { glOrtho(0, 1024, 0, 768, -1000, 1000); });
  ours[10] = gl[10];
  expectNear(ours, gl);

  // Perspective: gluPerspective takes degrees.
  EXPECT_TRUE(camera.setPerspective(1.2f, 1.5f, 0.5f, 300.0f));
  EXPECT_FALSE(camera.isOrthographic());
  data.getProjectionMatrix(ours, false);
  gl = glMatrix(GL_PROJECTION, GL_PROJECTION_MATRIX, [] { gluPerspective(1.2 * 57.29577951308232, 1.5, 0.5, 300.0); });
  expectNear(ours, gl);
  TavMatrix3D inverse;
  camera.getInverseProjectionMatrix(inverse);
  expectNear(inverse * ours, TavMatrix3D(), 1e-4f);
}

TEST_F(CameraTest, ViewMethodsMatchGluLookAtAndTheRotationOrder) {
  GxCamera3DData data;
  GxCamera3D camera(&data);
  camera.setPosition(TavVector3D(3.0f, 4.0f, 10.0f));
  camera.setTarget(TavVector3D(-1.0f, 0.5f, 0.0f));
  camera.setUpVector(TavVector3D(0.2f, 1.0f, 0.1f));
  TavMatrix3D view;
  camera.getViewMatrix(view);
  expectNear(view, glMatrix(GL_MODELVIEW, GL_MODELVIEW_MATRIX, [] { gluLookAt(3, 4, 10, -1, 0.5, 0, 0.2, 1, 0.1); }));

  // Aim: up is (0, 1, 0) turned by the twist about the reversed viewing direction; a quarter
  // turn brings it to (-1, 0, 0) for a camera looking down -z.
  camera.setViewMethod(GxCamera3DData::VIEW_AIM);
  camera.setPosition(TavVector3D(0.0f, 0.0f, 5.0f));
  camera.setTarget(TavVector3D(0.0f, 0.0f, 0.0f));
  camera.setTwist(static_cast<float>(M_PI / 2));
  camera.getViewMatrix(view);
  expectNear(view, glMatrix(GL_MODELVIEW, GL_MODELVIEW_MATRIX, [] { gluLookAt(0, 0, 5, 0, 0, 0, -1, 0, 0); }));

  // Rotate: the inverse rotations about x, y and -z, then the inverse translation; the camera
  // matrix is the placement, whose inverse is the view.
  camera.setViewMethod(GxCamera3DData::VIEW_ROTATE);
  camera.setRotation(TavVector3D(0.3f, -0.7f, 0.2f));
  camera.setPosition(TavVector3D(1.0f, 2.0f, 3.0f));
  camera.getViewMatrix(view);
  expectNear(view, glMatrix(GL_MODELVIEW, GL_MODELVIEW_MATRIX, [] {
               glRotated(-0.3 * 57.29577951308232, 1, 0, 0);
               glRotated(0.7 * 57.29577951308232, 0, 1, 0);
               glRotated(-0.2 * 57.29577951308232, 0, 0, -1);
               glTranslated(-1, -2, -3);
             }));
  TavMatrix3D placement;
  for (int method : {GxCamera3DData::VIEW_ROTATE, GxCamera3DData::VIEW_LOOKAT, GxCamera3DData::VIEW_AIM}) {
    camera.setViewMethod(static_cast<uint8_t>(method));
    data.getCameraMatrix(placement);
    camera.getViewMatrix(view);
    expectNear(placement * view, TavMatrix3D(), 1e-5f);
  }
  // The aim camera stands at its position.
  const TavVector3D at = placement.getTranslation();
  EXPECT_NEAR(at.x, 1.0f, 1e-5f);
  EXPECT_NEAR(at.y, 2.0f, 1e-5f);
  EXPECT_NEAR(at.z, 3.0f, 1e-5f);

  AssertCapture asserts;
  camera.setViewMethod(7);
  EXPECT_TRUE(asserts.saw("View method not yet implemented"));
  EXPECT_EQ(camera.getViewMethod(), GxCamera3DData::VIEW_AIM);
}

TEST_F(CameraTest, TheViewportScalesFromTheLogicalScreenToTheWindow) {
  struct Case {
    int32_t x, y;
    uint32_t width, height, layerHeight, surfaceWidth, surfaceHeight;
    int32_t want[4];
  };
  const Case cases[] = {
      {0, 0, 1024, 768, 768, 1280, 960, {0, 0, 1280, 960}},
      {0, 0, 512, 384, 768, 1280, 960, {0, 480, 640, 480}},
      {512, 384, 512, 384, 768, 1280, 960, {640, 0, 640, 480}},
      {0, 0, 1024, 768, 768, 1024, 768, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    int32_t got[4];
    GxCamera3DData::windowViewport(c.x, c.y, c.width, c.height, c.layerHeight, c.surfaceWidth, c.surfaceHeight, got);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.want[i]) << c.width << "x" << c.height << " at " << c.y << " #" << i;
  }

  // apply on a window layer: the fixture's 1024 by 768 window, a quarter viewport bottom right.
  GxCamera3DData data;
  GxCamera3D camera(&data);
  camera.setOrthographic(0, 0, 1024, 768, -1000, 1000);
  camera.setViewport(512.0f, 384.0f, 512.0f, 384.0f);
  GxLayer layer;
  data.apply(&layer);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 512);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 512);
  EXPECT_EQ(viewport[3], 384);
  float projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  TavMatrix3D want;
  data.getProjectionMatrix(want, false);
  expectNear(TavMatrix3D(projection), want);

  // Into a render target: the viewport as stored, the projection flipped.
  GxRenderedTexture target(64, 32);
  layer.setRenderTarget(0, &target);
  camera.setViewport(0.0f, 0.0f, 64.0f, 32.0f);
  data.apply(&layer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  data.getProjectionMatrix(want, true);
  expectNear(TavMatrix3D(projection), want);
  glViewport(0, 0, kWidth, kHeight);
}

TEST_F(CameraTest, DefaultsAndTheHandlesSetters) {
  GxCamera3DData data;
  EXPECT_FALSE(GxCamera3D().isValid());
  GxCamera3D camera(&data);
  GxCamera3D copy = camera;
  EXPECT_EQ(copy.getData(), &data);
  EXPECT_FALSE(camera.isOrthographic());
  EXPECT_FLOAT_EQ(camera.getFovy(), 1.0471976f);
  EXPECT_FLOAT_EQ(camera.getAspect(), 1024.0f / 768.0f);
  EXPECT_FLOAT_EQ(camera.getNear(), 0.01f);
  EXPECT_FLOAT_EQ(camera.getFar(), 800.0f);
  EXPECT_EQ(camera.getViewMethod(), GxCamera3DData::VIEW_LOOKAT);
  EXPECT_TRUE(data.hasViewFlags(3));
  EXPECT_EQ(camera.getPosition(), TavVector3D(0, 0, 1));
  EXPECT_TRUE(data.isActive());

  camera.setViewport(0.0f, 0.0f, 800.0f, 600.0f);
  EXPECT_FLOAT_EQ(camera.getAspect(), 1.3333334f);
  EXPECT_FALSE(camera.setOrthographic(1, 2, 3, 4, 5, 6));
  float l, t, r, b, n, f;
  camera.getOrthographic(l, t, r, b, n, f);
  EXPECT_EQ((std::vector<float>{l, t, r, b, n, f}), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(camera.isOrthographic());
  EXPECT_FLOAT_EQ(camera.getFovy(), 1.0471976f);  // back to its default with the box
  camera.setFar(50.0f);
  EXPECT_TRUE(camera.isOrthographic());
  EXPECT_FLOAT_EQ(camera.getFar(), 50.0f);

  // reset keeps the names and the viewport.
  data.setName(TavWString("cam"));
  camera.setPosition(TavVector3D(7, 7, 7));
  data.reset();
  EXPECT_EQ(data.getName(), TavWString("cam"));
  EXPECT_EQ(data.viewportWidth, 800u);
  EXPECT_EQ(camera.getPosition(), TavVector3D(0, 0, 1));
  EXPECT_FALSE(camera.isOrthographic());

  LogCapture log;
  camera.setScissor(0, 0, 100, 50);
  EXPECT_TRUE(log.contains("setScissor() not implemented on iPhone:"));
  EXPECT_EQ(data.viewportHeight, 50u);
  EXPECT_FLOAT_EQ(camera.getAspect(), 2.0f);
}

TEST_F(CameraTest, TweakLabels) {
  GxCamera3DData data;
  EXPECT_EQ(data.getTweakLabel(), TavWString("CAM Tweak"));
  data.viewMethod = GxCamera3DData::VIEW_AIM;
  EXPECT_EQ(data.getTweakLabel(), TavWString("AIM CAM Tweak"));
  data.viewMethod = GxCamera3DData::VIEW_ROTATE;
  EXPECT_EQ(data.getTweakLabel(), TavWString("ROTATE CAM Tweak"));
  data.tweakState[1] = (1u << 1) | (1u << 11) | (1u << 26);
  EXPECT_EQ(data.getTweakLabel(), TavWString("Mov(L)  Rot(CCW)  FClip(+)  "));
}

// The tweak operations move nothing on this platform: updateTweak says so in the log and hands
// back its controls; the others answer their neutral values and leave the camera as it was.
TEST_F(CameraTest, TweakOperationsChangeNothing) {
  GxCamera3DData data;
  GxCamera3D camera(&data);
  camera.setPosition(TavVector3D(1, 2, 3));
  camera.setTarget(TavVector3D(4, 5, 6));
  camera.setFovy(0.5f);
  const uint32_t controls = (1u << 1) | (1u << 22);
  LogCapture log;
  EXPECT_EQ(camera.updateTweak(controls, 0.25f), controls);
  EXPECT_TRUE(log.contains("updateTweak() not implemented on iPhone:"));
  EXPECT_TRUE(log.contains("@ GxCamera3D: "));
  camera.setTweakSpeed(4.0f);
  camera.startTweak();
  camera.stopTweak();
  camera.resetTweak();
  EXPECT_EQ(camera.getTweakSpeed(), 1.0f);
  EXPECT_EQ(camera.getTweakOffset(), TavVector3D(0, 0, 0));
  EXPECT_EQ(camera.getPosition(), TavVector3D(1, 2, 3));
  EXPECT_EQ(camera.getTarget(), TavVector3D(4, 5, 6));
  EXPECT_FLOAT_EQ(camera.getFovy(), 0.5f);
  EXPECT_EQ(data.tweakState[0], 0u);
  EXPECT_EQ(data.tweakState[1], 0u);
  EXPECT_EQ(data.tweakState[2], 0u);
  EXPECT_EQ(data.getTweakLabel(), TavWString("CAM Tweak"));
}

TEST_F(CameraTest, XmlIsWrittenAndReadBack) {
  GxCamera3DData data;
  GxCamera3D camera(&data);
  camera.setPosition(TavVector3D(1.5f, -2.0f, 30.0f));
  camera.setTarget(TavVector3D(0.0f, 0.25f, 0.0f));
  camera.setRotation(TavVector3D(0.5f, 0.0f, -1.25f));
  camera.setTwist(0.75f);
  camera.setPerspective(1.5707963f, 2.0f, 0.5f, 900.0f);
  char text[1024];
  const size_t length = data.writeXml(text, sizeof text);
  EXPECT_EQ(length, std::strlen(text));
  EXPECT_EQ(std::string(text),
            "<Camera version=\"1\"\n"
            "positionX=\"1.5\" positionY=\"-2\" positionZ=\"30\"\n"
            "targetX=\"0\" targetY=\"0.25\" targetZ=\"0\"\n"
            "upVectorX=\"0\" upVectorY=\"1\" upVectorZ=\"0\"\n"
            "rotationX=\"0.5\" rotationY=\"0\" rotationZ=\"-1.25\"\n"
            "twist=\"0.75\" viewMethod=\"VIEW_LOOKAT\"\n"
            "fovy=\"90\" aspect=\"2\" near=\"0.5\" far=\"900\"\n"
            "/>\n");

  TiXmlDocument doc;
  doc.Parse(text);
  ASSERT_NE(doc.RootElement(), nullptr);
  GxCamera3DData back;
  EXPECT_TRUE(back.readXml(doc.RootElement()));
  EXPECT_FLOAT_EQ(back.getProjection().fovy, 1.5707963f);
  EXPECT_FLOAT_EQ(back.getProjection().aspect, 2.0f);
  EXPECT_FLOAT_EQ(back.getProjection().zFar, 900.0f);
  EXPECT_EQ(back.position, TavVector3D(1.5f, -2.0f, 30.0f));
  EXPECT_EQ(back.rotation, TavVector3D(0.5f, 0.0f, -1.25f));
  EXPECT_FLOAT_EQ(back.twist, 0.75f);
  EXPECT_EQ(back.viewMethod, GxCamera3DData::VIEW_LOOKAT);

  // Values that two decimals would cut (the default near plane 0.01, the 4:3 aspect) are
  // written in full and come back unchanged.
  GxCamera3DData defaults;
  defaults.writeXml(text, sizeof text);
  EXPECT_NE(std::string(text).find("aspect=\"1.33333337\" near=\"0.00999999978\" far=\"800\""), std::string::npos)
      << text;
  TiXmlDocument again;
  again.Parse(text);
  EXPECT_TRUE(back.readXml(again.RootElement()));
  EXPECT_EQ(back.getProjection().zNear, 0.01f);
  EXPECT_EQ(back.getProjection().aspect, defaults.getProjection().aspect);

  // A short buffer gets as much as fits and always its terminating zero.
  char small[12];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(data.writeXml(small, sizeof small), length);
  EXPECT_EQ(std::string(small), "<Camera ver");
  char none = 'x';
  data.writeXml(&none, 0);
  EXPECT_EQ(none, 'x');
}

TEST_F(CameraTest, BadXmlValuesAreLoggedAndKeepThePreviousValue) {
  TiXmlDocument doc;
  doc.Parse("<Camera version=\"2\" id=\"main\" viewMethod=\"VIEW_SIDEWAYS\" positionX=\"abc\" positionY=\"4\" "
            "fovy=\"45\"/>");
  GxCamera3DData data;
  data.viewMethod = GxCamera3DData::VIEW_ROTATE;
  data.position = TavVector3D(1, 2, 3);
  AssertCapture asserts;
  EXPECT_FALSE(data.readXml(doc.RootElement()));
  EXPECT_FALSE(asserts.any());
  EXPECT_TRUE(asserts.log().contains("ERROR: Wrong camera version number \"2\"")) << asserts.log().stdOut();
  EXPECT_TRUE(asserts.log().contains("ERROR: Invalid camera type \"VIEW_SIDEWAYS\""));
  EXPECT_TRUE(asserts.log().contains("positionX=\"abc\""));
  EXPECT_EQ(data.viewMethod, GxCamera3DData::VIEW_ROTATE);
  EXPECT_EQ(data.position, TavVector3D(1, 4, 3));  // the good value is still read
  EXPECT_FLOAT_EQ(data.getProjection().fovy, 45.0f * 0.017453292f);
  EXPECT_EQ(data.getName(), TavWString("main"));
  EXPECT_TRUE(data.readXml(nullptr));
}
}  // namespace
