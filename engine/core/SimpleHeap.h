#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// One named heap of the heap manager. Designed to manage a buffer from a memory bank; on this
// platform it takes its blocks from the C runtime (malloc / posix_memalign) and keeps counters.
// The default constructor is constexpr so the heap manager's records are constant-initialised.
class SimpleHeap {
public:
  // Where blocks come from: a test can put its own function in place to make allocations fail.
  using SystemAllocator = void* (*)(size_t size, size_t alignment);
  static void setSystemAllocator(SystemAllocator allocator);  // null: the C runtime

  constexpr SimpleHeap()
      : m_largeUnit(0), m_threshold(0), m_smallUnit(0), m_capacity(0), m_buffer(nullptr),
        m_allocationCount(0), m_totalAllocations(0), m_highestAllocated(0), m_largestFreeChunk(0),
        m_smallestLargestFreeChunk(0), m_fragmentation(0.0f), m_greatestFragmentation(0.0f),
        m_allocatedBytes(0) {}
  SimpleHeap(void* buffer, size_t size);
  SimpleHeap(const SimpleHeap&);  // forbidden: raises its assertion
  SimpleHeap& operator=(const SimpleHeap&) = delete;
  ~SimpleHeap() { clear(); }

  void init(void* buffer, size_t size);
  void clear();

  // Blocks are aligned as the C runtime aligns them, or to the alignment when it is a power of
  // two larger than that. Null (no counter changed) when the system has no memory.
  void* alloc(size_t size, int32_t alignment);
  bool free(void* pointer);
  bool contains(const void* pointer) const;

  void setAlignment(uint32_t unit) { m_largeUnit = unit; }
  void setAlignmentThreshold(uint32_t threshold, uint32_t unit) {
    m_threshold = threshold;
    m_smallUnit = unit;
  }
  // The size a request is counted as after rounding; 0 when rounding would overflow.
  size_t roundedSize(size_t size) const;

  uint32_t getAllocationCount() const { return m_allocationCount; }
  uint32_t getTotalAllocations() const { return m_totalAllocations; }
  size_t getUsedBytes() const { return m_allocatedBytes; }
  size_t getCapacity() const { return m_capacity; }
  void* getBuffer() const { return m_buffer; }
  size_t getLargestFreeChunk() const { return m_largestFreeChunk; }
  size_t getSmallestLargestFreeChunk() const { return m_smallestLargestFreeChunk; }
  size_t getHighestAllocated() const { return m_highestAllocated; }
  float getFragmentation() const { return m_fragmentation; }
  float getGreatestFragmentation() const { return m_greatestFragmentation; }

  void dump() const;

private:
  void updateFragmentation();

  uint32_t m_largeUnit;
  uint32_t m_threshold;
  uint32_t m_smallUnit;
  size_t m_capacity;
  void* m_buffer;
  uint32_t m_allocationCount;
  uint32_t m_totalAllocations;
  size_t m_highestAllocated;
  size_t m_largestFreeChunk;
  size_t m_smallestLargestFreeChunk;
  float m_fragmentation;
  float m_greatestFragmentation;
  size_t m_allocatedBytes;
};
