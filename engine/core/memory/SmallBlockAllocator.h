#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/memory/UnitHeap.h"

// Serves small allocations from up to seven unit heaps carved from one buffer, in order of
// growing unit size. Without a buffer (always so on this platform) it refuses every request and
// owns no pointer. The default constructor is constexpr (constant-initialised by the heap manager).
class SmallBlockAllocator {
public:
  static constexpr int32_t kMaxUnitHeaps = 7;

  constexpr SmallBlockAllocator() : m_unitHeaps(), m_unitHeapCount(0), m_buffer(nullptr), m_bufferUsed(0), m_bufferSize(0) {}
  SmallBlockAllocator(void* buffer, size_t size);
  SmallBlockAllocator(const SmallBlockAllocator&) = delete;
  SmallBlockAllocator& operator=(const SmallBlockAllocator&) = delete;

  void setBuffer(void* buffer, size_t size);
  bool createUnitHeap(size_t unitSize, size_t bytes);
  void* alloc(size_t size, int32_t alignment);
  bool free(void* pointer);

  UnitHeap* getUnitHeap(int32_t n);
  int32_t getUnitHeapCount() const { return m_unitHeapCount; }
  size_t getFreeBytes(int32_t n) const;
  size_t getHighWaterBytes(int32_t n) const;
  size_t getSizeBytes(int32_t n) const;
  size_t getAllocationCount() const;
  size_t getTotalAllocations() const;
  size_t getUsedBytes() const;
  size_t getTotalBytes() const;
  void* getBuffer() const { return m_buffer; }
  size_t getBufferUsed() const { return m_bufferUsed; }
  size_t getBufferSize() const { return m_bufferSize; }

  void dump() const;

private:
  const UnitHeap* heapInUse(int32_t n) const;

  UnitHeap m_unitHeaps[kMaxUnitHeaps];
  int32_t m_unitHeapCount;
  char* m_buffer;
  size_t m_bufferUsed;
  size_t m_bufferSize;
};
