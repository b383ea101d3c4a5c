#pragma once
#include <atomic>
#include <cstdint>

struct PlatformMutex;

// A kernel mutex: recursive for the thread that owns it (each lock needs its own unlock) and
// waitable from any thread without time-out. The constructor is constexpr, so a mutex at
// namespace scope is valid before any static constructor runs.
class TavSystemMutex {
public:
  constexpr TavSystemMutex() : m_handle(nullptr) {}
  ~TavSystemMutex();
  TavSystemMutex(const TavSystemMutex&) = delete;
  TavSystemMutex& operator=(const TavSystemMutex&) = delete;

  // Creates the mutex (unowned). A failure leaves the handle null; a second call keeps the first.
  bool create();
  bool isValid() const { return m_handle != nullptr; }
  void lock();
  bool tryLock();
  void unlock();

private:
  PlatformMutex* m_handle;
};

// Scoped lock: locks at construction and releases at destruction, unless released earlier with
// unlock. A null mutex (pointer form) locks nothing.
class TavMutexLock {
public:
  explicit TavMutexLock(TavSystemMutex& mutex) : m_mutex(&mutex) { m_mutex->lock(); }
  explicit TavMutexLock(TavSystemMutex* mutex) : m_mutex(mutex) {
    if (m_mutex) m_mutex->lock();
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
