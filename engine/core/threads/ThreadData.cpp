/*
 * Keeps one process-wide integer in a slot that becomes set on first access. Setting and
 * defaulting both go through getThreadDataSlot, which does that marking.
 */
#include "engine/core/threads/ThreadData.h"

#include "engine/core/object/Assert.h"
#include "engine/core/object/TavConstinit.h"

namespace threaddata_detail {
TAV_CONSTINIT Table g_table;
}
using threaddata_detail::g_table;
using threaddata_detail::Slot;

std::atomic<int32_t>* getThreadDataSlot(int32_t index) {
  if (index != 0) {
    TAV_ASSERT_MSG(false, "Cannot access thread data of that index");
    return nullptr;
  }
  Slot& slot = g_table.slots[0];
  if (!slot.set.load(std::memory_order_acquire)) {
    g_table.exists.store(true, std::memory_order_release);
    slot.value.store(0, std::memory_order_relaxed);
    // Stored last, with release order: a thread whose acquire load sees the flag also sees the
    // value's initial 0 or something newer.
    slot.set.store(true, std::memory_order_release);
  }
  return &slot.value;
}

void setThreadData(int32_t index, int32_t value) {
  if (std::atomic<int32_t>* v = getThreadDataSlot(index)) v->store(value, std::memory_order_relaxed);
}

int32_t getThreadData(int32_t index, int32_t defaultValue) {
  if (isThreadDataSet(index)) return g_table.slots[0].value.load(std::memory_order_relaxed);
  // For index 5, say, this asserts and stores nothing, yet the caller still gets the default.
  setThreadData(index, defaultValue);
  return defaultValue;
}
