/*
 * Applies a requested state between its two hooks and puts the machine back to its starting values
 * on reset.
 */
#include "engine/scene/actors/ActorStateMachine.h"

void ActorStateMachine::updateState(float dt) {
  m_fTimeInState += dt;
  if (m_iPendingState == -1) return;
  const int32_t old = m_iState;
  onStateChanging(m_iPendingState);
  m_iState = m_iPendingState;
  // Emptied before onStateChanged runs, so a state requested inside that hook waits for the next
  // update instead of being wiped.
  m_iPendingState = -1;
  onStateChanged(old);
  m_bStateUnset = false;
  m_fTimeInState = 0.0f;  // the switching frame's time is not counted in the new state
}

void ActorStateMachine::setBehavior(const char* behavior) { m_szBehavior = TavWStringToChar(TavWString(behavior)); }

void ActorStateMachine::setBehaviorParam(const char* param) {
  m_szBehaviorParam = TavWStringToChar(TavWString(param));
}

void ActorStateMachine::resetStateMachine() {
  m_bStateUnset = true;
  m_iState = -1;
  m_iPendingState = -1;
  m_fTimeInState = 0.0f;
  m_szBehavior = TavWStringToChar(TavWString());
  clearMessages();
}
