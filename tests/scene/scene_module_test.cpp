// The common module's classes: the eight made by name once the common module starts, nothing
// else, in the registration order; gone again after the shut-down; the secondary root tag; the
// scene's file types.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/object/FactoryManager.h"
#include "engine/files/CommonModule.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/scene/CreateByClassName.h"
#include "engine/scene/SceneModule.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/cameras/CameraBase.h"
#include "engine/scene/controllers/ControllerBase.h"
#include "engine/scene3d/geom/Gx3DResource.h"
#include "tests/scene/SceneResourceSupport.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// The scene module on a resource manager over an empty data folder.
class SceneModuleTest : public ::testing::Test {
protected:
  // Only the scene module starts here. Each test calls initCommonModule itself, so it can look at
  // the factories, write files or count resources before the start.
  void SetUp() override {
    scene_test::ensureResourceModules();
    ResourceManager::getInstance()->setDataPath(TavWString((dir.path() + "/").c_str()));
    initSceneModule();
  }
  // Runs after tests that never started the common module too, so shutdownCommonModule has to
  // accept that. Resources and data path are reset because the ResourceManager singleton outlives
  // the fixture, while the temporary folder goes with it.
  void TearDown() override {
    shutdownCommonModule();
    shutdownSceneModule();
    ResourceManager::getInstance()->unloadResourceLevel(0, false);
    ResourceManager::getInstance()->setDataPath(TavWString());
  }
  // Being a member, the capture exists before SetUp, so it also holds what the first
  // initSceneModule logs.
  LogCapture log;
  TempDir dir;
};

TEST_F(SceneModuleTest, TheEightClassesAreMadeByNameAndNoOther) {
  // Run before the start, this shows that the names come from the common module and that no
  // earlier test left its factories behind.
  for (const char* name : kCommonClassNames) EXPECT_EQ(createByClassName(name), nullptr) << name;
  initCommonModule();
  for (const char* name : kCommonClassNames) {
    std::unique_ptr<TavObject> object(createByClassName(name));
    ASSERT_NE(object, nullptr) << name;
    // The class ID is the hash of the very name that the object was asked for by, so renaming a
    // class on one side only fails here.
    EXPECT_EQ(object->getClassID(), hashString(name));
  }
  // Each family as its base.
  struct Case {
    const char* name;
    bool actor, camera, controller;
  } cases[] = {
      {"ActorBiped", true, false, false},
      {"ActorScript", true, false, false},
      {"CameraFollow", false, true, false},
      {"ControllerBiped", false, false, true},
  };
  // No null check is needed in this loop: dynamic_cast of a null pointer gives null, so a class
  // that isn't made fails on the flag that is true for it.
  for (const Case& c : cases) {
    std::unique_ptr<TavObject> object(createByClassName(c.name));
    EXPECT_EQ(dynamic_cast<ActorBase*>(object.get()) != nullptr, c.actor) << c.name;
    EXPECT_EQ(dynamic_cast<CameraBase*>(object.get()) != nullptr, c.camera) << c.name;
    EXPECT_EQ(dynamic_cast<ControllerBase*>(object.get()) != nullptr, c.controller) << c.name;
  }
  // "actorbiped" differs from a registered name in case alone, so the lookup has to be
  // case-sensitive.
  for (const char* other : {"StateGameBase", "XMLActorLoader", "GxActor3DModel", "actorbiped", ""})
    EXPECT_EQ(createByClassName(other), nullptr) << other;
  EXPECT_EQ(createByClassName(nullptr), nullptr);
}

TEST_F(SceneModuleTest, ShutDownTakesTheFactoriesAndLeavesTheRootTags) {
  initCommonModule();
  shutdownCommonModule();
  // Start and stop must undo each other fully. A factory that stayed behind would still make an
  // object here, and would collide with the second start below.
  for (const char* name : kCommonClassNames) EXPECT_EQ(createByClassName(name), nullptr) << name;
  EXPECT_STREQ(XmlResource::getRootElementName(), "TAV");
  EXPECT_STREQ(XmlResource::getSecondaryRootElementName(), "ZRT");
  // And the module starts again.
  initCommonModule();
  std::unique_ptr<TavObject> again(createByClassName("CameraFollow"));
  EXPECT_NE(again, nullptr);
}

TEST_F(SceneModuleTest, ASecondRegistrationCollidesOnTheFirstName) {
  initCommonModule();
  AssertCapture asserts;
  registerCommonClasses();  // what the root state's guard keeps from happening
  // One failure for each class: every name collides, and a collision doesn't stop the registration
  // of the rest. The capture begins after initCommonModule, so the first registration isn't
  // counted.
  ASSERT_EQ(asserts.count(), kCommonClassCount);
  EXPECT_EQ(asserts.failures()[0].message, "Factory wrapper ID collision, call to insertClassFactory failed");
  // The first registrations stay in force.
  std::unique_ptr<TavObject> biped(createByClassName("ActorBiped"));
  EXPECT_NE(biped, nullptr);
}

TEST_F(SceneModuleTest, SecondaryRootTagAndCommonFolder) {
  // Two files that differ in their root tag, so that finding "Camera" in both shows that the
  // secondary tag is accepted beside the main one, not instead of it.
  dir.write("Common/zrt.xml", "<ZRT><Camera id=\"c\" class=\"CameraFollow\"/></ZRT>");
  dir.write("Common/tav.xml", "<TAV><Camera id=\"t\"/></TAV>");
  initCommonModule();
  for (const char* file : {"Common/zrt.xml", "Common/tav.xml"}) {
    // The cast gives null both for a file that wasn't found and for one loaded as another type, so
    // the next check covers both.
    XmlResource* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(file)));
    ASSERT_NE(xml, nullptr) << file;
    EXPECT_NE(xml->getElement(TavWString("Camera"), TavWString()), nullptr) << file;
  }
}

TEST_F(SceneModuleTest, NoCommonFolderStillStarts) {
  // Counted before: a resource another suite left at its own level is not this test's.
  const auto before = ResourceManager::getInstance()->getResourceCount();
  initCommonModule();
  // An unchanged count means that a start without the folder neither loads anything nor leaves an
  // empty entry behind.
  EXPECT_EQ(ResourceManager::getInstance()->getResourceCount(), before);
  std::unique_ptr<TavObject> actor(createByClassName("ActorBase"));
  EXPECT_NE(actor, nullptr);
}

TEST_F(SceneModuleTest, ModelAndBinarySpriteFilesHaveTheirTypes) {
  ResourceManager* manager = ResourceManager::getInstance();
  EXPECT_EQ(manager->getResourceClassID(TavWString("gx3d")), Gx3DResource::staticClassID());
  EXPECT_EQ(manager->getResourceClassID(TavWString("bsprite")), GxSpriteResource::staticClassID());
  initSceneModule();  // a second start-up maps nothing twice
  // The capture covers both start-ups, the one in SetUp and the one just above.
  EXPECT_FALSE(log.contains("Extension has been added already"));

  // A model file loads with its bytes kept whole.
  const char bytes[] = "\x01\x02model";
  // sizeof counts the terminating zero: two control bytes, five letters and the zero make 8. The
  // buffer comes from allocateResourceBuffer and isn't freed here, since assignData hands it to
  // the manager.
  void* data = allocateResourceBuffer(sizeof bytes);
  std::memcpy(data, bytes, sizeof bytes);
  manager->assignData(TavWString("Scene/hero.gx3d"), data, sizeof bytes);
  // No such file exists in the data folder. The resource is made from the assigned bytes, and its
  // class follows from the extension "gx3d".
  Gx3DResource* model = dynamic_cast<Gx3DResource*>(manager->getResource(TavWString("Scene/hero.gx3d")));
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->getDataSize(), sizeof bytes);
  EXPECT_EQ(std::memcmp(model->getData(), bytes, sizeof bytes), 0);
}

}  // namespace
