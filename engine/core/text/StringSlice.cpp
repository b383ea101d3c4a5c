/*
 * Views part of a C string by index and parses numbers and comma-separated vectors from it. The
 * public constructor measures and clamps; slice clamps against its parent and uses the private
 * constructor, which skips the measuring. Nothing is copied, so the text must outlive its slices.
 */
#include "engine/core/text/StringSlice.h"

#include <cstring>

#include "engine/core/text/StringUtil.h"

namespace {
// Stands in for null data, so m_pData can be used without a null test.
const char kEmpty[1] = {0};
}

TavStringSlice::TavStringSlice(const char* data, int32_t begin, int32_t end)
    : m_pData(data ? data : kEmpty), m_iBegin(0), m_iEnd(0) {
  if (!data) return;
  size_t length = std::strlen(data);
  int32_t limit = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
  // end is settled first because begin is then limited by it.
  if (end < 0 || end > limit) end = limit;
  if (begin < 0) begin = 0;
  if (begin > end) begin = end;
  m_iBegin = begin;
  m_iEnd = end;
}

TavStringSlice TavStringSlice::slice(int32_t start, int32_t end) const {
  int32_t len = length();
  if (end < 0 || end > len) end = len;
  if (start < 0) start = 0;
  if (start > end) start = end;
  // Indexes become absolute again: in "abcdef", slice(1, 3) of the view 2 to 6 covers 3 to 5,
  // "de".
  return TavStringSlice(m_pData, m_iBegin + start, m_iBegin + end, true);
}

int32_t TavStringSlice::find(char c, int32_t from) const {
  if (from < 0) from = 0;
  for (int32_t i = from; i < length(); ++i) {
    if (m_pData[m_iBegin + i] == c) return i;
  }
  return -1;
}

bool TavStringSlice::equals(const char* text) const {
  if (!text) return false;
  size_t n = std::strlen(text);
  // The view has no terminator at its end, so lengths must match before memcmp runs.
  return n == static_cast<size_t>(length()) && std::memcmp(m_pData + m_iBegin, text, n) == 0;
}

int32_t TavStringSlice::toInt() const {
  return parseIntRange(m_pData + m_iBegin, m_pData + m_iEnd, false);
}

float TavStringSlice::toFloat() const {
  return parseFloatRange(m_pData + m_iBegin, m_pData + m_iEnd, false);
}

TavVector2D TavStringSlice::toVector2D() const {
  int32_t c = find(',');
  if (c < 0) {
    float v = toFloat();
    return TavVector2D(v, v);
  }
  return TavVector2D(slice(0, c).toFloat(), slice(c + 1, -1).toFloat());
}

TavVector3D TavStringSlice::toVector3D() const {
  int32_t c1 = find(',');
  if (c1 < 0) {
    float v = toFloat();
    return TavVector3D(v, v, v);
  }
  // For "1,2,3" the commas are at 1 and 3, so y is slice(2, 3).
  int32_t c2 = find(',', c1 + 1);
  float x = slice(0, c1).toFloat();
  float y = slice(c1 + 1, c2).toFloat();
  // With one comma, c2 is -1 and z reads the whole slice again, as the x,y,z form always has.
  float z = slice(c2 + 1, -1).toFloat();
  return TavVector3D(x, y, z);
}
