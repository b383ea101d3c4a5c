/*
 * Registers one string class under its name hash and builds the shared random generator; shutdown
 * undoes only the registration.
 */
#include "engine/core/object/CoreModule.h"

#include "engine/core/math/Random.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/text/TavWString.h"

void initCoreModule() {
  new ClassFactoryInstance<TavWString>(hashString("TavWString"));
  TavRandom::getInstance();
}

void shutdownCoreModule() { unregisterClassFactory(hashString("TavWString")); }
