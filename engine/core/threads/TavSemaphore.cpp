/*
 * Forwards each call to one platform semaphore owned by the object; it starts at 0, so a wait
 * blocks until some thread releases.
 */
#include "engine/core/threads/TavSemaphore.h"

#include "platform/Thread.h"

TavSemaphore::TavSemaphore() : m_handle(platformSemaphoreCreate(0, kMaximumCount)) {}

TavSemaphore::~TavSemaphore() { platformSemaphoreDestroy(m_handle); }

bool TavSemaphore::release() { return platformSemaphoreRelease(m_handle); }

void TavSemaphore::wait() { platformSemaphoreWait(m_handle); }

bool TavSemaphore::waitFor(uint32_t timeoutMs) { return platformSemaphoreWaitFor(m_handle, timeoutMs); }
