// Covered drawing: a frame leaves out the layers (and, inside a 2D layer, the actors) under an
// opaque sprite that covers the whole screen, and the picture stays the same to the pixel. Each
// case draws the same layers twice, with the skipping off and on, from back buffers painted a
// colour that no layer draws, and compares the whole frames; a record layer at the bottom tells
// whether it was drawn.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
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

struct CoverCase {
  const char* name;
  const char* anim;
  float x, y;         // position
  float sx, sy;       // scale
  float rotation;     // radians
  uint8_t alpha;      // the actor's alpha
  uint8_t blendMode;  // the actor's blend mode
  bool skips;         // the layers and actors under it are left out
};

const CoverCase kCases[] = {
    {"screen-sized picture at the origin", "screen", 0, 0, 1, 1, 0, 255, GxLayer2D::kBlendNormal, true},
    {"moved one pixel right: the left column shows", "screen", 1, 0, 1, 1, 0, 255, GxLayer2D::kBlendNormal, false},
    {"moved half a pixel and stretched over the screen", "screen", -0.5f, -0.5f, 1.01f, 1.01f, 0, 255,
     GxLayer2D::kBlendNormal, true},
    {"stretched 256 by 192: the last rows read the padding", "quarter", 0, 0, 4, 4, 0, 255, GxLayer2D::kBlendNormal,
     false},
    {"stretched 256 by 256: fills its storage", "square", 0, 0, 4, 4, 0, 255, GxLayer2D::kBlendNormal, true},
    {"one translucent pixel", "holey", 0, 0, 1, 1, 0, 255, GxLayer2D::kBlendNormal, false},
    {"actor alpha below opaque", "screen", 0, 0, 1, 1, 0, 254, GxLayer2D::kBlendNormal, false},
    {"additive blending", "screen", 0, 0, 1, 1, 0, 255, GxLayer2D::kBlendAdditive, false},
    {"turned a little and stretched over the screen", "screen", -20, -20, 1.1f, 1.1f, 0.002f, 255,
     GxLayer2D::kBlendNormal, false},
};

class CoveredDrawingTest : public SpriteFixture, public ::testing::WithParamInterface<CoverCase> {
protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    writeData("C/screen.png", patternPng(1024, 768));
    writeData("C/quarter.png", patternPng(256, 192));
    writeData("C/square.png", patternPng(256, 256));
    writeData("C/holey.png", patternPng(1024, 768, 254));
    writeData("C/under.png", patternPng(64, 64));
    writeSprite("C/c.sprite",
                "<Animation id=\"screen\"><Cells texture=\"C/screen.png\"/></Animation>"
                "<Animation id=\"quarter\"><Cells texture=\"C/quarter.png\"/></Animation>"
                "<Animation id=\"square\"><Cells texture=\"C/square.png\"/></Animation>"
                "<Animation id=\"holey\"><Cells texture=\"C/holey.png\"/></Animation>"
                "<Animation id=\"under\"><Cells texture=\"C/under.png\"/></Animation>");
    load("C");
    resource = sprite("C/c.sprite");
    ASSERT_NE(resource, nullptr);
  }
  void TearDown() override {
    graphics->setSkippingCovered(true);
    SpriteFixture::TearDown();
  }

  // The frame read back whole, with the drawing under test off or on.
  std::vector<uint8_t> frame(bool on) {
    graphics->setSkippingCovered(on);
    return renderFrameOver(0.0f, 1.0f, 1.0f, 1.0f);
  }


  GxSpriteResource* resource = nullptr;
};

TEST_P(CoveredDrawingTest, TheFrameIsTheSameAndOnlyWhatIsCoveredIsLeftOut) {
  const CoverCase& c = GetParam();
  std::vector<std::string> log;
  RecordingLayer bottom(&log, "bottom");
  // The layer under the cover: a magenta ground and a stretched picture.
  GxLayer2D under;
  GxActor2DRect ground;
  ground.setRect(0, 0, 1024, 768);
  ground.setFilled(true);
  ground.setColor(TavColour(255, 0, 255, 255));
  GxActor2DSprite picture;
  picture.setSpriteResource(resource);
  picture.setAnim(TavWString("under"));
  picture.setScale(TavVector2D(8, 6));  // 512 by 384: covers a quarter
  under.addActor(&ground);
  under.addActor(&picture);
  // The covering layer: a yellow square under the cover, the cover, a blue square on top.
  GxLayer2D top;
  GxActor2DRect beneath, above;
  beneath.setRect(100, 100, 200, 200);
  beneath.setFilled(true);
  beneath.setColor(TavColour(255, 255, 0, 255));
  above.setRect(400, 300, 50, 50);
  above.setFilled(true);
  above.setColor(TavColour(0, 0, 255, 255));
  GxActor2DSprite cover;
  cover.setSpriteResource(resource);
  cover.setAnim(TavWString(c.anim));
  cover.setPosition(TavVector2D(c.x, c.y));
  cover.setScale(TavVector2D(c.sx, c.sy));
  cover.setRotation(c.rotation);
  cover.setAlpha(c.alpha);
  cover.setBlendMode(c.blendMode);
  top.addActor(&beneath);
  top.addActor(&cover);
  top.addActor(&above);
  for (GxLayer* layer : {static_cast<GxLayer*>(&bottom), static_cast<GxLayer*>(&under), static_cast<GxLayer*>(&top)})
    graphics->addLayer(layer);

  const std::vector<uint8_t> drawn = frame(false);
  log.clear();
  const std::vector<uint8_t> skipped = frame(true);
  const bool bottomDrawn = std::find(log.begin(), log.end(), "bottom.render") != log.end();
  const bool bottomUpdated = std::find(log.begin(), log.end(), "bottom.update") != log.end();

  EXPECT_EQ(differingPixels(drawn, skipped, false), 0u) << c.name;
  EXPECT_EQ(bottomDrawn, !c.skips) << c.name;
  EXPECT_TRUE(bottomUpdated) << c.name << ": a covered layer still updates";
  EXPECT_EQ(top.coversWindow(), c.skips) << c.name;
  // The blue square on top of the cover is drawn in every case.
  const Pixel blue = readPixel(420, 320);
  EXPECT_EQ(blue, (Pixel{0, 0, 255, 255})) << c.name;

  for (GxLayer* layer : {static_cast<GxLayer*>(&bottom), static_cast<GxLayer*>(&under), static_cast<GxLayer*>(&top)})
    graphics->removeLayer(layer);
  under.clearLayer();
  top.clearLayer();
}

INSTANTIATE_TEST_SUITE_P(Covers, CoveredDrawingTest, ::testing::ValuesIn(kCases),
                         caseName<CoverCase>);

// A layer drawn into a render target never covers the window; a camera changed by its user
// ends the layer's claim to the screen.
TEST_F(CoveredDrawingTest, ALayerWithATargetOrItsOwnCameraDoesNotCoverTheWindow) {
  GxLayer2D layer;
  GxActor2DSprite cover;
  cover.setSpriteResource(resource);
  cover.setAnim(TavWString("screen"));
  layer.addActor(&cover);
  EXPECT_TRUE(layer.coversWindow());
  graphics->setSkippingCovered(false);
  EXPECT_FALSE(layer.coversWindow());
  graphics->setSkippingCovered(true);
  layer.getCamera().setViewport(0.0f, 0.0f, 512.0f, 384.0f);
  EXPECT_FALSE(layer.coversWindow());
  layer.clearLayer();
  layer.addActor(&cover);
  EXPECT_TRUE(layer.coversWindow());
  cover.setVisible(false);
  EXPECT_FALSE(layer.coversWindow());
  layer.clearLayer();
}

}  // namespace
