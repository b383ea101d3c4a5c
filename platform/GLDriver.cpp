/*
 * Walks the shared objects loaded in the process and pins those whose path contains one of a few
 * graphics driver library names.
 */
#include "platform/GLDriver.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {
int pinOne(dl_phdr_info* info, size_t, void* data) {
  const char* name = info->dlpi_name;
  if (!name || !*name) return 0;
  if (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") || std::strstr(name, "libGLX_mesa") ||
      std::strstr(name, "libLLVM") || std::strstr(name, "libglapi")) {
    // RTLD_NOLOAD loads nothing new, and RTLD_NODELETE keeps the library mapped whatever is closed
    // later.
    if (dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ++*static_cast<int*>(data);
  }
  return 0;
}
}  // namespace

int platformPinGLDriver() {
  int pinned = 0;
  dl_iterate_phdr(&pinOne, &pinned);
  return pinned;
}
