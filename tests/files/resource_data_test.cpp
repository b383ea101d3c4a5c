// The sample game's data folder (data/), as the game starts on it: default.efs mounted, the
// language folder "Loc/US/", the Common package from the common module.
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/files/CommonModule.h"
#include "engine/files/EFS.h"
#include "engine/files/JSONResource.h"
#include "engine/files/StringManager.h"
#include "tests/files/resource_support.h"

namespace {

class SampleDataTest : public restest::ResourceTest {
protected:
  void SetUp() override {
    ResourceTest::SetUp();
    manager->setDataPath(TavWString(TAV_SOURCE_DIR "/data/"));
    manager->setLanguagePath(TavWString("Loc/US/"));
  }
  void TearDown() override {
    ResourceTest::TearDown();
    detachAllArchives();
  }
  std::string attribute(const char* resID, const char* type, const char* id, const char* name) {
    XmlResource* resource = xml(resID);
    if (!resource) return "<no resource>";
    TiXmlElement* element = resource->getElement(TavWString(type), TavWString(id));
    if (!element) return "<no element>";
    const char* value = element->Attribute(name);
    return value ? value : "<no attribute>";
  }
};

}  // namespace

// A package packed into the archive loads from it (its encrypted member deciphered), while the
// language folder's native file overrides one of its files; includes reach across both.
TEST_F(SampleDataTest, PackageLoadsFromTheArchive) {
  ASSERT_TRUE(mountArchive(TavWString(TAV_SOURCE_DIR "/data/default.efs")));
  manager->loadPackage(TavWString("Sample"), false, false);
  EXPECT_EQ(text("Sample/notes.txt"), "US notes of the sample package.\n");
  EXPECT_TRUE(has("Sample/scene.xml"));
  EXPECT_TRUE(has("Sample/secret.exml"));
  EXPECT_EQ(attribute("Sample/scene.xml", "Scene", "sample", "start"), "hall");
  EXPECT_EQ(attribute("Sample/scene.xml", "Object", "lantern", "x"), "412");  // rooms/hall.xml
  EXPECT_EQ(attribute("Sample/scene.xml", "Object", "chest", "x"), "700");    // secret.exml
  EXPECT_EQ(attribute("Sample/secret.xml", "Room", "cellar", "background"), "Sample/rooms/cellar.png");
  auto* config = dynamic_cast<JSONResource*>(manager->getResource(TavWString("Sample/config.json")));
  ASSERT_NE(config, nullptr);
  EXPECT_NE(config->getDocument(), nullptr);
}

// The common module loads Common natively: includes through the ZRT-rooted colours and the
// encrypted settings.
TEST_F(SampleDataTest, CommonPackageAndStringTables) {
  initCommonModule();
  EXPECT_EQ(attribute("Common/common.xml", "Game", "sample", "title"), "Lantern Hollow");
  EXPECT_EQ(attribute("Common/common.xml", "Colour", "highlight", "value"), "255,200,64,255");
  EXPECT_EQ(attribute("Common/common.xml", "Settings", "defaults", "musicvol"), "80");

  manager->loadPackage(TavWString("txt"), false, false);
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"MENU_PLAY", "Play"},  // the language folder's table wins over the fallback table
      {"MENU_QUIT", "Quit"},
      {"HINT_FIRST", "Look closely.\nSomething is hidden\nin every room."},
      {"OPTIONS_CAFE", "Caf\xC3\xA9 lights"},
      {"NOT_A_KEY", "NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TavWString out;
    StringManager::getInstance()->getString(TavWString(c.key), out);
    EXPECT_EQ(restest::utf8(out), c.text);
  }
}
