#pragma once
#include "engine/core/object/Assert.h"
#include "engine/core/object/TavObject.h"

// The object the class factory makes for the class name (its hashString), or null when no
// factory has that id. The caller owns it.
TavObject* createByClassName(const char* className);

// As createByClassName, but only an object of the family T is answered: any other object is
// deleted and "ERROR: class \"<name>\" is not a <family>" logged. Null without a factory (no
// log: the caller reports that in its own words).
template <class T>
T* createOfFamily(const char* className, const char* family) {
  TavObject* object = createByClassName(className);
  if (!object) return nullptr;
  T* typed = dynamic_cast<T*>(object);
  if (!typed) {
    TAV_LOG_AT("ERROR: class \"%s\" is not a %s", className, family);
    delete object;
  }
  return typed;
}
