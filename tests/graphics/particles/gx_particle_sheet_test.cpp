// Particle sheets (cells, hotspot, flips, playback) and the shared quad renderer (immediate
// drawing, batches and when they flush).
#include <gtest/gtest.h>

#include "engine/graphics/particles/GxParticleSheet.h"
#include "engine/graphics/particles/GxQuadRenderer.h"
#include "tests/graphics/GraphicsFixture.h"

namespace {

class SheetTest : public GraphicsFixture {
protected:
  void TearDown() override {
    // Client states are put back while the graphics object is still there, before the base class
    // tears down.
    graphics->resetClientStates();
    GraphicsFixture::TearDown();
  }
  // The cell the sheet shows: its left and top pixel in the texture.
  static void cellOf(const GxParticleSheet& sheet, const GxTexture* texture, float& x, float& y) {
    // Texture coordinates are fractions of the padded size, not of the picture's own size, so the
    // padded size turns them back into pixels.
    x = sheet.getQuad().v[0].u * static_cast<float>(texture->getPaddedWidth());
    y = sheet.getQuad().v[0].v * static_cast<float>(texture->getPaddedHeight());
  }
};

TEST_F(SheetTest, FramesRunAlongTheRowsAndWrapBothWays) {
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* texture = solidTexture(128, 64, white);  // 4 cells of 32 per row, 2 rows
  GxParticleSheet sheet(texture, 8, 10.0f, 0.0f, 0.0f, 32.0f, 32.0f);
  const struct {
    int32_t frame;
    int32_t shown;
    float x, y;
  } cases[] = {{0, 0, 0, 0}, {3, 3, 96, 0}, {5, 5, 32, 32}, {-1, 7, 96, 32}, {9, 1, 32, 0}, {-9, 7, 96, 32}};
  // Frames wrap modulo 8 into 0 to 7, also from below: -9 leaves -1, which becomes 7. The shown
  // frame then splits into column and row: 5 is column 1 of row 1, so its cell starts at (32, 32).
  for (const auto& c : cases) {
    sheet.setFrame(c.frame);
    float x, y;
    cellOf(sheet, texture, x, y);
    EXPECT_EQ(sheet.getFrame(), c.shown) << c.frame;
    EXPECT_FLOAT_EQ(x, c.x) << c.frame;
    EXPECT_FLOAT_EQ(y, c.y) << c.frame;
  }
  // Flipped across: the left edge shows the cell's right side.
  sheet.setFrame(0);
  sheet.setFlip(true, false, false);
  // A flip exchanges the texture coordinates and leaves the corners where they are: vertex 0 now
  // takes u = 32 / 128 and vertex 1 takes 0.
  EXPECT_FLOAT_EQ(sheet.getQuad().v[0].u * 128.0f, 32.0f);
  EXPECT_FLOAT_EQ(sheet.getQuad().v[1].u * 128.0f, 0.0f);
  delete texture;
}

TEST_F(SheetTest, PlaybackModes) {
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* texture = solidTexture(64, 16, white);
  GxParticleSheet sheet(texture, 4, 10.0f, 0.0f, 0.0f, 16.0f, 16.0f);
  const struct {
    int32_t mode;
    int32_t frames[7];  // after each update of 0.1 s (the first update only starts the timer)
    bool playingAtEnd;
  } cases[] = {
      {0, {0, 1, 2, 3, 3, 3, 3}, false},                     // once
      {GxParticleSheet::kModeLoop, {0, 1, 2, 3, 0, 1, 2}, true},
      {GxParticleSheet::kModeLoop | GxParticleSheet::kModePingPong, {0, 1, 2, 3, 2, 1, 0}, true},
      {GxParticleSheet::kModeReverse, {3, 2, 1, 0, 0, 0, 0}, false},
  };
  // Playing once holds the last frame and stops. Ping-pong turns at frame 3 without showing it
  // twice, and reverse starts from the last frame.
  for (const auto& c : cases) {
    sheet.setMode(c.mode);
    // play() also goes back to the mode's starting frame, so no case depends on where the one
    // before it ended.
    sheet.play();
    sheet.update(0.1f);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(sheet.getFrame(), c.frames[i]) << "mode " << c.mode << " step " << i;
      // Slightly more than the 0.1 s a frame lasts, so that rounding can't leave a step just short
      // of the next frame. The surplus over seven steps is 0.0007 s, too little to skip one.
      sheet.update(0.1001f);
    }
    EXPECT_EQ(sheet.isPlaying(), c.playingAtEnd) << "mode " << c.mode;
  }
  delete texture;
}

TEST_F(SheetTest, RenderExPlacesTheCellAboutItsHotspot) {
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* texture = solidTexture(32, 32, white);
  GxParticleSheet sheet(texture, 1, 1.0f, 0.0f, 0.0f, 32.0f, 32.0f);
  sheet.setHotSpot(16.0f, 16.0f);
  // peek() hands out the shared renderer without adding a reference, so it needs no release; the
  // sheet's own reference keeps the renderer alive here.
  GxQuadRenderer* renderer = GxQuadRenderer::peek();
  ASSERT_NE(renderer, nullptr);
  const uint32_t draws = renderer->getDrawCount();
  sheet.renderEx(100.0f, 100.0f, 0.0f, 0.000001f, 0.0f);  // too small: nothing
  EXPECT_EQ(renderer->getDrawCount(), draws);
  sheet.setColor(0xff00ff00u);  // opaque green
  // Without a vertical scale the horizontal one serves for both. The hotspot at (16, 16) scales to
  // (8, 8), so the quad covers 92 to 108 both ways; the pixels read below lie just inside and just
  // outside.
  sheet.renderEx(100.0f, 100.0f, 0.0f, 0.5f);  // 16 by 16 about (100, 100)
  EXPECT_EQ(renderer->getDrawCount(), draws + 1);
  EXPECT_EQ(readPixel(93, 93), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(readPixel(106, 106), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(readPixel(109, 100), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(readPixel(91, 100), (Pixel{0, 0, 0, 255}));
  // A different vertical scale and a quarter turn: 8 across by 32 down becomes 32 across.
  sheet.renderEx(300.0f, 100.0f, 1.5707964f, 0.25f, 1.0f);
  // After the turn the quad covers x 284 to 316 and y 96 to 104. Unturned it would cover x 296 to
  // 304 and y 84 to 116, and both of these pixels would come out the other way round.
  EXPECT_EQ(readPixel(286, 100), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(readPixel(300, 90), (Pixel{0, 0, 0, 255}));
  float box[4];
  sheet.getBoundingBoxEx(300.0f, 100.0f, 0.0f, 0.25f, 1.0f, box);
  // The scaled hotspot is (4, 16): the left edge is 300 - 4 = 296 and the bottom edge is 84 + 32 =
  // 116.
  EXPECT_FLOAT_EQ(box[0], 296.0f);
  EXPECT_FLOAT_EQ(box[3], 116.0f);
  delete texture;
}

TEST_F(SheetTest, BatchesFlushAtTheirSizeAndAtEachTextureChange) {
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* a = solidTexture(8, 8, white);
  GxTexture* b = solidTexture(8, 8, white);
  GxParticleSheet sheetA(a, 1, 1.0f, 0.0f, 0.0f, 8.0f, 8.0f);
  GxParticleSheet sheetB(b, 1, 1.0f, 0.0f, 0.0f, 8.0f, 8.0f);
  GxQuadRenderer* renderer = GxQuadRenderer::acquire(GxQuadRenderer::kInterfaceVersion);
  ASSERT_EQ(renderer, GxQuadRenderer::peek());
  // Asking for another interface version gives null and adds no reference, as the count on the
  // next line shows.
  EXPECT_EQ(GxQuadRenderer::acquire(383), nullptr);
  // One reference for each of the two sheets and one for the acquire above.
  EXPECT_EQ(renderer->getReferenceCount(), 3);

  // 1025 quads of one texture: two draws.
  uint32_t before = renderer->getDrawCount();
  renderer->setBatching(GxQuadRenderer::kModeBatch);
  for (int i = 0; i < 1025; ++i) sheetA.renderEx(static_cast<float>(i % 600), 10.0f, 0.0f, 1.0f);
  // The first 1024 quads go out as one draw when the batch is full. The last one waits as 4
  // vertices until leaving batch mode flushes it.
  EXPECT_EQ(renderer->getDrawCount(), before + 1);
  EXPECT_EQ(renderer->getBatchVertexCount(), 4u);
  renderer->setBatching(GxQuadRenderer::kModeImmediate);
  EXPECT_EQ(renderer->getDrawCount(), before + 2);
  EXPECT_EQ(renderer->getBatchVertexCount(), 0u);

  // Alternating textures: a draw at each change; a blend change also flushes.
  before = renderer->getDrawCount();
  renderer->setBatching(GxQuadRenderer::kModeBatch);
  // Six quads with alternating textures make five changes and so five draws, with the last quad of
  // sheetB still waiting. The blend change sends that one as the sixth, and leaving batch mode
  // sends the additive quad as the seventh.
  for (int i = 0; i < 6; ++i) (i % 2 ? sheetB : sheetA).renderEx(20.0f, 20.0f, 0.0f, 1.0f);
  sheetB.setBlend(0);
  sheetB.renderEx(20.0f, 20.0f, 0.0f, 1.0f);
  renderer->setBatching(GxQuadRenderer::kModeImmediate);
  EXPECT_EQ(renderer->getDrawCount(), before + 7);
  // The client arrays went back off through the manager's cache.
  EXPECT_EQ(graphics->getClientStates(), 0u);
  // Gives back only the reference from acquire; the sheets still hold theirs.
  renderer->release();
  // The batch was emptied on leaving batch mode, so no waiting quad still needs these textures.
  delete a;
  delete b;
}

TEST_F(SheetTest, ABatchDrawsTheSamePixelsAsImmediateQuads) {
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* texture = solidTexture(16, 16, white);
  GxParticleSheet sheet(texture, 1, 1.0f, 0.0f, 0.0f, 16.0f, 16.0f);
  glEnable(GL_BLEND);
  GxQuadRenderer* renderer = GxQuadRenderer::peek();
  renderer->setBatching(GxQuadRenderer::kModeBatch);
  sheet.setColor(0xffff0000u);  // opaque red, alpha blending
  sheet.renderEx(50.0f, 50.0f, 0.0f, 1.0f);
  // The red quad is still waiting when the colour changes. Each quad must keep the colour it was
  // queued with, and the queue must keep its order, for blue to blend over red.
  sheet.setColor(0x800000ffu);  // half-transparent blue over it
  sheet.renderEx(58.0f, 50.0f, 0.0f, 1.0f);
  // Leaving batch mode draws the waiting quads. This has to come before blending is switched off
  // and before the pixels are read.
  renderer->setBatching(GxQuadRenderer::kModeImmediate);
  sheet.setBlend(0);  // additive
  sheet.setColor(0xff00ff00u);
  sheet.renderEx(200.0f, 50.0f, 0.0f, 1.0f);
  // Adding the same green again stays at 255, because the sum is clamped.
  sheet.renderEx(200.0f, 50.0f, 0.0f, 1.0f);
  glDisable(GL_BLEND);
  EXPECT_EQ(readPixel(52, 52), (Pixel{255, 0, 0, 255}));
  // The quads span x 50 to 66 and 58 to 74, so x = 62 lies in both. At alpha 128 / 255 red keeps
  // about 127, blue gives 128, and alpha becomes about 64 + 127 = 191. The tolerance of 2 allows
  // for rounding.
  EXPECT_TRUE(near(readPixel(62, 52), Pixel{127, 0, 128, 191}, 2)) << ::testing::PrintToString(readPixel(62, 52));
  EXPECT_TRUE(near(readPixel(70, 52), Pixel{0, 0, 128, 191}, 2));
  EXPECT_EQ(readPixel(205, 55), (Pixel{0, 255, 0, 255}));
  delete texture;
}

}  // namespace
