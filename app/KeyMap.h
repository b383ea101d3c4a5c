#pragma once
#include <cstdint>

#include "engine/kernel/input/InputEvents.h"

// Where SDL's input numbers become the engine's own: the event pump translates every key symbol
// and mouse button here, once, and hands the engine nothing but KeyCode and StylusButton values.

// The engine key code of an SDL 1.2 key symbol (an SDLKey value); kKeyNone when unmapped.
KeyCode mapSDLKey(uint32_t sdlKey);
// The stylus button of an SDL 1.2 mouse button (SDL_BUTTON_LEFT ...); a further button n is
// kButtonFirstExtra + n.
uint16_t mapSDLButton(uint8_t sdlButton);
