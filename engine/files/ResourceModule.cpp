#include "engine/files/ResourceModule.h"

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/DataResource.h"
#include "engine/files/EFS.h"
#include "engine/files/FileManager.h"
#include "engine/files/JSONResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringResource.h"
#include "engine/files/XmlResource.h"
#include "engine/kernel/Kernel.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/input/KeyboardManager.h"
#include "engine/kernel/input/StylusManager.h"

namespace {

// The plain data extensions DataResource serves, in registration order.
const char* const kDataExtensions[] = {"txt", "csv", "bin", "lua", "ttf", "psi", "wav", "ogg", "mp3"};

template <class T>
void registerFactory(const char* className) {
  // The factory registers itself; the registry's holder owns it from then on.
  new (std::nothrow) ClassFactoryInstance<T>(hashString(className));
}

// The StateManager's resource levels: a pushed state loads at its depth, a pop unloads the
// levels above the new depth.
void setCurrentResourceLevel(uint32_t level) { ResourceManager::getInstance()->setResourceLevel(level); }
void unloadResourceLevel(uint32_t level, bool imagesOnly) {
  // What the level's resources held goes back to the system now, before the next screen loads,
  // and not only at the allocator's next round of housekeeping: left to it, part of the level
  // could still be resident while the next screen's pictures were decoded, and under mimalloc a
  // span it put off stays until its segment next gives out a page, which a collection does not
  // force (19 of a 33 MB level stayed). The state stack's change of screen around the pop returns
  // freed memory at once already (StateManager); this scope's end collects right after the unload
  // too, and covers an unload made outside a change of screen.
  ReturnFreedMemoryAtOnce handBack;
  ResourceManager::getInstance()->unloadResourceLevel(level, imagesOnly);
}

}  // namespace

void initResourceModule() {
  registerFactory<DataResource>("DataResource");
  ResourceManager* manager = ResourceManager::getInstance();
  for (const char* extension : kDataExtensions) {
    manager->addResourceType(hashString("DataResource"), TavWString(extension));
  }
  registerFactory<StringResource>("StringResource");
  manager->addResourceType(hashString("StringResource"), TavWString("str"));
  ResourceLevelHooks hooks;
  hooks.setCurrentLevel = &setCurrentResourceLevel;
  hooks.unloadLevel = &unloadResourceLevel;
  setResourceLevelHooks(hooks);
}

void shutdownResourceModule() {
  clearResourceLevelHooks();
  ResourceManager::destroyInstance();
  // A module started again in this process (a shell made anew) registers them again.
  unregisterClassFactory(hashString("StringResource"));
  unregisterClassFactory(hashString("DataResource"));
}

void initPlatformModule() {
  registerFactory<XmlResource>("XmlResource");
  ResourceManager* manager = ResourceManager::getInstance();
  manager->addResourceType(hashString("XmlResource"), TavWString("xml"));
  manager->addResourceType(hashString("XmlResource"), TavWString("exml"));
  registerJSONResourceType();
  XmlResource::initStatics();
  initArchiveKey();
  // The kernel's shut-down runs the platform module's.
  setPlatformShutdownHook(&shutdownPlatformModule);
}

void shutdownPlatformModule() {
  unmountArchives();
  XmlResource::releaseStatics();
  FileManager::destroyInstance();
  // The event manager's list owned the input managers and has deleted them: forget them.
  StylusManager::clearInstance();
  KeyboardManager::clearInstance();
  unregisterJSONResourceType();
  unregisterClassFactory(hashString("XmlResource"));
}
