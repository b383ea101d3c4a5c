#include "engine/files/CommonModule.h"

#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"

namespace {
CommonModuleClassHook s_registerClasses = nullptr;
CommonModuleClassHook s_unregisterClasses = nullptr;
}  // namespace

void setCommonModuleClassHooks(CommonModuleClassHook registerClasses, CommonModuleClassHook unregisterClasses) {
  s_registerClasses = registerClasses;
  s_unregisterClasses = unregisterClasses;
}

void initCommonModule() {
  // The actor, camera and controller classes (scene subsystem).
  if (s_registerClasses) s_registerClasses();

  // The root tags every XML lookup searches under.
  XmlResource::setRootElementName(TavWString("TAV"));
  XmlResource::setSecondaryRootElementName(TavWString("ZRT"));

  // The Common package, synchronously (the background-loading request does nothing here).
  ResourceManager* manager = ResourceManager::getInstance();
  manager->startBackgroundLoading(1);
  manager->loadPackage(TavWString("Common"), false, false);
}

void shutdownCommonModule() {
  if (s_unregisterClasses) s_unregisterClasses();
}
