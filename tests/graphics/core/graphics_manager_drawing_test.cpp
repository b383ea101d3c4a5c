// Textured quads, the colour-blend modes, and the cached OpenGL state (bound texture, client
// arrays, current shader).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/core/Shader.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/AssertCapture.h"

namespace {
using DrawTest = GraphicsFixture;

const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kGreen[4] = {0, 255, 0, 255};
const GLFixture::Pixel kBlack{0, 0, 0, 255};

TEST_F(DrawTest, APaddedTextureDrawsOnlyItsPicture) {
  // A 3 by 3 picture in 4 by 4 storage whose padding is painted green.
  GxTexture* texture = new GxTexture(3, 3, false, true);
  paint(texture, 0, 0, 4, 4, kGreen);
  paint(texture, 0, 0, 3, 3, kRed);
  texture->upload();
  drawAt(texture, 10, 20);
  for (int y = 20; y < 23; ++y)
    for (int x = 10; x < 13; ++x) EXPECT_EQ(readPixel(x, y), (Pixel{255, 0, 0, 255})) << x << "," << y;
  EXPECT_EQ(readPixel(13, 20), kBlack);
  EXPECT_EQ(readPixel(10, 23), kBlack);
  delete texture;
}

TEST_F(DrawTest, SourceAndDestinationSizesOfMinusOne) {
  // Source width -1 from x 20 of a 100 by 50 texture: 80 pixels wide, 50 high.
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* texture = solidTexture(100, 50, white);
  graphics->drawTexturedQuad(texture, 20, 0, -1, -1, 100, 100, -1, -1, TavMatrix2D(), 255, 255, 255, 255, 0);
  EXPECT_EQ(readPixel(179, 149), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(readPixel(180, 120), kBlack);
  EXPECT_EQ(readPixel(150, 150), kBlack);
  // An explicit destination size stretches the source.
  graphics->drawTexturedQuad(texture, 0, 0, 10, 10, 300, 300, 40, 20, TavMatrix2D(), 255, 255, 255, 255, 0);
  EXPECT_EQ(readPixel(339, 319), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(readPixel(340, 310), kBlack);
  EXPECT_EQ(readPixel(320, 320), kBlack);
  delete texture;
}

TEST_F(DrawTest, TheTransformAppliesBeforeTheDestinationOffset) {
  // White to the edge of the storage: stretched edges filter against white, not the padding.
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* texture = solidTexture(16, 16, white);
  // A 10 by 10 quad scaled by 3 and 2, moved by (5, 7) in its own space, then to (200, 100).
  TavMatrix2D m(3.0f, 0.0f, 0.0f, 2.0f, 5.0f, 7.0f);
  graphics->drawTexturedQuad(texture, 0, 0, 10, 10, 200, 100, -1, -1, m, 255, 255, 255, 255, 0);
  EXPECT_EQ(readPixel(205, 107), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(readPixel(234, 126), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(readPixel(235, 110), kBlack);
  EXPECT_EQ(readPixel(210, 127), kBlack);
  EXPECT_EQ(readPixel(204, 110), kBlack);
  // A quarter turn: x goes down the screen.
  TavMatrix2D turn(0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f);
  graphics->drawTexturedQuad(texture, 0, 0, 10, 10, 500, 500, 40, 10, turn, 255, 255, 255, 255, 0);
  EXPECT_EQ(readPixel(495, 530), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(readPixel(505, 530), kBlack);
  delete texture;
}

TEST_F(DrawTest, ColourBlendModes) {
  const uint8_t texel[4] = {100, 50, 200, 128};
  GxTexture* texture = solidTexture(8, 8, texel);
  struct Case {
    uint8_t mode;
    uint8_t colour[4];
    Pixel want;
  } cases[] = {
      {0, {255, 128, 255, 255}, {100, 25, 200, 128}},  // modulate through the vertex colour
      {1, {64, 0, 0, 255}, {164, 50, 200, 255}},       // add: the alpha reaches 1, opaque
      {1, {200, 250, 100, 0}, {255, 255, 255, 128}},   // add saturates
      {2, {64, 60, 0, 28}, {36, 0, 200, 100}},         // subtract, clamped at 0
      {3, {128, 255, 0, 255}, {50, 50, 0, 128}},       // any other mode modulates by the constant
  };
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    graphics->drawTexturedQuad(texture, 0, 0, -1, -1, static_cast<int16_t>(x), 0, -1, -1, TavMatrix2D(), c.colour[0],
                               c.colour[1], c.colour[2], c.colour[3], c.mode);
    Pixel got = readPixel(x + 4, 4);
    EXPECT_TRUE(near(got, c.want, 2)) << ::testing::PrintToString(got);
    x += 10;
  }
  // The environment is back to modulate after a blend mode.
  GLint env = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  EXPECT_EQ(env, GL_MODULATE);
  delete texture;
}

TEST_F(DrawTest, AModeOneQuadIsOpaqueOverWhatIsBelow) {
  const uint8_t clear[4] = {0, 0, 0, 0};
  GxTexture* texture = solidTexture(8, 8, clear);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  graphics->drawTexturedQuad(texture, 0, 0, -1, -1, 50, 50, -1, -1, TavMatrix2D(), 64, 0, 0, 255, 1);
  EXPECT_TRUE(near(readPixel(54, 54), Pixel{64, 0, 0, 255})) << ::testing::PrintToString(readPixel(54, 54));
  glDisable(GL_BLEND);
  delete texture;
}

TEST_F(DrawTest, OneDimensionalTexturesDrawTheirRowDownTheQuadWithRedAndGreenOfTheColour) {
  GxTexture* row = new GxTexture(4, 1, false, true);
  EXPECT_EQ(row->getTarget(), static_cast<uint32_t>(GL_TEXTURE_1D));
  const uint8_t white[4] = {255, 255, 255, 255};
  paint(row, 0, 0, 4, 1, white);
  row->upload();
  graphics->drawTexturedQuad(row, 0, 0, -1, -1, 10, 10, -1, 6, TavMatrix2D(), 255, 128, 255, 255, 0);
  EXPECT_EQ(readPixel(11, 15), (Pixel{255, 128, 0, 255}));  // blue is dropped
  EXPECT_EQ(readPixel(14, 12), kBlack);
  delete row;
}

TEST_F(DrawTest, ANullTextureFailsItsAssertionAndDrawsNothing) {
  AssertCapture asserts;
  graphics->drawTexturedQuad(nullptr, 0, 0, -1, -1, 0, 0, -1, -1, TavMatrix2D(), 255, 255, 255, 255, 0);
  EXPECT_TRUE(asserts.saw("Input texture is null"));
}

TEST_F(DrawTest, BindTextureDisablesTheOldTargetOnlyWhenTheKindChanges) {
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* a = solidTexture(4, 4, white);
  GxTexture* b = solidTexture(4, 4, white);
  GxTexture* row = solidTexture(4, 1, white);
  graphics->bindTexture(a);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  // The same texture again: enabled and bound again, never disabled.
  glDisable(GL_TEXTURE_2D);
  graphics->bindTexture(a);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  graphics->bindTexture(b);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<uint32_t>(bound), b->getTextureName());
  EXPECT_EQ(graphics->getBoundTexture(), b);
  // Another kind: the two-dimensional target goes off first.
  graphics->bindTexture(row);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_1D));
  graphics->bindTexture(nullptr);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
  EXPECT_EQ(graphics->getBoundTexture(), nullptr);
  // A deleted texture is never named by the cache, and a layer-list change forgets it.
  graphics->bindTexture(a);
  delete a;
  EXPECT_EQ(graphics->getBoundTexture(), nullptr);
  graphics->bindTexture(b);
  RecordingLayer layer(nullptr, "layer");
  graphics->addLayer(&layer);
  graphics->removeLayer(&layer);
  EXPECT_EQ(graphics->getBoundTexture(), nullptr);
  delete b;
  delete row;
}

TEST_F(DrawTest, ClientStatesChangeOnlyTheBitsThatDiffer) {
  using GM = GraphicsManager;
  graphics->setClientStates(GM::kClientVertex | GM::kClientColour | (GM::kClientTexCoord0 << 2));
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
  glClientActiveTexture(GL_TEXTURE2);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  glClientActiveTexture(GL_TEXTURE0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  GLint active = 0;
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  // The stored mask is trusted: the same mask issues no calls, so a state changed behind the
  // cache's back stays as it is.
  glDisableClientState(GL_VERTEX_ARRAY);
  graphics->setClientStates(GM::kClientVertex | GM::kClientColour | (GM::kClientTexCoord0 << 2));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  graphics->resetClientStates();
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  glClientActiveTexture(GL_TEXTURE2);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  glClientActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(graphics->getClientStates(), 0u);
}

class CountingShader : public Shader {
public:
  explicit CountingShader(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
  void apply() override { m_log->push_back(m_name + ".apply"); }
  void restore() override { m_log->push_back(m_name + ".restore"); }

private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

TEST_F(DrawTest, ShadersApplyWhenMadeCurrentAndRestoreWhenReplaced) {
  std::vector<std::string> log;
  CountingShader a(&log, "a"), b(&log, "b");
  graphics->restoreShader();  // none current: nothing
  graphics->setShader(&a);
  graphics->setShader(&b);
  graphics->setShader(nullptr);  // null still restores the previous one
  graphics->setShader(nullptr);
  graphics->setShader(&a);
  graphics->restoreShader();
  EXPECT_EQ(log, (std::vector<std::string>{"a.apply", "a.restore", "b.apply", "b.restore", "a.apply", "a.restore"}));
  EXPECT_EQ(graphics->getShader(), nullptr);
  // The quad draw takes the current shader off.
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* texture = solidTexture(2, 2, white);
  graphics->setShader(&b);
  drawAt(texture, 0, 0);
  EXPECT_EQ(log.back(), "b.restore");
  EXPECT_EQ(graphics->getShader(), nullptr);
  // The base does nothing and answers false to its further hooks.
  Shader base;
  base.apply();
  base.restore();
  EXPECT_FALSE(base.hook1(1, 2));
  EXPECT_FALSE(base.hook6(1, 2));
  delete texture;
}

TEST_F(DrawTest, ExtensionsMatchWholeWordsOnly) {
  const std::string all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const std::string first = all.substr(0, all.find(' '));
  ASSERT_GT(first.size(), 3u);
  EXPECT_TRUE(graphics->hasGLExtension(first.c_str()));
  EXPECT_FALSE(graphics->hasGLExtension(first.substr(0, first.size() - 1).c_str()));
  EXPECT_FALSE(graphics->hasGLExtension((first + "X").c_str()));
  EXPECT_FALSE(graphics->hasGLExtension(nullptr));
  EXPECT_FALSE(graphics->hasGLExtension(""));
}

TEST_F(DrawTest, DriverQuirksTable) {
  struct Case {
    const char* vendor;
    const char* renderer;
    float offset;
  } cases[] = {
      {"NVIDIA Corporation", "GeForce3/AGP", -0.5f},   {"NVIDIA Corporation", "GeForce FX", 0.5f},
      {"ATI Technologies Inc.", "RADEON 9800 PRO x86", 0.0f}, {"ATI Technologies Inc.", "RADEON 9600", 0.5f},
      {"Mesa", "llvmpipe", 0.0f},                      {"NVIDIA", "GeForce3", 0.0f},
      {nullptr, nullptr, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GraphicsManager::texelOffsetFor(c.vendor, c.renderer), c.offset);
  graphics->applyGLQuirks();
  EXPECT_FLOAT_EQ(GraphicsManager::getTexelOffset(), 0.0f);  // Mesa's software renderer
}
}  // namespace
