/*
 * Checks number-to-text and text-to-number conversion in TavWString, using the C library as
 * reference where the two should agree. Integers, hex and pointers are compared with snprintf and
 * parsed back, while float formatting and the parsers' looser rules are fixed by tables.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"

namespace {
// Returns a std::string because the converter is a temporary, and its characters must be copied
// before it goes away.
std::string text(const TavWString& s) { return TavWStringToChar(s).c_str(); }
}  // namespace

TEST(NumberText, IntegerFormattingAgreesWithPrintf) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<int32_t> values = {0, 1, -1, 9, 10, -45, INT32_MAX, INT32_MIN};
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<int32_t>(rng()));
  // Every digit count, at both of its ends (digits are written in pairs).
  for (int64_t p = 10; p <= 1000000000; p *= 10) {
    // For p = 10 this adds 9, 10, 11, -9 and -10. The loop runs in 64 bits because the step after
    // 1000000000 does not fit in 32.
    for (int64_t v : {p - 1, p, p + 1, -(p - 1), -p}) values.push_back(static_cast<int32_t>(v));
  }
  for (int32_t v : values) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%" PRId32, v);
    ASSERT_EQ(text(TavWString::fromInt(v)), expected);
    std::snprintf(expected, sizeof expected, "%" PRIu32, static_cast<uint32_t>(v));
    ASSERT_EQ(text(TavWString::fromUnsigned(static_cast<uint32_t>(v))), expected);
    std::snprintf(expected, sizeof expected, "0x%" PRIX32, static_cast<uint32_t>(v));
    ASSERT_EQ(text(TavWString::fromHex(static_cast<uint32_t>(v))), expected);
    // And back.
    ASSERT_EQ(TavWString::fromInt(v).toInt(), v);
    // expected still holds the hex text from the last snprintf. For -1 that is 0xFFFFFFFF, which
    // must wrap back to -1.
    ASSERT_EQ(TavWString(expected).toIntHex(), v);
  }
  EXPECT_EQ(text(TavWString::fromHex(255)), "0xFF");
  EXPECT_EQ(text(TavWString::fromHex(0x1A2B)), "0x1A2B");
  EXPECT_EQ(text(TavWString::fromHex(0)), "0x0");
  // The second argument is a minimum number of digits, not counting the "0x".
  EXPECT_EQ(text(TavWString::fromHex(0xAB, 4)), "0x00AB");
}

TEST(NumberText, PointerTextFitsWhateverTheWidth) {
  const void* p = reinterpret_cast<const void*>(static_cast<uintptr_t>(0xFFFFFFFFFFFFFFF0ull));
  // The width is a minimum that includes the "0x": 18 characters come out whole for 15, and 0xbeef
  // is padded to 10 in total.
  EXPECT_EQ(text(TavWString::fromPointer(p, 15)), "0xfffffffffffffff0");
  EXPECT_EQ(text(TavWString::fromPointer(reinterpret_cast<const void*>(uintptr_t(0xbeef)), 10)), "0x0000beef");
  EXPECT_EQ(text(TavWString::fromPointer(nullptr, 99)), "0x0000000000000");  // width capped at 15
  char expected[32];
  int local = 0;
  std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&local));
  EXPECT_EQ(text(TavWString::fromPointer(&local)), expected);
}

TEST(NumberText, FloatFormattingTruncates) {
  // Extra decimals are cut off and trailing zeros dropped. The float nearest 0.29 lies slightly
  // below it, so two decimals give 0.28; -0.001 loses its digits but keeps its sign.
  const struct {
    float value;
    int32_t decimals;
    const char* expected;
  } cases[] = {
      {1.5f, 2, "1.5"},    {2.0f, 2, "2"},       {0.05f, 2, "0.05"},   {-2.25f, 2, "-2.25"},
      {0.29f, 2, "0.28"},  {1.999f, 2, "1.99"},  {-0.001f, 2, "-0"},   {3.7f, 0, "3"},
      {0.0f, 2, "0"},      {12.5f, 3, "12.5"},   {0.001f, 3, "0.001"}, {100.25f, 1, "100.2"},
      {3e9f, 2, "2147483647"},  // the integer part saturates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(TavWString::fromFloat(c.value, c.decimals)), c.expected)
        << c.value << " with " << c.decimals;
  }
}

TEST(NumberText, Parsing) {
  // Parsing stops at the first character that does not belong. The hex parser takes "-" and a
  // lower-case "0x", but "+7" and "0X1F" give 0. The float parser knows no exponent, so "1e5" is
  // 1.
  const struct {
    const char* text;
    int32_t asInt;
    int32_t asHex;
    float asFloat;
  } cases[] = {
      {"12abc", 12, 0x12ABC, 12.0f}, {"+7", 7, 0, 7.0f},        {"-15", -15, -0x15, -15.0f},
      {"abc", 0, 0xABC, 0.0f},       {"", 0, 0, 0.0f},          {"0x1F", 0, 31, 0.0f},
      {"ff", 0, 255, 0.0f},          {"-0x10", 0, -16, 0.0f},   {"0X1F", 0, 0, 0.0f},
      {"1.25", 1, 1, 1.25f},         {"-1.25", -1, -1, -1.25f}, {".5", 0, 0, 0.5f},
      {"1e5", 1, 0x1E5, 1.0f},       {"-0.5", 0, 0, -0.5f},
  };
  for (const auto& c : cases) {
    TavWString s(c.text);
    EXPECT_EQ(s.toInt(), c.asInt) << c.text;
    EXPECT_EQ(s.toIntHex(), c.asHex) << c.text;
    EXPECT_FLOAT_EQ(s.toFloat(), c.asFloat) << c.text;
  }
  // Decimal fractions close to what strtof gives.
  std::mt19937 rng(3);
  for (int i = 0; i < 500; ++i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d.%04d", static_cast<int>(rng() % 2000) - 1000,
                  static_cast<int>(rng() % 10000));
    // Values run up to about 1000, where neighbouring floats are about 0.00006 apart, so the
    // tolerance leaves room for several rounding steps.
    EXPECT_NEAR(TavWString(buffer).toFloat(), std::strtof(buffer, nullptr), 1e-3f) << buffer;
  }
}
