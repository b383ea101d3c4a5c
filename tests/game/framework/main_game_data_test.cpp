// A hidden-object scene whose data cannot be played is never shown black or unwinnable: an item
// without its picture (its sprite file missing, cut, or without the item's animation) or a list
// that names none of the scene's items ends the game with a box naming the file; names of the
// list that the scene does not hold are logged as an ERROR naming the scene file and the names.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ScreenDataFailure.h"
#include "tests/game/framework/MainGameTestScene.h"
#include "tests/support/LogCapture.h"

namespace {

int g_failedQuits = 0;
const ShellServices kFailShell = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, [] { ++g_failedQuits; }};

const char* const kScenePath = "SceneEditor/Environments/level_Test/scene.xml";
const char* const kSpritePath = "SceneEditor/Environments/level_Test/items.sprite";

// A sprite file with the pictures of the cup and the key.
std::string spriteFile() {
  return "<TAV><GxSpriteResource texture=\"SceneEditor/Environments/level_Test/items.png\">"
         "<Animation id=\"cup\"><Cells texture=\"SceneEditor/Environments/level_Test/items.png\" "
         "coordinates=\"0,0,40,40\" refpixel=\"0,0\"/></Animation>"
         "<Animation id=\"key\"><Cells texture=\"SceneEditor/Environments/level_Test/items.png\" "
         "coordinates=\"40,0,40,40\" refpixel=\"0,0\"/></Animation>"
         "</GxSpriteResource></TAV>";
}

class MainGameDataTest : public MainGameSceneTest {
protected:
  void SetUp() override {
    MainGameSceneTest::SetUp();
    clearScreenDataFailure();
    g_failedQuits = 0;
    installShellServices(&kFailShell);
    if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
  }
  void TearDown() override {
    installShellServices(nullptr);
    clearScreenDataFailure();
    MainGameSceneTest::TearDown();
  }
  // The scene built (load and initState), without running it.
  TestMainGame* build() {
    delete m_scene;
    m_scene = new TestMainGame();
    m_scene->load();
    ResourceManager::getInstance()->finishLoading();  // as the push waits for the load
    m_scene->initState();
    return m_scene;
  }
  // The scene's XML with the cup's and the key's pictures taken from the sprite file.
  void writeSceneWithPictures(const char* cupAnim) {
    std::string xml = sceneXml();
    const std::string cup = "<UIActor id=\"item_cup\" class=\"UIActorButton\"";
    const std::string key = "<UIActor id=\"item_key\" class=\"UIActorButton\"";
    xml.replace(xml.find(cup), cup.size(),
                cup + " spriteResource=\"" + kSpritePath + "\" spriteAnim=\"" + cupAnim + "\"");
    xml.replace(xml.find(key), key.size(), key + " spriteResource=\"" + kSpritePath + "\" spriteAnim=\"key\"");
    m_data.write(kScenePath, xml);
  }
};

}  // namespace

TEST_F(MainGameDataTest, AnItemWithoutItsPictureEndsTheGameWithABoxNamingTheSpriteFile) {
  struct Case {
    const char* what;
    const char* sprite;  // the sprite file's text; null: no such file
    const char* cupAnim;
    bool built;
  } cases[] = {
      {"the pictures are there", "whole", "cup", true},
      {"the sprite file cut short", "cut", "cup", false},
      {"no animation of the item", "whole", "teacup", false},
      {"no sprite file", nullptr, "cup", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearScreenDataFailure();
    g_failedQuits = 0;
    m_scene = (delete m_scene, nullptr);
    ResourceManager::getInstance()->unloadResourceLevel(0, false);
    std::remove(m_data.file(kSpritePath).c_str());
    if (c.sprite) {
      const std::string whole = spriteFile();
      m_data.write(kSpritePath, std::string(c.sprite) == "cut" ? whole.substr(0, 120) : whole);
    }
    writeSceneWithPictures(c.cupAnim);
    LogCapture log;
    TestMainGame* scene = build();
    if (c.built) {
      EXPECT_EQ(log.messageBoxes(), "") << log.debugger();
      EXPECT_EQ(g_failedQuits, 0);
      EXPECT_FALSE(scene->getFindList().isEmpty());
      continue;
    }
    const std::string cause = std::string("\"") + kSpritePath + "\" gives no picture for the item \"item_cup\"";
    EXPECT_NE(log.debugger().find("ERROR: The screen cannot be built: " + cause), std::string::npos) << log.debugger();
    EXPECT_EQ(log.messageBoxes().find("Can't show the screen\nThe game cannot show its next screen: the file " + cause),
              0u)
        << log.messageBoxes();
    EXPECT_EQ(g_failedQuits, 1);
  }
}

TEST_F(MainGameDataTest, NamesTheSceneLacksAreLoggedAndAListOfNoneEndsTheGame) {
  struct Case {
    const char* list;      // the profile's find list of the scene
    const char* unknown;   // the names the ERROR line gives; null: none
    const char* cause;     // the box's cause; null: the scene is played
    uint32_t entries;      // the list's entries when played
  } cases[] = {
      {"$cup,$key", nullptr, nullptr, 2},
      {"$cup,,nosuchitem,$key,ghost", "nosuchitem, ghost", nullptr, 2},
      {"nosuchitem,ghost", "nosuchitem, ghost", "holds none of the items its list names", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    clearScreenDataFailure();
    g_failedQuits = 0;
    ProfileManager::getInstance()->setString(wide(kSceneId) + ".findItemsList", wide(c.list));
    LogCapture log;
    TestMainGame* scene = build();
    const std::string said = log.debugger() + log.stdOut();
    const std::string line = std::string("ERROR: MainGame: the item list for the scene \"") + kScenePath +
                             "\" names items it does not hold: ";
    if (c.unknown) {
      EXPECT_NE(said.find(line + c.unknown + "\n"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find(line), std::string::npos) << said;
    }
    if (!c.cause) {
      EXPECT_EQ(scene->getFindList().size(), c.entries);
      EXPECT_EQ(log.messageBoxes(), "");
      EXPECT_EQ(g_failedQuits, 0);
      continue;
    }
    EXPECT_EQ(log.messageBoxes().find(std::string("Can't show the screen\nThe game cannot show its next screen: the "
                                                  "file \"") + kScenePath + "\" " + c.cause),
              0u)
        << log.messageBoxes();
    EXPECT_EQ(g_failedQuits, 1);
  }
}
