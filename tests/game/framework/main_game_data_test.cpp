// A hidden-object scene whose data cannot be played is never shown black or unwinnable: an item
// without its picture (its sprite file missing, cut, or without the item's animation, or a
// picture of that animation missing, empty, cut or refused) or a list
// that names none of the scene's items ends the game with a box naming the file; names of the
// list that the scene does not hold are logged as an ERROR naming the scene file and the names.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ScreenDataFailure.h"
#include "tests/game/framework/MainGameTestScene.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"

namespace {

int g_failedQuits = 0;
const ShellServices kFailShell = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, [] { ++g_failedQuits; }};

const char* const kScenePath = "SceneEditor/Environments/level_Test/scene.xml";
const char* const kSpritePath = "SceneEditor/Environments/level_Test/items.sprite";

const char* const kFolder = "SceneEditor/Environments/level_Test/";

// A sprite file with the pictures of the cup and the key (items.png), of the cup cut out of an
// atlas (the sub-image cup.png of Atlas/sheet.png), of the cup turning (the numbered pictures of
// the folder turn/), and of the shelf the backdrop shows; the animation "bare" names no picture.
std::string spriteFile() {
  return "<TAV><GxSpriteResource texture=\"SceneEditor/Environments/level_Test/items.png\">"
         "<Animation id=\"cup\"><Cells texture=\"SceneEditor/Environments/level_Test/items.png\" "
         "coordinates=\"0,0,40,40\" refpixel=\"0,0\"/></Animation>"
         "<Animation id=\"key\"><Cells texture=\"SceneEditor/Environments/level_Test/items.png\" "
         "coordinates=\"40,0,40,40\" refpixel=\"0,0\"/></Animation>"
         "<Animation id=\"atlasCup\"><Cells texture=\"SceneEditor/Environments/level_Test/cup.png\"/></Animation>"
         "<Animation id=\"shelf\"><Cells texture=\"SceneEditor/Environments/level_Test/shelf.png\"/></Animation>"
         "<Animation id=\"bare\"/>"
         "<Animation id=\"turning\"><Cells folder=\"SceneEditor/Environments/level_Test/turn\" extension=\"png\"/></Animation>"
         "</GxSpriteResource></TAV>";
}

const char* const kAtlas =
    "<Atlas><Image file=\"sheet.png\"><Sprite name=\"cup\" x=\"0\" y=\"0\" width=\"20\" height=\"20\"/></Image></Atlas>";

// A picture of the sample data, whole.
std::string samplePicture() {
  std::ifstream in(std::string(TAV_SOURCE_DIR) + "/data/SceneEditor/Environments/level_HarbourQuay/items/item_cup_1.png",
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class MainGameDataTest : public MainGameSceneTest {
protected:
  // The pictures decode into textures: a real window.
  struct Window : GLFixture {
    using GLFixture::SetUp;
    void TestBody() override {}
  };

  void SetUp() override {
    MainGameSceneTest::SetUp();
    m_window.SetUp();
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
  // The scene's XML with the cup's and the key's pictures taken from the sprite file, and the
  // backdrop showing the shelf.
  void writeSceneWithPictures(const char* cupAnim) {
    std::string xml = sceneXml();
    const std::string cup = "<UIActor id=\"item_cup\" class=\"UIActorButton\"";
    const std::string key = "<UIActor id=\"item_key\" class=\"UIActorButton\"";
    const std::string backdrop = "<UIActor id=\"STATIC_backdrop\"";
    xml.replace(xml.find(cup), cup.size(),
                cup + " spriteResource=\"" + kSpritePath + "\" spriteAnim=\"" + cupAnim + "\"");
    xml.replace(xml.find(key), key.size(), key + " spriteResource=\"" + kSpritePath + "\" spriteAnim=\"key\"");
    xml.replace(xml.find(backdrop), backdrop.size(),
                backdrop + " class=\"UIActorButton\" spriteResource=\"" + kSpritePath + "\" spriteAnim=\"shelf\"");
    m_data.write(kScenePath, xml);
  }

  Window m_window;
};

}  // namespace

// Each picture of the scene's folder is whole unless the case damages one: cut in half, a short
// XPM text under its PNG name (which the decoders refuse), empty, or not there. A damaged picture
// that an item's animation names ends the game with a box naming the picture (for the cup cut
// out of an atlas: the atlas picture); one that only decorates (the backdrop's shelf) is the
// decoder's ERROR line and the scene is played.
TEST_F(MainGameDataTest, AnItemWithoutItsPictureEndsTheGameWithABoxNamingTheFile) {
  struct Case {
    const char* what;
    const char* sprite;   // the sprite file's text; null: no such file
    const char* cupAnim;
    const char* damaged;  // the picture damaged, in the scene's folder; null: none
    const char* damage;   // "cut", "xpm", "empty" or "gone"
    const char* boxFile;  // the file the box names, in the scene's folder; null: the scene is played
    const char* problem;  // what the box says of it
  } cases[] = {
      {"the pictures are there", "whole", "cup", nullptr, nullptr, nullptr, nullptr},
      {"the cup cut out of an atlas whose picture is there", "whole", "atlasCup", nullptr, nullptr, nullptr, nullptr},
      {"the sprite file cut short", "cut", "cup", nullptr, nullptr, "items.sprite", "gives no picture for the item \"item_cup\""},
      {"no animation of the item", "whole", "teacup", nullptr, nullptr, "items.sprite",
       "gives no picture for the item \"item_cup\""},
      {"an animation of the item naming no picture", "whole", "bare", nullptr, nullptr, "items.sprite",
       "gives no picture for the item \"item_cup\""},
      {"no sprite file", nullptr, "cup", nullptr, nullptr, "items.sprite", "gives no picture for the item \"item_cup\""},
      {"the item's picture cut in half", "whole", "cup", "items.png", "cut", "items.png",
       "does not decode, so the item \"item_cup\" has no picture"},
      {"the item's picture a short XPM text", "whole", "cup", "items.png", "xpm", "items.png",
       "does not decode, so the item \"item_cup\" has no picture"},
      {"the item's picture empty", "whole", "cup", "items.png", "empty", "items.png",
       "is missing or empty, so the item \"item_cup\" has no picture"},
      {"the item's picture not there", "whole", "cup", "items.png", "gone", "items.png",
       "is missing or empty, so the item \"item_cup\" has no picture"},
      {"the atlas picture of the item's sub-image cut in half", "whole", "atlasCup", "Atlas/sheet.png", "cut",
       "Atlas/sheet.png", "does not decode, so the item \"item_cup\" has no picture"},
      {"the cup turning, every picture of its folder there", "whole", "turning", nullptr, nullptr, nullptr, nullptr},
      {"the second picture of the turning cup's folder cut in half", "whole", "turning", "turn/cup.0001.png", "cut",
       "turn/cup.0001.png", "does not decode, so the item \"item_cup\" has no picture"},
      {"the decoration's picture cut in half", "whole", "cup", "shelf.png", "cut", nullptr, nullptr},
  };
  const std::string picture = samplePicture();
  ASSERT_GT(picture.size(), 100u);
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
    for (const char* name : {"items.png", "shelf.png", "Atlas/sheet.png", "turn/cup.0000.png", "turn/cup.0001.png"}) {
      const std::string path = std::string(kFolder) + name;
      std::remove(m_data.file(path).c_str());
      if (!c.damaged || std::string(c.damaged) != name) {
        m_data.write(path, picture);
        continue;
      }
      const std::string damage = c.damage;
      if (damage == "cut") m_data.write(path, picture.substr(0, picture.size() / 2));
      if (damage == "xpm") m_data.write(path, "/* XPM */\nstatic char *x[] = {\n\"2 2 1 1\",\n");
      if (damage == "empty") m_data.write(path, "");
    }
    m_data.write(std::string(kFolder) + "Atlas/sheet.atlas", kAtlas);
    writeSceneWithPictures(c.cupAnim);
    LogCapture log;
    TestMainGame* scene = build();
    if (!c.boxFile) {
      EXPECT_EQ(log.messageBoxes(), "") << log.debugger();
      EXPECT_EQ(g_failedQuits, 0);
      EXPECT_FALSE(scene->getFindList().isEmpty());
      if (c.damaged) {
        // The decoration's fault stays the decoder's line, naming the file.
        EXPECT_NE(log.debugger().find(std::string("ERROR: Picture \"") + kFolder + c.damaged + "\" refused"),
                  std::string::npos)
            << log.debugger();
      }
      continue;
    }
    // The log names the item by its id, for the data's makers; the box as the player's list does.
    const std::string file = std::string("\"") + kFolder + c.boxFile + "\" ";
    const std::string problem = c.problem;
    EXPECT_NE(log.debugger().find("ERROR: The screen cannot be built: " + file + problem + "\n"), std::string::npos)
        << log.debugger();
    const std::string boxProblem = problem.substr(0, std::min(problem.find(" for the item"), problem.find(", so the")));
    EXPECT_EQ(log.messageBoxes().find("Can't show the screen\nThe game cannot show its next screen: the file " + file +
                                      boxProblem + ". The item \"cup\" of the list cannot be shown without it.\n"),
              0u)
        << log.messageBoxes();
    EXPECT_EQ(log.messageBoxes().find("item_cup"), std::string::npos) << log.messageBoxes();
    EXPECT_EQ(g_failedQuits, 1);
    EXPECT_TRUE(scene->getFindList().isEmpty());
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
