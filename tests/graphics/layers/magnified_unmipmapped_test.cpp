// Magnified draws without the mipmap filter: on the window, a sprite whose every texel spans at
// least a window pixel on both axes is sampled from its first level with GL_LINEAR, and the
// picture stays the same to the pixel. Each case draws the same layer twice, with that sampling
// off and on, and compares the whole frames. The picture is a checkerboard of single texels,
// whose smaller levels are grey: a minified draw sampled without its mipmaps would show the
// squares where the mipmaps show grey, so a draw let through wrongly changes the frame.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/graphics/sprite/SpriteFixture.h"
#include "tests/support/CaseNames.h"

namespace {

struct MagnifiedCase {
  const char* name;
  float x, y;        // position
  float sx, sy;      // scale
  float rotation;    // radians
  bool unmipmapped;  // sampled from its first level alone
};

const MagnifiedCase kMagnifiedCases[] = {
    {"texel for pixel", 100, 100, 1, 1, 0, true},
    {"at half a pixel", 100.5f, 100.25f, 1, 1, 0, true},
    {"stretched by 3", 10, 20, 3, 3, 0, true},
    {"stretched by 1.25 one way, 2 the other", 10, 20, 1.25f, 2, 0, true},
    {"mirrored", 400, 100, -1, 1, 0, true},
    {"upside down and stretched", 100, 500, 1.5f, -1.5f, 0, true},
    {"shrunk to 0.4", 100, 100, 0.4f, 0.4f, 0, false},
    {"shrunk on one axis only", 100, 100, 2, 0.9f, 0, false},
    {"a hair below full size", 100, 100, 0.999f, 1, 0, false},
    {"turned a little", 300, 200, 1, 1, 0.01f, false},
    {"turned and stretched", 300, 200, 3, 3, 0.5f, false},
};

class MagnifiedUnmipmappedTest : public SpriteFixture, public ::testing::WithParamInterface<MagnifiedCase> {
protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    writeData("M/checks.png", checkerboardPng(256, 256));
    writeSprite("M/m.sprite", "<Animation id=\"checks\"><Cells texture=\"M/checks.png\"/></Animation>");
    load("M");
    resource = sprite("M/m.sprite");
    ASSERT_NE(resource, nullptr);
  }
  void TearDown() override {
    graphics->setSamplingMagnifiedUnmipmapped(true);
    SpriteFixture::TearDown();
  }

  static imagewriters::Bytes checkerboardPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        const uint8_t v = ((x ^ y) & 1) ? 255 : 0;
        p[0] = v;
        p[1] = v;
        p[2] = static_cast<uint8_t>(255 - v);
        p[3] = 255;
      }
    }
    return imagewriters::encodePng(width, height, rgba.data(), true);
  }

  // The frame read back whole, with the sampling under test off or on.
  std::vector<uint8_t> frame(bool on) {
    graphics->setSamplingMagnifiedUnmipmapped(on);
    return renderFrameOver(0.0f, 0.5f, 0.0f, 1.0f);
  }

  GxSpriteResource* resource = nullptr;
};

TEST_P(MagnifiedUnmipmappedTest, TheFrameIsTheSameAndOnlyMagnifyingDrawsGoUnmipmapped) {
  const MagnifiedCase& c = GetParam();
  GxLayer2D layer;
  GxActor2DSprite picture;
  picture.setSpriteResource(resource);
  picture.setAnim(TavWString("checks"));
  picture.setPosition(TavVector2D(c.x, c.y));
  picture.setScale(TavVector2D(c.sx, c.sy));
  picture.setRotation(c.rotation);
  layer.addActor(&picture);
  graphics->addLayer(&layer);

  const std::vector<uint8_t> mipmapped = frame(false);
  EXPECT_EQ(graphics->getUnmipmappedDraws(), 0u) << c.name;
  const std::vector<uint8_t> unmipmapped = frame(true);
  EXPECT_EQ(graphics->getUnmipmappedDraws(), c.unmipmapped ? 1u : 0u) << c.name;
  EXPECT_EQ(differingPixels(mipmapped, unmipmapped, true), 0u) << c.name;

  graphics->removeLayer(&layer);
  layer.clearLayer();
}

INSTANTIATE_TEST_SUITE_P(Draws, MagnifiedUnmipmappedTest, ::testing::ValuesIn(kMagnifiedCases),
                         caseName<MagnifiedCase>);

// The check above sees a wrong choice only where the mipmaps change the picture: the
// checkerboard drawn at 0.4 of its size from its first level alone (the manager told that a logical
// unit spans four window pixels) is not its mipmapped draw.
TEST_F(MagnifiedUnmipmappedTest, ShrunkTheFirstLevelAloneWouldChangeThePicture) {
  std::unique_ptr<GxTexture> checks(new GxTexture(256, 256, true, true));
  uint32_t* pixels = checks->getPixels();
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 256; ++x)
      pixels[y * checks->getPaddedWidth() + x] = ((x ^ y) & 1) ? 0xffffffffu : 0xff000000u;
  checks->upload();
  auto drawShrunk = [&](float pixelScale) {
    glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    graphics->setScreenPixelScale(pixelScale, pixelScale);
    graphics->drawTexturedQuad(checks.get(), 0, 0, -1, -1, 100, 100, 102, 102, TavMatrix2D(), 255, 255, 255, 255, 0);
    graphics->setScreenPixelScale(0.0f, 0.0f);
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
  };
  const uint32_t before = graphics->getUnmipmappedDraws();
  const std::vector<uint8_t> mipmapped = drawShrunk(1.0f);
  EXPECT_EQ(graphics->getUnmipmappedDraws(), before);
  const std::vector<uint8_t> firstLevel = drawShrunk(4.0f);
  EXPECT_EQ(graphics->getUnmipmappedDraws(), before + 1);
  EXPECT_GT(differingPixels(mipmapped, firstLevel, false), 102u * 102u / 4);
}

}  // namespace
