/*
 * Connects the scene classes to the class factories and the resource manager. initSceneModule
 * hands the two functions for the common classes to the common module as hooks, and itself adds
 * the factory for 3D resources and the file types \"gx3d\" and \"bsprite\". Registration and
 * removal find a class by the hash of its name, so both name tables must hold the same names.
 */
#include "engine/scene/SceneModule.h"

#include <new>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/CommonModule.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "engine/scene/actors/ActorBiped.h"
#include "engine/scene/actors/ActorScript.h"
#include "engine/scene/cameras/CameraBase.h"
#include "engine/scene/cameras/CameraFollow.h"
#include "engine/scene/controllers/ControllerBase.h"
#include "engine/scene/controllers/ControllerBiped.h"
#include "engine/scene3d/geom/Gx3DResource.h"

// registerCommonClasses pairs these names with types by index, so reordering the table would bind
// a name to the wrong class.
const char* const kCommonClassNames[kCommonClassCount] = {
    "ActorBase",  "ActorBase2D",  "ActorBiped",     "ActorScript",
    "CameraBase", "CameraFollow", "ControllerBase", "ControllerBiped",
};

namespace {

// The order in which the factories go: the controllers before the cameras.
const char* const kUnregisterOrder[kCommonClassCount] = {
    "ActorBase",      "ActorBase2D",     "ActorBiped", "ActorScript",
    "ControllerBase", "ControllerBiped", "CameraBase", "CameraFollow",
};

// When the allocation fails, the constructor does not run, so the class is simply left without a
// factory and nothing is thrown.
template <class T>
void registerClass(const char* name) {
  // The factory registers itself with the FactoryManager, which owns it from then on.
  new (std::nothrow) ClassFactoryInstance<T>(hashString(name));
}

}  // namespace

void registerCommonClasses() {
  registerClass<ActorBase>(kCommonClassNames[0]);
  registerClass<ActorBase2D>(kCommonClassNames[1]);
  registerClass<ActorBiped>(kCommonClassNames[2]);
  registerClass<ActorScript>(kCommonClassNames[3]);
  registerClass<CameraBase>(kCommonClassNames[4]);
  registerClass<CameraFollow>(kCommonClassNames[5]);
  registerClass<ControllerBase>(kCommonClassNames[6]);
  registerClass<ControllerBiped>(kCommonClassNames[7]);
}

void unregisterCommonClasses() {
  for (const char* name : kUnregisterOrder) unregisterClassFactory(hashString(name));
}

void initSceneModule() {
  // No common class is registered here; that happens when the hook is called.
  setCommonModuleClassHooks(&registerCommonClasses, &unregisterCommonClasses);
  FactoryManager* factories = FactoryManager::getInstance();
  // A factory still present from an earlier start is kept, so the id does not get a second one.
  if (!factories->getClassFactory(Gx3DResource::staticClassID()))
    new (std::nothrow) ClassFactoryInstance<Gx3DResource>(Gx3DResource::staticClassID());
  ResourceManager* resources = ResourceManager::getInstance();
  // A second start-up on the same manager (the tests make the shell again) maps nothing twice.
  if (!resources->getResourceClassID(TavWString("gx3d")))
    resources->addResourceType(Gx3DResource::staticClassID(), TavWString("gx3d"));
  if (!resources->getResourceClassID(TavWString("bsprite")))
    resources->addResourceType(GxSpriteResource::staticClassID(), TavWString("bsprite"));
}

void shutdownSceneModule() {
  // Once the hooks are cleared, the common module can no longer call into this one. The resource
  // types stay mapped, which is why initSceneModule asks before adding them.
  setCommonModuleClassHooks(nullptr, nullptr);
  unregisterClassFactory(Gx3DResource::staticClassID());
}
