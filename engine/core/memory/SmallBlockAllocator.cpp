/*
 * Splits one buffer into pools of fixed-size units and routes each request to the first pool whose
 * units are large enough. createUnitHeap carves pools from the front of the buffer onwards, so the
 * array is ordered both by unit size and by address; alloc relies on the first order and free on
 * the second. The buffer must be set before pools are created, and setBuffer discards the existing
 * pools. The statistics are computed on demand from the pools' own counters.
 */
#include "engine/core/memory/SmallBlockAllocator.h"

#include <cstdio>

#include "engine/core/object/Assert.h"

SmallBlockAllocator::SmallBlockAllocator(void* buffer, size_t size) : SmallBlockAllocator() {
  TAV_ASSERT_MSG(buffer != nullptr, "[SBA] Buffer cannot be NULL.");
  TAV_ASSERT_MSG(size > 4, "[SBA] Buffer cannot be tiny or non-existent.");
  m_buffer = static_cast<char*>(buffer);
  m_bufferSize = size;
}

void SmallBlockAllocator::setBuffer(void* buffer, size_t size) {
  for (UnitHeap& h : m_unitHeaps) h = UnitHeap();
  m_unitHeapCount = 0;
  m_buffer = static_cast<char*>(buffer);
  m_bufferSize = buffer ? size : 0;
  m_bufferUsed = 0;
}

bool SmallBlockAllocator::createUnitHeap(size_t unitSize, size_t bytes) {
  if (m_bufferUsed >= m_bufferSize || bytes == 0 || !m_buffer) return false;
  if (m_unitHeapCount >= kMaxUnitHeaps) {
    TAV_WARN(false, "[SmallBlockAllocator] Cannot create more unit heaps.");
    return false;
  }
  // Equal unit sizes are accepted; a smaller one is refused because alloc takes the first heap
  // that fits and expects sizes to grow.
  if (m_unitHeapCount >= 1 && unitSize < m_unitHeaps[m_unitHeapCount - 1].getUnitSize()) {
    TAV_WARN(false, "[SmallBlockAllocator] Cannot create a smaller unit heap when a larger one is in the SBA!");
    return false;
  }
  if (unitSize == 0) return false;
  uintptr_t start = reinterpret_cast<uintptr_t>(m_buffer) + m_bufferUsed;
  // Moves the first unit to a multiple of unitSize, which puts the later units on multiples too: a
  // start of 1000 with 48-byte units leaves 1000 % 48 = 40, so the gap is 8 and the heap begins at
  // 1008.
  size_t gap = start % unitSize ? unitSize - start % unitSize : 0;
  size_t remaining = m_bufferSize - m_bufferUsed;
  if (gap >= remaining) return false;
  size_t available = remaining - gap;
  if (bytes > available) bytes = available;
  UnitHeap heap(m_buffer + m_bufferUsed + gap, unitSize, bytes);
  if (!heap.getBuffer()) return false;  // refused by the pool's own checks
  // Copying the heap is fine because its free list is threaded through the buffer itself by
  // absolute address, and the local copy is then dropped.
  m_unitHeaps[m_unitHeapCount++] = heap;
  // The whole of bytes is spent, including a tail too short for a unit; a refused heap spends
  // nothing.
  m_bufferUsed += gap + bytes;
  return true;
}

void* SmallBlockAllocator::alloc(size_t size, int32_t alignment) {
  if (size == 0) {
    showMessageBox(kMessageBoxPlain, "Assertion Failure", "%s", "SmallBlockAllocator size is Zero");
    TAV_ASSERT_BARE(false);
    return nullptr;
  }
  // Negating in 64 bits keeps the most negative int32_t from overflowing.
  size_t align = alignment < 0 ? static_cast<size_t>(-static_cast<int64_t>(alignment)) : static_cast<size_t>(alignment);
  // The alignment acts as a minimum unit size: 20 bytes at alignment 32 need 32, so a heap of
  // 24-byte units is passed over.
  size_t needed = size > align ? size : align;
  for (int32_t i = 0; i < m_unitHeapCount; ++i) {
    UnitHeap& heap = m_unitHeaps[i];
    if (heap.getUnitSize() < needed) continue;
    // A full heap is reported with a dump and an assertion; if the assertion lets execution go on,
    // the loop tries the next heap.
    if (void* unit = heap.alloc()) return unit;
    dump();
    int unitSize = static_cast<int>(heap.getUnitSize());
    TAV_LOG_AT("[SmallBlockAllocator] Unit heap size is %i.", unitSize);
    char text[256];
    std::snprintf(text, sizeof text, "[SmallBlockAllocator] Unit heap %i is full.", unitSize);
    TAV_ASSERT_MSG(false, text);
  }
  return nullptr;
}

// Binary search for the last heap that starts at or below the pointer. It always settles on some
// heap, even for a foreign pointer, and that heap's own range check then returns false.
bool SmallBlockAllocator::free(void* pointer) {
  if (m_unitHeapCount <= 0) return false;
  const char* p = static_cast<const char*>(pointer);
  auto startOf = [this](int32_t i) { return static_cast<const char*>(m_unitHeaps[i].getBuffer()); };
  int32_t low = 0;
  int32_t high = m_unitHeapCount - 1;
  int32_t middle = (low + high) / 2;
  // Stops at two candidates, since with two left middle equals low and low = middle would loop
  // forever. For a pointer in heap 5 of 0 to 6, low goes 0, 3, 4; middle ends at 5, and the check
  // below rules out heap 6.
  while (low < high - 1) {
    if (p < startOf(middle))
      high = middle - 1;
    else
      low = middle;
    middle = (low + high) / 2;
  }
  if (low < high && p >= startOf(high)) middle = high;
  if (middle < 0) return false;
  return m_unitHeaps[middle].free(pointer);
}

UnitHeap* SmallBlockAllocator::getUnitHeap(int32_t n) {
  if (n < 0 || n >= m_unitHeapCount) {
    TAV_ASSERT_MSG(false, "[SmallBlockAllocator::getUnitHeap] Heap Number out of range");
    return nullptr;
  }
  return &m_unitHeaps[n];
}

// Unlike getUnitHeap this raises no assertion on a bad index, so the byte counts below simply give
// 0.
const UnitHeap* SmallBlockAllocator::heapInUse(int32_t n) const {
  return n >= 0 && n < m_unitHeapCount ? &m_unitHeaps[n] : nullptr;
}

size_t SmallBlockAllocator::getFreeBytes(int32_t n) const {
  const UnitHeap* h = heapInUse(n);
  return h ? h->getFreeUnits() * h->getUnitSize() : 0;
}

size_t SmallBlockAllocator::getHighWaterBytes(int32_t n) const {
  const UnitHeap* h = heapInUse(n);
  return h ? h->getHighWaterMark() * h->getUnitSize() : 0;
}

size_t SmallBlockAllocator::getSizeBytes(int32_t n) const {
  const UnitHeap* h = heapInUse(n);
  return h ? h->getUnitCount() * h->getUnitSize() : 0;
}

size_t SmallBlockAllocator::getAllocationCount() const {
  size_t n = 0;
  for (int32_t i = 0; i < m_unitHeapCount; ++i) n += m_unitHeaps[i].getLiveUnits();
  return n;
}

size_t SmallBlockAllocator::getTotalAllocations() const {
  size_t n = 0;
  for (int32_t i = 0; i < m_unitHeapCount; ++i) n += m_unitHeaps[i].getAllocations();
  return n;
}

// Counts whole units, so a 10-byte request served from a 16-byte unit adds 16.
size_t SmallBlockAllocator::getUsedBytes() const {
  size_t n = 0;
  for (int32_t i = 0; i < m_unitHeapCount; ++i) n += getSizeBytes(i) - getFreeBytes(i);
  return n;
}

// Alignment gaps and tails that hold no whole unit are left out, so this can be less than
// m_bufferUsed.
size_t SmallBlockAllocator::getTotalBytes() const {
  size_t n = 0;
  for (int32_t i = 0; i < m_unitHeapCount; ++i) n += getSizeBytes(i);
  return n;
}

void SmallBlockAllocator::dump() const {
  size_t freeBytes = 0;
  for (int32_t i = 0; i < m_unitHeapCount; ++i) freeBytes += getFreeBytes(i);
  TAV_LOG_AT(" --- Small Block Allocator --- ");
  TAV_LOG_AT("%s", "");
  TAV_LOG_AT("Number of Heaps: %u", static_cast<unsigned>(m_unitHeapCount));
  TAV_LOG_AT("Total Allocated Memory: %zu", getUsedBytes());
  TAV_LOG_AT("Total Free Memory: %zu", freeBytes);
  // This is the part of the buffer not yet given to a unit heap, separate from the free units
  // counted above.
  TAV_LOG_AT("Total Remaining Buffer Size: %zu", m_bufferSize - m_bufferUsed);
  TAV_LOG_AT("%s", "");
  for (int32_t j = 0; j < m_unitHeapCount; ++j) {
    // Heaps are printed from 1, while getUnitHeap and the byte counts take indexes from 0.
    TAV_LOG_AT("Heap Number: %u", static_cast<unsigned>(j + 1));
    TAV_LOG_AT("Allocated Memory: %zu", getSizeBytes(j) - getFreeBytes(j));
    TAV_LOG_AT("Free Memory: %zu", getFreeBytes(j));
    TAV_LOG_AT("High Water Mark: %zu", getHighWaterBytes(j));
    TAV_LOG_AT("Size: %zu", getSizeBytes(j));
    TAV_LOG_AT("%s", "");
  }
  TAV_LOG_AT(" --- Small Block Allocator End --- ");
  TAV_LOG_AT("%s", "");
}
