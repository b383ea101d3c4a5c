#pragma once
// Per-thread counter shards of the heap manager.
//
// Counting every allocation and free in one shared record makes every thread write the same cache
// line (and take the lock that guards it). Instead each thread counts in a shard of its own: a
// record with, per heap number, the allocations made, the frees and the bytes allocated (the live
// count is the allocations less the frees), and the bytes its thread has freed in every heap in
// the blocks that count towards MemoryCore::getFreedBytes (countedFreeBytes, MemoryFastPath.h).
// A thread claims a shard at its first count and hands it back when it ends; the shard keeps its counts (they stay part of the totals) and the next thread
// that claims it adds to them. Shards are taken from the C runtime, never freed, and live on one
// list that the readers walk: a heap's figure is its own record plus the sum over every shard.
//
// Only the owning thread writes a shard (plain load and store, no read-modify-write across cores);
// readers on other threads load the counters without a lock, so a figure read while other threads
// allocate is a snapshot that may miss their latest counts, and is exact once they are quiet.
// Counts wrap modulo 2^32 like the heap's own counters.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/memory/MemoryCore.h"

class alignas(64) HeapShard {
public:
  // The calling thread's shard, claimed on the first call. Null when none can be had: the thread
  // has already handed its shard back (it is ending) or the C runtime had no memory for a new
  // one. The caller then counts under the heap lock.
  static HeapShard* local() {
    HeapShard* shard = t_shard;
    return __builtin_expect(shard != nullptr, 1) ? shard : claimSlow();
  }

  // The calling thread's shard when it has claimed one, else null (nothing is claimed here).
  static HeapShard* claimed() { return t_shard; }

  // Release stores: a reader that sees a free also sees the allocation counted before it, so a
  // heap's live count (allocations less frees) read while threads run never drops below 0.
  void countAllocation(int32_t heap, size_t bytes) { countAllocation(m_heaps[heap], bytes); }
  // bytes: what the free counts towards MemoryCore::getFreedBytes (0 for most).
  void countFree(int32_t heap, size_t bytes) {
    Counters& c = m_heaps[heap];
    c.frees.store(c.frees.load(std::memory_order_relaxed) + 1u, std::memory_order_release);
    if (__builtin_expect(bytes != 0, 0))
      m_freedBytes.store(m_freedBytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
  }

  // One heap's counters in this shard, for a caller that counts an allocation before it is made
  // and takes the count back when the C runtime refuses it.
  struct Counters {
    std::atomic<uint32_t> total{0};  // allocations made
    std::atomic<uint32_t> frees{0};  // frees counted
    std::atomic<size_t> bytes{0};
  };
  Counters& countersOf(int32_t heap) { return m_heaps[heap]; }
  static void countAllocation(Counters& c, size_t bytes) {
    c.total.store(c.total.load(std::memory_order_relaxed) + 1u, std::memory_order_release);
    c.bytes.store(c.bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
  }
  __attribute__((cold, noinline)) static void uncountAllocation(Counters& c, size_t bytes) {
    c.bytes.store(c.bytes.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
    c.total.store(c.total.load(std::memory_order_relaxed) - 1u, std::memory_order_release);
  }

  // Sums over every shard ever claimed (those of ended threads included).
  struct Totals {
    uint32_t live;   // allocations minus frees
    uint32_t total;  // allocations made
    size_t bytes;    // bytes allocated
  };
  static Totals sum(int32_t heap);
  // The bytes counted by countFree so far on every thread (modulo 2^64; a difference of two reads
  // is exact).
  static size_t freedBytes();
  // Shards created so far (as many as threads have counted at the same time).
  static size_t shardCount();

private:
  HeapShard() = default;
  static HeapShard* claimSlow();
  static void handBack(void* shard);
  static void makeExitKey();

  Counters m_heaps[kHeapCount];
  std::atomic<size_t> m_freedBytes{0};
  std::atomic<bool> m_claimed{true};
  HeapShard* m_next = nullptr;  // set before the shard is published, never changed after

  static __thread HeapShard* t_shard;
  friend struct HeapShardList;
};
