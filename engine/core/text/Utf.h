#pragma once
#include <cstddef>
#include <cstdint>

// UTF-8 <-> UTF-16 primitives. Engine text is UTF-16 (TavWString); files and C strings are UTF-8.
//
// Every decoder here is bounded by the bytes that remain, so a sequence cut short by the end of
// the text never reads past it. A byte that cannot start a sequence, a sequence whose
// continuation bytes are missing or wrong, and a code point above U+10FFFF decode as U+FFFD.
// Overlong forms and encoded surrogates are accepted as they are, so UTF-16 text holding a lone
// surrogate survives a trip through UTF-8 and back.

constexpr uint32_t kUtfReplacement = 0xFFFDu;

// Length of the sequence that starts with this byte, by its high nibble:
// 0-7 -> 1, 8-B -> 1 (not a lead byte), C-D -> 2, E -> 3, F -> 4.
size_t utf8SequenceLength(const char* bytes);
// The same, never more than the bytes available (at least 1 when available > 0).
size_t utf8SequenceLength(const char* bytes, size_t available);

// Decodes the sequence at bytes, reading at most available bytes. consumed receives the bytes
// used (at least 1 when available > 0; 0 when available is 0, which returns 0). malformed is set
// when the result is a replacement for bad input; nothing is logged.
uint32_t utf8DecodeQuiet(const char* bytes, size_t available, size_t& consumed, bool& malformed);

// The same, writing one log line for a malformed sequence.
uint32_t utf8Decode(const char* bytes, size_t available, size_t& consumed);
// Decodes from a 0-terminated text: the terminator bounds the sequence.
uint32_t utf8Decode(const char* bytes, size_t& consumed);

// Code point -> UTF-16 units. Code points from 0x10000 on become a surrogate pair (count 2);
// smaller ones one unit. Code points above 0x10FFFF become U+FFFD.
void utf16Encode(uint32_t codePoint, uint16_t* units, size_t& count);

// Bytes utf8Encode writes for one unit: 1 below 0x80, 2 below 0x800, otherwise 3.
size_t utf8EncodedLength(uint16_t unit);

// Encodes one UTF-16 unit as UTF-8 and stores a 0 byte after it; returns the bytes written
// (without the 0). A surrogate unit on its own is written as its 3-byte form; a surrogate pair
// is written by utf8EncodeCodePoint after combining the two units. bytes needs 4 bytes.
size_t utf8Encode(uint16_t unit, char* bytes);

// Encodes one code point (1 to 4 bytes) and stores a 0 byte after it; returns the bytes written.
// Code points above 0x10FFFF are written as U+FFFD. bytes needs 5 bytes.
size_t utf8EncodeCodePoint(uint32_t codePoint, char* bytes);

inline bool isSurrogate(uint32_t unit) { return unit >= 0xD800u && unit <= 0xDFFFu; }
inline bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800u && unit <= 0xDBFFu; }
inline bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00u && unit <= 0xDFFFu; }
inline uint32_t combineSurrogates(uint32_t high, uint32_t low) {
  return 0x10000u + ((high - 0xD800u) << 10) + (low - 0xDC00u);
}

// Bytes the UTF-8 form of count UTF-16 units takes (a surrogate pair counts 4, a lone surrogate 3).
size_t utf8LengthOfUnits(const uint16_t* units, size_t count);
// Writes the UTF-8 form of count units to out (which holds utf8LengthOfUnits bytes) and returns
// the bytes written. No terminator is stored.
size_t utf16ToUtf8(const uint16_t* units, size_t count, char* out);

// Number of UTF-16 units the UTF-8 text of length bytes decodes to (malformed sequences count as
// the one unit of U+FFFD). Never more than length.
size_t utf16LengthOfUtf8(const char* bytes, size_t length);
// Decodes length bytes of UTF-8 into out (which holds utf16LengthOfUtf8 units); returns the units
// written. Writes one log line when the text held malformed sequences (with their count).
size_t utf8ToUtf16(const char* bytes, size_t length, uint16_t* out);

// The engine's string hash (hashString) of the UTF-8 form of count UTF-16 units, computed
// without building the UTF-8 copy.
uint32_t hashUtf16AsUtf8(const uint16_t* units, size_t count);
// The same for the units before the first 0 unit (all count units when there is none).
uint32_t hashUtf16AsUtf8UpToZero(const uint16_t* units, size_t count);
