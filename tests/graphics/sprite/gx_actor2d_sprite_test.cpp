// The sprite actor and its animations: the current animation, stepping cells on the frame clock,
// drawing through a 2D layer (read back from the window), the pixel hit test, the cell queries,
// and drawing the same pixels after releaseCellTextures and reload.
#include "engine/graphics/sprite/GxActor2DSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/texture/GxTexture.h"
#include "tests/graphics/sprite/SpriteFixture.h"
#include "tests/support/AssertCapture.h"

namespace {

using SpriteActorTest = SpriteFixture;

// A picture of 64 by 32: four 16-pixel columns red, green, blue, white, opaque.
imagewriters::Bytes stripes() {
  std::vector<uint8_t> rgba(64 * 32 * 4);
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      uint8_t* p = &rgba[(y * 64 + x) * 4];
      p[0] = colours[x / 16][0];
      p[1] = colours[x / 16][1];
      p[2] = colours[x / 16][2];
      p[3] = 255;
    }
  return imagewriters::encodePng(64, 32, rgba.data(), true);
}

class SpriteDrawTest : public SpriteActorTest {
protected:
  void SetUp() override {
    SpriteActorTest::SetUp();
    writeData("D/stripes.png", stripes());
    // "b": four 16 by 32 cells of 2 frames, reference pixel at each cell's middle; "a": the
    // whole picture, listed after "b" but first in id order.
    writeSprite("D/s.sprite",
                "<Animation id=\"b\" repeat=\"0\"><Cells texture=\"D/stripes.png\" tableCols=\"4\" "
                "framesPerCell=\"2\" refpixel=\"8,16\"/></Animation>"
                "<Animation id=\"a\"><Cells texture=\"D/stripes.png\"/></Animation>");
    load("D");
    resource = sprite("D/s.sprite");
    ASSERT_NE(resource, nullptr);
    back.setRect(0, 0, 1024, 768);
    back.setFilled(true);
    back.setColor(TavColour(0, 0, 0, 255));
    layer.addActor(&back);
  }
  void TearDown() override {
    layer.clearLayer();
    SpriteActorTest::TearDown();
  }
  void draw() {
    graphics->addLayer(&layer);
    graphics->renderFrame(16, false);
    graphics->removeLayer(&layer);
  }

  GxSpriteResource* resource = nullptr;
  GxLayer2D layer;
  GxActor2DRect back;
};

TEST_F(SpriteDrawTest, TheFirstAnimationInIdOrderIsCurrentAndSetAnimRewinds) {
  GxActor2DSprite actor;
  EXPECT_EQ(actor.getCurrentAnim(), nullptr);
  EXPECT_EQ(actor.getColor(), TavColour(255, 255, 255, 255));
  actor.setSpriteResource(resource);
  EXPECT_TRUE(actor.hasSpriteResource());
  EXPECT_EQ(actor.getAnimCount(), 2u);
  ASSERT_NE(actor.getCurrentAnim(), nullptr);
  EXPECT_EQ(actor.getCurrentAnimEntry()->key, TavWString("a"));
  EXPECT_EQ(actor.getCurrentAnim()->getResAnim(), resource->findAnim(TavWString("a")));

  actor.setAnim(TavWString("b"));
  GxAnim2DSprite* b = actor.getCurrentAnim();
  EXPECT_EQ(actor.getCurrentAnimEntry()->key, TavWString("b"));
  b->setFrame(5.0f);
  actor.setAnim(TavWString("nothing"));  // ignored
  EXPECT_EQ(actor.getCurrentAnim(), b);
  EXPECT_EQ(b->getFrame(), 5.0f);
  actor.setAnim(TavWString("b"));  // its own name rewinds it
  EXPECT_EQ(b->getFrame(), 0.0f);

  actor.setSpriteResource(nullptr);
  EXPECT_FALSE(actor.hasSpriteResource());
  EXPECT_EQ(actor.getAnimCount(), 0u);
  EXPECT_EQ(actor.getCurrentAnim(), nullptr);
  TavVector2D size(9, 9);
  actor.getCellSize(size);
  EXPECT_EQ(size, TavVector2D(0, 0));
  EXPECT_FALSE(actor.hitTestPixel(0, 0, 0, TavVector2D(0, 0)));
}

// An actor of a sprite file cut short (the file of the fixture, cut inside its second
// animation) shows nothing and is hit nowhere, whichever animation it asks for: not the whole
// picture its first animation would have been.
TEST_F(SpriteDrawTest, AnActorOfASpriteFileCutShortDrawsAndHitsNothing) {
  const std::string whole = data.read("D/s.sprite");
  writeData("E/cut.sprite", text(whole.substr(0, whole.find("<Animation id=\"a\">") + 14)));
  load("E");
  GxSpriteResource* cut = sprite("E/cut.sprite");
  ASSERT_NE(cut, nullptr);
  GxActor2DSprite actor;
  actor.setSpriteResource(cut);
  actor.setAnim(TavWString("a"));
  actor.setPosition(TavVector2D(100, 100));
  layer.addActor(&actor);
  draw();
  EXPECT_EQ(actor.getCurrentAnim(), nullptr);
  for (const auto& p : {std::pair<int, int>{101, 101}, {130, 110}, {162, 130}}) {
    EXPECT_EQ(readPixel(p.first, p.second), (Pixel{0, 0, 0, 255})) << p.first << "," << p.second;
    EXPECT_FALSE(actor.hitTestPixel(float(p.first), float(p.second), 0, TavVector2D(0, 0)));
  }
}

TEST_F(SpriteDrawTest, CellsOfTwoFramesChangeEveryFifteenthOfASecondAndTheLastStays) {
  GxActor2DSprite actor;
  actor.setSpriteResource(resource);
  actor.setAnim(TavWString("b"));
  const float tick = 1.0f / 30.0f;
  std::vector<int> cells;
  TavVector2D refpixel;
  for (int step = 0; step < 12; ++step) {
    TavVector2D size;
    actor.getCellSize(size);
    actor.getCellRefPixel(refpixel);
    EXPECT_EQ(size, TavVector2D(16, 32));
    GxSpriteResource::ResCell* cell = actor.getCurrentAnim()->getCurrentCell();
    ASSERT_NE(cell, nullptr);
    cells.push_back(cell->x / 16);
    actor.update(tick);
  }
  EXPECT_EQ(refpixel, TavVector2D(8, 16));
  EXPECT_EQ(cells, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3}));
  // Frame 3.9 shows the cell of frame 3.
  actor.getCurrentAnim()->setFrame(3.9f);
  EXPECT_EQ(actor.getCurrentAnim()->getCurrentCell()->x, 16);
}

TEST_F(SpriteDrawTest, TheCellIsDrawnWithItsReferencePixelOnThePositionAndAlphaZeroDrawsNothing) {
  GxActor2DSprite whole, cell, hidden;
  for (GxActor2DSprite* a : {&whole, &cell, &hidden}) {
    a->setSpriteResource(resource);
    layer.addActor(a);
  }
  whole.setPosition(TavVector2D(100, 100));  // "a": the whole picture at (100, 100)
  cell.setAnim(TavWString("b"));
  cell.getCurrentAnim()->setFrame(4.0f);  // the blue cell, its middle on (300, 200)
  cell.setPosition(TavVector2D(300, 200));
  cell.setScale(TavVector2D(2, 2));
  hidden.setPosition(TavVector2D(500, 100));
  hidden.setAlpha(0);
  draw();

  const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
      black{0, 0, 0, 255};
  EXPECT_EQ(readPixel(101, 101), red);
  EXPECT_EQ(readPixel(120, 110), green);
  EXPECT_EQ(readPixel(140, 120), blue);
  EXPECT_EQ(readPixel(162, 130), white);
  EXPECT_EQ(readPixel(165, 110), black);
  EXPECT_EQ(readPixel(110, 133), black);
  // Scaled twice about the reference pixel: x 284..316, y 168..232.
  EXPECT_EQ(readPixel(286, 170), blue);
  EXPECT_EQ(readPixel(312, 229), blue);
  EXPECT_EQ(readPixel(281, 200), black);
  EXPECT_EQ(readPixel(300, 165), black);
  EXPECT_EQ(readPixel(510, 110), black);
}

TEST_F(SpriteDrawTest, ReloadAfterReleasingTheCellTexturesDrawsTheSamePixels) {
  GxActor2DSprite actor;
  actor.setSpriteResource(resource);
  actor.setAnim(TavWString("b"));
  actor.getCurrentAnim()->setFrame(2.0f);  // the green cell
  actor.setPosition(TavVector2D(200, 300));
  layer.addActor(&actor);
  draw();
  const Pixel before = readPixel(200, 300);
  EXPECT_EQ(before, (Pixel{0, 255, 0, 255}));

  resource->releaseCellTextures();
  draw();
  EXPECT_EQ(readPixel(200, 300), (Pixel{0, 0, 0, 255}));  // no texture: nothing drawn
  TavVector2D size(1, 1);
  actor.getCellSize(size);
  EXPECT_EQ(size, TavVector2D(0, 0));

  resource->reload();
  EXPECT_EQ(resource->getDocument(), nullptr);
  EXPECT_EQ(resource->findAnim(TavWString("b"))->getCells().size(), 4u);
  draw();
  EXPECT_EQ(readPixel(200, 300), before);
  EXPECT_EQ(resource->findAnim(TavWString("a"))->getCells()[0].texture, textureOf("D/stripes.png"));
}

TEST_F(SpriteActorTest, AnAttachedAnimationShowsFrameZeroUntilItsFirstStepWhereverItsStartPutIt) {
  writeData("R/pic.png", solidPng(32, 8, 1, 2, 3));
  writeSprite("R/s.sprite",
              "<Animation id=\"a\" start=\"3\" repeat=\"0\"><Cells texture=\"R/pic.png\" tableCols=\"4\" "
              "framesPerCell=\"2\"/></Animation>");
  load("R");
  GxActor2DSprite actor;
  actor.setSpriteResource(sprite("R/s.sprite"));
  GxAnim2DSprite* anim = actor.getCurrentAnim();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->getCurrentFrame(), 3.0f);  // the resource animation's frame, copied
  EXPECT_EQ(anim->getFrame(), 0.0f);         // what the actor shows
  EXPECT_EQ(anim->getCurrentCell()->x, 0);
  actor.update(1.0f / 30.0f);
  EXPECT_EQ(anim->getFrame(), 4.0f);
  EXPECT_EQ(anim->getCurrentCell()->x, 16);
  EXPECT_EQ(anim->getCellScale(), TavVector2D(1, 1));
  anim->setCellTranslate(TavVector2D(5, 6));  // written into the resource's cell
  EXPECT_EQ(sprite("R/s.sprite")->findAnim(TavWString("a"))->getCells()[2].translate, TavVector2D(5, 6));
}

// A 64 by 32 texture whose left 40 by 20 rectangle is one cell; the texture's kept alpha is 255
// only in the 4 by 4 squares at (20, 8) and, beside the cell, at (44, 8).
TEST_F(SpriteActorTest, ThePixelTestGrowsTheCellByTheMarginAndReadsAlphaAboveTheThreshold) {
  GxTexture* texture = new GxTexture(64, 32, false, true);
  const uint8_t opaque[4] = {255, 255, 255, 255};
  paint(texture, 20, 8, 4, 4, opaque);
  paint(texture, 44, 8, 4, 4, opaque);
  texture->upload();
  GxSpriteResource resource(texture);
  GxSpriteResource::ResCell& cell = resource.findAnim(TavWString("def"))->getCells()[0];
  cell.width = 40;
  cell.height = 20;
  GxActor2DSprite actor;
  actor.setSpriteResource(&resource);
  actor.setPosition(TavVector2D(100, 200));

  struct Case {
    float x, y, threshold, margin;
    bool hit;
  } cases[] = {
      // Threshold 0: the cell grown by 5 on every side, -5..45 by -5..25.
      {-5, -5, 0, 5, true},     {45, 25, 0, 5, true},   {-5.5f, 0, 0, 5, false}, {20, 25.5f, 0, 5, false},
      {45.5f, 10, 0, 5, false}, {10, -6, 0, 5, false},
      {0, 0, 0, 0, true},       {40, 20, 0, 0, true},   {40.5f, 0, 0, 0, false},
      // Threshold 0.5: a pixel of the box of +-margin must be opaque.
      {21, 9, 0.5f, 0, true},   {10, 9, 0.5f, 0, false}, {16, 9, 0.5f, 3, false}, {17, 9, 0.5f, 3, true},
      {22, 13, 0.5f, 2, true},  {22, 14, 0.5f, 2, false}, {29, 10, 0.5f, 6, true},  {30, 10, 0.5f, 6, false},
      // Outside the grown cell nothing is read, nor the texture beside the cell (another cell's).
      {21, 9, 0.5f, 0, true},   {-1, 9, 0.5f, 0, false}, {39, 9, 0.5f, 6, false}, {43, 9, 0.5f, 6, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(actor.hitTestPixel(100 + c.x, 200 + c.y, c.threshold, TavVector2D(c.margin, c.margin)), c.hit)
        << c.x << "," << c.y << " threshold " << c.threshold << " margin " << c.margin;
  }

  // With a one-bit mask in place of the pixels, the mask bits decide.
  texture->makeMask(true, true, 25);
  ASSERT_TRUE(texture->isMaskBits());
  EXPECT_TRUE(actor.hitTestPixel(121, 209, 0.5f, TavVector2D(0, 0)));
  EXPECT_FALSE(actor.hitTestPixel(119, 209, 0.5f, TavVector2D(0, 0)));
  EXPECT_TRUE(actor.hitTestPixel(118, 209, 0.5f, TavVector2D(2, 2)));
  EXPECT_FALSE(actor.hitTestPixel(117, 209, 0.5f, TavVector2D(2, 2)));
  actor.setSpriteResource(nullptr);
  delete texture;
}

TEST_F(SpriteActorTest, ATextureWithoutPixelsOrMaskHitsAnywhereInsideAndTheTurnedCellIsMapped) {
  GxTexture* texture = new GxTexture(32, 16, false, false);
  GxSpriteResource resource(texture);
  GxActor2DSprite actor;
  actor.setSpriteResource(&resource);
  actor.setPosition(TavVector2D(50, 50));
  EXPECT_TRUE(actor.hitTestPixel(60, 60, 0.9f, TavVector2D(0, 0)));
  EXPECT_FALSE(actor.hitTestPixel(83, 60, 0.9f, TavVector2D(0, 0)));
  // Turned a quarter: the 32 by 16 cell covers x 34..50, y 50..82.
  actor.setRotation(1.5707963f);
  EXPECT_TRUE(actor.hitTestPixel(45, 75, 0, TavVector2D(0, 0)));
  EXPECT_FALSE(actor.hitTestPixel(60, 60, 0, TavVector2D(0, 0)));
  // Scaled to nothing, the cell covers no point (not even its own origin).
  actor.setRotation(0);
  actor.setScale(TavVector2D(0, 0));
  EXPECT_FALSE(actor.hitTestPixel(50, 50, 0, TavVector2D(2, 2)));
  actor.setSpriteResource(nullptr);
  delete texture;
}

TEST_F(SpriteActorTest, AnAnimationWithoutItsResourceAnimationAssertsWhereTheActorNeedsIt) {
  AssertCapture asserts;
  GxAnim2DSprite orphan(nullptr);
  EXPECT_TRUE(asserts.saw("NULL Actor2DSprite specified"));
  EXPECT_EQ(orphan.getFrameCount(), 0.0f);
  EXPECT_EQ(orphan.getCellTranslate(), TavVector2D(0, 0));
  EXPECT_EQ(orphan.getCellRotation(), 0.0f);
}

}  // namespace
