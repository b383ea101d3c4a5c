#pragma once
#include <cstdint>

// Input records handed from the event pump through the keyboard and stylus managers to the
// listeners. All are plain values: every listener receives its own copy.

// Engine key codes 0..136 name real keys; 137 ("count") is the number of them.
constexpr uint16_t kKeyCodeCount = 137;
constexpr uint16_t kKeyNameCount = 138;

// The name of an engine key code, or null for a code of 138 and above.
const char* getKeyName(uint32_t code);
// The engine key code of an SDL 1.2 key symbol (an SDLKey value); 0 ("none") when unmapped.
uint16_t mapSDLKey(uint32_t sdlKey);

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
  // Buttons: 0 none (movement), 1 left, 2 right, 3 middle, 4 wheel up, 5 wheel down, n + 6 for a
  // further SDL button n. States: 0 down, 1 up, 2 move.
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
