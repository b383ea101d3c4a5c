/*
 * Puts a timed opening in front of the credits. The update method drives two things side by side:
 * m_fOpeningTime counts down and triggers showProgressScreen and later lightItems as it crosses
 * its marks, while advanceCover moves m_coverStage on as the fades finish. Until the countdown has
 * run out and the popup layer is gone, GameState::update is called in place of Credits::update.
 * The order matters: showProgressScreen hides the cover and the covered actors, and the later
 * steps bring them back.
 */
#include "game/frontend/GameCompleteAnim.h"

#include "engine/files/ResourceManager.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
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

// True once every visible actor of the layer that fades has played its animation to the end.
bool fadedIn(UILayer* layer) {
  // With no layer there is nothing to wait for; returning false here would leave advanceCover
  // waiting for good.
  if (!layer) return true;
  const UILayer::ActorList& actors = layer->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    // Actors marked "covered" are hidden at this point, so their animations do not hold up the
    // cover.
    if (!actor->isVisible() || actor->getAttribute("donotanimate")) continue;
    const GxAnim* anim = actor->getAnim();
    if (anim && anim->getFrame() < anim->getMaxFrame()) return false;
  }
  return true;
}

// Touches only the actors marked "covered"; the others keep the visibility they have.
void setCoveredVisible(UILayer* layer, bool visible) {
  if (!layer) return;
  const UILayer::ActorList& actors = layer->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    if (n->value->getAttribute("covered")) n->value->setVisible(visible);
  }
}

}  // namespace

void GameCompleteAnim::requestResources() {
  ResourceManager* resources = ResourceManager::getInstance();
  for (const char* package : {"Credits", "SceneEditor/UI/ProgressScreenBg", "SceneEditor/UI/Part1ProgressScreen"}) {
    resources->loadPackage(TavWString(package), false, false);
  }
}

void GameCompleteAnim::initState() {
  // The members already start with these values, so the reset matters when the same object is
  // initialised again.
  m_fOpeningTime = kOpeningTime;
  m_coverStage = kCoverNone;
  initFromXML(TavWString(kStatePath));
}

void GameCompleteAnim::addLayers() {
  Credits::addLayers();
  // The screen fades in before the progress screen comes up: the book would show for those
  // frames. It comes back when the progress screen fades out (or, once the credits roll, at
  // once).
  if (m_fOpeningTime > 0.0f || isProgressScreenShown()) setBookVisible(false);
}

// Looks the layer up by name on each call instead of keeping a pointer, and gives null when it is
// not registered.
UILayer* GameCompleteAnim::coverLayer() const {
  UILayerPtr* entry = m_pUIManager ? m_pUIManager->findLayerPtr(TavWString("ItemBlotchAway")) : nullptr;
  return entry ? entry->m_pLayer : nullptr;
}

void GameCompleteAnim::setBookVisible(bool visible) {
  if (UILayer* book = m_pGameLayer ? m_pGameLayer->m_pLayer : nullptr) book->setVisible(visible);
}

void GameCompleteAnim::showProgressScreen(const TavWString& layerId) {
  // The book below would show through the fading screen, its closing button across "Continue";
  // the cover waits for the screen below it to be opaque. Both are hidden first: loading the
  // screen's pictures draws frames.
  setBookVisible(false);
  UILayer* cover = coverLayer();
  if (cover) {
    cover->setActive(false);
    cover->setVisible(false);
  }
  GameState::showProgressScreen(layerId);
  setBookVisible(false);
  setCoveredVisible(m_pPopupLayer ? m_pPopupLayer->m_pLayer : nullptr, false);
  // Set even when there is no cover: advanceCover then still has to reveal the covered actors.
  m_coverStage = kCoverWaitsForScreen;
  if (!cover) return;
  if (GraphicsManager* g = GraphicsManager::peekInstance()) {
    const TavList<GxLayer*>& list = g->getActiveLayers();
    // The cover may already be in the active list, and it must not be added twice.
    if (list.find(cover) == list.end()) g->addLayer(cover);
  }
}

void GameCompleteAnim::setCoverOpacity(float opacity) {
  m_fCoverOpacity = opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
  UILayer* cover = coverLayer();
  if (!cover) return;
  const UILayer::ActorList& actors = cover->getActorList();
  uint32_t i = 0;
  for (auto* n = actors.begin(); n != actors.end() && i < m_coverAlphas.size(); n = actors.next(n), ++i) {
    // Scales the stored alpha, not the current one, so repeated calls do not compound. The 0.5
    // rounds to nearest: an alpha of 255 at opacity 0.5 gives 128.
    n->value->setAlpha(static_cast<uint8_t>(m_coverAlphas[i] * m_fCoverOpacity + 0.5f));
  }
}

void GameCompleteAnim::advanceCover(float seconds) {
  UILayer* progress = m_pPopupLayer ? m_pPopupLayer->m_pLayer : nullptr;
  if (m_coverStage == kCoverWaitsForScreen && fadedIn(progress)) {
    UILayer* cover = coverLayer();
    if (!cover) {
      showCovered();
      return;
    }
    m_coverAlphas.clear();
    const UILayer::ActorList& actors = cover->getActorList();
    // The actors' own alphas must be read before setCoverOpacity(0) overwrites them.
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) m_coverAlphas.add(n->value->getColor().a);
    setCoverOpacity(0.0f);
    cover->setActive(true);
    cover->setVisible(true);
    m_coverStage = kCoverFadingIn;
  } else if (m_coverStage == kCoverFadingIn) {
    // Steps of 0.1 seconds add 0.4 each: 0.4, 0.8, then 1.2, which is clamped to 1 and ends the
    // fade.
    setCoverOpacity(m_fCoverOpacity + seconds / kCoverFadeSeconds);
    if (m_fCoverOpacity >= 1.0f) showCovered();
  }
}

void GameCompleteAnim::showCovered() {
  setCoveredVisible(m_pPopupLayer ? m_pPopupLayer->m_pLayer : nullptr, true);
  m_coverStage = kCoverOpaque;
}

void GameCompleteAnim::lightItems() {
  // Whatever the fades have reached, the items are there to light.
  if (m_coverStage == kCoverFadingIn) setCoverOpacity(1.0f);
  if (UILayer* cover = coverLayer()) {
    cover->setActive(true);
    cover->setVisible(true);
  }
  // Also sets the stage to kCoverOpaque, which keeps update from calling advanceCover afterwards.
  showCovered();
  UILayer* progress = m_pPopupLayer ? m_pPopupLayer->m_pLayer : nullptr;
  for (const char* item : kItems) {
    UIActor* actor = progress ? progress->findActor(TavWString(item)) : nullptr;
    if (!actor) continue;
    // Each item's animation is found by its name with "anim" in front: "show7" plays "animshow7".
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
    if (m_pGameLayer && m_pGameLayer->m_pLayer && !m_pGameLayer->m_pLayer->isVisible()) setBookVisible(true);
    Credits::update(seconds);
    return;
  }
  // With frames of 0.02 seconds the timer reads 5.98, 5.96, 5.94, so the third frame brings the
  // progress screen up. The crossing happens once because t only falls.
  if (t > kProgressScreenAt) {
    t -= seconds;
    if (t <= kProgressScreenAt) showProgressScreen(TavWString("ProgressScreenLayer"));
  } else if (t > 0.0f) {
    t -= seconds;
    if (t <= 0.0f) lightItems();
  }
  if (m_coverStage != kCoverNone && m_coverStage != kCoverOpaque) advanceCover(seconds);
  GameState::update(seconds);
}

// Filters events only while the progress screen is up; at other times they all go straight to
// Credits.
void GameCompleteAnim::onUIEvent(UIEvent* event) {
  if (isProgressScreenShown()) {
    const TavWString& name = event->m_event;
    if (name == "stylusTap" || name == "stylusDown") return;
    if (name == "fadeOutPopup" && event->m_target != getClassName()) return;
    // The book comes back under the screen as it fades out.
    if (name == "fadeOutPopup") setBookVisible(true);
  }
  Credits::onUIEvent(event);
}
