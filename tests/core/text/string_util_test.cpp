/*
 * Checks the narrow-string helpers: parsers, comparison, search, copying, TavStringSlice and
 * formatSafe. Most cases sit in tables of input and expected result, and they record rules that
 * differ from the C library, such as copies that write one byte more than the stated maximum.
 * Reports for null arguments are observed through AssertCapture. formatSafe is checked against
 * snprintf for the forms it supports and against fixed texts for those it refuses.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/math/Colour.h"
#include "engine/core/text/SafeFormat.h"
#include "engine/core/text/StringSlice.h"
#include "engine/core/text/StringUtil.h"
#include "tests/support/AssertCapture.h"

TEST(StringUtil, IntAndFloatParsers) {
  // Leading spaces are not skipped, so " 5" gives 0, and an exponent is ignored, so "1.5e3" gives
  // 1.5. 4294967297 is 2^32 + 1 and wraps to 1.
  const struct {
    const char* text;
    int32_t i;
    float f;
  } cases[] = {
      {"-42abc", -42, -42.0f}, {"+7", 7, 7.0f},      {" 5", 0, 0.0f},      {"", 0, 0.0f},
      {"3.25", 3, 3.25f},      {"-0.5", 0, -0.5f},   {"12", 12, 12.0f},    {"1.5e3", 1, 1.5f},
      {".5", 0, 0.5f},         {"-1.25", -1, -1.25f}, {"4294967297", 1, 1.0f},  // wraps mod 2^32
      {"2x.5", 2, 2.5f},  // the point may come after other characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(stringToInt(c.text), c.i);
    EXPECT_FLOAT_EQ(stringToFloat(c.text), c.f);
  }
  EXPECT_EQ(stringToInt(nullptr), 0);
  EXPECT_EQ(stringToFloat(nullptr), 0.0f);
}

TEST(StringUtil, VectorBoolColourAndListParsers) {
  // A single number fills both components.
  EXPECT_EQ(stringToVector2D("4"), TavVector2D(4, 4));
  EXPECT_EQ(stringToVector2D("1.5,-2"), TavVector2D(1.5f, -2));
  // One number sets red, green and blue alike. With more than one, a missing blue is 0, and alpha
  // is 255 unless given. 300 is 256 + 44, so its low 8 bits are 44.
  const struct {
    const char* text;
    TavColour colour;
  } colours[] = {
      {"128", TavColour(128, 128, 128, 255)},
      {"10,20,30", TavColour(10, 20, 30, 255)},
      {"10,20,30,40", TavColour(10, 20, 30, 40)},
      {"300,0,0", TavColour(44, 0, 0, 255)},  // low 8 bits, no clamping
      {"10,20", TavColour(10, 20, 0, 255)},
  };
  for (const auto& c : colours) {
    TavColour got = stringToColour(c.text);
    EXPECT_EQ(got, c.colour) << c.text << " gave " << int(got.r) << "," << int(got.g) << ","
                             << int(got.b) << "," << int(got.a);
  }
  EXPECT_TRUE(stringToBool("true"));
  EXPECT_TRUE(stringToBool("1"));
  EXPECT_FALSE(stringToBool("True"));
  EXPECT_FALSE(stringToBool("yes"));
  // The null entry ends the list. The third argument of stringListIndex is the result for no match
  // or a null text.
  const char* list[] = {"left", "centre", "right", nullptr};
  EXPECT_EQ(stringListIndex("right", list, -1), 2);
  EXPECT_EQ(stringListIndex("Right", list, -1), -1);
  EXPECT_EQ(stringListIndex(nullptr, list, 7), 7);
}

TEST(StringUtil, CompareIsSignedAndFindHonoursRange) {
  // The result is -1, 0 or 1, not the difference between the characters.
  EXPECT_EQ(stringCompare("abc", "abd"), -1);
  EXPECT_EQ(stringCompare("abc", "abc"), 0);
  EXPECT_EQ(stringCompare("abc", "ab"), 1);
  EXPECT_EQ(stringCompare("\xE9", "0"), -1);  // high bytes sort below digits
  EXPECT_EQ(stringNCompare("abcX", "abcY", 3), 0);
  EXPECT_EQ(stringNCompare("abcX", "abcY", 4), -1);

  const struct {
    const char* needle;
    const char* haystack;
    // A count of -1 searches to the end. With start 0, "lo" fills positions 3 and 4 of "hello", so
    // a count of 4 cuts it off and 5 is just enough. An empty needle is found at the start
    // position, and a start past the end finds nothing.
    int32_t start, count;
    bool caseSensitive;
    int32_t expected;
  } finds[] = {
      {"lo", "hello world", 0, -1, true, 3}, {"LO", "hello", 0, -1, false, 3},
      {"LO", "hello", 0, -1, true, -1},      {"lo", "hello", 4, -1, true, -1},
      {"lo", "hello", 0, 4, true, -1},       {"lo", "hello", 0, 5, true, 3},
      {"", "hello", 2, -1, true, 2},         {"o", "hello", 99, -1, true, -1},
  };
  for (const auto& f : finds) {
    EXPECT_EQ(stringFind(f.needle, f.haystack, f.start, f.count, f.caseSensitive), f.expected)
        << f.needle << " in " << f.haystack << " from " << f.start << " count " << f.count;
  }
}

TEST(StringUtil, CopyWritesExactlyMaxPlusOneBytes) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  stringCopy(buffer, "ab", 5);
  // A maximum of 5 writes 6 bytes: "ab", then zeros up to the terminator's place. The last two
  // bytes keep their x.
  EXPECT_EQ(std::memcmp(buffer, "ab\0\0\0\0xx", 8), 0);
  // The terminator comes on top of the maximum, so the whole buffer size would write one byte too
  // many.
  stringCopy(buffer, "abcdefghij", sizeof buffer - 1);
  EXPECT_STREQ(buffer, "abcdefg");

  uint16_t wide[4] = {9, 9, 9, 9};
  const uint16_t source[] = {'h', 'i', 'y', 0};
  EXPECT_EQ(wStringLength(source), 3u);
  wStringCopy(wide, source, 2);
  EXPECT_EQ(wide[0], 'h');
  EXPECT_EQ(wide[1], 'i');
  EXPECT_EQ(wide[2], 0);
  // A maximum of 2 writes three units, so the fourth keeps its 9.
  EXPECT_EQ(wide[3], 9);
}

TEST(StringUtil, MemorySetAndCopyCoverTheTail) {
  unsigned char bytes[12];
  std::memset(bytes, 0, sizeof bytes);
  // Starting one byte in with a length of 7, no multiple of 4, makes the odd bytes at the ends
  // count; the loop below also checks the neighbours on both sides.
  memorySet(bytes + 1, 0x1AB, 7);  // only the low byte counts
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], (i >= 1 && i < 8) ? 0xAB : 0) << i;
  unsigned char copy[12] = {};
  memoryCopy(copy, bytes, 11);
  EXPECT_EQ(std::memcmp(copy, bytes, 11), 0);
}

TEST(StringUtil, NullArgumentsAreReported) {
  AssertCapture capture;
  EXPECT_EQ(stringLength(nullptr), 0u);
  EXPECT_TRUE(capture.saw("NULL string passed to stringLength"));
  // Just the report is checked here, since the result for a null string is not part of what this
  // test fixes.
  stringCompare(nullptr, "a");
  EXPECT_TRUE(capture.saw("NULL source string passed to stringCompare"));
  // A null haystack is reported and also counts as not found.
  EXPECT_EQ(stringFind("a", nullptr, 0, -1, true), -1);
  EXPECT_TRUE(capture.saw("NULL source string passed to stringFind"));
  char buffer[2];
  stringCopy(buffer, nullptr, 1);
  EXPECT_TRUE(capture.saw("NULL source string passed to stringCopy"));
}

TEST(StringSlice, ParsersAndViews) {
  TavStringSlice s("1,2,3");
  TavVector3D v = s.toVector3D();
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 2.0f);
  EXPECT_EQ(v.z, 3.0f);
  // A slice does not accept a leading plus, unlike stringToInt, which reads "+7" as 7.
  EXPECT_EQ(TavStringSlice("+5").toInt(), 0);
  EXPECT_EQ(TavStringSlice("-12x").toInt(), -12);
  EXPECT_FLOAT_EQ(TavStringSlice("-0.25").toFloat(), -0.25f);
  EXPECT_EQ(TavStringSlice("").toFloat(), 0.0f);
  EXPECT_EQ(TavStringSlice(nullptr).length(), 0);
  EXPECT_EQ(TavStringSlice("7").toVector3D().z, 7.0f);
  EXPECT_EQ(TavStringSlice("1.5,2").toVector2D(), TavVector2D(1.5f, 2.0f));

  // Start is included and end is not, so 4 to 9 covers "hello". The text goes on after the slice,
  // so its methods must stop at the slice's end and not at a terminator.
  TavStringSlice hello("say hello there", 4, 9);
  EXPECT_TRUE(hello.equals("hello"));
  EXPECT_FALSE(hello.equals("hell"));
  EXPECT_EQ(hello.find('l'), 2);
  // Positions count from the slice's start; the last l is at 3, so a search from 4 finds none.
  EXPECT_EQ(hello.find('l', 4), -1);
  EXPECT_EQ(hello.find('t'), -1);  // outside the slice
  EXPECT_TRUE(hello.slice(1, 3).equals("el"));
  EXPECT_TRUE(hello.slice(3).equals("lo"));
  // Out-of-range ends stay inside the text.
  EXPECT_TRUE(hello.slice(2, 50).equals("llo"));
  // The end is pulled back to the text's length of 3, leaving 3 - 1 = 2 characters.
  EXPECT_EQ(TavStringSlice("abc", 1, 99).length(), 2);
}

TEST(SafeFormat, IntegerConversionsOnly) {
  // Arguments are 64-bit whatever length modifier the format has, which is why %u prints -1 as
  // 18446744073709551615. A conversion that is unsupported or has no argument left is copied out
  // as written and clears ok.
  const struct {
    const char* format;
    std::initializer_list<int64_t> args;
    const char* expected;
    bool ok;
  } cases[] = {
      {"Level %d of %d", {3, 10}, "Level 3 of 10", true},
      {"%05d|%-4d|%+d|% d", {-42, 7, 5, 5}, "-0042|7   |+5| 5", true},
      {"%x %X %#x %o %#o %u", {255, 255, 255, 8, 8, -1}, "ff FF 0xff 10 010 18446744073709551615", true},
      {"%ld %lld %hhd %zu", {1, 2, 3, 4}, "1 2 3 4", true},
      {"%.3d|%.0d|", {7, 0}, "007||", true},
      {"100%%", {}, "100%", true},
      {"%d and %d", {1}, "1 and %d", false},  // never reads a missing argument
      {"%s %n %p %*d", {1, 2, 3}, "%s %n %p %*d", false},
      {"%f", {1}, "%f", false},
      {"tail %", {}, "tail %", false},
  };
  for (const auto& c : cases) {
    char out[128];
    SafeFormatResult r = formatSafe(out, sizeof out, c.format, c.args);
    EXPECT_STREQ(out, c.expected) << c.format;
    EXPECT_EQ(r.ok, c.ok) << c.format;
    EXPECT_EQ(r.length, std::strlen(c.expected));
  }
}

TEST(SafeFormat, AgreesWithPrintfOnSupportedForms) {
  const char* flagSets[] = {"", "-", "0", "+", " ", "#", "-+", "0#", "+0"};
  const char* widths[] = {"", "1", "6", "12"};
  const char* precisions[] = {"", ".0", ".3", ".8"};
  const char conversions[] = {'d', 'i', 'u', 'x', 'X', 'o'};
  const long long values[] = {0, 1, -1, 42, -42, 255, 2147483647LL, -2147483648LL, 0x123456789ALL};
  for (const char* flags : flagSets)
    for (const char* width : widths)
      for (const char* precision : precisions)
        for (char conv : conversions)
          for (long long v : values) {
            char fmt[32];
            // Builds formats such as "[%-6.3lld]". The ll makes snprintf read v at its full width,
            // and the brackets make padding visible when a case fails.
            std::snprintf(fmt, sizeof fmt, "[%%%s%s%sll%c]", flags, width, precision, conv);
            char expected[128];
            std::snprintf(expected, sizeof expected, fmt, v);
            char got[128];
            SafeFormatResult r = formatSafe(got, sizeof got, fmt, {v});
            // Stops at the first difference, since one wrong rule would otherwise fail across many
            // of the 7776 combinations.
            ASSERT_STREQ(got, expected) << fmt << " " << v;
            ASSERT_TRUE(r.ok);
          }
}

TEST(SafeFormat, TruncatesAndCapsWidths) {
  char out[6];
  SafeFormatResult r = formatSafe(out, sizeof out, "%d-%d", {12345, 678});
  // Six bytes hold five characters and the terminator, so the "-678" is lost and reported as
  // truncated.
  EXPECT_STREQ(out, "12345");
  EXPECT_TRUE(r.truncated);
  char wide[200];
  r = formatSafe(wide, sizeof wide, "%999999999d", {1});
  // The width is capped at 64. That fits in the 200 bytes, so the capping does not count as
  // truncation.
  EXPECT_EQ(r.length, 64u);
  EXPECT_FALSE(r.truncated);
  // A size of 1 has room for just the terminator.
  r = formatSafe(wide, 1, "abc", {});
  EXPECT_STREQ(wide, "");
  EXPECT_TRUE(r.truncated);
}
