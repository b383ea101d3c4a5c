#include "engine/graphics/font/WideText.h"

namespace {
constexpr uint32_t kReplacement = 0xFFFD;
constexpr uint32_t kBlock = 8;  // units checked for surrogates at a time
bool isSurrogate(uint32_t unit) { return unit - 0xD800u < 0x800u; }
bool isHighSurrogate(uint32_t unit) { return unit - 0xD800u < 0x400u; }
bool isLowSurrogate(uint32_t unit) { return unit - 0xDC00u < 0x400u; }
}  // namespace

// The result never has more characters than the text has units: the string is sized once, filled
// through its buffer and cut to the characters written. Blocks of units without a surrogate (all
// of most text) are widened as they stand, a loop the compiler turns into vector code.
std::wstring toWideText(const TavWString& text) {
  const uint16_t* units = text.units();
  const uint32_t count = text.isEmptyString() ? 0 : text.length();
  std::wstring wide(count, L'\0');
  if (count == 0) return wide;
  wchar_t* out = &wide[0];
  size_t n = 0;
  uint32_t i = 0;
  while (i < count) {
    if (count - i >= kBlock) {
      uint32_t surrogates = 0;
      for (uint32_t k = 0; k < kBlock; ++k) surrogates |= isSurrogate(units[i + k]) ? 1u : 0u;
      if (!surrogates) {
        for (uint32_t k = 0; k < kBlock; ++k) out[n + k] = static_cast<wchar_t>(units[i + k]);
        n += kBlock;
        i += kBlock;
        continue;
      }
    }
    const uint32_t unit = units[i++];
    if (!isSurrogate(unit)) {
      out[n++] = static_cast<wchar_t>(unit);
    } else if (isHighSurrogate(unit) && i < count && isLowSurrogate(units[i])) {
      const uint32_t low = units[i++];
      out[n++] = static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else {
      out[n++] = static_cast<wchar_t>(kReplacement);
    }
  }
  wide.resize(n);
  return wide;
}
