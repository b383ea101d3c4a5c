/*
 * Stateless helpers for C strings, 16-bit strings and raw memory. The attribute parsers are
 * layered: the text entry points measure their argument once and pass a [begin, end) range to
 * parseIntRange or parseFloatRange, so the vector and colour parsers can cut a text at its commas
 * without copying it. The boolean and list lookups rest on stringCompare.
 */
#include "engine/core/text/StringUtil.h"

#include <cstring>

#include "engine/core/math/Colour.h"
#include "engine/core/object/Assert.h"

size_t stringLength(const char* text) {
  if (!text) {
    TAV_ASSERT_MSG(false, "NULL string passed to stringLength");
    return 0;
  }
  return std::strlen(text);
}

char* stringCopy(char* destination, const char* source, size_t max) {
  if (!destination) {
    TAV_ASSERT_MSG(false, "NULL destination string passed to stringCopy");
    return destination;
  }
  if (!source) {
    TAV_ASSERT_MSG(false, "NULL source string passed to stringCopy");
    return destination;
  }
  size_t i = 0;
  for (; i < max && source[i]; ++i) destination[i] = source[i];
  // i carries on from the copy, so "abc" with max 5 gets zeros at indexes 3, 4 and 5. A source of
  // max or more characters is cut and still terminated at index max.
  for (; i <= max; ++i) destination[i] = 0;
  return destination;
}

int32_t stringCompare(const char* a, const char* b) {
  if (!a || !b) {
    TAV_ASSERT_MSG(false, "NULL source string passed to stringCompare");
    return a == b ? 0 : (a ? 1 : -1);
  }
  if (a == b) return 0;
  for (;; ++a, ++b) {
    // The cast fixes the signedness, since plain char is unsigned on some platforms: byte 0xE9
    // becomes -23 and sorts before 'A'.
    signed char ca = static_cast<signed char>(*a);
    signed char cb = static_cast<signed char>(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int32_t stringNCompare(const char* a, const char* b, size_t n) {
  if (!a || !b) {
    TAV_ASSERT_MSG(false, "NULL source string passed to stringNCompare");
    return a == b ? 0 : (a ? 1 : -1);
  }
  if (a == b) return 0;
  for (size_t i = 0; i < n; ++i) {
    signed char ca = static_cast<signed char>(a[i]);
    signed char cb = static_cast<signed char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int32_t parseIntRange(const char* p, const char* end, bool allowPlus) {
  // Checked before the first read, so an empty range, such as the field after a trailing comma, is
  // not dereferenced.
  if (p >= end) return 0;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  } else if (*p == '+') {
    if (!allowPlus) return 0;
    ++p;
  }
  // Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967297" gives 1, and
  // "-2147483648" negates 2147483648 to itself, which converts to the lowest int32_t.
  uint32_t value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

float parseFloatRange(const char* begin, const char* end, bool allowPlus) {
  if (begin >= end) return 0.0f;
  float value = static_cast<float>(parseIntRange(begin, end, allowPlus));
  // The sign comes from the text and not from value, because "-0.5" has the integer part 0 and
  // would otherwise add its fraction. "-1.25" steps through about -1, -1.2 and -1.25.
  bool negative = *begin == '-';
  const char* p = begin;
  if (*p == '-' || *p == '+') ++p;
  while (p < end && *p != '.') ++p;
  if (p >= end) return value;
  ++p;
  // The power of ten is kept exactly in a double; each step is rounded to float.
  double power = 1.0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    power *= 10.0;
    float step = static_cast<float>(*p - '0') / static_cast<float>(power);
    value = negative ? value - step : value + step;
  }
  return value;
}

int32_t stringToInt(const char* text) {
  if (!text) return 0;
  return parseIntRange(text, text + std::strlen(text), true);
}

float stringToFloat(const char* text) {
  if (!text) return 0.0f;
  return parseFloatRange(text, text + std::strlen(text), true);
}

TavVector2D stringToVector2D(const char* text) {
  if (!text) return TavVector2D();
  const char* end = text + std::strlen(text);
  // The first half must end at the comma, because parseFloatRange looks for a "." up to the end of
  // its range: over the whole of "1,2.5" it would return 1.5 for x.
  const char* comma = static_cast<const char*>(std::memchr(text, ',', static_cast<size_t>(end - text)));
  if (!comma) {
    float v = parseFloatRange(text, end, true);
    return TavVector2D(v, v);
  }
  return TavVector2D(parseFloatRange(text, comma, true), parseFloatRange(comma + 1, end, true));
}

TavColour stringToColour(const char* text) {
  if (!text) return TavColour(0, 0, 0, 255);
  const char* end = text + std::strlen(text);
  // Up to four comma-separated fields; each value keeps its low 8 bits.
  int32_t values[4] = {0, 0, 0, 255};
  size_t fields = 0;
  const char* p = text;
  while (fields < 4) {
    const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
    const char* fieldEnd = comma ? comma : end;
    // A field without digits stores 0 over the preset, so "1,2,3," has alpha 0 while "1,2,3" keeps
    // 255. Text after a fourth field is not read.
    values[fields++] = parseIntRange(p, fieldEnd, true);
    if (!comma) break;
    p = comma + 1;
  }
  if (fields == 1) {
    return TavColour(static_cast<uint32_t>(values[0]), static_cast<uint32_t>(values[0]),
                     static_cast<uint32_t>(values[0]), 255);
  }
  // With two fields the missing blue is 0.
  return TavColour(static_cast<uint32_t>(values[0]), static_cast<uint32_t>(values[1]),
                   static_cast<uint32_t>(values[2]), static_cast<uint32_t>(values[3]));
}

bool stringToBool(const char* text) {
  if (!text) {
    TAV_ASSERT_MSG(false, "NULL source string passed to stringCompare");
    return false;
  }
  return stringCompare(text, "true") == 0 || stringCompare(text, "1") == 0;
}

int32_t stringListIndex(const char* text, const char* const* list, int32_t defaultIndex) {
  if (!text || !list) return defaultIndex;
  // The null entry is the only end mark, so a list without one would be read past its end. Among
  // equal entries the lowest index wins.
  for (int32_t i = 0; list[i]; ++i) {
    if (stringCompare(text, list[i]) == 0) return i;
  }
  return defaultIndex;
}

int32_t stringFind(const char* needle, const char* haystack, int32_t start, int32_t count,
                   bool caseSensitive) {
  if (!needle || !haystack) {
    TAV_ASSERT_MSG(false, "NULL source string passed to stringFind");
    return -1;
  }
  if (start < 0) start = 0;
  size_t length = std::strlen(haystack);
  size_t needleLength = std::strlen(needle);
  size_t from = static_cast<size_t>(start);
  size_t rangeEnd = length;
  // The whole needle must lie inside the window: in "abcd" with start 1 and count 2 the window
  // ends at 3, so "bc" is found at 1 but "cd" is not found.
  if (count >= 0 && from + static_cast<size_t>(count) < rangeEnd) rangeEnd = from + static_cast<size_t>(count);
  for (size_t p = from; p + needleLength <= rangeEnd; ++p) {
    size_t i = 0;
    for (; i < needleLength; ++i) {
      char a = haystack[p + i];
      char b = needle[i];
      if (a != b && (caseSensitive || charToLower(a) != charToLower(b))) break;
    }
    if (i == needleLength) return static_cast<int32_t>(p);
  }
  return -1;
}

size_t wStringLength(const uint16_t* text) {
  if (!text) {
    TAV_ASSERT_MSG(false, "NULL string passed to wStringLength");
    return 0;
  }
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

uint16_t* wStringCopy(uint16_t* destination, const uint16_t* source, size_t max) {
  if (!destination || !source) {
    TAV_ASSERT_MSG(false, "NULL string passed to wStringLength");
    return destination;
  }
  size_t n = 0;
  while (n < max && source[n]) {
    destination[n] = source[n];
    ++n;
  }
  // Unlike stringCopy this writes a single terminator and leaves the rest of the buffer as it was.
  // It can land at index max, so the destination needs max + 1 units.
  destination[n] = 0;
  return destination;
}

void* memoryCopy(void* destination, const void* source, size_t n) {
  if (!destination) {
    TAV_ASSERT_MSG(false, "NULL destination buffer passed to memoryCopy");
    return destination;
  }
  if (!source) {
    TAV_ASSERT_MSG(false, "NULL source buffer passed to memoryCopy");
    return destination;
  }
  if (n) std::memcpy(destination, source, n);
  return destination;
}

void* memorySet(void* destination, int32_t value, size_t n) {
  if (!destination) {
    TAV_ASSERT_MSG(false, "NULL destination buffer passed to memorySet");
    return destination;
  }
  if (n) std::memset(destination, value & 0xFF, n);
  return destination;
}
