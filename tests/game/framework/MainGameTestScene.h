#pragma once
// A small hidden-object scene for the hint, flight and save tests: twelve one-actor categories
// ("$cup", "$key", ... with the items "item_cup", ... in a row at y 200) and a two-actor one
// ("$coin": "coin_a", "coin_b") on the game layer, a
// list of three shown labels in one row from (100, 700) with a step of 200, the four flight
// effects and the locket "lockit" in the HUD (its "showHint" handler sends the event
// "locketOpened"), a loading layer that "fadeOutLoading" fades, and a main layer "Cursor".
//
// The scene is driven directly (no state stack): load, initState, then updates of a fixed frame
// time; the pause screen it shows stays queued in the GameManager.
#include <string>

#include "engine/core/math/Random.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UICommand.h"
#include "game/framework/MainGame.h"
#include "tests/game/framework/FrameworkTestSupport.h"

// The scene with its protected state in reach of the tests.
class TestMainGame : public MainGame {
public:
  using MainGame::hudLayer;
  using MainGame::gameLayer;
  using MainGame::m_bNegativeClick;
  using MainGame::m_fTimeLeft;
  using MainGame::m_iScore;
  using MainGame::m_pressPoint;
  using MainGame::m_foundActorIds;
  using MainGame::m_itemsFound;

  // Every UI event the scene hears, as "name@target".
  void onUIEvent(UIEvent* event) override {
    heard.push_back(narrow(event->m_event) + "@" + narrow(event->m_target));
    MainGame::onUIEvent(event);
  }
  bool didHear(const std::string& line) const {
    for (const std::string& h : heard) {
      if (h == line) return true;
    }
    return false;
  }
  std::vector<std::string> heard;

  void send(const char* name, const char* target = "") {
    UIEvent event(wide(name), wide(target));
    onUIEvent(&event);
  }
  // A click on the item at the press point (the click test takes the event's target id).
  void click(const char* itemId, const TavVector2D& press) {
    m_pressPoint = press;
    UIEvent event(wide("cancelFailclick"), wide(itemId));
    onUIEvent(&event);
  }
  UIActor* item(const char* id) const { return gameLayer()->findActor(wide(id)); }
  // The list entry showing the category, or null.
  CategoryItem* entry(const char* name) const {
    for (uint32_t i = 0; i < getFindList().size(); ++i) {
      if (getFindList()[i]->name == wide(name)) return getFindList()[i];
    }
    return nullptr;
  }
};

class MainGameSceneTest : public FrameworkTest {
protected:
  static constexpr float kFrame = 1.0f / 64.0f;  // exact in binary: times add up without drift

  void SetUp() override {
    FrameworkTest::SetUp();
    m_data.write("SceneEditor/Environments/level_Test/scene.xml", sceneXml());
    gm()->setValue(wide("env"), wide("level_Test"));
    gm()->setValue(wide("merge"), wide("scene.xml"));
    gm()->setValue(wide("lastScene"), wide(kSceneId));
    MainGame::setHintReady();
    // The list a new scene draws comes from the game-wide generator: the same list whatever the
    // tests before this one drew.
    gameRandom.seed(1);
  }
  void TearDown() override {
    delete m_scene;
    m_scene = nullptr;
    FrameworkTest::TearDown();
  }

  static constexpr const char* kSceneId = "test.scene";
  static constexpr const char* kNames[] = {"cup", "key", "pen", "map", "hat", "jug",
                                           "bell", "fan", "mug", "box", "cap", "dice"};

  static std::string sceneXml() {
    std::string items;
    int x = 20;
    for (const char* name : kNames) {
      items += std::string("<UIActor id=\"item_") + name + "\" class=\"UIActorButton\" category=\"$" + name +
               "\" difficulty=\"easy\" position=\"" + std::to_string(x) + ",200\" border=\"0,0,40,40\"/>";
      x += 80;
    }
    items += "<UIActor id=\"coin_a\" class=\"UIActorButton\" category=\"$coin\" difficulty=\"easy\" "
             "position=\"300,400\" border=\"0,0,20,20\"/>"
             "<UIActor id=\"coin_b\" class=\"UIActorButton\" category=\"$coin\" difficulty=\"easy\" "
             "position=\"600,400\" border=\"0,0,20,20\"/>";
    return "<TAV><UIManager id=\"TestScene\" loadAll=\"true\">"
           "<UIStyle id=\"global_properties\"><UIAttribute name=\"cool_down\" value=\"3\"/>"
           "<UIAttribute name=\"points\" value=\"100\"/><UIAttribute name=\"time_delay\" value=\"0.5\"/>"
           "<UIAttribute name=\"easy_to_medium_item_ratio\" value=\"1,0\"/></UIStyle>"
           "<UIStyle id=\"hud_properties\"><UIAttribute name=\"hidden_object_start_location\" value=\"100,700\"/>"
           "<UIAttribute name=\"hidden_object_size\" value=\"200,30\"/>"
           "<UIAttribute name=\"hidden_object_max\" value=\"3\"/>"
           "<UIAttribute name=\"hidden_object_columns\" value=\"3\"/></UIStyle>"
           "<GxAnim2DAttribute><Animation id=\"fadeOutLoading\" maxFrame=\"2\">"
           "<KeyFrames key=\"0\" color=\"255,255,255,255\"/><KeyFrames key=\"2\" color=\"255,255,255,0\"/>"
           "</Animation></GxAnim2DAttribute>"
           "<UILayer id=\"GameLayer\"><UIActor id=\"STATIC_backdrop\" border=\"0,0,1024,768\"/>" +
           items +
           "</UILayer>"
           "<UILayer id=\"HudLayer\">"
           "<UIActor id=\"score\" class=\"UIActorText\"/><UIActor id=\"points\" class=\"UIActorText\"/>"
           "<UIActor id=\"timer\" class=\"UIActorText\"/><UIActor id=\"bonus\" class=\"UIActorText\"/>"
           "<UIActor id=\"tempHiddenObj\" class=\"UIActorText\" visible=\"false\"/>"
           "<UIActor id=\"tempStrikeThrough\" class=\"UIActorButton\" visible=\"false\"/>"
           "<UIActor id=\"hintTrace\" class=\"UIActorEffect\"/><UIActor id=\"hintFound\" class=\"UIActorEffect\"/>"
           "<UIActor id=\"hintSmoke\" class=\"UIActorEffect\"/><UIActor id=\"hintSpark\" class=\"UIActorEffect\"/>"
           "<UIActor id=\"lockit\" class=\"UIActorButton\" position=\"900,620\">"
           "<UIEventHandler event=\"showHint\"><UICommand command=\"sendEvent\" param=\"locketOpened\"/>"
           "</UIEventHandler></UIActor>"
           "</UILayer>"
           "<UILayer id=\"Cursor\"/>"
           "<UILayer id=\"LoadingLayer\"><UIActor id=\"loadingText\" class=\"UIActorText\"/></UILayer>"
           "</UIManager></TAV>";
  }

  // A new scene, loaded and built, run to the start signal and into play.
  TestMainGame* startScene(int listLength = 4) {
    ProfileManager::getInstance()->setInt(wide(kSceneId) + ".itemsToFind", listLength);
    delete m_scene;
    m_scene = new TestMainGame();
    m_scene->load();
    m_scene->initState();
    for (int i = 0; i < 40 && m_scene->getPhase() != MainGame::kPhaseWaitStart; ++i) m_scene->update(kFrame);
    EXPECT_EQ(m_scene->getPhase(), MainGame::kPhaseWaitStart);
    m_scene->send("startGame");
    m_scene->update(kFrame);
    EXPECT_EQ(m_scene->getPhase(), MainGame::kPhasePlay);
    return m_scene;
  }
  // A shown list entry of one actor, which one find completes (the two-actor "$coin" may be
  // drawn among the first).
  uint32_t oneActorEntry() const {
    const TavArray<CategoryItem*>& list = m_scene->getFindList();
    for (uint32_t i = 0; i < list.size(); ++i) {
      if (list[i]->actors->size() == 1) return i;
    }
    ADD_FAILURE() << "no one-actor entry is listed";
    return 0;
  }
  void run(float seconds) {
    for (float t = 0.0f; t < seconds; t += kFrame) m_scene->update(kFrame);
  }

  TestMainGame* m_scene = nullptr;
};
