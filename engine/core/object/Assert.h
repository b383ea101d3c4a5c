#pragma once
#include <cstdint>

#include "platform/Output.h"

// The assertion and log channel. Nothing here allocates from the engine heaps, so the heap
// manager can report through it; every text is formatted into a fixed buffer on the stack.

struct SourcePosition {
  const char* file;
  int32_t line;
  SourcePosition(const char* f, int32_t l) : file(f), line(l) {}
};

// The box's kind is a MessageBoxKind (platform/Output.h).
void showMessageBox(int32_t type, const char* caption, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The plain log: debugger output, and standard output followed by an empty line.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The located log: "file(line) : text" on the debugger output. In both logs a text that begins
// with "ERROR:" also reaches stderr once without the debug switch (platformLogOutput), so a file
// the game cannot use is named in its default output; every other line stays behind the switch.
void logMessageAt(const SourcePosition& position, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Returns true at once when condition holds; otherwise halts (see AssertMode).
bool assertHandler(bool condition, const char* message, const char* file, int32_t line);
// The same with a flags word that this platform does not use (callers that pass one).
bool assertHandler(bool condition, const char* message, uint32_t flags, const char* file, int32_t line);
// Set while an assertion halts (any thread); the frame render draws nothing while it is set.
bool isAsserting();

// What a failed assertion does.
//  Halt:     the product. On the main thread the installed halt hook shows the error screen and
//            waits for the window to close. The halt is the safe one (nothing drawn, nothing
//            allocated: the failure is logged and the process ends) when no hook is installed
//            (no window yet), inside an AssertSafeHaltScope (the out-of-memory path), or when an
//            assertion is already halting. On another thread the failure is logged; the thread
//            parks while the main thread shows the error screen, else the process ends.
//  Continue: tests. The observer is told and assertHandler returns false; the code goes on.
//  Abort:    death tests. The failure is logged and the process aborts.
enum class AssertMode { Halt, Continue, Abort };
using AssertObserver = void (*)(const char* message, const char* file, int32_t line, void* user);
void setAssertMode(AssertMode mode, AssertObserver observer = nullptr, void* user = nullptr);
AssertMode getAssertMode();
// The observer in place (null when none), so a nested observer can put it back.
AssertObserver getAssertObserver(void** user);

// Installed by the application shell: shows the error screen and waits until the window closes
// (which ends the process). Called only on the main thread.
using AssertHaltHook = void (*)(const char* message, const char* file, int32_t line);
void setAssertHaltHook(AssertHaltHook hook);

// Marks the calling thread as the main thread (the shell and the test runner call it once).
void setAssertMainThread();

// While one lives on a thread, a halting assertion raised on that thread takes the safe halt:
// it never reaches the halt hook (no OpenGL, no allocation). The heap manager's out-of-memory
// report runs inside one.
class AssertSafeHaltScope {
public:
  AssertSafeHaltScope();
  ~AssertSafeHaltScope();
  AssertSafeHaltScope(const AssertSafeHaltScope&) = delete;
  AssertSafeHaltScope& operator=(const AssertSafeHaltScope&) = delete;
  static bool active();
};

// Message form: box, two log lines, then the handler.
#define TAV_ASSERT_MSG(cond, msg)                                                           \
  do {                                                                                      \
    if (!(cond)) {                                                                          \
      showMessageBox(kMessageBoxPlain, "Assertion Failure", "%s\n File: %s\n Line: %d", (msg), __FILE__,   \
                     __LINE__);                                                             \
      logMessage("%s:", (msg));                                                             \
      logMessage("@ %s: %d", __FILE__, __LINE__);                                           \
      assertHandler(false, (msg), __FILE__, __LINE__);                                      \
    }                                                                                       \
  } while (0)

// Expression form: no box, no log line; the text is "Assertion Failed: " and the expression.
#define TAV_ASSERT(cond) assertHandler(static_cast<bool>(cond), "Assertion Failed: " #cond, __FILE__, __LINE__)

// Bare form: no text at all.
#define TAV_ASSERT_BARE(cond)                                                               \
  do {                                                                                      \
    if (!(cond)) assertHandler(false, nullptr, nullptr, 0);                                 \
  } while (0)

// Warning form: the two log lines of the message form; execution goes on.
#define TAV_WARN(cond, msg)                                                                 \
  do {                                                                                      \
    if (!(cond)) {                                                                          \
      logMessage("%s:", (msg));                                                             \
      logMessage("@ %s: %d", __FILE__, __LINE__);                                           \
    }                                                                                       \
  } while (0)

// Located log line at the current source position.
#define TAV_LOG_AT(...) logMessageAt(SourcePosition(__FILE__, __LINE__), __VA_ARGS__)
