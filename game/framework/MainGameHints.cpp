// MainGame: hints, and the flights of found items to their list labels.
//
// A hint ("hintClicked") is refused with a negative click while the list is empty or the last
// hint is still showing; the locket's UI sends "closeHint" when its animation is over, and
// "startGame" and "finishGame" make the hint ready too. Otherwise the locket hears "showHint",
// "firstHint" is stored in the profile and the smoke flies from the hint button to the target:
// the previous target while it is still enabled, else a random enabled actor of the list. When
// no listed actor is enabled (every remaining entry waits for its label to come in) the hint stays
// ready and nothing starts.
#include "engine/core/math/Random.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/MainGame.h"
#include "game/framework/ProfileManager.h"

namespace {

// Ready when the process starts; shared by every scene.
bool g_hintReady = true;

// Random draws before the first enabled actor in list order is taken instead. The draws reach
// every entry and actor, so this only bounds the work of a list that is mostly waiting.
constexpr int kHintDraws = 256;

// A whole index in 0 .. count - 1 from one draw of the game generator.
uint32_t drawHintIndex(uint32_t count) {
  const uint32_t i = static_cast<uint32_t>(gameRandom.range(0.0f, static_cast<float>(count)));
  return i < count ? i : count - 1;
}

}  // namespace

// Flights

float MainGame::startFoundFlight(UIActor* actor, const TavVector2D& to) {
  for (HintEffect& flight : m_foundEffects) {
    if (flight.isActive()) continue;
    return flight.start(hudLayer(), gameLayer(), m_pressPoint, to, HintEffect::kFoundItem, actor) + kLabelWait;
  }
  // Every slot busy: the item keeps its place (already disabled) and its label changes at once.
  return 0.0f;
}

void MainGame::updateFlights(float seconds) {
  for (HintEffect& flight : m_foundEffects) flight.update(seconds, m_pUIManager);
  m_hintEffect.update(seconds, m_pUIManager);
}

void MainGame::hideHintSparkSoon() { m_hintEffect.hideSparkSoon(); }

void MainGame::clearFlights() {
  for (HintEffect& flight : m_foundEffects) flight.clear();
  m_hintEffect.clear();
}

// Hints

bool MainGame::isHintReady() { return g_hintReady; }

void MainGame::setHintReady() { g_hintReady = true; }

UIActor* MainGame::chooseHintTarget() {
  if (m_pHintTarget && m_pHintTarget->isEnabled()) return m_pHintTarget;
  // Draw only when the list holds an enabled actor at all.
  UIActor* first = nullptr;
  for (uint32_t i = 0; i < m_findList.size() && !first; ++i) {
    const ActorCategoryList* actors = m_findList[i]->actors;
    for (auto* n = actors->begin(); n != actors->end(); n = n->next) {
      if (n->value->isEnabled()) {
        first = n->value;
        break;
      }
    }
  }
  if (!first) return nullptr;
  for (int attempt = 0; attempt < kHintDraws; ++attempt) {
    const ActorCategoryList* actors = m_findList[drawHintIndex(m_findList.size())]->actors;
    const uint32_t count = actors->count();
    if (count == 0) continue;
    auto* n = actors->begin();
    for (uint32_t k = drawHintIndex(count); k > 0; --k) n = n->next;
    if (n->value->isEnabled()) return n->value;
  }
  return first;
}

bool MainGame::onHintEvent(const UIEvent& event) {
  if (event.m_event == "closeHint") {
    setHintReady();
    return true;
  }
  if (event.m_event != "hintClicked") return false;
  if (m_findList.isEmpty() || !g_hintReady) {
    setNegativeClick();
    return true;
  }
  UIActor* target = chooseHintTarget();
  if (!target) return true;
  g_hintReady = false;
  if (UILayer* hud = hudLayer()) {
    if (UIActor* locket = hud->findActor(TavWString("lockit"))) {
      UIEvent showHint(TavWString("showHint"), locket->getId());
      locket->handleUIEvent(&showHint);
    }
  }
  m_pHintTarget = target;
  m_pProfileManager->setInt(TavWString("firstHint"), 1);
  m_hintEffect.start(hudLayer(), gameLayer(), TavVector2D(HintEffect::kHintStartX, HintEffect::kHintStartY),
                     target->getUIPosition(), HintEffect::kHint, target);
  return true;
}
