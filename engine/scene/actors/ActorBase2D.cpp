/*
 * Owns a set of 2D graphics actors by name and deletes them on reset or destruction. The per-frame
 * update does nothing but clear the messages, so a controller has to read them before it runs. The
 * animation calls are accepted without effect, and no events are ever reported.
 */
#include "engine/scene/actors/ActorBase2D.h"

#include "engine/core/object/Assert.h"
#include "engine/graphics/actors/GxActor2D.h"

ActorBase2D::ActorBase2D() = default;

ActorBase2D::~ActorBase2D() { reset(); }

void ActorBase2D::reset() {
  m_graphicsActors.deleteAll();
  resetStateMachine();
}

void ActorBase2D::update(float dt) {
  (void)dt;
  clearMessages();
}

void ActorBase2D::addGraphicsActor(GxActor2D* actor, const TavWString& name) {
  if (m_graphicsActors.insert(actor, name) == m_graphicsActors.end()) {
    TAV_LOG_AT("Error inserting GraphicsActor, possible duplicate key value?");
    // Ownership was taken with the call, so a refused actor is deleted here; as nothing is
    // returned, the caller learns of it only from the log or by a lookup.
    delete actor;
  }
}

GxActor2D* ActorBase2D::findGraphicsActor(const TavWString& name) const {
  GraphicsMap::Node* node = m_graphicsActors.find(name);
  return node == m_graphicsActors.end() ? nullptr : node->value;
}

bool ActorBase2D::removeGraphicsActor(GxActor2D* actor) {
  for (GraphicsMap::Node* n = m_graphicsActors.begin(); n != m_graphicsActors.end(); n = m_graphicsActors.next(n)) {
    if (n->value == actor) return m_graphicsActors.erase(n);
  }
  return false;
}

bool ActorBase2D::removeGraphicsActor(const TavWString& name) { return m_graphicsActors.remove(name); }

bool ActorBase2D::getTriggeredEvents(TavList<GxAnim::TriggeredEvent>& out, uint8_t mask) const {
  (void)out;
  (void)mask;
  return false;
}

void ActorBase2D::startAnimation(const char* name, bool reversed) {
  (void)name;
  (void)reversed;
}
