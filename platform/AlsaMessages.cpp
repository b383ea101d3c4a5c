#include "platform/AlsaMessages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/Output.h"

namespace {

// ALSA's error handler type and the call that installs one (alsa/error.h).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void alsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* fmt, ...) {
  char text[400];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
  va_end(args);
  char line[480];
  std::snprintf(line, sizeof line, "WARNING: Audio: ALSA: %s\n", text);
  platformDebugOutput(line);
}

bool installHandler() {
  // The same library SDL uses: the loader hands out the one already in the process, or loads it
  // now for SDL's later dlopen of the same name. The handle is kept: the library must not be
  // unloaded while it holds a pointer to alsaMessage.
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  const auto setHandler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  return setHandler && setHandler(&alsaMessage) == 0;
}

}  // namespace

bool routeAlsaMessages() {
  static std::once_flag s_once;
  static bool s_installed = false;
  std::call_once(s_once, [] { s_installed = installHandler(); });
  return s_installed;
}
