#include "game/frontend/ShowScreen.h"

#include "engine/ui/UICommand.h"
#include "game/framework/GameManager.h"
#include "game/frontend/MainMenu.h"

ShowScreen::ShowScreen() {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
  setLoadingLayerName(TavWString("LoadingLayer"));
}

void ShowScreen::initState() {
  GameState::initFromXML(m_xmlPath);
  GameState::addLayers();
}

void ShowScreen::onUICommand(UICommand* command) {
  if (!command || command->m_command != "returnToMainMenu") {
    GameState::onUICommand(command);
    return;
  }
  if (MainMenu* menu = MainMenu::getInstance()) {
    menu->returnToMainMenu();
    return;
  }
  // A screen run without the menu (a scene launched on its own): leave by the given count.
  const int32_t count = command->getParamAsInt();
  if (count <= 0) return;
  GameManager* manager = GameManager::getInstance();
  manager->setRefreshPending();
  manager->popStates(static_cast<uint32_t>(count));
}
