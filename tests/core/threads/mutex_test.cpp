/*
 * Exercises a recursive system mutex, an owner-counted TavMutex and the scoped lock that releases
 * on exit. The two tryFromOtherThread helpers ask from a second thread whether a lock is free,
 * because its holder can always re-enter and would learn nothing by trying itself. The tests call
 * them after single lock and unlock steps, and one stress test drives both kinds of lock from
 * eight threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/threads/TavMutex.h"
#include "engine/core/threads/TavThread.h"
#include "tests/support/AssertCapture.h"

namespace {
// The thread is joined before got is read, so the plain bool needs no atomic. A try that succeeds
// is undone on the same thread, which leaves the mutex as it was found.
bool tryFromOtherThread(TavSystemMutex& mutex) {
  bool got = false;
  std::thread other([&] {
    got = mutex.tryLock();
    if (got) mutex.unlock();
  });
  other.join();
  return got;
}

bool tryFromOtherThread(TavMutex& mutex, uint32_t* otherId = nullptr) {
  bool got = false;
  std::thread other([&] {
    uint32_t id = getCurrentThreadId();
    // Handed out even when the try fails, so that a test can then call release() with the id of a
    // thread that does not own the lock.
    if (otherId) *otherId = id;
    got = mutex.tryAcquire(id);
    if (got) mutex.release(id);
  });
  other.join();
  return got;
}
}  // namespace

TEST(TavSystemMutex, IsRecursiveAndExcludesOtherThreads) {
  TavSystemMutex mutex;
  EXPECT_FALSE(mutex.isValid());
  ASSERT_TRUE(mutex.create());
  mutex.lock();
  mutex.lock();
  EXPECT_FALSE(tryFromOtherThread(mutex));
  mutex.unlock();
  EXPECT_FALSE(tryFromOtherThread(mutex));  // one lock is still held
  mutex.unlock();
  EXPECT_TRUE(tryFromOtherThread(mutex));
  {
    TavMutexLock lock(mutex);
    EXPECT_FALSE(tryFromOtherThread(mutex));
    lock.unlock();
    EXPECT_TRUE(tryFromOtherThread(mutex));
  }
  EXPECT_TRUE(tryFromOtherThread(mutex));
}

TEST(TavMutex, OwnerReleasesAsOftenAsItAcquired) {
  TavMutex mutex;
  uint32_t me = getCurrentThreadId();
  for (int i = 0; i < 3; ++i) mutex.acquire(me);
  EXPECT_EQ(mutex.getLockCount(), 3u);
  uint32_t other = 0;
  EXPECT_FALSE(tryFromOtherThread(mutex, &other));
  mutex.release(other);  // not the owner: ignored
  EXPECT_EQ(mutex.getLockCount(), 3u);
  EXPECT_EQ(mutex.getOwner(), me);
  mutex.release(me);
  mutex.release(me);
  EXPECT_FALSE(tryFromOtherThread(mutex));
  // Two of the three holds are gone, so the count is 1 here. This raises it to 2, and the two
  // releases below bring it to 0 and clear the owner.
  EXPECT_TRUE(mutex.tryAcquire(me));  // the owner may always re-enter
  mutex.release(me);
  mutex.release(me);
  EXPECT_EQ(mutex.getOwner(), 0u);
  EXPECT_TRUE(tryFromOtherThread(mutex));

  AssertCapture capture;
  mutex.release(0);  // the free lock's "owner" with a zero count
  EXPECT_TRUE(capture.saw("Invalid lock count encountered in TavMutex::release() call"));
}

TEST(Locks, EightThreadsNeverOverlap) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 5000;
  TavSystemMutex system;
  ASSERT_TRUE(system.create());
  TavMutex spin;
  long systemCounter = 0, spinCounter = 0;
  std::atomic<int> insideSystem{0}, insideSpin{0}, overlaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      uint32_t id = getCurrentThreadId();
      for (int i = 0; i < kRounds; ++i) {
        {
          TavMutexLock lock(system);
          // fetch_add returns the value before the addition, so anything but 0 means another
          // thread is inside at the same moment.
          if (insideSystem.fetch_add(1) != 0) ++overlaps;
          // A plain long, protected by the lock alone: two threads adding at once could lose an
          // update, and the total would miss 8 * 5000 = 40000.
          ++systemCounter;
          insideSystem.fetch_sub(1);
        }
        spin.acquire(id);
        // The second acquire takes the count to 2, so the lock has to stay held through the first
        // release below.
        spin.acquire(id);
        if (insideSpin.fetch_add(1) != 0) ++overlaps;
        ++spinCounter;
        insideSpin.fetch_sub(1);
        spin.release(id);
        spin.release(id);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(systemCounter, kThreads * kRounds);
  EXPECT_EQ(spinCounter, kThreads * kRounds);
}

namespace {
// An object that keeps its lock as its first member, as the heap manager and the archives do.
struct Guarded {
  TavSystemMutex mutex;
  int value = 0;
};
}  // namespace

TEST(TavMutexLock, HolderFormLocksTheFirstMemberUntilReleased) {
  Guarded guarded;
  ASSERT_TRUE(guarded.mutex.create());
  {
    TavMutexLock lock(guarded, 0);
    EXPECT_FALSE(tryFromOtherThread(guarded.mutex));
    lock.unlock();
    EXPECT_TRUE(tryFromOtherThread(guarded.mutex));
    lock.unlock();  // a second release changes nothing
    EXPECT_TRUE(tryFromOtherThread(guarded.mutex));
  }
  {
    TavMutexLock forgotten(guarded, 0);
    EXPECT_FALSE(tryFromOtherThread(guarded.mutex));
  }
  EXPECT_TRUE(tryFromOtherThread(guarded.mutex));  // released with the scope
}
