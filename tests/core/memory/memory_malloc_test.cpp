// The heap manager over the C runtime's malloc. Optimised builds link mimalloc as that malloc for
// the whole process; the heaps must still count every allocation and free they hand through, on
// every thread, and every block must come from (and go back to) the process's malloc.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/MemoryFastPath.h"
#include "engine/core/memory/SimpleHeap.h"

#if TAV_MIMALLOC
#include <mimalloc.h>
#endif

// A sanitizer build keeps the sanitizer's allocator, so its leak and bounds checks see every block.
#if TAV_MIMALLOC && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
#error "mimalloc is linked into a sanitizer build"
#endif

namespace {

struct Counts {
  uint32_t live;
  uint32_t total;
  size_t bytes;
};

Counts countsOf(int32_t heap) {
  const SimpleHeap* h = MemoryCore::getSimpleHeap(heap);
  return {h->getAllocationCount(), h->getTotalAllocations(), h->getUsedBytes()};
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

int32_t countDelta(uint32_t after, uint32_t before) { return static_cast<int32_t>(after - before); }

// Whether a block lies in the process's malloc heap: mimalloc's own region when it is linked,
// otherwise a block the C runtime knows the size of.
bool fromProcessMalloc(const void* block, size_t size) {
#if TAV_MIMALLOC
  if (!mi_is_in_heap_region(block)) return false;
#endif
  return malloc_usable_size(const_cast<void*>(block)) >= size;
}

}  // namespace

TEST(MemoryMalloc, TheProcessMallocIsTheOneTheBuildChose) {
  // A block the C library itself allocates (strdup) and one from malloc directly.
  char* copy = strdup("heap");
  void* raw = std::malloc(48);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(fromProcessMalloc(copy, 5));
  EXPECT_TRUE(fromProcessMalloc(raw, 48));
#if TAV_MIMALLOC
  EXPECT_GE(mi_version(), 200);
  // Freed memory goes back to the system: the resident memory of a long game depends on it.
  if (!std::getenv("MIMALLOC_ALLOW_DECOMMIT")) {
    EXPECT_TRUE(mi_option_is_enabled(mi_option_allow_decommit));
  }
#endif
  std::free(copy);
  std::free(raw);
}

TEST(MemoryMalloc, EveryHeapCountsEachAllocationAndFree) {
  const struct {
    int32_t heap;
    size_t size;
    int32_t alignment;
  } cases[] = {
      {kHeapGeneral, 1, 4},      {kHeapGeneral, 24, 8},       {kHeapGraphics, 1000, 16},
      {kHeapAudio, 4096, 64},    {kHeapUI, 100000, 4},        {kHeapDatabase, 3 << 20, 4096},
      {kHeapScript, 17, 1},      {kHeapSlowGfx, 250, 128},
  };
  for (const auto& c : cases) {
    const Counts before = countsOf(c.heap);
    const Counts firstBefore = countsOf(kHeapGraphics);
    void* block = memoryAllocate(c.size, c.alignment, c.heap);
    ASSERT_NE(block, nullptr) << "heap " << c.heap << " size " << c.size;
    std::memset(block, 0xA5, c.size);
    const Counts after = countsOf(c.heap);
    EXPECT_EQ(countDelta(after.total, before.total), 1) << "heap " << c.heap;
    EXPECT_EQ(countDelta(after.live, before.live), 1) << "heap " << c.heap;
    EXPECT_EQ(after.bytes - before.bytes, c.size) << "heap " << c.heap;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % static_cast<uintptr_t>(c.alignment), 0u) << "heap " << c.heap;
    EXPECT_TRUE(fromProcessMalloc(block, c.size)) << "heap " << c.heap;
    memoryFree(block);
    // Every free is counted against the first heap, whichever heap the block was taken for.
    const Counts firstAfter = countsOf(kHeapGraphics);
    const int32_t expectedFirst = c.heap == kHeapGraphics ? 0 : -1;
    EXPECT_EQ(countDelta(firstAfter.live, firstBefore.live), expectedFirst) << "heap " << c.heap;
  }
}

TEST(MemoryMalloc, GlobalNewOnManyThreadsIsCountedInFull) {
  if (!TAV_REPLACE_NEW) GTEST_SKIP() << "built with the plain allocator";
  constexpr int kThreads = 8;
  constexpr int kBlocks = 2000;
  // The C++ runtime keeps a block or two of its own from the first thread it starts: that one
  // is started before the counts are read.
  std::thread([] {}).join();
  std::vector<int> foreign(kThreads, 0);
  const Counts before = countsOf(kHeapGeneral);
  const uint32_t firstLive = countsOf(kHeapGraphics).live;
  {
    // The threads are made before counting starts and joined before it ends: only their blocks
    // fall between the two readings.
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &foreign] {
        std::vector<char*> blocks(kBlocks);
        for (int i = 0; i < kBlocks; ++i) {
          blocks[i] = new char[16 + (i % 40) * 8];
          if (!fromProcessMalloc(blocks[i], 16 + (i % 40) * 8)) ++foreign[t];
        }
        for (char* b : blocks) delete[] b;
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  const Counts after = countsOf(kHeapGeneral);
  // Each thread's vector of pointers is one more allocation of its own, and each std::thread
  // one more; the blocks themselves are kThreads * kBlocks.
  const int32_t made = countDelta(after.total, before.total);
  EXPECT_GE(made, kThreads * kBlocks);
  EXPECT_LE(made, kThreads * kBlocks + 4 * kThreads);
  EXPECT_EQ(countDelta(after.live, before.live), made) << "every allocation is live until freed";
  // Every free is counted against the first heap: all of them, on every thread.
  EXPECT_EQ(countDelta(countsOf(kHeapGraphics).live, firstLive), -made);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(foreign[t], 0) << "thread " << t;
}

TEST(MemoryMalloc, ARequestTheCRuntimeRefusesLeavesTheCountsAsTheyWere) {
  // The common case counts a block before it asks malloc for it: a refusal must take that count
  // back before the request goes on to the heap manager's full way (and its report).
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's malloc ends the process on a request this large";
  ASSERT_TRUE(g_memoryPlainPath.load()) << "the common case is not in use";
  const size_t huge = static_cast<size_t>(1) << 62;
  for (int32_t heap : {kHeapGeneral, kHeapGraphics, kHeapSlowGfx}) {
    const Counts before = countsOf(heap);
    const Counts firstBefore = countsOf(kHeapGraphics);
    EXPECT_EQ(memoryAllocatePlain(huge, 4, heap), nullptr) << "heap " << heap;
    const Counts after = countsOf(heap);
    EXPECT_EQ(after.total, before.total) << "heap " << heap;
    EXPECT_EQ(after.live, before.live) << "heap " << heap;
    EXPECT_EQ(after.bytes, before.bytes) << "heap " << heap;
    EXPECT_EQ(countsOf(kHeapGraphics).live, firstBefore.live) << "heap " << heap;
  }
}
