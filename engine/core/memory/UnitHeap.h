#pragma once
#include <cstddef>
#include <cstdint>

// A pool of equal-sized units carved from one buffer. A free unit holds the address of the next
// free unit in its first bytes, so a unit is at least one pointer wide.
class UnitHeap {
public:
  static constexpr size_t kMinimumUnitSize = sizeof(void*);

  constexpr UnitHeap()
      : m_unitSize(0), m_size(0), m_buffer(nullptr), m_freeList(nullptr), m_liveUnits(0), m_unitCount(0),
        m_allocations(0), m_highWaterMark(0) {}
  UnitHeap(void* buffer, size_t unitSize, size_t size);

  void* alloc();
  // True when the pointer lies in this pool; the unit that holds it goes back on the free list
  // (a pointer into a unit's middle is warned about, and the unit is still given back).
  bool free(void* pointer);
  bool contains(const void* pointer) const;

  void* getBuffer() const { return m_buffer; }
  size_t getUnitSize() const { return m_unitSize; }
  size_t getSize() const { return m_size; }
  size_t getLiveUnits() const { return m_liveUnits; }
  size_t getAllocations() const { return m_allocations; }
  size_t getUnitCount() const { return m_unitCount; }
  size_t getFreeUnits() const;
  size_t getHighWaterMark() const { return (m_buffer && m_size) ? m_highWaterMark : 0; }

private:
  static void* link(const void* unit);
  static void setLink(void* unit, void* next);
  bool freeListIntact() const;

  size_t m_unitSize;
  size_t m_size;
  char* m_buffer;
  void* m_freeList;
  size_t m_liveUnits;
  size_t m_unitCount;
  size_t m_allocations;
  size_t m_highWaterMark;
};
