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
// The address bits that a block large enough to count towards MemoryCore::getFreedBytes has
// clear: 0 (every free looked at) until the heap manager knows better of its malloc. Under
// mimalloc 2.0 every block above 128 KB (a page of its own, back in its segment's free spans when
// freed) starts on a 64 KB slice, as do few of the small blocks that are freed all the time, so a
// free looks up its block's size only at such an address (MemoryCore::init sets the mask).
extern std::atomic<uintptr_t> g_countedFreeAddressMask;

// The bytes a free of this block counts towards MemoryCore::getFreedBytes: its usable size when
// that is MemoryCore::kCountedFreeBytes or more, else 0.
inline size_t countedFreeBytes(void* pointer) {
  if (__builtin_expect((reinterpret_cast<uintptr_t>(pointer) & g_countedFreeAddressMask.load(std::memory_order_relaxed)) != 0, 1))
    return 0;
  const size_t bytes = malloc_usable_size(pointer);
  return bytes >= MemoryCore::kCountedFreeBytes ? bytes : 0;
}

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
    shard->countFree(kHeapGraphics, countedFreeBytes(pointer));
    std::free(pointer);
    return true;
  }
  return false;
}
