/*
 * Keeps a listener list whose changes go through a queue: addListener and removeListener record
 * actions, and updateListenerList compacts the list and replays them. A new listener is therefore
 * not visible until the next refresh, while a removed one drops out of walks at once. The queue's
 * lock guards each append and the replay.
 */
#include "engine/core/object/Manager.h"

#include "engine/core/object/Assert.h"

namespace {
constexpr uint32_t kReservedEntries = 32;

uint32_t findEntry(const TavArray<void*>& list, void* listener) { return list.find(listener); }
}  // namespace

Manager::Manager() : m_listeners(kReservedEntries), m_fTimeScale(1.0f), m_actions(kReservedEntries) {
  m_listeners.resize(0);
  m_actions.resize(0);
}

Manager::~Manager() {}

void Manager::addListener(void* listener) {
  if (!m_actions.lock(this)) {
    TAV_ASSERT_MSG(false, "Call to addListener while listener action list is locked");
    return;
  }
  m_actions.add(ListenerAction{true, listener});
  m_actions.unlock(this);
}

void Manager::removeListener(void* listener) {
  if (!m_actions.lock(this)) {
    TAV_ASSERT_MSG(false, "Call to removeListener while listener action list is locked");
  } else {
    m_actions.add(ListenerAction{false, listener});
    m_actions.unlock(this);
  }
  // Blank the entry at once: a walk in progress keeps its indices and skips it.
  uint32_t index = findEntry(m_listeners, listener);
  if (index != TavArray<void*>::invalidIndex) m_listeners[index] = nullptr;
}

void Manager::postUpdate() {}

float Manager::getFloatA(int32_t) const { return 0.0f; }
float Manager::getFloatB(int32_t) const { return getFirstFloat(); }

void Manager::updateListenerList() {
  // Compact: drop every blanked entry, keeping the order of the rest.
  uint32_t out = 0;
  for (uint32_t i = 0; i < m_listeners.size(); ++i) {
    void* entry = m_listeners[i];
    if (entry) m_listeners[out++] = entry;
  }
  m_listeners.resize(out);

  // A refused lock returns with the blanks already dropped but the queue untouched, so its actions
  // wait for a later refresh.
  if (!m_actions.lock(this)) {
    TAV_ASSERT_MSG(false, "Call to updateListenerList while listener action list is locked");
    return;
  }
  // Replaying in call order lets a removal cancel an earlier add: after add X and remove X, X was
  // not yet listed and could not be blanked, so the queued removal takes it out here.
  for (uint32_t i = 0; i < m_actions.size(); ++i) {
    const ListenerAction action = m_actions[i];
    uint32_t index = findEntry(m_listeners, action.listener);
    if (action.add) {
      if (action.listener && index == TavArray<void*>::invalidIndex) m_listeners.add(action.listener);
    } else if (index != TavArray<void*>::invalidIndex) {
      m_listeners.remove(index, 1);
    }
  }
  m_actions.resize(0);
  m_actions.unlock(this);
}
