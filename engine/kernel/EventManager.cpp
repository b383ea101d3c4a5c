#include "engine/kernel/EventManager.h"

namespace {

using ManagerList = TavList<SmartPointer>;

ManagerList::Node* findManager(const ManagerList& list, const Manager* manager) {
  for (ManagerList::Node* n = list.begin(); n != list.end(); n = list.next(n)) {
    if (n->value.get() == manager) return n;
  }
  return list.end();
}

// Empties a list front first. Each entry is unlinked before its reference is dropped, so a
// manager's destructor that reaches back into the lists finds them consistent.
void releaseAll(ManagerList& list) {
  while (!list.isEmpty()) {
    ManagerList::Node* first = list.begin();
    SmartPointer held(first->value);
    list.erase(first);
    held.release();
  }
}
}  // namespace

EventManager::EventManager() {}

EventManager::~EventManager() {
  forgetInstance(this);  // the managers released below find no EventManager
  releaseAll(m_suspended);
  releaseAll(m_managers);
}

void EventManager::addManager(Manager* manager) {
  if (!manager) return;
  m_managers.pushBack(SmartPointer(manager));
}

void EventManager::removeManager(Manager* manager) {
  ManagerList::Node* node = findManager(m_managers, manager);
  if (node == m_managers.end()) return;
  SmartPointer held(node->value);
  m_managers.erase(node);
  held.release();  // deletes the manager when the list held its last reference
}

void EventManager::moveManagerToEnd(Manager* manager) {
  ManagerList::Node* node = findManager(m_managers, manager);
  if (node == m_managers.end() || node == m_managers.last()) return;
  SmartPointer held(node->value);
  m_managers.erase(node);
  m_managers.pushBack(held);
}

bool EventManager::suspendManager(Manager* manager) {
  ManagerList::Node* node = findManager(m_managers, manager);
  if (node == m_managers.end()) return false;
  m_suspended.pushBack(node->value);
  m_managers.erase(node);
  return true;
}

bool EventManager::resumeManager(Manager* manager) {
  ManagerList::Node* node = findManager(m_suspended, manager);
  if (node == m_suspended.end()) return false;
  m_managers.pushBack(node->value);
  m_suspended.erase(node);
  return true;
}

void EventManager::retireManager(Manager* manager) {
  if (!manager) return;
  SmartPointer held(manager);
  if (EventManager* events = s_pInstance) {
    ManagerList::Node* node = findManager(events->m_managers, manager);
    if (node != events->m_managers.end()) events->m_managers.erase(node);
    node = findManager(events->m_suspended, manager);
    if (node != events->m_suspended.end()) events->m_suspended.erase(node);
  }
  held.release();  // deletes the manager when no other reference is left
}

bool EventManager::containsManager(const Manager* manager) const {
  return findManager(m_managers, manager) != m_managers.end();
}

bool EventManager::isSuspended(const Manager* manager) const {
  return findManager(m_suspended, manager) != m_suspended.end();
}

void EventManager::update(uint32_t dt) {
  // Walk a copy: a manager's update may add, remove or move managers. Each copied entry holds a
  // reference, so a manager removed during the walk lives until the copy is released.
  ManagerList walk;
  for (ManagerList::Node* n = m_managers.begin(); n != m_managers.end(); n = m_managers.next(n)) {
    walk.pushBack(n->value);
  }
  for (ManagerList::Node* n = walk.begin(); n != walk.end(); n = walk.next(n)) {
    Manager* manager = n->value.getAs<Manager>();
    manager->update(dt);
    manager->updateListenerList();
    manager->postUpdate();
  }
  releaseAll(walk);
}
