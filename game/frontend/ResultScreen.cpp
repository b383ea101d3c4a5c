/*
 * Fills the page's two texts once the XML has built the layers, then turns button events into
 * changes of the state stack. Both buttons end in leave(), which drops this screen together with
 * the one beneath it, while the menu command goes through one hook that all instances share. Each
 * of these ways out ends by sending the shared overlays to 0.
 */
#include "game/frontend/ResultScreen.h"

#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/BackHook.h"
#include "game/framework/GameManager.h"

namespace {

ResultScreen::MainMenuReturn g_mainMenuReturn = nullptr;

void setTextOf(UILayer* layer, const char* id, const TavWString& text) {
  // A missing actor, or one that is not a text actor, gives null here and is skipped.
  if (UIActorText* actor = dynamic_cast<UIActorText*>(layer->findActor(TavWString(id)))) actor->setText(text);
}

}  // namespace

void ResultScreen::setMainMenuReturn(MainMenuReturn hook) { g_mainMenuReturn = hook; }

ResultScreen::ResultScreen() {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
  setLoadingLayerName(TavWString("LoadingLayer"));
}

void ResultScreen::initFromXML(const TavWString& path) {
  GameState::initFromXML(path);
  addLayers();
  UILayerPtr* game = getGameLayer();
  if (!game || !game->m_pLayer) return;
  setTextOf(game->m_pLayer, "title", m_title);
  setTextOf(game->m_pLayer, "body", m_body);
  if (m_pLoadingLayer && m_pLoadingLayer->m_pLayer) {
    if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->moveLayerToTop(m_pLoadingLayer->m_pLayer);
  }
}

void ResultScreen::update(float seconds) {
  GameState::update(seconds);
  // The hook is shared and other screens set it in their own update(), so it is claimed again
  // every frame.
  setBackHook(&ResultScreen::backHandler, this);
}

void ResultScreen::onUIEvent(UIEvent* event) {
  if (event->m_event == "ContinueBtn") {
    leave(false);
  } else if (event->m_event == "RetryBtn") {
    leave(true);
  } else {
    GameState::onUIEvent(event);
  }
}

void ResultScreen::onUICommand(UICommand* command) {
  if (command->m_command == "returnToMainMenu") {
    if (g_mainMenuReturn) g_mainMenuReturn();
    setOverlayFade(0.0f, kOverlayFadeSpeed);
    return;
  }
  GameState::onUICommand(command);
}

void ResultScreen::leave(bool retry) {
  GameManager* manager = GameManager::getInstance();
  manager->setRefreshPending();
  // The scene that pushed this screen lies directly beneath it.
  const TavArray<State*> stack = StateManager::getInstance()->getStateStack();
  // Must be read before the pop below. With a stack of scene and result screen, size 2 gives index
  // 0, the scene; a lone result screen gives 0, and retry then pushes nothing.
  const uint32_t sceneClass = stack.size() >= 2 ? stack[stack.size() - 2]->getClassID() : 0;
  manager->popStates(2);
  if (retry && sceneClass != 0) manager->pushState(sceneClass, TavWString(static_cast<uint16_t>(0xFFFF)), TavWString());
  setOverlayFade(0.0f, kOverlayFadeSpeed);
}
