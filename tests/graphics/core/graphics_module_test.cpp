// The graphics module's registration: factories and extensions in their order, the UI class
// hooks, the clear colour, and what stays registered after the shut-down.
#include "engine/graphics/core/GraphicsModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/FactoryManager.h"
#include "engine/files/RawGraphicsResources.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/geom/GeomResource.h"
#include "engine/graphics/image/GxAtlasResource.h"
#include "engine/graphics/image/GxImageResource.h"
#include "tests/graphics/GraphicsFixture.h"

namespace {

// The hooks are plain functions with no context argument, so they reach the running test's list
// through this pointer. It is null outside SetUp and TearDown, and a hook called then would
// dereference null.
std::vector<std::string>* g_calls = nullptr;
void registerUI() { g_calls->push_back("registerUIClasses"); }
void unregisterUI() { g_calls->push_back("unregisterUIClasses"); }

class GraphicsModuleTest : public GraphicsFixture {
protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // The pointer is set before the hooks are installed, so a hook can never run without a list to
    // write to.
    g_calls = &calls;
    setUIClassHooks(&registerUI, &unregisterUI);
  }
  // The reverse of SetUp: the hooks are taken out first, then the list they write to is let go.
  // The ResourceManager that the test made through getInstance is destroyed here, before the base
  // fixture takes down its own part.
  void TearDown() override {
    setUIClassHooks(nullptr, nullptr);
    g_calls = nullptr;
    ResourceManager::destroyInstance();
    GraphicsFixture::TearDown();
  }
  std::vector<std::string> calls;
};

TEST_F(GraphicsModuleTest, RegistersEveryGraphicsTypeTheUIClassesAndTheClearColour) {
  ResourceManager* manager = ResourceManager::getInstance();
  // The starting alpha of 255 differs from the 0 expected below, so the later check passes only if
  // registration itself set the clear colour.
  graphics->setClearColor(TavColour(0, 0, 0, 255));
  registerGraphicsResourceTypes();
  EXPECT_EQ(calls, std::vector<std::string>{"registerUIClasses"});
  EXPECT_EQ(graphics->getClearColor(), TavColour(0, 0, 0, 0));

  struct Extension {
    const char* extension;
    uint32_t classID;
  } extensions[] = {{"geom", GeomResource::staticClassID()},       {"atlas", GxAtlasResource::staticClassID()},
                    {"sprite", RawSpriteResource::staticClassID()}, {"png", GxImageResource::staticClassID()},
                    {"jp2", GxImageResource::staticClassID()},      {"tga", GxImageResource::staticClassID()}};
  for (const Extension& e : extensions) {
    SCOPED_TRACE(e.extension);
    EXPECT_EQ(manager->getResourceClassID(TavWString(e.extension)), e.classID);
  }
  // This runs over the shared extension list itself, so an extension added there is checked here
  // without a change to the test.
  for (const char* extension : kImageExtensions) {
    EXPECT_EQ(manager->getResourceClassID(TavWString(extension)), GxImageResource::staticClassID()) << extension;
  }
  FactoryManager* factories = FactoryManager::getInstance();
  // Factories are looked up by the hash of the class name. Comparing getClassName with the same
  // name shows that each hash leads to its own class and not merely to some DataResource. The
  // created object belongs to the caller, hence the delete.
  for (const char* name : {"GeomResource", "GxImageResource", "GxSpriteResource", "GxAtlasResource"}) {
    TavObject* object = factories->create(hashString(name));
    ASSERT_NE(object, nullptr) << name;
    ASSERT_NE(dynamic_cast<DataResource*>(object), nullptr) << name;
    EXPECT_STREQ(dynamic_cast<DataResource*>(object)->getClassName(), name);
    delete object;
  }

  unregisterGraphicsResourceTypes();
  // The list is not cleared between the two calls, so this checks the order as well as the count:
  // one registration, then one removal.
  EXPECT_EQ(calls, (std::vector<std::string>{"registerUIClasses", "unregisterUIClasses"}));
  // The geometry and atlas factories stay; the image and sprite factories go.
  TavObject* atlas = factories->create(hashString("GxAtlasResource"));
  ASSERT_NE(atlas, nullptr);
  EXPECT_NE(dynamic_cast<GxAtlasResource*>(atlas), nullptr);
  delete atlas;
  EXPECT_EQ(factories->create(hashString("GxImageResource")), nullptr);
  EXPECT_EQ(factories->create(hashString("GxSpriteResource")), nullptr);
  EXPECT_EQ(factories->create(hashString("GxFontResource")), nullptr);
  // Unregistering removes the image factory but leaves the extension map alone: "png" still names
  // the image class, although create now returns null for it.
  EXPECT_EQ(manager->getResourceClassID(TavWString("png")), GxImageResource::staticClassID());

  // A second start (a new ResourceManager) registers again without a collision.
  ResourceManager::destroyInstance();
  // The geometry and atlas factories from the first start are still registered at this point, so
  // registration has to cope with finding them there, while the new manager needs its extensions
  // again.
  registerGraphicsResourceTypes();
  EXPECT_EQ(ResourceManager::getInstance()->getResourceClassID(TavWString("atlas")), GxAtlasResource::staticClassID());
  unregisterGraphicsResourceTypes();
}

}  // namespace
