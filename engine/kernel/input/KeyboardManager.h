#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Manager.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/input/InputEvents.h"

// Queues the key events of the event pump and hands them to the KeyListeners once a frame, in
// its post-update. Tracks the last state of every key and repeats a held key: at once on the
// press, after 500 ms, then every 200 ms. A singleton on the update list (General heap);
// clearInstance forgets the pointer and leaves the object to the list.
class KeyboardManager : public Manager, public UpdatedSingleton<KeyboardManager> {
public:
  TAV_CLASS_NAME(KeyboardManager)

  static constexpr uint32_t kFirstRepeatDelay = 500;
  static constexpr uint32_t kRepeatInterval = 200;

  KeyboardManager();
  ~KeyboardManager() override;

  void queueKeyEvent(const KeyEvent& event);
  // The state last queued for the key (0 pressed, 1 released), 5 for a code above 136.
  uint16_t getKeyState(uint32_t code) const;
  const KeyEvent& getRepeatEvent() const { return m_repeat; }
  uint32_t getQueuedEventCount() const { return m_queue.size(); }
  // Whether a press of the key starts repeats.
  static bool isRepeatable(uint16_t code, uint16_t character);

  void update(uint32_t dt) override;
  void postUpdate() override;
  float getFloatA(int32_t unused) const override;
  float getFloatB(int32_t unused) const override;

  // The packed queue form: bits 0..15 the character, 16..25 the code, 26..31 the state.
  static int32_t packKeyEvent(const KeyEvent& event);
  static KeyEvent unpackKeyEvent(int32_t packed);

private:
  GInt32Array m_queue;
  uint16_t m_keyStates[kKeyCodeCount];
  KeyEvent m_repeat;
  uint32_t m_uRepeatTimeLeft;
};
