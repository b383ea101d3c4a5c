/*
 * Buffers key events as packed integers and delivers them to the listeners in postUpdate, while
 * update times the repeats of a held key. queueKeyEvent records the key state at once, so
 * getKeyState can be ahead of what listeners have heard. m_repeat links the two frame steps: a
 * press delivered in postUpdate arms it, update fires it, and the release of that key disarms it.
 */
#include "engine/kernel/input/KeyboardManager.h"

#include "engine/core/memory/MemoryCore.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/input/InputListeners.h"

KeyboardManager::KeyboardManager() : m_uRepeatTimeLeft(0) {
  // Needed because Pressed is 0, so a zeroed table would show every key as held.
  for (uint16_t& state : m_keyStates) state = KeyEvent::Released;
  // The code kKeyNone marks that no key is repeating.
  m_repeat = KeyEvent(kKeyNone, KeyEvent::Pressed, 0);
}

KeyboardManager::~KeyboardManager() {}

int32_t KeyboardManager::packKeyEvent(const KeyEvent& e) {
  // Key 52 pressed with character 97 packs to 52 * 65536 + 97 = 3407969. Codes must fit in 10 bits
  // and states in 6, or the masks cut them.
  const uint32_t packed = static_cast<uint32_t>(e.getCharacter()) | ((static_cast<uint32_t>(e.getCode()) & 0x3FFu) << 16) |
                          ((static_cast<uint32_t>(e.getState()) & 0x3Fu) << 26);
  return static_cast<int32_t>(packed);
}

KeyEvent KeyboardManager::unpackKeyEvent(int32_t value) {
  const uint32_t packed = static_cast<uint32_t>(value);
  return KeyEvent(static_cast<uint16_t>((packed >> 16) & 0x3FFu), static_cast<uint16_t>(packed >> 26),
                  static_cast<uint16_t>(packed & 0xFFFFu));
}

void KeyboardManager::queueKeyEvent(const KeyEvent& event) {
  m_queue.add(packKeyEvent(event));
  // Codes outside the table are still queued for the listeners, but their state is not tracked.
  if (event.getCode() < kKeyCodeCount) m_keyStates[event.getCode()] = event.getState();
}

uint16_t KeyboardManager::getKeyState(uint32_t code) const {
  return code < kKeyCodeCount ? m_keyStates[code] : static_cast<uint16_t>(KeyEvent::Invalid);
}

bool KeyboardManager::isRepeatable(uint16_t code, uint16_t character) {
  switch (code) {
    case kKeySelect:
    case kKeySoftLeft:
    case kKeySoftRight:
    case kKeyPause:
      return false;
    case kKeyPad5:  // with num lock off the middle keypad key types nothing
      return character != 0;
    default:
      break;
  }
  // Both range tests depend on the order of the KeyCode enum; a key inserted within a range stops
  // repeating too.
  if (code >= kKeyNumLock && code <= kKeyMode) return false;  // locks and modifiers
  if (code >= kKeyPrint && code <= kKeyMenu) return false;    // print, sysreq, break, menu
  return true;
}

void KeyboardManager::update(uint32_t dt) {
  if (m_repeat.getCode() == kKeyNone || m_uRepeatTimeLeft >= dt) {
    // With no key repeating the counter may wrap below zero, which does no harm because arming a
    // repeat sets it afresh.
    m_uRepeatTimeLeft -= dt;
    return;
  }
  for (uint32_t i = 0; i < getListenerCount(); ++i) {
    KeyListener* listener = static_cast<KeyListener*>(getListener(i));
    if (listener) listener->onKeyRepeat(m_repeat);
  }
  // The overshoot is not carried over, and one update fires at most one repeat. At 16 ms a frame,
  // the 500 ms delay runs out on the 32nd update.
  m_uRepeatTimeLeft = kRepeatInterval;
}

void KeyboardManager::postUpdate() {
  const uint32_t listeners = getListenerCount();
  const uint32_t events = m_queue.size();
  // Handlers may change the queue or the listener list, so both loops check the live size as well
  // as the count taken at the start.
  for (uint32_t e = 0; e < events && e < m_queue.size(); ++e) {
    const KeyEvent event = unpackKeyEvent(m_queue[e]);
    for (uint32_t i = 0; i < listeners && i < getListenerCount(); ++i) {
      KeyListener* listener = static_cast<KeyListener*>(getListener(i));
      if (!listener) continue;
      if (event.getState() == KeyEvent::Released) {
        // Releasing some other key leaves the repeat running: after pressing A, then B, letting go
        // of A keeps B repeating.
        if (event.getCode() == m_repeat.getCode()) m_repeat = KeyEvent(kKeyNone, KeyEvent::Pressed, 0);
        listener->onKeyUp(event);
      } else if (event.getState() == KeyEvent::Pressed) {
        listener->onKeyDown(event);
        // A key that does not repeat leaves m_repeat alone, so pressing shift does not stop a
        // letter already held.
        if (isRepeatable(event.getCode(), event.getCharacter())) {
          m_repeat = KeyEvent(event.getCode(), KeyEvent::Repeat, event.getCharacter());
          // A listener removed by its own key-down gets no repeat.
          if (getListener(i)) listener->onKeyRepeat(m_repeat);
          m_uRepeatTimeLeft = kFirstRepeatDelay;
        }
      }
    }
  }
  m_queue.resize(0);
}

float KeyboardManager::getFloatA(int32_t) const { return getSecondFloat(); }
float KeyboardManager::getFloatB(int32_t) const { return 0.0f; }
