/*
 * Fills a popup from its state XML, then rewrites the placeholder texts in one pass over the
 * loaded layers. That pass runs once per initState, so a game-wide value changed afterwards does
 * not reach a screen already built. Leaving for the main menu is the one command handled here; the
 * others pass on to GameState.
 */
#include "game/frontend/ShowScreen.h"

#include "engine/ui/UIActorText.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/frontend/MainMenu.h"

ShowScreen::ShowScreen() {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
  setLoadingLayerName(TavWString("LoadingLayer"));
}

// showValueTexts comes last because it walks the layers and actors that the two calls before it
// set up.
void ShowScreen::initState() {
  GameState::initFromXML(m_xmlPath);
  GameState::addLayers();
  showValueTexts();
}

void ShowScreen::showValueTexts() {
  GameManager* manager = GameManager::peekInstance();
  if (!manager || !m_pUIManager) return;
  const TavMap<UILayerPtr, TavWString>& table = m_pUIManager->getLayers();
  for (auto* l = table.begin(); l != table.end(); l = table.next(l)) {
    UILayer* layer = l->value.m_pLayer;
    // A layer listed in the XML but not loaded has no actors to fill yet; its placeholders stay as
    // written.
    if (!layer) continue;
    const UILayer::ActorList& actors = layer->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      UIActorText* text = dynamic_cast<UIActorText*>(n->value);
      if (!text) continue;
      const TavWString key = text->getTextKey();
      if (!key.startsWith(TavWString("${")) || key.length() < 3 || key.charAt(key.length() - 1) != '}') continue;
      // The end index drops the closing brace: "${title}" has 8 characters, so substring(2, 7)
      // yields "title".
      const TavWString value = manager->getValue(key.substring(2, static_cast<int32_t>(key.length()) - 1));
      // An unset value shows nothing rather than its name.
      text->setText(value.isEmptyString() ? TavWString("$") : value);
    }
  }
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
  // A missing or non-positive count leaves the screen open. The test also protects the cast below,
  // where -1 would become 4294967295 states to pop.
  if (count <= 0) return;
  GameManager* manager = GameManager::getInstance();
  manager->setRefreshPending();
  manager->popStates(static_cast<uint32_t>(count));
}
