/*
 * Buffers stylus events as they are queued and delivers them to the listeners in arrival order
 * when postUpdate runs, then empties the queue. Two views of a button exist side by side: the live
 * one asks the installed query, the queued one remembers the last Down or Up given to
 * queueStylusEvent, so the two can differ.
 */
#include "engine/kernel/input/StylusManager.h"

#include "engine/core/memory/MemoryCore.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/input/InputListeners.h"

namespace {
MouseButtonQuery s_isButtonDown = nullptr;
MousePositionQuery s_getPosition = nullptr;
}  // namespace

void setMouseStateQueries(MouseButtonQuery isButtonDown, MousePositionQuery getPosition) {
  s_isButtonDown = isButtonDown;
  s_getPosition = getPosition;
}

StylusManager::StylusManager() {
  for (uint16_t& state : m_buttonStates) state = StylusEvent::Up;
}

StylusManager::~StylusManager() {}

void StylusManager::queueStylusEvent(const StylusEvent& event) {
  m_queue.add(event);
  const uint16_t state = event.getState();
  // The range test keeps the write inside m_buttonStates. A Move is queued but leaves the recorded
  // state alone, which changes at queuing time, not at delivery.
  if (event.getButton() < kButtonCount && (state == StylusEvent::Down || state == StylusEvent::Up)) {
    m_buttonStates[event.getButton()] = state;
  }
}

uint16_t StylusManager::getButtonState(uint16_t button) const {
  return (s_isButtonDown && s_isButtonDown(button)) ? StylusEvent::Down : StylusEvent::Up;
}

uint16_t StylusManager::getQueuedButtonState(uint16_t button) const {
  return button < kButtonCount ? m_buttonStates[button] : static_cast<uint16_t>(StylusEvent::Invalid);
}

PointerPosition StylusManager::getPointerPosition() const {
  PointerPosition position = {0, 0, false};
  if (s_getPosition) {
    s_getPosition(&position.x, &position.y);
    position.valid = true;
  }
  return position;
}

void StylusManager::postUpdate() {
  const uint32_t listeners = getListenerCount();
  const uint32_t events = m_queue.size();
  // The pass covers the events present at its start; the live sizes are checked as well because a
  // callback may shrink the queue or the listener list.
  for (uint32_t e = 0; e < events && e < m_queue.size(); ++e) {
    // A copy, since a callback that queues another event may make the array reallocate.
    const StylusEvent event = m_queue[e];
    for (uint32_t i = 0; i < listeners && i < getListenerCount(); ++i) {
      StylusListener* listener = static_cast<StylusListener*>(getListener(i));
      if (!listener) continue;
      switch (event.getState()) {
        case StylusEvent::Move: listener->onStylusMove(event); break;
        case StylusEvent::Up: listener->onStylusUp(event); break;
        case StylusEvent::Down: listener->onStylusDown(event); break;
        default: break;
      }
    }
  }
  m_queue.resize(0);
}

float StylusManager::getFloatA(int32_t) const { return getSecondFloat(); }
float StylusManager::getFloatB(int32_t) const { return 0.0f; }
