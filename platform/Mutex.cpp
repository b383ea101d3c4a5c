#include "platform/Mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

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
void PlatformMutex::lockContended() {
  // Mark the lock as having sleepers; the exchange takes it when it was free meanwhile (marked,
  // which at worst costs one needless wake at the next release).
  while (m_state.exchange(kTakenWithWaiters, std::memory_order_acquire) != kFree) {
    // Sleeps only while the word is still kTakenWithWaiters; EAGAIN / EINTR just retry.
    syscall(SYS_futex, futexWord(&m_state), FUTEX_WAIT_PRIVATE, kTakenWithWaiters, nullptr, nullptr, 0);
  }
}

void PlatformMutex::wakeOne() { syscall(SYS_futex, futexWord(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }
