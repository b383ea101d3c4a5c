/*
 * Translates SDL 1.2 key symbols and mouse buttons into the engine's numbers, keeping no state. A
 * key symbol is tried against runs of consecutive values first, where one offset serves the whole
 * run, and then against a switch of single symbols. The runs do not overlap, so the order of the
 * tests does not affect the result.
 */
#include "app/KeyMap.h"

#include <SDL/SDL.h>

namespace {

// The code of the key symbol `sym` within the run of SDL symbols first..last that maps, in
// order, onto the run of key codes starting at `firstCode`; false when sym is outside the run.
bool mapRun(uint32_t sym, SDLKey first, SDLKey last, KeyCode firstCode, KeyCode& code) {
  if (sym < static_cast<uint32_t>(first) || sym > static_cast<uint32_t>(last)) return false;
  // With SDLK_a and kKeyA as the starts, SDLK_c lies 2 further on and gives kKeyA + 2. Both enums
  // must therefore keep the same order without gaps inside a run: a key code inserted in the
  // middle would shift the keys after it.
  code = static_cast<KeyCode>(firstCode + (sym - static_cast<uint32_t>(first)));
  return true;
}

}  // namespace

KeyCode mapSDLKey(uint32_t sym) {
  KeyCode code = kKeyNone;
  // A run that does not match leaves code untouched, so one variable serves them all.
  if (mapRun(sym, SDLK_0, SDLK_9, kKey0, code)) return code;
  if (mapRun(sym, SDLK_COLON, SDLK_AT, kKeyColon, code)) return code;  // : ; < = > ? @
  if (mapRun(sym, SDLK_LEFTBRACKET, SDLK_BACKQUOTE, kKeyLeftBracket, code)) return code;  // [ \ ] ^ _ `
  if (mapRun(sym, SDLK_a, SDLK_z, kKeyA, code)) return code;
  if (mapRun(sym, SDLK_KP0, SDLK_KP_EQUALS, kKeyPad0, code)) return code;
  if (mapRun(sym, SDLK_INSERT, SDLK_PAGEDOWN, kKeyInsert, code)) return code;
  if (mapRun(sym, SDLK_F1, SDLK_F15, kKeyF1, code)) return code;
  // SDLK_COMPOSE lies between this run and the next, so it ends as kKeyNone.
  if (mapRun(sym, SDLK_NUMLOCK, SDLK_MODE, kKeyNumLock, code)) return code;  // locks, modifiers
  if (mapRun(sym, SDLK_HELP, SDLK_EURO, kKeyHelp, code)) return code;
  // These are paired one by one, so nothing here depends on the order of their engine codes.
  switch (sym) {
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_TAB: return kKeyTab;
    case SDLK_CLEAR: return kKeyClear;
    case SDLK_RETURN: return kKeyEnter;
    case SDLK_PAUSE: return kKeyPause;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_EXCLAIM: return kKeyExclaim;
    case SDLK_QUOTEDBL: return kKeyQuoteDouble;
    case SDLK_HASH: return kKeyHash;
    case SDLK_DOLLAR: return kKeyDollar;
    case SDLK_AMPERSAND: return kKeyAmpersand;
    case SDLK_QUOTE: return kKeyQuote;
    case SDLK_LEFTPAREN: return kKeyLeftParen;
    case SDLK_RIGHTPAREN: return kKeyRightParen;
    case SDLK_ASTERISK: return kKeyAsterisk;
    case SDLK_PLUS: return kKeyPlus;
    case SDLK_COMMA: return kKeyComma;
    case SDLK_MINUS: return kKeyMinus;
    case SDLK_PERIOD: return kKeyPeriod;
    case SDLK_SLASH: return kKeySlash;
    case SDLK_DELETE: return kKeyDelete;
    default: return kKeyNone;
  }
}

uint16_t mapSDLButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kButtonLeft;
    case SDL_BUTTON_MIDDLE: return kButtonMiddle;
    case SDL_BUTTON_RIGHT: return kButtonRight;
    case SDL_BUTTON_WHEELUP: return kButtonWheelUp;
    case SDL_BUTTON_WHEELDOWN: return kButtonWheelDown;
    // The whole SDL number is added, not its distance from the last named button: button 6 gives
    // kButtonFirstExtra + 6.
    default: return static_cast<uint16_t>(sdlButton + kButtonFirstExtra);
  }
}
