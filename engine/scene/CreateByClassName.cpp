/*
 * Looks up a class factory by hashed name; a null name gives null.
 */
#include "engine/scene/CreateByClassName.h"

#include "engine/core/object/FactoryManager.h"

TavObject* createByClassName(const char* className) {
  if (!className) return nullptr;
  return FactoryManager::getInstance()->create(hashString(className));
}
