/*
 * Exercises the counting heap, its analyzer, the fixed-size unit pool and the small-block
 * allocator that holds several such pools. The tests check results by address offset within a
 * known buffer, by the counters each class keeps, and by the text of captured assertions and log
 * output. SimpleHeap draws its blocks from one system allocator shared by the whole process, so a
 * test that needs to watch or refuse requests installs its own for one scope and removes it at the
 * end. Capture objects are created before the calls whose output they must see, and several checks
 * depend on the exact order of earlier allocations and frees.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/memory/SimpleHeap.h"
#include "engine/core/memory/SimpleHeapAnalyzer.h"
#include "engine/core/memory/SmallBlockAllocator.h"
#include "engine/core/memory/UnitHeap.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {
// Every heap takes its blocks through this while it is installed: fail only the odd size 777.
size_t g_lastRequest = 0;
// The size is stored before the refusal, so a failed request is recorded too. std::malloc already
// meets alignments up to that of max_align_t; beyond that std::aligned_alloc is used, with the
// size rounded up to a multiple of the alignment. For example, 100 bytes at alignment 64 become
// (100 + 63) / 64 * 64 = 128.
void* recordingAllocator(size_t size, size_t alignment) {
  g_lastRequest = size;
  if (size == 777) return nullptr;
  if (alignment > alignof(std::max_align_t)) return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  return std::malloc(size);
}
// Must be declared before the heap it watches, so that the heap is destroyed first and the
// allocator is still in place for its whole life. The recorded size is cleared here, so a value
// left by an earlier test cannot pass for a new request.
struct RecordingAllocator {
  RecordingAllocator() {
    g_lastRequest = 0;
    SimpleHeap::setSystemAllocator(&recordingAllocator);
  }
  ~RecordingAllocator() { SimpleHeap::setSystemAllocator(nullptr); }
};
}  // namespace

TEST(SimpleHeap, RoundsSizesAndCountsBytesThatNeverShrink) {
  // A request up to the threshold is rounded up to a multiple of small, a bigger one to a multiple
  // of large, and a unit of 0 means no rounding. With {64, 8, 32}, 60 becomes 64 and 1 becomes 8,
  // while 65 and 70 pass the threshold and become 96. With small 0, 13 stays 13.
  struct Case {
    uint32_t threshold, small, large;
    size_t request, asked;
  } cases[] = {
      {0, 0, 0, 10, 10}, {64, 8, 32, 60, 64}, {64, 8, 32, 70, 96},
      {64, 8, 32, 64, 64}, {64, 8, 32, 1, 8},  {64, 8, 32, 65, 96}, {64, 0, 32, 13, 13},
  };
  for (const auto& c : cases) {
    RecordingAllocator rec;
    SimpleHeap heap;
    heap.setAlignmentThreshold(c.threshold, c.small);
    heap.setAlignment(c.large);
    void* p = heap.alloc(c.request, 4);
    size_t asked = g_lastRequest;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(asked, c.asked) << c.request;
    EXPECT_EQ(heap.getUsedBytes(), c.asked);
    EXPECT_TRUE(heap.free(p));
    EXPECT_EQ(heap.getUsedBytes(), c.asked) << "allocated bytes never shrink";
    // Only the live count goes back to 0 on a free; the total and the peak keep the record of the
    // one allocation.
    EXPECT_EQ(heap.getAllocationCount(), 0u);
    EXPECT_EQ(heap.getTotalAllocations(), 1u);
    EXPECT_EQ(heap.getHighestAllocated(), c.asked);
  }
}

TEST(SimpleHeap, FailureAndNullChangeNothing) {
  RecordingAllocator rec;
  SimpleHeap heap;
  void* p = heap.alloc(10, -8);  // a negative alignment counts as its absolute value
  ASSERT_NE(p, nullptr);
  // The allocator refuses 777 bytes. The counters read next must still describe only the first
  // block: 10 bytes, one live, one in total.
  EXPECT_EQ(heap.alloc(777, 4), nullptr);
  EXPECT_EQ(heap.getUsedBytes(), 10u);
  EXPECT_EQ(heap.getAllocationCount(), 1u);
  EXPECT_EQ(heap.getTotalAllocations(), 1u);
  // Freeing null reports success but must not lower the live count, which is still 1 for p.
  EXPECT_TRUE(heap.free(nullptr));
  EXPECT_EQ(heap.getAllocationCount(), 1u);
  heap.free(p);
  EXPECT_EQ(heap.getFragmentation(), 0.0f);  // capacity 0: fragmentation stays 0
  EXPECT_EQ(heap.getGreatestFragmentation(), 0.0f);

  AssertCapture capture;
  EXPECT_EQ(heap.alloc(0, 4), nullptr);
  EXPECT_EQ(heap.alloc(4, 0), nullptr);
  EXPECT_TRUE(capture.saw("Size cannot be zero"));
  EXPECT_TRUE(capture.saw("Alignment cannot be zero"));
  SimpleHeap copy(heap);
  EXPECT_TRUE(capture.saw("Copy Contructor Forbidden!"));
  heap.init(nullptr, 0);
  EXPECT_TRUE(capture.saw("Buffer cannot be NULL"));
}

// The dump is taken after 100 and 50 bytes were allocated and the first block freed. The live
// count is down to 1, but allocated memory stays at 150, so free memory reads 1000 - 150 = 850.
// The largest free chunk still shows the full capacity.
TEST(SimpleHeap, DumpWritesTheStatistics) {
  alignas(16) static char buffer[1000];
  SimpleHeap heap(buffer, sizeof buffer);
  EXPECT_EQ(heap.getLargestFreeChunk(), 1000u);
  EXPECT_TRUE(heap.contains(buffer + 999));
  EXPECT_FALSE(heap.contains(buffer + 1000));
  void* a = heap.alloc(100, 4);
  void* b = heap.alloc(50, 4);
  heap.free(a);
  LogCapture log;
  heap.dump();
  std::string text = log.debugger();
  for (const char* line : {" : Number of Allocations: 1\n", " : Allocated Memory: 150\n", " : Free Memory: 850\n",
                           " : Largest Free Chunk: 1000\n", " : Size: 1000\n", " : Fragmentation: 0 %\n",
                           " : Highest Allocated Memory: 150\n", " : Lowest Free Memory: 850\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  heap.free(b);
}

TEST(SimpleHeapAnalyzer, FindsFreeBlocksAndSorts) {
  alignas(16) static char buffer[1000];
  SimpleHeap heap(buffer, sizeof buffer);
  uintptr_t base = reinterpret_cast<uintptr_t>(buffer);
  SimpleHeapAnalyzer analyzer(&heap);
  // Records alone are not a result: until analyze() has run, the analyzer is not valid and hands
  // out no free block.
  EXPECT_FALSE(analyzer.isValid());
  EXPECT_EQ(analyzer.getFreeBlock(0), nullptr);
  ASSERT_TRUE(analyzer.addAllocation(base + 100, 50));
  ASSERT_TRUE(analyzer.addAllocation(base + 300, 100));
  ASSERT_TRUE(analyzer.addAllocation(base + 420, 30));
  analyzer.analyze();
  ASSERT_TRUE(analyzer.isValid());
  ASSERT_EQ(analyzer.getAllocationCount(), 3u);
  // A gap is the distance from the end of one allocation to the start of the next: 300 - (100 +
  // 50) = 150, then 420 - 400 = 20. The last one is measured to the end of the heap, 1000 - 450 =
  // 550.
  EXPECT_EQ(analyzer.getAllocation(0)->gap, 150u);
  EXPECT_EQ(analyzer.getAllocation(1)->gap, 20u);
  EXPECT_EQ(analyzer.getAllocation(2)->gap, 550u);

  struct Block {
    size_t offset, size;
  };
  // The count is compared first, and a mismatch leaves the lambda at once, so the loop never asks
  // for an index the analyzer does not hold. A failure here does not end the test itself.
  auto expectFree = [&](std::initializer_list<Block> blocks, const char* what) {
    ASSERT_EQ(analyzer.getFreeBlockCount(), blocks.size()) << what;
    size_t i = 0;
    for (const Block& b : blocks) {
      EXPECT_EQ(analyzer.getFreeBlock(i)->start - base, b.offset) << what << " " << i;
      EXPECT_EQ(analyzer.getFreeBlock(i)->size, b.size) << what << " " << i;
      ++i;
    }
  };
  // The first free block lies before the first allocation and belongs to no allocation's gap,
  // which is why three allocations give four free blocks.
  expectFree({{0, 100}, {150, 150}, {400, 20}, {450, 550}}, "address order");
  analyzer.sortFreeBlocks(SimpleHeapAnalyzer::kSortBySize);
  expectFree({{400, 20}, {0, 100}, {150, 150}, {450, 550}}, "by size");
  analyzer.reverseFreeBlocks();
  expectFree({{450, 550}, {150, 150}, {0, 100}, {400, 20}}, "reversed");
  analyzer.sortFreeBlocks(7);
  expectFree({{0, 100}, {150, 150}, {400, 20}, {450, 550}}, "by start");
  // The gaps are 150, 20 and 550 for offsets 100, 300 and 420, so the block at 300 comes first and
  // the one at 420 last.
  analyzer.sortAllocations(SimpleHeapAnalyzer::kSortByGap);
  EXPECT_EQ(analyzer.getAllocation(0)->start - base, 300u);
  EXPECT_EQ(analyzer.getAllocation(2)->start - base, 420u);

  AssertCapture capture;
  // An index equal to the count is the first one out of range: four free blocks and three
  // allocations are held at this point.
  EXPECT_EQ(analyzer.getFreeBlock(4), nullptr);
  EXPECT_EQ(analyzer.getAllocation(3), nullptr);
  EXPECT_TRUE(capture.saw("[SimpleHeap] No free block exists in index."));
  EXPECT_TRUE(capture.saw("[SimpleHeap] No allocation exists in index."));
  analyzer.reset();
  EXPECT_FALSE(analyzer.isValid());
  EXPECT_EQ(analyzer.getAllocationCount(), 0u);
}

TEST(SimpleHeapAnalyzer, AFullAllocationListKeepsEveryFreeBlock) {
  // Each listed block has a gap before it and the last one a gap after it: one free block more
  // than there are allocations, the last being the heap's tail.
  const size_t n = SimpleHeapAnalyzer::kMaxRecords;
  alignas(16) static char buffer[SimpleHeapAnalyzer::kMaxRecords * 4 + 4];
  SimpleHeap heap(buffer, sizeof buffer);
  SimpleHeapAnalyzer analyzer(&heap);
  uintptr_t base = reinterpret_cast<uintptr_t>(buffer);
  // Every allocation takes the upper half of a 4-byte cell: number i covers offsets 4i + 2 and 4i
  // + 3, leaving two free bytes at 4i. The four bytes after the last cell form the tail.
  for (size_t i = 0; i < n; ++i) ASSERT_TRUE(analyzer.addAllocation(base + i * 4 + 2, 2)) << i;
  // The list is full, so this record is refused. It must leave no trace: had it been listed, the
  // tail would measure 3 bytes and not 4.
  EXPECT_FALSE(analyzer.addAllocation(base + sizeof buffer - 1, 1));
  analyzer.analyze();
  ASSERT_EQ(analyzer.getFreeBlockCount(), n + 1);
  const SimpleHeapAnalyzer::Allocation* tail = analyzer.getFreeBlock(n);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->start - base, n * 4);
  EXPECT_EQ(tail->size, 4u);
}

TEST(SimpleHeapAnalyzer, EmptyHeapHasNoFreeBlockAndNoHeapIsInvalid) {
  SimpleHeap heap;
  SimpleHeapAnalyzer analyzer(&heap);
  // A heap without a buffer is still a valid subject with nothing free in it, unlike the missing
  // heap below, which analyze() must accept without becoming valid.
  analyzer.analyze();
  EXPECT_TRUE(analyzer.isValid());
  EXPECT_EQ(analyzer.getFreeBlockCount(), 0u);
  SimpleHeapAnalyzer none(nullptr);
  none.analyze();
  EXPECT_FALSE(none.isValid());
}

TEST(UnitHeap, HandsOutUnitsFromTheTopAndTakesThemBack) {
  alignas(16) char pool[64];
  UnitHeap heap(pool, 16, sizeof pool);
  EXPECT_EQ(heap.getUnitCount(), 4u);
  // 64 bytes hold four 16-byte units, and a new pool gives out the highest address first. Taking
  // all four leaves the free list empty, so the next request returns null.
  for (size_t offset : {48u, 32u, 16u, 0u}) EXPECT_EQ(heap.alloc(), pool + offset);
  EXPECT_EQ(heap.alloc(), nullptr);
  EXPECT_EQ(heap.getHighWaterMark(), 4u);
  EXPECT_EQ(heap.getFreeUnits(), 0u);
  // One past the end does not belong to the pool and is refused without changing the count. After
  // the real free of offset 16, three units remain live.
  EXPECT_FALSE(heap.free(pool + 64));
  EXPECT_TRUE(heap.free(pool + 16));
  EXPECT_EQ(heap.getLiveUnits(), 3u);

  LogCapture log;
  EXPECT_TRUE(heap.free(pool + 36));  // misaligned: warned, the unit holding it is taken back
  EXPECT_NE(log.debugger().find("[UnitHeap] Owns function checking allocation that isn't aligned.  Corruption likely.:\n@ "),
            std::string::npos);
  EXPECT_EQ(log.messageBoxes(), "");
  // The free list works last in, first out: the unit at 32 went back after the one at 16, so it is
  // handed out first.
  EXPECT_EQ(heap.alloc(), pool + 32);
  EXPECT_EQ(heap.alloc(), pool + 16);
}

TEST(UnitHeap, MisalignedFreesNeverWritePastThePool) {
  // 60 bytes of 16-byte units: three units and a 12-byte tail that holds no unit.
  struct Pool {
    alignas(16) char bytes[60];
    char guard[4];
  } pool;
  // The guard sits right behind the 60 pool bytes. A free-list link written at offset 59 as given,
  // and not at the start of a unit, would run into it and change the pattern.
  std::memset(pool.guard, 0x5A, sizeof pool.guard);
  UnitHeap heap(pool.bytes, 16, sizeof pool.bytes);
  for (size_t offset : {32u, 16u, 0u}) ASSERT_EQ(heap.alloc(), pool.bytes + offset);
  LogCapture log;
  struct Case {
    size_t offset;
    char* expectedNext;  // the unit handed out next (null: nothing went back)
  } cases[] = {
      {47, pool.bytes + 32},  // the last byte of the top unit gives back that unit
      {59, nullptr},          // the tail holds no unit: nothing goes on the free list
      {1, pool.bytes},
  };
  // The alloc takes back whatever the free returned, so each case starts with all units in use.
  // The unit is found by dividing the offset: 47 / 16 = 2 gives offset 32, 1 / 16 = 0 gives offset
  // 0, and 59 / 16 = 3 is beyond the last unit. That last free still returns true, yet the next
  // alloc finds nothing.
  for (const Case& c : cases) {
    EXPECT_TRUE(heap.free(pool.bytes + c.offset)) << c.offset;
    EXPECT_EQ(heap.alloc(), c.expectedNext) << c.offset;
  }
  for (char g : pool.guard) EXPECT_EQ(g, 0x5A);
}

TEST(UnitHeap, CorruptFreeListAndBadPoolsAreReported) {
  alignas(16) char pool[64];
  UnitHeap heap(pool, 16, sizeof pool);
  static char elsewhere;  // an address outside the pool
  void* garbage = &elsewhere;
  // A free unit stores the link to the next one in its own first bytes. The head itself is still
  // good, so one more alloc succeeds and moves the stray address to the head of the list, where
  // the following alloc must detect it.
  std::memcpy(pool + 48, &garbage, sizeof garbage);  // the head unit's link now leaves the pool
  EXPECT_EQ(heap.alloc(), pool + 48);
  AssertCapture capture;
  EXPECT_EQ(heap.alloc(), nullptr);
  EXPECT_TRUE(capture.saw("Heap is corrupt.  Free list is no longer intact."));

  struct Case {
    void* buffer;
    size_t unit, size;
    const char* message;
  } cases[] = {
      {pool, 2, 64, "Allocation size too small!"},
      {pool, 32, 16, "Cannot allocate 1 unit out of buffer!"},
      {nullptr, 16, 64, "Buffer cannot be NULL"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so a message from the case before cannot satisfy this one.
    capture.clear();
    UnitHeap bad(c.buffer, c.unit, c.size);
    EXPECT_TRUE(capture.saw(c.message)) << c.message;
    EXPECT_EQ(bad.alloc(), nullptr);
  }
}

TEST(SmallBlockAllocator, WithoutUnitHeapsRefusesEverything) {
  SmallBlockAllocator sba;
  int local = 0;
  EXPECT_EQ(sba.alloc(16, 4), nullptr);
  EXPECT_FALSE(sba.free(&local));
  EXPECT_FALSE(sba.createUnitHeap(16, 64));  // no buffer
  AssertCapture capture;
  EXPECT_EQ(sba.alloc(0, 4), nullptr);
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.last(), "");  // the bare form, after its own box
  EXPECT_EQ(capture.log().messageBoxes(), "Assertion Failure\nSmallBlockAllocator size is Zero");
}

TEST(SmallBlockAllocator, CreatesUnitHeapsInOrderWithAlignmentGaps) {
  alignas(64) static char buffer[2048];
  SmallBlockAllocator sba(buffer, sizeof buffer);
  ASSERT_TRUE(sba.createUnitHeap(8, 12));  // one unit; the next free byte is at offset 12
  ASSERT_TRUE(sba.createUnitHeap(16, 64));
  // The first pool ends at offset 12, and 16-byte units need an address that is a multiple of 16.
  // Four bytes are skipped, and the gap counts as used: 12 + 4 + 64 = 80.
  EXPECT_EQ(sba.getUnitHeap(1)->getBuffer(), buffer + 16);
  EXPECT_EQ(sba.getBufferUsed(), 12u + 4u + 64u);
  {
    LogCapture log;
    EXPECT_FALSE(sba.createUnitHeap(8, 64));
    EXPECT_NE(log.debugger().find("[SmallBlockAllocator] Cannot create a smaller unit heap when a larger one is in the SBA!:\n@ "),
              std::string::npos);
  }
  // Equal unit sizes are accepted one after another; only a step down is refused. These five bring
  // the number of unit heaps to seven.
  for (size_t unit : {32u, 32u, 64u, 64u, 128u}) ASSERT_TRUE(sba.createUnitHeap(unit, 128)) << unit;
  {
    LogCapture log;
    // Most of the 2048 bytes are still unused, so it is the number of unit heaps and not the lack
    // of room that stops this one.
    EXPECT_FALSE(sba.createUnitHeap(256, 256));
    EXPECT_NE(log.debugger().find("[SmallBlockAllocator] Cannot create more unit heaps.:\n@ "), std::string::npos);
  }
  EXPECT_EQ(sba.getUnitHeapCount(), 7);

  // 3 bytes aligned to 8 fit the 8-byte units; 9 bytes need the 16-byte units.
  void* small = sba.alloc(3, 8);
  EXPECT_EQ(small, buffer);
  void* mid = sba.alloc(9, 4);
  EXPECT_EQ(mid, buffer + 16 + 48);
  EXPECT_EQ(sba.getAllocationCount(), 2u);
  // Usage is counted in whole units, not in requested bytes: the requests for 3 and 9 bytes count
  // as 8 and 16.
  EXPECT_EQ(sba.getUsedBytes(), 8u + 16u);
  // Frees find their unit heap by address; pointers outside every pool are refused.
  EXPECT_TRUE(sba.free(mid));
  EXPECT_TRUE(sba.free(small));
  // The address is inside the allocator's buffer but beyond the last pool, so no unit heap claims
  // it.
  EXPECT_FALSE(sba.free(buffer + 2047));
  int outside = 0;
  EXPECT_FALSE(sba.free(&outside));
  EXPECT_EQ(sba.getAllocationCount(), 0u);
  EXPECT_EQ(sba.getTotalAllocations(), 2u);
  // The peak outlives the free: one 16-byte unit was in use at most.
  EXPECT_EQ(sba.getHighWaterBytes(1), 16u);

  AssertCapture capture;
  EXPECT_EQ(sba.getUnitHeap(7), nullptr);
  EXPECT_TRUE(capture.saw("[SmallBlockAllocator::getUnitHeap] Heap Number out of range"));
}

TEST(SmallBlockAllocator, FullUnitHeapReportsAndFallsThrough) {
  alignas(64) static char buffer[256];
  SmallBlockAllocator sba(buffer, sizeof buffer);
  ASSERT_TRUE(sba.createUnitHeap(16, 16));
  ASSERT_TRUE(sba.createUnitHeap(32, 64));
  EXPECT_EQ(sba.alloc(10, 4), buffer);
  AssertCapture capture;
  // The 16-byte pool has a single unit, already taken. The assertion is raised but does not end
  // the request, which moves on to the next larger unit size.
  void* next = sba.alloc(10, 4);
  EXPECT_EQ(next, buffer + 64);  // the 32-byte pool starts at 32 (aligned) and hands out its top unit first
  EXPECT_TRUE(capture.saw("[SmallBlockAllocator] Unit heap 16 is full."));
  std::string text = capture.log().debugger();
  size_t dump = text.find(" : Number of Heaps: 2\n");
  size_t line = text.find(" : [SmallBlockAllocator] Unit heap size is 16.\n");
  ASSERT_NE(dump, std::string::npos);
  ASSERT_NE(line, std::string::npos);
  // The statistics must be written before the line naming the full unit heap, so the order of the
  // two positions is checked as well as their presence.
  EXPECT_LT(dump, line);
}
