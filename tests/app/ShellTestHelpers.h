#pragma once
// Small helpers the shell tests share.
#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/object/FactoryManager.h"
#include "engine/core/object/TavObject.h"
#include "engine/files/ResourceModule.h"
#include "engine/ui/UIClasses.h"
#include "tests/support/ScopedEnv.h"

// Takes down what another suite of this program started and left running (the game framework's
// fixtures start the resource manager with its file types and the UI classes and keep them),
// which would collide with a shell's own start.
inline void takeDownOtherSuitesModules() {
  if (FactoryManager::getInstance()->isRegistered(hashString("DataResource"))) shutdownResourceModule();
  for (const char* name : {"XmlResource", "JSONResource"}) unregisterClassFactory(hashString(name));
  unregisterUIClasses();
}

// A mouse button event of the given type (SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP).
inline SDL_Event mouseButtonEvent(Uint8 type, Uint8 button, Uint16 x, Uint16 y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.button.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
