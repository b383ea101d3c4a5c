// The UI classes with the class factory: each name written as "class" in UI XML makes an object
// of its class, and none does after unregistering.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object/FactoryManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UIClasses.h"
#include "engine/ui/UILayer.h"

namespace {

struct ClassCase {
  const char* name;
  bool (*isOfClass)(TavObject* object);
};

template <class T>
bool isA(TavObject* object) {
  return dynamic_cast<T*>(object) != nullptr;
}

const ClassCase kClasses[] = {
    {"UILayer", isA<UILayer>},
    {"UIActor", isA<UIActor>},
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
