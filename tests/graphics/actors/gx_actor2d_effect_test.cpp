// The effect actor: set-up (its grid, its refusals), the sheet word, follow on and off, scale,
// the bounds hit test and drawing in a layer.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/actors/GxActor2DEffect.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/particles/GxParticleEmitter.h"
#include "engine/graphics/particles/GxParticleSheet.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// Packs particle parameters into byte blocks, hands them to an actor's particle system together
// with a 256 by 64 texture, and steps time by hand through update. The results are read either
// from the emitter and sheet behind the actor or from pixels after a layer has rendered. A set-up
// comes before any update, because it supplies the emitter that the update drives. Particles stand
// still and outlive the tests, so counts follow from rate times elapsed time, and positions from
// where the actor was placed.
class EffectTest : public GraphicsFixture {
protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // A fixed random state gives every test the same particle sequence, whatever ran before it.
    setParticleRandomState(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    texture = solidTexture(256, 64, white);
  }
  void TearDown() override {
    // The texture goes while the base fixture is still up; the base is torn down last.
    delete texture;
    graphics->resetClientStates();
    GraphicsFixture::TearDown();
  }
  // A block: still particles (no speed) at a rate, living long, the sheet word given.
  static std::vector<uint8_t> block(int32_t rate, uint32_t sheetWord, float size = 1.0f) {
    GxParticleParams p;
    p.sheetWord = sheetWord;
    p.emissionRate = rate;
    // With -1 the emitter keeps emitting through the updates below, so a rate of 10 over 0.5 gives
    // 5 particles.
    p.duration = -1.0f;
    // A life of 100 is far beyond the time any test steps through, so no particle dies and lowers
    // a count.
    p.lifeMin = p.lifeMax = 100.0f;
    p.sizeStart = p.sizeEnd = size;
    for (int c = 0; c < 4; ++c) p.colourStart[c] = p.colourEnd[c] = 1.0f;
    std::vector<uint8_t> bytes(GxParticleParams::kBlockSize);
    p.write(bytes.data());
    return bytes;
  }

  GxTexture* texture = nullptr;
};

TEST_F(EffectTest, TheGridGivesCellsAndAHotspotAtTheirCentre) {
  GxActor2DEffect actor;
  EXPECT_TRUE(actor.getParticleSystem()->isStopped());  // never set up
  const std::vector<uint8_t> bytes = block(10, 0);
  ASSERT_TRUE(actor.getParticleSystem()->setup(bytes.data(), bytes.size(), texture, 4, 1, 10.0f));
  const GxParticleSheet* sheet = actor.getParticleSystem()->getSheet();
  ASSERT_NE(sheet, nullptr);
  // 256 pixels over 4 columns and 64 over 1 row give cells of 64 by 64; half of that is the
  // hotspot, 32.
  EXPECT_EQ(sheet->getWidth(), 64.0f);
  EXPECT_EQ(sheet->getHeight(), 64.0f);
  EXPECT_EQ(sheet->getHotSpotX(), 32.0f);
  EXPECT_EQ(sheet->getHotSpotY(), 32.0f);
  EXPECT_EQ(sheet->getFrameCount(), 4);
  EXPECT_FALSE(actor.getParticleSystem()->isStopped());
  EXPECT_EQ(actor.getParticleSystem()->getDuration(), -1.0f);
}

TEST_F(EffectTest, TheSheetWordSelectsTheCellAndTheBlend) {
  GxActor2DEffect actor;
  // The cell number sits in the low bits and the blend in the bits from 16 up: cell 3 with blend
  // value 2 makes 0x20003.
  std::vector<uint8_t> bytes = block(0, 3u | (2u << 16));
  ASSERT_TRUE(actor.getParticleSystem()->setup(bytes.data(), bytes.size(), texture, 4, 1, 10.0f));
  EXPECT_EQ(actor.getParticleSystem()->getSheet()->getFrame(), 3);
  EXPECT_EQ(actor.getParticleSystem()->getSheet()->getBlend(), GxQuadRenderer::kBlendAlpha);
  // The same actor is set up again with the upper bits clear, which shows that the blend is taken
  // from the new word and not kept from the last one.
  bytes = block(0, 3u);
  ASSERT_TRUE(actor.getParticleSystem()->setup(bytes.data(), bytes.size(), texture, 4, 1, 10.0f));
  EXPECT_EQ(actor.getParticleSystem()->getSheet()->getFrame(), 3);
  EXPECT_EQ(actor.getParticleSystem()->getSheet()->getBlend(), 0);  // additive
}

TEST_F(EffectTest, RefusedSetUpsKeepThePreviousEffect) {
  GxActor2DEffect actor;
  const std::vector<uint8_t> bytes = block(10, 0);
  ASSERT_TRUE(actor.getParticleSystem()->setup(bytes.data(), bytes.size(), texture, 4, 1, 10.0f));
  // Kept to compare after each refusal: the actor must still hold this very emitter.
  GxParticleEmitter* emitter = actor.getParticleSystem()->getEmitter();
  // Each row spoils one argument and leaves the others valid, so the message has a single cause.
  // 127 and 129 miss the block size of 128 by one; 257 columns across 256 pixels and 65 rows
  // across 64 fall just under a pixel per cell.
  const struct {
    size_t size;
    GxTexture* tex;
    uint32_t columns, rows;
    const char* message;
  } cases[] = {
      {127, texture, 4, 1, "ERROR: Invalid resource size for GxActor2DEffect."},
      {129, texture, 4, 1, "ERROR: Invalid resource size for GxActor2DEffect."},
      {128, nullptr, 4, 1, "ERROR: No valid texture specified for GxActor2DEffect."},
      {128, texture, 0, 1, "ERROR: Invalid cell grid"},
      {128, texture, 4, 0, "ERROR: Invalid cell grid"},
      {128, texture, 257, 1, "ERROR: Invalid cell grid"},  // cells narrower than a pixel
      {128, texture, 1, 65, "ERROR: Invalid cell grid"},
  };
  // Larger than the biggest size passed, 129, so the claimed size never runs past the buffer.
  std::vector<uint8_t> big(200, 0);
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_FALSE(actor.getParticleSystem()->setup(big.data(), c.size, c.tex, c.columns, c.rows, 10.0f));
    EXPECT_TRUE(log.contains(c.message)) << c.message;
    EXPECT_EQ(actor.getParticleSystem()->getEmitter(), emitter);
  }
  // The first block's rate of 10 over 0.5 gives 5; the zeroed buffer, had it been taken, would
  // have brought a rate of 0.
  actor.update(0.5f);
  EXPECT_EQ(emitter->getParticleCount(), 5);  // still running
}

TEST_F(EffectTest, WithoutABlockTheEmitterNeverEmits) {
  GxActor2DEffect actor;
  // A null block of size 0 is accepted, unlike a block of the wrong size: the emitter exists but
  // stays stopped.
  ASSERT_TRUE(actor.getParticleSystem()->setup(nullptr, 0, texture, 4, 1, 10.0f));
  actor.update(1.0f);
  EXPECT_TRUE(actor.getParticleSystem()->isStopped());
  EXPECT_EQ(actor.getParticleSystem()->getEmitter()->getParticleCount(), 0);
}

TEST_F(EffectTest, FollowOffLeavesATrailFollowOnCarriesTheParticles) {
  const std::vector<uint8_t> bytes = block(10, 0);
  GxActor2DEffect trail;
  ASSERT_TRUE(trail.getParticleSystem()->setup(bytes.data(), bytes.size(), texture, 4, 1, 10.0f));
  trail.setPosition(TavVector2D(100.0f, 100.0f));
  trail.update(0.0f);  // a running emitter streaks from where it was: place it first
  // A rate of 10 over 0.1 yields exactly one particle.
  trail.update(0.1f);
  GxParticleEmitter* emitter = trail.getParticleSystem()->getEmitter();
  ASSERT_EQ(emitter->getParticleCount(), 1);
  // A copy, so that the next update cannot change the value compared against.
  const TavVector2D first = emitter->getParticle(0).position;
  EXPECT_NEAR(first.x, 100.0f, 2.0f);
  trail.setPosition(TavVector2D(400.0f, 100.0f));
  trail.update(0.1f);
  ASSERT_EQ(emitter->getParticleCount(), 2);
  EXPECT_EQ(emitter->getParticle(0).position.x, first.x);  // stays behind
  EXPECT_GT(emitter->getParticle(1).position.x, 100.0f + 2.0f);  // new ones where the actor went

  GxActor2DEffect follower;
  // Follow is set before the set-up and must still hold once the emitter exists.
  follower.setFollow(true);
  ASSERT_TRUE(follower.getParticleSystem()->setup(bytes.data(), bytes.size(), texture, 4, 1, 10.0f));
  follower.setPosition(TavVector2D(100.0f, 100.0f));
  follower.update(0.1f);
  GxParticleEmitter* carried = follower.getParticleSystem()->getEmitter();
  EXPECT_EQ(carried->getOffsetX(), 100.0f);
  follower.setPosition(TavVector2D(400.0f, 100.0f));
  follower.update(0.1f);
  EXPECT_EQ(carried->getOffsetX(), 400.0f);  // every particle is drawn 300 further on
  // The particle stays near 0 in its own coordinates and the offset alone carries the actor's
  // position, so it appears near 0 + 400.
  EXPECT_NEAR(carried->getParticle(0).position.x, 0.0f, 2.0f);
}

TEST_F(EffectTest, ScaleDividesTheEmitterPositionAndTheHitTestUsesScaledBounds) {
  const std::vector<uint8_t> bytes = block(20, 0);
  GxActor2DEffect actor;
  EXPECT_FALSE(actor.hitTestBounds(0.0f, 0.0f, 0.0f));  // no emitter
  ASSERT_TRUE(actor.getParticleSystem()->setup(bytes.data(), bytes.size(), texture, 4, 1, 10.0f));
  actor.setScale(TavVector2D(2.0f, 1.0f));
  actor.setPosition(TavVector2D(200.0f, 100.0f));
  actor.update(0.0f);
  // Ten particles give the bounds some width, which the edge checks below need.
  actor.update(0.5f);
  GxParticleEmitter* emitter = actor.getParticleSystem()->getEmitter();
  // The x scale divides both axes: 200 / 2 = 100 and 100 / 2 = 50. The y scale of 1 would have
  // left y at 100.
  EXPECT_EQ(emitter->getPosition().x, 100.0f);
  EXPECT_EQ(emitter->getPosition().y, 50.0f);
  EXPECT_EQ(emitter->getScale(), 2.0f);
  GxParticleBounds bounds;
  emitter->getBounds(bounds);
  // The bounds are in scaled units: the emitter's 100 times 2 is 200, and a scatter of 2 either
  // way becomes 4, hence 196 to 204.
  EXPECT_GE(bounds.x0, 196.0f);
  EXPECT_LE(bounds.x1, 204.0f);
  // The left and top edges count as inside, the right edge as outside.
  EXPECT_TRUE(actor.hitTestBounds(bounds.x0, bounds.y0, 0.0f));
  EXPECT_FALSE(actor.hitTestBounds(bounds.x1, bounds.y0, 0.0f));
  EXPECT_FALSE(actor.hitTestBounds(10.0f, 10.0f, 0.0f));
}

TEST_F(EffectTest, AnEffectDrawsInItsLayerAndResetReleasesIt) {
  // Cell 1 of four: its pixels are green, the others red.
  const uint8_t green[4] = {0, 255, 0, 255}, red[4] = {255, 0, 0, 255};
  paint(texture, 0, 0, 256, 64, red);
  paint(texture, 64, 0, 64, 64, green);
  texture->upload();
  // Cell 1 with blend value 2; a size of 0.25 shrinks the 64-pixel cell to 16.
  const std::vector<uint8_t> bytes = block(10, 1u | (2u << 16), 0.25f);  // 16 by 16 pixels
  GxLayer2D layer;
  GxActor2DEffect actor;
  actor.setFollow(true);
  ASSERT_TRUE(actor.getParticleSystem()->setup(bytes.data(), bytes.size(), texture, 4, 1, 10.0f));
  actor.setPosition(TavVector2D(300.0f, 200.0f));
  layer.addActor(&actor);
  actor.update(0.1f);
  layer.render();
  // The particle is centred on the actor and reaches about 8 pixels each way, so y 200 is inside
  // it and y 215 is clear of it.
  EXPECT_EQ(readPixel(300, 200), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(readPixel(300, 215), (Pixel{0, 0, 0, 255}));
  // The actor's colour tints the particles.
  actor.setColor(TavColour(255, 0, 255, 255));
  actor.setPosition(TavVector2D(500.0f, 200.0f));
  layer.render();
  EXPECT_EQ(readPixel(500, 200), (Pixel{0, 0, 0, 255}));
  actor.reset();
  EXPECT_EQ(actor.getParticleSystem()->getEmitter(), nullptr);
  EXPECT_TRUE(actor.getParticleSystem()->isStopped());
}

TEST_F(EffectTest, ANegativeRedKeepsTheSheetColourAndIgnoresTheActors) {
  // Filled in by hand because block() sets every colour channel to 1, and this case needs a red
  // below zero.
  GxParticleParams p;
  p.sheetWord = 2u << 16;
  p.emissionRate = 10;
  p.duration = -1.0f;
  p.lifeMin = p.lifeMax = 100.0f;
  p.sizeStart = p.sizeEnd = 0.25f;
  p.colourStart[0] = p.colourEnd[0] = -1.0f;
  p.colourStart[3] = p.colourEnd[3] = 1.0f;
  std::vector<uint8_t> bytes(GxParticleParams::kBlockSize);
  p.write(bytes.data());
  GxLayer2D layer;
  GxActor2DEffect actor;
  actor.setFollow(true);
  ASSERT_TRUE(actor.getParticleSystem()->setup(bytes.data(), bytes.size(), texture, 4, 1, 10.0f));
  GxParticleSheet* sheet = actor.getParticleSystem()->getSheet();
  sheet->setColor(0xff0000ffu);  // opaque blue
  // Red on purpose: if the actor's colour replaced or tinted the sheet's blue, the pixel would
  // turn red or black.
  actor.setColor(TavColour(255, 0, 0, 255));
  actor.setPosition(TavVector2D(300.0f, 200.0f));
  layer.addActor(&actor);
  actor.update(0.1f);
  layer.render();
  EXPECT_EQ(readPixel(300, 200), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(sheet->getColor(3), 0xff0000ffu);  // restored after the particles
  // The layer was given the actor's address, and the actor, declared later, is destroyed first.
  layer.removeActor(&actor);
}

}  // namespace
