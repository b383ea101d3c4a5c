/*
 * Keeps the accounts of one heap, while the blocks come from an installed system allocator or the
 * C runtime and not from the buffer given to init, which only sets a capacity and an address
 * range. An allocation is rounded, taken and then counted at its rounded size; a free lowers the
 * live count but leaves the bytes. A heap with a shard number adds the threads' shard counts to
 * its own counters on every read, so its own may hold wrapped, negative offsets. The setters store
 * first and call memoryRefreshFastPath afterwards, since that call looks at the settings again.
 */
#include "engine/core/memory/SimpleHeap.h"

#include <cstdlib>

#include "engine/core/memory/HeapShards.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/TavConstinit.h"

TAV_CONSTINIT std::atomic<SimpleHeap::SystemAllocator> SimpleHeap::s_systemAllocator{nullptr};

namespace {

// A custom allocator gets the alignment as asked. Otherwise only a power of two above malloc's own
// guarantee needs posix_memalign: 64 goes there, while 8 or 24 falls through to malloc, so an
// alignment that is no power of two is not honoured.
void* systemAllocate(SimpleHeap::SystemAllocator custom, size_t size, size_t alignment) {
  if (custom) return custom(size, alignment);
  bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
  if (powerOfTwo && alignment > alignof(std::max_align_t)) {
    // posix_memalign accepts only powers of two that are multiples of the pointer size.
    size_t a = alignment < sizeof(void*) ? sizeof(void*) : alignment;
    void* p = nullptr;
    return posix_memalign(&p, a, size) == 0 ? p : nullptr;
  }
  return std::malloc(size);
}
}  // namespace

void SimpleHeap::setSystemAllocator(SystemAllocator allocator) {
  // The release store pairs with the acquire load in takeBlockChecked.
  s_systemAllocator.store(allocator, std::memory_order_release);
  memoryRefreshFastPath();
}

// Unit for sizes above the threshold; 0 leaves them unrounded.
void SimpleHeap::setAlignment(uint32_t unit) {
  m_largeUnit.store(unit, std::memory_order_relaxed);
  memoryRefreshFastPath();
}

// Sizes up to and including the threshold are rounded to this unit.
void SimpleHeap::setAlignmentThreshold(uint32_t threshold, uint32_t unit) {
  m_threshold.store(threshold, std::memory_order_relaxed);
  m_smallUnit.store(unit, std::memory_order_relaxed);
  memoryRefreshFastPath();
}

SimpleHeap::SimpleHeap(void* buffer, size_t size) : SimpleHeap() { init(buffer, size); }

// Copies no state: the new heap is default-constructed and the assertion raised.
SimpleHeap::SimpleHeap(const SimpleHeap&) : SimpleHeap() { TAV_ASSERT_MSG(false, "Copy Contructor Forbidden!"); }

void SimpleHeap::init(void* buffer, size_t size) {
  clear();
  TAV_ASSERT_MSG(buffer != nullptr, "Buffer cannot be NULL");
  m_capacity.store(size, std::memory_order_relaxed);
  m_buffer = buffer;
  m_largestFreeChunk = size;
  m_smallestLargestFreeChunk = size;
  // Needed although clear may have refreshed already: at that point the buffer was still null.
  memoryRefreshFastPath();
}

// Resets the figures only; blocks handed out stay valid.
void SimpleHeap::clear() {
  m_capacity.store(0, std::memory_order_relaxed);
  m_buffer = nullptr;
  // The shards keep their counts: this record takes them off, so the figures read 0.
  HeapShard::Totals shards{0, 0, 0};
  if (m_shardHeap >= 0) shards = HeapShard::sum(m_shardHeap);
  // Unsigned wrap-around is intended: with 300 bytes on the shards this stores -300 modulo the
  // word size, and 50 more bytes later read as 350 - 300 = 50.
  m_allocatedBytes.store(0 - shards.bytes, std::memory_order_relaxed);
  m_allocationCount.store(0 - shards.live, std::memory_order_relaxed);
  m_totalAllocations.store(0 - shards.total, std::memory_order_relaxed);
  m_highestAllocated.store(0, std::memory_order_relaxed);
  m_largestFreeChunk = 0;
  m_smallestLargestFreeChunk = 0;
  m_fragmentation = 0.0f;
  m_greatestFragmentation = 0.0f;
  if (m_shardHeap >= 0) memoryRefreshFastPath();
}

uint32_t SimpleHeap::getAllocationCount() const {
  uint32_t n = m_allocationCount.load(std::memory_order_relaxed);
  return m_shardHeap >= 0 ? n + HeapShard::sum(m_shardHeap).live : n;
}

uint32_t SimpleHeap::getTotalAllocations() const {
  uint32_t n = m_totalAllocations.load(std::memory_order_relaxed);
  return m_shardHeap >= 0 ? n + HeapShard::sum(m_shardHeap).total : n;
}

size_t SimpleHeap::getUsedBytes() const {
  size_t n = m_allocatedBytes.load(std::memory_order_relaxed);
  return m_shardHeap >= 0 ? n + HeapShard::sum(m_shardHeap).bytes : n;
}

// The allocated bytes never decrease (no block sizes are kept) until the heap is cleared, so
// the highest value is the current one unless this record saw a higher one before a clear.
size_t SimpleHeap::getHighestAllocated() const {
  // Only countAllocation raises the stored peak, so allocations counted directly on a shard show
  // up through the used bytes alone.
  size_t highest = m_highestAllocated.load(std::memory_order_relaxed);
  size_t used = getUsedBytes();
  return used > highest ? used : highest;
}

// Works for any unit, not just powers of two: with a threshold of 256 and units 16 and 4096, 100
// becomes 115 / 16 * 16 = 112 and 300 becomes 4096. A result of 0 for a non-zero size means the
// rounding would overflow.
size_t SimpleHeap::roundedSize(size_t size) const {
  size_t unit = size <= m_threshold.load(std::memory_order_relaxed) ? m_smallUnit.load(std::memory_order_relaxed)
                                                                      : m_largeUnit.load(std::memory_order_relaxed);
  if (unit == 0) return size;
  if (size > SIZE_MAX - (unit - 1)) return 0;
  return (size + unit - 1) / unit * unit;
}

// Takes a block without touching the counters; the caller passes the rounded size in counted on to
// countAllocation. It stays 0 on every failure.
void* SimpleHeap::takeBlockChecked(size_t size, int32_t alignment, size_t* counted) const {
  *counted = 0;
  if (size == 0) {
    TAV_ASSERT_MSG(false, "Size cannot be zero");
    return nullptr;
  }
  if (alignment == 0) {
    TAV_ASSERT_MSG(false, "Alignment cannot be zero");
    return nullptr;
  }
  // A negative alignment counts as its magnitude. Widening to 64 bits first lets INT32_MIN be
  // negated without overflow.
  size_t align = alignment < 0 ? static_cast<size_t>(-static_cast<int64_t>(alignment)) : static_cast<size_t>(alignment);
  size_t rounded = roundedSize(size);
  if (rounded == 0) return nullptr;
  void* block = systemAllocate(s_systemAllocator.load(std::memory_order_acquire), rounded, align);
  if (block) *counted = rounded;
  return block;
}

void SimpleHeap::countAllocation(size_t counted) {
  // The bytes go up before the peak and the fragmentation are worked out, as both read the used
  // bytes.
  bump(m_allocatedBytes, counted);
  bump(m_allocationCount, 1u);
  bump(m_totalAllocations, 1u);
  size_t used = getUsedBytes();
  if (used > m_highestAllocated.load(std::memory_order_relaxed)) m_highestAllocated.store(used, std::memory_order_relaxed);
  if (m_largestFreeChunk < m_smallestLargestFreeChunk) m_smallestLargestFreeChunk = m_largestFreeChunk;
  updateFragmentation();
}

void* SimpleHeap::alloc(size_t size, int32_t alignment) {
  size_t counted = 0;
  void* block = takeBlock(size, alignment, &counted);
  if (block) countAllocation(counted);
  return block;
}

bool SimpleHeap::countFree(const void*) {
  bump(m_allocationCount, 0xFFFFFFFFu);  // minus one: every heap accepts every pointer, so the first's count may wrap
  updateFragmentation();
  return true;
}

bool SimpleHeap::free(void* pointer) {
  // Freeing null succeeds and is not counted.
  if (!pointer) return true;
  if (!countFree(pointer)) return false;
  releaseBlock(pointer);
  return true;
}

bool SimpleHeap::contains(const void* pointer) const {
  const char* p = static_cast<const char*>(pointer);
  const char* b = static_cast<const char*>(m_buffer);
  // The range is half-open, and p >= b is tested before the subtraction so that the cast never
  // sees a negative difference. Without a buffer the answer is false for every pointer.
  return b && p >= b && static_cast<size_t>(p - b) < getCapacity();
}

// Percentage of the free bytes lying outside the largest free chunk: capacity 1000, used 400 and a
// largest chunk of 450 give 600 free, 150 unusable and 25 %. The test against capacity also keeps
// the divisor above 0.
void SimpleHeap::updateFragmentation() {
  size_t capacity = getCapacity(), used = getUsedBytes();
  if (used < capacity) {
    size_t free = capacity - used;
    size_t unusable = free > m_largestFreeChunk ? free - m_largestFreeChunk : 0;
    m_fragmentation = static_cast<float>(unusable) * 100.0f / static_cast<float>(free);
    if (m_fragmentation > m_greatestFragmentation) m_greatestFragmentation = m_fragmentation;
  } else {
    m_fragmentation = 0.0f;
  }
}

void SimpleHeap::dump() const {
  size_t capacity = getCapacity(), used = getUsedBytes(), highest = getHighestAllocated();
  // Used bytes can exceed the capacity, as in a heap without a buffer, so both differences stop at
  // 0 instead of wrapping.
  size_t freeMemory = capacity > used ? capacity - used : 0;
  size_t lowestFree = capacity > highest ? capacity - highest : 0;
  TAV_LOG_AT(" --- Simple Heap --- ");
  TAV_LOG_AT("%s", "");
  TAV_LOG_AT("Number of Allocations: %u", getAllocationCount());
  TAV_LOG_AT("Allocated Memory: %zu", used);
  TAV_LOG_AT("Free Memory: %zu", freeMemory);
  TAV_LOG_AT("Largest Free Chunk: %zu", m_largestFreeChunk);
  TAV_LOG_AT("Size: %zu", capacity);
  TAV_LOG_AT("Fragmentation: %u %%", static_cast<unsigned>(m_fragmentation));
  TAV_LOG_AT("%s", "");
  TAV_LOG_AT("Highest Allocated Memory: %zu", highest);
  TAV_LOG_AT("Lowest Free Memory: %zu", lowestFree);
  TAV_LOG_AT("Smallest Largest Free Chunk: %zu", m_smallestLargestFreeChunk);
  TAV_LOG_AT("Size: %zu", capacity);
  TAV_LOG_AT("Greatest Fragmentation: %u %%", static_cast<unsigned>(m_greatestFragmentation));
  TAV_LOG_AT("%s", "");
  TAV_LOG_AT(" --- Simple Heap End --- ");
  TAV_LOG_AT("%s", "");
}
