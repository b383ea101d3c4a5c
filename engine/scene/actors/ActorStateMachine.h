#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/scene/actors/ControllerMessage.h"

// What the 3D and the 2D scene actors share: a small integer state machine with a clock, the
// behaviour names the data gives them and the queue of their controller's messages (kept until the
// end of the actor's next update).
// A state set with setState is applied at the next updateState (the hooks run and the clock
// restarts at 0, even for a switch to the current state); -1 means no state.
class ActorStateMachine {
public:
  virtual ~ActorStateMachine() = default;

  // Advances the clock, then applies a pending state.
  virtual void updateState(float dt);
  virtual void onStateChanging(int32_t newState) { (void)newState; }
  virtual void onStateChanged(int32_t oldState) { (void)oldState; }
  // Pending state := state; a later call before the next updateState replaces it.
  virtual void setState(int32_t state) { m_iPendingState = state; }

  int32_t getState() const { return m_iState; }
  int32_t getPendingState() const { return m_iPendingState; }
  bool isStateUnset() const { return m_bStateUnset; }
  void markStateUnset() { m_bStateUnset = true; }
  float getTimeInState() const { return m_fTimeInState; }

  void setBehavior(const char* behavior);
  const char* getBehavior() const { return m_szBehavior.c_str(); }
  void setBehaviorParam(const char* param);
  const char* getBehaviorParam() const { return m_szBehaviorParam.c_str(); }

  uint32_t postMessage(const ControllerMessage& message) { return m_messages.add(message); }
  uint32_t postMessage(int32_t type) { return m_messages.add(ControllerMessage(type)); }
  TavArray<ControllerMessage>& getMessages() { return m_messages; }
  void clearMessages() { m_messages.resize(0); }

protected:
  // The state machine as constructed, the behaviour cleared and the messages gone; the
  // behaviour parameter stays.
  void resetStateMachine();

private:
  bool m_bStateUnset = true;
  TavArray<ControllerMessage> m_messages;
  int32_t m_iState = -1;
  int32_t m_iPendingState = -1;
  float m_fTimeInState = 0.0f;
  TavWStringToChar m_szBehavior{TavWString()};
  TavWStringToChar m_szBehaviorParam{TavWString()};
};
