/*
 * Turns player input into UI events for the loaded layers and routes queued events and commands to
 * layers, actors and listeners. Input and delivery are separate steps: onInputEvent sends the
 * events, and processCommandEvents decides on each call whether the queue may be handed out. A
 * single countdown in this file, shared by all instances, holds delivery back while the screen is
 * busy and for a few calls afterwards. deliverItem then picks the receivers of one item.
 */
#include "game/framework/GameUIManager.h"

#include "engine/core/containers/Array.h"
#include "engine/kernel/StateManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UINames.h"
#include "game/framework/GameState.h"

namespace {

// Delivery is open once this is negative. From 1, the first idle call counts to 0 and still waits;
// the second reaches -1 and delivers.
int32_t g_iDeliveryHold = 1;

// A screen change is pending, or the current screen runs a buffered effect.
bool isScreenBusy() {
  StateManager* states = StateManager::peekInstance();
  if (!states) return false;
  if (states->isTransitionPending()) return true;
  // A current state that is not a GameState casts to null and counts as not busy.
  const GameState* current = dynamic_cast<const GameState*>(states->getCurrentState());
  return current && current->hasRunningEffects();
}

}  // namespace

int32_t GameUIManager::getDeliveryHold() { return g_iDeliveryHold; }
void GameUIManager::setDeliveryHold(int32_t hold) { g_iDeliveryHold = hold; }

void GameUIManager::setActiveLayer(const TavWString&) {}

// Layer ids win over actor ids. A layer entry without a loaded layer falls through to the actor
// search, where the first match in layer order is returned.
UIObject* GameUIManager::findUIObject(const TavWString& id) {
  if (UILayerPtr* entry = findLayerPtr(id)) {
    if (entry->m_pLayer) return entry->m_pLayer;
  }
  const auto& layers = getLayers();
  for (auto* n = layers.begin(); n != layers.end(); n = layers.next(n)) {
    if (!n->value.m_pLayer) continue;
    if (UIActor* actor = n->value.m_pLayer->findActor(id)) return actor;
  }
  return nullptr;
}

const TavWString* GameUIManager::inputEventName(const PCInputEvent& event) const {
  switch (event.getType()) {
    case PCInputEvent::KeyRepeat:  // a typed character
      return &UINames::kButtonCodePress;
    case PCInputEvent::StylusUp:
      // A release of another button than the left one makes no event.
      return event.getCode() == kButtonLeft ? &UINames::kStylusUp : nullptr;
    default:
      return UIManager::inputEventName(event);
  }
}

void GameUIManager::onInputEvent(PCInputEvent event) {
  // Input this early is dropped before recordInput sees it, not queued for later.
  if (getUpdateCount() < 10) return;
  const TavWString* name = recordInput(event);
  if (!name) return;
  const auto& layers = getLayers();
  for (auto* n = layers.begin(); n != layers.end(); n = layers.next(n)) {
    // Only loading is tested here; deliverItem tests activity, so a layer's state at delivery
    // decides whether it handles the event.
    if (n->value.isLoaded()) sendEvent(UIEvent(*name, n->value.m_id, &m_lastInput));
  }
}

void GameUIManager::processCommandEvents() {
  if (isScreenBusy()) {
    // Each busy call starts the count again at 3. The idle calls after it give 2, 1, 0 and then
    // -1, so the fourth one delivers.
    g_iDeliveryHold = kHoldAfterChange;
    return;
  }
  // Stops at -1, so the count cannot leave its range however long delivery goes on.
  if (g_iDeliveryHold > -1) --g_iDeliveryHold;
  if (g_iDeliveryHold >= 0) return;
  UIManager::processCommandEvents();
}

void GameUIManager::deliverItem(UICommandEvent& item) {
  if (item.m_event.m_event.isEmptyString()) {
    deliverToListeners(item.m_command);
    return;
  }
  const TavWString& target = item.m_event.m_target;
  if (!target.isEmptyString()) {
    // An id that matches a layer entry ends the search even if that layer is unloaded or inactive;
    // actors of the same id are then not tried.
    if (UILayerPtr* entry = findLayerPtr(target)) {
      if (entry->m_pLayer && entry->m_pLayer->isActive()) entry->m_pLayer->handleUIEvent(&item.m_event);
    } else {
      // Every loaded layer's actor of that id; found first, so handlers cannot change the walk.
      TavArray<UIActor*> actors;
      const auto& layers = getLayers();
      for (auto* n = layers.begin(); n != layers.end(); n = layers.next(n)) {
        if (!n->value.m_pLayer) continue;
        if (UIActor* actor = n->value.m_pLayer->findActor(target)) actors.add(actor);
      }
      for (uint32_t i = 0; i < actors.size(); ++i) actors[i]->handleUIEvent(&item.m_event);
    }
  }
  deliverToListeners(item.m_event);
}
