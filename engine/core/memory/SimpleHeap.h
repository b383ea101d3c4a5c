#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// One named heap of the heap manager. Designed to manage a buffer from a memory bank; on this
// platform it takes its blocks from the C runtime (malloc / posix_memalign) and keeps counters.
// The default constructor is constexpr so the heap manager's records are constant-initialised.
class SimpleHeap {
public:
  // Where blocks come from: a test can put its own function in place to make allocations fail.
  using SystemAllocator = void* (*)(size_t size, size_t alignment);
  static void setSystemAllocator(SystemAllocator allocator);  // null: the C runtime

  constexpr SimpleHeap() : SimpleHeap(-1) {}
  // One of the heap manager's records: while it has no buffer, its allocations and the frees
  // counted against it are counted on the threads' shards (HeapShards.h) under this heap number,
  // and the readers add those up.
  struct Sharded {
    int32_t heap;
  };
  constexpr explicit SimpleHeap(Sharded sharded) : SimpleHeap(sharded.heap) {}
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
  void* takeBlock(size_t size, int32_t alignment, size_t* counted) const {
    // The common request (no rounding, the C runtime, an alignment malloc already gives) goes
    // straight to malloc; everything else takes the checked way.
    if (__builtin_expect(size != 0 && alignment > 0 && static_cast<size_t>(alignment) <= alignof(std::max_align_t) &&
                             (m_smallUnit.load(std::memory_order_relaxed) | m_largeUnit.load(std::memory_order_relaxed)) == 0 &&
                             s_systemAllocator.load(std::memory_order_acquire) == nullptr,
                         1)) {
      void* block = std::malloc(size);
      *counted = block ? size : 0;
      return block;
    }
    return takeBlockChecked(size, alignment, counted);
  }
  void countAllocation(size_t counted);
  // Counts the free of a non-null pointer when this heap accepts it (true); the caller then gives
  // the block back with releaseBlock.
  bool countFree(const void* pointer);
  static void releaseBlock(void* pointer) { std::free(pointer); }
  bool contains(const void* pointer) const;

  void setAlignment(uint32_t unit);
  void setAlignmentThreshold(uint32_t threshold, uint32_t unit);
  // Counted on the shards, no rounding: an allocation is malloc's block of the size asked.
  bool isPlain() const {
    return countsOnShards() && (m_smallUnit.load(std::memory_order_relaxed) | m_largeUnit.load(std::memory_order_relaxed)) == 0;
  }
  static bool hasSystemAllocator() { return s_systemAllocator.load(std::memory_order_acquire) != nullptr; }
  // The size a request is counted as after rounding; 0 when rounding would overflow.
  size_t roundedSize(size_t size) const;

  // These four include the counts on the threads' shards.
  uint32_t getAllocationCount() const;
  uint32_t getTotalAllocations() const;
  size_t getUsedBytes() const;
  size_t getHighestAllocated() const;
  // Whether the heap manager counts this heap on the threads' shards (a record of its own while
  // it has no buffer); otherwise it counts under its lock with countAllocation / countFree.
  bool countsOnShards() const { return m_shardHeap >= 0 && m_capacity.load(std::memory_order_relaxed) == 0; }
  int32_t shardHeap() const { return m_shardHeap; }
  size_t getCapacity() const { return m_capacity.load(std::memory_order_relaxed); }
  void* getBuffer() const { return m_buffer; }
  size_t getLargestFreeChunk() const { return m_largestFreeChunk; }
  size_t getSmallestLargestFreeChunk() const { return m_smallestLargestFreeChunk; }
  float getFragmentation() const { return m_fragmentation; }
  float getGreatestFragmentation() const { return m_greatestFragmentation; }

  void dump() const;

private:
  static std::atomic<SystemAllocator> s_systemAllocator;  // null: the C runtime
  void* takeBlockChecked(size_t size, int32_t alignment, size_t* counted) const;

  constexpr explicit SimpleHeap(int32_t shardHeap)
      : m_largeUnit(0), m_threshold(0), m_smallUnit(0), m_capacity(0), m_buffer(nullptr),
        m_allocationCount(0), m_totalAllocations(0), m_highestAllocated(0), m_largestFreeChunk(0),
        m_smallestLargestFreeChunk(0), m_fragmentation(0.0f), m_greatestFragmentation(0.0f),
        m_allocatedBytes(0), m_shardHeap(shardHeap) {}

  void updateFragmentation();
  // Adds n to a counter that only one thread writes at a time (the heap manager's lock, or a
  // heap of one's own); other threads may read it.
  template <typename T>
  static void bump(std::atomic<T>& counter, T n) {
    counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
  }

  // The rounding units and the capacity are read by the heap manager outside its lock; the
  // counters are read by any thread. For a sharded heap the counters here hold what was counted
  // under the lock, less what the shards held when the heap was last cleared.
  std::atomic<uint32_t> m_largeUnit;
  std::atomic<uint32_t> m_threshold;
  std::atomic<uint32_t> m_smallUnit;
  std::atomic<size_t> m_capacity;
  void* m_buffer;
  std::atomic<uint32_t> m_allocationCount;
  std::atomic<uint32_t> m_totalAllocations;
  std::atomic<size_t> m_highestAllocated;
  size_t m_largestFreeChunk;
  size_t m_smallestLargestFreeChunk;
  float m_fragmentation;
  float m_greatestFragmentation;
  std::atomic<size_t> m_allocatedBytes;
  int32_t m_shardHeap;  // heap number on the shards, -1 for a heap of one's own
};
