#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"

class Serializer;

// The engine's string: UTF-16 code units with a terminating 0 unit, in a serialisable array of
// 16-bit values, and a cached 32-bit hash of the content (hashWString). The array's size counts
// the terminator, so length() is size - 1.
//
// The hash is computed when it is first read after a change (getHash), not by the change
// itself: building or editing a string costs no hashing, and a string whose hash is never asked
// for is never hashed. A change marks the cache stale; code that writes units through the
// array's element access ends with updateHash, which does the same. The cache is one atomic
// 32-bit word, 0 while the hash is not known (a text whose hash is 0, the empty one among them,
// is hashed again at each read), so several threads may read (and fill) the hash of a string
// that no thread changes meanwhile without a data race: each computes the same value.
//
// Equality decides on size first, then on the hashes when both are already known (a shortcut
// for inequality only), then compares the units. Ordering compares the units
// as unsigned 16-bit values (a proper prefix is less); the hash never decides an ordering, so two
// different strings never count as the same map key.
//
// Texts of up to kLocalUnits - 1 units live in a buffer inside the string; longer ones in an
// allocated buffer. The buffer comes first, in the room the array's fields leave at their end,
// and the hash word after it: a string is 80 bytes.
//
// Text enters as UTF-8 (see Utf.h: malformed bytes become U+FFFD, characters outside the Basic
// Multilingual Plane become surrogate pairs) and leaves through TavWStringToChar.
class TavWString : public TavSerializableArray<uint16_t> {
public:
  TAV_CLASS_NAME(TavWString)

  // Units (the terminator included) the string holds without allocating.
  static constexpr uint32_t kLocalUnits = 13;

  TavWString();
  TavWString(const char* utf8);                    // null gives the empty string
  TavWString(const char* utf8, size_t length);     // length bytes, need not be terminated
  TavWString(const uint16_t* units);               // 0-terminated; null gives the empty string
  TavWString(const uint16_t* units, uint32_t count);  // count units, terminator added
  TavWString(const char16_t* units);               // 0-terminated (u"..." literals)
  explicit TavWString(uint16_t unit);              // the one-unit string
  TavWString(const TavWString& other);
  TavWString(TavWString&& other) noexcept;
  ~TavWString() override {}

  TavWString& operator=(const TavWString& other);
  TavWString& operator=(TavWString&& other) noexcept;
  TavWString& operator=(const char* utf8);
  TavWString& operator=(const uint16_t* units);
  // Replaces the text with count units (a terminator is added), reusing the storage.
  void assign(const uint16_t* units, uint32_t count);

  // The empty string on a shared read-only unit, made without allocating: for keys that are
  // never changed (a map's sentinel). Every change to it fails with an assertion.
  static TavWString fixedEmpty();

  // Places count units and the terminator in a buffer the caller owns and keeps for the string's
  // life (capacity > count): the string never frees it; a change that does not fit fails with an
  // assertion until releaseBuffer.
  void useBuffer(uint16_t* buffer, uint32_t capacity, const uint16_t* units, uint32_t count);
  // Leaves a caller's buffer (the string becomes empty, in storage of its own).
  void releaseBuffer();

  // Takes over a buffer of capacity units from ::operator new that holds length units of text
  // (capacity > length; the terminator is written here) and frees the old storage.
  void adoptBuffer(uint16_t* buffer, uint32_t capacity, uint32_t length);

  // Empties the string: one 0 unit, hash 0.
  void clear() override;
  void serialize(Serializer& serializer) override;

  // Units without the terminator. An array of size 0 (resized by hand) reports
  // "possible overflow" and counts as empty.
  uint32_t length() const;
  bool isEmptyString() const { return m_uSize <= 1; }
  // The unit at index, or 0 past the end.
  uint16_t charAt(uint32_t index) const { return index < m_uSize ? m_pData[index] : 0; }
  const uint16_t* units() const { return m_pData ? m_pData : &s_terminator; }
  // The cached hash, computed on the first read after a change.
  uint32_t getHash() const {
    const uint32_t cache = m_hashCache.load(std::memory_order_relaxed);
    return cache ? cache : fillHash();
  }
  // Copies at most max units (never past the length) and terminates: the buffer holds max + 1.
  void copyTo(uint16_t* destination, uint32_t max) const;

  uint32_t computeHash() const;
  // Marks the cached hash stale after the units were changed: the next getHash computes it.
  void updateHash() { m_hashCache.store(0, std::memory_order_relaxed); }

  // Comparison. compare gives -1, 0 or 1 by the units (inline: map searches make many).
  int32_t compare(const TavWString& other) const {
    const uint32_t n = m_uSize < other.m_uSize ? m_uSize : other.m_uSize;
    const uint16_t* a = m_pData;
    const uint16_t* b = other.m_pData;
    for (uint32_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    if (m_uSize == other.m_uSize) return 0;
    return m_uSize < other.m_uSize ? -1 : 1;
  }
  bool operator==(const TavWString& other) const;
  bool operator!=(const TavWString& other) const { return !(*this == other); }
  bool operator<(const TavWString& other) const { return compare(other) < 0; }
  bool operator<=(const TavWString& other) const { return compare(other) <= 0; }
  bool operator>(const TavWString& other) const { return compare(other) > 0; }
  bool operator>=(const TavWString& other) const { return compare(other) >= 0; }
  bool operator==(const char* utf8) const { return *this == TavWString(utf8); }
  bool operator!=(const char* utf8) const { return !(*this == TavWString(utf8)); }

  // Concatenation. An argument of size 0 leaves the string unchanged.
  TavWString& operator+=(const TavWString& other);
  TavWString& operator+=(const char* utf8);
  TavWString& operator+=(float value);  // fromFloat(value, 2)
  TavWString operator+(const TavWString& other) const;
  TavWString operator+(const char* utf8) const;
  TavWString operator+(float value) const;

  // Index of the first match of needle at or after start, within [start, start + count) clamped
  // to the length (count -1: to the end), or -1. Without case sensitivity units match when equal
  // or equal after charToLowerW. An empty needle matches at start.
  int32_t find(const TavWString& needle, int32_t start = 0, int32_t count = -1,
               bool caseSensitive = true) const;
  // True when the units from index on begin with all of other's text.
  bool matchesAt(const TavWString& other, int32_t index) const;
  // True when the text begins with all of prefix's text (an empty prefix always matches); without
  // case sensitivity units match when equal or equal after charToLowerW.
  bool startsWith(const TavWString& prefix, bool caseSensitive = true) const {
    if (caseSensitive) return matchesAt(prefix, 0);
    return find(prefix, 0, static_cast<int32_t>(prefix.length()), false) == 0;
  }
  // True when the text ends with all of suffix's text (an empty suffix always matches).
  bool endsWith(const TavWString& suffix) const {
    const uint32_t textLength = m_uSize ? m_uSize - 1 : 0;
    const uint32_t suffixLength = suffix.m_uSize ? suffix.m_uSize - 1 : 0;
    return suffixLength <= textLength && matchesAt(suffix, static_cast<int32_t>(textLength - suffixLength));
  }
  // [start, end): end -1 means the length and is clamped to it; a start below 0 or beyond the
  // length, or an end before start, gives the empty string.
  TavWString substring(int32_t start, int32_t end = -1) const;
  void substring(TavWString& out, int32_t start, int32_t end = -1) const;
  // 0 for the empty string, else 1 + the number of separators.
  int32_t countFields(uint16_t separator) const;
  // The n-th field (from 0) between separators; empty when there are fewer.
  TavWString getField(int32_t n, uint16_t separator) const;

  // In place: every unit equal to from becomes to; returns the length.
  uint32_t replace(uint16_t from, uint16_t to);
  // In place: reverses the text units (the terminator stays last).
  void reverse();
  TavWString toLower() const;
  TavWString toUpper() const;

  // Number text. Formatting builds new strings; parsing never reports an error.
  static TavWString fromInt(int32_t value);
  static TavWString fromUnsigned(uint32_t value);
  // "0x" and upper-case hexadecimal digits, zero-padded to at least minDigits digits (0 gives
  // "0x0").
  static TavWString fromHex(uint32_t value, int32_t minDigits = 1);
  // "0x" and lower-case hexadecimal digits of the address, zero-padded so the text is at least
  // width characters (width capped at 15).
  static TavWString fromPointer(const void* pointer, int32_t width = 0);
  // Integer part, then "." and the fraction truncated (not rounded) to decimals digits with
  // trailing zeros dropped; no point when nothing is left; "-" for negative values, even when
  // no digit is non-zero. decimals is taken in 0..9.
  static TavWString fromFloat(float value, int32_t decimals = 2);
  // Optional "-" or "+", decimal digits to the first other unit (wrapping); empty gives 0.
  int32_t toInt() const;
  // Optional "-", optional "0x", hexadecimal digits of either case.
  int32_t toIntHex() const;
  // toInt, then the digits after the first "." as fraction; no exponent.
  float toFloat() const;

private:
  static const uint16_t s_terminator;
  struct FixedTag {};
  explicit TavWString(FixedTag);

  void assignUtf8(const char* utf8, size_t length);
  void assignUnits(const uint16_t* units, uint32_t count);
  void setEmpty();
  void append(const uint16_t* units, uint32_t count);
  bool ownsHeapBuffer() const;
  void takeHeapBuffer(TavWString& other);

  // The hash cache: the hash of the current units, or 0 when not known.
  uint32_t fillHash() const;
  void copyHashFrom(const TavWString& other) {
    m_hashCache.store(other.m_hashCache.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }

  uint16_t m_aLocal[kLocalUnits];
  mutable std::atomic<uint32_t> m_hashCache{0};
};

TavWString operator+(const char* utf8, const TavWString& string);
TavWString operator+(float value, const TavWString& string);

// hashString of the UTF-8 form of the text (up to its first 0 unit): the string's cached hash.
uint32_t hashWString(const TavWString& string);

// A TavWString from a C string; asKey gives its argument back (applied to keys before lookups).
inline TavWString toWString(const char* utf8) { return TavWString(utf8); }
inline const TavWString& asKey(const TavWString& key) { return key; }

// Character functions on 16-bit units: units of 256 and above are returned unchanged (or
// answered false); below that the ASCII rules of the byte functions apply.
inline uint16_t charToLowerW(uint16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint16_t>(c + 32) : c; }
inline uint16_t charToUpperW(uint16_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint16_t>(c - 32) : c; }
inline bool isWhitespaceW(uint16_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }
inline bool isUpperCaseW(uint16_t c) { return c >= 'A' && c <= 'Z'; }

// A map's sentinel node holds the fixed empty string, so an empty map allocates nothing.
template <>
struct TavMapSentinelKey<TavWString> {
  static TavWString make() { return TavWString::fixedEmpty(); }
};

// TavMap orders TavWString keys by their units, one pass per comparison.
template <>
struct TavMapKeyOrder<TavWString> {
  static int compare(const TavWString& a, const TavWString& b) { return a.compare(b); }
};
