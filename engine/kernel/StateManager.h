#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Manager.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/State.h"

// Resource levels follow the stack depth: a pushed state loads at the level of its position
// and a pop unloads the levels above the new depth. The resource layer installs these at its
// start-up; until then levels are not tracked.
struct ResourceLevelHooks {
  void (*setCurrentLevel)(uint32_t level);
  void (*unloadLevel)(uint32_t level, bool imagesOnly);
};
void setResourceLevelHooks(const ResourceLevelHooks& hooks);
void clearResourceLevelHooks();

// The game's global pause: while the installed query answers true, the current state's update
// gets 0 seconds (its frame still runs). The game framework owns the flag and installs the query
// at its start-up; without one nothing is paused.
using GlobalPauseQuery = bool (*)();
void setGlobalPauseQuery(GlobalPauseQuery query);  // null: never paused
bool isGlobalPauseSet();

// The stack of states. Pushes and pops are requested at any time and completed in the next
// update, so a state never disappears in the middle of its own update. The update list holds
// the singleton: destroyInstance deletes it at once unless a frame walk in progress still holds
// it (it then goes when the walk ends).
class StateManager : public Manager, public UpdatedSingleton<StateManager, kHeapCurrent> {
public:
  TAV_CLASS_NAME(StateManager)

  StateManager();
  // Deletes the states still on the stack (top first, without suspend) and the states popped
  // for deletion whose pop has not completed yet.
  ~StateManager() override;

  // Deletes every state on the stack, top first and without suspend, then the states popped for
  // deletion whose pop has not completed; the manager is left with no states and no transition.
  void deleteAllStates();
  // Tells every state on the stack, from the current one down, that the application is ending
  // (State::leaveApplication).
  void leaveApplication();

  void pushState(State* state);
  void popState(bool deleteState);

  State* getCurrentState() const { return m_pCurrent; }
  uint32_t getStateCount() const { return m_stack.size(); }
  const TavArray<State*>& getStateStack() const { return m_stack; }
  bool isTransitionPending() const { return m_bTransitionPending; }
  void setAutoResourceLevels(bool automatic) { m_bAutoResourceLevels = automatic; }
  bool getAutoResourceLevels() const { return m_bAutoResourceLevels; }

  void update(uint32_t dt) override;

  // How often a running screen hands back what it has freed: one frame 25 s or more after the
  // last hand-back (of the engine's clock) is a stretch of returning freed memory at once, the
  // first such frame once the engine has freed kReturnWhenFreedBytes since the last hand-back in
  // blocks that a hand-back can give back (MemoryCore::getFreedBytes); a screen that frees less
  // never has one. Measured on the sample game: the idle menu and the idle hidden-object scene
  // free no such block for minutes (their 0.3-2.5 MB of small blocks every 5 s are taken again),
  // and a hand-back costs them 850-1,000 fresh pages (3.3-3.9 MB) as the GL driver takes its
  // buffers again, so one that gives back less than that does not pay for itself.
  static constexpr uint32_t kReturnFreedMemoryEveryMs = 25000;
  static constexpr size_t kReturnWhenFreedBytes = size_t(4) << 20;
  // Sooner when the process grows: once its resident memory is this much above the lowest it has
  // been since the last hand-back, the frames of the next kReturnAfterGrowthMs are such a stretch.
  static constexpr size_t kReturnWhenGrownBytes = size_t(4) << 20;
  static constexpr uint32_t kReturnAfterGrowthMs = 2000;
  // The first frames after a hand-back take again what the screen uses at every frame, the GL
  // driver's buffers above all, and that is no growth: it counts from the level the process has
  // this long after a hand-back's end. On the sample's hidden-object scene at 1920x1080 the
  // process took 3.5 MB again in the first 3 s after the change of screen and 1 MB in the next
  // 40; counted from the change's end, a stretch opened 11 s in and cost 13,700 fresh pages in
  // its 2 s, as the driver took its frame buffers anew at every frame (windowed, one opened in
  // the first second: 24,000). Once settled, a screen that has freed kReturnWhenFreedBytes
  // since the hand-back has one frame that hands them back, as the periodic one does.
  static constexpr uint32_t kGrowthSettleMs = 3000;

private:
  // A change of screen runs from a push or pop until it completes (the screen left unloaded, the
  // next one loaded and entered): meanwhile memory freed goes back to the system at once, as its
  // end hands back what is still held (MemoryCore::beginReturningFreedMemory). While a screen runs
  // the allocator keeps what is freed for it to take again, and once kReturnFreedMemoryEveryMs
  // have passed since the last hand-back (a change of screen's end or the last of these) and the
  // engine has freed kReturnWhenFreedBytes since then, one frame, from the update that finds it
  // due to the next update, is such a stretch as well, so that what a screen frees while it runs
  // goes back within half a minute, and a screen that frees nothing worth it is left alone. A screen that
  // grows meanwhile (a picture decoded and handed to the driver, a buffer taken for a moment) is
  // not left holding it that long: from the update that finds the resident memory
  // kReturnWhenGrownBytes above its lowest since it settled after the last hand-back
  // (kGrowthSettleMs), the updates of the next kReturnAfterGrowthMs are one stretch, its start
  // handing back what was freed so far and what is freed within it going back at once; each
  // further growth by as much within it (a screen loading while it runs) moves its end on, so
  // that what the load places is placed in fresh memory, as in a change of screen.
  void setChangingScreen(bool changing);
  void setReturningWhileRunning(bool returning);
  // Opens or closes one of the two kinds of stretch (open is its flag); the end of either is a
  // hand-back's end.
  void setStretch(bool& open, bool wanted);
  // Whether the running screen's frame that starts now is a stretch of returning freed memory.
  bool returnsFreedMemoryThisFrame();
  // The end of any hand-back: the next periodic one counts from now, and growth from here.
  void noteReturned();

  State* m_pCurrent;
  TavArray<State*> m_stack;
  TavArray<State*> m_toDelete;
  TavArray<State*> m_toKeep;
  bool m_bTransitionPending;
  bool m_bPendingIsPop;
  bool m_bLastPopDeleted;
  bool m_bAutoResourceLevels;
  bool m_bChangingScreen;
  bool m_bReturningWhileRunning;
  uint32_t m_uLastReturnTime;  // getTimeMilliseconds() at the end of the last hand-back
  uint32_t m_uReturnUntil;     // the end of a stretch opened by growth (m_uLastReturnTime without one)
  size_t m_lowestResident;     // the lowest resident bytes since the last hand-back (within a
                               // stretch opened by growth: the level of its last opening)
  size_t m_freedAtLastReturn;  // MemoryCore::getFreedBytes() at the end of the last hand-back
  bool m_bSettled = false;     // kGrowthSettleMs have passed since the last hand-back's end
};

// The state module's start-up and shut-down: the manager comes into being through its accessor.
void initStateModule();
void shutdownStateModule();
