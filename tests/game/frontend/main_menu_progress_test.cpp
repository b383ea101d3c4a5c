// The main menu's playlist and progress rules: launching each kind of entry, the end of a scene
// visit (key items, unlocks, interludes, location completion), chapters, returning to the menu,
// and a whole run of the sample flow from a new profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/UICommand.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/MainMenu.h"
#include "tests/game/framework/FrameworkTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Two chapters. "loc1" needs 20 items and the key of "s1"; its interlude opens at 5 items and
// "s2" unlocks at 10. "loc2" is locked and has no progress text; "loc3" stays open while "loc1"
// is played.
const char* kFlow =
    "<TAV><GameFlow id=\"GameFlow\">"
    "<GlobalSettings><SceneSetup>"
    "<Scene id=\"s1\"><KeyValue keyValue=\"env=level_A\"/><KeyValue keyValue=\"merge=A.xml\"/></Scene>"
    "<Scene id=\"PuzzleGame\"><KeyValue keyValue=\"pieces=12\"/></Scene>"
    "<Scene id=\"Credits\"><KeyValue keyValue=\"rolls=1\"/></Scene>"
    "</SceneSetup><Locations><Location id=\"loc1\"><Scene id=\"s1\" keyItem=\"key\"/></Location></Locations>"
    "</GlobalSettings><Chapters>"
    "<Chapter id=\"c1\" autoplay=\"storyboard=intro,minigame=PuzzleGame:p1,scene=s1\" afterward=\"storyboard=end1\">"
    "<Location id=\"loc1\" advanceCount=\"20\" keyItemLocations=\"s1\" keepUnlocked=\"loc3\" afterward=\"storyboard=locdone\">"
    "<Interlude id=\"i1\" min=\"5\" show=\"storyboard=inter,minigame=MemoryGame:m\"/>"
    "<Scene id=\"s1\" find=\"12\" nosave=\"true\"/><Scene id=\"s2\" min=\"10\" find=\"10\"/></Location>"
    "<Location id=\"loc2\" lock=\"true\" advanceCount=\"9999\"><Scene id=\"s3\" find=\"5\"/></Location>"
    "<Location id=\"loc3\" advanceCount=\"4\"><Scene id=\"s4\" itemlist=\"a,b,c,d\"/></Location>"
    "</Chapter>"
    "<Chapter id=\"c2\" autoplay=\"storyboard=c2start\" afterward=\"storyboard=gameover\">"
    "<Location id=\"loc4\" advanceCount=\"1\"><Scene id=\"s5\" find=\"1\"/></Location>"
    "</Chapter></Chapters></GameFlow></TAV>";

Lines progressItems(const TavArray<TavWString>& list) {
  Lines out;
  for (uint32_t i = 0; i < list.size(); ++i) out.push_back(narrow(list[i]));
  return out;
}

TavArray<TavWString> list(const Lines& lines) {
  TavArray<TavWString> out;
  for (const std::string& line : lines) out.add(wide(line.c_str()));
  return out;
}

class MainMenuProgressTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    m_data.write("States/GameFlowPart1.xml", kFlow);
  }
  void TearDown() override {
    delete m_menu;
    m_menu = nullptr;
    FrameworkTest::TearDown();
  }

  // A menu over the flow in the data folder (a new game in a fresh profile).
  MainMenu* menu() {
    if (!m_menu) {
      loadStates();
      m_menu = new MainMenu();
    }
    return m_menu;
  }
  static ProfileManager* profile() { return ProfileManager::getInstance(); }
  static bool flag(const char* key) { return profile()->getBool(wide(key)); }
  static int32_t number(const char* key) { return profile()->getInt(wide(key)); }
  static std::string text(const char* key) { return narrow(profile()->getString(wide(key))); }
  static std::string value(const char* key) { return narrow(gm()->getValue(wide(key))); }
  static Lines stored() {
    TavArray<TavWString> out;
    profile()->getStringArray(wide("autoplayScenes"), out);
    return progressItems(out);
  }
  // The state the menu named for the GameManager's next update (taken).
  static std::string takeNext() {
    const std::string next = narrow(gm()->getNextStateName());
    gm()->setNextStateName(TavWString());
    return next;
  }
  // Ends a visit of the scene launched last with the given items found, as the scene does.
  void endVisit(const std::string& found) {
    profile()->setString(wide((text("lastScene") + ".itemsFound").c_str()), wide(found.c_str()));
    menu()->resetAutoPlayAdvance();
    menu()->finishScene();
  }
  const MainMenu::ChapterLocation* location(const char* id) {
    for (uint32_t c = 0; c < menu()->getChapters().size(); ++c) {
      for (const MainMenu::ChapterLocation* l = menu()->getChapters()[c]->firstLocation; l; l = l->next) {
        if (l->id == id) return l;
      }
    }
    return nullptr;
  }

  // The menu screen over the flow, pushed over a root screen through the GameManager as the game
  // pushes it, its state XML holding the given layers.
  MainMenu* pushMenuOver(const char* layers) {
    m_data.write("States/MainMenuPart1.xml",
                 std::string("<TAV><UIManager id=\"MainMenu\">") + layers + "</UIManager></TAV>");
    loadStates();
    listedGameManager();  // registers the game screens
    unregisterClassFactory(hashString("MainMenu"));
    new ClassFactoryInstance<MainMenu>(hashString("MainMenu"));
    sm()->pushState(new TestScreen());  // the root
    frame();
    auto* pushed = dynamic_cast<MainMenu*>(gm()->pushState(hashString("MainMenu"), wide("belowstate"), TavWString()));
    frames(3);
    return pushed;
  }

  MainMenu* m_menu = nullptr;
};

TEST_F(MainMenuProgressTest, ANewGameOpensTheFirstChapterAndResetsItsLocations) {
  menu();
  EXPECT_TRUE(flag("started"));
  EXPECT_EQ(text("currentChapter"), "c1");
  EXPECT_TRUE(flag("c1.unlocked"));
  EXPECT_TRUE(flag("loc1.unlocked"));
  EXPECT_FALSE(flag("loc2.unlocked"));
  EXPECT_EQ(number("loc1.keysLeft"), 1);
  EXPECT_TRUE(flag("s1.unlocked"));
  EXPECT_FALSE(flag("s2.unlocked"));
  EXPECT_EQ(text("s1.keyItem"), "key");
  EXPECT_EQ(number("s1.itemsToFind"), 12);
  EXPECT_EQ(number("s4.itemsToFind"), 4);
  EXPECT_EQ(text("s4.findItemsList"), "a,b,c,d");
  EXPECT_TRUE(flag("s1.keyNotFound"));
  EXPECT_FALSE(flag("i1.finished"));
  EXPECT_EQ(number("currentPoints"), 0);
}

TEST_F(MainMenuProgressTest, EachEntryKindResolvesToItsStateAndLaunchValues) {
  struct Case {
    const char* entry;
    const char* state;
    const char* phase;
    bool consumed;  // "incrementNextAutoPlay" afterwards
  };
  const Case cases[] = {
      {"storyboard=intro", "StoryBoard", "intro", false},
      {"minigame=PuzzleGame:p1", "PuzzleGame", "p1", false},
      {"minigame=MemoryGame", "MemoryGame", "", false},
      {"push=Credits", "Credits", "", true},
      {"scene=s1", "MainGame", "", false},
      {"scene=nowhere", "", "", false},
      {"bogus=1", "", "", true},  // another kind leaves the flag alone
  };
  menu();
  for (const Case& c : cases) {
    gm()->removeValue(wide("phase"));
    profile()->setBool(wide("incrementNextAutoPlay"), true);
    EXPECT_EQ(narrow(menu()->resolveAutoPlayEntry(wide(c.entry))), c.state) << c.entry;
    EXPECT_EQ(value("phase"), c.phase) << c.entry;
    EXPECT_EQ(flag("incrementNextAutoPlay"), c.consumed) << c.entry;
  }
  EXPECT_EQ(value("pieces"), "12");
  EXPECT_EQ(value("rolls"), "1");
  // The scene's launch values.
  EXPECT_EQ(value("env"), "level_A");
  EXPECT_EQ(value("merge"), "A.xml");
  EXPECT_EQ(value("keyItem"), "key");
  EXPECT_EQ(value("lastScene"), "s1");
  EXPECT_EQ(value("lastLocation"), "loc1");
  EXPECT_EQ(value("findCount"), "12");
  EXPECT_EQ(value("useKeyItem"), "true");
  EXPECT_EQ(value("nosave"), "true");
  EXPECT_EQ(text("lastScene"), "s1");
  // A finished scene resolves to nothing; a scene without a key leaves "useKeyItem" unset.
  profile()->setBool(wide("s1.finished"), true);
  EXPECT_EQ(narrow(menu()->resolveAutoPlayEntry(wide("scene=s1"))), "");
  EXPECT_EQ(narrow(menu()->prepareScene(wide("s4"))), "MainGame");
  EXPECT_EQ(value("useKeyItem"), "");
  EXPECT_EQ(value("nosave"), "");
  EXPECT_EQ(value("itemList"), "a,b,c,d");
  EXPECT_EQ(value("findCount"), "4");
}

TEST_F(MainMenuProgressTest, AConsumedLastEntryEndsTheListAndTheNextLaunchIsTheLocationBook) {
  menu()->queueAutoPlayList(list({"storyboard=a"}), true);
  EXPECT_TRUE(menu()->hasPendingAutoPlay());
  profile()->setBool(wide("incrementNextAutoPlay"), true);
  EXPECT_FALSE(menu()->hasPendingAutoPlay());
  EXPECT_TRUE(menu()->getAutoPlayList().isEmpty());
  EXPECT_EQ(stored(), Lines{});
  EXPECT_EQ(number("autoplayIndex"), 0);

  // Consumed but not yet reset: playNext runs off the end into the location book.
  menu()->queueAutoPlayList(list({"storyboard=a"}), true);
  profile()->setBool(wide("incrementNextAutoPlay"), true);
  profile()->setBool(wide("playNow"), true);
  EXPECT_TRUE(menu()->playNext(false));
  EXPECT_EQ(takeNext(), "SceneMenu");
  EXPECT_FALSE(flag("playNow"));
  EXPECT_TRUE(menu()->getAutoPlayList().isEmpty());
  // With nothing queued at all nothing is launched.
  EXPECT_FALSE(menu()->playNext(false));
  EXPECT_EQ(takeNext(), "");
}

TEST_F(MainMenuProgressTest, PlayNextWalksTheListSkippingFinishedScenesAndEmptyEntries) {
  menu()->queueAutoPlayList(list({"storyboard=intro", "scene=s1", "minigame=PuzzleGame:p1", "", "pop"}), true);
  profile()->setBool(wide("s1.finished"), true);
  EXPECT_TRUE(menu()->playNext(false));
  EXPECT_EQ(takeNext(), "StoryBoard");
  EXPECT_EQ(menu()->getAutoPlayIndex(), 0);
  profile()->setBool(wide("incrementNextAutoPlay"), true);  // the board is done
  EXPECT_TRUE(menu()->playNext(false));
  EXPECT_EQ(takeNext(), "PuzzleGame");  // the finished scene was skipped
  EXPECT_EQ(number("autoplayIndex"), 2);
  profile()->setBool(wide("incrementNextAutoPlay"), true);
  profile()->setBool(wide("playNow"), true);
  EXPECT_TRUE(menu()->playNext(false));
  EXPECT_EQ(takeNext(), "SceneMenu");
  EXPECT_FALSE(flag("playNow"));
  // "pop" asks for one pop and a refresh.
  listedGameManager();
  sm()->pushState(new TestScreen());
  frame();
  gm()->pushState(hashString("TestScreen"), wide("belowstate"), TavWString());
  frames(3);
  ASSERT_EQ(sm()->getStateStack().size(), 2u);
  profile()->setBool(wide("incrementNextAutoPlay"), true);
  gm()->clearRefreshPending();
  EXPECT_TRUE(menu()->playNext(false));
  EXPECT_EQ(takeNext(), "");
  EXPECT_EQ(gm()->getPendingPopCount(), 1);
  EXPECT_TRUE(gm()->isRefreshPending());
  EXPECT_TRUE(flag("incrementNextAutoPlay"));
}

TEST_F(MainMenuProgressTest, SkipChapterMidListCompletesTheChapterAndLaunchesTheFollowingEntry) {
  menu()->queueAutoPlayList(list({"storyboard=before", "skipChapter", "storyboard=after"}), true);
  profile()->setBool(wide("incrementNextAutoPlay"), true);  // "before" is done
  EXPECT_TRUE(menu()->playNext(false));
  EXPECT_EQ(takeNext(), "StoryBoard");
  EXPECT_EQ(value("phase"), "after");
  EXPECT_TRUE(flag("c1.finished"));
  EXPECT_EQ(text("currentChapter"), "c2");
  EXPECT_EQ(text("nextLocation"), "loc4");
  EXPECT_TRUE(flag("loc4.unlocked"));
  // The chapter's "afterward" and the next chapter's "autoplay" follow.
  EXPECT_EQ(stored(), (Lines{"storyboard=before", "skipChapter", "storyboard=after", "storyboard=end1",
                             "storyboard=c2start"}));
  EXPECT_EQ(number("autoplayIndex"), 2);
}

TEST_F(MainMenuProgressTest, ALocationNeedsItsCountAndItsKeyItem) {
  struct Case {
    int found1, found2;  // items found in the two scenes of "loc1"
    int keysLeft;
    const char* text;
    bool complete;
  };
  const Case cases[] = {
      {12, 8, 0, "Complete", true},
      {12, 8, 1, "missing_key_item", false},
      {12, 0, 0, "$12/20", false},
      {12, 12, 0, "Complete", true},
      {0, 0, 1, "$0/20", false},
  };
  menu();
  const MainMenu::ChapterLocation* loc1 = location("loc1");
  ASSERT_NE(loc1, nullptr);
  for (const Case& c : cases) {
    profile()->setInt(wide("s1.iTotalFound"), c.found1);
    profile()->setInt(wide("s2.iTotalFound"), c.found2);
    profile()->setInt(wide("loc1.keysLeft"), c.keysLeft);
    EXPECT_EQ(narrow(menu()->getLocationProgressText(wide("loc1"))), c.text) << c.found1 << "+" << c.found2;
    EXPECT_EQ(menu()->isLocationComplete(loc1), c.complete) << c.found1 << "+" << c.found2;
    EXPECT_EQ(menu()->getLocationItemsFound(loc1), c.found1 + c.found2);
  }
  EXPECT_EQ(narrow(menu()->getLocationProgressText(wide("loc2"))), "");  // "advanceCount" 9999
  EXPECT_EQ(narrow(menu()->getLocationProgressText(wide("nowhere"))), "");
}

TEST_F(MainMenuProgressTest, AKeySceneEndingWithoutItsKeyStaysUnfinished) {
  ASSERT_EQ(narrow(menu()->prepareScene(wide("s1"))), "MainGame");
  endVisit("a1,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11,a12");
  EXPECT_FALSE(flag("s1.finished"));
  EXPECT_FALSE(flag("s1.keyItemFound"));
  EXPECT_TRUE(flag("s1.keyNotFound"));
  EXPECT_EQ(number("loc1.keysLeft"), 1);
  EXPECT_EQ(number("s1.iTotalFound"), 12);

  endVisit("a1,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11,key");
  EXPECT_TRUE(flag("s1.finished"));
  EXPECT_TRUE(flag("s1.keyItemFound"));
  EXPECT_FALSE(profile()->getData()->getValue(wide("s1.keyNotFound")));
  EXPECT_EQ(number("loc1.keysLeft"), 0);
}

TEST_F(MainMenuProgressTest, AKeyFoundOnAnEarlierVisitStillLetsTheSceneFinish) {
  ASSERT_EQ(narrow(menu()->prepareScene(wide("s1"))), "MainGame");
  endVisit("key,a2");
  EXPECT_TRUE(flag("s1.keyItemFound"));
  EXPECT_FALSE(flag("s1.finished"));
  endVisit("key,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11,a12");
  EXPECT_TRUE(flag("s1.finished"));
  EXPECT_EQ(number("loc1.keysLeft"), 0);  // counted once
}

TEST_F(MainMenuProgressTest, UnlocksAndInterludesFollowTheLocationTotal) {
  ASSERT_EQ(narrow(menu()->prepareScene(wide("s1"))), "MainGame");
  EXPECT_TRUE(menu()->isUnlockThreshold(10));
  EXPECT_TRUE(menu()->isUnlockThreshold(0));
  EXPECT_FALSE(menu()->isUnlockThreshold(5));

  endVisit("a1,a2,a3,a4");  // 4: nothing yet
  EXPECT_FALSE(flag("i1.finished"));
  EXPECT_TRUE(menu()->getAutoPlayList().isEmpty());

  endVisit("a1,a2,a3,a4,a5,a6,a7,a8,a9");  // 9: the interlude, once
  EXPECT_TRUE(flag("i1.finished"));
  EXPECT_EQ(progressItems(menu()->getAutoPlayList()), (Lines{"storyboard=inter", "minigame=MemoryGame:m"}));
  EXPECT_FALSE(flag("s2.unlocked"));

  endVisit("a1,a2,a3,a4,a5,a6,a7,a8,a9,a10");  // 10: "s2" opens; the interlude does not repeat
  EXPECT_TRUE(flag("s2.unlocked"));
  EXPECT_TRUE(menu()->getAutoPlayList().isEmpty());
}

TEST_F(MainMenuProgressTest, ACompletedLocationReopensTheOthersAndQueuesItsAfterward) {
  ASSERT_EQ(narrow(menu()->prepareScene(wide("s1"))), "MainGame");
  menu()->markOtherLocationsRevisit();
  EXPECT_TRUE(flag("loc3.unlocked"));  // kept unlocked
  EXPECT_FALSE(flag("loc2.revisit"));  // was locked
  profile()->setBool(wide("loc4.unlocked"), true);

  profile()->setInt(wide("s2.iTotalFound"), 8);
  endVisit("a1,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11,key");
  EXPECT_TRUE(flag("loc1.finished"));
  EXPECT_FALSE(flag("loc1.unlocked"));
  EXPECT_EQ(progressItems(menu()->getAutoPlayList()), (Lines{"storyboard=inter", "minigame=MemoryGame:m", "storyboard=locdone"}));
  EXPECT_EQ(stored(), progressItems(menu()->getAutoPlayList()));
}

TEST_F(MainMenuProgressTest, TheLastOpenLocationCompletedEndsTheChapter) {
  // Closed for the visit, "loc1" is reopened when "loc3" completes.
  ASSERT_EQ(narrow(menu()->prepareScene(wide("s4"))), "MainGame");
  menu()->markOtherLocationsRevisit();
  EXPECT_FALSE(flag("loc1.unlocked"));
  EXPECT_TRUE(flag("loc1.revisit"));
  endVisit("a,b,c,d");
  EXPECT_TRUE(flag("loc3.finished"));
  EXPECT_TRUE(flag("loc1.unlocked"));
  EXPECT_FALSE(flag("loc1.revisit"));
  EXPECT_TRUE(menu()->getAutoPlayList().isEmpty());

  // With no other location open the chapter ends.
  menu()->resetLocation(const_cast<MainMenu::ChapterLocation*>(location("loc3")));
  profile()->setBool(wide("loc1.unlocked"), false);
  endVisit("a,b,c,d");
  EXPECT_EQ(progressItems(menu()->getAutoPlayList()), Lines{"skipChapter"});
}

TEST_F(MainMenuProgressTest, CompletingTheLastChapterLeavesNoChapterCurrent) {
  menu();
  profile()->setInt(wide("s1.iPts"), 300);
  profile()->setInt(wide("s4.iPts"), 50);
  EXPECT_EQ(menu()->getChapterPoints(menu()->getCurrentChapter()), 350);
  menu()->completeChapter();
  EXPECT_EQ(number("currentPoints"), 350);
  EXPECT_EQ(text("currentChapter"), "c2");
  EXPECT_FALSE(profile()->getData()->getValue(wide("s1.iPts")));  // the old chapter's scenes are cleared
  profile()->setInt(wide("s5.iPts"), 7);
  menu()->completeChapter();
  EXPECT_EQ(menu()->getCurrentChapter(), nullptr);
  EXPECT_EQ(text("currentChapter"), "");
  EXPECT_TRUE(flag("c2.finished"));
  EXPECT_EQ(number("currentPoints"), 357);
  EXPECT_EQ(progressItems(menu()->getAutoPlayList()), (Lines{"storyboard=end1", "storyboard=c2start", "storyboard=gameover"}));
  // Without a chapter the chapter operations do nothing.
  EXPECT_FALSE(menu()->queueChapterAutoPlay());
  EXPECT_EQ(narrow(menu()->prepareScene(wide("s5"))), "");
  menu()->completeChapter();
  EXPECT_EQ(number("currentPoints"), 357);
}

TEST_F(MainMenuProgressTest, ClearingASceneRemovesEveryKeyOfItsVisit) {
  menu();
  for (const char* suffix : {".unlocked", ".completePerK", ".finished", ".savedGame", ".timeLeft", ".iPts", ".saved",
                             ".itemsFound", ".timeTaken", ".keyItemFound", ".keyNotFound", ".iTotalFound", ".itemsToFind"}) {
    profile()->setInt(wide((std::string("s9") + suffix).c_str()), 1);
  }
  profile()->setInt(wide("s9.seed"), 5);
  menu()->clearSceneProgress(wide("s9"));
  JOM::Object* data = profile()->getData();
  EXPECT_TRUE(data->getValue(wide("s9.seed")));
  EXPECT_FALSE(data->getValue(wide("s9.unlocked")));
  EXPECT_FALSE(data->getValue(wide("s9.timeTaken")));
  EXPECT_FALSE(data->getValue(wide("s9.itemsToFind")));
}

TEST_F(MainMenuProgressTest, ReturningToTheMenuPopsWhatLiesAboveIt) {
  MainMenu* pushed = pushMenuOver("<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>");
  ASSERT_NE(pushed, nullptr) << "MainMenu is registered with the factory";
  ASSERT_EQ(sm()->getCurrentState(), pushed);

  // At the top: nothing to pop, the list in memory dropped, the stored one kept.
  pushed->queueAutoPlayList(list({"storyboard=a", "storyboard=b"}), true);
  gm()->setValue(wide("pushNext"), wide("StoryBoard"));
  pushed->returnToMainMenu();
  EXPECT_EQ(gm()->getPendingPopCount(), 0);
  EXPECT_TRUE(gm()->isRefreshPending());
  EXPECT_EQ(value("pushNext"), "");
  EXPECT_TRUE(pushed->getAutoPlayList().isEmpty());
  EXPECT_EQ(stored(), (Lines{"storyboard=a", "storyboard=b"}));
  gm()->clearRefreshPending();
  frames(2);

  // Two screens above it.
  gm()->pushState(hashString("TestScreen"), wide("belowstate"), TavWString());
  frames(3);
  gm()->pushState(hashString("TestScreen"), wide("belowstate"), TavWString());
  frames(3);
  ASSERT_EQ(sm()->getStateStack().size(), 4u);
  pushed->returnToMainMenu();
  EXPECT_EQ(gm()->getPendingPopCount(), 2);
  frames(3);
  EXPECT_EQ(sm()->getCurrentState(), pushed);
}

// The loading screen's fade-in launches the run's entry once: its end is reported again at every
// frame it rests there (and what it reported while the menu lay covered comes when the menu is
// back), and each further launch would push the entry once more, one over the other.
TEST_F(MainMenuProgressTest, TheLoadingScreensFadeInLaunchesTheRunOnce) {
  MainMenu* pushed = pushMenuOver(
      "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>"
      "<UILayer id=\"LoadingLayer\" visible=\"false\"><UIActor id=\"loadingBg\" visible=\"false\"/></UILayer>");
  ASSERT_NE(pushed, nullptr);
  ASSERT_EQ(sm()->getCurrentState(), pushed);
  UIEvent faded(wide("fadeInLoadingComplete"), TavWString());

  // Before any run: nothing to launch.
  pushed->onUIEvent(&faded);
  EXPECT_EQ(gm()->getQueuedStateCount(), 0u);

  pushed->queueAutoPlayList(list({"storyboard=a", "storyboard=b"}), true);
  ASSERT_TRUE(pushed->startPlayRun());
  for (int i = 0; i < 4; ++i) pushed->onUIEvent(&faded);
  EXPECT_EQ(gm()->getQueuedStateCount(), 1u);
  EXPECT_EQ(value("phase"), "a");
  EXPECT_EQ(pushed->getAutoPlayIndex(), 0);

  // The next run's loading screen launches once again.
  ASSERT_TRUE(pushed->startPlayRun());
  pushed->onUIEvent(&faded);
  pushed->onUIEvent(&faded);
  EXPECT_EQ(gm()->getQueuedStateCount(), 2u);
}

// The scene's pause screen: its "Menu" goes back to the main menu while the scene's playlist
// entry is still running. The menu comes back as the top screen with no run pending, refreshed,
// and does not launch the scene again; the stored list waits for the next "playNow".
TEST_F(MainMenuProgressTest, ThePauseScreensMenuReturnsToAMenuThatShowsItself) {
  m_data.write("States/Pause.xml", "<TAV><UIManager id=\"Pause\"><UILayer id=\"GameLayer\"/>"
                                   "<UILayer id=\"CursorLayer\"/></UIManager></TAV>");
  MainMenu* pushed = pushMenuOver("<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>");
  ASSERT_NE(pushed, nullptr);
  ASSERT_EQ(MainMenu::getInstance(), pushed);

  // A run whose scene entry is being played: launched, not yet done.
  pushed->queueAutoPlayList(list({"scene=s1", "storyboard=after"}), true);
  profile()->setBool(wide("incrementNextAutoPlay"), false);
  profile()->setInt(wide("MainMenuLevel"), 1);
  ASSERT_TRUE(pushed->hasPendingAutoPlay());
  // The scene, pushed with nothing beneath it shown.
  gm()->pushState(hashString("TestScreen"), TavWString("\xef\xbf\xbf"), TavWString());
  frames(3);
  ASSERT_NE(pushed->getGameLayer(), nullptr);
  ASSERT_FALSE(pushed->getGameLayer()->m_pLayer->isVisible());
  GameState* pause = gm()->showScreen(wide("States/Pause.xml"), wide("belowstate"));
  frames(3);
  ASSERT_EQ(sm()->getCurrentState(), pause);
  ASSERT_EQ(sm()->getStateStack().size(), 4u);

  UICommand menuButton(wide("returnToMainMenu"), TavWString(), "2");
  pause->onUICommand(&menuButton);
  frames(4);
  EXPECT_EQ(sm()->getCurrentState(), pushed);
  EXPECT_EQ(sm()->getStateStack().size(), 2u);
  EXPECT_FALSE(pushed->hasPendingAutoPlay());
  EXPECT_FALSE(gm()->isRefreshPending()) << "the menu's refresh ran";
  EXPECT_EQ(number("MainMenuLevel"), 0);
  UILayer* menuLayer = pushed->getGameLayer() ? pushed->getGameLayer()->m_pLayer : nullptr;
  ASSERT_NE(menuLayer, nullptr);
  EXPECT_TRUE(menuLayer->isVisible());
  EXPECT_TRUE(menuLayer->isActive());
  EXPECT_EQ(takeNext(), "") << "the scene is not launched again";
  EXPECT_EQ(gm()->getQueuedStateCount(), 0u);
  EXPECT_EQ(stored(), (Lines{"scene=s1", "storyboard=after"}));
}

// The sample flow from a new profile to its end: every launched screen marks its entry done, the
// scene ends with all its items found, and the chapter's end leaves the finished chapter current.
TEST_F(MainMenuProgressTest, TheSampleFlowRunsFromANewProfileToTheLocationBook) {
  std::ifstream sample(TAV_SOURCE_DIR "/data/States/GameFlowPart1.xml");
  std::stringstream flow;
  flow << sample.rdbuf();
  ASSERT_FALSE(flow.str().empty());
  m_data.write("States/GameFlowPart1.xml", flow.str());

  ASSERT_TRUE(menu()->queueChapterAutoPlay());
  profile()->setBool(wide("incrementNextAutoPlay"), false);
  Lines launched;
  for (int step = 0; step < 40; ++step) {
    if (!menu()->playNext(false)) break;
    const std::string next = takeNext();
    launched.push_back(next + (value("phase").empty() ? "" : ":" + value("phase")));
    gm()->removeValue(wide("phase"));
    if (next == "SceneMenu") break;
    profile()->setBool(wide("incrementNextAutoPlay"), true);
    if (next == "MainGame") {
      EXPECT_EQ(value("env"), "level_HarbourQuay");
      EXPECT_EQ(value("merge"), "HarbourQuay.xml");
      EXPECT_EQ(value("useKeyItem"), "true");
      endVisit(narrow(gm()->getValue(wide("itemList"))));
      // The quay is done, its key item found, and the harbour with it.
      EXPECT_TRUE(flag("harbour.quay.finished"));
      EXPECT_TRUE(flag("harbour.quay.keyItemFound"));
      EXPECT_EQ(number("harbour.quay.iTotalFound"), 6);
      EXPECT_TRUE(flag("harbour.finished"));
      EXPECT_EQ(number("harbour.keysLeft"), 0);
    }
  }
  EXPECT_EQ(launched, (Lines{"StoryBoard:prologue", "DifferenceGame:teacup", "MainGame", "StoryBoard:gulls",
                             "MemoryGame:shells", "StoryBoard:lighthouseclue", "PuzzleGame:lighthouse",
                             "ThoughtLiberationGame:gears", "WordSearchGame:tides", "StoryBoard:epilogue",
                             "GameCompleteAnim", "SceneMenu"}));
  EXPECT_EQ(value("minigameTitle"), "difference_title");
  EXPECT_TRUE(flag("started"));
  EXPECT_TRUE(flag("harbour.gulls.finished"));
  EXPECT_TRUE(flag("chapter1.finished"));
  EXPECT_FALSE(flag("chapter1.unlocked"));
  // The chapter's end opens the chapter "finished" (the book's finished chapter): its harbour
  // open again with the quay ready to replay.
  EXPECT_EQ(text("currentChapter"), "finished");
  EXPECT_TRUE(flag("finished.unlocked"));
  EXPECT_EQ(text("nextLocation"), "harbour");
  EXPECT_TRUE(flag("harbour.unlocked"));
  EXPECT_TRUE(flag("lighthouse.unlocked"));
  EXPECT_TRUE(flag("harbour.quay.unlocked"));
  EXPECT_EQ(narrow(menu()->getLocationProgressText(wide("harbour"))), "Complete");
  EXPECT_EQ(text("lastScene"), "harbour.quay");
  // The location book is the list's own last (empty) entry, after the completion screen, and its
  // one book entry: the book finds nothing more pending, so it shows itself.
  const Lines list = stored();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back(), "");
  EXPECT_EQ(std::count(list.begin(), list.end(), ""), 1) << "a second book would keep the first from showing";
  EXPECT_EQ(number("autoplayIndex"), static_cast<int32_t>(list.size()) - 1);
  ASSERT_NE(menu()->getCurrentChapter(), nullptr);
  EXPECT_EQ(narrow(menu()->getCurrentChapter()->id), "finished");
  EXPECT_FALSE(menu()->hasPendingAutoPlay());
  EXPECT_EQ(stored(), Lines{});

  // A later "Play" (in this run or the next) finds the finished chapter's book to queue and opens
  // it, the list then spent again: no page turn back to the menu.
  menu()->resetAutoPlayAdvance();
  profile()->setBool(wide("incrementNextAutoPlay"), false);
  ASSERT_TRUE(menu()->queueChapterAutoPlay()) << "nothing for \"Play\" to play";
  ASSERT_TRUE(menu()->playNext(false));
  EXPECT_EQ(takeNext(), "SceneMenu");
  EXPECT_FALSE(menu()->hasPendingAutoPlay());
  EXPECT_EQ(stored(), Lines{});
}

// The books (the journal) see the story boards of the menu's own game flow, in file order.
TEST_F(MainMenuProgressTest, TheBooksSeeTheFlowsStoryBoardsInFileOrder) {
  m_data.write("States/GameFlowPart1.xml",
               "<TAV><GameFlow id=\"GameFlow\"><Chapters>"
               "<Chapter id=\"c1\" autoplay=\"storyboard=late\"><Location id=\"l1\" advanceCount=\"1\"/></Chapter>"
               "<Storyboard id=\"late\"><Text value=\"late_text\"/></Storyboard>"
               "<Storyboard id=\"early\"><Text value=\"early_text\"/></Storyboard>"
               "</Chapters></GameFlow></TAV>");
  menu();
  ASSERT_NE(getBookMenuHost(), nullptr);
  TavArray<GameFlow::StoryBoard*> boards;
  bookmenu::storyBoards(boards);
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(narrow(boards[0]->id), "late");
  EXPECT_EQ(narrow(boards[1]->id), "early");
}

}  // namespace
