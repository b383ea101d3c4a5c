#include "engine/core/memory/MemoryCore.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include "engine/core/object/Assert.h"
#include "engine/core/memory/HeapShards.h"
#include "engine/core/memory/MemoryFastPath.h"
#include "engine/core/memory/SimpleHeap.h"
#include "engine/core/memory/SimpleHeapAnalyzer.h"
#include "engine/core/memory/SmallBlockAllocator.h"
#include "engine/core/object/TavConstinit.h"
#include "engine/core/threads/TavMutex.h"
#include "engine/core/threads/ThreadData.h"

#if TAV_MIMALLOC
#include <mimalloc.h>
// The hand-back below is written for mimalloc 2.0 (MI_MALLOC_VERSION 200-209: Debian 12 ships
// 2.0.9): its segments of 32 MB aligned to their size, a kept span handed back only at its
// segment's next page allocation after mi_option_decommit_delay, and that option read through
// mi_option_get whenever a span is freed. mimalloc 2.1 reworked both (the delay became the purge
// delay); check returnFreeSpans and the option's reading against another version before building
// with it, or build with -DTAV_MIMALLOC=OFF.
#if !defined(MI_MALLOC_VERSION) || MI_MALLOC_VERSION < 200 || MI_MALLOC_VERSION >= 210
#error "MemoryCore.cpp's hand-back is written for mimalloc 2.0 (MI_MALLOC_VERSION 200-209): check returnFreeSpans against this version, or configure with -DTAV_MIMALLOC=OFF"
#endif
#endif

namespace {
const char* const kHeapNames[kHeapCount] = {"Graphics", "Audio", "UI", "Database", "General", "Script", "Slow Gfx"};
const char* const kStars = "***************************************************************";

struct CoreState {
  // Read on every call: kept off the lock's cache line, which moves between threads.
  std::atomic<bool> initialised{false};
  std::atomic<bool> initialising{false};
  std::atomic<int32_t> defaultHeap{kHeapGeneral};
  // Set (under the lock) once the small-block allocator has a unit heap, so that an allocation
  // takes the lock for it only then; it never has one without a memory bank.
  std::atomic<bool> smallBlocksInUse{false};
  std::atomic<bool> refreshing{false};  // memoryRefreshFastPath runs one at a time
  alignas(64) TavSystemMutex lock;
  SmallBlockAllocator smallBlocks;
  SimpleHeap heaps[kHeapCount] = {
      SimpleHeap(SimpleHeap::Sharded{kHeapGraphics}), SimpleHeap(SimpleHeap::Sharded{kHeapAudio}),
      SimpleHeap(SimpleHeap::Sharded{kHeapUI}),       SimpleHeap(SimpleHeap::Sharded{kHeapDatabase}),
      SimpleHeap(SimpleHeap::Sharded{kHeapGeneral}),  SimpleHeap(SimpleHeap::Sharded{kHeapScript}),
      SimpleHeap(SimpleHeap::Sharded{kHeapSlowGfx})};
  // The bytes freed by threads that had handed their counter shard back (HeapShard::freedBytes
  // counts the rest).
  std::atomic<size_t> freedWithoutShard{0};
  bool reportingFailure = false;  // touched only under the lock
  int32_t returningDepth = 0;     // open stretches of returning freed memory at once (under the lock)
};

// Constant-initialised and never destroyed: allocations made by static constructors that run
// before this file's, and frees made by static destructors that run after it, both find the heap
// manager whole.
union CoreHolder {
  CoreState state;
  constexpr CoreHolder() : state() {}
  ~CoreHolder() {}
};
TAV_CONSTINIT CoreHolder g_core;
CoreState& core() { return g_core.state; }

#if TAV_MIMALLOC
// How long mimalloc keeps a freed span for reuse outside a stretch of returning freed memory at
// once: longer than the time between two stretches (a day), so that what a screen frees stays
// with the process for it to take again until the next stretch hands it back.
constexpr long kKeepFreedMemoryMs = 24L * 60 * 60 * 1000;
// mimalloc 2.0's slices, the unit its segments are cut into: every page starts on one, and a
// block of more than 1 KB starts at its page's start plus a multiple of its size.
constexpr uintptr_t kMimallocSliceBytes = uintptr_t(64) << 10;

// The delay is changed (under the heap lock, by whoever opens or closes a stretch: the main
// thread) while other threads allocate and free, and mimalloc has no atomic option: in 2.0,
// mi_option_set stores the value into a static table entry (an aligned long) and marks the entry
// set, and mimalloc reads the option only through mi_option_get, a plain load of the same entry,
// each time a span is freed (whether to decommit it now or when its delay has passed). Every
// entry is set once, from the environment or its default, by mimalloc's own start-up before
// main (MIMALLOC_VERBOSE=1 lists them then), so no reader ever parses the environment again
// over a value stored here. The C++ memory model calls such an unsynchronised store and load a
// data race; what holds it together is the platform: the library is compiled apart, so the store
// and each load are one aligned 8-byte move, which x86-64 and AArch64 never tear, and a reader
// gets either the old delay or the new one: a span freed on another thread at that moment is
// handed back at once or kept, as any span freed inside or outside a stretch is. A build whose
// allocator is another (sanitizers, ThreadSanitizer) never calls it.
#endif

bool validHeap(int32_t heap) { return heap >= 0 && heap < kHeapCount; }

// The heap lock, taken only once the core is initialised (before that no lock exists yet).
TavSystemMutex* heapLock() { return core().initialised.load(std::memory_order_acquire) ? &core().lock : nullptr; }

int32_t currentHeapLocked() { return getThreadData(0, kHeapGeneral); }

// The out-of-memory report, run under the heap lock (kept out of the allocation path's frame).
__attribute__((noinline, cold)) void reportOutOfMemory(int32_t heap, size_t size) {
  CoreState& c = core();
  // Nothing below may call into the window or allocate on failure: the halt is the safe one.
  AssertSafeHaltScope safeHalt;
  if (!c.reportingFailure) {
    c.reportingFailure = true;
    MemoryCore::dumpStats();
    TAV_LOG_AT("Failed to allocate for %s heap.", kHeapNames[heap]);
    SimpleHeapAnalyzer analyzer(&c.heaps[heap]);
    analyzer.analyze();
    analyzer.report();
    c.reportingFailure = false;
  }
  char text[256];
  std::snprintf(text, sizeof text, "Failed to allocate %zu bytes for %s heap.", size, kHeapNames[heap]);
  TAV_ASSERT_MSG(false, text);
}

// The lock's scope on the paths that run only once the core is initialised (the lock exists).
class HeldLock {
public:
  explicit HeldLock(TavSystemMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
  ~HeldLock() { m_mutex.unlock(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

private:
  TavSystemMutex& m_mutex;
};
}  // namespace

TAV_CONSTINIT std::atomic<bool> g_memoryPlainPath{false};
TAV_CONSTINIT std::atomic<uintptr_t> g_countedFreeAddressMask{0};

// The common case in one frame (MemoryFastPath.h); everything else goes through MemoryCore::alloc
// and MemoryCore::free, which count exactly as that path does.
void* memoryAllocate(size_t size, int32_t alignment, int32_t heap) {
  if (size == 0) size = 1;
  if (void* block = memoryAllocatePlain(size, alignment, heap)) return block;
  if (!MemoryCore::isInitialised()) MemoryCore::init();
  return MemoryCore::alloc(heap, size, alignment);
}

void memoryFree(void* pointer) {
  if (!pointer || memoryFreePlain(pointer)) return;
  if (!MemoryCore::isInitialised()) MemoryCore::init();
  MemoryCore::free(pointer);
}

void memoryRefreshFastPath() {
  CoreState& c = core();
  // One refresh at a time, so that an older view never overwrites a newer one.
  bool expected = false;
  while (!c.refreshing.compare_exchange_weak(expected, true, std::memory_order_acquire)) {
    expected = false;
    sched_yield();
  }
  bool plain = c.initialised.load(std::memory_order_acquire) && !c.smallBlocksInUse.load(std::memory_order_acquire) &&
               !SimpleHeap::hasSystemAllocator();
  for (const SimpleHeap& heap : c.heaps) plain = plain && heap.isPlain() && heap.shardHeap() >= 0;
  // Frees count against the first heap's shard record.
  plain = plain && c.heaps[0].shardHeap() == kHeapGraphics;
  g_memoryPlainPath.store(plain, std::memory_order_release);
  c.refreshing.store(false, std::memory_order_release);
}

bool MemoryCore::init() {
  CoreState& c = core();
  if (c.initialised.load(std::memory_order_acquire)) return true;
  bool expected = false;
  if (!c.initialising.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
    // Another thread is initialising: wait for it (nothing in the initialisation allocates).
    while (!c.initialised.load(std::memory_order_acquire)) sched_yield();
    return true;
  }
  // Under mimalloc memory freed outside a stretch of returning freed memory at once (a change of
  // screen, one frame 25 s after the last hand-back once a running screen has freed 4 MB worth
  // handing back, the 2 s after it has grown by 4 MB:
  // ReturnFreedMemoryAtOnce, MemoryCore.h) is kept for the process to take again until the next
  // stretch hands it back. A delay short enough to matter handed back buffers that are freed and
  // taken again within a screen: with mimalloc's own 25 ms, the buffers the GL driver frees and
  // takes again at every frame (a frame of the software renderer takes 50 to 130 ms) faulted in
  // anew, 450-1150 fresh pages a second on the idle menu; with a second, its stream buffers, which
  // it replaces every few seconds as the frames' vertices fill them, 62-71 a second windowed (55
  // with 3 s). Keeping everything for good made the resident memory grow with every screen
  // visited (343 MB at the end of a chapter, 365 MB after a second round, against 300 MB). Kept
  // memory also costs where it is taken again: a block placed in it is resident in full at once,
  // where fresh pages come in only as they are written. With hand-backs only at the changes of
  // screen and every 25 s, the sample chapter peaked 6-20 MB above a game that hands every free
  // back at once: 6 s into the completion screen, as it lights its items (the blotch effect draws
  // the cover into a texture), some 16 MB are taken for a moment and then kept. The stretch that
  // growth opens hands such memory back within a frame or two. A hand-back every 25 s whatever
  // had been freed cost the idle menu and the idle scene 24-45 fresh pages a second, in bursts as
  // the driver took its buffers anew; they free nothing worth handing back, and now have none.
#if TAV_MIMALLOC
  mi_option_set(mi_option_decommit_delay, kKeepFreedMemoryMs);
  g_countedFreeAddressMask.store(kMimallocSliceBytes - 1, std::memory_order_relaxed);
#endif
  setThreadData(0, c.defaultHeap.load());
  c.lock.create();  // created once, never destroyed
  c.initialised.store(true, std::memory_order_release);
  c.initialising.store(false, std::memory_order_release);
  memoryRefreshFastPath();
  return true;
}

bool MemoryCore::isInitialised() { return core().initialised.load(std::memory_order_acquire); }

// The C runtime is called outside the heap lock, and a heap without a buffer (every heap on this
// platform) is counted on the calling thread's shard (HeapShards.h): no shared lock or cache
// line on the way. The lock is taken for the small-block allocator once it has a unit heap, for
// heaps with a buffer of their own, by a thread that has already handed its shard back, and on
// the out-of-memory report. An allocation counts in the heap resolved at its start (a SetHeap
// made meanwhile on another thread takes effect from the next allocation), with the rounded
// size it was given.
void* MemoryCore::alloc(int32_t heap, size_t size, int32_t alignment) {
  CoreState& c = core();
  if (!isInitialised()) {
    TAV_ASSERT_MSG(false, "Memory core must be initialized before allocations can happen.");
    return nullptr;
  }
  if (heap != kHeapCurrent && !validHeap(heap)) {
    TAV_ASSERT_MSG(false, "[Alloc] Not a valid heap.");
    return nullptr;
  }
  // The small-block allocator refuses everything (after its size check) while it has no unit heap.
  if (__builtin_expect(c.smallBlocksInUse.load(std::memory_order_acquire) || size == 0, 0)) {
    HeldLock lock(c.lock);
    if (c.smallBlocks.getUnitHeapCount() != 0 || size == 0) {
      if (void* block = c.smallBlocks.alloc(size, alignment)) return block;
    }
  }

  if (heap == kHeapCurrent) heap = peekThreadData(kHeapGeneral);
  if (!validHeap(heap)) {  // a current heap selected with an invalid number
    TAV_ASSERT_MSG(false, "[Alloc] Not a valid heap.");
    return nullptr;
  }
  SimpleHeap& target = c.heaps[heap];
  size_t counted = 0;
  void* block = target.takeBlock(size, alignment, &counted);
  if (__builtin_expect(block == nullptr, 0)) {
    HeldLock lock(c.lock);
    reportOutOfMemory(heap, size);
    return nullptr;
  }
  if (__builtin_expect(target.countsOnShards(), 1)) {
    if (HeapShard* shard = HeapShard::local()) {
      shard->countAllocation(heap, counted);
      return block;
    }
  }
  HeldLock lock(c.lock);
  target.countAllocation(counted);
  return block;
}

void MemoryCore::free(void* pointer) {
  if (!pointer) return;
  CoreState& c = core();
  if (__builtin_expect(c.smallBlocksInUse.load(std::memory_order_acquire), 0)) {
    TavMutexLock lock(heapLock());
    if (c.smallBlocks.getUnitHeapCount() != 0 && c.smallBlocks.free(pointer)) return;
  }
  // Every heap accepts every pointer on this platform: the first one counts the free.
  SimpleHeap& first = c.heaps[0];
  HeapShard* shard = first.countsOnShards() ? HeapShard::local() : nullptr;
  if (__builtin_expect(shard != nullptr, 1)) {
    shard->countFree(first.shardHeap(), countedFreeBytes(pointer));
  } else {
    TavMutexLock lock(heapLock());
    bool accepted = false;
    for (SimpleHeap& heap : c.heaps) {
      if (heap.countFree(pointer)) {
        accepted = true;
        break;
      }
    }
    if (!accepted) {
      TAV_LOG_AT("Failed to free pointer");
      TAV_ASSERT_MSG(false, "Halting on failed deallocation.");
      return;
    }
    if (const size_t bytes = countedFreeBytes(pointer)) c.freedWithoutShard.fetch_add(bytes, std::memory_order_relaxed);
  }
  SimpleHeap::releaseBlock(pointer);  // back to the C runtime outside the lock
}

int32_t MemoryCore::setCurrentHeap(int32_t heap) {
  CoreState& c = core();
  TavMutexLock lock(heapLock());
  if (isInitialised()) {
    int32_t previous = currentHeapLocked();
    setThreadData(0, heap);
    return previous;
  }
  return c.defaultHeap.exchange(heap);
}

int32_t MemoryCore::getCurrentHeap(int32_t heap) {
  if (!isInitialised()) {
    TAV_ASSERT_MSG(false, "Memory core must be initialized before allocations can happen.");
    return heap;
  }
  if (heap != kHeapCurrent && !validHeap(heap)) {
    TAV_ASSERT_MSG(false, "[Alloc] Not a valid heap.");
    return heap;
  }
  TavMutexLock lock(heapLock());
  return heap == kHeapCurrent ? currentHeapLocked() : heap;
}

const char* MemoryCore::getHeapName(int32_t heap) { return validHeap(heap) ? kHeapNames[heap] : "Unknown"; }

SimpleHeap* MemoryCore::getSimpleHeap(int32_t heap) {
  if (!validHeap(heap)) {
    TAV_ASSERT_MSG(false, "[MemoryCore::getSimpleHeap] Heap Number out of range");
    return nullptr;
  }
  return &core().heaps[heap];
}

SmallBlockAllocator* MemoryCore::getSmallBlockAllocator() { return &core().smallBlocks; }

bool MemoryCore::isAllocWithinHeap(const void* pointer, int32_t heap) {
  if (static_cast<uint32_t>(heap) > 6u) {
    TAV_ASSERT_MSG(false, "[MemoryCore::isAllocWithinHeap] Not a valid heap");
    return false;
  }
  return core().heaps[heap].contains(pointer);
}

bool MemoryCore::isHeapNearlyFull(int32_t heap) {
  const SimpleHeap* h = getSimpleHeap(heap);
  if (!h || h->getCapacity() == 0) return false;
  return static_cast<unsigned __int128>(h->getUsedBytes()) * 100u / h->getCapacity() > 89u;
}

bool MemoryCore::isSmallBlockAllocatorNearlyFull() {
  const SmallBlockAllocator& s = core().smallBlocks;
  for (int32_t i = 0; i < s.getUnitHeapCount(); ++i) {
    size_t size = s.getSizeBytes(i);
    if (size != 0 && static_cast<unsigned __int128>(size - s.getFreeBytes(i)) * 100u / size > 89u) return true;
  }
  return false;
}

#if TAV_MIMALLOC
namespace {
// mi_heap_visit_blocks's visitor over areas only: the live bytes of each.
bool addLiveBytes(const mi_heap_t*, const mi_heap_area_t* area, void* block, size_t, void* total) {
  if (!block) *static_cast<size_t*>(total) += area->used * area->block_size;
  return true;
}
}  // namespace
#endif

size_t MemoryCore::getProcessMallocBytes() {
#if TAV_MIMALLOC
  size_t live = 0;
  mi_heap_visit_blocks(mi_heap_get_default(), false, &addLiveBytes, &live);
  return live;
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

size_t MemoryCore::getFreedBytes() {
  return HeapShard::freedBytes() + core().freedWithoutShard.load(std::memory_order_relaxed);
}

size_t MemoryCore::getResidentBytes() {
  // Opened once and never closed (read from the main thread; pread keeps no file position).
  static const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm < 0) return 0;
  char text[128];
  const ssize_t length = pread(statm, text, sizeof text - 1, 0);
  if (length <= 0) return 0;
  text[length] = '\0';
  // "size resident shared ...", in pages.
  const char* at = text;
  while (*at >= '0' && *at <= '9') ++at;
  if (*at != ' ') return 0;
  ++at;
  size_t pages = 0;
  for (; *at >= '0' && *at <= '9'; ++at) pages = pages * 10 + static_cast<size_t>(*at - '0');
  static const size_t pageBytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return pages * pageBytes;
}

#if TAV_MIMALLOC
namespace {
// mimalloc (2.0) hands a kept span back only when it next takes a page from the span's segment
// once the delay has passed, and its collection does that only for the segments of threads that
// have ended: the spans a running screen freed while the delay was a day stayed resident through
// every later change of screen. So a hand-back takes the calling thread's free spans itself, as
// blocks of 8 MB down to 256 KB (each block that large is a page of its own in mimalloc, cut from
// the smallest free span it fits), hands their pages back to the system (they are this code's
// blocks until freed) and frees them, while the delay is 0. A size is taken until a block comes
// from a segment the thread did not hold before (no free span of that size is left); spans below
// 256 KB are left as they are.
constexpr size_t kLargestSpanProbe = size_t(8) << 20;
constexpr size_t kSmallestSpanProbe = size_t(256) << 10;
// mimalloc's segments are aligned to their size, 32 MB on 64-bit (larger in other versions: the
// first block taken from a new one still lies in a 32 MB window of its own).
constexpr int kSegmentWindowShift = 25;
constexpr size_t kMaxSegmentWindows = 512;
constexpr size_t kMaxSpanProbes = 4096;

// Filled under the heap lock; static, as nothing may be allocated while mimalloc walks its pages.
uintptr_t g_segmentWindows[kMaxSegmentWindows];
size_t g_segmentWindowCount = 0;
void* g_spanProbes[kMaxSpanProbes];

bool isHeldSegmentWindow(uintptr_t window) {
  for (size_t i = 0; i < g_segmentWindowCount; ++i)
    if (g_segmentWindows[i] == window) return true;
  return false;
}

bool noteSegmentWindow(const mi_heap_t*, const mi_heap_area_t* area, void* block, size_t, void*) {
  if (block) return true;  // areas only (visit_all_blocks is false)
  const uintptr_t window = reinterpret_cast<uintptr_t>(area->blocks) >> kSegmentWindowShift;
  if (!isHeldSegmentWindow(window) && g_segmentWindowCount < kMaxSegmentWindows)
    g_segmentWindows[g_segmentWindowCount++] = window;
  return true;
}

// Called with the delay at 0 (the end of a stretch of returning freed memory at once).
void returnFreeSpans() {
  g_segmentWindowCount = 0;
  mi_heap_visit_blocks(mi_heap_get_backing(), false, &noteSegmentWindow, nullptr);
  if (g_segmentWindowCount == 0 || g_segmentWindowCount == kMaxSegmentWindows) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  size_t count = 0;
  for (size_t size = kLargestSpanProbe; size >= kSmallestSpanProbe; size /= 2) {
    while (count < kMaxSpanProbes) {
      void* block = mi_malloc(size);
      if (!block) break;
      g_spanProbes[count++] = block;
      const uintptr_t at = reinterpret_cast<uintptr_t>(block);
      if (!isHeldSegmentWindow(at >> kSegmentWindowShift)) break;
      // The whole pages inside the block (mimalloc wrote its first word).
      const uintptr_t first = (at + page) & ~(page - 1);
      const uintptr_t end = (at + mi_usable_size(block)) & ~(page - 1);
      if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
    }
  }
  for (size_t i = 0; i < count; ++i) mi_free(g_spanProbes[i]);
}
}  // namespace
#endif

namespace {
// Under the heap lock (the span walk's arrays are shared).
void returnFreedMemoryLocked() {
#if TAV_MIMALLOC
  mi_collect(true);
  // The library loaded may be another than the header's (the same soname covers every 2.x): the
  // walk runs only on the 2.0 it was written for.
  static const int version = mi_version();
  static bool told = false;
  if (version >= 200 && version < 210) {
    returnFreeSpans();
  } else if (!told) {
    told = true;
    TAV_LOG_AT("WARNING: [MM] mimalloc %d.%d.%d is loaded, not the 2.0 this build was made for: freed spans are left "
               "to mimalloc's collection", version / 100, version / 10 % 10, version % 10);
  }
#else
  malloc_trim(0);
#endif
}
}  // namespace

void MemoryCore::returnFreedMemory() {
  if (!isInitialised()) init();
  HeldLock lock(core().lock);
  returnFreedMemoryLocked();
}

void MemoryCore::beginReturningFreedMemory() {
  CoreState& c = core();
  if (!isInitialised()) init();
  HeldLock lock(c.lock);
  if (c.returningDepth++ == 0) {
#if TAV_MIMALLOC
    mi_option_set(mi_option_decommit_delay, 0);
#endif
    // What was kept while the screen ran goes first, before the stretch's frees and loads.
    returnFreedMemoryLocked();
  }
}

void MemoryCore::endReturningFreedMemory() {
  CoreState& c = core();
  if (!isInitialised()) init();
  bool paired = false;
  {
    HeldLock lock(c.lock);
    if (c.returningDepth > 0) {
      paired = true;
      // The collection runs while the delay is still 0: the pages it empties go back with the rest.
      returnFreedMemoryLocked();
      if (--c.returningDepth == 0) {
#if TAV_MIMALLOC
        mi_option_set(mi_option_decommit_delay, kKeepFreedMemoryMs);
#endif
      }
    }
  }
  if (!paired) TAV_ASSERT_MSG(false, "endReturningFreedMemory without a begin");
}

bool MemoryCore::isReturningFreedMemory() {
  CoreState& c = core();
  if (!isInitialised()) return false;
  HeldLock lock(c.lock);
  return c.returningDepth > 0;
}

void MemoryCore::dumpStats() {
  CoreState& c = core();
  TAV_LOG_AT("%s", "");
  TAV_LOG_AT("%s", kStars);
  TAV_LOG_AT("%s", "********************** MEMORY STATS DUMP **********************");
  TAV_LOG_AT("%s", kStars);
  TAV_LOG_AT("%s", "");
  if (!isInitialised()) {
    TAV_LOG_AT("NOT INITIALIZED!");
    TAV_LOG_AT("%s", "");
  } else {
    TavMutexLock lock(heapLock());
    TAV_LOG_AT("%s", kStars);
    TAV_LOG_AT("%s", "******************** SMALL OBJECT ALLOCATOR *******************");
    TAV_LOG_AT("%s", kStars);
    TAV_LOG_AT("%s", "");
    c.smallBlocks.dump();
    for (int32_t i = 0; i < kHeapCount; ++i) {
      TAV_LOG_AT("%s", kStars);
      TAV_LOG_AT("************************ %s HEAP ************************", kHeapNames[i]);
      TAV_LOG_AT("%s", kStars);
      TAV_LOG_AT("%s", "");
      c.heaps[i].dump();
    }
  }
  TAV_LOG_AT("%s", kStars);
  TAV_LOG_AT("%s", "******************** END MEMORY STATS DUMP ********************");
  TAV_LOG_AT("%s", kStars);
  TAV_LOG_AT("%s", "");
}

void* MemoryCore::bankAllocate(int32_t, size_t) { return nullptr; }

size_t MemoryCore::getBankSize(int32_t) { return 0; }

int32_t MemoryCore::getBankOfAddress(const void*) { return -1; }

size_t MemoryCore::getBankUsedBytes(int32_t bank) {
  CoreState& c = core();
  size_t total = 0;
  if (c.smallBlocks.getBuffer() && getBankOfAddress(c.smallBlocks.getBuffer()) == bank)
    total += c.smallBlocks.getUsedBytes();
  for (const SimpleHeap& h : c.heaps)
    if (h.getBuffer() && getBankOfAddress(h.getBuffer()) == bank) total += h.getUsedBytes();
  return total;
}

size_t MemoryCore::getBankFreeBytes(int32_t bank) {
  CoreState& c = core();
  size_t total = 0;
  if (c.smallBlocks.getBuffer() && getBankOfAddress(c.smallBlocks.getBuffer()) == bank)
    total += c.smallBlocks.getTotalBytes() - c.smallBlocks.getUsedBytes();
  for (const SimpleHeap& h : c.heaps)
    if (h.getBuffer() && getBankOfAddress(h.getBuffer()) == bank && h.getCapacity() > h.getUsedBytes())
      total += h.getCapacity() - h.getUsedBytes();
  return total;
}

void MemoryCore::createSmallBlockAllocator(size_t size, int32_t bank) {
  if (bank != 0) {
    TAV_ASSERT_MSG(false, "Invalid Bank");
    return;
  }
  void* buffer = bankAllocate(bank, size);
  if (!buffer) {
    TAV_ASSERT_MSG(false, "Failed to allocate SmallBlockAllocator");
    return;
  }
  TavMutexLock lock(heapLock());
  core().smallBlocks.setBuffer(buffer, size);
}

void MemoryCore::createUnitHeap(size_t unitSize, size_t bytes) {
  TavMutexLock lock(heapLock());
  CoreState& c = core();
  c.smallBlocks.createUnitHeap(unitSize, bytes);
  if (c.smallBlocks.getUnitHeapCount() != 0) c.smallBlocksInUse.store(true, std::memory_order_release);
  memoryRefreshFastPath();
}

void MemoryCore::initSimpleHeap(int32_t heap, size_t size, int32_t bank) {
  if (!validHeap(heap)) {
    TAV_ASSERT_MSG(false, "Invalid Heap");
    return;
  }
  if (bank != 0) {
    TAV_ASSERT_MSG(false, "Invalid Bank");
    return;
  }
  void* buffer = bankAllocate(bank, size);
  if (!buffer) {
    TAV_ASSERT_MSG(false, "Failed to allocate from Bank");
    return;
  }
  TavMutexLock lock(heapLock());
  core().heaps[heap].init(buffer, size);
}

void MemoryCore::setHeapAlignment(int32_t heap, uint32_t unit) {
  if (!validHeap(heap)) {
    TAV_ASSERT_MSG(false, "Invalid Heap");
    return;
  }
  TavMutexLock lock(heapLock());
  core().heaps[heap].setAlignment(unit);
}

void MemoryCore::setHeapAlignmentThreshold(int32_t heap, uint32_t threshold, uint32_t unit) {
  if (!validHeap(heap)) {
    TAV_ASSERT_MSG(false, "Invalid Heap");
    return;
  }
  TavMutexLock lock(heapLock());
  core().heaps[heap].setAlignmentThreshold(threshold, unit);
}

void MemoryCore::compactBanks() { TAV_ASSERT_MSG(false, "[MM] TODO"); }

SetHeap::SetHeap(int32_t heap) : m_previous(kHeapGeneral) {
  TAV_ASSERT_MSG(heap != kHeapCurrent, "SetHeap should never be set to the default heap; it DEFINES the default heap.");
  m_previous = MemoryCore::setCurrentHeap(heap);
}

SetHeap::~SetHeap() { MemoryCore::setCurrentHeap(m_previous); }
