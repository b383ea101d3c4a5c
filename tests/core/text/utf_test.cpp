/*
 * Checks the conversion between UTF-8 bytes and UTF-16 units, one sequence at a time and over
 * whole texts, and the hash that reads units as if they were UTF-8. The two helpers measure the
 * output first and then convert, so the length functions and the converters are tested against
 * each other. Lone surrogates are expected to survive in both directions, while malformed bytes
 * become U+FFFD. The hash tests use the converted text with hashString as their reference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/object/TavObject.h"
#include "engine/core/text/Utf.h"
#include "tests/support/LogCapture.h"

namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  uint32_t codePoint;
  size_t consumed;
  bool malformed;
};

std::u16string toUtf16(const std::string& s) {
  // The extra unit keeps the vector from being empty, so data() points at real storage even for
  // empty text. The result is cut to the n units actually written.
  std::vector<uint16_t> out(utf16LengthOfUtf8(s.data(), s.size()) + 1);
  size_t n = utf8ToUtf16(s.data(), s.size(), out.data());
  return std::u16string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string toUtf8(const std::u16string& s) {
  const uint16_t* units = reinterpret_cast<const uint16_t*>(s.data());
  std::string out(utf8LengthOfUnits(units, s.size()), '\0');
  size_t n = utf16ToUtf8(units, s.size(), &out[0]);
  // The buffer is sized by the measuring function, so a mismatch here means that the two functions
  // disagree about the text.
  EXPECT_EQ(n, out.size());
  return out;
}

}  // namespace

TEST(Utf, DecodesEachSequenceLengthAndRejectsBadInput) {
  // Cut or broken sequences consume only one byte, so decoding resumes at the next one: after 0xE2
  // in E2 41 41, both "A" bytes are still read. F4 90 80 80 is well formed but encodes 0x110000,
  // so all four bytes are consumed.
  const DecodeCase cases[] = {
      {"ascii", "\x41", 0x41, 1, false},
      {"two bytes", "\xC3\xA9", 0xE9, 2, false},
      {"three bytes", "\xE2\x82\xAC", 0x20AC, 3, false},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, false},
      {"highest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, false},
      {"overlong accepted", "\xC0\x80", 0, 2, false},
      {"encoded surrogate accepted", "\xED\xA0\x80", 0xD800, 3, false},
      {"continuation as lead", "\x80", 0xFFFD, 1, true},
      {"F8 lead", "\xF8\x88\x80\x80\x80", 0xFFFD, 1, true},
      {"FF lead", "\xFF", 0xFFFD, 1, true},
      {"cut two", "\xC3", 0xFFFD, 1, true},
      {"cut three", "\xE2\x82", 0xFFFD, 1, true},
      {"cut four", "\xF0\x9F\x98", 0xFFFD, 1, true},
      {"broken continuation", "\xE2\x41\x41", 0xFFFD, 1, true},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 4, true},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both outputs start with wrong values, so a decoder that leaves one unset fails the check.
    size_t consumed = 99;
    bool malformed = !c.malformed;
    uint32_t cp = utf8DecodeQuiet(c.bytes.data(), c.bytes.size(), consumed, malformed);
    EXPECT_EQ(cp, c.codePoint);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(malformed, c.malformed);
  }
}

TEST(Utf, DecoderNeverReadsPastTheBytesGiven) {
  // Each lead byte sits alone at the end of its own heap block: AddressSanitizer catches any
  // read beyond it.
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    std::unique_ptr<char[]> one(new char[1]);
    one[0] = static_cast<char>(lead);
    size_t consumed = 0;
    bool malformed = false;
    EXPECT_EQ(utf8DecodeQuiet(one.get(), 1, consumed, malformed), 0xFFFDu);
    EXPECT_EQ(consumed, 1u);
    // The form with a byte count never reports more than is available, even for a lead byte that
    // announces four.
    EXPECT_EQ(utf8SequenceLength(one.get(), 1), 1u);
  }
  size_t consumed = 7;
  bool malformed = true;
  // Empty input gives code point 0 and consumes nothing, so a loop that advances by consumed has
  // to check the remaining size itself.
  EXPECT_EQ(utf8DecodeQuiet("", 0, consumed, malformed), 0u);
  EXPECT_EQ(consumed, 0u);
}

TEST(Utf, TerminatedDecodeStopsAtTheTerminator) {
  LogCapture log;
  const char text[] = "\xE2\x82";  // cut by the terminator
  size_t consumed = 0;
  // No size is given: the zero byte in third place is no continuation byte, which ends the
  // sequence as malformed.
  EXPECT_EQ(utf8Decode(text, consumed), 0xFFFDu);
  EXPECT_EQ(consumed, 1u);
  EXPECT_TRUE(log.contains("U+FFFD"));
}

TEST(Utf, SequenceLengthTable) {
  // The length follows from the lead byte alone. 0xFF counts as 4 here, although the decoder
  // rejects it after one byte.
  const struct {
    unsigned char byte;
    size_t length;
  } cases[] = {{0x41, 1}, {0x80, 1}, {0xBF, 1}, {0xC3, 2}, {0xE2, 3}, {0xF0, 4}, {0xFF, 4}};
  for (const auto& c : cases) {
    char b[4] = {static_cast<char>(c.byte), 0, 0, 0};
    EXPECT_EQ(utf8SequenceLength(b), c.length) << std::hex << unsigned(c.byte);
  }
  char e2[1] = {'\xE2'};
  EXPECT_EQ(utf8SequenceLength(e2, 1), 1u);
}

TEST(Utf, EncodesUnitsAndCodePoints) {
  // Four bytes for the longest sequence and one for the terminator, which the string comparisons
  // below depend on.
  char out[5];
  EXPECT_EQ(utf8Encode(0x41, out), 1u);
  EXPECT_STREQ(out, "A");
  EXPECT_EQ(utf8Encode(0xE9, out), 2u);
  EXPECT_STREQ(out, "\xC3\xA9");
  EXPECT_EQ(utf8Encode(0x20AC, out), 3u);
  EXPECT_STREQ(out, "\xE2\x82\xAC");
  // A surrogate on its own keeps its 3-byte form instead of vanishing.
  EXPECT_EQ(utf8Encode(0xD83D, out), 3u);
  EXPECT_STREQ(out, "\xED\xA0\xBD");
  EXPECT_EQ(utf8EncodeCodePoint(0x1F600, out), 4u);
  EXPECT_STREQ(out, "\xF0\x9F\x98\x80");
  // A value above U+10FFFF is encoded as U+FFFD, hence three bytes.
  EXPECT_EQ(utf8EncodeCodePoint(0x110000, out), 3u);
  EXPECT_STREQ(out, "\xEF\xBF\xBD");
  EXPECT_EQ(utf8EncodedLength(0x7F), 1u);
  EXPECT_EQ(utf8EncodedLength(0x7FF), 2u);
  EXPECT_EQ(utf8EncodedLength(0xD800), 3u);

  uint16_t units[2];
  size_t count = 0;
  utf16Encode(0xFFFF, units, count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(units[0], 0xFFFF);
  utf16Encode(0x10000, units, count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(units[0], 0xD800);
  EXPECT_EQ(units[1], 0xDC00);
  // 0x1F600 minus 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D, and its lower ten,
  // 0x200, give 0xDE00.
  utf16Encode(0x1F600, units, count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(units[0], 0xD83D);
  EXPECT_EQ(units[1], 0xDE00);
}

TEST(Utf, TextSurvivesEveryRoundTrip) {
  // Lone surrogates are built from char16_t values because a universal character name may not
  // denote a surrogate.
  const std::u16string texts[] = {
      u"",
      u"plain",
      u"caf\u00E9 \u20AC",
      u"a\U0001F600b",               // a pair becomes one 4-byte sequence and back
      u"\U0010FFFF\U00010000",
      std::u16string(1, char16_t(0xD83D)) + u"x",  // lone high surrogate
      u"x" + std::u16string(1, char16_t(0xDE00)),  // lone low surrogate
      std::u16string(1, char16_t(0xDE00)) + std::u16string(1, char16_t(0xD83D)),  // reversed pair
  };
  for (const std::u16string& t : texts) {
    std::string utf8 = toUtf8(t);
    EXPECT_EQ(toUtf16(utf8), t);
  }
  EXPECT_EQ(toUtf8(u"a\U0001F600b"), "a\xF0\x9F\x98\x80" "b");
}

TEST(Utf, MalformedBytesBecomeReplacementsWithOneLogLine) {
  LogCapture log;
  // Four bytes are malformed: 0x80, 0xFF, and then 0xE2 and 0x82 separately, because the cut
  // sequence consumes only its first byte. The helper goes over the bytes twice, to measure and to
  // convert, yet only one line may be logged.
  std::u16string got = toUtf16(std::string("a\x80" "b\xFF\xE2\x82", 6));
  EXPECT_EQ(got, u"a\uFFFDb\uFFFD\uFFFD\uFFFD");
  std::string text = log.debugger();
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 1u) << text;
  EXPECT_NE(text.find("4 malformed"), std::string::npos) << text;
}

TEST(Utf, HashOfUnitsEqualsHashOfTheirUtf8) {
  const std::u16string texts[] = {u"", u"TavWString", u"caf\u00E9", u"a\U0001F600b",
                                  std::u16string(1, char16_t(0xDC00))};
  for (const std::u16string& t : texts) {
    std::string utf8 = toUtf8(t);
    EXPECT_EQ(hashUtf16AsUtf8(reinterpret_cast<const uint16_t*>(t.data()), t.size()),
              hashString(utf8.c_str()));
  }
}

// The hash takes plain ASCII eight units at a time: runs of every length around that block size,
// broken by two- and three-byte units, surrogate pairs, lone surrogates and 0 units, must still
// hash as their UTF-8 form does (hashString stops at the first 0 byte, the first 0 unit).
TEST(Utf, HashOfMixedUnitsEqualsHashOfTheirUtf8) {
  // The fixed seed makes the same texts appear on every run, so a failing round can be repeated.
  std::mt19937 rng(7);
  const char16_t others[] = {0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x263A, 0xFFFD, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0};
  for (int round = 0; round < 2000; ++round) {
    std::u16string t;
    const int pieces = static_cast<int>(rng() % 6);
    for (int p = 0; p < pieces; ++p) {
      // Runs have 0 to 19 units, so they hold up to two full blocks of eight plus a remainder. A
      // run of 0 can also put a high surrogate right before a low one, which then form a pair.
      const size_t run = rng() % 20;
      // The values go from 1 to 0x7F, so a zero unit can only come from the table above.
      for (size_t k = 0; k < run; ++k) t += static_cast<char16_t>(1 + rng() % 0x7F);
      switch (rng() % 4) {
        case 0: t += u"\U0001F600"; break;
        case 1: t += others[rng() % (sizeof others / sizeof others[0])]; break;
        default: break;
      }
    }
    const uint16_t* units = reinterpret_cast<const uint16_t*>(t.data());
    const std::string utf8 = toUtf8(t);
    ASSERT_EQ(hashUtf16AsUtf8UpToZero(units, t.size()), hashString(utf8.c_str())) << round;
    // The plain hash is compared only for texts without a zero unit, since hashString stops at the
    // first zero byte.
    if (t.find(char16_t(0)) == std::u16string::npos) {
      ASSERT_EQ(hashUtf16AsUtf8(units, t.size()), hashString(utf8.c_str())) << round;
    }
  }
}
