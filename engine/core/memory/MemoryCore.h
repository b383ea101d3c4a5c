#pragma once
#include <cstddef>
#include <cstdint>

class SimpleHeap;
class SmallBlockAllocator;

// Heap numbers. kHeapCurrent names the current heap (a process-wide setting, General by default).
enum : int32_t {
  kHeapCurrent = -1,
  kHeapGraphics = 0,
  kHeapAudio = 1,
  kHeapUI = 2,
  kHeapDatabase = 3,
  kHeapGeneral = 4,
  kHeapScript = 5,
  kHeapSlowGfx = 6,
  kHeapCount = 7
};

// Entry points of every engine allocation: the global operators forward here. A size of 0 is
// taken as 1.
void* memoryAllocate(size_t size, int32_t alignment, int32_t heap);
void memoryFree(void* pointer);
// Looks again at every setting that keeps allocations off the entry points' direct way (the core
// not initialised yet, a small-block unit heap, a heap with a buffer or rounding units, a system
// allocator of a test's own). Whatever changes one of them calls this afterwards.
void memoryRefreshFastPath();

// The heap manager: seven named heaps for accounting, a small-block allocator asked first, the
// current heap (thread-data slot 0) and one lock. Allocations and frees count on the calling
// thread's counter shard (HeapShards.h) and take the lock only on the rare paths (small blocks,
// heaps with a buffer, the out-of-memory report, set-up); the heaps' readers add the shards up.
// Its state is constant-initialised and never destroyed, so it works before the first static
// constructor and after the last static destructor.
class MemoryCore {
public:
  static bool init();
  static bool isInitialised();
  static void* alloc(int32_t heap, size_t size, int32_t alignment);
  static void free(void* pointer);

  // Returns the previous current heap. Not validated here.
  static int32_t setCurrentHeap(int32_t heap);
  // -1 resolves to the current heap; any other value comes back unchanged.
  static int32_t getCurrentHeap(int32_t heap);
  static int32_t getHeapCount() { return kHeapCount; }
  static const char* getHeapName(int32_t heap);  // "Unknown" outside 0..6
  static SimpleHeap* getSimpleHeap(int32_t heap);
  static SmallBlockAllocator* getSmallBlockAllocator();
  static bool isAllocWithinHeap(const void* pointer, int32_t heap);
  static bool isHeapNearlyFull(int32_t heap);
  static bool isSmallBlockAllocatorNearlyFull();
  static void dumpStats();
  // The bytes in live blocks of the C runtime's malloc (the engine's heaps, libraries and drivers
  // alike): glibc's count for the whole process; under mimalloc, which counts no live bytes, those
  // of the calling thread's heap (on the main thread, where the screens and the GL driver
  // allocate: what the other threads allocate lies in heaps of their own), added up by a walk of
  // its pages (a fraction of a millisecond; nothing is allocated meanwhile). mimalloc's committed
  // memory is no measure of this: besides the freed memory it keeps, it commits a thread's new
  // segment of 32 MB whole, so it moved by 20 MB between rounds of the same chapter. The heaps'
  // own figures cannot tell this either: on this platform their used bytes never take a free off.
  static size_t getProcessMallocBytes();
  // The bytes the engine has freed so far on every thread in blocks of kCountedFreeBytes or more
  // that a hand-back can give back (their usable sizes; modulo 2^64, so the difference of two
  // reads is what was freed between them). mimalloc gives a block above 128 KB a span of its own,
  // back in its segment's free spans when the block is freed, and under mimalloc only blocks on a
  // 64 KB boundary are looked at (every such block, the first of some pages: MemoryFastPath.h),
  // so that a free pays nothing for the count but a test of its address. Smaller blocks share
  // pages, which the freeing empties only now and then, and the engine's small blocks are freed
  // and taken again all the time (strings, arrays of a frame: the idle menu frees some 2.5 MB of
  // them every 5 s). Frees that libraries and drivers make with the C runtime's free directly are
  // not counted. A sum over the threads' counter shards without a lock: cheap enough for every
  // frame, and a snapshot that may miss the latest frees of threads running meanwhile.
  static constexpr size_t kCountedFreeBytes = size_t(64) << 10;
  static size_t getFreedBytes();
  // The process's resident bytes as the system counts them (every allocator, library and driver
  // mapping alone), 0 when the system does not say. One read of /proc/self/statm through a file
  // kept open: a few microseconds, cheap enough for every frame.
  static size_t getResidentBytes();
  // Hands the memory freed so far back to the system now, rather than when the allocator next
  // gets round to it (glibc's trim; under mimalloc its collection, and the free spans of the
  // calling thread's segments, which the collection leaves alone, taken and handed back one by
  // one: a millisecond or two on the game's heap, so for moments such as a change of screen, not
  // for every frame). Under a sanitizer its allocator keeps freed blocks in its quarantine, and
  // this hands nothing back.
  static void returnFreedMemory();
  // The stretch in which freed memory goes back at once (ReturnFreedMemoryAtOnce below).
  static void beginReturningFreedMemory();
  static void endReturningFreedMemory();
  static bool isReturningFreedMemory();

  // Bank set-up, for platforms with memory banks. This platform has none: a bank allocation
  // yields null, every bank has size 0 and no address lies in a bank.
  static void createSmallBlockAllocator(size_t size, int32_t bank);
  static void createUnitHeap(size_t unitSize, size_t bytes);
  static void initSimpleHeap(int32_t heap, size_t size, int32_t bank);
  static void setHeapAlignment(int32_t heap, uint32_t unit);
  static void setHeapAlignmentThreshold(int32_t heap, uint32_t threshold, uint32_t unit);
  static void* bankAllocate(int32_t bank, size_t size);
  static size_t getBankSize(int32_t bank);
  static int32_t getBankOfAddress(const void* pointer);
  static size_t getBankUsedBytes(int32_t bank);
  static size_t getBankFreeBytes(int32_t bank);
  // Moving blocks between banks is not supported: raises "[MM] TODO".
  static void compactBanks();
};

// Scope that makes a heap the current heap and restores the previous one when it ends. Scopes
// nest and unwind in reverse order. The current heap is process-wide: it also directs heap -1
// allocations made meanwhile on other threads.
class SetHeap {
public:
  explicit SetHeap(int32_t heap);
  ~SetHeap();
  SetHeap(const SetHeap&) = delete;
  SetHeap& operator=(const SetHeap&) = delete;

private:
  int32_t m_previous;
};

// Memory freed goes back to the system at once from the first beginReturningFreedMemory to the
// last endReturningFreedMemory (they pair up, may nest, and the setting is process-wide: frees on
// other threads meanwhile go back at once too). The first begin hands back what was kept before
// it, every end what is still held (returnFreedMemory); the last gives the allocator its keeping
// again. A change of screen is such a stretch (StateManager: from the push or pop until it
// completes, the unload of the screen left and the load of the next one), so is one frame of a
// running screen 25 s or more after the last hand-back once it has freed 4 MB worth handing back
// since then, and the 2 s after a running screen is found to have grown by 4 MB since the last
// hand-back; a resource level's unload is one of its own.
//
// Outside them mimalloc keeps what is freed for the process to take again (MemoryCore::init): the
// GL driver frees its stream buffers (the vertices of the frames drawn, up to a megabyte each)
// when they fill and takes new ones of the same size seconds later, so a delay of any length that
// a screen outlasts handed them back in between, and the idle menu faulted them in anew. What is
// kept goes back at the next stretch: mimalloc itself hands a kept span back only at its segment's
// next page allocation after the delay, which its collection does not force, so the hand-back
// takes the free spans itself (returnFreedMemory).
class ReturnFreedMemoryAtOnce {
public:
  ReturnFreedMemoryAtOnce() { MemoryCore::beginReturningFreedMemory(); }
  ~ReturnFreedMemoryAtOnce() { MemoryCore::endReturningFreedMemory(); }
  ReturnFreedMemoryAtOnce(const ReturnFreedMemoryAtOnce&) = delete;
  ReturnFreedMemoryAtOnce& operator=(const ReturnFreedMemoryAtOnce&) = delete;
};

// Checked size of count elements of elementSize bytes: false (and result 0) on overflow.
inline bool checkedMultiply(size_t count, size_t elementSize, size_t* result) {
  size_t r;
  if (__builtin_mul_overflow(count, elementSize, &r)) {
    *result = 0;
    return false;
  }
  *result = r;
  return true;
}
