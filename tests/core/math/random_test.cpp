#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/core/math/Random.h"
#include "tests/support/ManualClock.h"

TEST(Random, MatchesStdMersenneTwister) {
  for (uint32_t seed : {5489u, 0u, 14u, 12345678u}) {
    SCOPED_TRACE(seed);
    std::mt19937 oracle(seed);
    TavRandom r(seed);
    // Several blocks of 624, so every twist path is crossed more than once.
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(r.next(), oracle()) << "draw " << i;
  }
}

TEST(Random, UnseededUsesTheReferenceDefault) {
  TavRandom unseeded;
  EXPECT_FALSE(unseeded.isSeeded());
  std::mt19937 oracle;  // default seed 5489
  for (int i = 0; i < 700; ++i) ASSERT_EQ(unseeded.nextInt(), oracle());
  EXPECT_TRUE(unseeded.isSeeded());

  // Reseeding starts the sequence again.
  TavRandom r(99);
  uint32_t first = r.next();
  r.next();
  r.seed(99);
  EXPECT_EQ(r.next(), first);
}

TEST(Random, GameGeneratorIsSeededWith14) {
  // Nothing else in this program draws from it, so it is still at the start of its sequence.
  TavRandom copy = gameRandom;
  std::mt19937 oracle(14);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(copy.next(), oracle());
}

TEST(Random, SharedInstanceIsSeededFromTheTickCountOnFirstUse) {
  // A fresh process (the thread-safe death-test style re-runs the program), so this is the
  // first call and the manual clock decides the seed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ManualClock clock(4242);
        TavRandom& shared = TavRandom::getInstance();
        std::mt19937 oracle(4242);
        bool same = &shared == &TavRandom::getInstance();
        for (int i = 0; i < 10; ++i) same = same && shared.next() == oracle();
        std::_Exit(same ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

namespace {
// A generator whose next draw is known: the low 16 bits of the oracle's next value.
struct Draws {
  std::vector<uint32_t> values;
  explicit Draws(uint32_t seed, int n) {
    std::mt19937 oracle(seed);
    for (int i = 0; i < n; ++i) values.push_back(oracle());
  }
};
}  // namespace

TEST(Random, FloatDrawsUseTheLowSixteenBits) {
  const int n = 7000;
  Draws d(79, n);
  TavRandom a(79), b(79), c(79);
  bool sawZero = false, sawOne = false;
  for (int i = 0; i < n; ++i) {
    uint32_t low = d.values[i] & 0xFFFF;
    float expected = static_cast<float>(low * (65537.0 / 4294967296.0));
    float f = a.nextFloat();
    ASSERT_EQ(f, expected);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    if (low == 0) {
      EXPECT_EQ(f, 0.0f);
      EXPECT_EQ(b.range(3.0f, 8.0f), 3.0f);
      EXPECT_EQ(c.nextSigned(), -1.0f);
      sawZero = true;
      continue;
    }
    if (low == 0xFFFF) {
      EXPECT_EQ(f, 1.0f);
      EXPECT_EQ(b.range(3.0f, 8.0f), 8.0f);
      EXPECT_EQ(c.nextSigned(), 1.0f);
      sawOne = true;
      continue;
    }
    float s = c.nextSigned();
    ASSERT_EQ(s, (expected - 0.5f) / 0.5f);
    float r = b.range(2.0f, 1.0f);
    ASSERT_GE(r, 1.0f);
    ASSERT_LE(r, 2.0f);
  }
  // Seed 79's first 7000 draws hold both extremes (draws 6935 and 939).
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawOne);

  TavRandom same(5);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(same.range(5.0f, 5.0f), 5.0f);
}
