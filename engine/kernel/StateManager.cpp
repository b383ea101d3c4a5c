#include "engine/kernel/StateManager.h"

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/Task.h"
#include "engine/kernel/Clock.h"
#include "engine/kernel/EventManager.h"

namespace {
ResourceLevelHooks s_levelHooks = {nullptr, nullptr};
GlobalPauseQuery s_pauseQuery = nullptr;

void setResourceLevel(uint32_t level) {
  if (s_levelHooks.setCurrentLevel) s_levelHooks.setCurrentLevel(level);
}
void unloadResourceLevel(uint32_t level) {
  if (s_levelHooks.unloadLevel) s_levelHooks.unloadLevel(level, false);
}
}  // namespace

void setResourceLevelHooks(const ResourceLevelHooks& hooks) { s_levelHooks = hooks; }
void clearResourceLevelHooks() { s_levelHooks = ResourceLevelHooks{nullptr, nullptr}; }

void setGlobalPauseQuery(GlobalPauseQuery query) { s_pauseQuery = query; }
bool isGlobalPauseSet() { return s_pauseQuery && s_pauseQuery(); }

StateManager::StateManager()
    : m_pCurrent(nullptr),
      m_bTransitionPending(false),
      m_bPendingIsPop(false),
      m_bLastPopDeleted(true),
      m_bAutoResourceLevels(true),
      m_bChangingScreen(false),
      m_bReturningWhileRunning(false),
      m_uLastReturnTime(getTimeMilliseconds()),
      m_uReturnUntil(m_uLastReturnTime),
      m_lowestResident(MemoryCore::getResidentBytes()),
      m_freedAtLastReturn(MemoryCore::getFreedBytes()) {
  setPriority(500);
}

StateManager::~StateManager() {
  forgetInstance(this);
  deleteAllStates();
}

void StateManager::leaveApplication() {
  // A copy: a state may change the stack while it keeps its work.
  TavArray<State*> stack;
  for (uint32_t i = 0; i < m_stack.size(); ++i) stack.add(m_stack[i]);
  for (uint32_t i = stack.size(); i-- > 0;) stack[i]->leaveApplication();
}

void StateManager::deleteAllStates() {
  m_pCurrent = nullptr;
  while (m_stack.size() > 0) {
    State* state = m_stack.popBack();
    delete state;
  }
  // States popped for deletion in the last frame would otherwise never be deleted.
  while (m_toDelete.size() > 0) {
    State* state = m_toDelete.popBack();
    delete state;
  }
  // Popped states kept by their owners are not ours to delete.
  m_toKeep.resize(0);
  m_bTransitionPending = false;
  m_bPendingIsPop = false;
  setChangingScreen(false);
  setReturningWhileRunning(false);
}

void StateManager::setChangingScreen(bool changing) { setStretch(m_bChangingScreen, changing); }

void StateManager::setReturningWhileRunning(bool returning) { setStretch(m_bReturningWhileRunning, returning); }

void StateManager::setStretch(bool& open, bool wanted) {
  if (wanted == open) return;
  open = wanted;
  if (wanted) {
    MemoryCore::beginReturningFreedMemory();
  } else {
    MemoryCore::endReturningFreedMemory();
    noteReturned();
  }
}

void StateManager::noteReturned() {
  m_uLastReturnTime = getTimeMilliseconds();
  m_uReturnUntil = m_uLastReturnTime;
  m_lowestResident = MemoryCore::getResidentBytes();
  m_freedAtLastReturn = MemoryCore::getFreedBytes();
  m_bSettled = false;
}

bool StateManager::returnsFreedMemoryThisFrame() {
  const uint32_t now = getTimeMilliseconds();
  const bool growing = static_cast<int32_t>(m_uReturnUntil - now) > 0;  // a stretch opened by growth
  if (!growing && m_bReturningWhileRunning) return false;  // a stretch that has had its frames ends here
  // The periodic one, once something worth handing back has been freed since the last hand-back
  // (until then it stays due, and each frame looks again).
  if (!growing && now - m_uLastReturnTime >= kReturnFreedMemoryEveryMs &&
      MemoryCore::getFreedBytes() - m_freedAtLastReturn >= kReturnWhenFreedBytes)
    return true;
  // Within a stretch opened by growth, m_lowestResident is the level of its last opening: a
  // screen that goes on growing (loading while it runs) keeps the stretch open.
  const size_t resident = MemoryCore::getResidentBytes();
  // Growth counts from the level the process settles at once a hand-back's pages are taken again;
  // what the screen took and freed meanwhile (a picture decoded in its first frames) goes back
  // once it has settled, when it is worth a hand-back.
  if (!growing && !m_bSettled) {
    if (now - m_uLastReturnTime < kGrowthSettleMs) {
      m_lowestResident = resident;
      return false;
    }
    m_bSettled = true;
    if (MemoryCore::getFreedBytes() - m_freedAtLastReturn >= kReturnWhenFreedBytes) return true;
  }
  if (!growing && resident < m_lowestResident) m_lowestResident = resident;
  if (resident > m_lowestResident + kReturnWhenGrownBytes) {
    m_lowestResident = resident;
    m_uReturnUntil = now + kReturnAfterGrowthMs;
    return true;
  }
  return growing;
}

void StateManager::pushState(State* state) {
  if (!state) {
    TAV_ASSERT_MSG(false, "NULL state passed to StateManager::pushState()");
    return;
  }
  if (m_bAutoResourceLevels) {
    setResourceLevel(m_stack.size());
  } else {
    TAV_LOG_AT("WARNING: Resource Loading is Manual. Didn't change resource level");
  }
  setChangingScreen(true);
  if (m_bTransitionPending && !m_bPendingIsPop) {
    TAV_ASSERT_MSG(false, "Double Push! or Pop Push!");
  }
  m_stack.add(state);
  m_bTransitionPending = true;
  m_bPendingIsPop = false;
  state->load();
}

void StateManager::popState(bool deleteState) {
  if (m_stack.size() == 0) {
    TAV_ASSERT_MSG(false, "Out of bounds array access");
    return;
  }
  // The bottom state is never popped: nothing would be left to resume, and the resource
  // level of the new top would wrap below 0.
  if (m_stack.size() == 1) {
    TAV_ASSERT_MSG(false, "Cannot pop the last state on the stack");
    return;
  }
  setChangingScreen(true);
  State* state = m_stack.popBack();
  m_bLastPopDeleted = deleteState;
  if (deleteState) {
    m_toDelete.insertFront(state);
  } else {
    m_toKeep.insertFront(state);
  }
  m_bTransitionPending = true;
  m_bPendingIsPop = true;
}

void StateManager::update(uint32_t dt) {
  // A running screen's stretch runs from an update to the first update that no longer finds it
  // due: its frames' updates and drawing.
  setReturningWhileRunning(!m_bTransitionPending && m_pCurrent && returnsFreedMemoryThisFrame());
  if (!m_bTransitionPending) {
    if (m_pCurrent) m_pCurrent->update(isGlobalPauseSet() ? 0.0f : millisecondsToSeconds(dt));
    return;
  }
  if (m_bPendingIsPop) {
    while (m_toDelete.size() > 0) {
      State* state = m_toDelete.popBack();
      m_pCurrent = state;
      state->suspend(true);
      m_pCurrent = nullptr;
      delete state;
    }
    while (m_toKeep.size() > 0) {
      State* state = m_toKeep.popBack();
      m_pCurrent = state;
      state->suspend(true);
    }
    const uint32_t depth = m_stack.size();
    if (m_bAutoResourceLevels) {
      unloadResourceLevel(depth);
      if (depth > 0) setResourceLevel(depth - 1);
    } else {
      TAV_LOG_AT("WARNING: Resource Loading is Manual. Didn't unload any resources");
    }
    m_pCurrent = depth > 0 ? m_stack[depth - 1] : nullptr;
    if (m_pCurrent) m_pCurrent->resume();
    m_bTransitionPending = false;
    setChangingScreen(false);
    return;
  }
  // A pending push.
  if (m_stack.size() == 0) {
    m_bTransitionPending = false;
    setChangingScreen(false);
    return;
  }
  State* top = m_stack[m_stack.size() - 1];
  if (top->isLoading()) return;
  if (m_pCurrent) m_pCurrent->suspend(false);
  m_pCurrent = top;
  m_pCurrent->enter();
  m_bTransitionPending = false;
  setChangingScreen(false);
}

void initStateModule() {}

void shutdownStateModule() { StateManager::destroyInstance(); }
