/*
 * Supplies a millisecond clock that can be switched to a manually driven value, and a sleep that
 * always uses real time.
 */
#include "platform/Tick.h"

#include <atomic>
#include <ctime>
#include <cerrno>

namespace {
// Constant-initialised so the seam is valid before any static constructor runs.
std::atomic<bool> g_manual{false};
std::atomic<uint32_t> g_manualTicks{0};
}  // namespace

uint32_t platformGetTickCount() {
  if (g_manual.load(std::memory_order_acquire)) return g_manualTicks.load(std::memory_order_acquire);
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Only the low 32 bits are returned, so 4294967300 ms reads as 4, and intervals need unsigned
  // subtraction.
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);  // wraps like the Windows tick count
}

void platformSetManualTicks(uint32_t ticks) {
  // The value goes in before the flag, so a reader that sees the flag also sees these ticks.
  g_manualTicks.store(ticks, std::memory_order_release);
  g_manual.store(true, std::memory_order_release);
}

void platformAdvanceManualTicks(uint32_t ms) { g_manualTicks.fetch_add(ms, std::memory_order_acq_rel); }

void platformClearManualTicks() { g_manual.store(false, std::memory_order_release); }

bool platformHasManualTicks() { return g_manual.load(std::memory_order_acquire); }

void platformSleepMs(uint32_t ms) {
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep writes the unslept time back into req, so a signal does not restart the full wait.
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}
