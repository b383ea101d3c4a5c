#include "engine/ui/UIClasses.h"

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UILayer.h"

namespace {

const char* const kUIClassNames[] = {"UILayer", "UIActor", "UIActorTextField"};

}  // namespace

void registerUIClasses() {
  new ClassFactoryInstance<UILayer>(hashString("UILayer"));
  new ClassFactoryInstance<UIActor>(hashString("UIActor"));
  new ClassFactoryInstance<UIActorTextField>(hashString("UIActorTextField"));
}

void unregisterUIClasses() {
  for (const char* name : kUIClassNames) FactoryManager::getInstance()->removeClassFactory(hashString(name));
}
