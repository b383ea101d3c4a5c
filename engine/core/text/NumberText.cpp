// Number text: the engine's own formatting and parsing of TavWString numbers.
#include <cmath>
#include <cstdint>

#include "engine/core/text/TavWString.h"

namespace {

// Writes the decimal digits of value, most significant first, into the end of buffer; returns
// the first digit's position.
char* decimalDigits(uint32_t value, char* end) {
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10u);
    value /= 10u;
  } while (value);
  return p;
}

TavWString asciiString(const char* begin, const char* end) {
  uint16_t units[48];
  uint32_t n = 0;
  for (const char* p = begin; p < end && n < 48; ++p) units[n++] = static_cast<uint8_t>(*p);
  return TavWString(units, n);
}

// The digit pairs "00" to "99", two characters each.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kDigitPairs;

// Writes the decimal digits of value as UTF-16 units into the end of buffer, two at a time;
// returns the first digit's position.
uint16_t* decimalUnits(uint32_t value, uint16_t* end) {
  uint16_t* p = end;
  while (value >= 100u) {
    const uint32_t pair = (value % 100u) * 2u;
    value /= 100u;
    *--p = static_cast<uint16_t>(kDigitPairs.text[pair + 1]);
    *--p = static_cast<uint16_t>(kDigitPairs.text[pair]);
  }
  if (value >= 10u) {
    *--p = static_cast<uint16_t>(kDigitPairs.text[value * 2u + 1]);
    *--p = static_cast<uint16_t>(kDigitPairs.text[value * 2u]);
  } else {
    *--p = static_cast<uint16_t>('0' + value);
  }
  return p;
}

int hexDigit(uint16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads an integer from the len units of text: a leading '-' negates (a leading '+' is skipped
// only where plusSign is set), base 16 skips a "0x" after the sign, and the digits run up to the
// first unit that is no digit of base. The value wraps modulo 2^32.
int32_t parseInteger(const uint16_t* text, uint32_t len, int base, bool plusSign) {
  if (len == 0) return 0;
  uint32_t i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    ++i;
  } else if (plusSign && text[0] == '+') {
    ++i;
  }
  if (base == 16 && i + 1 < len && text[i] == '0' && text[i + 1] == 'x') i += 2;
  uint32_t value = 0;
  for (int d; i < len && (d = hexDigit(text[i])) >= 0 && d < base; ++i)
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

TavWString TavWString::fromInt(int32_t value) {
  uint16_t buffer[12];
  uint16_t* end = buffer + 12;
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  uint16_t* p = decimalUnits(magnitude, end);
  if (value < 0) *--p = '-';
  return TavWString(p, static_cast<uint32_t>(end - p));
}

TavWString TavWString::fromUnsigned(uint32_t value) {
  uint16_t buffer[12];
  uint16_t* end = buffer + 12;
  uint16_t* p = decimalUnits(value, end);
  return TavWString(p, static_cast<uint32_t>(end - p));
}

TavWString TavWString::fromHex(uint32_t value, int32_t minDigits) {
  if (minDigits < 1) minDigits = 1;
  if (minDigits > 8) minDigits = 8;
  char buffer[12];
  char* end = buffer + sizeof buffer;
  char* p = end;
  int32_t digits = 0;
  while (value || digits < minDigits) {
    *--p = "0123456789ABCDEF"[value & 0xFu];
    value >>= 4;
    ++digits;
  }
  *--p = 'x';
  *--p = '0';
  return asciiString(p, end);
}

TavWString TavWString::fromPointer(const void* pointer, int32_t width) {
  if (width > 15) width = 15;
  if (width < 0) width = 0;
  // Formatted here rather than through the C library, so the text always fits its buffer
  // whatever the pointer size.
  uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
  char buffer[40];
  char* end = buffer + sizeof buffer;
  char* p = end;
  int32_t digits = 0;
  do {
    *--p = "0123456789abcdef"[value & 0xFu];
    value >>= 4;
    ++digits;
  } while (value);
  while (digits + 2 < width) {
    *--p = '0';
    ++digits;
  }
  *--p = 'x';
  *--p = '0';
  return asciiString(p, end);
}

TavWString TavWString::fromFloat(float value, int32_t decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  bool negative = value < 0.0f;
  float a = std::fabs(value);
  // The integer part saturates; not-a-number counts as 0.
  int32_t whole;
  if (!(a == a)) {
    whole = 0;
    a = 0.0f;
  } else if (a >= 2147483648.0f) {
    whole = 2147483647;
    a = 2147483647.0f;  // no fraction is shown beside a saturated integer part
  } else {
    whole = static_cast<int32_t>(a);
  }
  double fraction = static_cast<double>(a) - static_cast<double>(whole);
  if (fraction < 0.0 || fraction >= 1.0) fraction = 0.0;
  int32_t scale = static_cast<int32_t>(std::pow(10.0f, static_cast<float>(decimals)));
  int32_t digits = static_cast<int32_t>(static_cast<double>(scale) * fraction);
  if (digits >= scale) digits = scale - 1;

  char buffer[40];
  char* end = buffer + sizeof buffer;
  char* digitText = decimalDigits(static_cast<uint32_t>(digits), end);
  int32_t digitCount = static_cast<int32_t>(end - digitText);
  char* digitEnd = end;
  while (digitEnd > digitText && digitEnd[-1] == '0') --digitEnd;
  char* p = digitText;
  if (digitEnd > digitText) {
    for (int32_t i = digitCount; i < decimals; ++i) *--p = '0';
    *--p = '.';
  }
  p = decimalDigits(static_cast<uint32_t>(whole), p);
  if (negative) *--p = '-';
  return asciiString(p, digitEnd);
}

int32_t TavWString::toInt() const {
  return parseInteger(m_pData, m_uSize ? m_uSize - 1 : 0, 10, true);
}

int32_t TavWString::toIntHex() const {
  return parseInteger(m_pData, m_uSize ? m_uSize - 1 : 0, 16, false);
}

float TavWString::toFloat() const {
  uint32_t len = m_uSize ? m_uSize - 1 : 0;
  if (len == 0) return 0.0f;
  float value = static_cast<float>(toInt());
  bool negative = m_pData[0] == '-';
  uint32_t i = (m_pData[0] == '-' || m_pData[0] == '+') ? 1 : 0;
  while (i < len && m_pData[i] != '.') ++i;
  if (i >= len) return value;
  ++i;
  double power = 1.0;
  for (; i < len && m_pData[i] >= '0' && m_pData[i] <= '9'; ++i) {
    power *= 10.0;
    float step = static_cast<float>(m_pData[i] - '0') / static_cast<float>(power);
    value = negative ? value - step : value + step;
  }
  return value;
}
