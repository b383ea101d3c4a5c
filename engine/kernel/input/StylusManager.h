#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Manager.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/input/InputEvents.h"

// The live mouse state belongs to the application shell, which installs these queries at its
// start-up. Until then every button reads as up and the pointer position as not valid.
using MouseButtonQuery = bool (*)(uint16_t button);
using MousePositionQuery = void (*)(int32_t* x, int32_t* y);
void setMouseStateQueries(MouseButtonQuery isButtonDown, MousePositionQuery getPosition);

struct PointerPosition {
  int32_t x;
  int32_t y;
  bool valid;
};

// Queues the stylus (mouse) events of the event pump and hands them to the StylusListeners once
// a frame, in its post-update. A singleton on the update list (General heap); clearInstance
// forgets the pointer and leaves the object to the list.
class StylusManager : public Manager, public UpdatedSingleton<StylusManager> {
public:
  TAV_CLASS_NAME(StylusManager)

  static constexpr uint16_t kButtonCount = kButtonFirstExtra;

  StylusManager();
  ~StylusManager() override;

  void queueStylusEvent(const StylusEvent& event);
  // 0 while the button is held now, else 1.
  uint16_t getButtonState(uint16_t button) const;
  // The state last queued for a button below 6 (0 down, 1 up).
  uint16_t getQueuedButtonState(uint16_t button) const;
  // The mouse position in window pixels.
  PointerPosition getPointerPosition() const;
  uint32_t getQueuedEventCount() const { return m_queue.size(); }

  void postUpdate() override;
  float getFloatA(int32_t unused) const override;
  float getFloatB(int32_t unused) const override;

private:
  TavArray<StylusEvent> m_queue;
  uint16_t m_buttonStates[kButtonCount];
};
