#pragma once
#include <cstdint>

#include "engine/core/math/Vector2D.h"
#include "engine/core/math/Vector3D.h"

// A read-only view [begin, end) of a C string, with parsers for integers, floats and the forms
// "x,y" and "x,y,z". The data is not owned. Indexes are kept inside the text: a begin or end
// beyond it is clamped, so no operation reads outside the string it was built on.
class TavStringSlice {
public:
  // end -1 means the length of data; null data gives an empty slice.
  TavStringSlice(const char* data, int32_t begin = 0, int32_t end = -1);
  ~TavStringSlice() {}

  // A slice of the same data from begin + start to begin + end (this slice's end when end is -1),
  // kept inside this slice.
  TavStringSlice slice(int32_t start, int32_t end = -1) const;

  int32_t length() const { return m_iEnd - m_iBegin; }
  char charAt(int32_t i) const { return m_pData[m_iBegin + i]; }
  const char* data() const { return m_pData; }
  int32_t begin() const { return m_iBegin; }
  int32_t end() const { return m_iEnd; }

  // First index i >= from (relative to begin) holding the character, or -1.
  int32_t find(char c, int32_t from = 0) const;
  // Same length and characters as the C string.
  bool equals(const char* text) const;

  // Optional "-" (a "+" gives 0), digits up to the first non-digit; empty gives 0.
  int32_t toInt() const;
  // toInt for the integer part, the digits after the first "." as fraction; empty gives 0.
  float toFloat() const;
  // "x,y", or one number for both.
  TavVector2D toVector2D() const;
  // "x,y,z", or one number for all three.
  TavVector3D toVector3D() const;

private:
  TavStringSlice(const char* data, int32_t begin, int32_t end, bool) : m_pData(data), m_iBegin(begin), m_iEnd(end) {}

  const char* m_pData;
  int32_t m_iBegin;
  int32_t m_iEnd;
};
