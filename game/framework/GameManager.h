#pragma once
// The game's own layer over the engine's StateManager: the registry of the sixteen game screens,
// their deferred pushes and pops, the named screens, the game-wide key/value table and the
// preloading of the folders an XML document names.
//
// Pushes: pushState creates the screen at once (by the hash of its class name, through the class
// factory) and queues it; update hands one queued screen per frame to the StateManager, first in
// first out. Pops: popStates only counts; the next update pops them all at once, and a push
// queued meanwhile is handed over one frame after the StateManager has completed the pops. The
// bottom screen (the root state) is never popped: a request that would reach it is dropped.
//
// Update, once a frame after the StateManager, runs exactly one of: apply the pending pops; clear
// the "pops applied" mark once the StateManager is done (queueing the next screen by name, if
// one was set); queue the next screen by name; hand over one queued screen (hiding every named
// screen but the one that stays beneath); reload the current screen; refresh it.
//
// Below names: "belowstate" keeps the current screen visible under the new one, the name of a
// registered screen keeps that one, anything else (U+FFFF by convention) keeps none.
//
// A Manager and a lazily created singleton. It is not put on the update list by getInstance: the
// root state adds it to the EventManager, which from then on owns it. Main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/object/Manager.h"
#include "engine/core/object/Singleton.h"
#include "engine/core/text/TavWString.h"
#include "engine/kernel/input/InputEvents.h"

class GameState;

class GameManager : public Manager, public TavSingleton<GameManager> {
public:
  TAV_CLASS_NAME(GameManager)

  // Ends the manager wherever it is held: the update list drops it (it goes when the last
  // reference does), or it is deleted at once when nothing holds it.
  static void destroyInstance();

  // The below name that keeps the current screen visible beneath a new one.
  static const char* const kBelowCurrent;
  // The name under which no screen registers (the root state's).
  static const char* const kRootStateName;

  ~GameManager() override;

  // Creates the screen of that class (a class-name hash) and queues it; null for class ID 0.
  // An unknown class, or one that is not a game screen, is reported ("State not available to
  // push") and nothing is queued.
  GameState* pushState(uint32_t classID, TavWString belowName, const TavWString& parameters);
  // Requests count pops, applied in the next update. More pops than screens is reported ("number
  // of pops is too large"); a request that would pop the bottom screen is dropped silently.
  void popStates(uint32_t count);
  // A "ShowScreen" popup with the given state XML.
  GameState* showScreen(const TavWString& xmlPath, const TavWString& belowName);

  // The topmost screen of the stack with that class ID (or class name), or null.
  GameState* findStateByClassID(uint32_t classID) const;
  GameState* findStateByName(const TavWString& className) const;

  // The game-wide key/value table. An empty value removes the key.
  void setValue(const TavWString& key, const TavWString& value);
  // "key=value" (the value may hold further "="); "key=" and "key" remove the key.
  void setKeyValue(const TavWString& text);
  void removeValue(const TavWString& key);
  TavWString getValue(const TavWString& key) const;  // empty when absent
  const TavMap<TavWString, TavWString>& getValues() const { return m_values; }

  // Loads, as packages, the folders named by the attributes of a loaded XML resource: a value
  // holding "/" names a folder itself when it has no file extension, else the folder before its
  // last "/". Values without "/", with an empty folder part, or naming a folder outside the data
  // roots are skipped.
  void preloadXmlResources(const TavWString& path);

  // Named screens. "rootstate" is refused; a name replaces the screen it held; an empty name
  // keeps the screen in the unnamed list (and answers false).
  bool registerState(const TavWString& name, GameState* state);
  // Removes the entry of that name, whichever screen holds it (an empty name: the screen from the
  // unnamed list); true when there was one.
  bool unregisterState(const TavWString& name, GameState* state);
  // setLayersVisible on every named screen.
  void setAllStatesVisible(bool visible);
  GameState* findNamedState(const TavWString& name) const;
  uint32_t getNamedStateCount() const { return m_namedStates.count(); }
  uint32_t getUnnamedStateCount() const { return m_unnamedStates.size(); }

  void setRefreshPending() { m_bRefreshPending = true; }
  bool isRefreshPending() const { return m_bRefreshPending; }
  void clearRefreshPending() { m_bRefreshPending = false; }
  void setReloadPending() { m_bReloadPending = true; }
  bool isReloadPending() const { return m_bReloadPending; }
  void clearReloadPending() { m_bReloadPending = false; }

  void setLastStylusEvent(const StylusEvent& event) { m_lastStylusEvent = event; }
  const StylusEvent& getLastStylusEvent() const { return m_lastStylusEvent; }

  uint32_t getQueuedStateCount() const { return m_pushQueue.size(); }
  int32_t getPendingPopCount() const { return m_iPendingPops; }
  // A screen class to push by name once the pending pops have completed.
  void setNextStateName(const TavWString& className) { m_nextStateName = className; }
  const TavWString& getNextStateName() const { return m_nextStateName; }

  // One frame; the time is not used.
  void update(uint32_t dt) override;

private:
  friend class TavSingleton<GameManager>;
  GameManager();

  void queueNextStateByName();
  void pushQueuedState();

  TavArray<GameState*> m_pushQueue;         // new ones at index 0; the last goes first
  int32_t m_iPendingPops;
  bool m_bRefreshPending;
  bool m_bReloadPending;
  bool m_bPopsApplied;                      // pops handed over, the StateManager not done yet
  TavWString m_nextStateName;
  TavMap<GameState*, TavWString> m_namedStates;
  TavArray<GameState*> m_unnamedStates;
  TavMap<TavWString, GameState*> m_belowStates;  // screen -> what stays visible beneath it
  TavMap<TavWString, TavWString> m_values;
  StylusEvent m_lastStylusEvent;
};

// The game's global pause: while it is set, the current screen's update gets 0 seconds. The
// game manager installs the StateManager's query when it is created.
void setGlobalPause(bool paused);
bool isGlobalPause();

// The sixteen screen classes with the class factory, by the hash of their names (GameStates.cpp).
void registerGameStates();
void unregisterGameStates();
// The class name of the index-th screen registerGameStates registers (null past the last one, or
// while they are not registered), for the tools that follow the game's screens.
const char* gameStateName(size_t index);
