// Lights: the setters' stored values, hue colours, falloffs, and the GL state of setupGLLights.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/EventManager.h"
#include "engine/scene3d/lights/GxLight.h"
#include "tests/support/GLFixture.h"

namespace {

// A full channel at strength 65536: 65536 / 113511.68 = 0.57735, which is 1 / sqrt(3), so white
// has length 1 as a vector.
constexpr float kWhiteChannel = 0.57735f;

TEST(GxLightTest, ANewLightIsWhiteAmbient) {
  GxLight light;
  EXPECT_EQ(light.getType(), GxLight::kAmbient);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(light.getColour()[k], kWhiteChannel, 1e-5);
  EXPECT_EQ(light.getPosition().x, 0.0f);
  EXPECT_EQ(light.getSpotCutoff(), 180.0f);
  EXPECT_EQ(light.getConstantAttenuation(), 1.0f);
}

TEST(GxLightTest, SettersSetTypeColourAndFalloff) {
  GxLight light;
  // Strength 131072 is twice 65536, so the red channel is 2 x 0.57735. The blue 51 is 51 / 255 =
  // 0.2 of that.
  light.setPoint(TavVector3D(1, 2, 3), 10.0f, TavColour(255, 0, 51, 0), 131072);
  EXPECT_EQ(light.getType(), GxLight::kPoint);
  EXPECT_NEAR(light.getColour()[0], 2 * kWhiteChannel, 1e-5);
  EXPECT_NEAR(light.getColour()[2], 0.2f * 2 * kWhiteChannel, 1e-5);
  EXPECT_NEAR(light.getQuadraticAttenuation(), 2.99982f, 1e-4);
  // A new light has constant attenuation 1; setPoint clears it, so the quadratic term stands
  // alone. setLinearFalloff below swaps that term for the linear one in the same way.
  EXPECT_EQ(light.getLinearAttenuation(), 0.0f);
  EXPECT_EQ(light.getConstantAttenuation(), 0.0f);
  EXPECT_NEAR(light.getFalloff(), 10.0f, 1e-4);
  light.setLinearFalloff(10.0f);
  EXPECT_EQ(light.getQuadraticAttenuation(), 0.0f);
  EXPECT_NEAR(light.getLinearAttenuation(), 0.1732f, 1e-5);

  GxLight ambient;  // type 0: the falloff setters leave the attenuation
  ambient.setFalloff(10.0f);
  EXPECT_EQ(ambient.getQuadraticAttenuation(), 0.0f);
  EXPECT_EQ(ambient.getConstantAttenuation(), 1.0f);

  GxLight eye;
  eye.setEyeLight(TavColour(255, 255, 255, 255), true, 65536);
  EXPECT_EQ(eye.getType(), GxLight::kEye);
  // The flag picks the component of the stored direction that is 1: x for true, y for false.
  EXPECT_EQ(eye.getDirection().x, 1.0f);
  eye.setEyeLight(TavColour(255, 255, 255, 255), false, 65536);
  EXPECT_EQ(eye.getDirection().y, 1.0f);
  GxLight sun;
  sun.setDirectional(TavVector3D(0, -1, 0), TavColour(255, 255, 255, 255), 65536);
  EXPECT_EQ(sun.getType(), GxLight::kDirectional);
  // setDirectional takes no falloff, yet the light reports one of about 500.
  EXPECT_NEAR(sun.getFalloff(), 500.0f, 0.01f);
}

TEST(GxLightTest, HueColours) {
  const float e = 65536 / 113511.68f;
  struct Case {
    // The hue is in radians, and hue / (pi / 3) gives the sextant: 2.0944 / 1.0472 = 2, pure
    // green. The smallest channel is 1, 1/3 and 0 of the largest for saturations 0, 0.5 and 1,
    // which fits (1 - s) / (1 + s). A saturation that is not a number gives white.
    float hue, saturation, r, g, b;
  } cases[] = {
      {0.0f, 0.0f, e, e, e},
      {1.0f, NAN, e, e, e},
      {0.0f, 1.0f, e, 0, 0},
      {2.0943951f, 1.0f, 0, e, 0},  // 2 pi / 3: sextant 2
      {4.1887902f, 1.0f, 0, 0, e},  // 4 pi / 3: sextant 4
      {1.0471976f, 1.0f, e, e, 0},  // pi / 3: yellow
      {6.1086524f, 1.0f, e, 0, e * 0.1666667f},  // 350 degrees wraps to -1/6 of a sextant
      {0.0f, 0.5f, e, e / 3, e / 3},
  };
  for (const Case& c : cases) {
    GxLight light;
    light.setHueColour(c.hue, c.saturation, 65536);
    EXPECT_NEAR(light.getColour()[0], c.r, 1e-4) << c.hue << " " << c.saturation;
    EXPECT_NEAR(light.getColour()[1], c.g, 1e-4) << c.hue << " " << c.saturation;
    EXPECT_NEAR(light.getColour()[2], c.b, 1e-4) << c.hue << " " << c.saturation;
  }
}

TEST(GxLightTest, AmbientPointWeightStaysFinite) {
  GxLight light;
  light.setAmbientPoint(TavVector3D(0, 0, 0), 10.0f, TavColour(255, 255, 255, 255), 65536);
  // sqrt(3) / 2.99982 is about 0.577; at distance 1 half of it is left. The weight is thus finite
  // at the light itself.
  EXPECT_NEAR(light.ambientPointWeight(0.0f), 1.7320508f / 2.99982f, 1e-5);
  EXPECT_NEAR(light.ambientPointWeight(1.0f), 1.7320508f / 2.99982f / 2, 1e-5);
  light.setLinearFalloff(10.0f);
  // The linear term is multiplied by the distance, so at 0 the divisor vanishes; the weight is
  // then 0 and not infinite. At distance 2 it is 1.732 / 0.3464, about 5.
  EXPECT_EQ(light.ambientPointWeight(0.0f), 0.0f);  // 0 / 0: nothing
  EXPECT_NEAR(light.ambientPointWeight(2.0f), 1.7320508f / (0.1732f * 2), 1e-4);
  light.setFalloff(0.0f);
  EXPECT_EQ(light.ambientPointWeight(5.0f), 0.0f);
  light.setFalloff(1e-30f);  // underflows to a zero sum
  EXPECT_EQ(light.ambientPointWeight(0.0f), 0.0f);
}

class LightSetupTest : public GLFixture {
protected:
  void SetUp() override {
    // The base class opens the window, so it has to run before anything that touches GL. The
    // identity view then lets light positions reach GL unchanged.
    GLFixture::SetUp();
    graphics = GraphicsManager::getInstance();
    graphics->getViewMatrix().setIdentity();
  }
  void TearDown() override {
    // The tests share one GL context, so lights left on here would show up in the enabled mask of
    // later tests.
    for (int g = 0; g < 8; ++g) glDisable(GL_LIGHT0 + g);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GraphicsManager::destroyInstance();
    EventManager::destroyInstance();
  }
  static std::vector<float> modelAmbient() {
    std::vector<float> v(4);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v.data());
    return v;
  }
  // Bit g stands for GL_LIGHT0 + g: 0x1 is light zero alone and 0xff is all eight.
  static int enabledLights() {
    int mask = 0;
    for (int g = 0; g < 8; ++g)
      if (glIsEnabled(GL_LIGHT0 + g)) mask |= 1 << g;
    return mask;
  }
  GraphicsManager* graphics = nullptr;
};

TEST_F(LightSetupTest, ADefaultLightIsWhiteAmbientAlone) {
  // Every light is switched on first, so an empty mask afterwards proves that the setup turns off
  // those it does not use.
  for (int g = 0; g < 8; ++g) glEnable(GL_LIGHT0 + g);
  GxLight light;
  TavArray<GxLight*> lights;
  lights.add(&light);
  setupGLLights(lights, TavVector3D(0, 0, 0));
  const std::vector<float> a = modelAmbient();
  // The stored 0.57735 reaches GL as 1.0, so the setup multiplies by sqrt(3) again; the fourth
  // value is the alpha.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], 1.0f, 1e-5);
  EXPECT_EQ(enabledLights(), 0);
  GLint control = 0;
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
  EXPECT_EQ(control, GL_SEPARATE_SPECULAR_COLOR);
}

TEST_F(LightSetupTest, NineDirectionalLightsTakeEightAndTheDirectionIsNegated) {
  // Sized up front, since the array keeps pointers to the elements and a growing vector would move
  // them.
  std::vector<GxLight> nine(9);
  TavArray<GxLight*> lights;
  for (GxLight& l : nine) {
    l.setDirectional(TavVector3D(0, -1, 0), TavColour(255, 0, 0, 255), 65536);
    lights.add(&l);
  }
  setupGLLights(lights, TavVector3D(0, 0, 0));
  EXPECT_EQ(enabledLights(), 0xff);
  GLfloat p[4];
  glGetLightfv(GL_LIGHT7, GL_POSITION, p);
  // GL wants the direction towards the light, with w = 0 marking it as directional: a light
  // shining along (0, -1, 0) is given as (0, 1, 0, 0). Light 7 is read because it is the last one
  // filled.
  EXPECT_EQ(p[0], 0.0f);
  EXPECT_EQ(p[1], 1.0f);
  EXPECT_EQ(p[2], 0.0f);
  EXPECT_EQ(p[3], 0.0f);
  GLfloat d[4];
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, d);
  EXPECT_NEAR(d[0], 1.0f, 1e-5);
  EXPECT_EQ(d[1], 0.0f);
  EXPECT_EQ(d[3], 1.0f);
}

TEST_F(LightSetupTest, AmbientsSumAndThePointLightTakesLightZero) {
  GxLight a, b, point, near;
  a.setAmbient(TavColour(255, 0, 0, 255), 65536);
  // Half of 65536, so this light adds 0.5 of blue next to the full red of the first.
  b.setAmbient(TavColour(0, 0, 255, 255), 32768);
  point.setPoint(TavVector3D(1, 2, 3), 10.0f, TavColour(255, 255, 255, 255), 65536);
  near.setAmbientPoint(TavVector3D(0, 1, 0), 10.0f, TavColour(0, 255, 0, 255), 65536);
  TavArray<GxLight*> lights;
  lights.add(&a);
  lights.add(&point);
  lights.add(&b);
  lights.add(&near);
  for (int g = 0; g < 8; ++g) glEnable(GL_LIGHT0 + g);
  setupGLLights(lights, TavVector3D(0, 0, 0));  // the ambient point is 1 away
  // The three ambient kinds go into the model ambient and use up no GL light, so the point light
  // gets number 0 although it is second in the list.
  EXPECT_EQ(enabledLights(), 0x1);
  const std::vector<float> amb = modelAmbient();
  EXPECT_NEAR(amb[0], 1.0f, 1e-5);
  // Green comes from the ambient point alone: 0.57735 x 1.73205 / 2.99982 / 2, about 0.1667.
  EXPECT_NEAR(amb[1], kWhiteChannel * 1.7320508f / 2.99982f / 2, 1e-4);
  EXPECT_NEAR(amb[2], 0.5f, 1e-5);
  GLfloat q[4];
  glGetLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, q);
  EXPECT_NEAR(q[0], 2.99982f, 1e-4);
  glGetLightfv(GL_LIGHT0, GL_POSITION, q);
  EXPECT_EQ(q[2], 3.0f);
  EXPECT_EQ(q[3], 1.0f);

  // At distance 0 the ambient point counts twice as much; with a linear falloff there, nothing.
  setupGLLights(lights, TavVector3D(0, 1, 0));
  EXPECT_NEAR(modelAmbient()[1], kWhiteChannel * 1.7320508f / 2.99982f, 1e-4);
  near.setLinearFalloff(10.0f);
  setupGLLights(lights, TavVector3D(0, 1, 0));
  EXPECT_EQ(modelAmbient()[1], 0.0f);
}

TEST_F(LightSetupTest, TheSetUpAllocatesNothing) {
  std::vector<GxLight> kinds(6);
  kinds[1].setEyeLight(TavColour(255, 255, 255, 255), true, 65536);
  kinds[2].setDirectional(TavVector3D(0, -1, 0), TavColour(255, 255, 255, 255), 65536);
  kinds[3].setAmbientPoint(TavVector3D(0, 1, 0), 3.0f, TavColour(255, 255, 255, 255), 65536);
  kinds[4].setPoint(TavVector3D(0, 1, 0), 3.0f, TavColour(255, 255, 255, 255), 65536);
  kinds[5].setType(GxLight::kSpot);
  TavArray<GxLight*> lights;
  for (GxLight& l : kinds) lights.add(&l);
  // Called once before counting, so that anything allocated on first use is left out of the
  // comparison.
  setupGLLights(lights, TavVector3D(1, 2, 3));
  auto total = [] {
    uint64_t sum = 0;
    for (int32_t h = 0; h < MemoryCore::getHeapCount(); ++h)
      if (SimpleHeap* heap = MemoryCore::getSimpleHeap(h)) sum += heap->getTotalAllocations();
    return sum;
  };
  const uint64_t before = total();
  for (int i = 0; i < 10; ++i) setupGLLights(lights, TavVector3D(1, 2, static_cast<float>(i)));
  EXPECT_EQ(total(), before);
  // Six kinds but four bits: the plain ambient and the ambient point take no GL light.
  EXPECT_EQ(enabledLights(), 0xf);  // eye, directional, point and spot
}

TEST_F(LightSetupTest, TheEyeLightIsGivenInEyeSpace) {
  TavMatrix3D view;
  // Element 12 is the x translation in GL's column order.
  view[12] = 50.0f;  // a moved camera
  graphics->getViewMatrix() = view;
  GxLight eye, point;
  eye.setEyeLight(TavColour(255, 255, 255, 255), false, 65536);
  point.setPoint(TavVector3D(1, 0, 0), 1.0f, TavColour(255, 255, 255, 255), 65536);
  TavArray<GxLight*> lights;
  lights.add(&eye);
  lights.add(&point);
  setupGLLights(lights, TavVector3D(0, 0, 0));
  GLfloat p[4];
  glGetLightfv(GL_LIGHT0, GL_POSITION, p);
  // GL transforms a light position by the model-view matrix at the moment it is set and gives back
  // the result. The eye light is therefore untouched by the camera's 50, while the point light at
  // x = 1 comes back as 51.
  EXPECT_EQ(p[0], 0.0f);
  EXPECT_EQ(p[2], 1.0f);
  glGetLightfv(GL_LIGHT1, GL_POSITION, p);  // through the view matrix
  EXPECT_EQ(p[0], 51.0f);
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // If the matrix used for the eye light stayed loaded, the lights after it and the scene would
  // miss the camera.
  EXPECT_EQ(m[12], 50.0f);  // the view matrix is loaded again
}

TEST_F(LightSetupTest, ALitQuadShowsTheHandWorkedColour) {
  // A directional light straight onto a quad facing +z, diffuse material 0.5 grey, no ambient:
  // 0.5 x 1.0 (light) = 128.
  GxLight sun;
  // Negated, this is (0, 0, 1), the same as the quad's normal, so the cosine factor is exactly 1.
  sun.setDirectional(TavVector3D(0, 0, -1), TavColour(255, 255, 255, 255), 65536);
  TavArray<GxLight*> lights;
  lights.add(&sun);
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -10, 10);
  setupGLLights(lights, TavVector3D(0, 0, 0));
  const GLfloat zero[4] = {0, 0, 0, 1};
  // This has to follow setupGLLights, which writes the model ambient itself.
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
  glEnable(GL_LIGHTING);
  // With colour material on, the current colour would replace the grey set below.
  glDisable(GL_COLOR_MATERIAL);
  const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);
  glVertex2f(10, 10);
  glVertex2f(50, 10);
  glVertex2f(50, 50);
  glVertex2f(10, 50);
  glEnd();
  const Pixel p = readPixel(30, 30);
  // 0.5 x 255 = 127.5 may be rounded either way, hence the tolerance of 1.
  EXPECT_NEAR(p.r, 128, 1);
  EXPECT_NEAR(p.g, 128, 1);
  EXPECT_EQ(readPixel(60, 60).r, 0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace
