/*
 * Checks the process-wide heap manager: the replaced global operators, allocation by named or
 * currently selected heap, its assertions and reports, and its counts under many threads. The
 * counters belong to the whole process and keep growing from test to test, so the tests read them
 * beforehand and compare differences. An allocation is counted in the heap it was made for, while
 * a free is counted against the first heap, Graphics, so live counts balance only when summed over
 * all heaps. Settings and system allocators are global too, and each test that changes them in
 * this process puts them back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object/Assert.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/HeapShards.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {
uint32_t total(int32_t heap) { return MemoryCore::getSimpleHeap(heap)->getTotalAllocations(); }
uint32_t live(int32_t heap) { return MemoryCore::getSimpleHeap(heap)->getAllocationCount(); }
// The subtraction wraps as unsigned and is then read as signed, so the result is right even when a
// counter has passed zero. The first heap takes frees for blocks it never allocated, so its live
// count can do that: from 1 down to 4294967294 gives -3.
int32_t delta(uint32_t after, uint32_t before) { return static_cast<int32_t>(after - before); }

struct TrackedBlock {
  int value = 7;
};
// The alignment is above what plain operator new promises, so new and delete expressions on this
// type choose the std::align_val_t overloads.
struct alignas(64) Wide {
  char bytes[64];
};

// Refuses exactly 1000 bytes and serves everything else, so strings and log text built while it is
// installed can still be allocated. Large alignments round the size up to a multiple, as
// std::aligned_alloc expects.
void* failThousand(size_t size, size_t alignment) {
  if (size == 1000) return nullptr;
  if (alignment > alignof(std::max_align_t)) return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  return std::malloc(size);
}

// The allocator is shared by the whole process, so it must be removed even when a failed ASSERT
// leaves the test early. Passing null ends the override.
struct SystemAllocatorScope {
  explicit SystemAllocatorScope(SimpleHeap::SystemAllocator a) { SimpleHeap::setSystemAllocator(a); }
  ~SystemAllocatorScope() { SimpleHeap::setSystemAllocator(nullptr); }
};
}  // namespace

TEST(MemoryCore, GlobalOperatorsAreReplacedAndCountInTheCurrentHeap) {
  if (!TAV_REPLACE_NEW) GTEST_SKIP() << "built with the plain allocator";
  ASSERT_TRUE(MemoryCore::isInitialised());
  uint32_t general = total(kHeapGeneral), graphicsLive = live(kHeapGraphics);
  TrackedBlock* plain = new TrackedBlock;
  TrackedBlock* array = new TrackedBlock[3];
  TrackedBlock* nothrow = new (std::nothrow) TrackedBlock;
  // No heap is selected here, so the plain, array and nothrow forms all count in General, one
  // allocation each.
  EXPECT_EQ(delta(total(kHeapGeneral), general), 3);
  delete plain;  // sized form
  delete[] array;
  delete nothrow;
  // Every free is counted against the first heap.
  EXPECT_EQ(delta(live(kHeapGraphics), graphicsLive), -3);

  uint32_t before = live(kHeapGraphics);
  // Neither a direct call nor a delete expression on null may count as a free; otherwise the first
  // heap's live count would drift.
  operator delete(nullptr);
  delete static_cast<TrackedBlock*>(nullptr);
  EXPECT_EQ(live(kHeapGraphics), before);
}

TEST(MemoryCore, AlignedFormsReturnTheRequestedAlignment) {
  if (!TAV_REPLACE_NEW) GTEST_SKIP() << "built with the plain allocator";
  uint32_t general = total(kHeapGeneral);
  Wide* one = new Wide;
  Wide* many = new Wide[5];
  Wide* quiet = new (std::nothrow) Wide;
  // Asks for page-like alignment by calling the operator directly. Such a block has to be released
  // with the same std::align_val_t value, as the last line of the test does.
  void* raw = operator new(100, std::align_val_t(4096));
  for (void* p : {static_cast<void*>(one), static_cast<void*>(many), static_cast<void*>(quiet)})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64u, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(raw) % 4096u, 0u);
  // Each aligned form must be counted once, like the plain ones: three Wide allocations and the
  // raw block.
  EXPECT_EQ(delta(total(kHeapGeneral), general), 4);
  delete one;
  delete[] many;
  delete quiet;
  operator delete(raw, std::align_val_t(4096));
}

TEST(MemoryCore, PlacementFormNamesItsHeap) {
  uint32_t audio = total(kHeapAudio), slow = total(kHeapSlowGfx), general = total(kHeapGeneral);
  TrackedBlock* a = new (kHeapAudio, 4) TrackedBlock;
  TrackedBlock* b = new (kHeapSlowGfx, 4) TrackedBlock[2];
  // kHeapCurrent stands for whichever heap is selected, and with no selection that is General, so
  // this block raises General's total.
  TrackedBlock* c = new (kHeapCurrent, 4) TrackedBlock;
  EXPECT_EQ(a->value, 7);
  EXPECT_EQ(delta(total(kHeapAudio), audio), 1);
  EXPECT_EQ(delta(total(kHeapSlowGfx), slow), 1);
  EXPECT_EQ(delta(total(kHeapGeneral), general), 1);
  // An ordinary delete is enough for blocks made by the placement form; the heap is not named
  // again.
  delete a;
  delete[] b;
  delete c;
}

TEST(MemoryCore, NestedSetHeapScopesDirectCurrentHeapAllocations) {
  uint32_t before[kHeapCount];
  for (int32_t h = 0; h < kHeapCount; ++h) before[h] = total(h);
  void* p[6];
  // The selections seen are stored and compared after the scopes have closed, so any allocation
  // made by a check cannot be counted in Database or Slow Gfx.
  int32_t seen[4];
  {
    SetHeap database(kHeapDatabase);
    p[0] = memoryAllocate(16, 4, kHeapCurrent);
    seen[0] = MemoryCore::getCurrentHeap(kHeapCurrent);
    {
      SetHeap slow(kHeapSlowGfx);
      p[1] = memoryAllocate(16, 4, kHeapCurrent);
      p[2] = memoryAllocate(16, 4, kHeapAudio);  // a named heap ignores the selection
      seen[1] = MemoryCore::getCurrentHeap(kHeapCurrent);
    }
    // The inner scope has ended, so the selection must be Database again and not General: each
    // scope restores what it found.
    p[3] = memoryAllocate(16, 4, kHeapCurrent);
    seen[2] = MemoryCore::getCurrentHeap(kHeapCurrent);
  }
  p[4] = memoryAllocate(16, 4, kHeapCurrent);
  seen[3] = MemoryCore::getCurrentHeap(kHeapCurrent);
  p[5] = memoryAllocate(0, 4, kHeapCurrent);  // size 0 is a usable one-byte block
  static_cast<char*>(p[5])[0] = 'x';
  for (void* q : p) memoryFree(q);

  // Database got p[0] and p[3], Slow Gfx p[1], Audio p[2] by name, and General p[4] and the
  // zero-size p[5].
  EXPECT_EQ(delta(total(kHeapDatabase), before[kHeapDatabase]), 2);
  EXPECT_EQ(delta(total(kHeapSlowGfx), before[kHeapSlowGfx]), 1);
  EXPECT_EQ(delta(total(kHeapAudio), before[kHeapAudio]), 1);
  EXPECT_EQ(delta(total(kHeapGeneral), before[kHeapGeneral]), 2);
  EXPECT_EQ(seen[0], kHeapDatabase);
  EXPECT_EQ(seen[1], kHeapSlowGfx);
  EXPECT_EQ(seen[2], kHeapDatabase);
  EXPECT_EQ(seen[3], kHeapGeneral);
  // A real heap number is returned unchanged; only kHeapCurrent is looked up.
  EXPECT_EQ(MemoryCore::getCurrentHeap(kHeapUI), kHeapUI);
}

TEST(MemoryCore, SizesAreCountedInFullWidth) {
  size_t used = MemoryCore::getSimpleHeap(kHeapGeneral)->getUsedBytes();
  void* p = memoryAllocate(0, 4, kHeapGeneral);
  EXPECT_EQ(MemoryCore::getSimpleHeap(kHeapGeneral)->getUsedBytes() - used, 1u);
  memoryFree(p);
  size_t bytes = 0;
  // Half the range plus one, times two, is one more than SIZE_MAX and would wrap to 0. The
  // function has to report this by its return value, since the wrapped product looks like an
  // ordinary size.
  EXPECT_FALSE(checkedMultiply(SIZE_MAX / 2 + 1, 2, &bytes));
  EXPECT_EQ(bytes, 0u);
  EXPECT_TRUE(checkedMultiply(3, 5, &bytes));
  EXPECT_EQ(bytes, 15u);
}

TEST(MemoryCore, MisuseRaisesItsAssertions) {
  AssertCapture capture;
  // 7 is the first number past the last heap. The request returns null as well as raising the
  // assertion, because with assertions captured the caller carries on.
  EXPECT_EQ(memoryAllocate(8, 4, 7), nullptr);
  EXPECT_TRUE(capture.saw("[Alloc] Not a valid heap."));
  EXPECT_EQ(MemoryCore::getSimpleHeap(-1), nullptr);
  EXPECT_EQ(MemoryCore::getSimpleHeap(7), nullptr);
  EXPECT_TRUE(capture.saw("[MemoryCore::getSimpleHeap] Heap Number out of range"));
  EXPECT_FALSE(MemoryCore::isAllocWithinHeap(&capture, 9));
  EXPECT_TRUE(capture.saw("[MemoryCore::isAllocWithinHeap] Not a valid heap"));
  capture.clear();
  {
    // Nothing may allocate inside this scope: the current heap is invalid while it lasts.
    SetHeap bad(kHeapCurrent);
  }
  EXPECT_TRUE(capture.saw("SetHeap should never be set to the default heap; it DEFINES the default heap."));
  // Even after the refused selection, the end of the scope must bring General back as the current
  // heap.
  EXPECT_EQ(MemoryCore::getCurrentHeap(kHeapCurrent), kHeapGeneral);

  for (int32_t h = 0; h < kHeapCount; ++h) EXPECT_FALSE(MemoryCore::isHeapNearlyFull(h)) << h;
  EXPECT_FALSE(MemoryCore::isSmallBlockAllocatorNearlyFull());
  EXPECT_FALSE(MemoryCore::isAllocWithinHeap(&capture, kHeapGeneral));

  capture.clear();
  MemoryCore::createSmallBlockAllocator(1024, 1);
  MemoryCore::initSimpleHeap(7, 1024, 0);
  MemoryCore::initSimpleHeap(2, 1024, 0);
  EXPECT_TRUE(capture.saw("Invalid Bank"));
  EXPECT_TRUE(capture.saw("Invalid Heap"));
  EXPECT_TRUE(capture.saw("Failed to allocate from Bank"));
  EXPECT_EQ(MemoryCore::getSimpleHeap(2)->getCapacity(), 0u);  // no bank: nothing changed
}

TEST(MemoryCore, StatsDumpListsEveryHeapInOrder) {
  LogCapture log;
  MemoryCore::dumpStats();
  std::string text = log.debugger();
  // The statistics go to the debugger output only.
  EXPECT_EQ(log.stdOut(), "");
  std::vector<std::string> marks = {
      "********************** MEMORY STATS DUMP **********************",
      "******************** SMALL OBJECT ALLOCATOR *******************",
      " --- Small Block Allocator --- ",
      "************************ Graphics HEAP ************************",
      " --- Simple Heap --- ",
      "************************ General HEAP ************************",
      "************************ Slow Gfx HEAP ************************",
      "******************** END MEMORY STATS DUMP ********************"};
  size_t at = 0;
  for (const std::string& m : marks) {
    // Each search starts just after the previous match, so finding all the marks proves their
    // order and not merely their presence. The repeated " --- Simple Heap --- " title is thereby
    // matched behind the Graphics heading.
    size_t found = text.find(" : " + m + "\n", at);
    ASSERT_NE(found, std::string::npos) << m;
    at = found + 1;
  }
  EXPECT_NE(text.find(" : Fragmentation: 0 %\n"), std::string::npos);
}

TEST(MemoryCore, FailedAllocationDumpsLogsThenAsserts) {
  // Installed before the capture and therefore removed after it. Only the 1000-byte request fails,
  // which leaves the manager able to build its report.
  SystemAllocatorScope failing(&failThousand);
  AssertCapture capture;
  EXPECT_EQ(memoryAllocate(1000, 4, kHeapCurrent), nullptr);
  ASSERT_TRUE(capture.saw("Failed to allocate 1000 bytes for General heap."));
  std::string text = capture.log().debugger();
  size_t dump = text.find("MEMORY STATS DUMP");
  size_t line = text.find(" : Failed to allocate for General heap.\n");
  size_t assertion = text.find("Failed to allocate 1000 bytes for General heap.:\n@ ");
  ASSERT_NE(dump, std::string::npos);
  ASSERT_NE(line, std::string::npos);
  ASSERT_NE(assertion, std::string::npos);
  // The order matters to whoever reads the log: first the statistics, then the plain line, and the
  // assertion last, since in another mode the assertion may end the process. The texts name
  // General because kHeapCurrent has been resolved by then.
  EXPECT_LT(dump, line);
  EXPECT_LT(line, assertion);
  EXPECT_NE(capture.log().messageBoxes().find("Assertion Failure\nFailed to allocate 1000 bytes for General heap.\n File: "),
            std::string::npos);
}

namespace {
// Exits with 5 where the test expects 3, so a call to this hook shows up as a wrong exit code.
void hookThatMustNotRun(const char*, const char*, int32_t) {
  platformDebugOutput("halt hook called\n");
  std::_Exit(5);
}
}  // namespace

TEST(MemoryCoreDeathTest, OutOfMemoryHaltsWithoutTheWindow) {
  // The statement runs in a child process, so the allocator, mode and hook set there need no
  // resetting. The halt must end that process with code 3 and write the message to its error
  // output.
  EXPECT_EXIT(
      {
        SimpleHeap::setSystemAllocator(&failThousand);
        setAssertMode(AssertMode::Halt);
        setAssertHaltHook(&hookThatMustNotRun);
        memoryAllocate(1000, 4, kHeapCurrent);
      },
      ::testing::ExitedWithCode(3), "Assertion halt: Failed to allocate 1000 bytes for General heap.");
}

TEST(MemoryCore, EightThreadsKeepTheCountsExact) {
  if (!TAV_REPLACE_NEW) GTEST_SKIP() << "built with the plain allocator";
  constexpr int kThreads = 8;
  constexpr int kRounds = 4000;
  uint32_t liveBefore[kHeapCount];
  for (int32_t h = 0; h < kHeapCount; ++h) liveBefore[h] = live(h);
  uint32_t generalBefore = total(kHeapGeneral);
  std::atomic<int> bad{0};
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &bad] {
        std::vector<char*> held;
        for (int i = 0; i < kRounds; ++i) {
          // Sizes run from 1 to 300. For thread 2 and round 10, (370 + 2) % 300 = 72 gives 73
          // bytes. Writing the first and last byte touches both ends of the block, which are the
          // same byte at size 1.
          size_t size = static_cast<size_t>(1 + (i * 37 + t) % 300);
          char* p = new char[size];
          p[0] = static_cast<char>(t);
          p[size - 1] = static_cast<char>(t);
          held.push_back(p);
          // Up to 16 blocks stay live in each thread, and the oldest goes first. A block handed to
          // two threads at once would likely carry the other thread's mark by the time it is
          // checked.
          if (held.size() > 16) {
            char* q = held.front();
            if (q[0] != static_cast<char>(t)) ++bad;
            delete[] q;
            held.erase(held.begin());
          }
        }
        for (char* q : held) delete[] q;
        std::vector<char*>().swap(held);
      });
    }
    for (auto& th : threads) th.join();
  }
  EXPECT_EQ(bad.load(), 0);
  // A lower bound only, because the vectors' storage and the std::thread objects' own state are
  // allocated through the same operators.
  EXPECT_GE(delta(total(kHeapGeneral), generalBefore), kThreads * kRounds);
  // Every block made was freed: the live counts over all heaps add up to where they started.
  int64_t net = 0;
  // No single heap balances: General gains live blocks that the first heap loses. Only the sum
  // over all heaps returns to zero.
  for (int32_t h = 0; h < kHeapCount; ++h) net += delta(live(h), liveBefore[h]);
  EXPECT_EQ(net, 0);
}

namespace {
// A helper thread that takes the heap lock (getCurrentHeap runs under it) when told to.
std::atomic<bool> g_goTakeLock{false};
std::atomic<bool> g_tookLock{false};
std::atomic<bool> g_lockFreeDuringSystemCall{false};

// Runs in the middle of the tested allocation. For the size 4242 it wakes the helper and waits for
// it to get through the lock. The wait is limited to 2000 sleeps of a millisecond, so if the
// caller were holding the lock the test would fail rather than hang, as the helper could never
// finish first.
void* allocatorThatWaitsForTheLock(size_t size, size_t alignment) {
  if (size == 4242) {
    g_goTakeLock = true;
    for (int i = 0; i < 2000 && !g_tookLock; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_lockFreeDuringSystemCall = g_tookLock.load();
  }
  return failThousand(size, alignment);
}
}  // namespace

// The C runtime is called without the heap lock: another thread can take the lock meanwhile (a
// slow system allocation does not stall every other thread's allocations).
TEST(MemoryCore, SystemAllocationRunsWithoutTheHeapLock) {
  ASSERT_TRUE(MemoryCore::init());
  // The flags are globals and keep their values if the test is repeated in the same process, so
  // they are cleared before the helper starts reading them.
  g_goTakeLock = false;
  g_tookLock = false;
  g_lockFreeDuringSystemCall = false;
  std::thread helper([] {
    while (!g_goTakeLock) std::this_thread::yield();
    MemoryCore::getCurrentHeap(kHeapCurrent);
    g_tookLock = true;
  });
  uint32_t before = total(kHeapAudio);
  void* p = nullptr;
  {
    // Installed after the helper thread exists and only around this one request, so nothing needed
    // to start the thread passes through it.
    SystemAllocatorScope waiting(&allocatorThatWaitsForTheLock);
    p = memoryAllocate(4242, 4, kHeapAudio);
  }
  helper.join();  // a lock held through the system call is released by now
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(g_lockFreeDuringSystemCall.load());
  EXPECT_EQ(delta(total(kHeapAudio), before), 1);
  memoryFree(p);
}

namespace {
size_t usedBytes(int32_t heap) { return MemoryCore::getSimpleHeap(heap)->getUsedBytes(); }

// Every heap but General, which the threads' own bookkeeping (std::thread's state) uses.
constexpr int32_t kQuietHeaps[] = {kHeapGraphics, kHeapAudio, kHeapUI, kHeapDatabase, kHeapScript, kHeapSlowGfx};
// Has to match the length of the array above, since it is the modulus used to index it.
constexpr int kQuietHeapCount = 6;
}  // namespace

// Each thread counts on its own shard: the heaps' figures are the sums of what every thread
// allocated, per heap, in counts and in bytes, and the frees are all counted against the first
// heap.
TEST(MemoryCore, ShardedCountsAddUpPerHeapAcrossEightThreads) {
  ASSERT_TRUE(MemoryCore::init());
  constexpr int kThreads = 8;
  constexpr int kBlocks = 500;
  uint32_t totalBefore[kHeapCount], liveBefore[kHeapCount];
  size_t bytesBefore[kHeapCount];
  for (int32_t h = 0; h < kHeapCount; ++h) {
    totalBefore[h] = total(h);
    liveBefore[h] = live(h);
    bytesBefore[h] = usedBytes(h);
  }
  std::vector<std::vector<void*>> blocks(kThreads);
  // Storage is reserved up front so that the threads' push_back calls do not allocate. Each thread
  // fills only its own inner vector, which is why they need no lock.
  for (auto& b : blocks) b.reserve(kBlocks);
  uint32_t madeIn[kHeapCount] = {};
  size_t bytesIn[kHeapCount] = {};
  // What each thread will allocate, worked out beforehand: thread t uses two heaps in turn.
  auto heapOf = [](int t, int i) { return kQuietHeaps[(t + (i & 1)) % kQuietHeapCount]; };
  // Sizes run from 1 to 700; thread 1 at step 20 gets 1 + (1060 + 7) % 700 = 368. Being a pure
  // function of t and i, it gives the same answer in the forecast and in the threads.
  auto sizeOf = [](int t, int i) { return static_cast<size_t>(1 + (i * 53 + t * 7) % 700); };
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kBlocks; ++i) {
      // Thread 5 alternates between entry 5, Slow Gfx, and entry 6 % 6 = 0, Graphics. Neighbouring
      // threads share a heap, so each heap's sum has to combine several threads' counts.
      int32_t h = heapOf(t, i);
      ++madeIn[h];
      // The heap counts rounded sizes, so the forecast asks it for the same rounding and holds
      // whatever unit is set.
      bytesIn[h] += MemoryCore::getSimpleHeap(h)->roundedSize(sizeOf(t, i));
    }
  }
  {
    // A reader adds the shards up while the threads count: the figures it sees only grow.
    std::atomic<bool> done{false};
    std::atomic<int> shrank{0};
    std::thread reader([&done, &shrank] {
      uint32_t lastTotal = total(kHeapAudio);
      size_t lastBytes = usedBytes(kHeapAudio);
      while (!done.load()) {
        uint32_t t = total(kHeapAudio);
        size_t b = usedBytes(kHeapAudio);
        // Totals and bytes are the figures that frees never lower, so any step back would mean
        // that a sum missed counts it had already included. Live counts can fall and are not
        // watched.
        if (delta(t, lastTotal) < 0 || b < lastBytes) ++shrank;
        lastTotal = t;
        lastBytes = b;
        std::this_thread::yield();
      }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &blocks, heapOf, sizeOf] {
        for (int i = 0; i < kBlocks; ++i) blocks[t].push_back(memoryAllocate(sizeOf(t, i), 4, heapOf(t, i)));
      });
    }
    for (auto& th : threads) th.join();
    // Set only after all the workers have ended, so the reader keeps sampling until the last
    // allocation has been counted.
    done = true;
    reader.join();
    EXPECT_EQ(shrank.load(), 0);
  }
  for (int32_t h : kQuietHeaps) {
    SCOPED_TRACE(MemoryCore::getHeapName(h));
    EXPECT_EQ(delta(total(h), totalBefore[h]), static_cast<int32_t>(madeIn[h]));
    EXPECT_EQ(usedBytes(h) - bytesBefore[h], bytesIn[h]);
    // The peak can never be below the present figure, even though both are put together from the
    // counts of many threads.
    EXPECT_GE(MemoryCore::getSimpleHeap(h)->getHighestAllocated(), usedBytes(h));
    // The first heap also took the frees of the threads' own bookkeeping.
    if (h != kHeapGraphics) {
      EXPECT_EQ(delta(live(h), liveBefore[h]), static_cast<int32_t>(madeIn[h]));
    }
  }
  uint32_t firstLive = live(kHeapGraphics);
  size_t freed = 0;
  for (auto& b : blocks) {
    for (void* p : b) memoryFree(p);
    freed += b.size();
  }
  // All 8 * 500 = 4000 blocks are freed by the main thread, which allocated none of them, and the
  // whole number is charged to the first heap.
  EXPECT_EQ(delta(live(kHeapGraphics), firstLive), -static_cast<int32_t>(freed));
}

// A thread that ends hands its shard back with its counts: blocks it left live stay counted,
// another thread frees them, and later threads reuse the shard instead of making new ones.
TEST(MemoryCore, ThreadThatEndsKeepsItsLiveAllocationsCounted) {
  ASSERT_TRUE(MemoryCore::init());
  constexpr int kBlocks = 40;
  uint32_t liveBefore = live(kHeapAudio), totalBefore = total(kHeapAudio);
  size_t bytesBefore = usedBytes(kHeapAudio);
  std::vector<void*> left;
  // Reserved here so that the first thread makes only the counted allocations while it fills the
  // vector.
  left.reserve(kBlocks);
  std::thread([&left] {
    for (int i = 0; i < kBlocks; ++i) left.push_back(memoryAllocate(100, 4, kHeapAudio));
  }).join();
  // Read after the join, when the allocating thread is gone: its counts must still be part of the
  // sums.
  EXPECT_EQ(delta(live(kHeapAudio), liveBefore), kBlocks);
  EXPECT_EQ(delta(total(kHeapAudio), totalBefore), kBlocks);
  EXPECT_EQ(usedBytes(kHeapAudio) - bytesBefore, kBlocks * MemoryCore::getSimpleHeap(kHeapAudio)->roundedSize(100));

  size_t shards = HeapShard::shardCount();
  int32_t firstLiveDelta = 0;
  std::thread([&left, &firstLiveDelta] {
    uint32_t firstLive = live(kHeapGraphics);
    for (void* p : left) memoryFree(p);
    // Measured inside the thread, because releasing the thread's own state later is also counted
    // against the first heap and would disturb the figure.
    firstLiveDelta = delta(live(kHeapGraphics), firstLive);
  }).join();
  // Frees made on a shard (one handed back by now) count against the first heap.
  EXPECT_EQ(firstLiveDelta, -kBlocks);
  EXPECT_EQ(delta(live(kHeapAudio), liveBefore), kBlocks) << "frees are not counted in the heap that allocated";
  for (int round = 0; round < 20; ++round) {
    // Each thread is joined before the next one starts, so at most one of them needs a shard at
    // any time. Twenty rounds may therefore add one shard at most.
    std::thread([] { memoryFree(memoryAllocate(16, 4, kHeapUI)); }).join();
  }
  EXPECT_LE(HeapShard::shardCount(), shards + 1) << "ended threads' shards are reused";
}

// The global operators take a direct way while no setting asks for more than malloc; each
// setting below must take them off it at once (rounding counted, the test's system allocator
// asked), and clearing it must bring back the exact count.
TEST(MemoryCore, EverySettingTakesTheOperatorsOffTheDirectWay) {
  if (!TAV_REPLACE_NEW) GTEST_SKIP() << "built with the plain allocator";
  ASSERT_TRUE(MemoryCore::isInitialised());
  SimpleHeap* general = MemoryCore::getSimpleHeap(kHeapGeneral);
  struct Case {
    const char* name;
    void (*set)();
    void (*reset)();
    size_t expectedBytes;  // counted for a block of 100 bytes while the setting holds
  };
  // The first two settings round 100 up to 128, by a unit of 64 and by a unit of 32 below the
  // threshold of 512. The third changes only Audio, so a block in General must still count as 100
  // although another heap now has a rounding unit.
  const Case cases[] = {
      {"large rounding unit", [] { MemoryCore::setHeapAlignment(kHeapGeneral, 64); },
       [] { MemoryCore::setHeapAlignment(kHeapGeneral, 0); }, 128},
      {"small rounding unit under a threshold", [] { MemoryCore::setHeapAlignmentThreshold(kHeapGeneral, 512, 32); },
       [] { MemoryCore::setHeapAlignmentThreshold(kHeapGeneral, 0, 0); }, 128},
      {"rounding on another heap", [] { MemoryCore::setHeapAlignment(kHeapAudio, 64); },
       [] { MemoryCore::setHeapAlignment(kHeapAudio, 0); }, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    // Called by name (an optimiser may drop a new-expression whose block is never used).
    size_t before = general->getUsedBytes();
    void* block = operator new[](100);
    EXPECT_EQ(general->getUsedBytes() - before, c.expectedBytes);
    operator delete[](block);
    c.reset();
    // Read again after the reset, so this difference covers only the second block. Exactly 100
    // shows that no rounding stayed behind.
    before = general->getUsedBytes();
    block = operator new[](100);
    EXPECT_EQ(general->getUsedBytes() - before, 100u);
    operator delete[](block);
  }

  // A system allocator of the test's own is asked for every block while it is in place.
  {
    SystemAllocatorScope failing(&failThousand);
    // Declared outside the capture's scope, so that the result is checked once assertions are no
    // longer being captured. The nothrow form returns null on refusal and does not throw.
    void* refused = nullptr;
    {
      AssertCapture asserts;
      refused = operator new[](1000, std::nothrow);
    }
    EXPECT_EQ(refused, nullptr);
    operator delete[](refused);
  }
  // The same size that was refused a moment ago must succeed now, which shows that the test's
  // allocator is no longer asked once its scope has ended.
  void* taken = operator new[](1000, std::nothrow);
  EXPECT_NE(taken, nullptr);
  operator delete[](taken);
}
