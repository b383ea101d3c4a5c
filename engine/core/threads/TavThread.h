#pragma once
#include <cstddef>
#include <cstdint>

struct PlatformThread;

// A thread wrapper. The thread is created suspended and runs once resumed; it is never joined.
class TavThread {
public:
  using Entry = uint32_t (*)(void* argument);

  // Priority classes of create and setPriority.
  enum : int32_t { kPriorityIdle = 0, kPriorityBelowNormal = 1, kPriorityNormal = 2, kPriorityAboveNormal = 3,
                   kPriorityTimeCritical = 4 };

  TavThread() : m_reserved(0), m_threadId(0), m_handle(nullptr) {}
  // Forgets the handle; the thread itself goes on.
  ~TavThread() { reset(); }
  TavThread(const TavThread&) = delete;
  TavThread& operator=(const TavThread&) = delete;

  // Creates the thread suspended with the given stack size (raised to the platform's floor), then
  // applies the priority class. False when the thread could not be created (the object stays
  // invalid). A handle held from an earlier create is forgotten first.
  bool create(Entry entry, size_t stackSize, int32_t priorityClass, void* argument);
  bool isValid() const { return m_handle != nullptr; }
  void resume();
  // Only a thread that has not started yet can be held back on this platform.
  void suspend();
  void setPriority(int32_t priorityClass);
  // The thread priority in force (Windows scale: -15 idle, -1, 0 normal, 1, 15 time critical).
  int32_t getPriority() const;
  bool hasFinished() const;
  void reset();

  // The thread priority a priority class maps to.
  static int32_t priorityForClass(int32_t priorityClass);

private:
  // Fields of the thread record's Windows form, kept in its layout, that this platform has no use for.
  [[maybe_unused]] uint32_t m_reserved;
  [[maybe_unused]] uint32_t m_threadId;  // never set: stays 0
  PlatformThread* m_handle;
};

// The calling thread's ID (nonzero).
uint32_t getCurrentThreadId();
// Records the calling thread as the main thread (also for the assertion channel) and returns its ID.
uint32_t recordMainThreadId();
bool isMainThread();
// Sleeps seconds x 1000 milliseconds, truncated toward zero; nothing for a negative time.
void sleepSeconds(float seconds);

void initThreadModule();
void shutdownThreadModule();
