#include "engine/panes/PanesModule.h"

#include <new>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/ResourceManager.h"
#include "engine/panes/EngineStrings.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxUIResource.h"
#include "engine/panes/UIScreenBase.h"
#include "engine/panes/UIScreenManager.h"

namespace {

template <class T>
void registerFactory() {
  if (FactoryManager::getInstance()->getClassFactory(T::staticClassID())) return;
  // The factory registers itself; the registry's holder owns it from then on.
  new (std::nothrow) ClassFactoryInstance<T>(T::staticClassID());
}
}  // namespace

void initPanesModule() {
  registerFactory<GxUIResource>();
  registerFactory<GxActorUI>();
  registerFactory<GxActorUIText>();
  // A second registration of one extension is a programming error in the resource manager,
  // whose extension table outlives a module restart.
  if (ResourceManager::getInstance()->getResourceClassID(TavWString("arc")) == 0) GxUIResource::registerType();
}

void shutdownPanesModule() {
  unregisterClassFactory(GxActorUIText::staticClassID());
  unregisterClassFactory(GxActorUI::staticClassID());
  unregisterClassFactory(GxUIResource::staticClassID());
  EngineStrings::release();
  UIScreenBase::releaseStrings();
  UIScreenManager::destroyInstance();
}
