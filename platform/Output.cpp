#include "platform/Output.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/EndSignals.h"
#include "platform/LogOutput.h"
#include "platform/MessageWindow.h"

namespace {
constexpr int kEchoUnread = -1;

struct SinkSlot {
  std::atomic<OutputSink> sink{nullptr};
  std::atomic<void*> user{nullptr};
  std::atomic<bool> muted{false};
  std::atomic<int> debugEcho{kEchoUnread};
};
SinkSlot g_slot;  // constant-initialised

void writeAll(int fd, const char* text, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, text, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += n;
    len -= static_cast<size_t>(n);
  }
}

bool debugEcho() {
  int echo = g_slot.debugEcho.load(std::memory_order_relaxed);
  if (echo == kEchoUnread) {
    const char* asked = std::getenv("TAV_DEBUG_OUTPUT");
    echo = asked && *asked && std::strcmp(asked, "0") != 0 ? 1 : 0;
    int expected = kEchoUnread;  // a setting made meanwhile wins
    if (!g_slot.debugEcho.compare_exchange_strong(expected, echo)) echo = expected;
  }
  return echo == 1;
}

// The sink sees the text on its channel; the file descriptor only when `toFd` (and not muted).
void emit(OutputChannel ch, int fd, const char* text, bool toFd) {
  if (!text) text = "";
  size_t len = std::strlen(text);
  if (OutputSink s = g_slot.sink.load(std::memory_order_acquire)) s(ch, text, len, g_slot.user.load());
  if (toFd && !g_slot.muted.load(std::memory_order_relaxed)) writeAll(fd, text, len);
}
}  // namespace

void platformSetOutputSink(OutputSink sink, void* user) {
  g_slot.user.store(user, std::memory_order_release);
  g_slot.sink.store(sink, std::memory_order_release);
}

void platformSetOutputMuted(bool muted) { g_slot.muted.store(muted); }

bool platformIsOutputMuted() { return g_slot.muted.load(); }

OutputSink platformGetOutputSink(void** user) {
  if (user) *user = g_slot.user.load(std::memory_order_acquire);
  return g_slot.sink.load(std::memory_order_acquire);
}

void platformDebugOutput(const char* text) { emit(OutputChannel::Debugger, STDERR_FILENO, text, debugEcho()); }

void platformSetDebugOutputEcho(bool echo) { g_slot.debugEcho.store(echo ? 1 : 0); }

bool platformIsDebugOutputEcho() { return debugEcho(); }

void platformErrorOutput(const char* text) { emit(OutputChannel::Debugger, STDERR_FILENO, text, true); }

namespace {
// The error line this thread's log last put on stderr whole (its text without the line ends), for
// platformStdOutput to know the log's copy of it.
thread_local char t_lastError[256];
thread_local size_t t_lastErrorLength = 0;

size_t withoutLineEnds(const char* text, size_t length) {
  while (length > 0 && text[length - 1] == '\n') --length;
  return length;
}

void rememberError(const char* line, size_t length) {
  length = withoutLineEnds(line, length);
  t_lastErrorLength = length < sizeof t_lastError ? length : 0;  // a longer line is not remembered
  if (t_lastErrorLength) std::memcpy(t_lastError, line, length);
}

// Whether standard output and error are one file (a terminal, or both sent to one file): a line
// written to both would be read twice.
bool outputsAreOneFile() {
  struct stat out = {}, err = {};
  return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
         out.st_ino == err.st_ino;
}
}  // namespace

void platformLogOutput(const char* line, size_t textStart) {
  static constexpr char kErrorPrefix[] = "ERROR:";
  if (!line) line = "";
  const size_t length = std::strlen(line);
  const bool error = textStart <= length && std::strncmp(line + textStart, kErrorPrefix, sizeof kErrorPrefix - 1) == 0;
  t_lastErrorLength = 0;
  if (!error) {
    platformDebugOutput(line);
  } else if (debugEcho() || textStart == 0 || textStart > length) {
    platformErrorOutput(line);
    rememberError(line, length);
  } else {
    // The player's stderr gets the error without its source position, which is the debugger
    // output's; the debugger channel still sees the whole located line.
    emit(OutputChannel::Debugger, STDERR_FILENO, line, false);
    if (!g_slot.muted.load(std::memory_order_relaxed)) writeAll(STDERR_FILENO, line + textStart, length - textStart);
  }
}

void platformStdOutput(const char* text) {
  // stdout may be buffered by stdio elsewhere in the program; flush it first to keep order.
  fflush(stdout);
  // The log's copy of the error line it has just put on stderr is not written where stderr goes
  // already: the player reads each error line once. The sink sees it on its channel all the same.
  const size_t length = text ? withoutLineEnds(text, std::strlen(text)) : 0;
  const bool logCopyOfError = t_lastErrorLength != 0 && length == t_lastErrorLength &&
                              std::memcmp(text, t_lastError, length) == 0 && outputsAreOneFile();
  t_lastErrorLength = 0;
  emit(OutputChannel::StdOut, STDOUT_FILENO, text, !logCopyOfError);
}

void platformMessageBox(int type, const char* caption, const char* text) {
  const char* kind = type == kMessageBoxInformation ? "information"
                     : type == kMessageBoxWarning   ? "warning"
                     : type == kMessageBoxError     ? "error"
                                                    : "plain";
  // The default output keeps every box's text (it may name a file the game cannot use), whether
  // or not a window shows it.
  char head[320];
  std::snprintf(head, sizeof head, "[message box: %s] %s\n", kind, caption ? caption : "");
  if (!g_slot.muted.load(std::memory_order_relaxed)) {
    writeAll(STDERR_FILENO, head, std::strlen(head));
    writeAll(STDERR_FILENO, text ? text : "", text ? std::strlen(text) : 0);
    writeAll(STDERR_FILENO, "\n", 1);
  }
  if (OutputSink s = g_slot.sink.load(std::memory_order_acquire)) {
    // The sink receives "caption\ntext" on the message-box channel in one call. It stands for
    // the player (tests, command-line tools): no window opens.
    char body[4096];
    int n = std::snprintf(body, sizeof body, "%s\n%s", caption ? caption : "", text ? text : "");
    size_t len = n < 0 ? 0 : (static_cast<size_t>(n) < sizeof body ? static_cast<size_t>(n) : sizeof body - 1);
    s(OutputChannel::MessageBox, body, len, g_slot.user.load());
    return;
  }
  // Once the system has asked the game to end, nothing waits for the player: stderr has said it.
  if (platformIsEndAsked()) {
    platformDebugOutput("MessageBox - not shown: the game is ending on the system's request\n");
    return;
  }
  // On the desktop until the player dismisses it; with no X display, stderr alone has said it.
  platformShowMessageWindow(type, caption, text);
}
