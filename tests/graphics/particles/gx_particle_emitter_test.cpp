// The particle random numbers, spawning and ageing on a fixed time step, the particle limit,
// moving, bounds and the colours handed to the sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/files/DataResource.h"
#include "engine/graphics/particles/GxParticleEmitter.h"
#include "engine/graphics/particles/GxParticleSheet.h"
#include "tests/support/LogCapture.h"

namespace {

// Parameters that spawn long-lived particles at a rate.
GxParticleParams rateParams(int32_t rate, float duration, float life = 100.0f) {
  GxParticleParams p;
  p.emissionRate = rate;
  p.duration = duration;
  // Equal ends give each particle the same life, so the tests can tell when particles die. The
  // draw is still made and still moves the random state on, which the draw order test counts on.
  p.lifeMin = p.lifeMax = life;
  p.sizeStart = p.sizeEnd = 1.0f;
  for (int c = 0; c < 4; ++c) p.colourStart[c] = p.colourEnd[c] = 1.0f;
  return p;
}

class EmitterTest : public ::testing::Test {
protected:
  // The random state is shared by all emitters, so it goes back to 0 before each test; otherwise
  // the results would depend on which tests ran earlier.
  void SetUp() override { setParticleRandomState(0); }
};

TEST_F(EmitterTest, TheFirstRandomValueFromStateZero) {
  // From state 0 the next state is 0 * 214013 + 2531011. Its bits above the low sixteen give
  // 2531011 >> 16 = 38, which is then scaled by 65535 into the range asked for.
  EXPECT_FLOAT_EQ(particleRandom(0.0f, 1.0f), 38.0f / 65535.0f);
  EXPECT_EQ(getParticleRandomState(), 2531011u);
  // The next state wraps in 32 bits.
  particleRandom(0.0f, 1.0f);
  EXPECT_EQ(getParticleRandomState(), 2531011u * 214013u + 2531011u);
  // A range of no width gives its bound whatever the state holds.
  EXPECT_FLOAT_EQ(particleRandom(5.0f, 5.0f), 5.0f);
}

TEST_F(EmitterTest, TheRemainderCarriesOver) {
  GxParticleEmitter emitter(rateParams(10, -1.0f), nullptr);
  emitter.fire();
  EXPECT_EQ(emitter.getAge(), GxParticleEmitter::kEndless);
  // A rate of 10 over 0.25 s makes 2.5 particles due. The first update spawns 2 and carries 0.5,
  // the second has 0.5 + 2.5 = 3 due and carries nothing, and so on. These values are exact in
  // binary, so no rounding shifts the pattern.
  const int expected[] = {2, 3, 2, 3, 2, 3};
  int total = 0;
  for (int step : expected) {
    emitter.update(0.25f);
    total += step;
    EXPECT_EQ(emitter.getParticleCount(), total);
  }
}

TEST_F(EmitterTest, ADurationOfZeroStopsBeforeSpawning) {
  GxParticleEmitter emitter(rateParams(1000, 0.0f), nullptr);
  emitter.fire();
  EXPECT_EQ(emitter.getAge(), 0.0f);
  // At this rate 100 particles would be due in 0.1 s, so a count of 0 shows that the duration is
  // checked before the spawning.
  emitter.update(0.1f);
  EXPECT_EQ(emitter.getAge(), GxParticleEmitter::kStopped);
  EXPECT_EQ(emitter.getParticleCount(), 0);
  // Never fired: stopped from the start.
  GxParticleEmitter idle(rateParams(1000, -1.0f), nullptr);
  // The duration is endless here, so only the missing fire() holds back the 100 particles due.
  idle.update(0.1f);
  EXPECT_EQ(idle.getParticleCount(), 0);
}

TEST_F(EmitterTest, TheHundredAndFirstParticleIsRefusedUntilOneDies) {
  GxParticleParams params = rateParams(101, -1.0f, 1.0f);
  GxParticleEmitter emitter(params, nullptr);
  emitter.fire();
  emitter.update(1.0f);  // 101 due
  EXPECT_EQ(emitter.getParticleCount(), GxParticleEmitter::kMaxParticles);
  // 101 * 0.5 = 50.5, so a half is carried on. Particles refused for lack of room are not owed
  // later: only the fraction carries over, or the next update would have more than 51 due.
  emitter.update(0.5f);  // none died, 50 due, none fit
  EXPECT_EQ(emitter.getParticleCount(), 100);
  emitter.update(0.5f);  // all reach their life and die; the carried half makes 51 due
  // The dead must leave before the spawning of the same update. In the other order the 51 would
  // meet a full emitter and the count would end at 0.
  EXPECT_EQ(emitter.getParticleCount(), 51);
}

TEST_F(EmitterTest, AParticleDiesInTheUpdateItsAgeReachesItsLife) {
  GxParticleEmitter emitter(rateParams(4, -1.0f, 0.5f), nullptr);
  emitter.fire();
  emitter.update(0.25f);
  ASSERT_EQ(emitter.getParticleCount(), 1);
  // Stopping with false ends the spawning but lets the living particle run on, so the count below
  // can change only by a death.
  emitter.stop(false);
  emitter.update(0.25f);
  EXPECT_EQ(emitter.getParticleCount(), 1);
  // A particle starts at age 0 in the update that spawns it and ages from the next one on. After
  // two updates of 0.25 s it is therefore 0.25 s old, and the third brings it to exactly 0.5, its
  // life.
  EXPECT_EQ(emitter.getParticle(0).age, 0.25f);
  emitter.update(0.25f);
  EXPECT_EQ(emitter.getParticleCount(), 0);
}

TEST_F(EmitterTest, MotionAndTheRandomDrawOrder) {
  // One particle straight up at speed 100 with gravity 40: its values follow from the random
  // sequence in the documented order.
  GxParticleParams params = rateParams(1, -1.0f, 10.0f);
  params.speedMin = params.speedMax = 100.0f;
  params.gravityMin = params.gravityMax = 40.0f;
  GxParticleEmitter emitter(params, nullptr);
  emitter.fireAt(50.0f, 60.0f);
  emitter.update(1.0f);
  ASSERT_EQ(emitter.getParticleCount(), 1);
  // Replays the draws the emitter made for its first particle, which also began at state 0. Each
  // call advances the state once whatever its range, so the unused draws must stay in place for
  // the jitter values to match.
  setParticleRandomState(0);
  particleRandom(0, 0);                          // life
  particleRandom(0, 1);                          // along the path
  const float jx = particleRandom(-2.0f, 2.0f);  // jitter
  const float jy = particleRandom(-2.0f, 2.0f);
  const GxParticle& p = emitter.getParticle(0);
  // The emitter has not moved since fireAt, so the draw along the path shifts nothing and only the
  // jitter is added.
  EXPECT_FLOAT_EQ(p.position.x, 50.0f + jx);
  EXPECT_FLOAT_EQ(p.position.y, 60.0f + jy);
  EXPECT_NEAR(p.velocity.x, 0.0f, 1e-4);
  // The y axis points down, so upward speed is negative and gravity adds to it.
  EXPECT_FLOAT_EQ(p.velocity.y, -100.0f);
  emitter.update(0.5f);
  EXPECT_FLOAT_EQ(emitter.getParticle(0).velocity.y, -80.0f);
  // Velocity is updated before position: -100 + 40 * 0.5 = -80, then -80 * 0.5 = -40. Moving by
  // the old velocity would give -50.
  EXPECT_FLOAT_EQ(emitter.getParticle(0).position.y, 60.0f + jy - 40.0f);
}

TEST_F(EmitterTest, OneBlockGivesTheSameParticlesInTwoRuns) {
  // 37 a second at 30 updates a second is about 1.23 particles an update, so the carried remainder
  // takes part in the comparison. The 40 updates last about 1.33 s, within the duration of 2 s, so
  // the emitter is still spawning at the end.
  GxParticleParams params = rateParams(37, 2.0f, 0.7f);
  params.lifeMin = 0.3f;
  params.spread = 3.0f;
  params.speedMin = 10.0f;
  params.speedMax = 90.0f;
  params.radialMin = -5.0f;
  params.tangentialMax = 20.0f;
  params.sizeVariation = 0.5f;
  params.sizeEnd = 3.0f;
  uint8_t block[GxParticleParams::kBlockSize];
  params.write(block);
  auto run = [&block]() {
    setParticleRandomState(0);
    GxParticleParams read;
    EXPECT_TRUE(read.read(block, sizeof block));
    GxParticleEmitter emitter(read, nullptr);
    emitter.fireAt(300.0f, 200.0f);
    for (int i = 0; i < 40; ++i) {
      // The particles stay behind while the emitter moves by 1 each step, which gives the draw
      // along the path a real stretch to act on.
      emitter.moveTo(300.0f + static_cast<float>(i), 200.0f, false);
      emitter.update(1.0f / 30.0f);
    }
    std::vector<GxParticle> out;
    for (int32_t i = 0; i < emitter.getParticleCount(); ++i) out.push_back(emitter.getParticle(i));
    return out;
  };
  const std::vector<GxParticle> first = run(), second = run();
  // Two empty runs would compare equal and prove nothing.
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(GxParticle)), 0);
}

TEST_F(EmitterTest, BlocksReadAndWriteEveryField) {
  uint8_t block[GxParticleParams::kBlockSize];
  // Neighbouring bytes differ, so a field read from the wrong offset shows. The first four are
  // 0x01, 0x08, 0x0F and 0x16, which read little-endian give the sheet word 0x160F0801 expected
  // below.
  for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
  block[29] = block[30] = block[31] = 0;  // padding is written as 0
  GxParticleParams params;
  ASSERT_TRUE(params.read(block, sizeof block));
  uint8_t again[GxParticleParams::kBlockSize];
  params.write(again);
  EXPECT_EQ(std::memcmp(block, again, sizeof block), 0);
  EXPECT_EQ(params.sheetWord, 0x160F0801u);
  EXPECT_EQ(params.relative, block[28]);
  GxParticleParams untouched;
  EXPECT_FALSE(untouched.read(block, 127));
  // The sheet word is the block's first field, so its staying 0 shows that a refused read leaves
  // the parameters alone rather than filling them up to the point where the bytes end.
  EXPECT_EQ(untouched.sheetWord, 0u);
}

TEST_F(EmitterTest, AShortParameterResourceIsRefused) {
  DataResource resource;
  void* bytes = allocateResourceBuffer(127);
  // A non-zero fill, so that fields taken from the short block would show up as a rate or duration
  // other than 0.
  std::memset(bytes, 0x11, 127);
  ASSERT_TRUE(resource.load(bytes, 127));
  // The capture must exist before the emitter, because the constructor itself reads the resource
  // and logs the refusal.
  LogCapture log;
  GxParticleEmitter emitter(&resource, nullptr);
  EXPECT_TRUE(log.contains("refused"));
  EXPECT_EQ(emitter.getParams().emissionRate, 0);
  EXPECT_EQ(emitter.getParams().duration, 0.0f);
}

TEST_F(EmitterTest, MovingWithAndWithoutTheParticles) {
  GxParticleEmitter emitter(rateParams(10, -1.0f), nullptr);
  emitter.fire();
  emitter.update(0.1f);
  ASSERT_EQ(emitter.getParticleCount(), 1);
  const TavVector2D before = emitter.getParticle(0).position;
  // With true the living particles shift by the emitter's own step, here (100, 50) from the
  // origin; with false, further down, they keep their places.
  emitter.moveTo(100.0f, 50.0f, true);
  EXPECT_FLOAT_EQ(emitter.getParticle(0).position.x, before.x + 100.0f);
  EXPECT_FLOAT_EQ(emitter.getParticle(0).position.y, before.y + 50.0f);
  emitter.moveTo(0.0f, 0.0f, false);
  EXPECT_FLOAT_EQ(emitter.getParticle(0).position.x, before.x + 100.0f);
  emitter.stop(true);
  EXPECT_EQ(emitter.getParticleCount(), 0);
  EXPECT_EQ(emitter.getAge(), GxParticleEmitter::kStopped);
}

TEST_F(EmitterTest, BoundsTrackParticlesAndScale) {
  GxParticleBounds bounds;
  bounds.encapsulate(0.0f, 0.0f);
  bounds.encapsulate(10.0f, 10.0f);
  // The left and top edges belong to the box, the right and bottom edges do not: x = 0 is inside,
  // x = 10 is outside.
  EXPECT_TRUE(bounds.testPoint(0.0f, 0.0f));
  EXPECT_FALSE(bounds.testPoint(10.0f, 5.0f));
  GxParticleBounds other;
  other.encapsulate(9.0f, 9.0f);
  other.encapsulate(12.0f, 12.0f);
  EXPECT_TRUE(bounds.intersects(other));

  GxParticleEmitter emitter(rateParams(10, -1.0f), nullptr);
  emitter.setBoundsTracking(true);
  emitter.fireAt(40.0f, 40.0f);
  emitter.update(0.5f);
  // The scale is set after the last update and still counts, since getBounds applies it to the
  // tracked box when asked.
  emitter.setScale(2.0f);
  GxParticleBounds scaled;
  emitter.getBounds(scaled);
  EXPECT_FALSE(scaled.empty);
  // Jitter keeps the five particles within 2 of x = 40, so the box lies within 38 to 42, and
  // doubled within 76 to 84.
  EXPECT_GE(scaled.x0, 76.0f);
  EXPECT_LE(scaled.x1, 84.0f);
}

}  // namespace
