#pragma once
#include <cstdint>

#include "platform/Tick.h"

// Drives the platform tick count by hand while it lives.
class ManualClock {
public:
  explicit ManualClock(uint32_t start = 1000) { platformSetManualTicks(start); }
  ~ManualClock() { platformClearManualTicks(); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  void set(uint32_t ticks) { platformSetManualTicks(ticks); }
  void advance(uint32_t ms) { platformAdvanceManualTicks(ms); }
  uint32_t now() const { return platformGetTickCount(); }
};
