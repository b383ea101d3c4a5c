// The pane module's start-up: ".arc" files load as layout resources, panes are made by class
// name, and the engine strings come from "Common/Strings.xml" through the resource manager.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/panes/EngineStrings.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIResource.h"
#include "engine/panes/PanesModule.h"

namespace {

void* buffer(const std::string& text) {
  void* data = allocateResourceBuffer(text.size());
  std::memcpy(data, text.data(), text.size());
  return data;
}

class PanesModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Before every test: another suite of this program, run before it in a shuffled order, may
    // have started the modules, or shut them down, or left the engine strings' file loaded.
    if (!FactoryManager::getInstance()->isRegistered(hashString("DataResource"))) {
      initResourceModule();
      initPlatformModule();
    }
    XmlResource::setRootElementName(TavWString("TAV"));
    for (const char* name : {"Framework/Panes/module_test.arc", EngineStrings::kFileName}) {
      ResourceManager::getInstance()->unloadResource(TavWString(name));
    }
    initPanesModule();
  }
  void TearDown() override {
    // The resources a test gave the manager go, so a repeated test can give them again.
    for (const char* name : {"Framework/Panes/module_test.arc", EngineStrings::kFileName}) {
      ResourceManager::getInstance()->unloadResource(TavWString(name));
    }
    shutdownPanesModule();
  }
};

TEST_F(PanesModuleTest, ArcFilesLoadAsLayoutResourcesAndFeedALayer) {
  initPanesModule();  // a second start-up registers nothing twice
  ResourceManager* resources = ResourceManager::getInstance();
  const std::string bytes("ARC-sample");
  TavResource* made = resources->assignData(TavWString("Framework/Panes/module_test.arc"), buffer(bytes), bytes.size());
  GxUIResource* layout = dynamic_cast<GxUIResource*>(made);
  ASSERT_NE(nullptr, layout);
  ASSERT_EQ(bytes.size(), layout->getDataSize());
  EXPECT_EQ(0, std::memcmp(bytes.data(), layout->getData(), bytes.size()));
  GxLayerUI layer;
  EXPECT_TRUE(layer.setLayout(layout, TavWString("Menu")));
}

TEST_F(PanesModuleTest, PanesAreMadeByClassName) {
  FactoryManager* factories = FactoryManager::getInstance();
  for (const char* name : {"GxActorUI", "GxActorUIText"}) {
    TavObject* made = factories->create(hashString(name));
    GxActorUI* pane = dynamic_cast<GxActorUI*>(made);
    ASSERT_NE(nullptr, pane) << name;
    EXPECT_STREQ(name, pane->getClassName());
    delete made;
  }
  shutdownPanesModule();
  EXPECT_FALSE(factories->isRegistered(hashString("GxActorUI")));
  initPanesModule();
}

TEST_F(PanesModuleTest, EngineStringsComeFromTheCommonFile) {
  EngineStrings::release();
  const std::string text =
      "<TAV><Strings><String id='HELLO' text='Hello\\nthere'/></Strings>"
      "<Strings id='Menu'><String id='ITEMS' text='%{var1} item%{s1}'/></Strings></TAV>";
  ASSERT_NE(nullptr, ResourceManager::getInstance()->assignData(TavWString(EngineStrings::kFileName), buffer(text),
                                                                text.size()));
  EngineStrings::loadStrings(true);
  EXPECT_STREQ("Hello\nthere", TavWStringToChar(EngineStrings::getString(TavWString("HELLO"))).c_str());
  EXPECT_STREQ("2 items", TavWStringToChar(EngineStrings::formatText(TavWString("ITEMS"), 2)).c_str());
}

}  // namespace
