/*
 * Keeps a map from class ID to a counted factory pointer; create looks the ID up and lets that
 * factory build the object, giving null for an unknown ID. Insert, remove and create each begin by
 * dropping a factory refused earlier.
 */
#include "engine/core/object/FactoryManager.h"

#include <new>

#include "engine/core/object/Assert.h"
#include "engine/core/object/ClassFactory.h"

FactoryManager::FactoryManager() {}

FactoryManager::~FactoryManager() {}

void FactoryManager::insertClassFactory(uint32_t classID, ClassFactory* factory) {
  m_refused.release();
  if (!factory) return;
  SmartPointer holder(factory);
  if (m_factories.insert(holder, classID) == m_factories.end()) {
    TAV_ASSERT_MSG(false, "Factory wrapper ID collision, call to insertClassFactory failed");
    // The local holder would drop the last reference on return and delete a factory whose
    // constructor may still be running, so the member keeps it alive.
    m_refused = holder;
  }
}

void FactoryManager::removeClassFactory(uint32_t classID) {
  m_refused.release();
  m_factories.remove(classID);
}

TavObject* FactoryManager::create(uint32_t classID) {
  m_refused.release();
  ClassFactory* factory = getClassFactory(classID);
  return factory ? factory->create() : nullptr;
}

bool FactoryManager::isRegistered(uint32_t classID) const {
  return m_factories.find(classID) != m_factories.end();
}

ClassFactory* FactoryManager::getClassFactory(uint32_t classID) const {
  auto* node = m_factories.find(classID);
  if (node == m_factories.end()) return nullptr;
  return node->value.getAs<ClassFactory>();
}

void unregisterClassFactory(uint32_t classID) { FactoryManager::getInstance()->removeClassFactory(classID); }
