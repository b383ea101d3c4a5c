#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/TavObject.h"

// A fixed-capacity ring of slots over a TavArray. push hands out the slot the caller writes
// the new element into; first/last/next/prev walk the stored run by slot index. A ring of
// capacity 0 holds nothing: every position query answers -1. Walks in either direction end
// with -1.
template <class T>
class TavCircularArray : public TavObject {
public:
  TavCircularArray() : m_iHead(0), m_iTail(0), m_uFlags(0) {}
  ~TavCircularArray() override { m_storage.clear(); }

  void reset() {
    m_iHead = 0;
    m_iTail = 0;
    m_uFlags &= static_cast<uint8_t>(~kFull);
  }
  void setCapacity(uint32_t n) {
    reset();
    m_storage.resize(n);
  }
  void setOverwrite(bool overwrite) {
    if (overwrite)
      m_uFlags |= kOverwrite;
    else
      m_uFlags &= static_cast<uint8_t>(~kOverwrite);
  }
  bool isOverwrite() const { return (m_uFlags & kOverwrite) != 0; }
  bool isFull() const { return (m_uFlags & kFull) != 0; }

  int32_t capacity() const { return static_cast<int32_t>(m_storage.size()); }
  int32_t count() const {
    const int32_t cap = capacity();
    if (cap == 0) return 0;
    if (isFull()) return cap;
    return (m_iTail + cap - m_iHead) % cap;
  }
  bool isEmpty() const { return m_iHead == m_iTail && !isFull(); }

  // The slot to write the new element into, or -1 when full and not overwriting.
  int32_t push() {
    const int32_t cap = capacity();
    if (cap == 0) return -1;
    const bool wasFull = isFull();
    if (wasFull && !isOverwrite()) return -1;
    const int32_t slot = m_iTail;
    m_iTail = (m_iTail + 1) % cap;
    if (wasFull)
      m_iHead = m_iTail;
    else if (m_iTail == m_iHead)
      m_uFlags |= kFull;
    return slot;
  }

  int32_t first() const { return isEmpty() || capacity() == 0 ? -1 : m_iHead; }
  int32_t last() const {
    const int32_t cap = capacity();
    if (isEmpty() || cap == 0) return -1;
    return (m_iTail + cap - 1) % cap;
  }
  int32_t next(int32_t slot) const {
    const int32_t cap = capacity();
    if (cap == 0 || slot < 0) return -1;
    const int32_t n = (slot + 1) % cap;
    return n == m_iTail ? -1 : n;
  }
  int32_t prev(int32_t slot) const {
    const int32_t cap = capacity();
    if (cap == 0 || slot < 0) return -1;
    // The oldest slot has no predecessor, full ring or not: a walk back always ends.
    if (slot == m_iHead) return -1;
    return (slot + cap - 1) % cap;
  }

  T& operator[](int32_t slot) { return m_storage[static_cast<uint32_t>(slot)]; }
  const T& operator[](int32_t slot) const { return m_storage[static_cast<uint32_t>(slot)]; }

private:
  static constexpr uint8_t kOverwrite = 1;
  static constexpr uint8_t kFull = 2;

  TavArray<T> m_storage;
  int32_t m_iHead;
  int32_t m_iTail;
  uint8_t m_uFlags;
};
