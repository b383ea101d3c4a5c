#include "engine/physics/PhysicsManager.h"

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/physics/PhysicsActor.h"

PhysicsManager::PhysicsManager() : m_uNextId(0), m_pDetector(nullptr) {
  setPriority(kPriority);
  SetHeap heap(kHeapGeneral);
  m_pDetector = new CollisionDetector(CollisionDetector::kDefaultCapacity);
}

PhysicsManager::~PhysicsManager() { delete m_pDetector; }

void PhysicsManager::addActor(PhysicsActor* actor) {
  if (!actor) return;
  if (actor->getWorld() == this && m_actors.find(actor) != TavArray<PhysicsActor*>::invalidIndex) {
    TAV_LOG_AT("WARNING! physics actor added twice; it stays as it is.");
    return;
  }
  if (!m_pDetector->addActor(actor)) {
    if (actor->getWorld() != this) actor->setWorld(this);
    TAV_LOG_AT("WARNING! unable to add physics actor to collision detector.");
    return;
  }
  const float mass = actor->getMass();
  uint32_t at = m_actors.size();
  for (uint32_t i = 0; i < m_actors.size(); ++i) {
    if (m_actors[i]->getMass() > mass) {
      at = i;
      break;
    }
  }
  m_actors.insertAt(actor, at);
  // setWorld takes the body out of any other world first (a body linked here already, after a
  // refusal, keeps its link: setWorld would take it out of this world again).
  if (actor->getWorld() != this) actor->setWorld(this);
  actor->setId(static_cast<uint16_t>(m_uNextId & 0xFFFFu));
  ++m_uNextId;
}

void PhysicsManager::removeActor(PhysicsActor* actor) {
  if (!actor || !m_pDetector->removeActor(actor)) return;
  const uint32_t index = m_actors.find(actor);
  if (index != TavArray<PhysicsActor*>::invalidIndex) m_actors.remove(index);
  actor->setWorld(nullptr);
}

void PhysicsManager::clearContactsOf(uint16_t) {
  // The world keeps no contacts between steps yet: nothing to drop.
}
