#pragma once
#include <atomic>
#include <cstdint>

// The process-wide thread-data table (shared by every thread, not thread-local). Only slot 0
// exists; the heap manager keeps its current heap there. The table is constant-initialised and
// comes into being on first use, so it needs no allocation.
bool isThreadDataSet(int32_t index);
// The slot's value; an unset slot becomes set with value 0. Null for an index other than 0.
std::atomic<int32_t>* getThreadDataSlot(int32_t index);
void setThreadData(int32_t index, int32_t value);
// The slot's value; an unset slot is first set to the default.
int32_t getThreadData(int32_t index, int32_t defaultValue);
