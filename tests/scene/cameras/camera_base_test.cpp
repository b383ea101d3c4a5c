// The base camera: the first update snaps, then the weight per update; the layer's camera 1
// written while attached, with the field of view in degrees and the layer's shape for aspect 0.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/scene/cameras/CameraBase.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/AssertCapture.h"

namespace {

// A camera read from one "Camera" element.
void load(CameraBase& camera, const char* xml) {
  TiXmlDocument doc;
  doc.Parse(xml);
  // ASSERT_NE returns from this helper only, so after a parse failure the calling test goes on
  // with a camera that still has its defaults.
  ASSERT_NE(doc.RootElement(), nullptr) << xml;
  // The document dies when this helper returns, so whatever the camera keeps, such as its id, must
  // not point into it.
  camera.loadFromXML(doc.RootElement());
}

TEST(CameraBase, WeightPerUpdateAfterTheFirstSnap) {
  struct Case {
    float weight;
    TavVector3D afterSecond;  // current eye after the second update
  } cases[] = {
      {1.0f, TavVector3D(10, 0, 0)},  // on the desired point at every update
      {0.0f, TavVector3D(2, 0, 0)},   // stays where the first update put it
      {0.25f, TavVector3D(4, 0, 0)},  // a quarter of the remaining 8
  };
  for (const Case& c : cases) {
    // Each case needs a fresh camera, because only the first update snaps.
    CameraBase camera;
    camera.setWeight(c.weight);
    camera.setPosition(TavVector3D(2, 0, 0));
    camera.setTarget(TavVector3D(0, 2, 0));
    camera.update(0.016f);
    EXPECT_VEC3_NEAR(TavVector3D(2, 0, 0), camera.getCurrentPosition(), 1e-6f);  // snapped, whatever the weight
    EXPECT_VEC3_NEAR(TavVector3D(0, 2, 0), camera.getCurrentTarget(), 1e-6f);
    camera.setPosition(TavVector3D(10, 0, 0));
    // With weight 0.25 the eye goes from 2 to 2 + 0.25 * (10 - 2) = 4. The long frame would give
    // another result if the weight were scaled by time.
    camera.update(5.0f);  // the frame time does not matter
    SCOPED_TRACE(c.weight);
    EXPECT_VEC3_NEAR(c.afterSecond, camera.getCurrentPosition(), 1e-5f);
  }
}

TEST(CameraBase, LoadsItsAttributesAndKeepsMissingOnes) {
  CameraBase camera;
  // Two ways of giving no value are covered: near is present but empty, aspect is absent. Both
  // must leave the default in place.
  load(camera, "<Camera id=\"main\" fov=\"45\" near=\"\" far=\"250.5\" weight=\"0.5\"/>");
  EXPECT_EQ(camera.getId(), TavWString("main"));
  EXPECT_FLOAT_EQ(camera.getFov(), 45.0f);
  EXPECT_FLOAT_EQ(camera.getNear(), 0.1f);  // empty: unchanged
  EXPECT_FLOAT_EQ(camera.getFar(), 250.5f);
  EXPECT_FLOAT_EQ(camera.getAspect(), 0.0f);
  EXPECT_FLOAT_EQ(camera.getWeight(), 0.5f);

  CameraBase plain;
  load(plain, "<Camera/>");
  EXPECT_EQ(plain.getId(), TavWString(""));
  EXPECT_FLOAT_EQ(plain.getFov(), 60.0f);
}

TEST(CameraBase, WritesCameraOneOnlyWhileAttached) {
  GxLayer3D layer(false, false);
  CameraBase camera;
  camera.setPosition(TavVector3D(1, 2, 3));
  camera.setTarget(TavVector3D(0, 0, -1));
  // The update snaps the current points to the desired ones, even with a frame time of 0, so there
  // is a known view to write.
  camera.update(0.0f);

  camera.applyToLayer(&layer);  // not attached: nothing written
  // Comparing x alone is enough, as long as the layer's own camera 1 does not start at x = 1.
  EXPECT_NE(layer.getCamera(1).getPosition().x, 1.0f);

  camera.attachToLayer(&layer);
  EXPECT_TRUE(camera.isAttached());
  // Attaching also gives the layer the screen that shows camera 1.
  EXPECT_EQ(layer.getScreenCount(), 1u);
  EXPECT_EQ(layer.getScreen(0).getCameraIndex(), 1);
  camera.applyToLayer(&layer);
  GxCamera3D written = layer.getCamera(1);
  EXPECT_EQ(written.getViewMethod(), GxCamera3DData::VIEW_LOOKAT);
  EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), written.getPosition(), 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, -1), written.getTarget(), 1e-6f);

  camera.detachFromLayer(&layer);
  // Detaching leaves the last written view in the layer, and moving the camera afterwards must not
  // reach it.
  camera.setPosition(TavVector3D(9, 9, 9));
  camera.update(0.0f);
  camera.applyToLayer(&layer);
  EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), layer.getCamera(1).getPosition(), 1e-6f);
}

TEST(CameraBase, ProjectionTakesRadiansAndTheLayerShapeForAspectZero) {
  struct Case {
    const char* xml;
    // Degrees are multiplied by pi / 180: 60 gives 1.0471976 and 90 gives 1.5707964, half of pi.
    float fovy;    // radians
    float aspect;
  } cases[] = {
      {"<Camera/>", 1.0471976f, 1024.0f / 768.0f},  // 60 degrees; the logical screen's shape
      {"<Camera fov=\"90\" aspect=\"2\" near=\"1\" far=\"50\"/>", 1.5707964f, 2.0f},
  };
  for (const Case& c : cases) {
    GxLayer3D layer(false, false);
    CameraBase camera;
    load(camera, c.xml);
    camera.attachToLayer(&layer);
    // No update comes first: the projection is written from the loaded attributes alone.
    camera.applyToLayer(&layer);
    GxCamera3D written = layer.getCamera(1);
    EXPECT_NEAR(written.getFovy(), c.fovy, 1e-5f) << c.xml;
    EXPECT_NEAR(written.getAspect(), c.aspect, 1e-5f) << c.xml;
    EXPECT_FALSE(written.isOrthographic());
  }
}

TEST(CameraBase, NullLayerIsReported) {
  AssertCapture asserts;
  CameraBase camera;
  camera.attachToLayer(nullptr);
  EXPECT_FALSE(camera.isAttached());
  GxLayer3D layer(false, false);
  // Attached to a real layer, so the null argument is the only thing wrong with the next call.
  // This valid attach must add no report to the count of two.
  camera.attachToLayer(&layer);
  camera.applyToLayer(nullptr);
  EXPECT_EQ(asserts.count(), 2u);
  EXPECT_NE(asserts.last().find("pLayer3D is NULL"), std::string::npos);
}

TEST(CameraBase, CopiesAnotherCamerasPoints) {
  CameraBase a, b;
  a.setPosition(TavVector3D(1, 1, 1));
  a.setTarget(TavVector3D(2, 2, 2));
  a.update(0.0f);
  // Only the desired eye moves, since no update follows. The current eye stays at 1, so the checks
  // can tell whether both points are copied separately.
  a.setPosition(TavVector3D(3, 3, 3));
  b.setFromCameraData(&a);
  EXPECT_VEC3_NEAR(TavVector3D(1, 1, 1), b.getCurrentPosition(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(3, 3, 3), b.getPosition(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(2, 2, 2), b.getTarget(), 0.0f);
  // A null source leaves the points copied before as they were.
  b.setFromCameraData(nullptr);
  EXPECT_VEC3_NEAR(TavVector3D(3, 3, 3), b.getPosition(), 0.0f);
}

}  // namespace
