/*
 * Converts text between UTF-8 and UTF-16 and computes the lengths and the hash that go with it.
 * Decoding rests on utf8DecodeQuiet, which turns one sequence into a code point, and encoding to
 * UTF-8 goes through encodeRaw. Malformed bytes do not stop a conversion: they become the
 * replacement character and the walk moves on. Output buffers come from the caller without a size,
 * so each length function must follow exactly the same rules as its conversion. Nothing is kept
 * between calls.
 */
#include "engine/core/Utf.h"

#include <cstring>

#include "engine/core/Assert.h"

namespace {

// Indexed by the high nibble of the lead byte; 0 (not a lead byte) counts as 1.
constexpr uint8_t kSequenceLength[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 3, 4};

inline bool isContinuation(uint8_t byte) { return (byte & 0xC0u) == 0x80u; }

void logMalformed(uint8_t byte) {
  logMessage("Bad UTF-8 input: byte 0x%02X replaced by U+FFFD", static_cast<unsigned>(byte));
}

// Writes the UTF-8 bytes of a code point (already known to be at most 0x10FFFF).
inline size_t encodeRaw(uint32_t cp, char* out) {
  if (cp < 0x80u) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800u) {
    out[0] = static_cast<char>(0xC0u | ((cp >> 6) & 0x1Fu));
    out[1] = static_cast<char>(0x80u | (cp & 0x3Fu));
    return 2;
  }
  if (cp < 0x10000u) {
    out[0] = static_cast<char>(0xE0u | ((cp >> 12) & 0x0Fu));
    out[1] = static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu));
    out[2] = static_cast<char>(0x80u | (cp & 0x3Fu));
    return 3;
  }
  out[0] = static_cast<char>(0xF0u | ((cp >> 18) & 0x07u));
  out[1] = static_cast<char>(0x80u | ((cp >> 12) & 0x3Fu));
  out[2] = static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu));
  out[3] = static_cast<char>(0x80u | (cp & 0x3Fu));
  return 4;
}

// Walks count UTF-16 units as code points: a high surrogate followed by a low one is one code
// point; any other unit (a lone surrogate included) stands for itself.
template <typename F>
inline void forEachCodePoint(const uint16_t* units, size_t count, F&& visit) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t u = units[i];
    // The bound is tested before units[i + 1] is read, so a high surrogate in the last place is
    // visited alone.
    if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      visit(combineSurrogates(u, units[i + 1]));
      ++i;
    } else {
      visit(u);
    }
  }
}

}  // namespace

// Looks at the lead byte only and checks nothing after it. A stray continuation byte gives 1, so a
// caller stepping by the result always advances.
size_t utf8SequenceLength(const char* bytes) {
  uint8_t n = kSequenceLength[static_cast<uint8_t>(bytes[0]) >> 4];
  return n ? n : 1;
}

size_t utf8SequenceLength(const char* bytes, size_t available) {
  if (available == 0) return 0;
  size_t n = utf8SequenceLength(bytes);
  return n < available ? n : available;
}

// Reports malformed input through the flag instead of logging, so callers can measure silently or
// sum up many errors in one message. consumed is 0 only when nothing is available.
uint32_t utf8DecodeQuiet(const char* bytes, size_t available, size_t& consumed, bool& malformed) {
  malformed = false;
  if (available == 0) {
    consumed = 0;
    return 0;
  }
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes);
  uint8_t b0 = b[0];
  if (b0 < 0x80u) {
    consumed = 1;
    return b0;
  }
  size_t need;
  uint32_t cp;
  if (b0 >= 0xC0u && b0 <= 0xDFu) {
    need = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0u && b0 <= 0xEFu) {
    need = 3;
    cp = b0 & 0x0Fu;
  } else if (b0 >= 0xF0u && b0 <= 0xF7u) {
    need = 4;
    cp = b0 & 0x07u;
  } else {
    // A continuation byte or 0xF8..0xFF cannot start a sequence.
    malformed = true;
    consumed = 1;
    return kUtfReplacement;
  }
  // A cut sequence gives up its lead byte alone, so the bytes left are decoded again: E2 82 at the
  // end yields two replacements.
  if (available < need) {
    malformed = true;
    consumed = 1;
    return kUtfReplacement;
  }
  for (size_t i = 1; i < need; ++i) {
    if (!isContinuation(b[i])) {
      // The lead byte alone is bad; the byte that broke the sequence is decoded on its own.
      malformed = true;
      consumed = 1;
      return kUtfReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b[i] & 0x3Fu);
  }
  // Four bytes can carry more than Unicode allows: F4 90 80 80 gives 0x110000. The sequence is
  // well formed, so it is consumed whole and yields one replacement.
  if (cp > 0x10FFFFu) {
    malformed = true;
    consumed = need;
    return kUtfReplacement;
  }
  consumed = need;
  return cp;
}

uint32_t utf8Decode(const char* bytes, size_t available, size_t& consumed) {
  bool malformed;
  uint32_t cp = utf8DecodeQuiet(bytes, available, consumed, malformed);
  if (malformed) logMalformed(static_cast<uint8_t>(bytes[0]));
  return cp;
}

uint32_t utf8Decode(const char* bytes, size_t& consumed) {
  // strnlen stops at the terminator, so a cut sequence is seen as cut.
  size_t available = strnlen(bytes, 4);
  // The terminator counts as one consumed byte here, whereas the form with a length consumes 0 on
  // empty input.
  if (available == 0) {
    consumed = 1;
    return 0;
  }
  return utf8Decode(bytes, available, consumed);
}

void utf16Encode(uint32_t codePoint, uint16_t* units, size_t& count) {
  if (codePoint > 0x10FFFFu) codePoint = kUtfReplacement;
  if (codePoint >= 0x10000u) {
    // The 20 bits left after the subtraction are split in half: 0x1F600 leaves 0xF600, giving
    // 0xD83D and 0xDE00.
    uint32_t v = codePoint - 0x10000u;
    units[0] = static_cast<uint16_t>(0xD800u | ((v >> 10) & 0x3FFu));
    units[1] = static_cast<uint16_t>(0xDC00u | (v & 0x3FFu));
    count = 2;
  } else {
    units[0] = static_cast<uint16_t>(codePoint);
    count = 1;
  }
}

// Half a surrogate pair counts as 3, yet the joined pair takes 4 bytes, so whole strings need
// utf8LengthOfUnits.
size_t utf8EncodedLength(uint16_t unit) {
  if (unit < 0x80u) return 1;
  if (unit < 0x800u) return 2;
  return 3;
}

// Needs room for 4 bytes, terminator included.
size_t utf8Encode(uint16_t unit, char* bytes) {
  size_t n = encodeRaw(unit, bytes);
  bytes[n] = 0;
  return n;
}

// Needs room for 5 bytes, terminator included.
size_t utf8EncodeCodePoint(uint32_t codePoint, char* bytes) {
  if (codePoint > 0x10FFFFu) codePoint = kUtfReplacement;
  size_t n = encodeRaw(codePoint, bytes);
  bytes[n] = 0;
  return n;
}

size_t utf8LengthOfUnits(const uint16_t* units, size_t count) {
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t u = units[i];
    if (u < 0x80u) {
      total += 1;
    } else if (u < 0x800u) {
      total += 2;
    } else if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      total += 4;
      ++i;
    } else {
      total += 3;
    }
  }
  return total;
}

// Writes no terminator; out must hold utf8LengthOfUnits bytes for the same units.
size_t utf16ToUtf8(const uint16_t* units, size_t count, char* out) {
  size_t written = 0;
  forEachCodePoint(units, count, [&](uint32_t cp) { written += encodeRaw(cp, out + written); });
  return written;
}

size_t utf16LengthOfUtf8(const char* bytes, size_t length) {
  size_t units = 0;
  size_t pos = 0;
  while (pos < length) {
    uint8_t b = static_cast<uint8_t>(bytes[pos]);
    if (b < 0x80u) {
      ++pos;
      ++units;
      continue;
    }
    size_t consumed;
    bool malformed;
    uint32_t cp = utf8DecodeQuiet(bytes + pos, length - pos, consumed, malformed);
    pos += consumed;
    // A replacement counts as one unit, just as utf8ToUtf16 writes it.
    units += cp >= 0x10000u ? 2 : 1;
  }
  return units;
}

size_t utf8ToUtf16(const char* bytes, size_t length, uint16_t* out) {
  size_t written = 0;
  size_t pos = 0;
  size_t bad = 0;
  size_t firstBad = 0;
  while (pos < length) {
    uint8_t b = static_cast<uint8_t>(bytes[pos]);
    if (b < 0x80u) {
      out[written++] = b;
      ++pos;
      continue;
    }
    size_t consumed;
    bool malformed;
    uint32_t cp = utf8DecodeQuiet(bytes + pos, length - pos, consumed, malformed);
    if (malformed) {
      if (bad == 0) firstBad = pos;
      ++bad;
    }
    size_t n;
    utf16Encode(cp, out + written, n);
    written += n;
    pos += consumed;
  }
  // One message covers the whole call, however many sequences were bad.
  if (bad) {
    logMessage("Bad UTF-8 input: %zu malformed sequence(s) replaced by U+FFFD, first at byte %zu",
               bad, firstBad);
  }
  return written;
}

uint32_t hashUtf16AsUtf8(const uint16_t* units, size_t count) {
  uint32_t h = 0;
  forEachCodePoint(units, count, [&](uint32_t cp) {
    char buf[4];
    size_t n = encodeRaw(cp, buf);
    for (size_t i = 0; i < n; ++i) {
      // Bytes from 0x80 up are sign-extended, whatever the platform's char is: 0xC3 adds -61,
      // modulo 2^32. Changing this would change the hash of all non-ASCII text.
      h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(buf[i])));
    }
  });
  return h;
}
