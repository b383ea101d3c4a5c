#include "engine/core/memory/HeapShards.h"

#include <new>
#include <pthread.h>
#include <stdlib.h>

#include "engine/core/object/TavConstinit.h"

// Plain thread data (__thread: constant-initialised, no wrapper call on access), so allocations
// made before the first static constructor count here too.
__thread HeapShard* HeapShard::t_shard = nullptr;

struct HeapShardList {
  static std::atomic<HeapShard*> head;
};
TAV_CONSTINIT std::atomic<HeapShard*> HeapShardList::head{nullptr};

namespace {
// Set once the thread has handed its shard back: later counts of this thread (from destructors
// of thread data that run after the hand-back) go to the heap's own record under the lock.
__thread bool t_handedBack = false;

// The thread-exit hook: a thread-specific key whose destructor hands the shard back. Key
// destructors run after the thread's C++ thread_local destructors, which may still free memory.
pthread_key_t g_exitKey;
pthread_once_t g_exitKeyOnce = PTHREAD_ONCE_INIT;
bool g_exitKeyMade = false;
}  // namespace

void HeapShard::makeExitKey() { g_exitKeyMade = pthread_key_create(&g_exitKey, &HeapShard::handBack) == 0; }

HeapShard* HeapShard::claimSlow() {
  if (t_handedBack) return nullptr;
  HeapShard* shard = nullptr;
  // Reuse a shard that an ended thread handed back.
  for (HeapShard* s = HeapShardList::head.load(std::memory_order_acquire); s; s = s->m_next) {
    bool expected = false;
    if (!s->m_claimed.load(std::memory_order_relaxed) &&
        s->m_claimed.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
      shard = s;
      break;
    }
  }
  if (!shard) {
    // From the C runtime, cache-line aligned so that no two threads' counters share a line.
    void* memory = aligned_alloc(alignof(HeapShard), sizeof(HeapShard));
    if (!memory) return nullptr;
    shard = new (memory) HeapShard();  // claimed from the start
    HeapShard* head = HeapShardList::head.load(std::memory_order_relaxed);
    do {
      shard->m_next = head;
    } while (!HeapShardList::head.compare_exchange_weak(head, shard, std::memory_order_release,
                                                        std::memory_order_relaxed));
  }
  pthread_once(&g_exitKeyOnce, &HeapShard::makeExitKey);
  // Without the exit hook the shard stays with this thread for good: its counts are still summed.
  if (g_exitKeyMade) pthread_setspecific(g_exitKey, shard);
  t_shard = shard;
  return shard;
}

void HeapShard::handBack(void* pointer) {
  HeapShard* shard = static_cast<HeapShard*>(pointer);
  t_shard = nullptr;
  t_handedBack = true;
  // Release: the next owner starts from this thread's last counts.
  shard->m_claimed.store(false, std::memory_order_release);
}

HeapShard::Totals HeapShard::sum(int32_t heap) {
  Totals totals{0, 0, 0};
  for (HeapShard* s = HeapShardList::head.load(std::memory_order_acquire); s; s = s->m_next) {
    const Counters& c = s->m_heaps[heap];
    // The frees first: every allocation freed by then is in the total read after them.
    const uint32_t frees = c.frees.load(std::memory_order_acquire);
    const uint32_t total = c.total.load(std::memory_order_acquire);
    totals.live += total - frees;
    totals.total += total;
    totals.bytes += c.bytes.load(std::memory_order_relaxed);
  }
  return totals;
}

size_t HeapShard::freedBytes() {
  size_t bytes = 0;
  for (HeapShard* s = HeapShardList::head.load(std::memory_order_acquire); s; s = s->m_next)
    bytes += s->m_freedBytes.load(std::memory_order_relaxed);
  return bytes;
}

size_t HeapShard::shardCount() {
  size_t n = 0;
  for (HeapShard* s = HeapShardList::head.load(std::memory_order_acquire); s; s = s->m_next) ++n;
  return n;
}
