// The driver workarounds: which renderer gets which, that the graphics manager reads them from
// the context it draws in (and again from a new one), and that each draws the same pixels as the
// plain fixed-function path, so on every other driver the plain path shows the same frame.
#include "engine/graphics/core/GLDriverQuirks.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "tests/graphics/font/FontFixture.h"

namespace {

TEST(GLDriverQuirks, OnlyMesasSoftwareRendererGetsTheWorkarounds) {
  struct Case {
    const char* renderer;
    bool quirks;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"llvmpipe (LLVM 3.3, 128 bits)", true},
      {"Gallium 0.4 on llvmpipe (LLVM 3.4, 256 bits)", true},
      // Mesa's other drivers name their LLVM too.
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"softpipe", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"GeForce3/AGP/SSE2", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer ? c.renderer : "(no renderer)");
    const GLDriverQuirks quirks = GLDriverQuirks::forRenderer(c.renderer);
    EXPECT_EQ(quirks.finishEachTargetPass, c.quirks);
    EXPECT_EQ(quirks.colourOnVertices, c.quirks);
  }
}

class DriverQuirksTest : public FontFixture {
protected:
  void SetUp() override {
    FontFixture::SetUp();
    const std::string sans = std::string("file=\"") + kSans + "\"";
    fonts = loadFonts("Set", "<Font id=\"tex\" class=\"texture\" size=\"40\" " + sans + "/>" +
                                 "<Font id=\"poly\" class=\"polygon\" size=\"30\" " + sans + "/>");
    ASSERT_NE(fonts, nullptr);
  }

  static GLDriverQuirks none() { return GLDriverQuirks(); }
  static GLDriverQuirks all() {
    GLDriverQuirks quirks;
    quirks.finishEachTargetPass = true;
    quirks.colourOnVertices = true;
    return quirks;
  }
  static GLDriverQuirks ofThisContext() {
    return GLDriverQuirks::forRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  }
  // The whole back buffer, RGBA rows from the bottom.
  static std::vector<uint8_t> frame() {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  static void clearToGrey() {
    setPixelProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // Texts in a texture font and a polygon font, coloured and translucent, and quads modulated by
  // colours of their own, two of them one after another on the same texture.
  void drawScene() {
    clearToGrey();
    const uint8_t texel[4] = {200, 180, 90, 255};
    GxTexture* texture = solidTexture(32, 32, texel);
    graphics->drawTexturedQuad(texture, 0, 0, -1, -1, 40, 40, 64, 64, TavMatrix2D(), 255, 128, 64, 255, 0);
    graphics->drawTexturedQuad(texture, 0, 0, -1, -1, 120, 40, 64, 64, TavMatrix2D(), 30, 250, 200, 160, 0);
    graphics->drawTexturedQuad(texture, 0, 0, -1, -1, 200, 40, 64, 64, TavMatrix2D(), 64, 0, 0, 255, 1);
    delete texture;
    const struct {
      const char* font;
      TavColour colour;
      float y;
    } texts[] = {{"tex", TavColour(51, 77, 178, 255), 200.0f},
                 {"tex", TavColour(200, 120, 30, 128), 260.0f},
                 {"poly", TavColour(10, 250, 90, 200), 320.0f}};
    for (const auto& t : texts) {
      GxActor2DText actor;
      actor.setFont(fonts->getFont(TavWString(t.font)));
      actor.setText(TavWString(u"Quirks \u2588 gj"));
      actor.setPosition(TavVector2D(40.0f, t.y));
      actor.setColor(t.colour);
      glPushMatrix();
      actor.render();
      glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);
  }

  GxFontResource* fonts = nullptr;
};

// The manager draws with the workarounds of the context it draws in, read when the graphics are
// set up and read again when the window, and with it the context, is made anew.
TEST_F(DriverQuirksTest, TheManagerReadsThemFromTheContextAndAgainFromANewOne) {
  EXPECT_TRUE(graphics->getDriverQuirks() == ofThisContext());
  graphics->setDriverQuirksForTest(ofThisContext() == all() ? none() : all());
  ASSERT_TRUE(reopenWindow());
  restoreGraphicsAfterNewContext();
  EXPECT_TRUE(graphics->getDriverQuirks() == ofThisContext());
  graphics->setDriverQuirksForTest(ofThisContext() == all() ? none() : all());
  graphics->initGraphics();
  EXPECT_TRUE(graphics->getDriverQuirks() == ofThisContext());
}

TEST_F(DriverQuirksTest, QuadsAndTextsDrawTheSamePixelsWithAndWithoutTheWorkarounds) {
  graphics->setDriverQuirksForTest(all());
  drawScene();
  const std::vector<uint8_t> worked = frame();
  graphics->setDriverQuirksForTest(none());
  drawScene();
  const std::vector<uint8_t> plain = frame();
  // Something was drawn: the first quad's colour, and texts beside the quads over the grey.
  EXPECT_TRUE(near(readPixel(60, 60), Pixel{200, 90, 22, 255})) << ::testing::PrintToString(readPixel(60, 60));
  size_t texts = 0;
  for (size_t i = size_t(kWidth) * 4 * (kHeight - 380); i < size_t(kWidth) * 4 * (kHeight - 190); i += 4) {
    if (plain[i] != plain[0] || plain[i + 1] != plain[1] || plain[i + 2] != plain[2]) ++texts;
  }
  EXPECT_GT(texts, 3000u);
  EXPECT_EQ(differingPixels(worked, plain, true), 0u);
}

}  // namespace
