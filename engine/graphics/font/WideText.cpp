#include "engine/graphics/font/WideText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/text/Utf.h"

namespace {
constexpr uint32_t kReplacement = 0xFFFD;

#if defined(__SSE2__)
constexpr uint32_t kBlock = 8;  // units widened at a time

// Widens eight units to out when none of them is a surrogate (true); otherwise writes nothing.
bool widenPlainBlock(const uint16_t* units, wchar_t* out) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  // unit - 0xD800 < 0x800 as unsigned 16-bit values: flipping the top bit turns it into a
  // signed comparison, the only kind SSE2 has.
  const __m128i offset = _mm_xor_si128(_mm_sub_epi16(v, _mm_set1_epi16(static_cast<short>(0xD800))),
                                       _mm_set1_epi16(static_cast<short>(0x8000)));
  const __m128i surrogates = _mm_cmplt_epi16(offset, _mm_set1_epi16(static_cast<short>(0x8800)));
  if (_mm_movemask_epi8(surrogates) != 0) return false;
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(v, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(v, zero));
  return true;
}
#endif
}  // namespace

// The result never has more characters than the text has units: the string is sized once, filled
// through its buffer and cut to the characters written. Blocks of units without a surrogate (all
// of most text) are widened eight at a time.
std::wstring toWideText(const TavWString& text) {
  const uint16_t* units = text.units();
  const uint32_t count = text.isEmptyString() ? 0 : text.length();
  std::wstring wide(count, L'\0');
  if (count == 0) return wide;
  wchar_t* out = &wide[0];
  size_t n = 0;
  uint32_t i = 0;
  while (i < count) {
#if defined(__SSE2__)
    if (count - i >= kBlock && widenPlainBlock(units + i, out + n)) {
      n += kBlock;
      i += kBlock;
      continue;
    }
#endif
    const uint32_t unit = units[i++];
    if (!isSurrogate(unit)) {
      out[n++] = static_cast<wchar_t>(unit);
    } else if (isHighSurrogate(unit) && i < count && isLowSurrogate(units[i])) {
      const uint32_t low = units[i++];
      out[n++] = static_cast<wchar_t>(combineSurrogates(unit, low));
    } else {
      out[n++] = static_cast<wchar_t>(kReplacement);
    }
  }
  wide.resize(n);
  return wide;
}
