/*
 * Formats log lines into fixed stack buffers for the platform's output, and decides what a failed
 * assertion does. assertHandler returns true at once when the condition holds; otherwise the
 * stored mode leads to the observer and back to the caller, to an abort, or to a halt. In a halt
 * the hook runs only on the thread registered by setAssertMainThread; on another thread, or with
 * no hook, the process ends.
 */
#include "engine/core/Assert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

#include "platform/Output.h"

namespace {
std::atomic<bool> g_isAsserting{false};
std::atomic<AssertMode> g_mode{AssertMode::Halt};
std::atomic<AssertObserver> g_observer{nullptr};
std::atomic<void*> g_observerUser{nullptr};
std::atomic<AssertHaltHook> g_haltHook{nullptr};
std::atomic<bool> g_haveMainThread{false};
// Not atomic itself: it is written before the release store of g_haveMainThread and read only
// after an acquire load has seen true.
pthread_t g_mainThread;

bool onMainThread() {
  return g_haveMainThread.load(std::memory_order_acquire) && pthread_equal(pthread_self(), g_mainThread);
}

// vsnprintf returns the untruncated length; clamp to what was stored.
size_t clampedLength(int n, size_t capacity) {
  if (n < 0) return 0;
  return static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : capacity - 1;
}
}  // namespace

void showMessageBox(int32_t type, const char* caption, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  platformMessageBox(type, caption, text);
}

void logMessage(const char* format, ...) {
  char line[252 + 2];
  va_list args;
  va_start(args, format);
  // At most 252 characters are kept, so the newline lands at index 252 at the latest and the
  // terminator at 253, the last byte.
  size_t n = clampedLength(std::vsnprintf(line, 253, format ? format : "", args), 253);
  va_end(args);
  line[n] = '\n';
  line[n + 1] = '\0';
  platformDebugOutput(line);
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
  // The longest prefix, 1024, leaves room 1023 and so 1022 characters of text; the newline then
  // goes to 2046 and the terminator to 2047.
  size_t room = 2047 - prefix;  // prefix and text together take at most 2046 characters
  size_t n = clampedLength(std::vsnprintf(line + prefix, room, format ? format : "", args), room);
  va_end(args);
  line[prefix + n] = '\n';
  line[prefix + n + 1] = '\0';
  platformDebugOutput(line);
}

bool isAsserting() { return g_isAsserting.load(std::memory_order_acquire); }

void setAssertMode(AssertMode mode, AssertObserver observer, void* user) {
  // assertHandler loads mode, observer and user in the reverse order, so a thread that sees the
  // new mode also finds its observer and user in place.
  g_observerUser.store(user);
  g_observer.store(observer);
  g_mode.store(mode);
}

AssertMode getAssertMode() { return g_mode.load(); }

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
      platformDebugOutput(text);
      std::abort();
    }
    case AssertMode::Halt:
      break;
  }

  g_isAsserting.store(true, std::memory_order_release);
  AssertHaltHook hook = g_haltHook.load();
  if (hook && onMainThread()) {
    hook(message, file, line);  // shows the error screen and waits; ends the process on close
  } else {
    // No window to halt in, or not the main thread: nothing here may touch OpenGL or allocate.
    char text[512];
    std::snprintf(text, sizeof text, "Assertion halt: %s (%s:%d); ending the process\n",
                  message ? message : "", file ? file : "", line);
    platformDebugOutput(text);
    // _Exit skips static destructors and atexit handlers, which would otherwise run here while
    // other threads may still be working.
    std::_Exit(3);
  }
  // Reached only if the hook returns; the caller then goes on with false.
  g_isAsserting.store(false, std::memory_order_release);
  return false;
}
