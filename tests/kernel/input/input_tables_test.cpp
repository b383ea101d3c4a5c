#include <gtest/gtest.h>

#include <SDL/SDL_keysym.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/kernel/input/InputEvents.h"

TEST(InputTables, KeyNames) {
  struct {
    uint32_t code;
    const char* name;
  } cases[] = {
      {0, "none"},    {1, "left"},      {5, "select"},  {6, "0"},      {15, "9"},       {16, "*"},
      {17, "#"},      {18, "SOFTLFT"},  {21, "backspace"}, {25, "esc"}, {28, "\""},     {47, "\\"},
      {49, "|"},      {51, "`"},        {52, "a"},      {77, "z"},     {78, "delete"},  {79, "kp0"},
      {88, "kp9"},    {89, "kp."},      {94, "kpenter"}, {95, "kp="},  {96, "insert"},  {100, "pagedown"},
      {101, "f1"},    {115, "f15"},     {116, "numlock"}, {118, "scrlock"}, {120, "lshift"}, {127, "lsuper"},
      {128, "rsuper"}, {129, "mode"},   {130, "help"},  {133, "break"}, {136, "euro"},  {137, "count"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(getKeyName(c.code), nullptr) << c.code;
    EXPECT_STREQ(getKeyName(c.code), c.name) << c.code;
  }
  EXPECT_EQ(getKeyName(138), nullptr);
  // Every name is distinct: a name identifies its key.
  std::set<std::string> names;
  for (uint32_t code = 0; code < kKeyNameCount; ++code) names.insert(getKeyName(code));
  EXPECT_EQ(names.size(), static_cast<size_t>(kKeyNameCount));
}

TEST(InputTables, SDLKeyMapping) {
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
  for (const auto& c : cases) EXPECT_EQ(mapSDLKey(c.sdl), c.code) << "SDL key " << c.sdl;
  // Each mapped key's name agrees with SDL's own printable symbol for the plain characters.
  for (uint32_t sym = SDLK_a; sym <= SDLK_z; ++sym) {
    EXPECT_EQ(std::string(getKeyName(mapSDLKey(sym))), std::string(1, static_cast<char>(sym)));
  }
}

TEST(InputTables, PCInputEventNames) {
  struct {
    int32_t type;
    uint32_t code;
    const char* name;  // null: no name
  } cases[] = {
      {PCInputEvent::KeyDown, 52, "a"},
      {PCInputEvent::KeyUp, 25, "esc"},
      {PCInputEvent::KeyRepeat, 52 + 256 * 65, "a"},  // "a" typed as "A" names its key
      {PCInputEvent::KeyDown, 138, nullptr},
      {PCInputEvent::KeyDown, 200, nullptr},
      {PCInputEvent::StylusDown, 1, "left"},
      {PCInputEvent::StylusUp, 5, "wheeldown"},
      {PCInputEvent::StylusDown, 7, nullptr},
      {PCInputEvent::StylusMove, 0, nullptr},
      {0, 52, nullptr},
      {7, 1, nullptr},
  };
  for (const auto& c : cases) {
    PCInputEvent e;
    e.setType(c.type);
    e.setCode(c.code);
    if (c.name) {
      ASSERT_NE(e.getCodeName(), nullptr) << c.type << "/" << c.code;
      EXPECT_STREQ(e.getCodeName(), c.name);
    } else {
      EXPECT_EQ(e.getCodeName(), nullptr) << c.type << "/" << c.code;
    }
  }
  PCInputEvent none;
  none.setType(PCInputEvent::KeyDown);
  none.setCode(0);
  EXPECT_TRUE(none.isKey(0));
  EXPECT_FALSE(none.isKey(138));
  PCInputEvent esc;
  esc.setType(PCInputEvent::KeyUp);
  esc.setCode(25);
  EXPECT_TRUE(esc.isKey(25));
  EXPECT_FALSE(esc.isKey(26));
  PCInputEvent move;
  move.setType(PCInputEvent::StylusMove);
  EXPECT_FALSE(move.isKey(0));

  KeyEvent k;
  EXPECT_EQ(k.getState(), 5);
  EXPECT_EQ(k.getCode(), 0);
  StylusEvent s;
  EXPECT_EQ(s.getState(), 4);
  EXPECT_EQ(s.getX(), 0);
}
