#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/math/Vector2D.h"

class TavColour;

// C-string helpers, ASCII character classes, the attribute parsers every XML loader uses,
// 16-bit string helpers and plain memory copy and fill.
//
// Characters are 8-bit and compare as signed values (bytes 0x80..0xFF sort below "0"); the
// character classes are ASCII only. A null argument where a text is required is a programming
// error, reported through the assertion channel.

size_t stringLength(const char* text);
// Copies source until its terminator or until max characters are copied, then writes zeros up to
// and including index max: the destination receives exactly max + 1 bytes. Callers pass
// capacity - 1. Returns the destination.
char* stringCopy(char* destination, const char* source, size_t max);
// -1, 0 or 1 by the first differing character (signed); the same pointer gives 0.
int32_t stringCompare(const char* a, const char* b);
// As stringCompare over at most n characters.
int32_t stringNCompare(const char* a, const char* b, size_t n);

inline char charToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char charToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline bool isWhitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
inline bool isUpperCase(char c) { return c >= 'A' && c <= 'Z'; }

// Attribute parsers. No blanks are skipped and no error is reported: parsing stops at the first
// character that does not fit.
// Optional "-" or "+", then decimal digits (32-bit, wrapping). Null or empty gives 0.
int32_t stringToInt(const char* text);
// stringToInt for the integer part, then the digits after the first "." as fraction (negative
// when the text starts with "-"). No exponent. Null gives 0.
float stringToFloat(const char* text);
// "x,y", or one number for both.
TavVector2D stringToVector2D(const char* text);
// True exactly for "true" and "1".
bool stringToBool(const char* text);
// "r,g,b" or "r,g,b,a" (alpha 255 when absent), or one number for a grey. Each value keeps its
// low 8 bits.
TavColour stringToColour(const char* text);
// Index of the first entry of a null-terminated list equal to text, else the default.
int32_t stringListIndex(const char* text, const char* const* list, int32_t defaultIndex);
// First position p >= start where needle occurs within [start, min(length, start + count)), or
// -1. count < 0 means to the end. An empty needle matches at start (when start is in range).
int32_t stringFind(const char* needle, const char* haystack, int32_t start, int32_t count,
                   bool caseSensitive);

// The same parsers over a text range [begin, end) that need not be terminated.
int32_t parseIntRange(const char* begin, const char* end, bool allowPlus);
float parseFloatRange(const char* begin, const char* end, bool allowPlus);

// 16-bit strings.
size_t wStringLength(const uint16_t* text);
// Copies the first min(max, length of source) units and writes a 0 unit after them.
uint16_t* wStringCopy(uint16_t* destination, const uint16_t* source, size_t max);

// Plain copy (no overlap) and fill with the low byte of value. Return the destination.
void* memoryCopy(void* destination, const void* source, size_t n);
void* memorySet(void* destination, int32_t value, size_t n);
