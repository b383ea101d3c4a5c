#include "engine/kernel/input/InputEvents.h"

#include <cstring>

namespace {

// Names of the engine key codes, indexed by code.
const char* const kKeyNames[kKeyNameCount] = {
    "none", "left", "right", "up", "down", "select",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "*", "#", "SOFTLFT", "SOFTRGT", "clear", "backspace", "tab", "enter", "pause", "esc", "space",
    "!", "\"", "$", "&", "'", "(", ")", "+", ",", "-", ".", "/", ":", ";", "<", "=", ">", "?", "@",
    "[", "\\", "]", "|", "_", "`",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "delete",
    "kp0", "kp1", "kp2", "kp3", "kp4", "kp5", "kp6", "kp7", "kp8", "kp9",
    "kp.", "kp/", "kp*", "kp-", "kp+", "kpenter", "kp=",
    "insert", "home", "end", "pageup", "pagedown",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15",
    "numlock", "capslock", "scrlock", "rshift", "lshift", "rctrl", "lctrl", "ralt", "lalt",
    "rmeta", "lmeta", "lsuper", "rsuper", "mode",
    "help", "print", "sysreq", "break", "menu", "power", "euro",
    "count",
};

const char* const kButtonNames[6] = {"none", "left", "right", "middle", "wheelup", "wheeldown"};

// SDL 1.2 key symbols below 128 that are not letters or digits, with their engine codes.
struct KeyPair {
  uint16_t sdl;
  uint16_t code;
};
const KeyPair kLowKeys[] = {
    {8, 21},  {9, 22},  {12, 20}, {13, 23}, {19, 24}, {27, 25}, {32, 26},
    {33, 27}, {34, 28}, {35, 17}, {36, 29},
    {38, 30}, {39, 31}, {40, 32}, {41, 33}, {42, 16}, {43, 34}, {44, 35}, {45, 36}, {46, 37}, {47, 38},
    {127, 78},
};

}  // namespace

const char* getKeyName(uint32_t code) { return code < kKeyNameCount ? kKeyNames[code] : nullptr; }

uint16_t mapSDLKey(uint32_t sym) {
  if (sym >= 48 && sym <= 57) return static_cast<uint16_t>(6 + (sym - 48));    // digits
  if (sym >= 58 && sym <= 64) return static_cast<uint16_t>(39 + (sym - 58));   // : ; < = > ? @
  if (sym >= 91 && sym <= 96) return static_cast<uint16_t>(46 + (sym - 91));   // [ \ ] ^ _ `
  if (sym >= 97 && sym <= 122) return static_cast<uint16_t>(52 + (sym - 97));  // letters
  if (sym >= 256 && sym <= 272) return static_cast<uint16_t>(79 + (sym - 256));  // keypad
  switch (sym) {
    case 273: return 3;  // up
    case 274: return 4;  // down
    case 275: return 2;  // right
    case 276: return 1;  // left
    default: break;
  }
  if (sym >= 277 && sym <= 281) return static_cast<uint16_t>(96 + (sym - 277));   // insert..page down
  if (sym >= 282 && sym <= 296) return static_cast<uint16_t>(101 + (sym - 282));  // F1..F15
  if (sym >= 300 && sym <= 313) return static_cast<uint16_t>(116 + (sym - 300));  // locks, modifiers
  if (sym >= 315 && sym <= 321) return static_cast<uint16_t>(130 + (sym - 315));  // help..euro
  for (const KeyPair& pair : kLowKeys) {
    if (pair.sdl == sym) return pair.code;
  }
  return 0;
}

Event::~Event() {}
KeyEvent::~KeyEvent() {}
StylusEvent::~StylusEvent() {}
PCInputEvent::~PCInputEvent() {}

const char* PCInputEvent::getCodeName() const {
  switch (m_iType) {
    case KeyDown:
    case KeyUp:
    case KeyRepeat: {
      uint32_t key = m_uCode & 0xFFu;
      return key < kKeyNameCount ? kKeyNames[key] : nullptr;
    }
    case StylusDown:
    case StylusUp:
      return m_uCode < 6 ? kButtonNames[m_uCode] : nullptr;
    default:
      return nullptr;
  }
}

bool PCInputEvent::isKey(uint32_t keyCode) const {
  if (keyCode >= kKeyNameCount) return false;
  const char* name = getCodeName();
  if (!name) return false;
  return std::strcmp(name, kKeyNames[keyCode]) == 0;
}
