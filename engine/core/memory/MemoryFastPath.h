#pragma once
// The heap manager's common case, inlined into the global allocation operators: the thread has
// its counter shard and nothing asks for more than malloc (no small-block unit heap, no heap with
// a buffer or rounding units, no system allocator of a test's own; memoryRefreshFastPath keeps
// the flag), so a block comes straight from malloc and is counted on the shard. When these
// answer null / false the caller takes memoryAllocate / memoryFree, which count the same way.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

#include "engine/core/memory/HeapShards.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/threads/ThreadData.h"

extern std::atomic<bool> g_memoryPlainPath;

// A block of size bytes (size above 0) counted in heap (or the current heap), or null when the
// request needs the full way.
inline void* memoryAllocatePlain(size_t size, int32_t alignment, int32_t heap) {
  HeapShard* shard = HeapShard::claimed();
  if (__builtin_expect(shard != nullptr && g_memoryPlainPath.load(std::memory_order_acquire) &&
                           static_cast<uint32_t>(alignment) - 1u < alignof(std::max_align_t),
                       1)) {
    const int32_t resolved = heap == kHeapCurrent ? peekThreadData(kHeapGeneral) : heap;
    if (__builtin_expect(static_cast<uint32_t>(resolved) < static_cast<uint32_t>(kHeapCount), 1)) {
      // Counted before the call, so that only the counter and the size wait across it; a failed
      // malloc takes its count back.
      HeapShard::Counters& counters = shard->countersOf(resolved);
      HeapShard::countAllocation(counters, size);
      void* block = std::malloc(size);
      if (__builtin_expect(block != nullptr, 1)) return block;
      HeapShard::uncountAllocation(counters, size);
    }
  }
  return nullptr;
}

// Counts and frees a non-null pointer; false (nothing done) when the free needs the full way.
inline bool memoryFreePlain(void* pointer) {
  HeapShard* shard = HeapShard::claimed();
  if (__builtin_expect(shard != nullptr && g_memoryPlainPath.load(std::memory_order_acquire), 1)) {
    // Every heap accepts every pointer on this platform: the first one counts the free.
    shard->countFree(kHeapGraphics, malloc_usable_size(pointer));
    std::free(pointer);
    return true;
  }
  return false;
}
