#include "engine/core/memory/SimpleHeap.h"

#include <cstdlib>

#include "engine/core/object/Assert.h"

namespace {
std::atomic<SimpleHeap::SystemAllocator> g_systemAllocator{nullptr};

void* systemAllocate(size_t size, size_t alignment) {
  if (SimpleHeap::SystemAllocator a = g_systemAllocator.load(std::memory_order_acquire)) return a(size, alignment);
  bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
  if (powerOfTwo && alignment > alignof(std::max_align_t)) {
    size_t a = alignment < sizeof(void*) ? sizeof(void*) : alignment;
    void* p = nullptr;
    return posix_memalign(&p, a, size) == 0 ? p : nullptr;
  }
  return std::malloc(size);
}
}  // namespace

void SimpleHeap::setSystemAllocator(SystemAllocator allocator) {
  g_systemAllocator.store(allocator, std::memory_order_release);
}

SimpleHeap::SimpleHeap(void* buffer, size_t size) : SimpleHeap() { init(buffer, size); }

SimpleHeap::SimpleHeap(const SimpleHeap&) : SimpleHeap() { TAV_ASSERT_MSG(false, "Copy Contructor Forbidden!"); }

void SimpleHeap::init(void* buffer, size_t size) {
  clear();
  TAV_ASSERT_MSG(buffer != nullptr, "Buffer cannot be NULL");
  m_capacity = size;
  m_buffer = buffer;
  m_largestFreeChunk = size;
  m_smallestLargestFreeChunk = size;
}

void SimpleHeap::clear() {
  m_capacity = 0;
  m_buffer = nullptr;
  m_allocatedBytes = 0;
  m_allocationCount = 0;
  m_totalAllocations = 0;
  m_highestAllocated = 0;
  m_largestFreeChunk = 0;
  m_smallestLargestFreeChunk = 0;
  m_fragmentation = 0.0f;
  m_greatestFragmentation = 0.0f;
}

size_t SimpleHeap::roundedSize(size_t size) const {
  size_t unit = size <= m_threshold.load(std::memory_order_relaxed) ? m_smallUnit.load(std::memory_order_relaxed)
                                                                      : m_largeUnit.load(std::memory_order_relaxed);
  if (unit == 0) return size;
  if (size > SIZE_MAX - (unit - 1)) return 0;
  return (size + unit - 1) / unit * unit;
}

void* SimpleHeap::takeBlock(size_t size, int32_t alignment, size_t* counted) const {
  *counted = 0;
  if (size == 0) {
    TAV_ASSERT_MSG(false, "Size cannot be zero");
    return nullptr;
  }
  if (alignment == 0) {
    TAV_ASSERT_MSG(false, "Alignment cannot be zero");
    return nullptr;
  }
  size_t align = alignment < 0 ? static_cast<size_t>(-static_cast<int64_t>(alignment)) : static_cast<size_t>(alignment);
  size_t rounded = roundedSize(size);
  if (rounded == 0) return nullptr;
  void* block = systemAllocate(rounded, align);
  if (block) *counted = rounded;
  return block;
}

void SimpleHeap::countAllocation(size_t counted) {
  m_allocatedBytes += counted;
  ++m_allocationCount;
  ++m_totalAllocations;
  if (m_allocatedBytes > m_highestAllocated) m_highestAllocated = m_allocatedBytes;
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
  --m_allocationCount;  // every heap accepts every pointer, so the count of the first may wrap
  updateFragmentation();
  return true;
}

void SimpleHeap::releaseBlock(void* pointer) { std::free(pointer); }

bool SimpleHeap::free(void* pointer) {
  if (!pointer) return true;
  if (!countFree(pointer)) return false;
  releaseBlock(pointer);
  return true;
}

bool SimpleHeap::contains(const void* pointer) const {
  const char* p = static_cast<const char*>(pointer);
  const char* b = static_cast<const char*>(m_buffer);
  return b && p >= b && static_cast<size_t>(p - b) < m_capacity;
}

void SimpleHeap::updateFragmentation() {
  if (m_allocatedBytes < m_capacity) {
    size_t free = m_capacity - m_allocatedBytes;
    size_t unusable = free > m_largestFreeChunk ? free - m_largestFreeChunk : 0;
    m_fragmentation = static_cast<float>(unusable) * 100.0f / static_cast<float>(free);
    if (m_fragmentation > m_greatestFragmentation) m_greatestFragmentation = m_fragmentation;
  } else {
    m_fragmentation = 0.0f;
  }
}

void SimpleHeap::dump() const {
  size_t freeMemory = m_capacity > m_allocatedBytes ? m_capacity - m_allocatedBytes : 0;
  size_t lowestFree = m_capacity > m_highestAllocated ? m_capacity - m_highestAllocated : 0;
  TAV_LOG_AT(" --- Simple Heap --- ");
  TAV_LOG_AT("%s", "");
  TAV_LOG_AT("Number of Allocations: %u", m_allocationCount);
  TAV_LOG_AT("Allocated Memory: %zu", m_allocatedBytes);
  TAV_LOG_AT("Free Memory: %zu", freeMemory);
  TAV_LOG_AT("Largest Free Chunk: %zu", m_largestFreeChunk);
  TAV_LOG_AT("Size: %zu", m_capacity);
  TAV_LOG_AT("Fragmentation: %u %%", static_cast<unsigned>(m_fragmentation));
  TAV_LOG_AT("%s", "");
  TAV_LOG_AT("Highest Allocated Memory: %zu", m_highestAllocated);
  TAV_LOG_AT("Lowest Free Memory: %zu", lowestFree);
  TAV_LOG_AT("Smallest Largest Free Chunk: %zu", m_smallestLargestFreeChunk);
  TAV_LOG_AT("Size: %zu", m_capacity);
  TAV_LOG_AT("Greatest Fragmentation: %u %%", static_cast<unsigned>(m_greatestFragmentation));
  TAV_LOG_AT("%s", "");
  TAV_LOG_AT(" --- Simple Heap End --- ");
  TAV_LOG_AT("%s", "");
}
