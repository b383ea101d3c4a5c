#pragma once
#include <atomic>
#include <cstdint>

// The process-wide thread-data table (shared by every thread, not thread-local). Only slot 0
// exists; the heap manager keeps its current heap there. The table is constant-initialised and
// comes into being on first use, so it needs no allocation.
namespace threaddata_detail {
struct Slot {
  std::atomic<bool> set{false};
  std::atomic<int32_t> value{0};
};
struct Table {
  std::atomic<bool> exists{false};
  Slot slots[1];
};
extern Table g_table;
}  // namespace threaddata_detail

inline bool isThreadDataSet(int32_t index) {
  using threaddata_detail::g_table;
  return g_table.exists.load(std::memory_order_acquire) && index == 0 &&
         g_table.slots[0].set.load(std::memory_order_acquire);
}
// The slot's value; an unset slot becomes set with value 0. Null for an index other than 0.
std::atomic<int32_t>* getThreadDataSlot(int32_t index);
void setThreadData(int32_t index, int32_t value);
// The slot's value; an unset slot is first set to the default.
int32_t getThreadData(int32_t index, int32_t defaultValue);
// Slot 0's value when it is set, else the default (the slot is left as it is).
inline int32_t peekThreadData(int32_t defaultValue) {
  return isThreadDataSet(0) ? threaddata_detail::g_table.slots[0].value.load(std::memory_order_relaxed) : defaultValue;
}
