/*
 * Collects libtiff's errors and warnings in the TiffMessages object active on the calling thread,
 * or sends them to the debugger output when there is none. The handlers are installed once per
 * process, while the active object is per thread, so threads do not mix their messages.
 */
#include "platform/TiffMessages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/Output.h"

namespace {

// libtiff's handler type and the calls that install one (tiffio.h).
using TiffHandler = void (*)(const char* module, const char* format, va_list args);
using TiffSetHandler = TiffHandler (*)(TiffHandler handler);

thread_local TiffMessages* t_messages = nullptr;

// One message as libtiff's own handler prints it, "module: text" (without the full stop that
// handler adds).
void formatMessage(char* text, size_t size, const char* module, const char* format, va_list args) {
  size_t used = 0;
  // snprintf returns the untruncated length, so an overlong module name makes used reach size and
  // the message text is skipped.
  if (module && *module) used = static_cast<size_t>(std::snprintf(text, size, "%s: ", module));
  if (used < size) std::vsnprintf(text + used, size - used, format ? format : "", args);
}

}  // namespace

struct TiffMessagesAccess {
  static void handle(bool error, const char* module, const char* format, va_list args) {
    char text[256];
    formatMessage(text, sizeof text, module, format, args);
    if (TiffMessages* messages = t_messages) {
      messages->keep(error, text);
      return;
    }
    // Large enough for the 18-character prefix, 255 characters of text, the newline and the
    // terminator.
    char line[300];
    std::snprintf(line, sizeof line, "WARNING: libtiff: %s\n", text);
    platformDebugOutput(line);
  }
  static void error(const char* module, const char* format, va_list args) { handle(true, module, format, args); }
  static void warning(const char* module, const char* format, va_list args) { handle(false, module, format, args); }
};

namespace {

bool installHandlers() {
  const auto setError = reinterpret_cast<TiffSetHandler>(dlsym(RTLD_DEFAULT, "TIFFSetErrorHandler"));
  const auto setWarning = reinterpret_cast<TiffSetHandler>(dlsym(RTLD_DEFAULT, "TIFFSetWarningHandler"));
  // Both setters must be found before either is called, so the handlers are replaced together or
  // not at all.
  if (!setError || !setWarning) return false;
  setError(&TiffMessagesAccess::error);
  setWarning(&TiffMessagesAccess::warning);
  return true;
}

bool routeTiffMessages() {
  static std::once_flag s_once;
  static bool s_routed = false;
  // The outcome of the first attempt stands for the whole process; a failure is not retried.
  std::call_once(s_once, [] { s_routed = installHandlers(); });
  return s_routed;
}

}  // namespace

// Objects nest: the newest receives the messages and its destructor reinstates the outer one. They
// must therefore end in reverse order, on the thread that made them.
TiffMessages::TiffMessages() : m_outer(t_messages), m_routed(routeTiffMessages()) { t_messages = this; }

TiffMessages::~TiffMessages() { t_messages = m_outer; }

void TiffMessages::keep(bool error, const char* text) {
  // Counts every message, even when its text is not kept. A warning, an error and another warning
  // leave the error's text, with one error and two warnings counted.
  ++(error ? m_errors : m_warnings);
  // The first error replaces a warning kept before it.
  if (m_first[0] && (m_firstIsError || !error)) return;
  std::snprintf(m_first, sizeof m_first, "%s", text);
  m_firstIsError = error;
}
