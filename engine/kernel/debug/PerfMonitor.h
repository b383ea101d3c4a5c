#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"

// Named counters of measured code sections: how often a section ran, how long it took in the
// current frame, and how its runs changed the allocation statistics of heaps 0..5 and of the
// small-block allocator, per frame and rolled into totals once a frame.

constexpr int32_t kPerfHeapCount = 6;
constexpr uint32_t kPerfNameSize = 64;
constexpr int32_t kPerfColumnCount = 15;

struct PerfMonitorData {
  char name[kPerfNameSize];
  int32_t lastFrame;
  int32_t totalCalls;
  int32_t frameCalls;
  int32_t frameTime;  // microseconds in samples this frame
  int32_t frameHeapBytes[kPerfHeapCount];
  int32_t frameHeapLive[kPerfHeapCount];
  int32_t frameHeapMade[kPerfHeapCount];
  int32_t totalHeapBytes[kPerfHeapCount];
  int32_t totalHeapLive[kPerfHeapCount];
  int32_t totalHeapMade[kPerfHeapCount];
  int32_t frameSmallBytes;
  int32_t frameSmallLive;
  int32_t frameSmallMade;
  int32_t totalSmallBytes;
  int32_t totalSmallLive;
  int32_t totalSmallMade;

  // All counters 0; the name is cut to 63 characters and always terminated.
  explicit PerfMonitorData(const char* counterName);
};

using PerfMonitorMap = TavMap<PerfMonitorData*, uint32_t>;

// The registry keyed by hashString of the counter's name, created on first use.
PerfMonitorMap* getPerfMonitorMap();
// Deletes the registry with its counters and the sorted list.
void destroyPerfMonitor();
PerfMonitorData* findPerfMonitorData(const char* name);
// The counter of that name, created and registered when it does not exist yet.
PerfMonitorData* getOrCreatePerfMonitorData(const char* name);
// The number of rolls so far.
int32_t getPerfMonitorFrame();

// Once a frame: the frame number goes up; per-frame calls and time are cleared; per-frame
// memory changes are added to their totals and cleared.
void rollPerfMonitor();

uint32_t getPerfMonitorColumn(const PerfMonitorData* data, int32_t column);
// The counters sorted descending by the column (stable: equal values keep the previous call's
// order); -1 leaves the order as it is. The list belongs to the monitor and is kept between
// calls.
TavArray<PerfMonitorData*>& getSortedPerfMonitorList(int32_t column);

// The allocation statistics the samples read: heaps 0..5 and the small-block allocator. The
// core's memory layer provides them; a source that does not exist reports false.
struct PerfMemoryStats {
  uint32_t usedBytes;
  uint32_t liveAllocations;
  uint32_t allocationsMade;
};
bool readPerfHeapStats(int32_t heap, PerfMemoryStats& stats);
bool readPerfSmallBlockStats(PerfMemoryStats& stats);

// Measures one run of a section: begins at construction, ends at destruction (or at end()).
class PerfMonitorSample {
public:
  explicit PerfMonitorSample(PerfMonitorData* data);
  ~PerfMonitorSample();
  void end();

private:
  PerfMonitorSample(const PerfMonitorSample&) = delete;
  PerfMonitorSample& operator=(const PerfMonitorSample&) = delete;

  PerfMonitorData* m_pData;
  bool m_bHeapValid[kPerfHeapCount];
  PerfMemoryStats m_heap[kPerfHeapCount];
  bool m_bSmallValid;
  PerfMemoryStats m_small;
  uint32_t m_uStartTicks;
};
