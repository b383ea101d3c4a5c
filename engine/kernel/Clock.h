#pragma once
#include <cstdint>

// The engine's clock for code below the application shell: the platform's millisecond tick
// count, which wraps after 2^32 ms. Keep such times in unsigned 32-bit values and compare
// elapsed times (now - then), never absolute times.
uint32_t getTimeMilliseconds();
// The millisecond tick count times 1000 (the clock has millisecond resolution).
uint64_t getTimeMicroseconds();
