#include "engine/core/memory/UnitHeap.h"

#include <cstring>

#include "engine/core/object/Assert.h"

UnitHeap::UnitHeap(void* buffer, size_t unitSize, size_t size) : UnitHeap() {
  if (unitSize < kMinimumUnitSize) {
    TAV_ASSERT_MSG(false, "Allocation size too small!");
    return;
  }
  if (size < unitSize) {
    TAV_ASSERT_MSG(false, "Cannot allocate 1 unit out of buffer!");
    return;
  }
  if (!buffer) {
    TAV_ASSERT_MSG(false, "Buffer cannot be NULL");
    return;
  }
  m_buffer = static_cast<char*>(buffer);
  m_unitSize = unitSize;
  m_size = size;
  m_unitCount = size / unitSize;
  // Each unit links to the one below it; the list starts at the highest unit.
  void* previous = nullptr;
  for (size_t i = 0; i < m_unitCount; ++i) {
    char* unit = m_buffer + i * unitSize;
    setLink(unit, previous);
    previous = unit;
  }
  m_freeList = previous;
}

void* UnitHeap::link(const void* unit) {
  void* next;
  std::memcpy(&next, unit, sizeof next);
  return next;
}

void UnitHeap::setLink(void* unit, void* next) { std::memcpy(unit, &next, sizeof next); }

bool UnitHeap::contains(const void* pointer) const {
  const char* p = static_cast<const char*>(pointer);
  return m_buffer && p >= m_buffer && static_cast<size_t>(p - m_buffer) < m_size;
}

bool UnitHeap::freeListIntact() const { return !m_freeList || contains(m_freeList); }

size_t UnitHeap::getFreeUnits() const {
  if (!m_buffer || !m_size) return 0;
  return m_unitCount - m_liveUnits;
}

void* UnitHeap::alloc() {
  if (!m_freeList) return nullptr;
  if (!freeListIntact()) {
    TAV_ASSERT_MSG(false, "Heap is corrupt.  Free list is no longer intact.");
    return nullptr;
  }
  void* unit = m_freeList;
  m_freeList = link(unit);
  ++m_liveUnits;
  ++m_allocations;
  if (m_liveUnits > m_highWaterMark) m_highWaterMark = m_liveUnits;
  return unit;
}

bool UnitHeap::free(void* pointer) {
  if (!contains(pointer)) return false;
  size_t offset = static_cast<size_t>(static_cast<char*>(pointer) - m_buffer);
  TAV_WARN(offset % m_unitSize == 0,
           "[UnitHeap] Owns function checking allocation that isn't aligned.  Corruption likely.");
  // A pointer into the middle of a unit gives back the unit that holds it: linking the pointer
  // itself would write past the pool's end near its top and hand out overlapping blocks later.
  size_t index = offset / m_unitSize;
  if (index >= m_unitCount) return true;  // the pool's tail that holds no whole unit
  if (!freeListIntact()) {
    TAV_ASSERT_MSG(false, "Heap is corrupt.  Free list is no longer intact.");
    return true;
  }
  char* unit = m_buffer + index * m_unitSize;
  setLink(unit, m_freeList);
  m_freeList = unit;
  if (m_liveUnits > 0) --m_liveUnits;
  return true;
}
