/*
 * Turns key codes and stylus buttons into names and lets a PCInputEvent be queried by them. Both
 * tables are indexed directly by code, so their order must match the enums in the header. The
 * event type decides which table getCodeName uses, and isKey compares the name it returns.
 */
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

const char* const kButtonNames[kButtonFirstExtra] = {"none", "left", "right", "middle", "wheelup", "wheeldown"};

}  // namespace

// Code 137 still has an entry, "count"; from 138 on the result is null.
const char* getKeyName(uint32_t code) { return code < kKeyNameCount ? kKeyNames[code] : nullptr; }

Event::~Event() {}
KeyEvent::~KeyEvent() {}
StylusEvent::~StylusEvent() {}
PCInputEvent::~PCInputEvent() {}

const char* PCInputEvent::getCodeName() const {
  switch (m_iType) {
    case KeyDown:
    case KeyUp:
    case KeyRepeat: {
      // The mask strips the typed character that repeat events carry above the key: 16692 is 65 *
      // 256 + 52, which leaves 52, "a".
      uint32_t key = m_uCode & 0xFFu;
      return key < kKeyNameCount ? kKeyNames[key] : nullptr;
    }
    case StylusDown:
    case StylusUp:
      // Extra platform buttons start at kButtonFirstExtra and have no name, so they give null.
      return m_uCode < kButtonFirstExtra ? kButtonNames[m_uCode] : nullptr;
    default:
      return nullptr;
  }
}

bool PCInputEvent::isKey(uint32_t keyCode) const {
  if (keyCode >= kKeyNameCount) return false;
  const char* name = getCodeName();
  // Stylus moves and codes outside the tables have no name, and strcmp must not be given null.
  if (!name) return false;
  return std::strcmp(name, kKeyNames[keyCode]) == 0;
}
