/*
 * Checks a UTF-16 string class that keeps a terminator unit after its text and whose hash equals
 * the hash of the same text in UTF-8. Two helpers copy a string out to standard library types, so
 * results can be compared without relying on the class's own equality. The tests then build, edit,
 * move, search and serialize strings, and read back units, length and hash. The hash is cached, so
 * in several tests the order of change, equality check and hash read is part of what is tested.
 * Strings also serve as map keys, where unit order has to separate keys with equal hashes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"
#include "tests/support/AssertCapture.h"

namespace {

// The temporary converter lives until the end of the full expression, so std::string has copied
// the bytes before they are released.
std::string utf8(const TavWString& s) { return TavWStringToChar(s).c_str(); }

// The length is passed explicitly, so the copy does not depend on where a zero unit happens to
// stand.
std::u16string units(const TavWString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.units()), s.length());
}

}  // namespace

// Lets gtest print strings in failure messages.
void PrintTo(const TavWString& s, std::ostream* os) { *os << '"' << utf8(s) << '"'; }

TEST(WString, ConstructionKeepsTerminatorAndHash) {
  TavWString empty;
  // The cast picks the UTF-8 constructor. A bare nullptr would be ambiguous, because there are
  // constructors from unit pointers as well.
  TavWString fromNull(static_cast<const char*>(nullptr));
  TavWString fromEmpty("");
  for (const TavWString* s : {&empty, &fromNull, &fromEmpty}) {
    EXPECT_EQ(s->length(), 0u);
    // size() counts the terminator and length() does not, so an empty string has size 1 and length
    // 0.
    EXPECT_EQ(s->size(), 1u);
    EXPECT_EQ(s->getHash(), 0u);
    EXPECT_EQ(*s, empty);
  }
  TavWString text("caf\xC3\xA9");
  EXPECT_EQ(units(text), u"caf\u00E9");
  EXPECT_EQ(text.charAt(4), 0);  // the terminator
  // The hash runs over the UTF-8 form, not the units: this text has 4 units but 5 bytes, and it
  // must match hashString over those 5 bytes.
  EXPECT_EQ(text.getHash(), hashString("caf\xC3\xA9"));
  EXPECT_EQ(hashWString(text), hashString("caf\xC3\xA9"));
  // One unit for "x" and a surrogate pair for U+1F600 give a length of 3.
  EXPECT_EQ(TavWString(u"x\U0001F600").length(), 3u);
  EXPECT_EQ(units(TavWString(static_cast<uint16_t>(0x263A))), u"\u263A");

  // Assigning null to a string that holds text must also drop the hash cached by the reads above.
  text = static_cast<const char*>(nullptr);
  EXPECT_EQ(text, empty);
  EXPECT_EQ(text.getHash(), 0u);

  // The assignment yields text itself, so copy is built from the freshly assigned value.
  TavWString copy(text = "abc");
  TavWString moved(static_cast<TavWString&&>(copy));
  EXPECT_EQ(moved, TavWString("abc"));
  EXPECT_EQ(copy.length(), 0u);  // a moved-from string is a valid empty string
  copy += "d";
  EXPECT_EQ(copy, TavWString("d"));
}

TEST(WString, EqualityAndOrderingByUnits) {
  const TavWString abc("abc"), abd("abd"), ab("ab");
  EXPECT_LT(abc, abd);
  // A prefix sorts before the longer text that starts with it.
  EXPECT_LT(ab, abc);
  EXPECT_GT(abc, ab);
  EXPECT_LE(abc, TavWString("abc"));
  EXPECT_GE(abc, TavWString("abc"));
  EXPECT_FALSE(abc < TavWString("abc"));
  // Units compare unsigned: U+E9 sorts after "z"; a surrogate unit sorts before U+E000
  // (UTF-16 unit order, not code-point order).
  EXPECT_LT(TavWString("z"), TavWString("\xC3\xA9"));
  // U+1F600 begins with the unit 0xD83D, which is below 0xE000 although its code point is above.
  EXPECT_LT(TavWString(u"\U0001F600"), TavWString(u"\uE000"));

  // "Aa" and "BB" have the same hash: they must still be different, ordered keys.
  TavWString aa("Aa"), bb("BB");
  ASSERT_EQ(aa.getHash(), bb.getHash());
  EXPECT_NE(aa, bb);
  EXPECT_LT(aa, bb);
  EXPECT_FALSE(bb < aa);
  // If both comparisons held, the two keys would be equivalent, which an order that stops at equal
  // hashes would produce.
  EXPECT_FALSE(aa <= bb && aa >= bb);

  // Strict weak ordering matches std::u16string's over a set of colliding and plain keys.
  std::vector<TavWString> keys = {"Aa", "BB", "AaAa", "BBBB", "AaBB", "BBAa", "", "a", "b", "ab"};
  for (const TavWString& x : keys)
    for (const TavWString& y : keys) {
      // std::u16string serves as the reference: each pair, including a key with itself, has to
      // give the same answer in both types.
      EXPECT_EQ(x < y, units(x) < units(y)) << utf8(x) << " < " << utf8(y);
      EXPECT_EQ(x == y, units(x) == units(y)) << utf8(x) << " == " << utf8(y);
    }
  std::map<TavWString, int> byKey;
  for (size_t i = 0; i < keys.size(); ++i) byKey[keys[i]] = static_cast<int>(i);
  // std::map merges keys that compare equivalent, so a lost entry here would mean two distinct
  // texts were taken for one.
  EXPECT_EQ(byKey.size(), keys.size());
}

TEST(WString, Concatenation) {
  TavWString s("chapter-");
  s += TavWString("L");
  // A float is appended as its shortest plain text: 1.0f adds "1", with no decimal point.
  s += 1.0f;
  EXPECT_EQ(s, TavWString("chapter-L1"));
  EXPECT_EQ(s.getHash(), hashString("chapter-L1"));
  EXPECT_EQ(TavWString("a") + "b" + TavWString("c"), TavWString("abc"));
  EXPECT_EQ("x" + TavWString("y"), TavWString("xy"));
  EXPECT_EQ(TavWString("v") + 2.5f, TavWString("v2.5"));
  EXPECT_EQ(1.25f + TavWString("s"), TavWString("1.25s"));
  TavWString self("ab");
  // Source and destination are the same storage, so the append has to take the original two units
  // even though it is growing the string it reads from.
  self += self;
  EXPECT_EQ(self, TavWString("abab"));
  TavWString sized;
  // resize(0) removes the terminator too, so the size is 0 and not 1. Taking the length as size
  // minus one would wrap around here.
  sized.resize(0);  // an array of size 0 appended leaves the string unchanged
  self += sized;
  EXPECT_EQ(self, TavWString("abab"));
}

TEST(WString, FindAndMatch) {
  // A count of -1 searches to the end. From start 1 in "abcabc", a count of 1 covers only "b" and
  // misses, while a count of 2 also reaches the "c" at index 2. An empty needle is found at the
  // start position itself, a start beyond the text finds nothing, and a count that is too large is
  // cut to the text.
  const struct {
    const char* haystack;
    const char* needle;
    int32_t start, count;
    bool caseSensitive;
    int32_t expected;
  } cases[] = {
      {"abc", "B", 0, -1, true, -1},   {"abc", "B", 0, -1, false, 1},
      {"abcabc", "c", 1, 1, true, -1}, {"abcabc", "c", 1, 2, true, 2},
      {"abcabc", "c", 3, -1, true, 5}, {"abc", "", 2, -1, true, 2},
      {"abc", "abcd", 0, -1, true, -1}, {"abc", "c", 99, -1, true, -1},
      {"ABC", "bc", 0, 99, false, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TavWString(c.haystack).find(TavWString(c.needle), c.start, c.count, c.caseSensitive), c.expected)
        << c.needle << " in " << c.haystack << " from " << c.start << " count " << c.count;
  }
  // The text has 12 units, so "ok" fits at 10 but not at 11, where one unit is left. Position 12
  // is the end, where an empty part still matches.
  TavWString id("ui_button_ok");
  EXPECT_TRUE(id.matchesAt("ui_", 0));
  EXPECT_TRUE(id.matchesAt("ok", 10));
  EXPECT_FALSE(id.matchesAt("oka", 10));
  EXPECT_FALSE(id.matchesAt("ok", 11));
  EXPECT_FALSE(id.matchesAt("ok", -1));
  EXPECT_TRUE(id.matchesAt("", 12));
}

TEST(WString, SubstringClampsAndFields) {
  const TavWString hello("hello");
  // The end is exclusive, so 1 to 3 gives "el", and -1 means up to the end of the text. A negative
  // start is not clamped to 0: it gives an empty result, as do a start past the end and an end
  // before the start.
  const struct {
    int32_t start, end;
    const char* expected;
  } cases[] = {{2, -1, "llo"}, {2, 99, "llo"}, {6, -1, ""}, {-1, 2, ""},
               {0, 0, ""},     {1, 3, "el"},   {5, -1, ""}, {3, 1, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(hello.substring(c.start, c.end), TavWString(c.expected)) << c.start << "," << c.end;
  }
  TavWString out("previous longer text");
  hello.substring(out, 1, 4);
  EXPECT_EQ(out, TavWString("ell"));
  // The destination is also the source, so the units must be taken before the old text is
  // overwritten.
  out.substring(out, 1);  // into itself
  EXPECT_EQ(out, TavWString("ll"));

  const TavWString fields("a,b,c");
  // The number of fields is one more than the number of separators, except that an empty string
  // has none. An index past the last field gives an empty string.
  EXPECT_EQ(fields.countFields(','), 3);
  EXPECT_EQ(fields.getField(0, ','), TavWString("a"));
  EXPECT_EQ(fields.getField(1, ','), TavWString("b"));
  EXPECT_EQ(fields.getField(2, ','), TavWString("c"));
  EXPECT_EQ(fields.getField(3, ','), TavWString());
  EXPECT_EQ(TavWString().countFields(','), 0);
  EXPECT_EQ(TavWString(",").getField(1, ','), TavWString());
  // Neighbouring separators enclose an empty field, so "y" has index 2 and not 1.
  EXPECT_EQ(TavWString("x,,y").getField(2, ','), TavWString("y"));
}

TEST(WString, ChangesInPlaceRefreshTheHash) {
  TavWString path("Data\\Scenes\\one.xml");
  // The return value is the length of the text, 19, and not the number of units replaced, which is
  // 2 here.
  EXPECT_EQ(path.replace('\\', '/'), 19u);
  EXPECT_EQ(path, TavWString("Data/Scenes/one.xml"));
  EXPECT_EQ(path.getHash(), TavWString("Data/Scenes/one.xml").getHash());
  TavWString r("abc");
  r.reverse();
  EXPECT_EQ(r, TavWString("cba"));
  // Only the text is reversed; the terminator has to stay behind it.
  EXPECT_EQ(r.charAt(3), 0);
  // 0xC0 is a capital letter outside ASCII and stays as it is, while 0x42 becomes 0x62.
  const uint16_t mixed[] = {0xC0, 0x42, 'z', 0};
  TavWString lower = TavWString(mixed).toLower();
  EXPECT_EQ(lower.charAt(0), 0xC0);
  EXPECT_EQ(lower.charAt(1), 0x62);
  EXPECT_EQ(TavWString("MiXed").toUpper(), TavWString("MIXED"));
  EXPECT_EQ(TavWString("MiXed").toLower().getHash(), hashString("mixed"));
  TavWString cleared("abc");
  cleared.clear();
  EXPECT_EQ(cleared, TavWString());
  EXPECT_EQ(cleared.size(), 1u);

  // The buffer is filled with 9 to show where writing stops: a count of 2 writes two units and a
  // terminator, so the destination needs room for count plus one.
  uint16_t buffer[4] = {9, 9, 9, 9};
  TavWString("hello").copyTo(buffer, 2);
  EXPECT_EQ(buffer[0], 'h');
  EXPECT_EQ(buffer[1], 'e');
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[3], 9);
}

TEST(WString, ToCharRoundTripsEveryCharacter) {
  // A high surrogate without its partner must also survive the way to UTF-8 and back.
  const uint16_t lone[] = {'a', 0xD800, 'b', 0};
  const TavWString texts[] = {TavWString(""), TavWString("plain"), TavWString(u"a\U0001F600b"),
                              TavWString(u"\u00E9\u20AC\U0010FFFF"), TavWString(lone)};
  for (const TavWString& t : texts) {
    TavWStringToChar c(t);
    // strlen stops at the first zero byte, so equality shows that the terminator stands exactly at
    // byteLength().
    EXPECT_EQ(std::strlen(c.c_str()), c.byteLength());
    EXPECT_EQ(TavWString(c.c_str()), t);
  }
  TavWStringToChar smile(TavWString(u"a\U0001F600b"));
  // The literal is split before "b" because a hex escape takes in every hex digit that follows,
  // and "b" is one.
  EXPECT_STREQ(smile.c_str(), "a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(smile.size(), 7u);  // the bytes and the terminator, nothing more
}

TEST(WString, LengthOfAnUnterminatedArrayIsReported) {
  // The capture has to be alive before the report is raised, so it is created first.
  AssertCapture capture;
  TavWString s("abc");
  s.resize(0);
  EXPECT_EQ(s.length(), 0u);
  EXPECT_TRUE(capture.saw("possible overflow"));
}

#include "engine/core/serial/SerialBuffer.h"

TEST(WString, SerialFormRoundTripsAndSurvivesBadData) {
  uint8_t buffer[64] = {};
  TavWString original(u"h\u00E9\U0001F600");
  {
    // The last argument selects the direction: true writes the string into the bytes, false reads
    // it back from them.
    SerialBuffer out(buffer, sizeof buffer, true);
    original.serialize(out);
    EXPECT_FALSE(out.hasFailed());
    EXPECT_EQ(out.getOffset(), 4u + 5u * 2u);  // size with terminator, then the units
  }
  // The count is copied out with memcpy because the byte array has no guaranteed alignment for a
  // uint32_t. It is 5: three characters take 4 units, plus the terminator.
  uint32_t size = 0;
  std::memcpy(&size, buffer, 4);
  EXPECT_EQ(size, 5u);
  TavWString back("something else");
  {
    SerialBuffer in(buffer, sizeof buffer, false);
    back.serialize(in);
  }
  EXPECT_EQ(back, original);
  EXPECT_EQ(back.getHash(), original.getHash());

  // A count the data cannot back, and units without a terminator.
  LogCapture log;
  // The first four bytes claim 0x7FFFFFFF units in little-endian order, but only four bytes
  // follow. The read has to end with an empty string and drop the earlier text.
  uint8_t huge[8] = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0, 'b', 0};
  SerialBuffer bad(huge, sizeof huge, false);
  back.serialize(bad);
  EXPECT_EQ(back, TavWString());
  // The count of 2 is backed by data, but the last unit is "b" and not 0. Both units are kept and
  // a terminator is added after them.
  uint8_t open[8] = {2, 0, 0, 0, 'a', 0, 'b', 0};
  SerialBuffer unterminated(open, sizeof open, false);
  back.serialize(unterminated);
  EXPECT_EQ(back, TavWString("ab"));
}

#include "engine/core/containers/Map.h"

TEST(WString, MapKeysWithEqualHashesStayApart) {
  // "Aa"/"BB" and their concatenations all share one hash.
  const char* keys[] = {"BBBB", "AaAa", "AaBB", "BBAa", "Aa", "BB"};
  // The value type comes first and the key type second, and insert takes its arguments in the same
  // order.
  TavMap<int, TavWString> map;
  for (int i = 0; i < 6; ++i) map.insert(i, TavWString(keys[i]));
  for (int i = 0; i < 6; ++i) {
    auto* node = map.find(TavWString(keys[i]));
    ASSERT_NE(node, map.end()) << keys[i];
    EXPECT_EQ(node->value, i) << keys[i];
  }
  EXPECT_EQ(map.find(TavWString("AB")), map.end());
  // In-order walk visits the keys sorted by their units.
  std::vector<std::string> order;
  // Nodes are walked by pointer, with next() leading from one to its successor until end() is
  // reached.
  for (auto* n = map.begin(); n != map.end(); n = map.next(n)) order.push_back(utf8(n->key));
  EXPECT_EQ(order, (std::vector<std::string>{"Aa", "AaAa", "AaBB", "BB", "BBAa", "BBBB"}));
}

TEST(WString, AdoptedBufferBecomesTheStorage) {
  // The string takes ownership of this block and frees it later, so it must come from ::operator
  // new and must not be deleted here.
  uint16_t* buffer = static_cast<uint16_t*>(::operator new(8 * sizeof(uint16_t)));
  const uint16_t text[] = {'c', 'a', 'f', 0xE9};
  std::memcpy(buffer, text, sizeof text);
  TavWString s("old text");
  // The arguments are the capacity, 8 units, and the length, 4. The copied text carries no
  // terminator, so adopting has to write one at index 4.
  s.adoptBuffer(buffer, 8, 4);
  EXPECT_EQ(s.units(), buffer);
  EXPECT_EQ(s, TavWString("caf\xC3\xA9"));
  EXPECT_EQ(s.getHash(), hashString("caf\xC3\xA9"));
  s += "s and more text than the buffer holds";  // grows out of the adopted buffer
  EXPECT_EQ(s, TavWString("caf\xC3\xA9s and more text than the buffer holds"));

  AssertCapture capture;
  uint16_t* full = static_cast<uint16_t*>(::operator new(2 * sizeof(uint16_t)));
  s.adoptBuffer(full, 2, 2);  // no room for the terminator: refused, the buffer freed
  EXPECT_TRUE(capture.saw("adoptBuffer: no room for the terminator"));
  // The earlier text is gone as well: a refused buffer leaves an empty string, not the old
  // content.
  EXPECT_TRUE(s.isEmptyString());
}

TEST(WString, FixedEmptyIsReadOnlyAndCopiesAsNormalStrings) {
  TavWString fixed = TavWString::fixedEmpty();
  EXPECT_TRUE(fixed.isEmptyString());
  EXPECT_EQ(fixed.length(), 0u);
  EXPECT_EQ(fixed.getHash(), 0u);
  EXPECT_EQ(fixed, TavWString());
  TavWString copy(fixed);  // an ordinary string that can grow
  copy += "grown";
  EXPECT_EQ(copy, TavWString("grown"));
  {
    AssertCapture capture;
    fixed = TavWString("changed");  // refused: the shared unit is never written
    EXPECT_TRUE(capture.any());
  }
  EXPECT_TRUE(fixed.isEmptyString());
  // A second fixed string is fetched to look at the shared unit itself, in case the refused
  // assignment had reached it.
  EXPECT_EQ(TavWString::fixedEmpty().units()[0], 0);

  // Maps keyed by strings hold it in their sentinel: the end position's key is the empty string.
  TavMap<int, TavWString> map;
  EXPECT_TRUE(map.end()->key.isEmptyString());
  map.insert(1, TavWString("b"));
  map.insert(2, TavWString(""));
  // The sentinel's key equals the empty string, yet a lookup for "" has to return the inserted
  // node and not the end position.
  EXPECT_EQ(map.find(TavWString(""))->value, 2);
  EXPECT_EQ(map.find(TavWString("zz")), map.end());
}

TEST(WString, CallersBufferHoldsTheTextUntilReleased) {
  uint16_t buffer[6];
  const uint16_t text[] = {'a', 'b', 'c'};
  TavWString s("old");
  // The text is copied into the caller's 6 units, which stay the caller's property. Its length is
  // given because the array has no terminator.
  s.useBuffer(buffer, 6, text, 3);
  EXPECT_EQ(s.units(), buffer);
  EXPECT_EQ(s, TavWString("abc"));
  EXPECT_EQ(s.getHash(), hashString("abc"));
  // Five units and the terminator fill the 6 units exactly, so this is the longest text that still
  // fits.
  s = TavWString("xyz12");  // fits: written in place
  EXPECT_EQ(s.units(), buffer);
  EXPECT_EQ(s, TavWString("xyz12"));
  // After this the string no longer refers to the array, which is needed before a caller's buffer
  // goes away. The text is not carried over.
  s.releaseBuffer();
  EXPECT_TRUE(s.isEmptyString());
  EXPECT_NE(s.units(), buffer);
  s = TavWString("now longer than the buffer");
  EXPECT_EQ(s, TavWString("now longer than the buffer"));
}

TEST(WString, TextsAcrossTheLocalBufferLimitKeepTheirUnits) {
  // Short texts live inside the string, longer ones in a buffer of their own; every copy, move
  // and growth across that limit must keep the units, the terminator and the hash.
  const uint32_t limit = TavWString::kLocalUnits;
  std::u16string expected;
  TavWString grown;
  // Adding one unit per round passes through lengths just below, at and above the limit, both with
  // and without the terminator counted.
  for (uint32_t n = 0; n <= 2 * limit + 2; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(units(grown), expected);
    // The count is passed because the length under test is n, whatever the units are.
    const TavWString fresh(reinterpret_cast<const uint16_t*>(expected.data()), n);
    EXPECT_EQ(grown, fresh);
    EXPECT_EQ(grown.getHash(), fresh.getHash());
    EXPECT_EQ(grown.charAt(n), 0);

    TavWString copy(grown);
    EXPECT_EQ(units(copy), expected);
    TavWString moved(static_cast<TavWString&&>(copy));
    EXPECT_EQ(units(moved), expected);
    EXPECT_TRUE(copy.isEmptyString());
    copy += "z";  // the moved-from string is usable
    EXPECT_EQ(units(copy), u"z");

    // Assignments between short and long texts, both ways.
    for (const char* start : {"", "short", "a text well beyond the local buffer"}) {
      // The targets start empty, short and long, so each length of the grown text replaces both
      // kinds of storage.
      TavWString target(start);
      target = grown;
      EXPECT_EQ(units(target), expected);
      TavWString source(grown), other(start);
      other = static_cast<TavWString&&>(source);
      EXPECT_EQ(units(other), expected);
      EXPECT_EQ(other.getHash(), fresh.getHash());
      EXPECT_TRUE(source.isEmptyString());
      source = "again";
      EXPECT_EQ(units(source), u"again");
      // The longer text back over this one.
      other = TavWString(start);
      EXPECT_EQ(other, TavWString(start));
    }
    // Every third unit lies in the 0x4E00 range, three bytes in UTF-8: n = 3 gives 0x4E03, n = 4
    // gives "e". The hash comparison thus covers mixed text.
    const uint16_t unit = static_cast<uint16_t>(n % 3 ? 'a' + n : 0x4E00 + n);
    grown += TavWString(unit);
    expected.push_back(static_cast<char16_t>(unit));
  }
  grown.clear();
  EXPECT_TRUE(grown.isEmptyString());
  grown += "after clear";
  EXPECT_EQ(units(grown), u"after clear");
}

// Clearing the shared fixed empty string (a map's sentinel key) leaves it empty without growing
// its read-only unit.
TEST(WString, FixedEmptyStaysEmptyWhenCleared) {
  TavWString fixed = TavWString::fixedEmpty();
  fixed.clear();
  fixed.reverse();
  EXPECT_EQ(fixed.replace('a', 'b'), 0u);
  EXPECT_EQ(fixed.length(), 0u);
  EXPECT_EQ(fixed.getHash(), 0u);
  EXPECT_EQ(fixed, TavWString());
  EXPECT_EQ(TavWString::fixedEmpty().units()[0], 0);
}

// The hash is computed on demand: after every kind of change, a hash read (with the old one
// already cached) equals the hash of a freshly built equal string, and equality with that
// string holds whether the hashes are known or not.
TEST(WString, HashReadAfterEachChangeMatchesAFreshString) {
  struct Change {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*apply)(TavWString& s);
    const char16_t* expected;
  };
  // Static, so that a lambda without captures can name it.
  static uint16_t s_buffer[32];
  const Change changes[] = {
      {"assign UTF-8", [](TavWString& s) { s = "caf\xC3\xA9"; }, u"caf\u00E9"},
      {"assign units", [](TavWString& s) { s = reinterpret_cast<const uint16_t*>(u"units"); }, u"units"},
      {"assign count", [](TavWString& s) { s.assign(reinterpret_cast<const uint16_t*>(u"abcdef"), 3); }, u"abc"},
      {"copy", [](TavWString& s) { s = TavWString("copied"); }, u"copied"},
      {"move long", [](TavWString& s) { s = TavWString("a text longer than the local buffer"); },
       u"a text longer than the local buffer"},
      {"append string", [](TavWString& s) { s += TavWString("-tail"); }, u"start-tail"},
      {"append UTF-8", [](TavWString& s) { s += "\xF0\x9F\x98\x80"; }, u"start\U0001F600"},
      {"append float", [](TavWString& s) { s += 1.5f; }, u"start1.5"},
      {"append self", [](TavWString& s) { s += s; }, u"startstart"},
      {"replace", [](TavWString& s) { s.replace('t', 'T'); }, u"sTarT"},
      {"reverse", [](TavWString& s) { s.reverse(); }, u"trats"},
      {"clear", [](TavWString& s) { s.clear(); }, u""},
      {"substring into", [](TavWString& s) { TavWString("xxstartxx").substring(s, 2, 5); }, u"sta"},
      {"adopt buffer",
       [](TavWString& s) {
         uint16_t* b = static_cast<uint16_t*>(::operator new(8 * sizeof(uint16_t)));
         std::memcpy(b, u"own", 3 * sizeof(uint16_t));
         s.adoptBuffer(b, 8, 3);
       },
       u"own"},
      {"use buffer", [](TavWString& s) { s.useBuffer(s_buffer, 32, reinterpret_cast<const uint16_t*>(u"lent"), 4); },
       u"lent"},
      {"unit written by hand",
       [](TavWString& s) {
         s[0] = 'S';
         // A write through the index operator has to be followed by this call, or the hash cached
         // for "start" could remain in use.
         s.updateHash();
       },
       u"Start"},
      {"serial read",
       [](TavWString& s) {
         uint8_t bytes[64] = {};
         TavWString source("read back");
         SerialBuffer out(bytes, sizeof bytes, true);
         source.serialize(out);
         // A second SerialBuffer over the same bytes starts reading at the beginning, where the
         // first one started writing.
         SerialBuffer in(bytes, sizeof bytes, false);
         s.serialize(in);
       },
       u"read back"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    TavWString s("start");
    ASSERT_EQ(s.getHash(), hashString("start"));  // the old hash is cached before the change
    c.apply(s);
    const TavWString fresh(c.expected);
    EXPECT_EQ(units(s), std::u16string(c.expected));
    // This must stay ahead of the getHash() calls below, since they fill the cache and equality
    // would then be tested with known hashes only.
    EXPECT_EQ(s, fresh) << "equality before either hash is read";
    // The expected value is computed from the UTF-8 bytes, so it does not depend on any cached
    // hash.
    EXPECT_EQ(s.getHash(), hashString(utf8(fresh).c_str()));
    EXPECT_EQ(s.getHash(), fresh.getHash());
    EXPECT_EQ(s, fresh) << "equality with both hashes known";
    EXPECT_NE(s, TavWString("other")) << "the cached hash still tells unequal strings apart";
    // A copy takes the known hash with it, and stays right after its own change.
    TavWString copy(s);
    // The copied hash belongs to the text without "!", so the append has to invalidate it in the
    // copy.
    copy += "!";
    EXPECT_EQ(copy.getHash(), TavWString((utf8(fresh) + "!").c_str()).getHash());
    // Runs for every case, so it also has to work on a string that never borrowed a buffer.
    s.releaseBuffer();
  }
}

// Several threads may read the hash of a string that nobody changes (ThreadSanitizer checks the
// cache's fill).
TEST(WString, HashReadFromSeveralThreadsAgrees) {
  for (int round = 0; round < 20; ++round) {
    // A new string is made each round, because once its hash is cached there is no fill left to
    // race on.
    TavWString shared("Interface/MainMenu/ButtonPlay");
    shared += TavWString::fromInt(round);  // stale: the first reader fills the cache
    // Computed without getHash() on the shared string, which would fill the cache before the
    // readers start.
    const uint32_t expected = hashString(utf8(shared).c_str());
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
      readers.emplace_back([&shared, &wrong, expected] {
        if (shared.getHash() != expected || hashWString(shared) != expected) ++wrong;
      });
    }
    // All readers must finish before the counter is read and before the string and counter they
    // refer to go out of scope.
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong.load(), 0);
  }
}

TEST(WString, PrefixAndSuffix) {
  // Comparison respects case unless startsWith is given false as its second argument. The table
  // has no such column for endsWith, so ".PNG" does not match ".png".
  struct {
    const char* text;
    const char* part;
    bool starts;
    bool startsIgnoringCase;
    bool ends;
  } cases[] = {
      {"/data/ui/a.png", "/data/", true, true, false},
      {"/data/ui/a.png", "/DATA/", false, true, false},
      {"/data/ui/a.png", ".png", false, false, true},
      {"/data/ui/a.png", ".PNG", false, false, false},
      {"/data/ui/a.png", "/data/ui/a.png", true, true, true},
      {"/data", "/data/", false, false, false},  // longer than the text
      {"abc", "", true, true, true},             // an empty part always matches
      {"", "", true, true, true},
      {"", "a", false, false, false},
  };
  for (const auto& c : cases) {
    const TavWString text(c.text), part(c.part);
    EXPECT_EQ(text.startsWith(part), c.starts) << c.text << " / " << c.part;
    EXPECT_EQ(text.startsWith(part, false), c.startsIgnoringCase) << c.text << " / " << c.part;
    EXPECT_EQ(text.endsWith(part), c.ends) << c.text << " / " << c.part;
  }
}
