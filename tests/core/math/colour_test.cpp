/*
 * Pins down the exact integer results of colour arithmetic, packing, interpolation and float
 * conversion. Results are compared channel by channel with no tolerance, because the rounding is
 * part of what is tested: fractions are cut off, not rounded, and out-of-range results stop at 0
 * or 255. The tables run many inputs through one check and print the failing case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math/Colour.h"

namespace {
// The expected values are ints, so a wrong expectation such as 256 fails instead of wrapping to 0.
// The casts print channels as numbers, since a byte would be streamed as a character.
testing::AssertionResult sameColour(const TavColour& c, int r, int g, int b, int a) {
  if (c.r == r && c.g == g && c.b == b && c.a == a) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b)
                                     << ", " << int(c.a) << ") != (" << r << ", " << g << ", "
                                     << b << ", " << a << ")";
}
}  // namespace

TEST(Colour, SaturatingArithmeticTable) {
  // Modulation divides the product by 256, so full times full loses one: 255 * 255 / 256 gives
  // 254. Division scales by 256 first: 64 * 256 / 128 gives 128, and a value over itself gives
  // 256, held at 255. A zero divisor yields 255 for the nonzero values used here.
  struct Case {
    const char* what;
    TavColour result;
    int r, g, b, a;
  } cases[] = {
      {"add", TavColour(200, 100, 50, 255) + TavColour(100, 100, 100, 100), 255, 200, 150, 255},
      {"subtract", TavColour(50, 100, 150, 200) - TavColour(100, 100, 100, 100), 0, 0, 50, 100},
      {"modulate", TavColour(255, 128, 64, 255) * TavColour(255, 255, 128, 0), 254, 127, 32, 0},
      {"divide", TavColour(128, 64, 0, 10) / TavColour(255, 32, 7, 0), 128, 255, 0, 255},
      {"divide by itself", TavColour(9, 200, 1, 255) / TavColour(9, 200, 1, 255), 255, 255, 255, 255},
      {"scalar add", 100 + TavColour(200, 0, 155, 156), 255, 100, 255, 255},
      {"scalar subtract", 100 - TavColour(200, 0, 99, 100), 0, 100, 1, 0},
      {"scalar modulate", 128 * TavColour(255, 0, 10, 200), 127, 0, 5, 100},
      {"scalar divide", 64 / TavColour(128, 0, 64, 32), 128, 255, 255, 255},
  };
  for (const Case& c : cases) EXPECT_TRUE(sameColour(c.result, c.r, c.g, c.b, c.a)) << c.what;

  TavColour x(200, 100, 50, 255);
  // Red would reach 300 and stops at 255, which the later product turns into 255 * 128 / 256 =
  // 127.
  x += TavColour(100, 0, 0, 0);
  x -= TavColour(0, 150, 0, 0);
  x *= TavColour(128, 0, 255, 255);
  EXPECT_TRUE(sameColour(x, 127, 0, 49, 254));
  // Blue is 49 * 256 / 98 = 128; alpha reaches 256 and is held at 255.
  x /= TavColour(254, 1, 98, 254);
  EXPECT_TRUE(sameColour(x, 128, 0, 128, 255));
}

TEST(Colour, ConstructionTakesLowBytes) {
  EXPECT_TRUE(sameColour(TavColour(0x1FF, 256, 0x80, 0x1234), 255, 0, 0x80, 0x34));
  EXPECT_TRUE(sameColour(makeColour(1, 2, 3, 0x104), 1, 2, 3, 4));
  EXPECT_TRUE(sameColour(makeOpaqueColour(7, 8, 9), 7, 8, 9, 255));
}

TEST(Colour, Packing) {
  TavColour c(1, 2, 3, 4);
  EXPECT_EQ(c.toRGBA(), 0x01020304u);
  EXPECT_EQ(c.getRGBA(), 0x01020304u);
  EXPECT_EQ(c.toARGB(), 0x04010203u);
  EXPECT_EQ(TavColour::fromRGBA(0x01020304u), c);
  EXPECT_EQ(TavColour::fromARGB(0x04010203u), c);
  EXPECT_EQ(swapBytes32(0x01020304u), 0x04030201u);
  // In memory the channels are r, g, b, a.
  static_assert(sizeof(TavColour) == 4, "four bytes");
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
}

TEST(Colour, Lerp) {
  TavColour black(0, 0, 0, 0), white(255, 255, 255, 255);
  EXPECT_TRUE(sameColour(TavColour::lerp(black, white, 0.5f), 127, 127, 127, 127));
  // Weights outside 0 to 1 are clamped to the nearer end, and not-a-number counts as 0.
  EXPECT_EQ(TavColour::lerp(black, white, 2.0f), white);
  EXPECT_EQ(TavColour::lerp(black, white, -1.0f), black);
  EXPECT_EQ(TavColour::lerp(black, white, std::numeric_limits<float>::quiet_NaN()), black);
  EXPECT_TRUE(sameColour(TavColour::lerp(TavColour(200, 10, 0, 255), TavColour(100, 20, 0, 0), 0.25f),
                         175, 12, 0, 191));
}

TEST(Colour, FloatConversions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float in;
    int out;
  } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {1.01f, 255}, {2.0f, 255},
               {-0.5f, 0},  {nan, 0},    {1e30f, 255}};
  // The scale is 255, so 0.5 gives 127.5 and then 127. Both conversions must agree on every input,
  // including not-a-number, which becomes 0.
  for (const Case& c : cases) {
    EXPECT_EQ(TavColour::fromFloatRGBA(c.in, 0, 0, 1).r, c.out) << c.in;
    EXPECT_EQ(TavColour::fromVector3D(TavVector3D(0, c.in, 0)).g, c.out) << c.in;
  }
  EXPECT_TRUE(sameColour(TavColour::fromFloatRGBA(1, 0.5f, 0, 1), 255, 127, 0, 255));
  EXPECT_EQ(TavColour::fromVector3D(TavVector3D(0, 0, 0)).a, 255);

  float f[4];
  TavColour(255, 51, 0, 102).toFloatRGBA(f);
  EXPECT_FLOAT_EQ(f[0], 1.0f);
  EXPECT_FLOAT_EQ(f[1], 0.2f);
  EXPECT_FLOAT_EQ(f[2], 0.0f);
  EXPECT_FLOAT_EQ(f[3], 0.4f);
  TavVector3D v = TavColour(255, 51, 0, 7).toVector3D();
  EXPECT_FLOAT_EQ(v.y, 0.2f);
}
