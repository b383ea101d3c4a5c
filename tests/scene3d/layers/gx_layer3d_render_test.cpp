// The 3D layer's render: cameras per screen, the view matrix, the lights set up at each actor,
// the GL state its actors draw under, and no allocation once the first frame has run.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/EventManager.h"
#include "engine/scene3d/actors/GxActor3D.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "tests/support/GLFixture.h"

namespace {

// An actor at a position that draws a lit 2 by 2 quad facing +z around it, its corners given
// clockwise as seen from +z (or anticlockwise, to be culled), and notes the state it is drawn
// under. It allocates nothing.
class QuadActor : public GxActor3D {
public:
  explicit QuadActor(const TavVector3D& position, bool clockwise = true) : m_clockwise(clockwise) {
    m_matrix.setTranslation(position);
  }
  void getMatrix(TavMatrix3D& out) const override { out = m_matrix; }
  void render() override {
    if (renders < kKept) {
      Seen& seen = this->seen[renders];
      seen.lights = 0;
      for (int g = 0; g < 8; ++g)
        if (glIsEnabled(GL_LIGHT0 + g)) ++seen.lights;
      glGetFloatv(GL_LIGHT_MODEL_AMBIENT, seen.ambient);
      glGetFloatv(GL_MODELVIEW_MATRIX, seen.modelView);
      seen.view = GraphicsManager::getInstance()->getViewMatrix();
      seen.depthTest = glIsEnabled(GL_DEPTH_TEST);
      seen.cullFace = glIsEnabled(GL_CULL_FACE);
      glGetIntegerv(GL_FRONT_FACE, &seen.frontFace);
    }
    ++renders;
    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMultMatrixf(m_matrix.data());
    const float x[4] = {-1, -1, 1, 1};
    const float y[4] = {-1, 1, 1, -1};
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    for (int i = 0; i < 4; ++i) {
      const int k = m_clockwise ? i : 3 - i;
      glVertex3f(x[k], y[k], 0.0f);
    }
    glEnd();
    glDisable(GL_LIGHTING);
  }

  struct Seen {
    int lights;
    GLfloat ambient[4];
    GLfloat modelView[16];
    TavMatrix3D view;
    GLboolean depthTest;
    GLboolean cullFace;
    GLint frontFace;
  };
  static constexpr int kKept = 4;
  Seen seen[kKept];
  int renders = 0;

private:
  TavMatrix3D m_matrix;
  bool m_clockwise;
};

class LayerRenderTest : public GLFixture {
protected:
  void SetUp() override {
    GLFixture::SetUp();
    graphics = GraphicsManager::getInstance();
  }
  void TearDown() override {
    for (int g = 0; g < 8; ++g) glDisable(GL_LIGHT0 + g);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GraphicsManager::destroyInstance();
    EventManager::destroyInstance();
  }
  // Camera i looks at the origin from (0, 0, distance): 90 degrees vertically, the logical
  // screen's aspect, the whole screen.
  static void lookAtOrigin(GxLayer3D& layer, uint32_t i, float distance) {
    GxCamera3D camera = layer.getCamera(i);
    camera.setViewMethod(GxCamera3DData::VIEW_LOOKAT);
    camera.setPerspective(1.5707964f, 1024.0f / 768.0f, 1.0f, 100.0f);
    camera.setPosition(TavVector3D(0.0f, 0.0f, distance));
    camera.setTarget(TavVector3D(0.0f, 0.0f, 0.0f));
  }
  static bool sameMatrix(const TavMatrix3D& a, const GLfloat* b) {
    for (int i = 0; i < 16; ++i)
      if (std::fabs(a[i] - b[i]) > 1e-5f) return false;
    return true;
  }
  static uint64_t allocations() {
    uint64_t sum = 0;
    for (int32_t h = 0; h < MemoryCore::getHeapCount(); ++h)
      if (SimpleHeap* heap = MemoryCore::getSimpleHeap(h)) sum += heap->getTotalAllocations();
    return sum;
  }
  GraphicsManager* graphics = nullptr;
};

TEST_F(LayerRenderTest, AQuadThroughALookAtCameraLitByTheLayersLights) {
  // From (0, 0, 10) with a 90-degree field, a point (x, y, 0) lands at
  // ((1 + x / (10 x 4/3)) x 512, (1 - y / 10) x 384): the quad around (5, 5, 0) covers
  // 665.6 .. 742.4 across and 153.6 .. 230.4 down.
  GxLayer3D layer(false, false);
  lookAtOrigin(layer, 0, 10.0f);
  GxLight sun, red;
  sun.setDirectional(TavVector3D(0, 0, -1), TavColour(255, 255, 255, 255), 65536);
  red.setAmbient(TavColour(255, 0, 0, 255), 16384);  // 0.25 of red to the global ambient
  layer.addLight(sun);
  layer.addLight(red);
  QuadActor quad(TavVector3D(5, 5, 0));
  QuadActor culled(TavVector3D(-5, -5, 0), false);
  layer.addActor(&quad);
  layer.addActor(&culled);
  graphics->setClientStates(GraphicsManager::kClientVertex);
  layer.render();

  // Diffuse 0.5 x the sun, plus the red ambient on a white ambient material.
  const Pixel lit{191, 128, 128, 255};
  auto near = [](const Pixel& p, const Pixel& want) {
    return std::abs(p.r - want.r) <= 1 && std::abs(p.g - want.g) <= 1 && std::abs(p.b - want.b) <= 1;
  };
  EXPECT_PRED2(near, readPixel(704, 192), lit);
  EXPECT_PRED2(near, readPixel(668, 192), lit);
  EXPECT_PRED2(near, readPixel(740, 228), lit);
  EXPECT_PRED2(near, readPixel(704, 156), lit);
  const Pixel black{0, 0, 0, 255};
  EXPECT_EQ(readPixel(662, 192), black);
  EXPECT_EQ(readPixel(745, 192), black);
  EXPECT_EQ(readPixel(704, 151), black);
  EXPECT_EQ(readPixel(704, 233), black);
  // The anticlockwise quad at (-5, -5) faces away under the layer's culling.
  EXPECT_EQ(readPixel(320, 576), black);
  EXPECT_EQ(culled.renders, 1);

  ASSERT_EQ(quad.renders, 1);
  const QuadActor::Seen& seen = quad.seen[0];
  EXPECT_TRUE(seen.depthTest);
  EXPECT_TRUE(seen.cullFace);
  EXPECT_EQ(seen.frontFace, GL_CW);
  EXPECT_EQ(seen.lights, 1);
  EXPECT_NEAR(seen.ambient[0], 0.25f, 1e-5);
  // The view matrix is the inverse of the camera's matrix: the world moved by -10 along z.
  EXPECT_NEAR(seen.view[14], -10.0f, 1e-5);
  EXPECT_TRUE(sameMatrix(seen.view, seen.modelView));
  TavMatrix3D cameraMatrix;
  layer.getCamera(0).getData()->getCameraMatrix(cameraMatrix);
  EXPECT_NEAR(graphics->getCameraMatrix()[14], cameraMatrix[14], 1e-5);
  EXPECT_EQ(graphics->getClientStates(), 0u);
}

TEST_F(LayerRenderTest, LightsAreSetUpAtEachActorsPosition) {
  GxLayer3D layer(false, false);
  lookAtOrigin(layer, 0, 10.0f);
  GxLight glow;
  glow.setAmbientPoint(TavVector3D(5, 5, 0), 10.0f, TavColour(0, 255, 0, 255), 65536);
  layer.addLight(glow);
  for (int i = 0; i < 9; ++i) {
    GxLight sun;
    sun.setDirectional(TavVector3D(0, 0, -1), TavColour(32, 32, 32, 255), 65536);
    layer.addLight(sun);
  }
  QuadActor atLight(TavVector3D(5, 5, 0));
  QuadActor oneAway(TavVector3D(5, 6, 0));
  atLight.setVisible(false);  // drawn all the same: the actor decides
  layer.addActor(&atLight);
  layer.addActor(&oneAway);
  layer.render();
  ASSERT_EQ(atLight.renders, 1);
  ASSERT_EQ(oneAway.renders, 1);
  // Nine directional lights: eight GL lights on inside each render.
  EXPECT_EQ(atLight.seen[0].lights, 8);
  EXPECT_EQ(oneAway.seen[0].lights, 8);
  // The ambient point light weighs 1 / (q + q d^2) with q = 0.01 x 17.32^2.
  const float w = 1.0f / 2.99982f;
  EXPECT_NEAR(atLight.seen[0].ambient[1], w, 1e-4);
  EXPECT_NEAR(oneAway.seen[0].ambient[1], w / 2, 1e-4);
  EXPECT_EQ(atLight.seen[0].ambient[0], 0.0f);
}

TEST_F(LayerRenderTest, AScreenWithoutACameraUsesTheLastView) {
  GxLayer3D layer(false, false);
  lookAtOrigin(layer, 0, 10.0f);
  lookAtOrigin(layer, 1, 20.0f);
  layer.setScreenCount(2);
  layer.setScreenCamera(0, 1);
  layer.setScreenCamera(1, 2);
  QuadActor quad(TavVector3D(0, 0, 0));
  layer.addActor(&quad);
  layer.render();
  ASSERT_EQ(quad.renders, 2);
  for (int s = 0; s < 2; ++s) {
    EXPECT_NEAR(quad.seen[s].view[14], -20.0f, 1e-5) << s;
    EXPECT_TRUE(sameMatrix(quad.seen[s].view, quad.seen[s].modelView)) << s;
  }
  // Camera 0 on the next frame, whose view the second screen keeps.
  layer.setScreenCamera(0, 0);
  layer.render();
  ASSERT_EQ(quad.renders, 4);
  EXPECT_NEAR(quad.seen[2].view[14], -10.0f, 1e-5);
  EXPECT_NEAR(quad.seen[3].view[14], -10.0f, 1e-5);
}

TEST_F(LayerRenderTest, RenderAllocatesNothingAfterTheFirstFrame) {
  GxLayer3D layer(false, false);
  lookAtOrigin(layer, 0, 10.0f);
  for (int i = 0; i < 12; ++i) {
    GxLight light;
    if (i % 3 == 1) light.setPoint(TavVector3D(0, 1, 2), 5.0f, TavColour(40, 40, 40, 255), 65536);
    if (i % 3 == 2) light.setAmbientPoint(TavVector3D(1, 0, 2), 5.0f, TavColour(40, 40, 40, 255), 65536);
    layer.addLight(light);
  }
  QuadActor a(TavVector3D(1, 1, 0)), b(TavVector3D(-1, 1, 0)), c(TavVector3D(1, -1, 0));
  layer.addActor(&a);
  layer.addActor(&b);
  layer.addActor(&c);
  // Mesa's software renderer builds its pipelines through the global allocator the first times
  // it meets a state (the second frame starts from the state the first left): two frames are
  // drawn and finished before counting.
  for (int i = 0; i < 2; ++i) {
    layer.render();
    glFinish();
  }
  const uint64_t before = allocations();
  for (int i = 0; i < 5; ++i) {
    layer.update(0.016f);
    layer.render();
  }
  EXPECT_EQ(allocations(), before);
  EXPECT_EQ(a.renders, 7);
}

TEST_F(LayerRenderTest, TheGraphicsManagerStepsAndDrawsTheLayerEachFrame) {
  GxLayer3D layer(false, false);
  lookAtOrigin(layer, 0, 10.0f);
  GxLight sun;
  sun.setDirectional(TavVector3D(0, 0, -1), TavColour(255, 255, 255, 255), 65536);
  layer.addLight(sun);
  QuadActor quad(TavVector3D(5, 5, 0));
  layer.addActor(&quad);
  graphics->addLayer(&layer);
  graphics->renderFrame(500, false);
  EXPECT_NEAR(layer.getTime(), 0.5f, 1e-6);
  EXPECT_EQ(quad.renders, 1);
  const Pixel p = readPixel(704, 192);
  EXPECT_NEAR(p.r, 128, 1);
  EXPECT_NEAR(p.b, 128, 1);
  graphics->removeLayer(&layer);
}

}  // namespace
