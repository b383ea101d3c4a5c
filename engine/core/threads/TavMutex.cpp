#include "engine/core/threads/TavMutex.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/core/object/Assert.h"

namespace {
inline uint32_t* futexWord(std::atomic<uint32_t>* word) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word must be a plain 32-bit word");
  return reinterpret_cast<uint32_t*>(word);
}
}  // namespace

// No spinning: a thread that finds the lock taken marks it and sleeps at once. Measured with eight
// threads allocating at full rate, even a few rounds of spinning cost throughput (the spinner
// pulls the lock word away from the running owner, so every hand-over moves the cache line),
// while sleepers leave one thread to run its allocations on a line it keeps.
void TavSystemMutex::lockContended() {
  // Mark the lock as having sleepers; the exchange takes it when it was free meanwhile (marked,
  // which at worst costs one needless wake at the next release).
  while (m_state.exchange(kTakenWithWaiters, std::memory_order_acquire) != kFree) {
    // Sleeps only while the word is still kTakenWithWaiters; EAGAIN / EINTR just retry.
    syscall(SYS_futex, futexWord(&m_state), FUTEX_WAIT_PRIVATE, kTakenWithWaiters, nullptr, nullptr, 0);
  }
}

void TavSystemMutex::wakeOne() { syscall(SYS_futex, futexWord(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

TavMutex::TavMutex() : m_record(new Record()) {}

TavMutex::~TavMutex() { destroy(); }

void TavMutex::destroy() {
  delete m_record;
  m_record = nullptr;
}

void TavMutex::acquire(uint32_t threadId) {
  if (!m_record) return;
  if (m_record->owner.load(std::memory_order_acquire) == threadId) {
    m_record->count.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  for (;;) {
    uint32_t expected = 0;
    if (m_record->owner.compare_exchange_weak(expected, threadId, std::memory_order_acquire,
                                              std::memory_order_relaxed))
      break;
    sched_yield();
  }
  m_record->count.fetch_add(1, std::memory_order_relaxed);
}

bool TavMutex::tryAcquire(uint32_t threadId) {
  if (!m_record) return false;
  uint32_t owner = m_record->owner.load(std::memory_order_acquire);
  if (owner == threadId) {
    m_record->count.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  if (owner != 0) return false;
  uint32_t expected = 0;
  if (!m_record->owner.compare_exchange_strong(expected, threadId, std::memory_order_acquire,
                                               std::memory_order_relaxed))
    return false;
  m_record->count.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void TavMutex::release(uint32_t threadId) {
  if (!m_record) return;
  if (m_record->owner.load(std::memory_order_acquire) != threadId) return;
  uint32_t count = m_record->count.load(std::memory_order_relaxed);
  if (count == 0) {
    TAV_ASSERT_MSG(false, "Invalid lock count encountered in TavMutex::release() call");
    return;
  }
  m_record->count.store(count - 1, std::memory_order_relaxed);
  if (count == 1) m_record->owner.store(0, std::memory_order_release);
}

uint32_t TavMutex::getOwner() const { return m_record ? m_record->owner.load() : 0; }

uint32_t TavMutex::getLockCount() const { return m_record ? m_record->count.load() : 0; }
