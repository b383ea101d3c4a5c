#include "engine/core/text/Utf.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/object/Assert.h"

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
    if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      visit(combineSurrogates(u, units[i + 1]));
      ++i;
    } else {
      visit(u);
    }
  }
}

}  // namespace

size_t utf8SequenceLength(const char* bytes) {
  uint8_t n = kSequenceLength[static_cast<uint8_t>(bytes[0]) >> 4];
  return n ? n : 1;
}

size_t utf8SequenceLength(const char* bytes, size_t available) {
  if (available == 0) return 0;
  size_t n = utf8SequenceLength(bytes);
  return n < available ? n : available;
}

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
    cp = (cp << 6) | (b[i] & 0x3Fu);
  }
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
  if (available == 0) {
    consumed = 1;
    return 0;
  }
  return utf8Decode(bytes, available, consumed);
}

void utf16Encode(uint32_t codePoint, uint16_t* units, size_t& count) {
  if (codePoint > 0x10FFFFu) codePoint = kUtfReplacement;
  if (codePoint >= 0x10000u) {
    uint32_t v = codePoint - 0x10000u;
    units[0] = static_cast<uint16_t>(0xD800u | ((v >> 10) & 0x3FFu));
    units[1] = static_cast<uint16_t>(0xDC00u | (v & 0x3FFu));
    count = 2;
  } else {
    units[0] = static_cast<uint16_t>(codePoint);
    count = 1;
  }
}

size_t utf8EncodedLength(uint16_t unit) {
  if (unit < 0x80u) return 1;
  if (unit < 0x800u) return 2;
  return 3;
}

size_t utf8Encode(uint16_t unit, char* bytes) {
  size_t n = encodeRaw(unit, bytes);
  bytes[n] = 0;
  return n;
}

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
  if (bad) {
    logMessage("Bad UTF-8 input: %zu malformed sequence(s) replaced by U+FFFD, first at byte %zu",
               bad, firstBad);
  }
  return written;
}

namespace {

// Powers of 31 modulo 2^32: eight plain ASCII units fold into the hash in one step,
// h * 31^8 + u0 * 31^7 + ... + u7, which is the byte-at-a-time recurrence unrolled and leaves
// the eight products free of one another.
constexpr uint32_t power31(int n) { return n == 0 ? 1u : 31u * power31(n - 1); }

// The 16-bit halves of the weight 31^(15 - k) of unit k in a block of sixteen: low half as a
// signed 16-bit value, high half taking the difference, so that u * weight equals
// u * low + 65536 * u * high modulo 2^32.
constexpr int16_t weightLow(int k) { return static_cast<int16_t>(power31(15 - k) & 0xFFFFu); }
constexpr int16_t weightHigh(int k) {
  return static_cast<int16_t>(((power31(15 - k) - static_cast<uint32_t>(static_cast<int32_t>(weightLow(k)))) >> 16) &
                              0xFFFFu);
}

// Hashes units from the start while they are plain ASCII, sixteen (SSE2) or eight at a time;
// returns how many it took. With stopAtZero a block holding a 0 unit is left to the caller.
template <bool stopAtZero>
inline size_t hashAsciiBlocks(const uint16_t* units, size_t count, uint32_t& hash) {
  uint32_t h = hash;
  size_t i = 0;
#if defined(__SSE2__)
  alignas(16) static const int16_t kLow[16] = {
      weightLow(0), weightLow(1), weightLow(2),  weightLow(3),  weightLow(4),  weightLow(5),  weightLow(6),  weightLow(7),
      weightLow(8), weightLow(9), weightLow(10), weightLow(11), weightLow(12), weightLow(13), weightLow(14), weightLow(15)};
  alignas(16) static const int16_t kHighHalf[16] = {
      weightHigh(0),  weightHigh(1),  weightHigh(2),  weightHigh(3),  weightHigh(4),  weightHigh(5),
      weightHigh(6),  weightHigh(7),  weightHigh(8),  weightHigh(9),  weightHigh(10), weightHigh(11),
      weightHigh(12), weightHigh(13), weightHigh(14), weightHigh(15)};
  const __m128i lowA = _mm_load_si128(reinterpret_cast<const __m128i*>(kLow));
  const __m128i lowB = _mm_load_si128(reinterpret_cast<const __m128i*>(kLow + 8));
  const __m128i highA = _mm_load_si128(reinterpret_cast<const __m128i*>(kHighHalf));
  const __m128i highB = _mm_load_si128(reinterpret_cast<const __m128i*>(kHighHalf + 8));
  const __m128i nonAscii = _mm_set1_epi16(static_cast<int16_t>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), nonAscii), zero)) != 0xFFFF) break;
    if (stopAtZero && _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero))) != 0) break;
    // Units below 0x80 times 16-bit halves: the pairwise sums stay far inside 32 bits.
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(a, lowA), _mm_madd_epi16(b, lowB));
    const __m128i high = _mm_add_epi32(_mm_madd_epi16(a, highA), _mm_madd_epi16(b, highB));
    __m128i sum = _mm_add_epi32(low, _mm_slli_epi32(high, 16));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    h = h * power31(16) + static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
  }
#endif
  constexpr uint64_t kHigh = 0xFF80FF80FF80FF80ull;
  constexpr uint64_t kOnes = 0x0001000100010001ull;
  constexpr uint64_t kSign = 0x8000800080008000ull;
  for (; i + 8 <= count; i += 8) {
    uint64_t lo, hi;
    std::memcpy(&lo, units + i, 8);
    std::memcpy(&hi, units + i + 4, 8);
    if (((lo | hi) & kHigh) != 0) break;
    // Every unit is below 0x80 here, so a lane's borrow marks exactly a 0 unit.
    if (stopAtZero && ((((lo - kOnes) & ~lo) | ((hi - kOnes) & ~hi)) & kSign) != 0) break;
    const uint16_t* u = units + i;
    h = h * power31(8) + u[0] * power31(7) + u[1] * power31(6) + u[2] * power31(5) + u[3] * power31(4) +
        u[4] * power31(3) + u[5] * power31(2) + u[6] * 31u + u[7];
  }
  hash = h;
  return i;
}

// The UTF-8 bytes of one code point above 0x7F folded into the hash in one step: the bytes of
// a sequence are h * 31^n + b0 * 31^(n-1) + ... (each byte a signed char, as hashString takes
// it; every byte here is 0x80 or above, so it counts as byte - 256).
inline uint32_t hashCodePoint(uint32_t h, uint32_t cp) {
  if (cp < 0x800u) {
    const uint32_t b0 = (0xC0u | (cp >> 6)) - 256u, b1 = (0x80u | (cp & 0x3Fu)) - 256u;
    return h * power31(2) + b0 * 31u + b1;
  }
  if (cp < 0x10000u) {
    const uint32_t b0 = (0xE0u | (cp >> 12)) - 256u, b1 = (0x80u | ((cp >> 6) & 0x3Fu)) - 256u,
                   b2 = (0x80u | (cp & 0x3Fu)) - 256u;
    return h * power31(3) + b0 * power31(2) + b1 * 31u + b2;
  }
  const uint32_t b0 = (0xF0u | (cp >> 18)) - 256u, b1 = (0x80u | ((cp >> 12) & 0x3Fu)) - 256u,
                 b2 = (0x80u | ((cp >> 6) & 0x3Fu)) - 256u, b3 = (0x80u | (cp & 0x3Fu)) - 256u;
  return h * power31(4) + b0 * power31(3) + b1 * power31(2) + b2 * 31u + b3;
}

template <bool stopAtZero>
uint32_t hashUnitsAsUtf8(const uint16_t* units, size_t count) {
  uint32_t h = 0;
  size_t i = 0;
  while (i < count) {
    i += hashAsciiBlocks<stopAtZero>(units + i, count - i, h);
    // Up to eight units (or the rest) four ASCII units or one code point at a time.
    const size_t stop = i + 8 < count ? i + 8 : count;
    while (i < stop) {
      if (i + 4 <= count) {
        uint64_t four;
        std::memcpy(&four, units + i, 8);
        if ((four & 0xFF80FF80FF80FF80ull) == 0 &&
            (!stopAtZero || (((four - 0x0001000100010001ull) & ~four) & 0x8000800080008000ull) == 0)) {
          const uint16_t* q = units + i;
          h = h * power31(4) + q[0] * power31(3) + q[1] * power31(2) + q[2] * 31u + q[3];
          i += 4;
          continue;
        }
      }
      const uint32_t u = units[i];
      if (u < 0x80u) {
        if (stopAtZero && u == 0) return h;
        h = h * 31u + u;
        ++i;
        continue;
      }
      uint32_t cp = u;
      if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(units[i + 1])) {
        cp = combineSurrogates(u, units[i + 1]);
        ++i;
      }
      ++i;
      h = hashCodePoint(h, cp);
    }
  }
  return h;
}

}  // namespace

uint32_t hashUtf16AsUtf8(const uint16_t* units, size_t count) { return hashUnitsAsUtf8<false>(units, count); }

uint32_t hashUtf16AsUtf8UpToZero(const uint16_t* units, size_t count) {
  return hashUnitsAsUtf8<true>(units, count);
}
