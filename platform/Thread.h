#pragma once
#include <cstddef>
#include <cstdint>

// Threads and counting semaphores on pthreads. The records are taken from the C runtime (malloc),
// never from the engine heaps, so the heap manager can use its own lock.

// ---- threads ----
struct PlatformThread;
using PlatformThreadEntry = uint32_t (*)(void* argument);

// Starts a detached thread whose entry runs only once the start gate opens. With startSuspended
// the gate stays closed until platformThreadResume; otherwise it opens at once. Stack sizes below
// 256 KiB are raised to 256 KiB (a Windows stack size is a commit size). Returns null on failure.
PlatformThread* platformThreadCreate(PlatformThreadEntry entry, void* argument, size_t stackSize,
                                     bool startSuspended);
// Lowers the suspend count; the gate opens when it reaches zero. A running thread is unaffected.
void platformThreadResume(PlatformThread* thread);
// Raises the suspend count of a thread that has not started yet; a running thread cannot be
// stopped on this platform and goes on.
void platformThreadSuspend(PlatformThread* thread);
// Best effort: Windows thread priority (-15 idle .. 15 time critical) mapped onto the nice value
// of the thread; a refusal (raising priority needs privileges) is not an error. The requested
// value is kept and reported by platformThreadGetPriority.
void platformThreadSetPriority(PlatformThread* thread, int32_t windowsPriority);
int32_t platformThreadGetPriority(const PlatformThread* thread);
// True once the entry function has returned.
bool platformThreadHasFinished(const PlatformThread* thread);
// Gives up the caller's reference; the thread itself goes on and frees the record when both
// the thread and every handle are gone.
void platformThreadRelease(PlatformThread* thread);

// A nonzero ID of the calling thread, unique among the live threads of the process.
uint32_t platformCurrentThreadId();

// ---- recursive mutex: PlatformMutex in platform/Mutex.h ----

// ---- counting semaphore ----
struct PlatformSemaphore;
PlatformSemaphore* platformSemaphoreCreate(uint32_t initialCount, uint32_t maximumCount);  // null on failure
void platformSemaphoreDestroy(PlatformSemaphore* semaphore);
// Adds one; false (and no change) when the count is already at its maximum.
bool platformSemaphoreRelease(PlatformSemaphore* semaphore);
void platformSemaphoreWait(PlatformSemaphore* semaphore);
// Waits at most timeoutMs; false when the time ran out.
bool platformSemaphoreWaitFor(PlatformSemaphore* semaphore, uint32_t timeoutMs);
