/*
 * Wraps a platform thread handle and keeps the process-wide main thread ID. Creating a thread
 * first drops the handle held before, then applies the priority; resume, suspend and setPriority
 * do nothing without a handle. The main-thread test relies on recordMainThreadId having run on
 * that thread, which initThreadModule does for its caller.
 */
#include "engine/core/threads/TavThread.h"

#include <atomic>

#include "engine/core/object/Assert.h"
#include "platform/Thread.h"
#include "platform/Tick.h"

namespace {
std::atomic<uint32_t> g_mainThreadId{0};
}

int32_t TavThread::priorityForClass(int32_t priorityClass) {
  switch (priorityClass) {
    case kPriorityIdle: return -15;
    case kPriorityBelowNormal: return -1;
    case kPriorityAboveNormal: return 1;
    case kPriorityTimeCritical: return 15;
    // Any class not listed above gets the middle value 0.
    default: return 0;
  }
}

bool TavThread::create(Entry entry, size_t stackSize, int32_t priorityClass, void* argument) {
  // An earlier thread is let go here, not stopped or waited for.
  reset();
  m_handle = platformThreadCreate(entry, argument, stackSize, true);
  if (m_handle) setPriority(priorityClass);
  return m_handle != nullptr;
}

void TavThread::resume() {
  if (m_handle) platformThreadResume(m_handle);
}

void TavThread::suspend() {
  if (m_handle) platformThreadSuspend(m_handle);
}

void TavThread::setPriority(int32_t priorityClass) {
  if (m_handle) platformThreadSetPriority(m_handle, priorityForClass(priorityClass));
}

int32_t TavThread::getPriority() const { return platformThreadGetPriority(m_handle); }

bool TavThread::hasFinished() const { return platformThreadHasFinished(m_handle); }

void TavThread::reset() {
  // Forgetting the handle leaves the thread running; the platform record goes with the thread.
  if (m_handle) platformThreadRelease(m_handle);
  m_handle = nullptr;
}

uint32_t getCurrentThreadId() { return platformCurrentThreadId(); }

uint32_t recordMainThreadId() {
  uint32_t id = platformCurrentThreadId();
  // Pairs with the acquire load in isMainThread.
  g_mainThreadId.store(id, std::memory_order_release);
  setAssertMainThread();
  return id;
}

bool isMainThread() { return platformCurrentThreadId() == g_mainThreadId.load(std::memory_order_acquire); }

void sleepSeconds(float seconds) {
  // Written as a negation so that NaN returns here too, along with zero and negative times.
  if (!(seconds > 0.0f)) return;
  float ms = seconds * 1000.0f;
  if (ms >= 4294967295.0f) ms = 4294967295.0f;
  // The cast drops the fraction: 0.0025 s is 2.5 ms and sleeps for 2.
  platformSleepMs(static_cast<uint32_t>(ms));
}

void initThreadModule() { recordMainThreadId(); }

void shutdownThreadModule() {}
