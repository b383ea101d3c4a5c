/*
 * Start-up creates the TavWString factory and calls for the TavRandom instance; shutdown
 * unregisters the factory by the same hash.
 */
#include "engine/core/CoreModule.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Random.h"
#include "engine/core/TavWString.h"

void initCoreModule() {
  new ClassFactoryInstance<TavWString>(hashString("TavWString"));
  TavRandom::getInstance();
}

void shutdownCoreModule() { unregisterClassFactory(hashString("TavWString")); }
