/*
 * Collects requests to open and close screens and applies them to the StateManager from update.
 * pushState creates a screen and queues it with the name of the screen to keep visible beneath it,
 * while popStates only raises a counter; neither touches the stack itself. The table of named
 * screens decides whose layers are hidden or shown when a queued screen goes onto the stack. Apart
 * from that, it holds a table of text values and preloads the resource folders that an XML
 * document mentions.
 */
#include "game/framework/GameManager.h"

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/StateManager.h"
#include "game/framework/GameState.h"
#include "game/framework/UIHelpers.h"

namespace {

bool g_bGlobalPause = false;
bool globalPauseQuery() { return g_bGlobalPause; }

// Yields null for a null pointer or a state that is not a GameState.
GameState* asGameState(State* state) { return dynamic_cast<GameState*>(state); }
GameState* asGameStateObject(TavObject* object) { return dynamic_cast<GameState*>(object); }

// Index of the last "/" of the text, or -1.
int32_t lastSlash(const TavWString& text) {
  // The test reads i before lowering it, so the unsigned index runs from length - 1 down to 0 and
  // an empty text skips the loop. "a/b/c.png" gives 3.
  for (uint32_t i = text.length(); i-- > 0;) {
    if (text.charAt(i) == '/') return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

const char* const GameManager::kBelowCurrent = "belowstate";
const char* const GameManager::kRootStateName = "rootstate";

void setGlobalPause(bool paused) { g_bGlobalPause = paused; }
bool isGlobalPause() { return g_bGlobalPause; }

GameManager::GameManager()
    : m_iPendingPops(0), m_bRefreshPending(false), m_bReloadPending(false), m_bPopsApplied(false) {
  registerGameStates();
  setGlobalPauseQuery(&globalPauseQuery);
}

GameManager::~GameManager() {
  forgetInstance(this);
  // Screens still alive must not call back into a manager that is gone.
  for (auto* n = m_namedStates.begin(); n != m_namedStates.end(); n = m_namedStates.next(n)) n->value->setOrphaned();
  for (uint32_t i = 0; i < m_unnamedStates.size(); ++i) m_unnamedStates[i]->setOrphaned();
  // Screens queued but never handed to the StateManager belong to nobody else.
  while (m_pushQueue.size() > 0) {
    GameState* state = m_pushQueue.popBack();
    state->setOrphaned();
    delete state;
  }
  unregisterGameStates();
  setGlobalPauseQuery(nullptr);
}

void GameManager::destroyInstance() { EventManager::retireInstance(s_pInstance); }

// Pushes and pops

GameState* GameManager::pushState(uint32_t classID, TavWString belowName, const TavWString& parameters) {
  // Class 0 is turned away quietly; an id that yields no GameState also trips the assertion.
  if (classID == 0) return nullptr;
  TavObject* object = FactoryManager::getInstance()->create(classID);
  GameState* state = asGameStateObject(object);
  if (!state) {
    delete object;  // a class of another family, or none
    TAV_ASSERT_MSG(false, "State not available to push");
    return nullptr;
  }
  state->setClassID(classID);
  state->setParameters(parameters);
  // Screens enter at the front and leave through popBack, so they open in the order they were
  // requested: after A and then B, A comes out first.
  m_pushQueue.insertFront(state);
  // A new object can get the address of a deleted one, so an entry left under this pointer is
  // removed before the new name goes in.
  m_belowStates.remove(state);
  m_belowStates.insert(belowName, state);
  return state;
}

void GameManager::popStates(uint32_t count) {
  StateManager* states = StateManager::getInstance();
  const int64_t depth = states->getStateCount();
  // Summed in 64 bits so that a huge count cannot wrap. With depth 3 and one pop pending, a count
  // of 1 is accepted (2), a count of 2 is dropped (3) and a count of 3 asserts (4). A refused
  // request leaves the pending pops as they were.
  const int64_t wanted = static_cast<int64_t>(m_iPendingPops) + count;
  if (depth < wanted) {
    TAV_ASSERT_MSG(false, "number of pops is too large");
    return;
  }
  // Popping the bottom screen too is dropped without a word: the root state stays.
  if (wanted < depth) m_iPendingPops = static_cast<int32_t>(wanted);
}

GameState* GameManager::showScreen(const TavWString& xmlPath, const TavWString& belowName) {
  GameState* state = pushState(hashString("ShowScreen"), belowName, TavWString());
  // The screen is still only queued here, so it has its path before update hands it to the
  // StateManager.
  if (state) state->setXmlPath(xmlPath);
  return state;
}

void GameManager::update(uint32_t) {
  StateManager* states = StateManager::getInstance();
  // The order of the tests is the priority, and a call takes one branch at most. Only the two
  // branches for the next state's name wait for a pending transition; a queued push, a reload and
  // a refresh do not.
  if (m_iPendingPops >= 1) {
    for (; m_iPendingPops > 0; --m_iPendingPops) {
      const TavArray<State*>& stack = states->getStateStack();
      // Read the top and drop its entry before popState, because afterwards the top is no longer
      // this screen.
      if (stack.size() > 0) m_belowStates.remove(asGameState(stack[stack.size() - 1]));
      states->popState(true);
    }
    m_bPopsApplied = true;
  } else if (m_bPopsApplied && !states->isTransitionPending()) {
    m_bPopsApplied = false;
    if (!m_nextStateName.isEmptyString()) queueNextStateByName();
  } else if (!m_nextStateName.isEmptyString() && !states->isTransitionPending()) {
    queueNextStateByName();
  } else if (m_pushQueue.size() > 0) {
    pushQueuedState();
  } else if (m_bReloadPending && states->getCurrentState()) {
    // Cleared before the call, so a request raised during the reload survives for a later update.
    // If the current state is not a GameState, the request is dropped.
    m_bReloadPending = false;
    if (GameState* current = asGameState(states->getCurrentState())) current->reload();
  } else if (m_bRefreshPending && states->getCurrentState()) {
    m_bRefreshPending = false;
    if (GameState* current = asGameState(states->getCurrentState())) current->refresh();
  }
}

void GameManager::queueNextStateByName() {
  const TavWString name = m_nextStateName;
  // Cleared before the push, so a name that cannot be created is tried once and not again on each
  // update.
  m_nextStateName = TavWString();
  pushState(hashWString(name), gameui::belowNothing(), TavWString());
}

void GameManager::pushQueuedState() {
  StateManager* states = StateManager::getInstance();
  // Hiding must come first, or it would undo the showing below. It reaches named screens only.
  setAllStatesVisible(false);
  GameState* state = m_pushQueue.popBack();
  // kBelowCurrent stands for the screen that is current before this push; other text is looked up
  // among the named screens, and an unknown name shows nothing. The entry stays in the map until
  // update pops the screen.
  if (auto* below = m_belowStates.find(state); below != m_belowStates.end()) {
    if (below->value == kBelowCurrent) {
      if (GameState* current = asGameState(states->getCurrentState())) current->setLayersVisible(true);
    } else if (GameState* named = findNamedState(below->value)) {
      named->setLayersVisible(true);
    }
  }
  states->pushState(state);
}

GameState* GameManager::findStateByClassID(uint32_t classID) const {
  StateManager* states = StateManager::peekInstance();
  if (!states) return nullptr;
  const TavArray<State*>& stack = states->getStateStack();
  // Searched from the top, so of several screens of one class the uppermost is returned.
  for (uint32_t i = stack.size(); i-- > 0;) {
    GameState* state = asGameState(stack[i]);
    if (state && state->getClassID() == classID) return state;
  }
  return nullptr;
}

GameState* GameManager::findStateByName(const TavWString& className) const {
  return findStateByClassID(hashWString(className));
}

// Named screens

bool GameManager::registerState(const TavWString& name, GameState* state) {
  // True is answered only when a name was stored: the reserved root name is refused, and a screen
  // without a name goes into the unnamed list once but still answers false.
  if (name == kRootStateName) return false;
  if (name.isEmptyString()) {
    if (state && m_unnamedStates.find(state) == TavArray<GameState*>::invalidIndex) m_unnamedStates.add(state);
    return false;
  }
  // A name has one holder, so the newcomer replaces the former one; a null state just frees the
  // name.
  m_namedStates.remove(name);
  if (!state) return false;
  return m_namedStates.insert(state, name) != m_namedStates.end();
}

bool GameManager::unregisterState(const TavWString& name, GameState* state) {
  if (name == kRootStateName) return false;
  // Given a name, the entry goes whichever screen it holds; the state argument matters only for
  // unnamed screens.
  if (!name.isEmptyString()) return m_namedStates.remove(name);
  const uint32_t index = m_unnamedStates.find(state);
  if (index == TavArray<GameState*>::invalidIndex) return false;
  m_unnamedStates.remove(index);
  return true;
}

void GameManager::setAllStatesVisible(bool visible) {
  for (auto* n = m_namedStates.begin(); n != m_namedStates.end(); n = m_namedStates.next(n)) {
    n->value->setLayersVisible(visible);
  }
}

GameState* GameManager::findNamedState(const TavWString& name) const {
  auto* node = m_namedStates.find(name);
  return node == m_namedStates.end() ? nullptr : node->value;
}

// The key/value table

void GameManager::setValue(const TavWString& key, const TavWString& value) {
  // Empty values are not stored, which lets getValue answer an empty text for a missing key
  // without ambiguity.
  if (value.isEmptyString()) {
    m_values.remove(key);
    return;
  }
  if (auto* node = m_values.find(key); node != m_values.end()) {
    node->value = value;
  } else {
    m_values.insert(value, key);
  }
}

void GameManager::setKeyValue(const TavWString& text) {
  const int32_t equals = text.find(TavWString("="));
  if (equals < 0) {
    m_values.remove(text);
    return;
  }
  // "lives=3" sets "lives" to "3"; "lives=" passes an empty value and so removes the key, as
  // "lives" alone does.
  setValue(text.substring(0, equals), text.substring(equals + 1));
}

void GameManager::removeValue(const TavWString& key) { m_values.remove(key); }

TavWString GameManager::getValue(const TavWString& key) const {
  auto* node = m_values.find(key);
  return node == m_values.end() ? TavWString() : node->value;
}

// Preloading

void GameManager::preloadXmlResources(const TavWString& path) {
  XmlResource* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(path));
  if (!xml || !xml->getDocument()) return;
  // Each element's attributes, then its following siblings, then its children: an explicit
  // stack in place of the recursion, so a long list of siblings cannot exhaust the call stack.
  TavArray<const TiXmlElement*> pending;
  if (const TiXmlElement* root = xml->getDocument()->RootElement()) pending.add(root);
  while (pending.size() > 0) {
    const TiXmlElement* element = pending.popBack();
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      const TavWString value(a->Value());
      const int32_t last = lastSlash(value);
      if (last < 0) continue;
      // With an extension, the part after the last slash counts as a file name: "a/b/c.png" loads
      // "a/b", while "a/b" is taken whole.
      const TavWString folder = getFileExtension(value).isEmptyString() ? value : value.substring(0, last);
      // "/x.png" would name the whole data tree.
      if (folder.isEmptyString()) continue;
      if (!checkDataName(folder, "preload folder")) continue;
      ResourceManager::getInstance()->loadPackage(folder, false, false);
    }
    // The child is pushed before the sibling, so the sibling is popped first: a root R with
    // children A and B, and C inside A, is visited as R, A, B, C.
    if (const TiXmlElement* child = element->FirstChildElement()) pending.add(child);
    if (const TiXmlElement* sibling = element->NextSiblingElement()) pending.add(sibling);
  }
}
