#include "engine/core/object/Assert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

#include "platform/LogOutput.h"
#include "platform/Output.h"
#include "platform/Tick.h"

namespace {
std::atomic<bool> g_isAsserting{false};
std::atomic<AssertMode> g_mode{AssertMode::Halt};
std::atomic<AssertObserver> g_observer{nullptr};
std::atomic<void*> g_observerUser{nullptr};
std::atomic<AssertHaltHook> g_haltHook{nullptr};
std::atomic<bool> g_haveMainThread{false};
pthread_t g_mainThread;
std::atomic<bool> g_mainHalting{false};  // the main thread shows the error screen
thread_local int t_safeHaltDepth = 0;    // trivially initialised: no allocation

// Logs the failure and ends the process, or parks a secondary thread while the main thread
// shows the error screen. Uses nothing but a stack buffer and the platform output.
[[noreturn]] void safeHalt(const char* message, const char* file, int32_t line, bool mainThread) {
  char text[512];
  std::snprintf(text, sizeof text, "Assertion halt: %s (%s:%d); ending the process\n", message ? message : "",
                file ? file : "", line);
  platformErrorOutput(text);
  if (!mainThread && g_mainHalting.load(std::memory_order_acquire)) {
    for (;;) platformSleepMs(1000);  // the main thread ends the process when its window closes
  }
  std::_Exit(3);
}

bool onMainThread() {
  return g_haveMainThread.load(std::memory_order_acquire) && pthread_equal(pthread_self(), g_mainThread);
}

// vsnprintf returns the untruncated length; clamp to what was stored.
size_t clampedLength(int n, size_t capacity) {
  if (n < 0) return 0;
  return static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : capacity - 1;
}

// vsnprintf with a null format taken as an empty text.
int formatText(char* out, size_t capacity, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
int formatText(char* out, size_t capacity, const char* format, va_list args) {
  if (!format) {
    if (capacity) out[0] = '\0';
    return 0;
  }
  return std::vsnprintf(out, capacity, format, args);
}
}  // namespace

void showMessageBox(int32_t type, const char* caption, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  formatText(text, sizeof text, format, args);
  va_end(args);
  platformMessageBox(type, caption, text);
}

void logMessage(const char* format, ...) {
  char line[252 + 2];
  va_list args;
  va_start(args, format);
  size_t n = clampedLength(formatText(line, 253, format, args), 253);
  va_end(args);
  line[n] = '\n';
  line[n + 1] = '\0';
  platformLogOutput(line, 0);
  char out[252 + 3];
  std::memcpy(out, line, n + 1);
  out[n + 1] = '\n';
  out[n + 2] = '\0';
  platformStdOutput(out);
}

void logMessageAt(const SourcePosition& position, const char* format, ...) {
  char line[2048];
  int p = std::snprintf(line, 1025, "%s(%d) : ", position.file ? position.file : "(null)", position.line);
  size_t prefix = clampedLength(p, 1025);
  va_list args;
  va_start(args, format);
  size_t room = 2047 - prefix;  // prefix and text together take at most 2046 characters
  size_t n = clampedLength(formatText(line + prefix, room, format, args), room);
  va_end(args);
  line[prefix + n] = '\n';
  line[prefix + n + 1] = '\0';
  // An error reaches the player's default output as well; every other located line only the
  // debugger output.
  platformLogOutput(line, prefix);
}

bool isAsserting() { return g_isAsserting.load(std::memory_order_acquire); }

void setAssertMode(AssertMode mode, AssertObserver observer, void* user) {
  g_observerUser.store(user);
  g_observer.store(observer);
  g_mode.store(mode);
}

AssertMode getAssertMode() { return g_mode.load(); }

AssertObserver getAssertObserver(void** user) {
  if (user) *user = g_observerUser.load();
  return g_observer.load();
}

void setAssertHaltHook(AssertHaltHook hook) { g_haltHook.store(hook); }

void setAssertMainThread() {
  g_mainThread = pthread_self();
  g_haveMainThread.store(true, std::memory_order_release);
}

bool assertHandler(bool condition, const char* message, const char* file, int32_t line) {
  if (condition) return true;

  switch (g_mode.load()) {
    case AssertMode::Continue: {
      if (AssertObserver obs = g_observer.load()) obs(message, file, line, g_observerUser.load());
      return false;
    }
    case AssertMode::Abort: {
      char text[512];
      std::snprintf(text, sizeof text, "assertion: %s (%s:%d)\n", message ? message : "", file ? file : "", line);
      platformErrorOutput(text);
      std::abort();
    }
    case AssertMode::Halt:
      break;
  }

  bool mainThread = onMainThread();
  bool alreadyHalting = g_isAsserting.exchange(true, std::memory_order_acq_rel);
  AssertHaltHook hook = g_haltHook.load();
  if (!hook || !mainThread || alreadyHalting || t_safeHaltDepth > 0) {
    // No window to halt in, another thread, a second halt, or the out-of-memory path: nothing
    // here may touch OpenGL or allocate.
    safeHalt(message, file, line, mainThread);
  }
  g_mainHalting.store(true, std::memory_order_release);
  hook(message, file, line);  // shows the error screen and waits; ends the process on close
  g_mainHalting.store(false, std::memory_order_release);
  g_isAsserting.store(false, std::memory_order_release);
  return false;
}

bool assertHandler(bool condition, const char* message, uint32_t, const char* file, int32_t line) {
  return assertHandler(condition, message, file, line);
}

AssertSafeHaltScope::AssertSafeHaltScope() { ++t_safeHaltDepth; }

AssertSafeHaltScope::~AssertSafeHaltScope() { --t_safeHaltDepth; }

bool AssertSafeHaltScope::active() { return t_safeHaltDepth > 0; }
