/*
 * Derives both readings from one 32-bit platform tick count, widened before scaling.
 */
#include "engine/kernel/Clock.h"

#include "platform/Tick.h"

uint32_t getTimeMilliseconds() { return platformGetTickCount(); }

uint64_t getTimeMicroseconds() { return static_cast<uint64_t>(platformGetTickCount()) * 1000u; }
