#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "platform/Mutex.h"

// The engine's recursive mutex for its shared state (the heap lock, archives, mixers): the
// platform's futex lock, constant-initialised, recursive for its owner (see platform/Mutex.h).
using TavSystemMutex = PlatformMutex;

// Scoped lock: locks at construction and releases at destruction, unless released earlier with
// unlock. A null mutex (pointer form) locks nothing.
class TavMutexLock {
public:
  explicit TavMutexLock(TavSystemMutex& mutex) : m_mutex(&mutex) { m_mutex->lock(); }
  explicit TavMutexLock(TavSystemMutex* mutex) : m_mutex(mutex) {
    if (m_mutex) m_mutex->lock();
  }
  // The form for an object whose first member is its TavSystemMutex (the second argument is not
  // used). Callers release it with unlock before they return; one still held when the scope ends
  // is released then, so a forgotten unlock never leaves the mutex owned.
  template <class Holder>
  TavMutexLock(Holder& holder, int32_t /*unused*/) : m_mutex(firstMemberMutex(holder)) {
    m_mutex->lock();
  }
  ~TavMutexLock() { unlock(); }
  TavMutexLock(const TavMutexLock&) = delete;
  TavMutexLock& operator=(const TavMutexLock&) = delete;

  void unlock() {
    if (m_mutex) {
      m_mutex->unlock();
      m_mutex = nullptr;
    }
  }

private:
  template <class Holder>
  static TavSystemMutex* firstMemberMutex(Holder& holder) {
    static_assert(std::is_standard_layout<Holder>::value,
                  "the holder must be standard-layout, its first member the TavSystemMutex");
    return reinterpret_cast<TavSystemMutex*>(&holder);
  }

  TavSystemMutex* m_mutex;
};

// A recursive lock keyed by thread ID: each caller passes its own ID (getCurrentThreadId). Taking
// the lock is one atomic compare-and-exchange of the owner from 0; a waiting thread spins.
class TavMutex {
public:
  TavMutex();
  ~TavMutex();  // frees the lock record (as destroy does)
  TavMutex(const TavMutex&) = delete;
  TavMutex& operator=(const TavMutex&) = delete;

  void destroy();
  void acquire(uint32_t threadId);
  bool tryAcquire(uint32_t threadId);
  void release(uint32_t threadId);

  uint32_t getOwner() const;
  uint32_t getLockCount() const;

private:
  struct Record {
    std::atomic<uint32_t> owner{0};
    std::atomic<uint32_t> count{0};
  };
  Record* m_record;
};
