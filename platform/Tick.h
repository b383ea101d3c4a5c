#pragma once
#include <cstdint>

// The engine's millisecond tick count: 32 bits, wrapping, taken from CLOCK_MONOTONIC.
uint32_t platformGetTickCount();

// Test seam: while a manual clock is installed, platformGetTickCount returns its value.
void platformSetManualTicks(uint32_t ticks);
void platformAdvanceManualTicks(uint32_t ms);
void platformClearManualTicks();
bool platformHasManualTicks();

// Sleeps the calling thread for ms milliseconds (the manual clock is not advanced).
void platformSleepMs(uint32_t ms);
