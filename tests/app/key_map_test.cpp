// The event pump's translation of SDL's key symbols and mouse buttons into the engine's codes.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <string>

#include "app/KeyMap.h"

// Runs of consecutive codes are pinned by their two ends: SDLK_0 gives 6 and SDLK_9 gives 15, nine
// apart on both sides, as SDLK_a at 52 and SDLK_z at 77 are 25 apart. The rows for code 0 include
// numbers with no SDL 1.2 symbol: 37 falls in a gap among the punctuation, and 100000 lies far
// past SDLK_LAST.
TEST(KeyMap, SDLKeyMapping) {
  struct {
    uint32_t sdl;
    uint16_t code;
  } cases[] = {
      {SDLK_BACKSPACE, 21}, {SDLK_TAB, 22},     {SDLK_CLEAR, 20},   {SDLK_RETURN, 23},   {SDLK_PAUSE, 24},
      {SDLK_ESCAPE, 25},    {SDLK_SPACE, 26},   {SDLK_EXCLAIM, 27}, {SDLK_QUOTEDBL, 28}, {SDLK_HASH, 17},
      {SDLK_DOLLAR, 29},    {SDLK_AMPERSAND, 30}, {SDLK_QUOTE, 31}, {SDLK_LEFTPAREN, 32}, {SDLK_RIGHTPAREN, 33},
      {SDLK_ASTERISK, 16},  {SDLK_PLUS, 34},    {SDLK_COMMA, 35},   {SDLK_MINUS, 36},    {SDLK_PERIOD, 37},
      {SDLK_SLASH, 38},     {SDLK_0, 6},        {SDLK_9, 15},       {SDLK_COLON, 39},    {SDLK_AT, 45},
      {SDLK_LEFTBRACKET, 46}, {SDLK_BACKSLASH, 47}, {SDLK_RIGHTBRACKET, 48}, {SDLK_CARET, 49},
      {SDLK_UNDERSCORE, 50}, {SDLK_BACKQUOTE, 51}, {SDLK_a, 52},    {SDLK_z, 77},        {SDLK_DELETE, 78},
      {SDLK_KP0, 79},       {SDLK_KP9, 88},     {SDLK_KP_PERIOD, 89}, {SDLK_KP_DIVIDE, 90}, {SDLK_KP_MULTIPLY, 91},
      {SDLK_KP_MINUS, 92},  {SDLK_KP_PLUS, 93}, {SDLK_KP_ENTER, 94}, {SDLK_KP_EQUALS, 95},
      {SDLK_UP, 3},         {SDLK_DOWN, 4},     {SDLK_RIGHT, 2},    {SDLK_LEFT, 1},      {SDLK_INSERT, 96},
      {SDLK_HOME, 97},      {SDLK_END, 98},     {SDLK_PAGEUP, 99},  {SDLK_PAGEDOWN, 100}, {SDLK_F1, 101},
      {SDLK_F15, 115},      {SDLK_NUMLOCK, 116}, {SDLK_CAPSLOCK, 117}, {SDLK_SCROLLOCK, 118}, {SDLK_RSHIFT, 119},
      {SDLK_LSHIFT, 120},   {SDLK_RCTRL, 121},  {SDLK_LCTRL, 122},  {SDLK_RALT, 123},    {SDLK_LALT, 124},
      {SDLK_RMETA, 125},    {SDLK_LMETA, 126},  {SDLK_LSUPER, 127}, {SDLK_RSUPER, 128},  {SDLK_MODE, 129},
      {SDLK_HELP, 130},     {SDLK_PRINT, 131},  {SDLK_SYSREQ, 132}, {SDLK_BREAK, 133},   {SDLK_MENU, 134},
      {SDLK_POWER, 135},    {SDLK_EURO, 136},
      // Unmapped symbols give "none".
      {SDLK_UNKNOWN, 0},    {37, 0},  {SDLK_COMPOSE, 0},  {SDLK_UNDO, 0},      {SDLK_WORLD_0, 0},
      {SDLK_WORLD_95, 0},   {SDLK_LAST, 0},     {1, 0},             {100000, 0},
  };
  // An EXPECT lets the remaining rows run after a mismatch, and the printed symbol number tells
  // which row failed.
  for (const auto& c : cases) EXPECT_EQ(mapSDLKey(c.sdl), c.code) << "SDL key " << c.sdl;
  // Each mapped key's name agrees with SDL's own printable symbol for the plain characters.
  for (uint32_t sym = SDLK_a; sym <= SDLK_z; ++sym) {
    // SDL 1.2 gives letter keys their lowercase ASCII values, so the cast yields the expected
    // name: SDLK_b is 98, which is "b". This also covers the letters between the table's two ends,
    // where a swapped pair of codes would otherwise pass.
    EXPECT_EQ(std::string(getKeyName(mapSDLKey(sym))), std::string(1, static_cast<char>(sym)));
  }
}

