/*
 * Expands a printf-like format into a caller's buffer in one pass over the text. Literal
 * characters and finished fields both go through Writer, which does the bounds check and records
 * length and truncation. For each conversion the sign, prefix, zeros and padding are worked out
 * before anything is written, so the field can be emitted from left to right.
 */
#include "engine/core/text/SafeFormat.h"

namespace {

constexpr int kMaxField = 64;

struct Writer {
  char* out;
  size_t capacity;
  SafeFormatResult result;

  void put(char c) {
    // The + 1 reserves the terminator's place: a capacity of 4 takes 3 characters.
    if (capacity && result.length + 1 < capacity) {
      out[result.length++] = c;
    } else {
      result.truncated = true;
    }
  }
  void put(const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p) put(*p);
  }
  void repeat(char c, int n) {
    for (int i = 0; i < n; ++i) put(c);
  }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int readNumber(const char*& p) {
  int value = 0;
  while (isDigit(*p)) {
    // Accumulation stops above the cap, so a long number cannot overflow, but its digits are still
    // consumed. "9999" stops at 99 and returns 64.
    if (value <= kMaxField) value = value * 10 + (*p - '0');
    ++p;
  }
  return value > kMaxField ? kMaxField : value;
}

}  // namespace

SafeFormatResult formatSafe(char* out, size_t capacity, const char* format, const int64_t* args,
                            size_t argCount) {
  Writer w{out, capacity, SafeFormatResult()};
  size_t next = 0;
  const char* p = format ? format : "";
  while (*p) {
    if (*p != '%') {
      w.put(*p++);
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      w.put('%');
      ++p;
      continue;
    }
    bool left = false, zero = false, plus = false, space = false, alt = false;
    for (;; ++p) {
      if (*p == '-') left = true;
      else if (*p == '0') zero = true;
      else if (*p == '+') plus = true;
      else if (*p == ' ') space = true;
      else if (*p == '#') alt = true;
      else break;
    }
    int width = readNumber(p);
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = readNumber(p);
    }
    while (*p == 'h' || *p == 'l' || *p == 'j' || *p == 'z' || *p == 't') ++p;
    char conv = *p;
    bool known = conv == 'd' || conv == 'i' || conv == 'u' || conv == 'x' || conv == 'X' || conv == 'o';
    if (!known || next >= argCount) {
      // Copied as it stands; an unknown conversion character is kept with it.
      w.result.ok = false;
      // At the end of the text conv is 0, and stepping over it would read past the terminator.
      if (conv) ++p;
      w.put(start, p);
      continue;
    }
    ++p;
    int64_t value = args[next++];
    bool isSigned = conv == 'd' || conv == 'i';
    bool negative = isSigned && value < 0;
    uint64_t magnitude;
    if (isSigned) {
      // Negating as unsigned also works for INT64_MIN, whose magnitude does not fit in int64_t.
      magnitude = negative ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    } else {
      magnitude = static_cast<uint64_t>(value);
    }
    unsigned base = conv == 'o' ? 8u : (conv == 'x' || conv == 'X') ? 16u : 10u;
    const char* digitSet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // The longest case is 64 bits in octal, which takes 22 digits.
    char digits[24];
    int n = 0;
    // Digits are stored lowest first and emitted in reverse below.
    for (uint64_t v = magnitude; v; v /= base) digits[n++] = digitSet[v % base];
    if (n == 0 && precision != 0) digits[n++] = '0';
    int minDigits = precision >= 0 ? precision : 1;
    // Octal "#" forces a leading zero through the minimum digit count: 8 gives "10", then "010".
    if (alt && base == 8u && minDigits <= n && (n == 0 || digits[n - 1] != '0')) minDigits = n + 1;
    int zeros = minDigits > n ? minDigits - n : 0;
    char sign = 0;
    if (negative) sign = '-';
    else if (isSigned && plus) sign = '+';
    else if (isSigned && space) sign = ' ';
    const char* prefix = (alt && base == 16u && magnitude) ? (conv == 'X' ? "0X" : "0x") : "";
    int prefixLength = prefix[0] ? 2 : 0;
    int body = (sign ? 1 : 0) + prefixLength + zeros + n;
    int pad = width > body ? width - body : 0;
    // Zero padding goes after the sign: "%06d" with -42 has a body of 3, so 3 zeros give "-00042".
    // A precision or "-" turns it off.
    if (zero && !left && precision < 0) {
      zeros += pad;
      pad = 0;
    }
    if (!left) w.repeat(' ', pad);
    if (sign) w.put(sign);
    w.put(prefix, prefix + prefixLength);
    w.repeat('0', zeros);
    while (n > 0) w.put(digits[--n]);
    if (left) w.repeat(' ', pad);
  }
  if (capacity) out[w.result.length] = 0;
  return w.result;
}
