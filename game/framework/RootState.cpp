/*
 * Builds the bottom state and hands control to the game's manager. create starts the common module
 * before the first construction, the constructor sets identity, input and display mode, and the
 * stored options follow. initState forwards to initFromXML, which lists the manager with the event
 * manager before pushing the intro screen.
 */
#include "game/framework/RootState.h"

#include <new>

#include "engine/core/object/Assert.h"
#include "engine/files/CommonModule.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ProfileOptions.h"

namespace {
bool g_bCommonModuleStarted = false;
}  // namespace

RootState* RootState::create() {
  if (!g_bCommonModuleStarted) {
    // The flag stays set if the allocation below fails, so a repeated create does not start the
    // module again.
    g_bCommonModuleStarted = true;
    initCommonModule();
  }
  RootState* state = new (std::nothrow) RootState();
  if (!state) return nullptr;
  applyProfileOptions();
  return state;
}

bool RootState::isCommonModuleStarted() { return g_bCommonModuleStarted; }

RootState::RootState() {
  setClassID(hashString("RootState"));
  // The root state never hears input itself.
  m_keyListener.unregisterListener();
  m_stylusListener.unregisterListener();
  m_name = GameManager::kRootStateName;
  // The option is stored as a number: 1 asks for full screen, exactly 0.5 does not.
  requestFullScreen(m_pProfile->getFullscreen() > 0.5f);
}

void RootState::initState() { initFromXML(TavWString("States/empty.xml")); }

void RootState::initFromXML(const TavWString&) {
  GameManager* manager = GameManager::getInstance();
  if (!manager) {
    TAV_ASSERT_MSG(false, "Game manager doesn't exist");
    return;
  }
  // Once: a manager listed twice would be updated twice a frame.
  EventManager* events = EventManager::getInstance();
  if (!events->containsManager(manager)) events->addManager(manager);
  manager->pushState(hashString("IntroScreen"), TavWString(GameManager::kBelowCurrent), TavWString());
}
