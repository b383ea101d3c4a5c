/*
 * Keeps an ordered list of actors, routes events and focus among them and hands drawing to a
 * GxLayer2D it owns. The focused and pressed actors are held as list nodes, with the list's end()
 * meaning none, so whatever erases a node must first reset or re-point them. An event runs the
 * layer's own handlers first; then, if the layer is active, stylus events go by position or press
 * and the others go to the focused actor. Handlers may remove actors, so an actor is looked up in
 * the list again before it is used after one has run.
 */
#include "engine/ui/UILayer.h"

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnimEvent.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UINames.h"

// Members are initialised in declaration order, so m_actors must stay declared before the two
// nodes that take its end(). With no flags set the layer starts neither visible nor active.
UILayer::UILayer()
    : m_focusNode(m_actors.end()), m_pressNode(m_actors.end()), m_pLayer2D(new GxLayer2D()), m_flags(0), m_bAnimEvents(true) {}

UILayer::~UILayer() {
  // Must come before the delete, because clearActors still uses m_pLayer2D.
  clearActors();
  delete m_pLayer2D;
}

// Only writes: with a reading serializer writeXml returns at once.
void UILayer::serialize(Serializer& serializer) { writeXml(serializer); }

void UILayer::reset() {
  clearActors();
  GxLayer::reset();
}

void UILayer::clearActors() {
  m_pLayer2D->reset();
  // Nothing may point at the deleted actors afterwards.
  m_focusNode = m_actors.end();
  m_pressNode = m_actors.end();
  // The member list is emptied before any actor is touched, so a lookup made during removal finds
  // no half-deleted actor. Unlike removeActor, this deletes the actors.
  ActorList actors = m_actors;
  m_actors.clear();
  for (ActorList::Node* n = actors.begin(); n != actors.end(); n = n->next) {
    n->value->removeFromLayer();
    delete n->value;
  }
}

bool UILayer::addActor(UIActor* actor, const TavWString& id) {
  if (!actor) return false;
  // A refused actor is not stored and keeps its old id, so the caller still has to deal with it.
  if (findActor(id)) {
    TavWStringToChar text(id);
    logMessage("WARNING: UI: An actor with id =\"%s\" already exists - Skipped", text.c_str());
    return false;
  }
  actor->setId(id);
  m_actors.pushBack(actor);
  actor->setLayer(this);
  return true;
}

bool UILayer::removeActor(UIActor* actor) {
  if (!actor) return false;
  ActorNode* node = m_actors.find(actor);
  if (node == m_actors.end()) return false;
  // The nodes are compared before the erase, while they are still valid. Focus is dropped here
  // without a defocused event.
  if (m_focusNode == node) m_focusNode = m_actors.end();
  if (m_pressNode == node) m_pressNode = m_actors.end();
  m_actors.erase(node);
  // The actor is not deleted. It has already left the list, even if this result is false.
  return actor->removeFromLayer();
}

// Moves by erasing and inserting again, which makes a new node, so focus and press are noted first
// and pointed at it afterwards. With A, B, C, moving C before A gives C, A, B.
void UILayer::moveActorBefore(UIActor* actor, UIActor* reference) {
  if (!actor || actor->getLayer() != this || actor == reference) return;
  ActorNode* node = m_actors.find(actor);
  if (node == m_actors.end()) return;
  const bool focused = m_focusNode == node;
  const bool pressed = m_pressNode == node;
  m_actors.erase(node);
  ActorNode* ref = reference ? m_actors.find(reference) : m_actors.end();
  // A null or unknown reference means the end of the list, and clearing it passes the same meaning
  // to insertIntoLayer.
  if (ref == m_actors.end()) reference = nullptr;
  ActorNode* placed = m_actors.insertBefore(actor, ref);
  if (focused) m_focusNode = placed;
  if (pressed) m_pressNode = placed;
  actor->insertIntoLayer(this, reference);
}

// Only reorders: an actor from outside this layer is not added and gives false. True means the
// actor is in the list, even when nothing moved.
bool UILayer::insertActor(UIActor* actor, UIActor* reference) {
  moveActorBefore(actor, reference);
  return actor && m_actors.find(actor) != m_actors.end();
}

UILayer::ActorNode* UILayer::findActorNode(const TavWString& id) const {
  for (ActorNode* n = m_actors.begin(); n != m_actors.end(); n = n->next) {
    if (n->value->getId() == id) return n;
  }
  return m_actors.end();
}

UIActor* UILayer::findActor(const TavWString& id) const {
  ActorNode* node = findActorNode(id);
  return node == m_actors.end() ? nullptr : node->value;
}

void UILayer::showActor(const TavWString& id) {
  if (UIActor* actor = findActor(id)) actor->setVisible(true);
}

void UILayer::hideActor(const TavWString& id) {
  if (UIActor* actor = findActor(id)) actor->setVisible(false);
}

void UILayer::setActive(bool active) {
  if (!active) {
    m_flags &= static_cast<uint8_t>(~kFlagActive);
    return;
  }
  m_flags |= kFlagActive;
  // Deactivating leaves the focus node alone, so an earlier focus is kept here without new events.
  // Only a layer with no focus looks for a first actor.
  if (m_focusNode == m_actors.end()) focusNext();
  // Drops a press from before, so a later drag or release does not reach that actor.
  m_pressNode = m_actors.end();
}

void UILayer::setVisible(bool visible) {
  if (visible) {
    m_flags |= kFlagVisible;
  } else {
    m_flags &= static_cast<uint8_t>(~kFlagVisible);
  }
}

bool UILayer::canFocus(ActorNode* node) const {
  // Enabled is not asked, so a disabled actor can hold the focus.
  return node != m_actors.end() && node->value->isFocusable() && node->value->isVisible();
}

void UILayer::setFocus(const TavWString& id) { setFocusNode(findActorNode(id)); }

void UILayer::setFocusNode(ActorNode* node) {
  // A target that cannot take focus clears it: setFocus with an unknown id leaves no actor
  // focused.
  if (!node || !canFocus(node)) node = m_actors.end();
  if (node == m_focusNode) return;
  UIManager* manager = getUIManager();
  // Sent before m_focusNode changes, as the id comes from the old node. Without a manager the
  // focus moves with no events.
  if (m_focusNode != m_actors.end() && manager) manager->sendEvent(UIEvent(UINames::kDefocused, m_focusNode->value->getId()));
  m_focusNode = node;
  if (node != m_actors.end() && manager) manager->sendEvent(UIEvent(UINames::kFocused, node->value->getId()));
}

void UILayer::walkFocus(bool forward) {
  if (m_actors.isEmpty()) return;
  ActorNode* node = m_focusNode;
  // One step per actor visits each once and comes back to the start. With A, B, C, focus on C and
  // B hidden, forward passes end() and lands on A. If A alone can take focus and has it, the third
  // step meets A again and sends nothing; if none can, the focus stays as it was.
  for (uint32_t i = 0; i < m_actors.size(); ++i) {
    node = forward ? node->next : node->prev;
    if (node == m_actors.end()) node = forward ? node->next : node->prev;  // wrap past the head
    if (canFocus(node)) {
      if (node != m_focusNode) setFocusNode(node);
      return;
    }
  }
}

void UILayer::focusNext() { walkFocus(true); }

void UILayer::focusPrevious() { walkFocus(false); }

UIActor* UILayer::getFocusedActor() const { return m_focusNode == m_actors.end() ? nullptr : m_focusNode->value; }

UIActor* UILayer::getPressedActor() const { return m_pressNode == m_actors.end() ? nullptr : m_pressNode->value; }

bool UILayer::setAttribute(UIAttribute* attribute) {
  if (!attribute) return false;
  // Both names set visibility and neither touches the active flag, so enabled="false" hides the
  // layer.
  if (attribute->m_name == UINames::kVisible || attribute->m_name == UINames::kEnabled) {
    setVisible(attribute->asBool());
    return true;
  }
  return UIObject::setAttribute(attribute);
}

void UILayer::handleUICommand(UICommand* command) {
  UIObject::handleUICommand(command);
  if (!command || command->m_command != UINames::kFocus) return;
  const TavWString param = command->getParam();
  // "next" and "prev" are taken as directions, so an actor with such an id cannot be focused by
  // this command.
  if (param == "next") {
    focusNext();
  } else if (param == "prev") {
    focusPrevious();
  } else {
    setFocus(param);
  }
}

void UILayer::handleUIEvent(UIEvent* event) {
  if (!event) return;
  // Taken before the layer's own handlers run, so if they move the focus, the event still goes to
  // the actor that had it on arrival.
  UIActor* focused = getFocusedActor();
  UIObject::handleUIEvent(event);
  // The layer's own handlers have already run by now, even for an inactive layer; only its actors
  // are cut off.
  if (!isActive()) return;
  const TavWString& name = event->m_event;
  if (name == UINames::kStylusDown) {
    m_pressNode = m_actors.end();
    if (!event->m_pInput) return;
    const TavVector2D point(event->m_pInput->getX(), event->m_pInput->getY());
    // Runs from the last actor to the first, so where actors overlap the later one gets the press.
    for (ActorNode* n = m_actors.last(); n != m_actors.end(); n = n->prev) {
      UIActor* actor = n->value;
      if (!actor->isVisible() || actor->getPickMode() == UIActor::kPickEffect) continue;
      if (!actor->isEnabled()) {
        // A disabled actor with this pick mode swallows the press, so nothing behind it is hit.
        // Other disabled actors let it through.
        if (actor->getPickMode() == UIActor::kPickStatic && actor->isPointInside(point)) return;
        continue;
      }
      if (!actor->isPointInside(point)) continue;
      // Press and focus are set before the actor's handler runs, since that handler may remove the
      // actor and its node.
      m_pressNode = n;
      if (actor->isFocusable()) setFocusNode(n);
      actor->handleUIEvent(event);
      return;
    }
    return;
  }
  if (name == UINames::kStylusDrag) {
    // The point is not tested, so a drag that leaves the actor still reaches it.
    if (UIActor* pressed = getPressedActor()) pressed->handleUIEvent(event);
    return;
  }
  if (name == UINames::kStylusUp) {
    // A release always ends the press; a pressed actor disabled meanwhile hears nothing.
    UIActor* pressed = getPressedActor();
    m_pressNode = m_actors.end();
    if (!pressed || !pressed->isEnabled()) return;
    pressed->handleUIEvent(event);
    // The handler may have removed or deleted the actor.
    if (m_actors.find(pressed) == m_actors.end() || !event->m_pInput) return;
    const TavVector2D point(event->m_pInput->getX(), event->m_pInput->getY());
    if (pressed->isPointInside(point)) {
      // The tap is a copy with its own input record, so the caller's event keeps its name. It
      // follows the release only when the stylus is still inside the actor.
      UIEvent tap(*event);
      tap.m_event = UINames::kStylusTap;
      pressed->handleUIEvent(&tap);
    }
    return;
  }
  if (focused && m_actors.find(focused) != m_actors.end()) focused->handleUIEvent(event);
}

void UILayer::deliverAnimEvents(UIActor* actor) {
  // Copied out first: a handler's "playAnim" replaces (deletes) the animation and its events.
  TavArray<UIEvent> events;
  if (GxAnim2DAttribute* anim = actor->getAnim()) {
    TavList<GxAnim::TriggeredEvent> triggered;
    anim->collectTriggeredEvents(triggered, 255);
    for (auto* n = triggered.begin(); n != triggered.end(); n = n->next) {
      const GxAnimEvent* e = n->value.event;
      // Events without params are skipped because params[0] is read below.
      if (!e || e->getParams().size() == 0 || e->getType() != "event") continue;
      const TavArray<TavWString>& params = e->getParams();
      // The first param names the event and the second its target: "go" alone targets this actor's
      // id, "go" and "door" target door. Either way the event is handed to this actor.
      events.add(UIEvent(params[0], params.size() >= 2 ? params[1] : actor->getId()));
    }
  }
  TavArray<UIActor::TriggeredEvent> own;
  actor->getTriggeredAnimEvents(own, 255);
  for (uint32_t i = 0; i < own.size(); ++i) {
    const GxAnimEvent* e = own[i].event;
    if (!e || e->getParams().size() == 0 || e->getType() != "event") continue;
    const TavArray<TavWString>& params = e->getParams();
    events.add(UIEvent(params[0], params.size() >= 2 ? params[1] : actor->getId()));
  }
  for (uint32_t i = 0; i < events.size(); ++i) {
    // Compares the pointer without following it, so the test works even after a handler has
    // deleted the actor.
    if (m_actors.find(actor) == m_actors.end()) return;
    actor->handleUIEvent(&events[i]);
  }
}

void UILayer::update(float dt) {
  if (!isActive()) return;
  GxLayer::update(dt);
  m_pLayer2D->update(dt);
  // Handlers may remove or delete actors of this layer: walk a snapshot, checking each actor.
  TavArray<UIActor*> actors;
  // An actor added by a handler is not in this snapshot and gets its first update on the next
  // call.
  for (ActorNode* n = m_actors.begin(); n != m_actors.end(); n = n->next) actors.add(n->value);
  for (uint32_t i = 0; i < actors.size(); ++i) {
    UIActor* actor = actors[i];
    if (m_actors.find(actor) == m_actors.end()) continue;
    // Events come before the actor's own update, so what a handler changes already counts in this
    // step.
    if (m_bAnimEvents) deliverAnimEvents(actor);
    if (m_actors.find(actor) == m_actors.end()) continue;
    actor->update(dt);
  }
}

void UILayer::render() {
  // Either flag is enough, so a hidden layer is still drawn while active.
  if (isVisible() || isActive()) m_pLayer2D->render();
}

// Paired with onRemove, as onResumed is with onSuspend: one side acquires the actors' resources,
// the other releases them.
void UILayer::onAdded(GraphicsManager*) {
  for (ActorNode* n = m_actors.begin(); n != m_actors.end(); n = n->next) n->value->acquireResources();
}

void UILayer::onResumed(GraphicsManager*) {
  for (ActorNode* n = m_actors.begin(); n != m_actors.end(); n = n->next) n->value->acquireResources();
}

void UILayer::onRemove(GraphicsManager*) {
  for (ActorNode* n = m_actors.begin(); n != m_actors.end(); n = n->next) n->value->releaseResources();
}

void UILayer::onSuspend(GraphicsManager*) {
  for (ActorNode* n = m_actors.begin(); n != m_actors.end(); n = n->next) n->value->releaseResources();
}

void UILayer::writeXml(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UILayer");
  writeAttributes(serializer);
  // Actors are written in list order, which keeps the order stylusDown searches.
  for (ActorNode* n = m_actors.begin(); n != m_actors.end(); n = n->next) n->value->serialize(serializer);
  serializer.endElement();
}
