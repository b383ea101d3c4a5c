/*
 * Stores text as UTF-16 units in the inherited array and keeps three things in step: the units, a
 * size that counts the terminator, and a cached hash. New text arrives through assignUtf8,
 * assignUnits or append, which get room from setSize, write the units and the terminator, then
 * mark the hash stale. Storage is the local buffer, an allocated one or a caller's, told apart by
 * m_bLocal and m_bExternal; moves hand over allocated buffers and copy from the other two.
 * setEmpty is the common fallback that restores a valid terminated string, so fields reset by hand
 * must be in the state it expects before it is called.
 */
#include "engine/core/text/TavWString.h"

#include <cstring>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/Utf.h"

const uint16_t TavWString::s_terminator = 0;

namespace {

uint32_t unitLength(const uint16_t* units) {
  uint32_t n = 0;
  while (units[n]) ++n;
  return n;
}

}  // namespace

// ---- construction and assignment ----------------------------------------------------------

TavWString::TavWString()
    : TavSerializableArray<uint16_t>(m_aLocal, kLocalUnits) { setEmpty(); }

// Capacity 0 over the shared terminator: nothing is ever written to it (any growth fails, as
// the buffer is external) and nothing frees it.
TavWString::TavWString(FixedTag) {
  // The field is a plain pointer, hence the const_cast on a constant that must not be written.
  // Size 1 counts the shared terminator, so length() gives 0.
  m_pData = const_cast<uint16_t*>(&s_terminator);
  m_uCapacity = 0;
  m_uSize = 1;
  m_bExternal = true;
}

TavWString TavWString::fixedEmpty() { return TavWString(FixedTag()); }

TavWString::TavWString(const char* utf8)
    : TavSerializableArray<uint16_t>(m_aLocal, kLocalUnits) {
  if (utf8) {
    assignUtf8(utf8, std::strlen(utf8));
  } else {
    setEmpty();
  }
}

TavWString::TavWString(const char* utf8, size_t length)
    : TavSerializableArray<uint16_t>(m_aLocal, kLocalUnits) {
  if (utf8) {
    assignUtf8(utf8, length);
  } else {
    setEmpty();
  }
}

TavWString::TavWString(const uint16_t* units)
    : TavSerializableArray<uint16_t>(m_aLocal, kLocalUnits) {
  if (units) {
    assignUnits(units, unitLength(units));
  } else {
    setEmpty();
  }
}

TavWString::TavWString(const uint16_t* units, uint32_t count)
    : TavSerializableArray<uint16_t>(m_aLocal, kLocalUnits) {
  if (units && count < kLocalUnits) {
    // A short text straight into the local buffer (a new string overlaps nothing), four units
    // a step and the last four again (they may overlap the step before), or the two and the
    // one that a text under four units has: copied in place rather than through a library call.
    constexpr size_t kStep = 4 * sizeof(uint16_t);
    if (count >= 4) {
      // With count 10 the loop copies units 0-3 and 4-7, and the final step copies 6-9. With count
      // 4 the loop does not run and the final step does it all.
      for (uint32_t i = 0; i + 4 < count; i += 4) std::memcpy(m_aLocal + i, units + i, kStep);
      std::memcpy(m_aLocal + count - 4, units + count - 4, kStep);
    } else {
      if (count & 2) std::memcpy(m_aLocal, units, 2 * sizeof(uint16_t));
      if (count & 1) m_aLocal[count - 1] = units[count - 1];
    }
    m_aLocal[count] = 0;
    // The size is set directly, without setSize, as the test above left room for the terminator.
    // The hash cache starts at 0, so it needs no updateHash.
    m_uSize = count + 1;
    return;
  }
  if (units) {
    assignUnits(units, count);
  } else {
    setEmpty();
  }
}

TavWString::TavWString(const char16_t* units)
    : TavSerializableArray<uint16_t>(m_aLocal, kLocalUnits) {
  const uint16_t* u = reinterpret_cast<const uint16_t*>(units);
  if (u) {
    assignUnits(u, unitLength(u));
  } else {
    setEmpty();
  }
}

TavWString::TavWString(uint16_t unit)
    : TavSerializableArray<uint16_t>(m_aLocal, kLocalUnits) { assignUnits(&unit, 1); }

TavWString::TavWString(const TavWString& other)
    : TavSerializableArray<uint16_t>(m_aLocal, kLocalUnits) {
  if (other.m_uSize == 0) {
    setEmpty();
    return;
  }
  if (setSize(other.m_uSize)) {
    // m_uSize units include the terminator, so none is written separately. The units are
    // identical, so a hash already computed for the source stays valid and is carried over.
    std::memcpy(m_pData, other.m_pData, sizeof(uint16_t) * m_uSize);
    copyHashFrom(other);
  } else {
    setEmpty();
  }
}

TavWString::TavWString(TavWString&& other) noexcept
    : TavSerializableArray<uint16_t>(m_aLocal, kLocalUnits) {
  if (!other.ownsHeapBuffer()) {
    // An external buffer stays with its owner and a local one with its string: copy the units.
    if (other.m_uSize) {
      assignUnits(other.m_pData, other.m_uSize - 1);
    } else {
      setEmpty();
    }
    // A moved-from string is empty (one that only borrows its buffer keeps it).
    if (other.m_bLocal) other.setEmpty();
    return;
  }
  takeHeapBuffer(other);
}

TavWString& TavWString::operator=(const TavWString& other) {
  if (this == &other) return *this;
  if (other.m_uSize == 0) {
    setEmpty();
    return *this;
  }
  if (setSize(other.m_uSize)) {
    std::memcpy(m_pData, other.m_pData, sizeof(uint16_t) * m_uSize);
    copyHashFrom(other);
  }
  return *this;
}

TavWString& TavWString::operator=(TavWString&& other) noexcept {
  if (this == &other) return *this;
  // A string on a caller's buffer has to stay in that buffer until releaseBuffer, so even an
  // allocated source is copied into it instead of replacing m_pData.
  if (m_bExternal || !other.ownsHeapBuffer()) {
    *this = static_cast<const TavWString&>(other);
    if (other.m_bLocal) other.setEmpty();
    return *this;
  }
  // The old storage must go first, because takeHeapBuffer overwrites m_pData without freeing what
  // it pointed to.
  freeBuffer();
  takeHeapBuffer(other);
  return *this;
}

bool TavWString::ownsHeapBuffer() const { return !m_bExternal && !m_bLocal && m_pData && m_uSize != 0; }

// Takes over the other string's allocated buffer (this string's own storage is already free);
// the other string is left empty in its local buffer.
void TavWString::takeHeapBuffer(TavWString& other) {
  m_pData = other.m_pData;
  m_uCapacity = other.m_uCapacity;
  m_uSize = other.m_uSize;
  copyHashFrom(other);
  m_bLocal = false;
  // These fields are cleared before setEmpty so that it sees capacity 0 and moves the other string
  // to its local buffer. Otherwise it would write its terminator into the buffer that now belongs
  // to this string.
  other.m_pData = nullptr;
  other.m_uCapacity = 0;
  other.m_uSize = 0;
  other.setEmpty();
}

void TavWString::assign(const uint16_t* units, uint32_t count) {
  if (!units) {
    setEmpty();
    return;
  }
  // Units inside this string's own storage are copied out first when the text has to grow, since
  // growing may replace the storage being read. At capacity 13 a count of 12 still fits with its
  // terminator, and the memmove in assignUnits copes with the overlap.
  if (m_pData && units >= m_pData && units < m_pData + m_uCapacity && count >= m_uCapacity) {
    TavWString copy(units, count);
    *this = static_cast<TavWString&&>(copy);
    return;
  }
  assignUnits(units, count);
}

TavWString& TavWString::operator=(const char* utf8) {
  if (!utf8) {
    setEmpty();
    return *this;
  }
  assignUtf8(utf8, std::strlen(utf8));
  return *this;
}

TavWString& TavWString::operator=(const uint16_t* units) {
  if (!units) {
    setEmpty();
    return *this;
  }
  if (m_pData && units >= m_pData && units < m_pData + m_uCapacity) {
    TavWString copy(units);
    return *this = static_cast<TavWString&&>(copy);
  }
  assignUnits(units, unitLength(units));
  return *this;
}

void TavWString::adoptBuffer(uint16_t* buffer, uint32_t capacity, uint32_t length) {
  // Ownership passes with the call, so a refused buffer is deleted here and the caller must not
  // free it. A text of 12 units needs a capacity of at least 13.
  if (!buffer || length >= capacity) {
    TAV_ASSERT_MSG(false, "adoptBuffer: no room for the terminator");
    ::operator delete(buffer);
    setEmpty();
    return;
  }
  // Releases the old storage (an external one stays with its owner).
  TavSerializableArray<uint16_t>::clear();
  // The base class clear is called by name because the override only empties the text. With this
  // flag off the new buffer counts as owned and can later be handed on by a move.
  m_bExternal = false;
  m_pData = buffer;
  m_uCapacity = capacity;
  m_uSize = length + 1;
  m_pData[length] = 0;
  updateHash();
}

void TavWString::useBuffer(uint16_t* buffer, uint32_t capacity, const uint16_t* units, uint32_t count) {
  // A refused buffer leaves the string unchanged and stays with the caller. Null units are
  // accepted when count is 0.
  if (!buffer || count >= capacity || (count && !units)) {
    TAV_ASSERT_MSG(false, "useBuffer: no room for the terminator");
    return;
  }
  // Releases the old storage (an external one stays with its owner).
  TavSerializableArray<uint16_t>::clear();
  m_pData = buffer;
  m_uCapacity = capacity;
  m_uSize = count + 1;
  m_bExternal = true;
  if (count) std::memmove(m_pData, units, sizeof(uint16_t) * count);
  m_pData[count] = 0;
  updateHash();
}

void TavWString::releaseBuffer() {
  if (!m_bExternal) return;
  // The caller's buffer is only forgotten, not freed. The flag must be false before setEmpty: with
  // capacity 0 and the flag still set it would take the fixed-empty path and leave m_pData null.
  m_pData = nullptr;
  m_uCapacity = 0;
  m_uSize = 0;
  m_bExternal = false;
  setEmpty();
}

void TavWString::setEmpty() {
  if (m_uCapacity == 0 && m_bExternal) {
    // The fixed empty string: its one read-only unit is already the terminator.
    m_uSize = 1;
    updateHash();
    return;
  }
  if (m_uCapacity == 0 && !m_bExternal) {
    // No storage (a fresh or released string): back to the local buffer.
    m_pData = m_aLocal;
    m_uCapacity = kLocalUnits;
    m_bLocal = true;
  }
  if (setSize(1)) m_pData[0] = 0;
  updateHash();
}

// Overrides the array's clear, which releases the storage, so that a cleared string still has a
// terminator.
void TavWString::clear() { setEmpty(); }

void TavWString::assignUtf8(const char* utf8, size_t length) {
  // A UTF-8 text never decodes to more units than it has bytes.
  if (length >= 0xFFFFFFFFu) {
    TAV_ASSERT_MSG(false, "String too long");
    setEmpty();
    return;
  }
  if (!setSize(static_cast<uint32_t>(length) + 1)) {
    setEmpty();
    return;
  }
  size_t written = utf8ToUtf16(utf8, length, m_pData);
  // Room was requested for the worst case and the size is now cut to what was decoded: the two
  // bytes C3 A9 ask for 3 units, decode to one, and leave a size of 2.
  m_uSize = static_cast<uint32_t>(written) + 1;
  m_pData[written] = 0;
  updateHash();
}

void TavWString::assignUnits(const uint16_t* units, uint32_t count) {
  if (count == 0xFFFFFFFFu || !setSize(count + 1)) {
    setEmpty();
    return;
  }
  // memmove, because assign may pass units that lie in this same buffer.
  if (count) std::memmove(m_pData, units, sizeof(uint16_t) * count);
  m_pData[count] = 0;
  updateHash();
}

// ---- queries -------------------------------------------------------------------------------

uint32_t TavWString::length() const {
  if (m_uSize == 0) {
    TAV_ASSERT_MSG(false, "possible overflow");
    return 0;
  }
  return m_uSize - 1;
}

void TavWString::copyTo(uint16_t* destination, uint32_t max) const {
  uint32_t n = m_uSize ? m_uSize - 1 : 0;
  if (n > max) n = max;
  if (n) std::memcpy(destination, m_pData, sizeof(uint16_t) * n);
  destination[n] = 0;
}

// Units after an embedded 0 do not affect the hash, so texts that differ only there share it;
// operator== still tells them apart by their units.
uint32_t TavWString::computeHash() const {
  if (m_uSize == 0) return 0;
  // hashString of the UTF-8 form stops at its first 0 byte, which is the first 0 unit.
  return hashUtf16AsUtf8UpToZero(m_pData, m_uSize);
}

// Two threads that fill the cache at once store the same word.
uint32_t TavWString::fillHash() const {
  uint32_t hash = computeHash();
  m_hashCache.store(hash, std::memory_order_relaxed);
  return hash;
}

uint32_t hashWString(const TavWString& string) { return string.getHash(); }

// ---- comparison ----------------------------------------------------------------------------

bool TavWString::operator==(const TavWString& other) const {
  if (m_uSize != other.m_uSize) return false;
  // Hashes decide only when both are known: computing one costs more than comparing the units.
  const uint32_t a = m_hashCache.load(std::memory_order_relaxed), b = other.m_hashCache.load(std::memory_order_relaxed);
  if (a && b && a != b) return false;
  // Equal hashes prove nothing, so the units decide. memcmp serves for equality only: its byte
  // order is not the unit order that compare uses on little-endian machines.
  return m_uSize == 0 || std::memcmp(m_pData, other.m_pData, sizeof(uint16_t) * m_uSize) == 0;
}

// ---- concatenation -------------------------------------------------------------------------

void TavWString::append(const uint16_t* units, uint32_t count) {
  if (m_uSize == 0) setEmpty();
  uint32_t oldLength = m_uSize - 1;
  // For "ab" (size 3) and two more units the size becomes 5, the units go to indexes 2 and 3 over
  // the old terminator, and a new one goes to 4. When the size would overflow or setSize fails,
  // nothing is appended. The source must not lie in this string's buffer, which setSize may
  // replace.
  if (count >= 0xFFFFFFFFu - m_uSize || !setSize(m_uSize + count)) return;
  if (count) std::memcpy(m_pData + oldLength, units, sizeof(uint16_t) * count);
  m_pData[oldLength + count] = 0;
  updateHash();
}

TavWString& TavWString::operator+=(const TavWString& other) {
  if (other.m_uSize == 0) return *this;
  // Appending a string to itself reads from a copy, as growing could release the units being read.
  if (&other == this) {
    TavWString copy(other);
    append(copy.m_pData, copy.m_uSize - 1);
  } else {
    append(other.m_pData, other.m_uSize - 1);
  }
  return *this;
}

TavWString& TavWString::operator+=(const char* utf8) {
  if (!utf8) return *this;
  TavWString text(utf8);
  append(text.m_pData, text.m_uSize - 1);
  return *this;
}

TavWString& TavWString::operator+=(float value) { return *this += fromFloat(value, 2); }

TavWString TavWString::operator+(const TavWString& other) const {
  TavWString result(*this);
  result += other;
  return result;
}

TavWString TavWString::operator+(const char* utf8) const {
  TavWString result(*this);
  result += utf8;
  return result;
}

TavWString TavWString::operator+(float value) const {
  TavWString result(*this);
  result += value;
  return result;
}

TavWString operator+(const char* utf8, const TavWString& string) {
  TavWString result(utf8);
  result += string;
  return result;
}

TavWString operator+(float value, const TavWString& string) {
  TavWString result = TavWString::fromFloat(value, 2);
  result += string;
  return result;
}

// ---- search and pieces ---------------------------------------------------------------------

int32_t TavWString::find(const TavWString& needle, int32_t start, int32_t count, bool caseSensitive) const {
  int64_t len = m_uSize ? m_uSize - 1 : 0;
  if (start < 0) start = 0;
  // 64-bit arithmetic keeps start + count from overflowing. In "abcabc" with start 1 and count 3
  // the region ends at 4, so "ca" is found at 2; with count 2 it ends at 3 and the result is -1.
  int64_t regionEnd = count < 0 ? len : static_cast<int64_t>(start) + count;
  if (regionEnd > len) regionEnd = len;
  int64_t needleLength = needle.m_uSize ? needle.m_uSize - 1 : 0;
  const uint16_t* n = needle.m_pData;
  for (int64_t p = start; p + needleLength <= regionEnd; ++p) {
    int64_t i = 0;
    for (; i < needleLength; ++i) {
      uint16_t a = m_pData[p + i];
      uint16_t b = n[i];
      if (a != b && (caseSensitive || charToLowerW(a) != charToLowerW(b))) break;
    }
    if (i == needleLength) return static_cast<int32_t>(p);
  }
  return -1;
}

bool TavWString::matchesAt(const TavWString& other, int32_t index) const {
  if (index < 0) return false;
  uint32_t len = m_uSize ? m_uSize - 1 : 0;
  uint32_t otherLength = other.m_uSize ? other.m_uSize - 1 : 0;
  // The index is compared with the length first, so the subtraction cannot wrap. At index equal to
  // the length only an empty text matches.
  if (static_cast<uint32_t>(index) > len || len - static_cast<uint32_t>(index) < otherLength) return false;
  return otherLength == 0 ||
         std::memcmp(m_pData + index, other.m_pData, sizeof(uint16_t) * otherLength) == 0;
}

TavWString TavWString::substring(int32_t start, int32_t end) const {
  TavWString result;
  substring(result, start, end);
  return result;
}

void TavWString::substring(TavWString& out, int32_t start, int32_t end) const {
  int64_t len = m_uSize ? m_uSize - 1 : 0;
  int64_t e = (end < 0 || end > len) ? len : end;
  if (start < 0 || start > len || e <= start) {
    out.setEmpty();
    return;
  }
  // When the result replaces its own source, the piece is built apart so the source units stay
  // intact until they are copied.
  if (&out == this) {
    TavWString piece(m_pData + start, static_cast<uint32_t>(e - start));
    out = static_cast<TavWString&&>(piece);
    return;
  }
  out.assignUnits(m_pData + start, static_cast<uint32_t>(e - start));
}

int32_t TavWString::countFields(uint16_t separator) const {
  uint32_t len = m_uSize ? m_uSize - 1 : 0;
  if (len == 0) return 0;
  int32_t fields = 1;
  for (uint32_t i = 0; i < len; ++i) fields += m_pData[i] == separator;
  return fields;
}

TavWString TavWString::getField(int32_t n, uint16_t separator) const {
  uint32_t len = m_uSize ? m_uSize - 1 : 0;
  if (n < 0 || len == 0) return TavWString();
  uint32_t begin = 0;
  int32_t field = 0;
  // The loop runs to len itself to close the last field, which no separator follows. For "a,bc"
  // and n 1, the separator at 1 sets begin to 2, and i = 4 returns the two units "bc".
  for (uint32_t i = 0; i <= len; ++i) {
    if (i == len || m_pData[i] == separator) {
      if (field == n) return TavWString(m_pData + begin, i - begin);
      ++field;
      begin = i + 1;
    }
  }
  return TavWString();
}

// ---- changing in place ---------------------------------------------------------------------

uint32_t TavWString::replace(uint16_t from, uint16_t to) {
  uint32_t len = m_uSize ? m_uSize - 1 : 0;
  for (uint32_t i = 0; i < len; ++i) {
    if (m_pData[i] == from) m_pData[i] = to;
  }
  updateHash();
  return len;
}

void TavWString::reverse() {
  uint32_t len = m_uSize ? m_uSize - 1 : 0;
  // j stays one past the right-hand unit, so an empty text causes no unsigned wrap. Length 5 swaps
  // 0 with 4 and 1 with 3, then stops at i = 2, j = 3 with the middle unit in place.
  for (uint32_t i = 0, j = len; i + 1 < j; ++i, --j) {
    uint16_t t = m_pData[i];
    m_pData[i] = m_pData[j - 1];
    m_pData[j - 1] = t;
  }
  updateHash();
}

TavWString TavWString::toLower() const {
  TavWString result(*this);
  uint32_t len = result.m_uSize ? result.m_uSize - 1 : 0;
  for (uint32_t i = 0; i < len; ++i) result.m_pData[i] = charToLowerW(result.m_pData[i]);
  // The copy brought the source's cached hash along. Left in place, it would be returned for the
  // changed text and could make operator== reject an equal string. toUpper needs the same step.
  result.updateHash();
  return result;
}

TavWString TavWString::toUpper() const {
  TavWString result(*this);
  uint32_t len = result.m_uSize ? result.m_uSize - 1 : 0;
  for (uint32_t i = 0; i < len; ++i) result.m_pData[i] = charToUpperW(result.m_pData[i]);
  result.updateHash();
  return result;
}

// ---- serial form ---------------------------------------------------------------------------

void TavWString::serialize(Serializer& s) {
  uint32_t count = m_uSize;
  s.serializeUInt32(count);
  if (!s.isWriting()) {
    if (s.hasFailed() || !s.checkCount(count, sizeof(uint16_t)) || !setSize(count)) {
      setEmpty();
      return;
    }
  }
  if (count != 0) {
    uint32_t bytes = count * static_cast<uint32_t>(sizeof(uint16_t));
    // The largest accepted count gives 0xFFFFFFFE bytes; one more would wrap the 32-bit byte count
    // to 0. The test comes before bytes is used.
    if (count > 0x7FFFFFFFu) {
      s.setFailed();
      setEmpty();
      return;
    }
    s.serializeBytes(bytes, m_pData);
  }
  if (!s.isWriting()) {
    // Outside data: make sure the text is terminated, whatever it held.
    if (s.hasFailed() || m_uSize == 0) {
      setEmpty();
      return;
    }
    // The stored count normally includes the terminator. If the last unit read is not 0, one is
    // added: three units "abc" become size 4.
    if (m_pData[m_uSize - 1] != 0) {
      uint16_t zero = 0;
      add(zero);
    }
    updateHash();
  }
}
