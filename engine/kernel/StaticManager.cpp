/*
 * Serves static data by class ID from one map. getStatics answers from the map when it can;
 * otherwise it has the FactoryManager build an object, checks its type and stores it, so later
 * requests for that ID skip the factory until the entry is removed. insertStatics feeds the same
 * map with objects built elsewhere.
 */
#include "engine/kernel/StaticManager.h"

#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"

StaticManager::StaticManager() {}

StaticManager::~StaticManager() {}

StaticData* StaticManager::getStatics(uint32_t classID) {
  auto* node = m_statics.find(classID);
  if (node != m_statics.end()) return dynamic_cast<StaticData*>(node->value.get());

  TavObject* object = FactoryManager::getInstance()->create(classID);
  if (!object) {
    TAV_ASSERT_MSG(false, "Static data factory not found, unable to generate requested statics");
    return nullptr;
  }
  StaticData* statics = dynamic_cast<StaticData*>(object);
  if (!statics) {
    // The map has not taken this object, so it is deleted here before null is returned.
    delete object;
    TAV_ASSERT_MSG(false, "Class registered for static data is not static data");
    return nullptr;
  }
  // Stored under the requested ID, whereas insertStatics uses the object's own class ID.
  m_statics.insert(SmartPointer(statics), classID);
  return statics;
}

uint32_t StaticManager::insertStatics(StaticData* statics) {
  if (!statics) return 0;
  const uint32_t classID = statics->getClassID();
  // An ID already held keeps its object; the caller keeps the one it passed.
  if (m_statics.find(classID) == m_statics.end()) m_statics.insert(SmartPointer(statics), classID);
  return classID;
}

void StaticManager::removeStatics(uint32_t classID) { m_statics.remove(classID); }

bool StaticManager::hasStatics(uint32_t classID) const { return m_statics.find(classID) != m_statics.end(); }

void StaticManager::serialize(Serializer& serializer) { m_statics.serialize(serializer); }
