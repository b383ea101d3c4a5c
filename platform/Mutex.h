#pragma once
#include <atomic>
#include <cstdint>

// The process's one mutex mechanism, which the engine uses as TavSystemMutex (the heap lock,
// archives, mixers): recursive for the thread that owns it (each lock needs its own unlock),
// mutually exclusive between threads and waited on from any thread without time-out. An unlock by a thread that does not
// own it is ignored. The constructor is constexpr, so a mutex at namespace scope is valid before
// any static constructor runs; until create it locks nothing.
//
// The lock word has three states: 0 free, 1 taken, 2 taken with threads (possibly) asleep on it.
// Taking a free mutex is one compare-and-exchange 0 -> 1 and releasing it one exchange to 0, both
// inline, so the heap lock held by every allocation costs little. A thread that finds it taken
// marks the word 2 and sleeps in the kernel (futex); a release that finds 2 wakes one sleeper.
// A preempted owner therefore never keeps waiters busy.
// The owner and the depth are written only by the owning thread.
class PlatformMutex {
public:
  constexpr PlatformMutex() : m_state(0), m_owner(0), m_count(0), m_created(false) {}
  ~PlatformMutex() = default;
  PlatformMutex(const PlatformMutex&) = delete;
  PlatformMutex& operator=(const PlatformMutex&) = delete;

  // Makes the mutex usable (unowned). A second call keeps the first.
  bool create() {
    m_created.store(true, std::memory_order_release);
    return true;
  }
  bool isValid() const { return m_created.load(std::memory_order_acquire); }

  void lock() {
    const uintptr_t me = currentThreadToken();
    // Only this thread ever stores its own token, so seeing it means this thread owns the mutex.
    if (m_owner.load(std::memory_order_relaxed) == me) {
      ++m_count;
      return;
    }
    if (!isValid()) return;
    uint32_t expected = kFree;
    if (__builtin_expect(!m_state.compare_exchange_strong(expected, kTaken, std::memory_order_acquire,
                                                          std::memory_order_relaxed),
                         0))
      lockContended();
    m_owner.store(me, std::memory_order_relaxed);
    m_count = 1;
  }

  bool tryLock() {
    const uintptr_t me = currentThreadToken();
    if (m_owner.load(std::memory_order_relaxed) == me) {
      ++m_count;
      return true;
    }
    if (!isValid()) return false;
    uint32_t expected = kFree;
    if (!m_state.compare_exchange_strong(expected, kTaken, std::memory_order_acquire, std::memory_order_relaxed))
      return false;
    m_owner.store(me, std::memory_order_relaxed);
    m_count = 1;
    return true;
  }

  void unlock() {
    if (m_owner.load(std::memory_order_relaxed) != currentThreadToken()) return;  // not the owner
    if (--m_count != 0) return;
    m_owner.store(0, std::memory_order_relaxed);
    if (__builtin_expect(m_state.exchange(kFree, std::memory_order_release) == kTakenWithWaiters, 0)) wakeOne();
  }

private:
  enum : uint32_t { kFree = 0, kTaken = 1, kTakenWithWaiters = 2 };

  // A non-zero value unique to each running thread (its thread pointer).
  static uintptr_t currentThreadToken() { return reinterpret_cast<uintptr_t>(__builtin_thread_pointer()); }
  void lockContended();  // the contended path of lock: sleep in the kernel until it is free
  void wakeOne();        // wakes one thread asleep on the lock word

  std::atomic<uint32_t> m_state;     // kFree, kTaken or kTakenWithWaiters (the futex word)
  std::atomic<uintptr_t> m_owner;    // token of the owning thread, 0 when free
  uint32_t m_count;                  // lock depth; touched only by the owner
  std::atomic<bool> m_created;
};
