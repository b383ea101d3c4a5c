/*
 * Runs engine threads and counting semaphores on pthreads, with records taken from malloc.
 * Creation starts a detached pthread at once, but it waits at a gate in its record until the
 * suspend count is zero, then calls the entry. The creator and the thread each hold one reference,
 * and whichever drops last frees the record. Semaphores keep their count under a mutex and have
 * sleepers wait on a condition variable.
 */
#include "platform/Thread.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr size_t kStackFloor = 256u * 1024u;

uint32_t currentKernelId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

// Windows priorities are relative to the normal level; map them onto nice values.
int niceFor(int32_t windowsPriority) {
  // The extremes map to the ends of the nice range and everything between to one step: -2 gives 5,
  // 2 gives -5.
  if (windowsPriority <= -15) return 19;
  if (windowsPriority >= 15) return -20;
  if (windowsPriority < 0) return 5;
  if (windowsPriority > 0) return -5;
  return 0;
}

// On Linux, PRIO_PROCESS with a kernel thread id changes that thread alone, not the whole process.
void applyPriority(uint32_t tid, int32_t windowsPriority) {
  // Refused without privileges when raising; that is fine.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceFor(windowsPriority));
}

template <class T>
T* createRecord() {
  // A failed malloc comes back as null instead of an exception, so callers must check it.
  void* p = std::malloc(sizeof(T));
  return p ? new (p) T() : nullptr;
}

template <class T>
void destroyRecord(T* record) {
  record->~T();
  std::free(record);
}
}  // namespace

struct PlatformThread {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t gate = PTHREAD_COND_INITIALIZER;
  int suspendCount = 0;
  bool started = false;
  std::atomic<int> references{2};  // the creator's handle and the thread itself
  std::atomic<int32_t> priority{0};
  std::atomic<uint32_t> tid{0};
  std::atomic<bool> finished{false};
  PlatformThreadEntry entry = nullptr;
  void* argument = nullptr;

  ~PlatformThread() {
    pthread_cond_destroy(&gate);
    pthread_mutex_destroy(&mutex);
  }
  void drop() {
    // fetch_sub returns the count before the drop, so 1 means this was the last reference. The
    // acquire-release order makes the other holder's writes visible before the record is
    // destroyed.
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) destroyRecord(this);
  }
};

namespace {
void* threadMain(void* raw) {
  PlatformThread* t = static_cast<PlatformThread*>(raw);
  // The count is tested under the mutex that resume also takes, so a resume cannot slip in between
  // the test and the wait.
  pthread_mutex_lock(&t->mutex);
  while (t->suspendCount > 0) pthread_cond_wait(&t->gate, &t->mutex);
  // From here on platformThreadSuspend leaves the count alone, because nothing reads it again.
  t->started = true;
  uint32_t tid = currentKernelId();
  // The id is published before the priority is read, while the setter stores the priority before
  // reading the id. Whichever way they interleave, at least one side applies a priority set during
  // start-up.
  t->tid.store(tid);
  pthread_mutex_unlock(&t->mutex);
  int32_t priority = t->priority.load();
  if (priority != 0) applyPriority(tid, priority);
  t->entry(t->argument);
  // Must precede the drop, after which the record may already be freed.
  t->finished.store(true, std::memory_order_release);
  t->drop();
  return nullptr;
}
}  // namespace

PlatformThread* platformThreadCreate(PlatformThreadEntry entry, void* argument, size_t stackSize,
                                     bool startSuspended) {
  if (!entry) return nullptr;
  PlatformThread* t = createRecord<PlatformThread>();
  if (!t) return nullptr;
  t->entry = entry;
  t->argument = argument;
  t->suspendCount = startSuspended ? 1 : 0;

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    destroyRecord(t);
    return nullptr;
  }
  // Nobody joins the thread; its lifetime is tracked by the record's references alone.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  size_t stack = stackSize < kStackFloor ? kStackFloor : stackSize;
  long page = ::sysconf(_SC_PAGESIZE);
  if (page > 0) {
    size_t p = static_cast<size_t>(page);
    // Rounds up to whole pages: with 4096-byte pages, 300000 becomes 74 pages, 303104 bytes. The
    // test keeps the addition from overflowing.
    if (stack <= SIZE_MAX - (p - 1)) stack = (stack + p - 1) / p * p;
  }
  int rc = pthread_attr_setstacksize(&attr, stack);
  if (rc == 0) {
    pthread_t handle;
    rc = pthread_create(&handle, &attr, &threadMain, t);
  }
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // No thread exists to drop its own reference, so the record is destroyed directly.
    destroyRecord(t);
    return nullptr;
  }
  return t;
}

void platformThreadResume(PlatformThread* t) {
  if (!t) return;
  pthread_mutex_lock(&t->mutex);
  // Suspends add up: a thread created suspended and suspended once more needs two resumes. Extra
  // resumes at zero do nothing.
  if (t->suspendCount > 0 && --t->suspendCount == 0) pthread_cond_broadcast(&t->gate);
  pthread_mutex_unlock(&t->mutex);
}

void platformThreadSuspend(PlatformThread* t) {
  if (!t) return;
  pthread_mutex_lock(&t->mutex);
  if (!t->started) ++t->suspendCount;
  pthread_mutex_unlock(&t->mutex);
}

void platformThreadSetPriority(PlatformThread* t, int32_t windowsPriority) {
  if (!t) return;
  t->priority.store(windowsPriority);
  uint32_t tid = t->tid.load();
  if (tid != 0 && !t->finished.load()) applyPriority(tid, windowsPriority);
}

int32_t platformThreadGetPriority(const PlatformThread* t) { return t ? t->priority.load() : 0; }

bool platformThreadHasFinished(const PlatformThread* t) {
  return t && t->finished.load(std::memory_order_acquire);
}

void platformThreadRelease(PlatformThread* t) {
  if (t) t->drop();
}

uint32_t platformCurrentThreadId() {
  static thread_local uint32_t id = 0;  // trivially initialised: no allocation, no guard
  if (id == 0) id = currentKernelId();
  return id;
}

// ---- counting semaphore ----
struct PlatformSemaphore {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  // Set up in platformSemaphoreCreate, since the static initialiser would not select the monotonic
  // clock that the timed wait measures against.
  pthread_cond_t cond;
  uint32_t count = 0;
  uint32_t maximum = 0;
};

PlatformSemaphore* platformSemaphoreCreate(uint32_t initialCount, uint32_t maximumCount) {
  if (maximumCount == 0 || initialCount > maximumCount) return nullptr;
  PlatformSemaphore* s = createRecord<PlatformSemaphore>();
  if (!s) return nullptr;
  pthread_condattr_t attr;
  bool ok = pthread_condattr_init(&attr) == 0;
  ok = ok && pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0;
  ok = ok && pthread_cond_init(&s->cond, &attr) == 0;
  pthread_condattr_destroy(&attr);
  if (!ok) {
    destroyRecord(s);
    return nullptr;
  }
  s->count = initialCount;
  s->maximum = maximumCount;
  return s;
}

// No thread may still be waiting on the semaphore or go on to use it.
void platformSemaphoreDestroy(PlatformSemaphore* s) {
  if (!s) return;
  pthread_cond_destroy(&s->cond);
  pthread_mutex_destroy(&s->mutex);
  destroyRecord(s);
}

bool platformSemaphoreRelease(PlatformSemaphore* s) {
  if (!s) return false;
  pthread_mutex_lock(&s->mutex);
  bool ok = s->count < s->maximum;
  if (ok) {
    ++s->count;
    pthread_cond_signal(&s->cond);
  }
  pthread_mutex_unlock(&s->mutex);
  return ok;
}

void platformSemaphoreWait(PlatformSemaphore* s) {
  if (!s) return;
  pthread_mutex_lock(&s->mutex);
  while (s->count == 0) pthread_cond_wait(&s->cond, &s->mutex);
  --s->count;
  pthread_mutex_unlock(&s->mutex);
}

bool platformSemaphoreWaitFor(PlatformSemaphore* s, uint32_t timeoutMs) {
  if (!s) return false;
  timespec deadline;
  // The deadline is absolute, so early wake-ups do not lengthen the wait. From 10.7 s, 1500 ms
  // first gives 11 s plus 1200000000 ns, which the carry turns into 12.2 s.
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000u);
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000u) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  pthread_mutex_lock(&s->mutex);
  int rc = 0;
  while (s->count == 0 && rc != ETIMEDOUT) rc = pthread_cond_timedwait(&s->cond, &s->mutex, &deadline);
  // The count decides, not rc: a release that arrives just as the time runs out is still taken.
  bool got = s->count > 0;
  if (got) --s->count;
  pthread_mutex_unlock(&s->mutex);
  return got;
}
