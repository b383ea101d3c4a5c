/*
 * Implements a recursive spin lock on two atomics in a heap record: the owner's thread ID, with 0
 * meaning free, and a nesting count. A thread gets in by swapping the owner from 0 to its ID, and
 * re-entry only raises the count. Each acquire needs a matching release with the same nonzero ID.
 */
#include "engine/core/threads/TavMutex.h"

#include <sched.h>

#include "engine/core/object/Assert.h"

TavMutex::TavMutex() : m_record(new Record()) {}

TavMutex::~TavMutex() { destroy(); }

void TavMutex::destroy() {
  delete m_record;
  m_record = nullptr;
}

void TavMutex::acquire(uint32_t threadId) {
  if (!m_record) return;
  if (m_record->owner.load(std::memory_order_acquire) == threadId) {
    m_record->count.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  for (;;) {
    // A failed exchange overwrites expected with the current owner, so it must go back to 0 on
    // each pass.
    uint32_t expected = 0;
    if (m_record->owner.compare_exchange_weak(expected, threadId, std::memory_order_acquire,
                                              std::memory_order_relaxed))
      break;
    sched_yield();
  }
  m_record->count.fetch_add(1, std::memory_order_relaxed);
}

bool TavMutex::tryAcquire(uint32_t threadId) {
  if (!m_record) return false;
  uint32_t owner = m_record->owner.load(std::memory_order_acquire);
  if (owner == threadId) {
    m_record->count.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  if (owner != 0) return false;
  uint32_t expected = 0;
  if (!m_record->owner.compare_exchange_strong(expected, threadId, std::memory_order_acquire,
                                               std::memory_order_relaxed))
    return false;
  m_record->count.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void TavMutex::release(uint32_t threadId) {
  if (!m_record) return;
  if (m_record->owner.load(std::memory_order_acquire) != threadId) return;
  uint32_t count = m_record->count.load(std::memory_order_relaxed);
  if (count == 0) {
    TAV_ASSERT_MSG(false, "Invalid lock count encountered in TavMutex::release() call");
    return;
  }
  m_record->count.store(count - 1, std::memory_order_relaxed);
  // After two acquires the first release leaves count 1 and keeps the owner; the second stores 0
  // and then frees the lock. Clearing the owner last lets the next owner see the zero count.
  if (count == 1) m_record->owner.store(0, std::memory_order_release);
}

uint32_t TavMutex::getOwner() const { return m_record ? m_record->owner.load() : 0; }

uint32_t TavMutex::getLockCount() const { return m_record ? m_record->count.load() : 0; }
