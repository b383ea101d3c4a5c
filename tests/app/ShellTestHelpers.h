#pragma once
// Small helpers the shell tests share.
#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/ScopedEnv.h"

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
