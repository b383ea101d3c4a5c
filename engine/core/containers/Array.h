#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/object/Assert.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/serial/Serializer.h"

// The engine's growable array. Elements are plain values (copied as bytes), pointers to engine
// objects (never owned, except through removeAndDelete / deleteAll), or class values, which are
// constructed in every capacity slot and copy-assigned.
//
// Growth: below the grow step (8) the capacity grows by 8, otherwise by the smaller of the
// capacity and the grow limit (512), and at least to the size asked for. Shrinking never frees;
// clear is the only operation that returns memory. A growth moves the elements in use and leaves
// the plain slots after them as the heap gave them: the caller that asked for the room writes it
// (class elements are constructed in every slot, as always).
template <class T>
class TavArray : public TavObject {
public:
  static constexpr uint32_t invalidIndex = 0xFFFFFFFFu;

  TavArray() {}
  explicit TavArray(uint32_t n) { setSize(n); }
  TavArray(const TavArray& other) : TavObject() {
    if (setSize(other.m_uSize)) copyFrom(other);
  }
  TavArray& operator=(const TavArray& other) {
    if (this != &other && setSize(other.m_uSize)) copyFrom(other);
    return *this;
  }
  ~TavArray() override { freeBuffer(); }

  // Virtual size operations (subclasses such as SmartArray act on elements leaving the range).
  virtual void resize(uint32_t n) { setSize(n); }
  virtual bool remove(uint32_t index, uint32_t count = 1);
  virtual void clear() {
    freeBuffer();
    if (!m_bExternal) m_pData = nullptr;
    m_bLocal = false;
    m_uCapacity = 0;
    m_uSize = 0;
  }

  // The size becomes n; the buffer grows when n exceeds the capacity. Plain elements from the old
  // size up to n hold whatever the slots held (nothing written, after a growth): the caller
  // writes them before reading them. Returns false (after the assertion) when the buffer could
  // not grow; the size is then unchanged.
  bool setSize(uint32_t n) {
    if (n <= m_uCapacity) {
      m_uSize = n;
      return true;
    }
    return grow(n);
  }

  // Adopts a buffer that belongs to the caller: never freed, never grown beyond its capacity.
  void setExternalBuffer(T* buffer, uint32_t capacity, uint32_t size) {
    clear();
    m_pData = buffer;
    m_uCapacity = capacity;
    m_uSize = size;
    m_bExternal = true;
  }

  uint32_t size() const { return m_uSize; }
  uint32_t getSize() const { return m_uSize; }
  uint32_t capacity() const { return m_uCapacity; }
  bool isEmpty() const { return m_uSize == 0; }
  bool isExternal() const { return m_bExternal; }
  T* data() { return m_pData; }
  const T* data() const { return m_pData; }
  uint32_t getGrowStep() const { return m_uGrowStep; }
  uint32_t getGrowLimit() const { return m_uGrowLimit; }

  T& operator[](uint32_t index) {
    if (index >= m_uSize) {
      TAV_ASSERT_MSG(false, "Out of bounds array access");
      return scratch();
    }
    return m_pData[index];
  }
  const T& operator[](uint32_t index) const {
    if (index >= m_uSize) {
      TAV_ASSERT_MSG(false, "Out of bounds array access");
      return scratch();
    }
    return m_pData[index];
  }

  // Appends a copy of value and returns its index (invalidIndex when the array cannot grow).
  // The copy is taken first, so an element of this same array may be added.
  uint32_t add(const T& value) {
    T copy(value);
    if (!setSize(m_uSize + 1)) return invalidIndex;
    m_pData[m_uSize - 1] = std::move(copy);
    return m_uSize - 1;
  }

  // Inserts value at index, moving the elements from index on up by one. index == size appends;
  // an index beyond the size reports "Out of bounds array access".
  bool insertAt(const T& value, uint32_t index) {
    if (index > m_uSize) {
      TAV_ASSERT_MSG(false, "Out of bounds array access");
      return false;
    }
    T copy(value);
    if (!setSize(m_uSize + 1)) return false;
    for (uint32_t i = m_uSize - 1; i > index; --i) m_pData[i] = std::move(m_pData[i - 1]);
    m_pData[index] = std::move(copy);
    return true;
  }
  uint32_t insertFront(const T& value) {
    insertAt(value, 0);
    return 0;
  }

  T popBack() {
    if (m_uSize == 0) {
      TAV_ASSERT_MSG(false, "Out of bounds array access");
      return T();
    }
    T value(std::move(m_pData[m_uSize - 1]));
    resize(m_uSize - 1);
    return value;
  }

  void swap(uint32_t a, uint32_t b) {
    if (a == b) return;
    if (a >= m_uSize || b >= m_uSize) {
      TAV_ASSERT_MSG(false, "Out of bounds array access");
      return;
    }
    T t(std::move(m_pData[a]));
    m_pData[a] = std::move(m_pData[b]);
    m_pData[b] = std::move(t);
  }

  // Pointer arrays: deletes the non-null objects in [start, start + count), then removes them.
  void removeAndDelete(uint32_t start, uint32_t count) {
    if (static_cast<uint64_t>(start) + count > m_uSize) {
      TAV_ASSERT_MSG(false, "Out of bounds array access");
      return;
    }
    if (count == 0) return;
    for (uint32_t i = start; i < start + count; ++i) {
      if (m_pData[i]) delete m_pData[i];
      m_pData[i] = nullptr;
    }
    remove(start, count);
  }
  // Pointer arrays: deletes every non-null object, then clears (or only empties, keeping the
  // buffer, when freeBuffer is false).
  void deleteAll(bool freeBuffer = true) {
    for (uint32_t i = 0; i < m_uSize; ++i) {
      if (m_pData[i]) delete m_pData[i];
      m_pData[i] = nullptr;
    }
    if (freeBuffer)
      clear();
    else
      resize(0);
  }

  // First index in [start, end] holding value; end invalidIndex means the last element.
  uint32_t indexOf(const T& value, uint32_t start = 0, uint32_t end = invalidIndex) const {
    if (!checkSearchRange(start, end, false)) return invalidIndex;
    for (uint32_t i = start; i <= end; ++i)
      if (m_pData[i] == value) return i;
    return invalidIndex;
  }
  // Last index in [start, end] holding value, scanning from end down.
  uint32_t lastIndexOf(const T& value, uint32_t start = 0, uint32_t end = invalidIndex) const {
    if (!checkSearchRange(start, end, true)) return invalidIndex;
    for (uint32_t i = end + 1; i-- > start;)
      if (m_pData[i] == value) return i;
    return invalidIndex;
  }
  // First index whose element equals value, else invalidIndex; never asserts (an empty array
  // simply holds nothing).
  uint32_t find(const T& value) const {
    for (uint32_t i = 0; i < m_uSize; ++i)
      if (m_pData[i] == value) return i;
    return invalidIndex;
  }

protected:
  static constexpr bool kPlain = std::is_trivial<T>::value;

  // Starts over a buffer inside the derived object (plain elements only): it is never freed,
  // and growing beyond it moves the elements to an allocated buffer for good.
  TavArray(T* local, uint32_t capacity) : m_pData(local), m_uCapacity(capacity), m_bLocal(true) {
    static_assert(kPlain, "a local buffer holds plain elements only");
  }

  // indexOf and lastIndexOf: start inside the array, end (invalidIndex: the last element)
  // inside it and not before start.
  bool checkSearchRange(uint32_t start, uint32_t& end, bool last) const {
    if (start >= m_uSize) {
      TAV_ASSERT_MSG(false, last ? "Invalid start range passed to TavArray<T>::lastIndexOf"
                                 : "Invalid start range passed to TavArray<T>::indexOf");
      return false;
    }
    if (end == invalidIndex) end = m_uSize - 1;
    if (end >= m_uSize) {
      TAV_ASSERT_MSG(false, last ? "Invalid end range passed to TavArray<T>::lastIndexOf"
                                 : "Invalid end range passed to TavArray<T>::indexOf");
      return false;
    }
    if (end < start) {
      TAV_ASSERT_MSG(false, last ? "Invalid range values passed to TavArray<T>::lastIndexOf"
                                 : "Invalid range values passed to TavArray<T>::indexOf");
      return false;
    }
    return true;
  }

  // Somewhere to point a reference after a refused access, so the caller never touches memory
  // outside the buffer. Built on first use.
  static T& scratch() {
    static T s_value;
    s_value = T();
    return s_value;
  }

  void copyFrom(const TavArray& other) {
    if (kPlain) {
      if (m_uSize) std::memcpy(static_cast<void*>(m_pData), other.m_pData, sizeof(T) * m_uSize);
    } else {
      for (uint32_t i = 0; i < m_uSize; ++i) m_pData[i] = other.m_pData[i];
    }
  }

  void freeBuffer() {
    if (m_bExternal || m_bLocal || !m_pData) return;
    if (!std::is_trivially_destructible<T>::value)
      for (uint32_t i = 0; i < m_uCapacity; ++i) m_pData[i].~T();
    ::operator delete(static_cast<void*>(m_pData));
  }

  // Moves the elements to a buffer with room for n. Plain slots past the old size are not written.
  bool grow(uint32_t n) {
    if (m_bExternal) {
      // An external buffer cannot grow. The failure's text is empty: callers match it as it is.
      TAV_ASSERT_MSG(false, "");
      return false;
    }
    uint64_t increment = m_uCapacity < m_uGrowStep ? m_uGrowStep
                         : (m_uCapacity < m_uGrowLimit ? m_uCapacity : m_uGrowLimit);
    uint64_t wanted = static_cast<uint64_t>(m_uCapacity) + increment;
    if (wanted < n) wanted = n;
    if (wanted > 0xFFFFFFFFu) wanted = 0xFFFFFFFFu;
    const uint32_t newCapacity = static_cast<uint32_t>(wanted);
    if (static_cast<size_t>(newCapacity) > SIZE_MAX / sizeof(T)) {
      TAV_ASSERT_MSG(false, "Buffer allocation failed");
      return false;
    }
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned array element");
    T* buffer = static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(newCapacity), std::nothrow));
    if (!buffer) {
      TAV_ASSERT_MSG(false, "Buffer allocation failed");
      return false;
    }
    if (kPlain) {
      if (m_uSize) std::memcpy(static_cast<void*>(buffer), m_pData, sizeof(T) * m_uSize);
    } else {
      for (uint32_t i = 0; i < newCapacity; ++i) new (buffer + i) T();
      for (uint32_t i = 0; i < m_uSize; ++i) buffer[i] = std::move(m_pData[i]);
    }
    freeBuffer();
    m_pData = buffer;
    m_bLocal = false;
    m_uCapacity = newCapacity;
    m_uSize = n;
    return true;
  }

  T* m_pData = nullptr;
  uint32_t m_uGrowStep = 8;
  uint32_t m_uGrowLimit = 512;
  uint32_t m_uCapacity = 0;
  uint32_t m_uSize = 0;
  bool m_bExternal = false;
  bool m_bLocal = false;  // m_pData is the derived object's own buffer
};

template <class T>
bool TavArray<T>::remove(uint32_t index, uint32_t count) {
  if (index == invalidIndex) return false;
  if (index >= m_uSize) {
    TAV_ASSERT_MSG(false, "Out of bounds array access");
    return false;
  }
  // Nothing to remove. Shifting by 0 would move every later element onto itself, and a
  // self-move empties many class values.
  if (count == 0) return true;
  // The vacated slots at the end leave through the (virtual) resize.
  if (static_cast<uint64_t>(index) + count < m_uSize) {
    for (uint32_t i = index + count; i < m_uSize; ++i) m_pData[i - count] = std::move(m_pData[i]);
    resize(m_uSize - count);
  } else {
    resize(index);
  }
  return true;
}

// An array with a serial form: the size as an unsigned 32-bit value, then each element through
// the serializer operation of its type. Byte arrays travel as one block after the count.
template <class T>
class TavSerializableArray : public TavArray<T> {
public:
  TavSerializableArray() {}
  explicit TavSerializableArray(uint32_t n) : TavArray<T>(n) {}

protected:
  TavSerializableArray(T* local, uint32_t capacity) : TavArray<T>(local, capacity) {}

public:

  void serialize(Serializer& s) override {
    constexpr bool kBytes = std::is_integral<T>::value && sizeof(T) == 1;
    if (kBytes) {
      serializeBlock(s);
      return;
    }
    if (s.isWriting()) {
      uint32_t count = this->m_uSize;
      s.serializeUInt32(count);
      for (uint32_t i = 0; i < this->m_uSize && !s.hasFailed(); ++i) serializeElement(s, this->m_pData[i]);
      return;
    }
    uint32_t count = 0;
    if (!readCountAndResize(s, count, SerialTraits<T>::minBytes)) return;
    for (uint32_t i = 0; i < count && !s.hasFailed(); ++i) serializeElement(s, this->m_pData[i]);
    // Data that ends inside an element leaves no half-read elements behind.
    if (s.hasFailed()) this->resize(0);
  }

  // Adds count elements from index on (a negative count means the whole size); the sum stops at
  // the end of the array.
  int32_t sum(uint32_t index, int32_t count) const {
    uint64_t n = count < 0 ? this->m_uSize : static_cast<uint64_t>(count);
    uint64_t end = index + n;
    if (end > this->m_uSize) end = this->m_uSize;
    uint32_t total = 0;
    for (uint64_t i = index; i < end; ++i) total += static_cast<uint32_t>(static_cast<int32_t>(this->m_pData[i]));
    return static_cast<int32_t>(total);
  }

protected:
  // Reads an element count, checks it against the bytes that remain and sizes the array for it.
  // False when the elements cannot be read: the array is then empty or the serializer failed.
  bool readCountAndResize(Serializer& s, uint32_t& count, size_t minBytes) {
    s.serializeUInt32(count);
    if (s.hasFailed() || !s.checkCount(count, minBytes)) {
      this->resize(0);
      return false;
    }
    this->resize(count);
    if (this->m_uSize != count) {  // the buffer could not grow (reported by the array)
      s.setFailed();
      return false;
    }
    return true;
  }

  // Block form: the count, then (when not 0) count * sizeof(T) bytes in memory order.
  void serializeBlock(Serializer& s) {
    uint32_t count = this->m_uSize;
    if (s.isWriting()) {
      s.serializeUInt32(count);
    } else if (!readCountAndResize(s, count, sizeof(T))) {
      return;
    }
    if (count != 0) {
      if (count > 0xFFFFFFFFu / sizeof(T)) {
        s.setFailed();
        return;
      }
      uint32_t bytes = static_cast<uint32_t>(count * sizeof(T));
      s.serializeBytes(bytes, this->m_pData);
      // A block that did not arrive whole leaves no unwritten elements behind.
      if (!s.isWriting() && s.hasFailed()) this->resize(0);
    }
  }
};

// Signed 32-bit integers with the block serial form (count, then count * 4 bytes).
class GInt32Array : public TavSerializableArray<int32_t> {
public:
  GInt32Array() {}
  explicit GInt32Array(uint32_t n) : TavSerializableArray<int32_t>(n) {}
  void serialize(Serializer& s) override { serializeBlock(s); }
};
