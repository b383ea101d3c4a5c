#pragma once
#include "engine/files/ResourceModule.h"

namespace scene_test {

// The resource modules of the shell's start-up, once per test program (a second registration of
// an extension is an assertion).
inline void ensureResourceModules() {
  static bool s_done = false;
  if (s_done) return;
  s_done = true;
  initResourceModule();
  initPlatformModule();
}

}  // namespace scene_test
