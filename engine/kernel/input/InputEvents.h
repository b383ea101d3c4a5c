#pragma once
#include <cstdint>

// Input records handed from the event pump through the keyboard and stylus managers to the
// listeners. All are plain values: every listener receives its own copy.

// The engine's key codes: 1..136 name real keys, 0 ("none") no key, and kKeyCount ("count") is
// the number of codes. Each code's name (getKeyName) is the comment beside it. The event pump
// turns the platform's key symbols into these codes; nothing above it sees a platform number.
// (Xlib declares a KeyCode typedef of its own: a file that needs both includes Xlib's headers
// with `#define KeyCode XlibKeyCode` around them.)
enum KeyCode : uint16_t {
  kKeyNone = 0,       // "none"
  kKeyLeft,           // "left"
  kKeyRight,          // "right"
  kKeyUp,             // "up"
  kKeyDown,           // "down"
  kKeySelect,         // "select"
  kKey0,              // "0" .. kKey9 "9"
  kKey1,
  kKey2,
  kKey3,
  kKey4,
  kKey5,
  kKey6,
  kKey7,
  kKey8,
  kKey9,
  kKeyAsterisk,       // "*"
  kKeyHash,           // "#"
  kKeySoftLeft,       // "SOFTLFT"
  kKeySoftRight,      // "SOFTRGT"
  kKeyClear,          // "clear"
  kKeyBackspace,      // "backspace"
  kKeyTab,            // "tab"
  kKeyEnter,          // "enter"
  kKeyPause,          // "pause"
  kKeyEscape,         // "esc"
  kKeySpace,          // "space"
  kKeyExclaim,        // "!"
  kKeyQuoteDouble,    // "\""
  kKeyDollar,         // "$"
  kKeyAmpersand,      // "&"
  kKeyQuote,          // "'"
  kKeyLeftParen,      // "("
  kKeyRightParen,     // ")"
  kKeyPlus,           // "+"
  kKeyComma,          // ","
  kKeyMinus,          // "-"
  kKeyPeriod,         // "."
  kKeySlash,          // "/"
  kKeyColon,          // ":"
  kKeySemicolon,      // ";"
  kKeyLess,           // "<"
  kKeyEquals,         // "="
  kKeyGreater,        // ">"
  kKeyQuestion,       // "?"
  kKeyAt,             // "@"
  kKeyLeftBracket,    // "["
  kKeyBackslash,      // "\\"
  kKeyRightBracket,   // "]"
  kKeyBar,            // "|" (the caret key)
  kKeyUnderscore,     // "_"
  kKeyBackquote,      // "`"
  kKeyA,              // "a" .. kKeyZ "z"
  kKeyB,
  kKeyC,
  kKeyD,
  kKeyE,
  kKeyF,
  kKeyG,
  kKeyH,
  kKeyI,
  kKeyJ,
  kKeyK,
  kKeyL,
  kKeyM,
  kKeyN,
  kKeyO,
  kKeyP,
  kKeyQ,
  kKeyR,
  kKeyS,
  kKeyT,
  kKeyU,
  kKeyV,
  kKeyW,
  kKeyX,
  kKeyY,
  kKeyZ,
  kKeyDelete,         // "delete"
  kKeyPad0,           // "kp0" .. kKeyPad9 "kp9"
  kKeyPad1,
  kKeyPad2,
  kKeyPad3,
  kKeyPad4,
  kKeyPad5,
  kKeyPad6,
  kKeyPad7,
  kKeyPad8,
  kKeyPad9,
  kKeyPadPeriod,      // "kp."
  kKeyPadDivide,      // "kp/"
  kKeyPadMultiply,    // "kp*"
  kKeyPadMinus,       // "kp-"
  kKeyPadPlus,        // "kp+"
  kKeyPadEnter,       // "kpenter"
  kKeyPadEquals,      // "kp="
  kKeyInsert,         // "insert"
  kKeyHome,           // "home"
  kKeyEnd,            // "end"
  kKeyPageUp,         // "pageup"
  kKeyPageDown,       // "pagedown"
  kKeyF1,             // "f1" .. kKeyF15 "f15"
  kKeyF2,
  kKeyF3,
  kKeyF4,
  kKeyF5,
  kKeyF6,
  kKeyF7,
  kKeyF8,
  kKeyF9,
  kKeyF10,
  kKeyF11,
  kKeyF12,
  kKeyF13,
  kKeyF14,
  kKeyF15,
  kKeyNumLock,        // "numlock"
  kKeyCapsLock,       // "capslock"
  kKeyScrollLock,     // "scrlock"
  kKeyRightShift,     // "rshift"
  kKeyLeftShift,      // "lshift"
  kKeyRightCtrl,      // "rctrl"
  kKeyLeftCtrl,       // "lctrl"
  kKeyRightAlt,       // "ralt"
  kKeyLeftAlt,        // "lalt"
  kKeyRightMeta,      // "rmeta"
  kKeyLeftMeta,       // "lmeta"
  kKeyLeftSuper,      // "lsuper"
  kKeyRightSuper,     // "rsuper"
  kKeyMode,           // "mode"
  kKeyHelp,           // "help"
  kKeyPrint,          // "print"
  kKeySysReq,         // "sysreq"
  kKeyBreak,          // "break"
  kKeyMenu,           // "menu"
  kKeyPower,          // "power"
  kKeyEuro,           // "euro"
  kKeyCount,          // "count": the number of key codes
};
static_assert(kKeyA == 52 && kKeyDelete == 78 && kKeyPad0 == 79 && kKeyInsert == 96 && kKeyF1 == 101 &&
                  kKeyNumLock == 116 && kKeyHelp == 130 && kKeyEuro == 136 && kKeyCount == 137,
              "key codes are fixed numbers: data and saved bindings name them");

constexpr uint16_t kKeyCodeCount = kKeyCount;
constexpr uint16_t kKeyNameCount = kKeyCount + 1;

// The stylus buttons: the three mouse buttons and the wheel; a further platform button n is
// kButtonFirstExtra + n.
enum StylusButton : uint16_t {
  kButtonNone = 0,  // "none": movement
  kButtonLeft,      // "left"
  kButtonRight,     // "right"
  kButtonMiddle,    // "middle"
  kButtonWheelUp,   // "wheelup"
  kButtonWheelDown, // "wheeldown"
  kButtonFirstExtra,
};

// The name of an engine key code, or null for a code of 138 and above.
const char* getKeyName(uint32_t code);

class Event {
public:
  virtual ~Event();
};

class KeyEvent : public Event {
public:
  enum State : uint16_t { Pressed = 0, Released = 1, Repeat = 2, Invalid = 5 };

  KeyEvent() : m_uCode(0), m_uState(Invalid), m_uCharacter(0) {}
  KeyEvent(uint16_t code, uint16_t state, uint16_t character)
      : m_uCode(code), m_uState(state), m_uCharacter(character) {}
  ~KeyEvent() override;

  uint16_t getCode() const { return m_uCode; }
  uint16_t getState() const { return m_uState; }
  uint16_t getCharacter() const { return m_uCharacter; }
  void setCode(uint16_t code) { m_uCode = code; }
  void setState(uint16_t state) { m_uState = state; }
  void setCharacter(uint16_t character) { m_uCharacter = character; }

private:
  uint16_t m_uCode;
  uint16_t m_uState;
  uint16_t m_uCharacter;
};

class StylusEvent : public Event {
public:
  // Buttons are StylusButton values. States: 0 down, 1 up, 2 move.
  enum State : uint16_t { Down = 0, Up = 1, Move = 2, Invalid = 4 };

  StylusEvent() : m_uButton(0), m_uState(Invalid), m_iX(0), m_iY(0), m_iDX(0), m_iDY(0) {}
  StylusEvent(uint16_t button, uint16_t state, int16_t x, int16_t y, int16_t dx = 0, int16_t dy = 0)
      : m_uButton(button), m_uState(state), m_iX(x), m_iY(y), m_iDX(dx), m_iDY(dy) {}
  ~StylusEvent() override;

  uint16_t getButton() const { return m_uButton; }
  uint16_t getState() const { return m_uState; }
  int16_t getX() const { return m_iX; }
  int16_t getY() const { return m_iY; }
  int16_t getDX() const { return m_iDX; }
  int16_t getDY() const { return m_iDY; }
  void setButton(uint16_t button) { m_uButton = button; }
  void setState(uint16_t state) { m_uState = state; }
  void setPosition(int16_t x, int16_t y) {
    m_iX = x;
    m_iY = y;
  }
  void setDelta(int16_t dx, int16_t dy) {
    m_iDX = dx;
    m_iDY = dy;
  }

private:
  uint16_t m_uButton;
  uint16_t m_uState;
  int16_t m_iX;
  int16_t m_iY;
  int16_t m_iDX;
  int16_t m_iDY;
};

// One stream of both kinds of input.
class PCInputEvent : public Event {
public:
  enum Type : int32_t {
    KeyDown = 1,
    KeyUp = 2,
    KeyRepeat = 3,  // also the typed character: code = key + 256 x character
    StylusDown = 4,
    StylusMove = 5,
    StylusUp = 6
  };

  PCInputEvent() : m_iType(0), m_uCode(0), m_uX(0), m_uY(0) {}
  ~PCInputEvent() override;

  int32_t getType() const { return m_iType; }
  void setType(int32_t type) { m_iType = type; }
  uint32_t getCode() const { return m_uCode; }
  void setCode(uint32_t code) { m_uCode = code; }
  uint16_t getX() const { return m_uX; }
  uint16_t getY() const { return m_uY; }
  void setPosition(uint16_t x, uint16_t y) {
    m_uX = x;
    m_uY = y;
  }

  // The key name (low 8 bits of the code) for key events, the button name for stylus down and
  // up, null otherwise.
  const char* getCodeName() const;
  // Whether the event's key is the key with this engine code.
  bool isKey(uint32_t keyCode) const;

private:
  int32_t m_iType;
  uint32_t m_uCode;
  uint16_t m_uX;
  uint16_t m_uY;
};
