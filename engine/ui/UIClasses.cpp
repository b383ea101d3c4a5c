/*
 * Creates a class factory for each of nine UI classes and later removes them again. Both steps
 * hash the same class name, so that text is the only link between adding a factory and removing
 * it.
 */
#include "engine/ui/UIClasses.h"

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorEffect.h"
#include "engine/ui/UIActorMovie.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UIActorTimer.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILayerKeyboard.h"

namespace {

// Must list the same names as registerUIClasses: a class added there but not here would not be
// removed by unregisterUIClasses.
const char* const kUIClassNames[] = {
    "UILayer",
    "UILayerKeyboard",
    "UIActor",
    "UIActorText",
    "UIActorButton",
    "UIActorTimer",
    "UIActorEffect",
    "UIActorMovie",
    "UIActorTextField",
};

}  // namespace

void registerUIClasses() {
  // The pointers are not kept, because unregisterUIClasses reaches the factories through
  // FactoryManager by hash.
  new ClassFactoryInstance<UILayer>(hashString("UILayer"));
  new ClassFactoryInstance<UILayerKeyboard>(hashString("UILayerKeyboard"));
  new ClassFactoryInstance<UIActor>(hashString("UIActor"));
  new ClassFactoryInstance<UIActorText>(hashString("UIActorText"));
  new ClassFactoryInstance<UIActorButton>(hashString("UIActorButton"));
  new ClassFactoryInstance<UIActorTimer>(hashString("UIActorTimer"));
  new ClassFactoryInstance<UIActorEffect>(hashString("UIActorEffect"));
  new ClassFactoryInstance<UIActorMovie>(hashString("UIActorMovie"));
  new ClassFactoryInstance<UIActorTextField>(hashString("UIActorTextField"));
}

void unregisterUIClasses() {
  for (const char* name : kUIClassNames) FactoryManager::getInstance()->removeClassFactory(hashString(name));
}
