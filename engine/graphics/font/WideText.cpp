#include "engine/graphics/font/WideText.h"

namespace {
constexpr uint32_t kReplacement = 0xFFFD;
bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
}  // namespace

std::wstring toWideText(const TavWString& text) {
  std::wstring wide;
  const uint16_t* units = text.units();
  const uint32_t count = text.isEmptyString() ? 0 : text.length();
  wide.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t unit = units[i];
    if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      const uint32_t low = units[++i];
      wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      wide.push_back(static_cast<wchar_t>(kReplacement));
    } else {
      wide.push_back(static_cast<wchar_t>(unit));
    }
  }
  return wide;
}
