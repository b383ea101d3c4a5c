/*
 * Checks thread start, suspension and priorities, the counting semaphore, the shared heap slot,
 * short sleeps and what an assertion does in halt mode. The thread tests hand a ThreadProbe to
 * probeEntry, which records what it sees on the new thread and then releases the probe's
 * semaphore. The test waits on that semaphore before it reads the results. The halt cases run as
 * death tests, since each ends its process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <thread>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/threads/TavSemaphore.h"
#include "engine/core/threads/TavThread.h"
#include "engine/core/threads/ThreadData.h"
#include "platform/Output.h"
#include "tests/support/AssertCapture.h"

namespace {
// Written by the new thread and read by the test. onMain starts true, so a thread that never
// stored its answer would fail the check for false.
struct ThreadProbe {
  std::atomic<int> ran{0};
  std::atomic<size_t> stackSize{0};
  std::atomic<uint32_t> threadId{0};
  std::atomic<bool> onMain{true};
  TavSemaphore done;
};

uint32_t probeEntry(void* argument) {
  ThreadProbe* probe = static_cast<ThreadProbe*>(argument);
  pthread_attr_t attr;
  // When the attributes cannot be read, stackSize stays 0 and the check of the stack floor fails.
  // The attributes need destroying only after a successful call.
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    probe->stackSize.store(size);
    pthread_attr_destroy(&attr);
  }
  probe->threadId.store(getCurrentThreadId());
  probe->onMain.store(isMainThread());
  probe->ran.fetch_add(1);
  // Comes after the stores, so a test woken by it finds the other fields filled in.
  probe->done.release();
  return 0;
}
}  // namespace

TEST(TavThread, RunsOnlyAfterResumeWithTheStackFloor) {
  recordMainThreadId();
  ThreadProbe probe;
  TavThread thread;
  EXPECT_FALSE(thread.isValid());
  // Asks for 8192 bytes, far below the 256 KiB checked further down, so the thread must get more
  // than was requested.
  ASSERT_TRUE(thread.create(&probeEntry, 8192, TavThread::kPriorityIdle, &probe));
  EXPECT_TRUE(thread.isValid());
  // Creation already holds the thread once, so this makes two holds: the first resume leaves one,
  // and only the second lets the thread run.
  thread.suspend();  // a second hold on a thread that has not started
  thread.resume();
  EXPECT_FALSE(probe.done.waitFor(100));  // still held
  EXPECT_EQ(probe.ran.load(), 0);
  thread.resume();
  ASSERT_TRUE(probe.done.waitFor(5000));
  EXPECT_EQ(probe.ran.load(), 1);
  EXPECT_GE(probe.stackSize.load(), 256u * 1024u);
  EXPECT_NE(probe.threadId.load(), 0u);
  EXPECT_NE(probe.threadId.load(), getCurrentThreadId());
  EXPECT_FALSE(probe.onMain.load());
  EXPECT_TRUE(isMainThread());
}

TEST(TavThread, PriorityClassesAndFailedCreation) {
  // Classes 0 to 4 give -15, -1, 0, 1 and 15. Numbers outside that range, here 7 and -3, give 0.
  struct Case {
    int32_t priorityClass, priority;
  } cases[] = {{0, -15}, {1, -1}, {2, 0}, {3, 1}, {4, 15}, {7, 0}, {-3, 0}};
  for (const auto& c : cases) {
    ThreadProbe probe;
    TavThread thread;
    ASSERT_TRUE(thread.create(&probeEntry, 0, c.priorityClass, &probe));
    EXPECT_EQ(thread.getPriority(), c.priority) << c.priorityClass;
    thread.resume();
    // Being woken does not mean the thread has left release(), hence the further wait for its end
    // before the probe goes out of scope.
    ASSERT_TRUE(probe.done.waitFor(5000));
    while (!thread.hasFinished()) std::this_thread::yield();  // the probe lives on this stack
  }
  TavThread failed;
  EXPECT_FALSE(failed.create(nullptr, 0, TavThread::kPriorityTimeCritical, nullptr));
  EXPECT_FALSE(failed.isValid());
  failed.resume();
  failed.setPriority(TavThread::kPriorityTimeCritical);
  EXPECT_EQ(failed.getPriority(), 0);
}

TEST(TavSemaphore, CountsAcrossThreadsUpToItsMaximum) {
  TavSemaphore semaphore;
  ASSERT_TRUE(semaphore.isValid());
  EXPECT_FALSE(semaphore.waitFor(20));
  std::atomic<int> woke{0};
  std::thread waiter([&] {
    for (int i = 0; i < 3; ++i) {
      semaphore.wait();
      woke.fetch_add(1);
    }
  });
  // These may run before the waiter reaches wait(). The semaphore keeps the count, so no wake-up
  // is lost.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(semaphore.release());
  waiter.join();
  EXPECT_EQ(woke.load(), 3);

  // Three releases met three waits, so the count starts from 0 and exactly kMaximumCount releases
  // fit. The next is refused until one wait makes room.
  for (uint32_t i = 0; i < TavSemaphore::kMaximumCount; ++i) ASSERT_TRUE(semaphore.release());
  EXPECT_FALSE(semaphore.release());
  EXPECT_TRUE(semaphore.waitFor(0));
  EXPECT_TRUE(semaphore.release());
}

TEST(ThreadData, SlotZeroIsTheSharedCurrentHeap) {
  EXPECT_TRUE(isThreadDataSet(0));
  EXPECT_EQ(getThreadData(0, 7), kHeapGeneral);  // set already: the default is not stored
  int32_t seenElsewhere = -1;
  {
    // The other thread is joined inside this scope, so it reads the slot while the database heap
    // is still set. The general heap is back afterwards.
    SetHeap database(kHeapDatabase);
    std::thread other([&] { seenElsewhere = getThreadData(0, 9); });
    other.join();
  }
  EXPECT_EQ(seenElsewhere, kHeapDatabase);  // one process-wide value, not thread-local
  EXPECT_EQ(getThreadData(0, 7), kHeapGeneral);

  AssertCapture capture;
  // Indexes past 0 answer with false, nullptr or the caller's default, and slot 0 is unchanged
  // afterwards.
  EXPECT_FALSE(isThreadDataSet(1));
  EXPECT_EQ(getThreadDataSlot(1), nullptr);
  EXPECT_EQ(getThreadData(2, 5), 5);
  EXPECT_TRUE(capture.saw("Cannot access thread data of that index"));
  EXPECT_EQ(getThreadData(0, 7), kHeapGeneral);
}

TEST(SleepSeconds, SleepsTheTruncatedMilliseconds) {
  auto start = std::chrono::steady_clock::now();
  // 10.5 ms is cut to 10 ms. There is no upper bound, as a busy machine may sleep longer.
  sleepSeconds(0.0105f);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(10));
  start = std::chrono::steady_clock::now();
  sleepSeconds(-5.0f);
  sleepSeconds(0.0009f);  // truncates to 0 ms
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

namespace {
// Exit code 5 differs from the 3 the test expects, so a call from the worker thread would show in
// the exit code too.
void threadHookThatMustNotRun(const char*, const char*, int32_t) {
  platformDebugOutput("halt hook called\n");
  std::_Exit(5);
}
// Fails a second assertion while the first is being handled. The test looks for the message of
// this one, not of 1 == 2.
void hookThatAssertsAgain(const char*, const char*, int32_t) { TAV_ASSERT(2 + 2 == 5); }
}  // namespace

TEST(AssertHaltDeathTest, AnotherThreadNeverReachesTheWindow) {
  EXPECT_EXIT(
      {
        setAssertMode(AssertMode::Halt);
        setAssertHaltHook(&threadHookThatMustNotRun);
        std::thread worker([] { TAV_ASSERT(1 == 2); });
        worker.join();
      },
      ::testing::ExitedWithCode(3), "Assertion halt: Assertion Failed: 1 == 2");
}

TEST(AssertHaltDeathTest, AnAssertionDuringTheHaltEndsTheProcess) {
  EXPECT_EXIT(
      {
        setAssertMode(AssertMode::Halt);
        setAssertHaltHook(&hookThatAssertsAgain);
        TAV_ASSERT(1 == 2);
      },
      ::testing::ExitedWithCode(3), "Assertion halt: Assertion Failed: 2 \\+ 2 == 5");
}
