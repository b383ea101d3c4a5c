// The UI classes with the class factory: each name written as "class" in UI XML makes an object
// of its class, and none does after unregistering.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object/FactoryManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorEffect.h"
#include "engine/ui/UIActorMovie.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UIActorTimer.h"
#include "engine/ui/UIClasses.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILayerKeyboard.h"

namespace {

struct ClassCase {
  const char* name;
  bool (*isOfClass)(TavObject* object);
};

template <class T>
bool isA(TavObject* object) {
  return dynamic_cast<T*>(object) != nullptr;
}

// Each class is tested by its own kind: a button is also a text actor, so "UIActorText" must not
// make a button, nor "UILayer" a keyboard.
template <class T, class NotT>
bool isOnly(TavObject* object) {
  return dynamic_cast<T*>(object) != nullptr && dynamic_cast<NotT*>(object) == nullptr;
}

const ClassCase kClasses[] = {
    {"UILayer", isOnly<UILayer, UILayerKeyboard>}, {"UILayerKeyboard", isA<UILayerKeyboard>},
    {"UIActor", isOnly<UIActor, UIActorText>},     {"UIActorText", isOnly<UIActorText, UIActorButton>},
    {"UIActorButton", isA<UIActorButton>},         {"UIActorTimer", isA<UIActorTimer>},
    {"UIActorEffect", isA<UIActorEffect>},         {"UIActorMovie", isA<UIActorMovie>},
    {"UIActorTextField", isA<UIActorTextField>},
};

TEST(UIClasses, EveryNameMakesItsClassUntilUnregistered) {
  FactoryManager* factory = FactoryManager::getInstance();
  if (!factory->isRegistered(hashString("UILayer"))) registerUIClasses();
  for (const ClassCase& c : kClasses) {
    TavObject* object = factory->create(hashString(c.name));
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_TRUE(c.isOfClass(object)) << c.name;
    EXPECT_EQ(object->getClassID(), hashString(c.name));
    delete object;
  }
  unregisterUIClasses();
  for (const ClassCase& c : kClasses) EXPECT_EQ(factory->create(hashString(c.name)), nullptr) << c.name;
  registerUIClasses();
  for (const ClassCase& c : kClasses) EXPECT_TRUE(factory->isRegistered(hashString(c.name))) << c.name;
}

}  // namespace
