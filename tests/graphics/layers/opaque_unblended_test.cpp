// Opaque drawing without blending: on the window, a sprite whose every pixel comes out opaque is
// drawn with blending off, and the picture stays the same to the pixel. Each case draws the same
// layer twice, with the unblended drawing off and on, over a magenta ground (so a pixel that is
// not opaque after all shows the ground in one frame and not in the other), and compares the
// whole frames, alpha included.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/graphics/sprite/SpriteFixture.h"
#include "tests/support/CaseNames.h"

namespace {

struct OpaqueCase {
  const char* name;
  const char* anim;
  float x, y;         // position
  float sx, sy;       // scale
  float rotation;     // radians
  uint8_t alpha;      // the actor's alpha
  uint8_t blendMode;  // the actor's blend mode
  bool unblended;     // drawn without blending
};

const OpaqueCase kOpaqueCases[] = {
    {"page 960 by 640 at whole pixels", "page", 31, 27, 1, 1, 0, 255, GxLayer2D::kBlendNormal, true},
    {"page at half a pixel: the edge reads the padding", "page", 31.5f, 27, 1, 1, 0, 255, GxLayer2D::kBlendNormal,
     false},
    {"page partly off the window", "page", -100, -50, 1, 1, 0, 255, GxLayer2D::kBlendNormal, true},
    {"page stretched: the last centres read the padding", "page", 0, 0, 1.05f, 1.05f, 0, 255,
     GxLayer2D::kBlendNormal, false},
    {"256 by 256 stretched by 3: fills its storage", "square", 10, 20, 3, 3, 0, 255, GxLayer2D::kBlendNormal, true},
    {"256 by 192 stretched by 4: the last rows read the padding", "quarter", 0, 0, 4, 4, 0, 255,
     GxLayer2D::kBlendNormal, false},
    {"256 by 192 at whole pixels", "quarter", 300, 200, 1, 1, 0, 255, GxLayer2D::kBlendNormal, true},
    {"one translucent pixel", "holey", 31, 27, 1, 1, 0, 255, GxLayer2D::kBlendNormal, false},
    {"actor alpha below opaque", "page", 31, 27, 1, 1, 0, 200, GxLayer2D::kBlendNormal, false},
    {"additive blending", "page", 31, 27, 1, 1, 0, 255, GxLayer2D::kBlendAdditive, false},
    {"turned a little", "page", 31, 27, 1, 1, 0.01f, 255, GxLayer2D::kBlendNormal, false},
    {"mirrored", "page", 991, 27, -1, 1, 0, 255, GxLayer2D::kBlendNormal, false},
};

class OpaqueUnblendedTest : public SpriteFixture, public ::testing::WithParamInterface<OpaqueCase> {
protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    writeData("O/page.png", patternPng(960, 640));
    writeData("O/quarter.png", patternPng(256, 192));
    writeData("O/square.png", patternPng(256, 256));
    writeData("O/holey.png", patternPng(960, 640, 128));
    writeSprite("O/o.sprite",
                "<Animation id=\"page\"><Cells texture=\"O/page.png\"/></Animation>"
                "<Animation id=\"quarter\"><Cells texture=\"O/quarter.png\"/></Animation>"
                "<Animation id=\"square\"><Cells texture=\"O/square.png\"/></Animation>"
                "<Animation id=\"holey\"><Cells texture=\"O/holey.png\"/></Animation>");
    load("O");
    resource = sprite("O/o.sprite");
    ASSERT_NE(resource, nullptr);
  }
  void TearDown() override {
    graphics->setDrawingOpaqueUnblended(true);
    SpriteFixture::TearDown();
  }

  // The frame read back whole, with the drawing under test off or on.
  std::vector<uint8_t> frame(bool on) {
    graphics->setDrawingOpaqueUnblended(on);
    return renderFrameOver(0.0f, 1.0f, 1.0f, 0.5f);
  }


  GxSpriteResource* resource = nullptr;
};

TEST_P(OpaqueUnblendedTest, TheFrameIsTheSameAndOnlyOpaqueDrawsGoUnblended) {
  const OpaqueCase& c = GetParam();
  // A translucent magenta ground under the picture, and a translucent blue square over it.
  GxLayer2D layer;
  GxActor2DRect ground, above;
  ground.setRect(0, 0, 1024, 768);
  ground.setFilled(true);
  ground.setColor(TavColour(255, 0, 255, 160));
  above.setRect(400, 300, 50, 50);
  above.setFilled(true);
  above.setColor(TavColour(0, 0, 255, 128));
  GxActor2DSprite picture;
  picture.setSpriteResource(resource);
  picture.setAnim(TavWString(c.anim));
  picture.setPosition(TavVector2D(c.x, c.y));
  picture.setScale(TavVector2D(c.sx, c.sy));
  picture.setRotation(c.rotation);
  picture.setAlpha(c.alpha);
  picture.setBlendMode(c.blendMode);
  layer.addActor(&ground);
  layer.addActor(&picture);
  layer.addActor(&above);
  graphics->addLayer(&layer);

  const std::vector<uint8_t> blended = frame(false);
  EXPECT_EQ(graphics->getUnblendedDraws(), 0u) << c.name;
  const std::vector<uint8_t> unblended = frame(true);
  EXPECT_EQ(graphics->getUnblendedDraws(), c.unblended ? 1u : 0u) << c.name;
  EXPECT_EQ(differingPixels(blended, unblended, true), 0u) << c.name;
  const bool opaque = c.blendMode == GxLayer2D::kBlendNormal && picture.paintsOpaquely(1.0f, 1.0f, kWidth, kHeight);
  EXPECT_EQ(opaque, c.unblended) << c.name;
  // The translucent square on top still blends over the picture.
  const Pixel mixed = readPixel(420, 320);
  EXPECT_GT(mixed.b, 100) << c.name;
  EXPECT_TRUE(mixed.r > 0 || mixed.g > 0) << c.name;

  graphics->removeLayer(&layer);
  layer.clearLayer();
}

INSTANTIATE_TEST_SUITE_P(Draws, OpaqueUnblendedTest, ::testing::ValuesIn(kOpaqueCases),
                         caseName<OpaqueCase>);

// On a window larger than the logical screen the pixel centres fall elsewhere in the picture: a
// page at whole logical pixels is stretched there, and its first and last centres read past the
// picture; a picture that fills its storage reads none.
TEST_F(OpaqueUnblendedTest, TheWindowScaleDecides) {
  GxActor2DSprite picture;
  picture.setSpriteResource(resource);
  picture.setAnim(TavWString("page"));
  picture.setPosition(TavVector2D(31, 27));
  EXPECT_TRUE(picture.paintsOpaquely(1.0f, 1.0f, 1024, 768));
  EXPECT_FALSE(picture.paintsOpaquely(2.0f, 2.0f, 2048, 1536));
  EXPECT_FALSE(picture.paintsOpaquely(1.40625f, 1.40625f, 1440, 1080));
  EXPECT_FALSE(picture.paintsOpaquely(0.0f, 1.0f, 1024, 768));
  picture.setAnim(TavWString("square"));
  EXPECT_TRUE(picture.paintsOpaquely(2.0f, 2.0f, 2048, 1536));
  EXPECT_TRUE(picture.paintsOpaquely(1.40625f, 1.40625f, 1440, 1080));
  // Wholly off the window: nothing is drawn, so nothing differs.
  picture.setAnim(TavWString("page"));
  picture.setPosition(TavVector2D(2000, 27));
  EXPECT_TRUE(picture.paintsOpaquely(1.0f, 1.0f, 1024, 768));
  picture.setVisible(false);
  EXPECT_FALSE(picture.paintsOpaquely(1.0f, 1.0f, 1024, 768));
}

}  // namespace
