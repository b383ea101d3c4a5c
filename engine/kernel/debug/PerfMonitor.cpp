/*
 * Measures named code sections by comparing clock and allocator readings taken at their start and
 * end. A PerfMonitorSample takes the first readings when constructed, and end() adds the
 * differences to the frame counters of its PerfMonitorData. rollPerfMonitor then closes the frame
 * by moving the memory changes into the totals. The registry map owns the counters, while the
 * sorted list, used for ranking them by column, borrows the same pointers. Both are created on
 * demand and live until destroyPerfMonitor.
 */
#include "engine/kernel/debug/PerfMonitor.h"

#include <cstring>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"
#include "engine/core/memory/SmallBlockAllocator.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/StringUtil.h"
#include "platform/Tick.h"

namespace {
// Build-time switches for the two halves of a sample.
constexpr bool kPerfTiming = true;
constexpr bool kPerfMemory = true;

PerfMonitorMap* s_pMap = nullptr;
TavArray<PerfMonitorData*>* s_pSorted = nullptr;
int32_t s_iFrame = 0;


// The subtraction wraps modulo 2^32, so a statistic that shrank gives a negative change: 100 now
// against 160 then yields -60.
int32_t difference(uint32_t now, uint32_t then) { return static_cast<int32_t>(now - then); }
}  // namespace

PerfMonitorData::PerfMonitorData(const char* counterName) {
  // Clearing the raw bytes works because the struct holds nothing but plain arrays and integers; a
  // member with a constructor or a virtual method would be overwritten here.
  std::memset(this, 0, sizeof(*this));
  // The field holds 64 bytes: at most 63 characters and the terminator.
  stringCopy(name, counterName ? counterName : "", kPerfNameSize - 1);
}

PerfMonitorMap* getPerfMonitorMap() {
  if (!s_pMap) s_pMap = new PerfMonitorMap();
  return s_pMap;
}

// No sample may still be open at this point, because its end() writes to a counter deleted here.
// The frame number is not reset, and a later lookup starts a new, empty registry.
void destroyPerfMonitor() {
  if (s_pMap) {
    for (auto* n = s_pMap->begin(); n != s_pMap->end(); n = s_pMap->next(n)) delete n->value;
    s_pMap->clear();
    delete s_pMap;
    s_pMap = nullptr;
  }
  delete s_pSorted;
  s_pSorted = nullptr;
}

PerfMonitorData* findPerfMonitorData(const char* name) {
  PerfMonitorMap* map = getPerfMonitorMap();
  auto* node = map->find(hashString(name));
  return node != map->end() ? node->value : nullptr;
}

// The returned pointer stays valid until destroyPerfMonitor, so a caller can keep it and avoid
// hashing the name on each run.
PerfMonitorData* getOrCreatePerfMonitorData(const char* name) {
  if (PerfMonitorData* data = findPerfMonitorData(name)) return data;
  PerfMonitorData* data = new PerfMonitorData(name);
  getPerfMonitorMap()->insert(data, hashString(name));
  return data;
}

int32_t getPerfMonitorFrame() { return s_iFrame; }

// Calls and time are simply dropped here, since totalCalls is already raised in end() and time has
// no total. A sample that is open across a roll books its whole change in the frame in which it
// ends.
void rollPerfMonitor() {
  ++s_iFrame;
  PerfMonitorMap* map = getPerfMonitorMap();
  for (auto* n = map->begin(); n != map->end(); n = map->next(n)) {
    PerfMonitorData* d = n->value;
    d->frameCalls = 0;
    d->frameTime = 0;
    for (int32_t h = 0; h < kPerfHeapCount; ++h) {
      // Changes are signed, so totals can fall: frames of +300 and -100 bytes leave a total of
      // 200.
      d->totalHeapBytes[h] += d->frameHeapBytes[h];
      d->totalHeapLive[h] += d->frameHeapLive[h];
      d->totalHeapMade[h] += d->frameHeapMade[h];
      d->frameHeapBytes[h] = d->frameHeapLive[h] = d->frameHeapMade[h] = 0;
    }
    d->totalSmallBytes += d->frameSmallBytes;
    d->totalSmallLive += d->frameSmallLive;
    d->totalSmallMade += d->frameSmallMade;
    d->frameSmallBytes = d->frameSmallLive = d->frameSmallMade = 0;
  }
}

// Columns 0 to 2 are calls and time, 3 to 8 cover heap 0 (frame, then total), and 9 to 14 repeat
// that pattern for the remaining heaps and the small-block allocator together. A null counter or
// an unknown column reads as 0. Negative values come back as their 32-bit pattern, so a caller
// that wants the sign must cast to int32_t.
uint32_t getPerfMonitorColumn(const PerfMonitorData* d, int32_t column) {
  if (!d) return 0;
  auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  auto others = [&](const int32_t* values, int32_t small) {
    uint32_t total = u(small);
    // Starts at 1 because heap 0 has columns of its own. Unsigned addition still gives the right
    // signed sum: 50 and -20 add up to 30.
    for (int32_t h = 1; h < kPerfHeapCount; ++h) total += u(values[h]);
    return total;
  };
  switch (column) {
    case 0: return u(d->totalCalls);
    case 1: return u(d->frameCalls);
    case 2: return u(d->frameTime);
    case 3: return u(d->frameHeapBytes[0]);
    case 4: return u(d->frameHeapLive[0]);
    case 5: return u(d->frameHeapMade[0]);
    case 6: return u(d->totalHeapBytes[0]);
    case 7: return u(d->totalHeapLive[0]);
    case 8: return u(d->totalHeapMade[0]);
    case 9: return others(d->frameHeapBytes, d->frameSmallBytes);
    case 10: return others(d->frameHeapLive, d->frameSmallLive);
    case 11: return others(d->frameHeapMade, d->frameSmallMade);
    case 12: return others(d->totalHeapBytes, d->totalSmallBytes);
    case 13: return others(d->totalHeapLive, d->totalSmallLive);
    case 14: return others(d->totalHeapMade, d->totalSmallMade);
    default: return 0;
  }
}

TavArray<PerfMonitorData*>& getSortedPerfMonitorList(int32_t column) {
  if (!s_pSorted) s_pSorted = new TavArray<PerfMonitorData*>();
  TavArray<PerfMonitorData*>& list = *s_pSorted;
  PerfMonitorMap* map = getPerfMonitorMap();
  // Comparing sizes is enough to notice new counters, as this code adds them singly and removes
  // them only all together, along with this list. A refill starts again from map order, so the
  // order of earlier sorts is lost.
  if (list.size() != map->size()) {
    list.resize(map->size());
    uint32_t i = 0;
    for (auto* n = map->begin(); n != map->end() && i < list.size(); n = map->next(n)) list[i++] = n->value;
  }
  if (column != -1) {
    // Insertion sort, descending; an element stops at the first neighbour that is not smaller.
    for (uint32_t i = 1; i < list.size(); ++i) {
      PerfMonitorData* item = list[i];
      const uint32_t value = getPerfMonitorColumn(item, column);
      uint32_t j = i;
      // With values 3, 7, 5 the 7 moves ahead of the 3, then the 5 passes the 3 and stops at the
      // 7, giving 7, 5, 3.
      while (j > 0 && getPerfMonitorColumn(list[j - 1], column) < value) {
        list[j] = list[j - 1];
        --j;
      }
      list[j] = item;
    }
  }
  return list;
}

PerfMonitorSample::PerfMonitorSample(PerfMonitorData* data)
    : m_pData(data), m_bHeapValid(), m_heap(), m_bSmallValid(false), m_small(), m_uStartTicks(0) {
  // A null counter makes the whole sample idle: nothing is read here and end() returns at once.
  if (!m_pData) return;
  m_pData->lastFrame = s_iFrame;
  if (kPerfTiming) m_uStartTicks = platformGetTickCount();
  if (kPerfMemory) {
    // Remembers for each heap whether a starting value exists, since end() can form a difference
    // only from two readings.
    for (int32_t h = 0; h < kPerfHeapCount; ++h) m_bHeapValid[h] = readPerfHeapStats(h, m_heap[h]);
    m_bSmallValid = readPerfSmallBlockStats(m_small);
  }
}

PerfMonitorSample::~PerfMonitorSample() { end(); }

void PerfMonitorSample::end() {
  PerfMonitorData* d = m_pData;
  if (!d) return;
  // Letting go of the counter first makes a second call do nothing, so an explicit end() followed
  // by the destructor counts one run.
  m_pData = nullptr;
  ++d->totalCalls;
  ++d->frameCalls;
  if (kPerfTiming) {
    // Microseconds from the millisecond tick count; the elapsed time survives the 32-bit wrap.
    const uint32_t elapsedMs = platformGetTickCount() - m_uStartTicks;
    // A run of 3 ticks adds 3000; one that begins and ends within the same tick adds 0.
    d->frameTime += static_cast<int32_t>(elapsedMs * 1000u);
  }
  if (kPerfMemory) {
    for (int32_t h = 0; h < kPerfHeapCount; ++h) {
      PerfMemoryStats now;
      // A heap that was missing at either end of the section is left out, while the other heaps
      // are still counted.
      if (!m_bHeapValid[h] || !readPerfHeapStats(h, now)) continue;
      d->frameHeapBytes[h] += difference(now.usedBytes, m_heap[h].usedBytes);
      d->frameHeapLive[h] += difference(now.liveAllocations, m_heap[h].liveAllocations);
      d->frameHeapMade[h] += difference(now.allocationsMade, m_heap[h].allocationsMade);
    }
    PerfMemoryStats now;
    if (m_bSmallValid && readPerfSmallBlockStats(now)) {
      d->frameSmallBytes += difference(now.usedBytes, m_small.usedBytes);
      d->frameSmallLive += difference(now.liveAllocations, m_small.liveAllocations);
      d->frameSmallMade += difference(now.allocationsMade, m_small.allocationsMade);
    }
  }
}

// On false the output is left untouched, so callers must check the result before using the
// statistics.
bool readPerfHeapStats(int32_t heap, PerfMemoryStats& stats) {
  SimpleHeap* simpleHeap = MemoryCore::getSimpleHeap(heap);
  if (!simpleHeap) return false;
  stats.usedBytes = static_cast<uint32_t>(simpleHeap->getUsedBytes());
  stats.liveAllocations = simpleHeap->getAllocationCount();
  stats.allocationsMade = simpleHeap->getTotalAllocations();
  return true;
}

bool readPerfSmallBlockStats(PerfMemoryStats& stats) {
  SmallBlockAllocator* allocator = MemoryCore::getSmallBlockAllocator();
  if (!allocator) return false;
  stats.usedBytes = static_cast<uint32_t>(allocator->getUsedBytes());
  stats.liveAllocations = static_cast<uint32_t>(allocator->getAllocationCount());
  stats.allocationsMade = static_cast<uint32_t>(allocator->getTotalAllocations());
  return true;
}
