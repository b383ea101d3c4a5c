// Render targets: a layer rendering through a framebuffer object into a texture.
#include <gtest/gtest.h>

#include "engine/graphics/texture/GxRenderedTexture.h"
#include "tests/graphics/GraphicsFixture.h"

namespace {
using RenderTargetTest = GraphicsFixture;

// Draws an orange quad over the left half of whatever it renders into (y pointing up, so the
// target's texture rows come out top row first), and keeps the viewport it was given.
class HalfLayer : public GxLayer {
public:
  void render() override {
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!draw) return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(255, 128, 0, 255);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(0.0f, -1.0f);
    glVertex2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  GLint viewport[4] = {0, 0, 0, 0};
  bool draw = true;
};

TEST_F(RenderTargetTest, ALayerRendersIntoAPaddedTargetThroughAViewportOfThePictureSize) {
  GxRenderedTexture target(300, 200);
  EXPECT_EQ(target.getPaddedWidth(), 512u);
  EXPECT_EQ(target.getPaddedHeight(), 256u);
  EXPECT_NE(target.getFramebufferName(), 0u);
  GLint w = 0, h = 0;
  glBindTexture(GL_TEXTURE_2D, target.getTextureName());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 256);

  HalfLayer layer;
  layer.setRenderTarget(0, &target);
  EXPECT_TRUE(layer.hasRenderTarget());
  EXPECT_EQ(layer.getWidth(), 300u);
  EXPECT_EQ(layer.getHeight(), 200u);
  graphics->addLayer(&layer);
  graphics->renderFrame(16, false);
  EXPECT_EQ(layer.viewport[2], 300);
  EXPECT_EQ(layer.viewport[3], 200);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);  // back to the window
  EXPECT_EQ(viewport[3], kHeight);
  graphics->removeLayer(&layer);

  // The whole storage drawn 1:1: the left 150 columns of the 300 by 200 picture are orange,
  // the rest of the storage transparent black.
  setPixelProjection();
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  graphics->drawTexturedQuad(&target, 0, 0, 512, 256, 0, 0, -1, -1, TavMatrix2D(), 255, 255, 255, 255, 0);
  const Pixel orange{255, 128, 0, 255}, clear{0, 0, 0, 0};
  EXPECT_EQ(readPixel(0, 0), orange);
  EXPECT_EQ(readPixel(149, 199), orange);
  EXPECT_EQ(readPixel(150, 100), clear);
  EXPECT_EQ(readPixel(299, 0), clear);
  EXPECT_EQ(readPixel(100, 200), clear);  // below the viewport: never drawn
  EXPECT_EQ(readPixel(400, 240), clear);

  // Each render starts from transparent black.
  layer.draw = false;
  graphics->addLayer(&layer);
  graphics->renderFrame(16, false);
  graphics->removeLayer(&layer);
  setPixelProjection();
  graphics->drawTexturedQuad(&target, 0, 0, -1, -1, 0, 0, -1, -1, TavMatrix2D(), 255, 255, 255, 255, 0);
  EXPECT_EQ(readPixel(10, 10), clear);
}

TEST_F(RenderTargetTest, TheFrameCallsTheLayersTargetHooksAroundItsRender) {
  std::vector<std::string> log;
  GxRenderedTexture target(64, 64);
  RecordingLayer layer(&log, "l");
  layer.setRenderTarget(0, &target);
  graphics->addLayer(&layer);
  log.clear();
  graphics->renderFrame(16, false);
  EXPECT_EQ(log, (std::vector<std::string>{"l.update", "l.beginRenderTarget", "l.render", "l.endRenderTarget"}));
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);  // the window again
}
}  // namespace

namespace {
TEST_F(RenderTargetTest, ARecreatedTargetRendersInTheNewContext) {
  GxRenderedTexture target(64, 32);
  HalfLayer layer;
  layer.setRenderTarget(0, &target);
  ASSERT_TRUE(reopenWindow());
  graphics->forgetGLState();
  target.recreate();
  EXPECT_TRUE(glIsTexture(target.getTextureName()));
  graphics->addLayer(&layer);
  graphics->renderFrame(16, false);
  graphics->removeLayer(&layer);
  setPixelProjection();
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  graphics->drawTexturedQuad(&target, 0, 0, -1, -1, 0, 0, -1, -1, TavMatrix2D(), 255, 255, 255, 255, 0);
  EXPECT_EQ(readPixel(5, 5), (Pixel{255, 128, 0, 255}));
  EXPECT_EQ(readPixel(40, 5), (Pixel{0, 0, 0, 0}));
}
}  // namespace
