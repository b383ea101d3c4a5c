#include "game/frontend/GameCompleteAnim.h"

#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/BookEffects.h"

const char* const GameCompleteAnim::kStatePath = "States/Part1GameCompleteAnim.xml";

namespace {

// The progress screen's items that light up, in order.
const char* const kItems[] = {"show7", "show13", "show4", "show3", "show10"};

}  // namespace

void GameCompleteAnim::requestResources() {
  ResourceManager* resources = ResourceManager::getInstance();
  for (const char* package : {"Credits", "SceneEditor/UI/ProgressScreenBg", "SceneEditor/UI/Part1ProgressScreen"}) {
    resources->loadPackage(TavWString(package), false, false);
  }
}

void GameCompleteAnim::initState() {
  m_fOpeningTime = kOpeningTime;
  initFromXML(TavWString(kStatePath));
}

void GameCompleteAnim::showProgressScreen(const TavWString& layerId) {
  GameState::showProgressScreen(layerId);
  UILayerPtr* entry = m_pUIManager->findLayerPtr(TavWString("ItemBlotchAway"));
  UILayer* cover = entry ? entry->m_pLayer : nullptr;
  if (!cover) return;
  cover->setActive(true);
  if (GraphicsManager* g = GraphicsManager::peekInstance()) {
    const TavList<GxLayer*>& list = g->getActiveLayers();
    if (list.find(cover) == list.end()) g->addLayer(cover);
  }
}

void GameCompleteAnim::lightItems() {
  UILayer* progress = m_pPopupLayer ? m_pPopupLayer->m_pLayer : nullptr;
  for (const char* item : kItems) {
    UIActor* actor = progress ? progress->findActor(TavWString(item)) : nullptr;
    if (!actor) continue;
    playUIAnim(actor, m_pUIManager->findAnim(TavWString("anim") + item));
    actor->setBlendMode(GxLayer2D::kBlendAdditive);
  }
  UILayerPtr* entry = m_pUIManager->findLayerPtr(TavWString("ItemBlotchAway"));
  if (UILayer* cover = entry ? entry->m_pLayer : nullptr) {
    addBlotch(*this, cover, kScreenWidth, kScreenHeight, false, kItemBlotchSpeed);
  }
}

void GameCompleteAnim::update(float seconds) {
  float& t = m_fOpeningTime;
  if (t <= 0.0f && !isProgressScreenShown()) {
    Credits::update(seconds);
    return;
  }
  if (t > kProgressScreenAt) {
    t -= seconds;
    if (t <= kProgressScreenAt) showProgressScreen(TavWString("ProgressScreenLayer"));
  } else if (t > 0.0f) {
    t -= seconds;
    if (t <= 0.0f) lightItems();
  }
  GameState::update(seconds);
}

void GameCompleteAnim::onUIEvent(UIEvent* event) {
  if (isProgressScreenShown()) {
    const TavWString& name = event->m_event;
    if (name == "stylusTap" || name == "stylusDown") return;
    if (name == "fadeOutPopup" && event->m_target != getClassName()) return;
  }
  Credits::onUIEvent(event);
}
