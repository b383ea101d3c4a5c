// The hidden-object scene: resource groups and the scene path, the list's quotas, shuffle and
// selection (against std::mt19937, the generator's outside oracle), labels and strike marks,
// the stylus tap, the click test at four diagonal points, finds, the torch popup, scoring with
// the held combo bonus, the click-spam guard and penalty, the clock of hard difficulty and the
// profile keys of a completed scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "game/framework/MainGame.h"
#include "game/frontend/ResultScreen.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// A scene whose sounds are recorded and whose fields the tests read and set.
class MainGameProbe : public MainGame {
public:
  using MainGame::m_iScore;
  using MainGame::m_iScoreRoll;
  using MainGame::m_listStart;
  // A negative loop count is recorded as the suffix " loop", so a background sound appears as
  // "Sound/a.wav loop" and a sound played once as its bare name. Nothing is played.
  void playSoundEffect(const TavWString& name, int32_t loops, int32_t) override {
    sounds.push_back(narrow(name) + (loops < 0 ? " loop" : ""));
  }
  // Stops go into the same list as starts, with "stop " in front, so one comparison covers both
  // the names and their order.
  void stopSoundEffect(const TavWString& name, int32_t) override { sounds.push_back("stop " + narrow(name)); }
  // Feedback sounds are dropped, so they cannot shift the positions in "sounds" that tests read by
  // index.
  void playFeedbackSound(const TavWString&) override {}
  UIActor* actor(const char* id) const { return gameLayer()->findActor(wide(id)); }
  // Returns nullptr once an entry is completed, because completed entries leave the find list;
  // tests use that as the sign of a find. The entry belongs to the scene.
  CategoryItem* entry(const char* name) const {
    for (uint32_t i = 0; i < getFindList().size(); ++i) {
      if (narrow(getFindList()[i]->name) == name) return getFindList()[i];
    }
    return nullptr;
  }
  UILayer* hud() const { return hudLayer(); }
  // The coordinates are cut to whole pixels by the int16_t casts. A press and release only set the
  // stylus points; the click test itself runs on the event that clickEvent() sends.
  void press(float x, float y) { onStylusDown(StylusEvent(kButtonLeft, StylusEvent::Down, static_cast<int16_t>(x), static_cast<int16_t>(y))); }
  void release(float x, float y) { onStylusUp(StylusEvent(kButtonLeft, StylusEvent::Up, static_cast<int16_t>(x), static_cast<int16_t>(y))); }
  // With the default target the scene tests the points around the last tap or press, so press()
  // and release() must come first. With an actor's id as the target that actor is taken directly
  // and the stylus points do not matter.
  void clickEvent(const char* target = "GameLayer") {
    UIEvent event(wide("cancelFailclick"), wide(target));
    onUIEvent(&event);
  }
  void event(const char* name) {
    UIEvent e(wide(name), wide(""));
    onUIEvent(&e);
  }
  // Sound calls in the order they were made. Tests that read it by index or compare it whole clear
  // it first, since starting the scene may already have added to it.
  std::vector<std::string> sounds;
};

// Items: three "$Coin" (one entry), a lantern, a key with an effect of its own, a book, a cup, a
// 6 by 6 "$Dot", and two overlapping items "$A" and "$B".
std::string sceneXml(const std::string& hudColumns, const std::string& extraAnims) {
  // The values the tests count on: 100 points a find, a 3 s combo, four shown entries on a grid
  // starting at 10,700 with cells of 200 by 30. Two actors are there to be left out of the list:
  // the STATIC_ one and the one whose difficulty is "Easy" with a capital. bg_sound2 is missing on
  // purpose of the sound test, so bg_sound3 lies behind a gap.
  return "<TAV><UIManager id=\"MainGame\">"
         "<UIStyle id=\"global_properties\"><UIAttribute name=\"cool_down\" value=\"3\"/>"
         "<UIAttribute name=\"points\" value=\"100\"/><UIAttribute name=\"time_delay\" value=\"0.5\"/>"
         "<UIAttribute name=\"easy_to_medium_item_ratio\" value=\"0.5,0.4\"/></UIStyle>"
         "<UIStyle id=\"hud_properties\"><UIAttribute name=\"hidden_object_start_location\" value=\"10,700\"/>"
         "<UIAttribute name=\"hidden_object_size\" value=\"200,30\"/><UIAttribute name=\"hidden_object_max\" value=\"4\"/>"
         "<UIAttribute name=\"hidden_object_columns\" value=\"" + hudColumns + "\"/></UIStyle>"
         "<UIStyle id=\"sound_properties\"><UIAttribute name=\"bg_sound\" value=\"Sound/a.wav\"/>"
         "<UIAttribute name=\"bg_sound1\" value=\"Sound/b.wav\"/><UIAttribute name=\"bg_sound3\" value=\"Sound/d.wav\"/></UIStyle>"
         "<UIStyle id=\"string_table\"><UIAttribute name=\"points_format\" value=\"+%d\"/>"
         "<UIAttribute name=\"speed_bonus_format\" value=\"Combo +%d\"/><UIAttribute name=\"Thy_click_a_lot\" value=\"Stop -%d\"/>"
         "<UIAttribute name=\"maingame_result_success\" value=\"%d in %d:%d\"/>"
         "<UIAttribute name=\"maingame_result_time_up\" value=\"%d of %d\"/></UIStyle>"
         "<GxAnim2DAttribute><Animation id=\"fadeOutLoading\" maxFrame=\"10\"><KeyFrames key=\"0\"/>"
         "<KeyFrames key=\"10\"/></Animation>" + extraAnims + "</GxAnim2DAttribute>"
         "<UILayer id=\"GameLayer\">"
         "<UIActor id=\"background\" border=\"0,0,1024,640\"/>"
         "<UIActor id=\"coin_1\" position=\"100,100\" border=\"0,0,40,40\" category=\"$Coin\" difficulty=\"easy\"/>"
         "<UIActor id=\"coin_2\" position=\"200,100\" border=\"0,0,40,40\" category=\"$Coin\" difficulty=\"easy\"/>"
         "<UIActor id=\"coin_3\" position=\"300,100\" border=\"0,0,40,40\" category=\"$Coin\" difficulty=\"easy\"/>"
         "<UIActor id=\"lantern_1\" position=\"400,100\" border=\"0,0,40,40\" category=\"lantern\" difficulty=\"medium\"/>"
         "<UIActor id=\"key_1\" position=\"500,100\" border=\"0,0,40,40\" category=\"$Key\" difficulty=\"hard\"/>"
         "<UIActor id=\"EFFECT1_key_1\" position=\"500,100\"/>"
         "<UIActor id=\"EFFECT2_key_10\" position=\"500,100\"/>"
         "<UIActor id=\"book_1\" position=\"600,100\" border=\"0,0,40,40\" category=\"$Book\" difficulty=\"easy\"/>"
         "<UIActor id=\"cup_1\" position=\"700,100\" border=\"0,0,40,40\" category=\"$Cup\" difficulty=\"medium\"/>"
         "<UIActor id=\"dot_1\" position=\"100,300\" border=\"0,0,6,6\" category=\"$Dot\" difficulty=\"easy\"/>"
         "<UIActor id=\"a_1\" position=\"100,400\" border=\"0,0,50,50\" category=\"$A\" difficulty=\"easy\"/>"
         "<UIActor id=\"b_1\" position=\"120,420\" border=\"0,0,50,50\" category=\"$B\" difficulty=\"easy\"/>"
         "<UIActor id=\"STATIC_shelf\" position=\"800,100\" border=\"0,0,40,40\" category=\"$Shelf\" difficulty=\"easy\"/>"
         "<UIActor id=\"odd_1\" position=\"800,300\" border=\"0,0,40,40\" category=\"$Odd\" difficulty=\"Easy\"/>"
         "</UILayer>"
         "<UILayer id=\"HudLayer\">"
         "<UIActor id=\"points\" class=\"UIActorText\"/><UIActor id=\"score\" class=\"UIActorText\"/>"
         "<UIActor id=\"timer\" class=\"UIActorText\"/><UIActor id=\"bonus\" class=\"UIActorText\"/>"
         "<UIActor id=\"tempHiddenObj\" class=\"UIActorText\" textColor=\"250,200,100\"/>"
         "<UIActor id=\"tempStrikeThrough\" class=\"UIActorButton\"/>"
         "</UILayer>"
         "<UILayer id=\"OptionsLayer\"><UIActor id=\"ok\"/></UILayer>"
         "<UILayer id=\"Cursor\"/>"
         "<UILayer id=\"LoadingLayer\"><UIActor id=\"loadingText\" class=\"UIActorText\"/></UILayer>"
         "</UIManager></TAV>";
}

// Fixture for one scene in a data folder of its own. The order is: set profile values and rewrite
// the scene file if needed, call start(), then play() when the test needs the play phase.
class MainGameTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The GameManager registers the game screens (the result screen among them).
    gm()->setValue(wide("env"), wide("level_Test"));
    // "env" and "merge" together give the scene file,
    // SceneEditor/Environments/level_Test/Scene.xml, which is where writeScene() puts it.
    // "lastScene" is the prefix of the scene's profile keys, as in "test.scene.seed".
    gm()->setValue(wide("merge"), wide("Scene.xml"));
    gm()->setValue(wide("lastScene"), wide("test.scene"));
    writeScene("2", "");
  }
  // Replaces the same file each time, so it has to run before start() for the scene to be built
  // from it.
  void writeScene(const std::string& columns, const std::string& anims) {
    m_data.write("SceneEditor/Environments/level_Test/Scene.xml", sceneXml(columns, anims));
  }
  // The scene built over a bottom screen, as the state stack builds it.
  MainGameProbe* start() {
    // The tests never delete the scene returned here; those that start another one take it off
    // with popState(true) and run two frames first.
    listedGameManager();
    sm()->pushState(new TestScreen());
    frame();
    MainGameProbe* scene = new MainGameProbe();
    sm()->pushState(scene);
    frames(2);
    // An EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a pointer.
    EXPECT_EQ(sm()->getCurrentState(), scene);
    return scene;
  }
  // On through the phases to play ("startGame" seen).
  static void play(MainGameProbe* scene) {
    // At most 40 updates, 0.64 s of scene time, so a scene stuck in an early phase ends in a
    // failed check and not in an endless loop. A failed ASSERT leaves only play(); the calling
    // test goes on.
    for (int i = 0; i < 40 && scene->getPhase() != MainGame::kPhaseWaitStart; ++i) scene->update(0.016f);
    ASSERT_EQ(scene->getPhase(), MainGame::kPhaseWaitStart);
    scene->event("startGame");
    scene->update(0.016f);
    ASSERT_EQ(scene->getPhase(), MainGame::kPhasePlay);
  }
  // Actors of waiting entries start disabled, and which entries wait depends on the shuffle.
  // Enabling them all lets a click test aim at a fixed item whatever the order.
  static void enableAll(MainGameProbe* scene) {
    const UILayer::ActorList& actors = scene->getGameLayer()->m_pLayer->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) n->value->setEnabled(true);
  }
};

// The oracle's draw in 0..i: a uniform from the low 16 bits of a Mersenne twister value.
uint32_t oracleDraw(std::mt19937& mt, uint32_t i) {
  // 65535 * 65537 is 2^32 - 1, so u stays just below 1. For i = 9 and low bits 0x8000, u is about
  // 0.50001 and the draw is 4.
  const double u = (mt() & 0xFFFFu) * (65537.0 / 4294967296.0);
  // The cast to float is part of the draw: with low bits 0xFFFF the product lies so close below i
  // that it rounds up to i. Truncating the double would never give i, and the oracle would then
  // leave the scene's order on that value.
  return static_cast<uint32_t>(static_cast<float>(u * i));
}

// Copies the names out, so an order taken here can still be compared after the list has changed or
// its scene is gone.
std::vector<std::string> names(const TavArray<CategoryItem*>& list) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < list.size(); ++i) out.push_back(narrow(list[i]->name));
  return out;
}

// Builds bare entries with no labels and no actors, enough for arranging. Difficulty is 0 for
// easy, 1 for medium and 2 for hard. The entries are on the heap, so the caller ends with
// deleteAll().
void fill(TavArray<CategoryItem*>& list, const std::vector<std::pair<std::string, int32_t>>& entries) {
  for (const auto& e : entries) {
    CategoryItem* item = new CategoryItem();
    item->name = wide(e.first.c_str());
    item->actors = new ActorCategoryList();
    item->difficulty = e.second;
    list.add(item);
  }
}

}  // namespace

// Quotas

TEST(MainGameQuotas, RatiosOfTheListLengthRoundAndReduceToTheLength) {
  struct Case {
    int32_t length;
    float easy, medium;
    int32_t e, m, h;
  };
  // The quotas may add up to less than the length: 20 gives 10 + 8 + 1 = 19. When they add up to
  // more, easy gives way first: 5 at 0.6 and 0.6 would be 3 + 3, so easy drops to 2. With 10 at
  // 1.0 and 1.0 easy falls to 0 and then medium to 9, while the one hard entry stays.
  const Case cases[] = {{20, 0.5f, 0.4f, 10, 8, 1}, {5, 0.6f, 0.6f, 2, 3, 0}, {30, 0.5f, 0.4f, 15, 12, 1},
                        {10, 1.0f, 1.0f, 0, 9, 1}, {0, 0.5f, 0.5f, 0, 0, 0}};
  for (const Case& c : cases) {
    // Started at -1, a value no case expects, so an output that is left unset shows even where the
    // quota is 0.
    int32_t e = -1, m = -1, h = -1;
    MainGame::computeQuotas(c.length, c.easy, c.medium, e, m, h);
    EXPECT_EQ(e, c.e) << c.length;
    EXPECT_EQ(m, c.m) << c.length;
    EXPECT_EQ(h, c.h) << c.length;
  }
}

// Shuffle and selection

TEST(MainGameArrange, OneSeedGivesTheShuffleOfTheMersenneTwister) {
  TavArray<CategoryItem*> list;
  fill(list, {{"a", 0}, {"b", 0}, {"c", 1}, {"d", 1}, {"e", 2}, {"f", 0}, {"g", 1}, {"h", 0}, {"i", 2}, {"j", 0}});
  std::vector<std::string> expected = names(list);
  const uint32_t seed = 0x5A17C3u;
  std::mt19937 mt(seed);
  // Runs from the last index down to 1 with one draw for each, nine draws for ten entries. The
  // order and number of draws matter as much as the values, since one extra draw would shift all
  // later ones. Index 0 is left out because it could only swap with itself; i is unsigned, so a
  // test for >= 0 would never end.
  for (uint32_t i = static_cast<uint32_t>(expected.size()) - 1; i >= 1; --i) std::swap(expected[i], expected[oracleDraw(mt, i)]);
  MainGame::ArrangeOptions options;  // no quotas, no key item, nothing shown
  MainGame::arrangeFindList(list, seed, options);
  EXPECT_EQ(names(list), expected);

  // The same seed again gives the same order.
  TavArray<CategoryItem*> again;
  // A fresh list in the first order, since arranging changes the list in place. State carried over
  // from the first call would show up here as another order.
  fill(again, {{"a", 0}, {"b", 0}, {"c", 1}, {"d", 1}, {"e", 2}, {"f", 0}, {"g", 1}, {"h", 0}, {"i", 2}, {"j", 0}});
  MainGame::arrangeFindList(again, seed, options);
  EXPECT_EQ(names(again), expected);
  list.deleteAll();
  again.deleteAll();
}

// Nine entries for a list of five: 0.6 * 5 = 3 easy and 0.2 * 5 = 1 medium, and the forced key
// item fills the fifth place.
TEST(MainGameArrange, QuotasPickTheListedEntriesAndTheKeyItemComesFirstWhenForced) {
  TavArray<CategoryItem*> list;
  fill(list, {{"h1", 2}, {"h2", 2}, {"h3", 2}, {"m1", 1}, {"m2", 1}, {"e1", 0}, {"e2", 0}, {"e3", 0}, {"key", 2}});
  MainGame::ArrangeOptions options;
  options.length = 5;
  options.shown = 5;
  options.hasRatios = true;
  options.easyRatio = 0.6f;  // 3 easy
  options.mediumRatio = 0.2f;  // 1 medium, no hard for a list of 5
  options.keyItem = wide("key");
  options.useKeyItem = true;
  MainGame::arrangeFindList(list, 77u, options);
  int32_t counts[3] = {0, 0, 0};
  bool key = false;
  for (uint32_t i = 0; i < 5; ++i) {
    // The key item is itself of difficulty 2, so it is counted apart; otherwise the check for no
    // hard entries would fail on it. It may stand anywhere among the five.
    if (list[i]->name == "key") {
      key = true;
      continue;
    }
    ++counts[list[i]->difficulty];
  }
  EXPECT_TRUE(key);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], 0);
  list.deleteAll();
}

TEST(MainGameArrange, FewerEntriesThanTheListLengthStayWithinTheList) {
  // Five categories, a list of 30 and 12 shown: every step looks only at entries that exist.
  TavArray<CategoryItem*> list;
  fill(list, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 0}, {"e", 1}});
  MainGame::ArrangeOptions options;
  options.length = 30;
  options.shown = 12;
  // The quotas for 30 are 15 easy, 12 medium and 1 hard, while the list has two easy, two medium
  // and one hard. Picking has to stop when a difficulty runs out.
  options.hasRatios = true;
  options.easyRatio = 0.5f;
  options.mediumRatio = 0.4f;
  options.keyItem = wide("e");
  MainGame::arrangeFindList(list, 1234u, options);
  std::vector<std::string> got = names(list);
  // The order depends on the shuffle, so the names are sorted first. The comparison then shows
  // that no entry was lost or doubled.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  list.deleteAll();
}

// The click-spam guard

TEST(ClickSpamGuardTest, FourMissesWithinASecondAreSpam) {
  struct Case {
    float gaps[3];  // seconds between the four misses
    bool spam;
  };
  const Case cases[] = {{{0.3f, 0.3f, 0.3f}, true},     // 0.9 s in all
                        {{0.25f, 0.25f, 0.7f}, false},  // three within 0.5 s, the fourth 1.2 s after the first
                        {{0.0f, 0.0f, 1.0f}, true}};    // exactly one second
  for (const Case& c : cases) {
    ClickSpamGuard guard;
    // Moves the guard's clock away from zero before the first miss, so the misses are measured
    // against each other and not against the start.
    guard.advance(5.0f);
    guard.recordClick();
    for (float gap : c.gaps) {
      // Checked before each of the later misses, so one, two and three misses are shown not to be
      // spam however close together they are.
      EXPECT_FALSE(guard.isSpamming());
      guard.advance(gap);
      guard.recordClick();
    }
    EXPECT_EQ(guard.isSpamming(), c.spam) << c.gaps[2];
    // A blocked guard does not report spam even with the burst still recorded.
    guard.setBlocked(true);
    EXPECT_FALSE(guard.isSpamming());
  }
}

// Resource groups and the scene path

TEST_F(MainGameTest, ResourceGroupsFollowTheEnvironmentAndTheScene) {
  struct Case {
    const char* env;
    const char* scene;
    std::vector<std::string> groups;
  };
  // The text group is "txt" with the environment's name after "level_", so a bare "level_" leaves
  // just "txt". The two scenes differ in the last group: venice.dock brings in the seafaring one
  // and wendrick.attic does not.
  const Case cases[] = {
      {"level_CargoDeckVenetianTradingShip", "venice.dock",
       {"txtCargoDeckVenetianTradingShip", "SceneEditor/Environments/_common", "UI_IngameCommon",
        "Effects/level_CargoDeckVenetianTradingShip", "SceneEditor/Environments/level_CargoDeckVenetianTradingShip",
        "SceneEditor/UI/Lockets/hint_fenk", "SceneEditor/Environments/seafaring_scene_common"}},
      {"level_", "wendrick.attic",
       {"txt", "SceneEditor/Environments/_common", "UI_IngameCommon", "Effects/level_",
        "SceneEditor/Environments/level_", "SceneEditor/UI/Lockets/hint_fenk"}},
  };
  for (const Case& c : cases) {
    gm()->setValue(wide("env"), wide(c.env));
    gm()->setValue(wide("lastScene"), wide(c.scene));
    // The scene is never pushed on the state stack here: the groups follow from the GameManager
    // values alone, which is why these are set before the call.
    MainGame scene;
    TavArray<TavWString> groups;
    scene.getResourceGroups(groups);
    std::vector<std::string> got;
    for (uint32_t i = 0; i < groups.size(); ++i) got.push_back(narrow(groups[i]));
    EXPECT_EQ(got, c.groups) << c.env;
  }
}

TEST_F(MainGameTest, AnEnvironmentOrSceneFileLeadingOutOfTheDataIsRefused) {
  LogCapture log;
  EXPECT_EQ(narrow(MainGame::getScenePath()), "SceneEditor/Environments/level_Test/Scene.xml");
  gm()->setValue(wide("env"), wide("../../etc"));
  EXPECT_EQ(narrow(MainGame::getScenePath()), "");
  MainGame scene;
  TavArray<TavWString> groups;
  scene.getResourceGroups(groups);
  // The scene path is not the only use of "env": the groups are built from it too, so none of them
  // may carry the ".." either.
  for (uint32_t i = 0; i < groups.size(); ++i) EXPECT_EQ(narrow(groups[i]).find(".."), std::string::npos);
  // A valid environment is put back first, so the empty path below can only come from the absolute
  // file name in "merge".
  gm()->setValue(wide("env"), wide("level_Test"));
  gm()->setValue(wide("merge"), wide("/etc/passwd"));
  EXPECT_EQ(narrow(MainGame::getScenePath()), "");
}

// The list

TEST_F(MainGameTest, TheListHoldsEveryCategoryOnceWithLabelsAndHiddenStrikeMarks) {
  // $Coin, lantern, $Key, $Book, $Cup, $Dot, $A and $B make the eight entries; the three coins
  // share one.
  MainGameProbe* scene = start();
  // Eight categories: the static shelf and the actor with an unknown difficulty are no items.
  ASSERT_EQ(scene->getFindList().size(), 8u);
  EXPECT_EQ(scene->entry("$Shelf"), nullptr);
  EXPECT_EQ(scene->entry("$Odd"), nullptr);
  CategoryItem* coins = scene->entry("$Coin");
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->actors->count(), 3u);
  EXPECT_EQ(coins->actors->total, 3);
  // A name starting with "$" is shown as it stands without the "$", and a category of several
  // actors adds its count. A name without "$" is looked up in the string table; "lantern" is not
  // there, so it comes out between "#" signs.
  EXPECT_EQ(narrow(coins->label->getResolvedText()), "Coin 0/3");
  EXPECT_EQ(narrow(scene->entry("$Key")->label->getResolvedText()), "Key");
  EXPECT_EQ(narrow(scene->entry("lantern")->label->getResolvedText()), "#lantern#");
  // Four labels shown, on a grid of two columns; the rest wait hidden.
  int shown = 0;
  for (uint32_t i = 0; i < scene->getFindList().size(); ++i) {
    CategoryItem* item = scene->getFindList()[i];
    EXPECT_EQ(narrow(item->label->getId()), "HidnObj" + std::to_string(i));
    EXPECT_EQ(narrow(item->strike->getId()), "strike_" + std::to_string(i));
    EXPECT_FALSE(item->strike->isVisible());
    if (item->label->isVisible()) ++shown;
    // Entry 3 is in column 3 % 2 = 1 and row 3 / 2 = 1, so at 10 + 200 = 210 and 700 + 30 = 730.
    // Waiting labels have their place on the grid as well, though hidden.
    const TavVector2D expected(10.0f + 200.0f * static_cast<float>(i % 2), 700.0f + 30.0f * static_cast<float>(i / 2));
    EXPECT_EQ(item->label->getUIPosition().x, expected.x) << i;
    EXPECT_EQ(item->label->getUIPosition().y, expected.y) << i;
    EXPECT_EQ(item->label->isVisible(), i < 4) << i;
    // Only the shown entries' actors are clickable.
    for (auto* n = item->actors->begin(); n != item->actors->end(); n = item->actors->next(n)) {
      EXPECT_EQ(n->value->isEnabled(), i < 4) << i;
    }
  }
  EXPECT_EQ(shown, 4);
  // Disabling the waiting items must not reach actors that are no list items.
  EXPECT_TRUE(scene->actor("background")->isEnabled());
  EXPECT_TRUE(scene->actor("STATIC_shelf")->isEnabled());
}

// With 0 columns neither i % columns nor i / columns can be computed, so the scene has to treat
// this case by itself: the labels run on to the right, the eighth at x = 10 + 200 * 7 = 1410.
TEST_F(MainGameTest, AColumnCountOfZeroKeepsEveryLabelOnOneRow) {
  writeScene("0", "");
  MainGameProbe* scene = start();
  ASSERT_EQ(scene->getFindList().size(), 8u);
  for (uint32_t i = 0; i < scene->getFindList().size(); ++i) {
    EXPECT_EQ(scene->getFindList()[i]->label->getUIPosition().y, 700.0f);
    EXPECT_EQ(scene->getFindList()[i]->label->getUIPosition().x, 10.0f + 200.0f * static_cast<float>(i));
  }
}

TEST_F(MainGameTest, TheSeedIsStoredAndASavedGameReusesIt) {
  MainGameProbe* first = start();
  const std::vector<std::string> order = names(first->getFindList());
  const int32_t seed = ProfileManager::getInstance()->getInt(wide("test.scene.seed"));
  // The seed is above 0 and below 2^24 = 16777216.
  EXPECT_GT(seed, 0);
  EXPECT_LT(seed, 1 << 24);
  // The first scene has to be gone before the flag is set, so that the second one reads the
  // profile as the first left it.
  sm()->popState(true);
  frames(2);
  // Only the flag is set, with no found actors stored. The second scene therefore has the full
  // list, and equal names mean it shuffled with the stored seed.
  ProfileManager::getInstance()->setBool(wide("test.scene.savedGame"), true);
  MainGameProbe* second = new MainGameProbe();
  sm()->pushState(second);
  frames(2);
  EXPECT_EQ(names(second->getFindList()), order);
}

// Finds

TEST_F(MainGameTest, AFindCountsTheCategoryAndTheLastOneCompletesIt) {
  MainGameProbe* scene = start();
  CategoryItem* coins = scene->entry("$Coin");
  ASSERT_NE(coins, nullptr);
  // The label and the strike mark are fetched now because the entry leaves the list on the third
  // find; after that entry("$Coin") gives nullptr, while both actors stay on the screen.
  UIActorText* label = coins->label;
  UIActorButton* strike = coins->strike;
  // Drops the sounds of starting the scene, so index 0 below is the first sound of the first find.
  scene->sounds.clear();
  // The shuffle is not fixed here, so the coins may be a shown or a waiting entry. Calling
  // onItemFound() directly gives the same result for both.
  scene->onItemFound(scene->actor("coin_2"), false);
  EXPECT_EQ(narrow(label->getResolvedText()), "Coin 1/3");
  EXPECT_FALSE(scene->actor("coin_2")->isEnabled());
  EXPECT_EQ(narrow(scene->getFoundActorIds()), "coin_2");
  scene->onItemFound(scene->actor("coin_2"), false);  // found already: nothing
  EXPECT_EQ(narrow(label->getResolvedText()), "Coin 1/3");
  scene->onItemFound(scene->actor("coin_1"), false);
  scene->onItemFound(scene->actor("coin_3"), false);
  EXPECT_EQ(narrow(label->getResolvedText()), "Coin 3/3");
  EXPECT_EQ(scene->entry("$Coin"), nullptr);
  EXPECT_EQ(scene->getFindList().size(), 7u);
  EXPECT_TRUE(strike->isVisible());
  // The category is listed as found only after its last actor, whereas the actor ids are kept one
  // by one in the order of the finds. The repeated coin_2 is not added twice.
  EXPECT_EQ(narrow(scene->getItemsFound()), "$Coin");
  EXPECT_EQ(narrow(scene->getFoundActorIds()), "coin_2,coin_1,coin_3");
  // The find's sounds: the success chime of the combo and the label's fade.
  EXPECT_EQ(scene->sounds[0], "Sound/Object_Select_Success0.wav");
  EXPECT_EQ(scene->sounds[1], "Sound/Object_Text_Fade.wav");
}

TEST_F(MainGameTest, AnItemTakesItsOwnEffectsAlong) {
  MainGameProbe* scene = start();
  scene->onItemFound(scene->actor("key_1"), false);
  EXPECT_FALSE(scene->actor("EFFECT1_key_1")->isVisible());
  EXPECT_FALSE(scene->actor("EFFECT1_key_1")->isEnabled());
  // "EFFECT2_key_10" contains "key_1" as the start of its item id. It must stay, so the id after
  // the "EFFECT" number has to match as a whole.
  EXPECT_TRUE(scene->actor("EFFECT2_key_10")->isVisible());
}

// Follows the swap from the find to the end: the replacement is chosen at once and its label made
// visible, but it takes over the place and becomes clickable only when the old label goes.
TEST_F(MainGameTest, ACompletedShownEntryIsReplacedByAWaitingOneAfterTheSwapDelay) {
  MainGameProbe* scene = start();
  CategoryItem* done = scene->getFindList()[0];
  UIActorText* oldLabel = done->label;
  const TavVector2D place = oldLabel->getUIPosition();
  // The waiting entry that comes in: the last hidden one of the same difficulty, else the last.
  CategoryItem* expected = nullptr;
  // i-- > 4 compares before it subtracts, so with eight entries this visits 7, 6, 5 and 4, the
  // waiting ones, from the end. The first match stops it.
  for (uint32_t i = scene->getFindList().size(); i-- > 4 && !expected;) {
    if (scene->getFindList()[i]->difficulty == done->difficulty) expected = scene->getFindList()[i];
  }
  if (!expected) expected = scene->getFindList()[scene->getFindList().size() - 1];
  std::vector<UIActor*> actors;
  // The actors are gathered before the first find, because each find takes an actor out of the
  // entry. The last find completes the entry, so "done" is not used after it; the label and place
  // were taken above.
  for (auto* n = done->actors->begin(); n != done->actors->end(); n = done->actors->next(n)) actors.push_back(n->value);
  for (UIActor* actor : actors) scene->onItemFound(actor, false);
  ASSERT_TRUE(expected->label->isVisible());  // shown at alpha 0 until the swap
  // Until the swap the new entry's actors stay disabled, so the player cannot find an item whose
  // name is not readable yet.
  EXPECT_FALSE(expected->actors->begin()->value->isEnabled());
  scene->updateLabelQueue(0.5f);
  EXPECT_TRUE(oldLabel->isVisible());
  // One second without a "fadeOutText" after the found item's flight to its label has ended.
  float waited = 0.5f;
  // Steps the label queue alone, without the rest of the scene. The limit of 5 s ends the loop if
  // the old label never goes, and the check after it then fails.
  while (oldLabel->isVisible() && waited < 5.0f) {
    scene->updateLabelQueue(0.1f);
    waited += 0.1f;
  }
  EXPECT_FALSE(oldLabel->isVisible());
  EXPECT_GT(waited, 1.0f);
  // The new label moves to the old one's place on the grid, so the list on the screen has no gap.
  EXPECT_EQ(expected->label->getUIPosition().x, place.x);
  EXPECT_EQ(expected->label->getUIPosition().y, place.y);
  EXPECT_TRUE(expected->actors->begin()->value->isEnabled());
}

TEST_F(MainGameTest, TheLanternShowsTheTorchPopupOnlyTheFirstTime) {
  ProfileManager* profile = ProfileManager::getInstance();
  // The profile outlives the scene: the first round stores haveTorch as 1, and the second scene
  // finds it there and shows no popup.
  for (int round = 0; round < 2; ++round) {
    MainGameProbe* scene = start();
    scene->onItemFound(scene->actor("lantern_1"), false);
    if (round == 0) {
      EXPECT_NE(scene->getPopupLayer(), nullptr);
      EXPECT_EQ(profile->getInt(wide("haveTorch")), 1);
      EXPECT_EQ(profile->getInt(wide("firstHint")), 1);
      // While the popup is open the game layer is inactive, so the items behind it take no clicks.
      EXPECT_FALSE(scene->getGameLayer()->m_pLayer->isActive());
    } else {
      EXPECT_EQ(scene->getPopupLayer(), nullptr);
    }
    sm()->popState(true);
    frames(2);
  }
}

// The stylus and the click test

TEST_F(MainGameTest, AReleaseWithinTwoPixelsIsATapAtTheReleasePoint) {
  MainGameProbe* scene = start();
  // The test does not go through play(), so the main layer is made active by hand for the stylus
  // to reach it.
  scene->getMainLayer()->m_pLayer->setActive(true);
  struct Case {
    float dx, dy;
    bool tap;
  };
  // The limit of two pixels is for each axis by itself: a release at 2,2 is about 2.8 pixels away
  // and is still a tap, while 3 on one axis is enough to make it none.
  for (const Case& c : {Case{2, 2, true}, Case{-2, 0, true}, Case{3, 0, false}, Case{0, 3, false}, Case{3, 3, false}}) {
    scene->press(300, 300);
    scene->release(300 + c.dx, 300 + c.dy);
    EXPECT_EQ(scene->getPressPoint().x, 300.0f);
    if (c.tap) {
      EXPECT_EQ(scene->getTapPoint().x, 300 + c.dx);
      EXPECT_EQ(scene->getTapPoint().y, 300 + c.dy);
    } else {
      // A negative tap point means there was no tap. The press point is kept in both cases, as the
      // click test falls back on it.
      EXPECT_LT(scene->getTapPoint().x, 0.0f) << c.dx << "," << c.dy;
    }
  }
}

TEST_F(MainGameTest, TheClickTestLooksAtFourDiagonalPointsNotTheClickPoint) {
  MainGameProbe* scene = start();
  play(scene);
  enableAll(scene);
  // The point 5 up and 5 left of the click lies on the book (600..640): found.
  scene->press(644, 144);
  // The four points are 5 pixels off on both axes. Only 639,139 lies on the book, which covers
  // 600..640 by 100..140; the click point itself is outside it.
  scene->release(644, 144);
  scene->clickEvent();
  EXPECT_TRUE(scene->isItemFoundPending());
  EXPECT_EQ(scene->entry("$Book"), nullptr);
  // An update ends the pending find. Without it the next click would be ignored whatever it hit.
  scene->update(0.016f);
  // A click on the middle of the 6 by 6 dot: none of the four points is on it.
  scene->press(103, 303);
  scene->release(103, 303);
  scene->clickEvent();
  EXPECT_FALSE(scene->isItemFoundPending());
  EXPECT_NE(scene->entry("$Dot"), nullptr);
  // One miss has been recorded. The find before it added none, so successful clicks do not count
  // towards spam.
  EXPECT_EQ(scene->getSpamGuard().index, 1);
  // A press released far away is tested at the press point.
  scene->update(0.016f);
  // The release is far from the press, so there is no tap and the press point is used: 715,115 and
  // the other three points all lie on the cup.
  scene->press(720, 120);
  scene->release(900, 500);
  scene->clickEvent();
  EXPECT_EQ(scene->entry("$Cup"), nullptr);
}

TEST_F(MainGameTest, TheClickTestPassesOverDisabledItems) {
  MainGameProbe* scene = start();
  play(scene);
  enableAll(scene);
  // All four points on the book, which is disabled: a miss, the book stays on the list.
  scene->actor("book_1")->setEnabled(false);
  scene->press(620, 120);
  scene->release(620, 120);
  scene->clickEvent();
  EXPECT_FALSE(scene->isItemFoundPending());
  EXPECT_NE(scene->entry("$Book"), nullptr);
  EXPECT_EQ(scene->getSpamGuard().index, 1);
  // Enabled again, the same click finds it.
  scene->update(0.016f);
  scene->actor("book_1")->setEnabled(true);
  scene->press(620, 120);
  scene->release(620, 120);
  scene->clickEvent();
  EXPECT_TRUE(scene->isItemFoundPending());
  EXPECT_EQ(scene->entry("$Book"), nullptr);
}

TEST_F(MainGameTest, TwoItemsUnderOneClickTakeOnlyTheFirstInListOrder) {
  MainGameProbe* scene = start();
  enableAll(scene);
  // As play() is not called here, the main layer is switched on by hand.
  scene->getMainLayer()->m_pLayer->setActive(true);
  int32_t a = -1, b = -1;
  for (uint32_t i = 0; i < scene->getFindList().size(); ++i) {
    if (scene->getFindList()[i]->name == "$A") a = static_cast<int32_t>(i);
    if (scene->getFindList()[i]->name == "$B") b = static_cast<int32_t>(i);
  }
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // The points are at 135 and 145 across and 435 and 445 down, inside both 100..150 by 400..450
  // for $A and 120..170 by 420..470 for $B.
  scene->press(140, 440);  // all four points on both
  scene->release(140, 440);
  scene->clickEvent();
  // The shuffle decides which of the two comes first, so the expected result follows from their
  // places in the list and not from a fixed name.
  EXPECT_EQ(scene->entry("$A") == nullptr, a < b);
  EXPECT_EQ(scene->entry("$B") == nullptr, b < a);
  // A second click before the next update takes nothing.
  scene->clickEvent();
  // Eight less one. The second click would have hit the item left over, but a find is still
  // pending until the next update.
  EXPECT_EQ(scene->getFindList().size(), 7u);
}

TEST_F(MainGameTest, AClickOnAnItemItselfTakesItAndPopupsBlockClicks) {
  MainGameProbe* scene = start();
  play(scene);
  // The stylus is far from the cup, so the find can only come from the event's target.
  scene->press(10, 10);
  scene->release(10, 10);
  scene->clickEvent("cup_1");  // the target is the actor, disabled or not
  EXPECT_EQ(scene->entry("$Cup"), nullptr);
  // Ends the pending find, so the click on the book below can be held back only by the popup.
  scene->update(0.016f);
  scene->showProgressScreen(wide("OptionsLayer"));
  scene->clickEvent("book_1");
  EXPECT_NE(scene->entry("$Book"), nullptr);
}

// Scores and the clock

TEST_F(MainGameTest, CombosAddTheirBonusWhichIsHeldUntilTheComboEnds) {
  MainGameProbe* scene = start();
  play(scene);
  // The finds are at 0, 1 and 2 s, each within the 3 s of the combo. The second and third find add
  // 100 and 200 to the base of 100, which makes the bonus of 300.
  for (const char* id : {"coin_1", "coin_2", "coin_3"}) {
    scene->clickEvent(id);
    scene->update(1.0f);
  }
  EXPECT_EQ(scene->getScore(), 600);  // 100 + 200 + 300
  EXPECT_EQ(scene->getComboBonus(), 300);
  // The score counts the bonus at once, but the shown score leaves out both the held bonus and the
  // part still rolling up.
  EXPECT_EQ(MainGame::getShownScore(), 600 - 300 - scene->getScoreRoll());
  // The last update of the loop was the first second after the third find. This one makes two, so
  // the combo and its bonus still hold; the next one reaches 3 s and ends it.
  scene->update(1.0f);
  EXPECT_EQ(scene->getComboBonus(), 300);
  scene->update(1.0f);  // three seconds after the last find
  EXPECT_EQ(scene->getComboBonus(), 0);
  // 400 updates, 6.4 s, give the released bonus time to roll up into the shown score.
  for (int i = 0; i < 400; ++i) scene->update(0.016f);
  EXPECT_EQ(scene->getScoreRoll(), 0);
  EXPECT_EQ(MainGame::getShownScore(), 600);
  EXPECT_EQ(scene->getComboCount(), 0);
}

TEST_F(MainGameTest, AClickSpamBurstTakesTheScoreAndTheShownScoreRollsDown) {
  MainGameProbe* scene = start();
  play(scene);
  scene->m_iScore = 60;
  // One update brings the shown score to the 60 set above, so the roll down starts from a known
  // value.
  scene->update(0.016f);
  EXPECT_EQ(MainGame::getShownScore(), 60);
  // Four misses 0.3 s apart span 0.9 s, within the guard's second. The penalty falls on the fourth
  // click, and the update after it already takes the first step of the roll.
  for (int i = 0; i < 4; ++i) {
    scene->press(1000, 10);  // the background only
    scene->release(1000, 10);
    scene->clickEvent();
    scene->update(0.3f);
  }
  EXPECT_EQ(scene->getScore(), 0);
  EXPECT_TRUE(scene->getSpamGuard().isBlocked());
  // The shown score drops by 2 for each update, not by time: the 0.3 s update took it from 60 to
  // 58, and the 0.016 s one below takes it to 56.
  EXPECT_EQ(MainGame::getShownScore(), 58);
  scene->update(0.016f);
  EXPECT_EQ(MainGame::getShownScore(), 56);
  // Blocked: clicks are not tested until the warning is over.
  scene->clickEvent("cup_1");
  EXPECT_NE(scene->entry("$Cup"), nullptr);
  scene->event("spamBlockComplete");
  EXPECT_FALSE(scene->getSpamGuard().isBlocked());
}

TEST_F(MainGameTest, HardDifficultyTimesTheSceneByTheTimerFade) {
  ProfileManager::getInstance()->setString(wide("profile.difficulty"), wide("hard"));
  struct Case {
    const char* frames;
    double limit;
  };
  // The limit follows the length of the timerFade animation at 2.5 frames a second: 2250 / 2.5 =
  // 900 s and 1500 / 2.5 = 600 s. Without the animation it is 900 s.
  for (const Case& c : {Case{"2250", 900.0}, Case{"1500", 600.0}, Case{"", 900.0}}) {
    std::string anim;
    if (*c.frames) {
      anim = std::string("<Animation id=\"timerFade\" maxFrame=\"") + c.frames + "\"><KeyFrames key=\"0\"/><KeyFrames key=\"" +
             c.frames + "\"/></Animation>";
    }
    writeScene("2", anim);
    // The scene file has just been rewritten, so its package is loaded again before the scene is
    // built; otherwise the rounds could share the animation of an earlier one.
    ResourceManager::getInstance()->loadPackage(wide("SceneEditor/Environments/level_Test"), true, false);
    MainGameProbe* scene = start();
    play(scene);
    EXPECT_DOUBLE_EQ(scene->getTimeLimit(), c.limit) << c.frames;
    // The ticker plays once when ten seconds are left.
    scene->setTimeLeft(10.5);
    scene->update(0.25f);
    scene->update(0.25f);
    scene->update(0.25f);
    int ticks = 0;
    for (const std::string& s : scene->sounds) ticks += s == "Sound/10Sec_Ticker.wav";
    EXPECT_EQ(ticks, 1);
    sm()->popState(true);
    frames(2);
  }
}

TEST_F(MainGameTest, ACompletedSceneStoresItsTimeInMillisecondsAndPushesTheResult) {
  ProfileManager* profile = ProfileManager::getInstance();
  profile->setInt(wide("haveTorch"), 1);  // no torch popup holds the end
  // Both difficulties have to store the time taken, though only the hard one can run out of time.
  for (const char* difficulty : {"normal", "hard"}) {
    profile->setString(wide("profile.difficulty"), wide(difficulty));
    MainGameProbe* scene = start();
    play(scene);
    // Ends because a found actor leaves its entry and a completed entry leaves the list, so
    // begin() gives a new actor each time. For the coins the same entry comes up three times.
    while (!scene->getFindList().isEmpty()) {
      ActorCategoryList* actors = scene->getFindList()[0]->actors;
      scene->onItemFound(actors->begin()->value, false);
    }
    scene->m_iScore = 1234;
    // The time taken is the limit less the time left, 125.4 s or 125400 ms. The update after this
    // adds nothing to it, as the scene is already complete.
    scene->setTimeLeft(scene->getTimeLimit() - 125.4);
    scene->update(0.016f);
    EXPECT_EQ(scene->getPhase(), MainGame::kPhaseEnd);
    // The end phase lasts a while before the result is pushed: one second passes here, and the
    // next update moves on to kPhaseSetClock.
    scene->update(1.0f);
    scene->update(0.016f);
    EXPECT_EQ(scene->getPhase(), MainGame::kPhaseSetClock) << difficulty;
    EXPECT_EQ(profile->getInt(wide("test.scene.timeTaken")), 125400) << difficulty;
    EXPECT_EQ(profile->getInt(wide("test.scene.iPts")), 1234);
    EXPECT_TRUE(profile->getBool(wide("test.scene.finished")));
    EXPECT_FALSE(profile->getBool(wide("test.scene.savedGame")));
    EXPECT_TRUE(profile->getBool(wide("incrementNextAutoPlay")));
    EXPECT_EQ(gm()->getQueuedStateCount(), 1u);
    // The result screen is only queued so far; it becomes the current state when the frames run
    // the state stack.
    frames(3);
    ResultScreen* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
    ASSERT_NE(result, nullptr);
    // 125 s are 2 minutes and 5 seconds, and the scene's format "%d in %d:%d" does not pad the
    // seconds. The "$" in front marks literal text, as in the item names.
    EXPECT_EQ(narrow(result->getBody()), "$1234 in 2:5");
    EXPECT_EQ(narrow(result->getTitle()), "resultheading_result");
    EXPECT_EQ(narrow(result->getXmlPath()), "States/MainGameResultScreenContinue.xml");
    // The first pop takes the result screen, the second the scene below it.
    sm()->popState(true);
    sm()->popState(true);
    frames(2);
    // The next round uses the same scene name, so it must not find the scene marked as finished by
    // this one.
    profile->removeKey(wide("test.scene.finished"));
  }
}

TEST_F(MainGameTest, TimeUpPushesTheReplayResultWithTheItemsFound) {
  ProfileManager* profile = ProfileManager::getInstance();
  profile->setString(wide("profile.difficulty"), wide("hard"));
  profile->setInt(wide("test.scene.itemsToFind"), 12);
  MainGameProbe* scene = start();
  play(scene);
  scene->onItemFound(scene->actor("cup_1"), false);
  // Less than one update of 0.016 s is left, so the next update uses up the clock.
  scene->setTimeLeft(0.01);
  scene->update(0.016f);
  EXPECT_EQ(scene->getPhase(), MainGame::kPhaseEnd);
  scene->update(1.0f);
  scene->update(0.016f);
  frames(3);
  ResultScreen* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  // A list of 12 asked for, 8 entries built, 7 left: 1 of 8 (never the 5 of 12 that counting the
  // entries the scene lacks as found would give).
  EXPECT_EQ(narrow(result->getBody()), "$1 of 8");
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_time_is_up");
  EXPECT_EQ(narrow(result->getXmlPath()), "States/ResultScreenReplayOrMenu.xml");
  // Running out of time ends the scene without completing it, so the key of a completed scene
  // stays unset.
  EXPECT_FALSE(profile->getBool(wide("test.scene.finished")));
}

TEST_F(MainGameTest, BackgroundSoundsLoopUntilTheFirstMissingNumber) {
  MainGameProbe* scene = start();
  scene->sounds.clear();
  scene->refresh();
  // bg_sound and bg_sound1 are started, then the missing bg_sound2 ends the search, so bg_sound3
  // is not reached.
  EXPECT_EQ(scene->sounds, (std::vector<std::string>{"Sound/a.wav loop", "Sound/b.wav loop"}));
  scene->sounds.clear();
  // Finishing stops the same sounds that were started, and the ticker first, whether or not it was
  // running.
  scene->event("finishGame");
  EXPECT_EQ(scene->sounds,
            (std::vector<std::string>{"stop Sound/10Sec_Ticker.wav", "stop Sound/a.wav", "stop Sound/b.wav"}));
}

// The sample scene's popup, warning and loading plates keep their size while the scene's fades
// play on them: a fade plays every channel of an actor's animation, its scale among them, so a
// plate drawn from a small picture scaled up would shrink to that picture (the torch popup
// showed its texts and its button without the panel behind them).
TEST_F(MainGameTest, TheSampleScenesFadesKeepThePlatesOfTheTorchPopupAndTheLoadingScreen) {
  std::ifstream in(std::string(TAV_SOURCE_DIR) + "/data/SceneEditor/Environments/level_HarbourQuay/HarbourQuay.xml");
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_FALSE(text.str().empty());
  // The items' sprite file and their pictures beside the scene: a scene is not played without
  // its items' pictures, which decode into textures of a real window.
  struct Window : GLFixture {
    using GLFixture::SetUp;
    void TestBody() override {}
  } window;
  window.SetUp();
  const std::string quay = "SceneEditor/Environments/level_HarbourQuay/";
  const std::string here = "SceneEditor/Environments/level_Test/";
  // Points the paths in the sample's files at the test's own folder. The loop ends because the new
  // path does not contain the old one.
  auto moved = [&](std::string xml) {
    for (size_t at = xml.find(quay); at != std::string::npos; at = xml.find(quay, at)) xml.replace(at, quay.size(), here);
    return xml;
  };
  std::ifstream spriteIn(std::string(TAV_SOURCE_DIR) + "/data/" + quay + "items.sprite");
  std::stringstream spriteText;
  spriteText << spriteIn.rdbuf();
  ASSERT_FALSE(spriteText.str().empty());
  m_data.write(here + "items.sprite", moved(spriteText.str()));
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TAV_SOURCE_DIR) + "/data/" + quay + "items")) {
    std::ifstream pictureIn(entry.path(), std::ios::binary);
    std::stringstream picture;
    picture << pictureIn.rdbuf();
    m_data.write(here + "items/" + entry.path().filename().string(), picture.str());
  }
  m_data.write(here + "Scene.xml", moved(text.str()));
  // The factory is shared by the whole program, so the types may already be registered by the time
  // this test runs.
  if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
  LogCapture log;  // the plates' pictures are not in the test's data folder
  MainGameProbe* scene = start();
  // Gives one line for each actor, its id and scale, so a failed comparison names the plate that
  // changed. A missing layer gives an empty list, which the size checks below catch.
  auto scales = [&](const char* layerId) {
    std::vector<std::string> out;
    UILayer* layer = scene->getUIManager()->getLayer(wide(layerId));
    if (!layer) return out;
    const UILayer::ActorList& actors = layer->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      const TavVector2D s = n->value->getScale();
      out.push_back(narrow(n->value->getId()) + " " + std::to_string(s.x) + "," + std::to_string(s.y));
    }
    return out;
  };
  // A frame of the scene and of the layers' actors (which the graphics manager updates in the game).
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) {
      scene->update(1.0f / 60);
      for (const char* id : {"LoadingLayer", "OptionsLayer"}) {
        if (UILayer* layer = scene->getUIManager()->getLayer(wide(id))) layer->update(1.0f / 60);
      }
    }
  };
  // Taken before the fades are stepped, as the sizes all later comparisons go back to.
  const std::vector<std::string> loading = scales("LoadingLayer");
  const std::vector<std::string> popup = scales("OptionsLayer");
  // Two empty lists would compare as equal, so the number of plates is fixed before anything is
  // compared.
  ASSERT_EQ(loading.size(), 2u);
  ASSERT_EQ(popup.size(), 4u);

  // Into play: the loading screen has faded.
  for (int i = 0; i < 40 && scene->getPhase() != MainGame::kPhaseWaitStart; ++i) step(1);
  step(5);  // halfway through the fade
  EXPECT_EQ(scales("LoadingLayer"), loading);
  // The scene is already waiting for its start here, so play() only sends "startGame" and makes
  // one update.
  play(scene);

  // The lantern's popup fades in, and out again on its button.
  scene->onItemFound(scene->actor("item_lantern_1"), false);
  ASSERT_EQ(scene->getPopupLayer(), scene->getUIManager()->findLayerPtr(wide("OptionsLayer")));
  step(8);
  EXPECT_EQ(scales("OptionsLayer"), popup);  // halfway
  step(40);
  EXPECT_EQ(scales("OptionsLayer"), popup);
  UIActor* panel = scene->getPopupLayer()->m_pLayer->findActor(wide("torchPanel"));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  // Full alpha shows that the fade in has ended, so the scales compared just before are those of a
  // panel the player sees.
  EXPECT_EQ(panel->getColor().a, 255);
  // The button's event starts the fade out, which plays on the same plates and must leave their
  // scales alone too.
  scene->event("closeOptions");
  step(8);
  EXPECT_EQ(scales("OptionsLayer"), popup);
}
