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

  // alloc and free in two halves, so that the heap manager calls the C runtime outside its lock
  // and holds the lock only for the counters. takeBlock checks the request and takes the rounded
  // block from the system, changing no counter (it reads only the rounding units); *counted gets
  // the size to pass to countAllocation. Null on a bad request or when the system has no memory.
  void* takeBlock(size_t size, int32_t alignment, size_t* counted) const;
  void countAllocation(size_t counted);
  // Counts the free of a non-null pointer when this heap accepts it (true); the caller then gives
  // the block back with releaseBlock.
  bool countFree(const void* pointer);
  static void releaseBlock(void* pointer);
  bool contains(const void* pointer) const;

  void setAlignment(uint32_t unit) { m_largeUnit.store(unit, std::memory_order_relaxed); }
  void setAlignmentThreshold(uint32_t threshold, uint32_t unit) {
    m_threshold.store(threshold, std::memory_order_relaxed);
    m_smallUnit.store(unit, std::memory_order_relaxed);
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

  // The rounding units are read by takeBlock outside the heap manager's lock.
  std::atomic<uint32_t> m_largeUnit;
  std::atomic<uint32_t> m_threshold;
  std::atomic<uint32_t> m_smallUnit;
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
