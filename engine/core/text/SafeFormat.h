#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// The formatter for format texts that come from data (string tables, XML). It accepts only the
// integer conversions d, i, u, x, X, o (with the flags "-", "0", "+", " ", "#", a decimal width
// and precision, and any of the length modifiers hh h l ll j z t, which are ignored because every
// argument is a 64-bit integer) and "%%". It never consumes more arguments than it was given:
// a conversion with no argument left, an unsupported conversion ("%s", "%n", "%*d", ...) and a
// lone "%" at the end are copied to the output as they stand, and the result is marked not ok.
// Widths and precisions are capped at 64. The output is always terminated (capacity > 0) and
// truncated to capacity - 1 characters.

struct SafeFormatResult {
  size_t length = 0;       // characters written, terminator excluded
  bool ok = true;          // every conversion was supported and had its argument
  bool truncated = false;  // the output did not fit
};

SafeFormatResult formatSafe(char* out, size_t capacity, const char* format, const int64_t* args,
                            size_t argCount);

inline SafeFormatResult formatSafe(char* out, size_t capacity, const char* format,
                                   std::initializer_list<int64_t> args) {
  return formatSafe(out, capacity, format, args.begin(), args.size());
}
