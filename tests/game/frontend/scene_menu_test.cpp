// The location book on a state XML of its own: availability from prepared profiles (locked,
// finished, replay mode, no current chapter), the heading, "nextLocation" first, the right page
// and its scene buttons, the last scene played first, "startMainGame", the journal after the
// effects, the highlight and the back hook. The main menu is a recording host.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/UIActorText.h"
#include "engine/ui/UICommand.h"
#include "game/framework/BackHook.h"
#include "game/framework/BufferedEffect.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/SceneMenu.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

const char* kBook =
    "<UIStyle id=\"string_table\"><UIAttribute name=\"ChapterProgressFormat\" value=\"Chapter %d of %d\"/>"
    "<UIAttribute name=\"score_format\" value=\"Score: %d\"/></UIStyle>"
    "<UILayer id=\"GameLayer\" visible=\"true\">"
    "<UIActor id=\"bg\"/>"
    "<UIActor id=\"Defaults\" visible=\"false\" buttonList=\"aButton,bButton,cButton\" pageSets=\"one\" "
    "  one=\"a,b,c\" mapAvailableAfter=\"c\"/>"
    "<UIActor id=\"chapter_heading\" class=\"UIActorText\"/>"
    "<UIActor id=\"score\" class=\"UIActorText\"/>"
    "<UIActor id=\"scenemenu_narvselection_highlight\" position=\"40,0\"/>"
    "<UIActor id=\"aButton\" location=\"a\" sceneText=\"aName\" complete=\"aDone\" position=\"60,200\">"
    "  <UIEventHandler event=\"action\"><UICommand command=\"setKeyValue\" param=\"acted=aButton\"/></UIEventHandler>"
    "</UIActor>"
    "<UIActor id=\"aName\" class=\"UIActorText\"/><UIActor id=\"aDone\" class=\"UIActorText\"/>"
    "<UIActor id=\"bButton\" location=\"b\" sceneText=\"bName\" position=\"60,300\">"
    "  <UIEventHandler event=\"action\"><UICommand command=\"setKeyValue\" param=\"acted=bButton\"/></UIEventHandler>"
    "</UIActor>"
    "<UIActor id=\"bName\" class=\"UIActorText\"/>"
    "<UIActor id=\"cButton\" location=\"c\" sceneText=\"cName\" position=\"60,400\">"
    "  <UIEventHandler event=\"action\"><UICommand command=\"setKeyValue\" param=\"acted=cButton\"/></UIEventHandler>"
    "</UIActor>"
    "<UIActor id=\"cName\" class=\"UIActorText\"/>"
    "<UIActor id=\"menuBtn_Coin\"/>"
    "<UIActor id=\"menuBtn_Exit\">"
    "  <UIEventHandler event=\"stylusTap\"><UICommand command=\"setKeyValue\" param=\"exitTapped=yes\"/></UIEventHandler>"
    "</UIActor>"
    "</UILayer>"
    "<UILayer id=\"CursorLayer\"/>"
    "<UILayer id=\"PageA\">"
    "<UIActor id=\"Defaults\" location=\"a\" buttonList=\"s1,s2\" minigame=\"mg\" sceneImage=\"panel\" "
    "  sceneTitle=\"title\" sceneSelector=\"sel\" selectorOffset=\"-10,-20\"/>"
    "<UIActor id=\"s1\" position=\"600,100\" sceneName=\"a.one\" availableImage=\"open.sprite\" unavailableImage=\"shut.sprite\" "
    "  sceneTitle=\"$One\" a.one.pass.1.sceneTitle=\"$One again\" keyValues=\"game=main,extra=1\">"
    "  <UIEventHandler event=\"action\"><UICommand command=\"setKeyValue\" param=\"picked=s1\"/></UIEventHandler>"
    "</UIActor>"
    "<UIActor id=\"s1_woodframe\"/><UIActor id=\"s1_goldframe\"/><UIActor id=\"s1_lock\"/><UIActor id=\"s1_notingame\"/>"
    "<UIActor id=\"s2\" position=\"800,100\" sceneName=\"a.two\" availableImage=\"open.sprite\" unavailableImage=\"shut.sprite\">"
    "  <UIEventHandler event=\"action\"><UICommand command=\"setKeyValue\" param=\"picked=s2\"/></UIEventHandler>"
    "</UIActor>"
    "<UIActor id=\"s2_lock\"/><UIActor id=\"s2_woodframe\"/>"
    "<UIActor id=\"mg\" position=\"700,300\"/>"
    "<UIActor id=\"panel\"/><UIActor id=\"title\" class=\"UIActorText\" visible=\"false\"/>"
    "<UIActor id=\"sel\" visible=\"false\"/>"
    "</UILayer>"
    // A page whose mini-game follows the lock of the first scene and has no "action" handler
    // (it is only chosen by a tap), as the sample harbour's shell game does.
    "<UILayer id=\"PageLast\">"
    "<UIActor id=\"Defaults\" location=\"a\" buttonList=\"t1,t2\" minigame=\"t3\" sceneImage=\"panelLast\" "
    "  sceneTitle=\"titleLast\" sceneSelector=\"selLast\" selectorOffset=\"-10,-20\"/>"
    "<UIActor id=\"t1\" position=\"600,100\" sceneName=\"a.one\" availableImage=\"open.sprite\" "
    "  unavailableImage=\"shut.sprite\" sceneTitle=\"$One\" keyValues=\"picked=t1\">"
    "  <UIEventHandler event=\"action\"><UICommand command=\"setHiddenSceneInfo\" param=\"t1\"/></UIEventHandler>"
    "</UIActor>"
    "<UIActor id=\"t2\" position=\"800,100\" sceneName=\"a.three\" availableImage=\"open.sprite\" "
    "  unavailableImage=\"shut.sprite\" sceneTitle=\"$Three\" keyValues=\"picked=t2\">"
    "  <UIEventHandler event=\"action\"><UICommand command=\"setHiddenSceneInfo\" param=\"t2\"/></UIEventHandler>"
    "</UIActor>"
    "<UIActor id=\"t3\" position=\"700,300\" sceneName=\"a.one\" availableImage=\"open.sprite\" "
    "  unavailableImage=\"shut.sprite\" sceneTitle=\"$Shells\" keyValues=\"picked=t3\">"
    "  <UIEventHandler event=\"stylusTap\"><UICommand command=\"setHiddenSceneInfo\" param=\"t3\"/></UIEventHandler>"
    "</UIActor>"
    "<UIActor id=\"panelLast\"/><UIActor id=\"titleLast\" class=\"UIActorText\" visible=\"false\"/>"
    "<UIActor id=\"selLast\" visible=\"false\"/>"
    "</UILayer>";

// The main menu as the book sees it.
class FakeMenu : public BookMenuHost {
public:
  const GameFlow::Chapter* currentChapter() override { return hasChapter ? &chapter : nullptr; }
  uint32_t chapterCount() override { return count; }
  int32_t chapterPoints(const GameFlow::Chapter*) override { return 40; }
  TavWString locationProgressText(const TavWString& id) override { return TavWString("$progress of ") + id; }
  bool hasSceneSetup(const TavWString& id) override { return id != "a.two"; }
  void prepareScene(const TavWString& id) override { prepared.push_back(narrow(id)); }
  GameFlow::StoryBoard* findStoryBoard(const TavWString&) override { return nullptr; }
  bool hasPendingAutoPlay() override { return pending; }
  bool playNext(bool) override {
    ++launches;
    return pending;
  }
  void returnToMainMenu() override { ++returns; }
  bool reloadMenuResources() override { return false; }
  void showLoadingChapter() override {}
  void hideLoadingChapter() override {}
  void playPageTurnSound() override {}
  void playBackwardFlipMovie() override { flips.push_back("back"); }
  void playForwardFlipMovie() override { flips.push_back("forward"); }
  void switchPage() override { flips.push_back("switch"); }

  GameFlow::Chapter chapter;
  bool hasChapter = true;
  uint32_t count = 8;
  bool pending = false;
  int launches = 0;
  int returns = 0;
  std::vector<std::string> prepared;
  std::vector<std::string> flips;
};

// An effect that runs for a number of updates.
class CountedEffect : public BufferedEffect {
public:
  explicit CountedEffect(int updates) : m_left(updates) {}
  bool update(float) override { return --m_left > 0; }

private:
  int m_left;
};

class SceneMenuTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    writeState("Book", kBook);
    loadStates();
    // The game manager registers the screens: the book itself, stand-ins for the games.
    listedGameManager();
    sm()->pushState(new TestScreen());
    frame();
    m_menu.chapter.id = "chapter7";
    setBookMenuHost(&m_menu);
    ProfileManager* p = profile();
    p->setBool(wide("a.unlocked"), true);
    p->setBool(wide("b.unlocked"), false);
    p->setBool(wide("c.unlocked"), true);
    p->setBool(wide("c.finished"), true);
    p->setString(wide("nextLocation"), wide("c"));
    p->setBool(wide("a.one.unlocked"), true);
    p->setBool(wide("a.two.unlocked"), false);
    p->setInt(wide("a.pass"), 1);
  }
  void TearDown() override {
    setBookMenuHost(nullptr);
    clearBackHook();
    FrameworkTest::TearDown();
  }
  static ProfileManager* profile() { return ProfileManager::getInstance(); }

  SceneMenu* pushBook(const char* params = "bookParams") {
    gm()->setValue(wide("nextScene"), wide("States/Book.xml"));
    auto* book = dynamic_cast<SceneMenu*>(gm()->pushState(hashString("SceneMenu"), wide("belowstate"), wide(params)));
    frames(2);
    EXPECT_EQ(sm()->getCurrentState(), book);
    EXPECT_EQ(book ? book->getPhase() : -1, 2);  // waiting to fade in
    frame();
    return book;
  }
  static UIActor* left(SceneMenu* book, const char* id) { return book->getGameLayer()->m_pLayer->findActor(wide(id)); }
  static std::string textOf(UIActor* actor) {
    auto* text = dynamic_cast<UIActorText*>(actor);
    return text ? narrow(text->getTextKey()) : "(none)";
  }
  static void raise(SceneMenu* book, const char* event) {
    UIEvent e(wide(event), TavWString());
    book->onUIEvent(&e);
  }
  static std::string value(const char* key) { return narrow(gm()->getValue(wide(key))); }
  // Runs frames until the book's blotches and page turns have finished and the UI delivers
  // again (input and handler commands wait while an effect runs).
  void settle(SceneMenu* book) {
    for (int i = 0; i < 600 && book->hasRunningEffects(); ++i) frame();
    EXPECT_FALSE(book->hasRunningEffects());
    for (int i = 0; i < 6; ++i) frame();
  }

  static constexpr const char* kSampleLayers[] = {"GameLayer", "HarbourPage"};
  // The sample game's own book, pushed with its left page and the harbour's page loaded.
  SceneMenu* pushSampleBook() {
    std::ifstream in(std::string(TAV_SOURCE_DIR) + "/data/States/SceneMenu.xml");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty());
    m_data.write("States/SceneMenu.xml", text.str());
    loadStates();
    gm()->setValue(wide("nextScene"), wide("States/SceneMenu.xml"));
    auto* book = dynamic_cast<SceneMenu*>(gm()->pushState(hashString("SceneMenu"), wide("belowstate"), wide("p")));
    frames(2);
    if (!book || sm()->getCurrentState() != book) return nullptr;
    UIManager* ui = book->getUIManager();
    for (const char* id : kSampleLayers) {
      UILayerPtr* entry = ui->findLayerPtr(wide(id));
      if (!entry) return nullptr;
      if (!entry->isLoaded()) ui->loadLayer(entry);
    }
    return book;
  }
  // Frames of the game and of the sample book's layers, which the graphics manager updates in
  // the game, also while another screen covers the book.
  void stepSampleBook(SceneMenu* book, int n) {
    UIManager* ui = book->getUIManager();
    for (int i = 0; i < n; ++i) {
      frame();
      for (const char* id : kSampleLayers) ui->findLayerPtr(wide(id))->m_pLayer->update(1.0f / 60);
    }
  }

  FakeMenu m_menu;
};

}  // namespace

TEST_F(SceneMenuTest, FadeInShowsAvailabilityAndActsOnTheFirstAvailableLocation) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->getPhase(), 1);  // faded in on its first update
  EXPECT_TRUE(book->hasRunningEffects());  // the blotch over the left page
  settle(book);
  // "c" is the next location and is swapped first, but it is finished: "a" gets "action".
  EXPECT_EQ(value("acted"), "aButton");
  EXPECT_TRUE(left(book, "aButton")->isVisible());
  EXPECT_FALSE(left(book, "bButton")->isVisible());  // locked
  auto* aName = dynamic_cast<UIActorText*>(left(book, "aName"));
  auto* bName = dynamic_cast<UIActorText*>(left(book, "bName"));
  EXPECT_EQ(aName->getTextColor().r, 44);
  EXPECT_EQ(bName->getTextColor().r, 133);
  EXPECT_TRUE(bName->isVisible());
  EXPECT_EQ(textOf(left(book, "aDone")), "$progress of a");
  // The heading of chapter 7 among 8 and the score with the chapter's points.
  EXPECT_EQ(textOf(left(book, "chapter_heading")), "$Chapter 2 of 4");
  EXPECT_EQ(textOf(left(book, "score")), "$Score: 40");
  EXPECT_EQ(book->getClassID(), hashString("SceneMenu"));
}

TEST_F(SceneMenuTest, ReplayModeActsOnTheNextLocationEvenWhenFinished) {
  m_menu.chapter.id = "finished";
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  settle(book);
  EXPECT_EQ(value("acted"), "cButton");
  EXPECT_EQ(textOf(left(book, "chapter_heading")), "Part1Complete");
}

TEST_F(SceneMenuTest, WithoutACurrentChapterNothingIsAvailable) {
  m_menu.hasChapter = false;
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  settle(book);
  EXPECT_EQ(value("acted"), "");
  EXPECT_EQ(textOf(left(book, "chapter_heading")), "$ ");
  for (const char* id : {"aButton", "bButton", "cButton"}) EXPECT_FALSE(left(book, id)->isVisible()) << id;
  EXPECT_EQ(textOf(left(book, "aDone")), "");
}

TEST_F(SceneMenuTest, RightPageSetsUpItsScenesAndTheChosenSceneFillsThePanel) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  settle(book);
  gm()->setValue(wide("nextLayer"), wide("PageA"));
  gm()->setValue(wide("inactiveButton"), wide("aButton"));
  raise(book, "fadeToNext");  // no right page yet: five updates, then the page
  frames(4);
  EXPECT_EQ(book->getRightPage(), nullptr);
  frame();
  UILayer* page = book->getRightPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(value("nextLayer"), "");
  EXPECT_EQ(value("currentpass"), "1");
  EXPECT_EQ(narrow(profile()->getString(wide("lastLocation"))), "a");
  EXPECT_FLOAT_EQ(book->getHighlightTarget(), 200.0f - 25.0f);
  UIActor* s1 = page->findActor(wide("s1"));
  UIActor* s2 = page->findActor(wide("s2"));
  EXPECT_EQ(narrow(s1->getAttribute("spriteResource")->m_value), "open.sprite");
  EXPECT_EQ(narrow(s2->getAttribute("spriteResource")->m_value), "shut.sprite");
  EXPECT_TRUE(page->findActor(wide("s1_woodframe"))->isVisible());
  EXPECT_FALSE(page->findActor(wide("s1_goldframe"))->isVisible());
  EXPECT_FALSE(page->findActor(wide("s1_lock"))->isVisible());
  // "a.two" has no scene set-up: not prepared, so no lock but the "not in game" look.
  EXPECT_FALSE(page->findActor(wide("s2_lock"))->isVisible());
  EXPECT_FALSE(page->findActor(wide("s2_woodframe"))->isVisible());
  // The mini-game entry has no "sceneName": disabled and hidden.
  EXPECT_FALSE(page->findActor(wide("mg"))->isVisible());
  settle(book);
  EXPECT_EQ(value("picked"), "s1");

  // The chosen scene: prepared, its pass-specific title, its keys, the selector placed at once.
  UICommand pick(wide("setHiddenSceneInfo"), TavWString(), "s1");
  book->onUICommand(&pick);
  EXPECT_EQ(m_menu.prepared.back(), "a.one");
  EXPECT_EQ(value("lastScene"), "a.one");
  EXPECT_EQ(value("game"), "main");
  EXPECT_EQ(value("extra"), "1");
  UIActor* title = page->findActor(wide("title"));
  EXPECT_TRUE(title->isVisible());
  EXPECT_EQ(textOf(title), "$One again");
  UIActor* selector = page->findActor(wide("sel"));
  EXPECT_TRUE(selector->isVisible());
  EXPECT_FLOAT_EQ(selector->getUIPosition().x, 590.0f);
  EXPECT_FLOAT_EQ(selector->getUIPosition().y, 80.0f);
  // A second choice glides there.
  UICommand other(wide("setHiddenSceneInfo"), TavWString(), "s2");
  book->onUICommand(&other);
  EXPECT_EQ(book->getMovingSelector(), selector);
  frame();
  EXPECT_FLOAT_EQ(selector->getUIPosition().x, (9.0f * 590.0f + 790.0f) / 10.0f);

  // The page's fade-in has ended: the open scene and the other locations come on.
  gm()->setValue(wide("inactiveButton"), wide("aButton"));
  raise(book, "fadeInRightComplete");
  EXPECT_TRUE(s1->isEnabled());
  EXPECT_FALSE(s2->isEnabled());
  EXPECT_FALSE(left(book, "aButton")->isEnabled());  // the page shown
  EXPECT_TRUE(left(book, "menuBtn_Coin")->isEnabled());  // "c" is finished
}

// The page of the last location played puts its last scene first: the button from the second
// entry on that names it changes places with the first entry, unless the first entry names it
// already (the mini-game after it follows that scene's lock, has no "action" and, moved first,
// would leave the page with nothing chosen: no title, no selector, a "Play" that starts nothing).
namespace {

struct LastSceneCase {
  const char* name;
  const char* lastLocation;
  const char* lastScene;
  const char* chosen;  // the button that the page chooses: its keys, title and selector
  const char* scene;   // its scene, which "Play" starts
  const char* title;
  float x, y;  // the selector: the chosen button's position plus the page's offset
};

void PrintTo(const LastSceneCase& c, std::ostream* out) { *out << c.name; }

const LastSceneCase kLastSceneCases[] = {
    {"FirstEntryNamesTheLastSceneAndTheMiniGameToo", "a", "a.one", "t1", "a.one", "$One", 590.0f, 80.0f},
    {"ALaterEntryNamesTheLastScene", "a", "a.three", "t2", "a.three", "$Three", 790.0f, 80.0f},
    {"AnotherLocationWasLast", "b", "a.three", "t1", "a.one", "$One", 590.0f, 80.0f},
};

class SceneMenuLastSceneTest : public SceneMenuTest, public ::testing::WithParamInterface<LastSceneCase> {};

}  // namespace

TEST_P(SceneMenuLastSceneTest, TheLastScenePlayedIsChosenFirst) {
  const LastSceneCase& c = GetParam();
  profile()->setBool(wide("a.three.unlocked"), true);
  profile()->setString(wide("lastLocation"), wide(c.lastLocation));
  profile()->setString(wide("lastScene"), wide(c.lastScene));
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  settle(book);
  gm()->setValue(wide("nextLayer"), wide("PageLast"));
  raise(book, "fadeToNext");
  frames(SceneMenu::kNextLayerDelay);
  UILayer* page = book->getRightPage();
  ASSERT_NE(page, nullptr);
  settle(book);
  EXPECT_EQ(value("picked"), c.chosen);
  EXPECT_EQ(narrow(profile()->getString(wide("lastLocation"))), "a");
  UIActor* title = page->findActor(wide("titleLast"));
  EXPECT_TRUE(title->isVisible());
  EXPECT_EQ(textOf(title), c.title);
  UIActor* selector = page->findActor(wide("selLast"));
  EXPECT_TRUE(selector->isVisible());
  EXPECT_NEAR(selector->getUIPosition().x, c.x, 1.0f);
  EXPECT_NEAR(selector->getUIPosition().y, c.y, 1.0f);
  EXPECT_EQ(narrow(profile()->getString(wide("lastScene"))), c.scene);
  EXPECT_EQ(value("lastScene"), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Rows, SceneMenuLastSceneTest, ::testing::ValuesIn(kLastSceneCases),
                         [](const ::testing::TestParamInfo<LastSceneCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SceneMenuTest, StartMainGameLaunchesByTheGameValue) {
  SceneMenu* book = pushBook("bookParams");
  ASSERT_NE(book, nullptr);
  struct Case {
    const char* game;
    const char* className;
    const char* phase;
  } cases[] = {{"minigame-3-x", "PuzzleGame", "x"}, {"minigame-2", "MemoryGame", "2"}};
  for (const Case& c : cases) {
    gm()->setValue(wide("game"), wide(c.game));
    const uint32_t queued = gm()->getQueuedStateCount();
    raise(book, "startMainGame");
    EXPECT_EQ(gm()->getQueuedStateCount(), queued + 1) << c.game;
    EXPECT_EQ(value("phase"), c.phase);
    EXPECT_EQ(profile()->getInt(wide("MainMenuLevel")), 2);
    // A second end of the same fade-out starts nothing.
    raise(book, "startMainGame");
    EXPECT_EQ(gm()->getQueuedStateCount(), queued + 1) << c.game;
    frames(3);  // the game covers the book
  }
  frames(3);
  GameState* top = dynamic_cast<GameState*>(sm()->getCurrentState());
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->getClassID() == hashString("PuzzleGame") || top->getClassID() == hashString("MemoryGame"));

  // "main": the scene with the book's own parameters.
  SceneMenu* second = pushBook("scene=quay");
  ASSERT_NE(second, nullptr);
  gm()->setValue(wide("game"), wide("main"));
  GameState* before = dynamic_cast<GameState*>(sm()->getCurrentState());
  raise(second, "startMainGame");
  frames(3);
  GameState* scene = dynamic_cast<GameState*>(sm()->getCurrentState());
  ASSERT_NE(scene, before);
  EXPECT_EQ(scene->getClassID(), hashString("MainGame"));
  EXPECT_EQ(narrow(scene->getParameters()), "scene=quay");
  // A value that names no game pushes nothing.
  gm()->setValue(wide("game"), wide("puzzle"));
  const uint32_t queued = gm()->getQueuedStateCount();
  raise(second, "startMainGame");
  EXPECT_EQ(gm()->getQueuedStateCount(), queued);
}

TEST_F(SceneMenuTest, SnippetButtonPushesTheJournalOnlyAfterTheEffects) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  settle(book);
  book->addEffect(new CountedEffect(4));
  raise(book, "snippetButton");
  EXPECT_EQ(book->getPhase(), 4);
  EXPECT_EQ(book->getPendingClassID(), hashString("Journal"));
  frames(2);
  EXPECT_EQ(gm()->getQueuedStateCount(), 0u);
  EXPECT_EQ(sm()->getCurrentState(), book);
  settle(book);
  GameState* top = dynamic_cast<GameState*>(sm()->getCurrentState());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->getClassID(), hashString("Journal"));
  // Exactly one journal.
  uint32_t journals = 0;
  const TavArray<State*> stack = sm()->getStateStack();
  for (uint32_t i = 0; i < stack.size(); ++i) journals += stack[i]->getClassID() == hashString("Journal");
  EXPECT_EQ(journals, 1u);
}

TEST_F(SceneMenuTest, HighlightJumpsFirstThenGlides) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  UIActor* highlight = left(book, "scenemenu_narvselection_highlight");
  // Until a location is hovered the highlight waits far off the page.
  frame();
  EXPECT_FLOAT_EQ(highlight->getUIPosition().y, SceneMenu::kNoHighlightTarget);
  raise(book, "moveCursorTObButton");
  EXPECT_FLOAT_EQ(book->getHighlightTarget(), 275.0f);
  frame();
  EXPECT_FLOAT_EQ(highlight->getUIPosition().y, 275.0f);
  EXPECT_FLOAT_EQ(highlight->getUIPosition().x, 40.0f);
  raise(book, "moveCursorTOcButton");
  frame();
  EXPECT_FLOAT_EQ(highlight->getUIPosition().y, (95.0f * 275.0f + 5.0f * 375.0f) / 100.0f);
  raise(book, "moveCursorTOnothing");  // no such actor: the target stays
  EXPECT_FLOAT_EQ(book->getHighlightTarget(), 375.0f);
}

TEST_F(SceneMenuTest, BackHookTapsTheEnabledExitButton) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  settle(book);
  EXPECT_EQ(getBackHookOwner(), book);
  left(book, "menuBtn_Exit")->setEnabled(true);
  EXPECT_TRUE(runBackHook());
  frames(6);
  EXPECT_EQ(value("exitTapped"), "yes");
  left(book, "menuBtn_Exit")->setEnabled(false);
  EXPECT_FALSE(runBackHook());
}

TEST_F(SceneMenuTest, ExitTurnsBackAndReturnsToTheMenuWithTheBackwardFlip) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  raise(book, "exitButton");
  EXPECT_EQ(value("flipPage"), "back");
  raise(book, "fadeBackOutComplete");
  EXPECT_EQ(m_menu.returns, 1);
  EXPECT_EQ(m_menu.flips, (std::vector<std::string>{"back"}));
}

// The turned page's held fade may report its end again: the book leaves once (a second return
// would pop the menu beneath it as well).
TEST_F(SceneMenuTest, ARepeatedEndOfTheBackTurnLeavesOnlyOnce) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  raise(book, "exitButton");
  raise(book, "fadeBackOutComplete");
  raise(book, "fadeBackOutComplete");
  EXPECT_EQ(m_menu.returns, 1);
  EXPECT_EQ(m_menu.flips, (std::vector<std::string>{"back"}));
}

TEST_F(SceneMenuTest, RefreshWithPendingAutoPlayLaunchesTheNextEntryAndLeavesTheBook) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  gm()->setValue(wide("lastGame"), wide("x"));
  m_menu.pending = true;
  book->refresh();
  EXPECT_EQ(m_menu.launches, 1);
  EXPECT_EQ(value("lastGame"), "x");
  m_menu.pending = false;
  book->refresh();
  EXPECT_EQ(m_menu.launches, 1);  // nothing pending: the menu is not asked
  EXPECT_EQ(value("lastGame"), "");
}

// A game started while the book's fades still run: the game unloads the menu's pictures those
// effects draw with, and a covered book no longer updates them, so they end (given back, their
// completion run) as the book is covered.
TEST_F(SceneMenuTest, EffectsStillRunningWhenAGameCoversTheBookEndAtOnce) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  settle(book);
  int completions = 0;
  auto* effect = new CountedEffect(100000);
  effect->setFinishedCallback([](void* count) { ++*static_cast<int*>(count); }, &completions);
  book->addEffect(effect);
  gm()->setValue(wide("game"), wide("minigame-2"));
  raise(book, "startMainGame");
  frames(3);
  ASSERT_NE(sm()->getCurrentState(), book);
  EXPECT_FALSE(book->hasRunningEffects());
  EXPECT_EQ(completions, 1);
}

// The sample book's fades keep every actor's size: a fade plays every channel of an actor's
// animation, its scale among them, so a plate drawn from a small picture scaled up by its actor
// would shrink back to that picture under the book's fade-in, its page fades and its fade-out.
TEST_F(SceneMenuTest, TheSampleBooksFadesKeepTheSizeOfItsPlates) {
  LogCapture log;  // the pictures are not in the test's data folder
  SceneMenu* book = pushSampleBook();
  ASSERT_NE(book, nullptr);
  UIManager* ui = book->getUIManager();
  auto scales = [&]() {
    std::vector<std::string> out;
    for (const char* id : kSampleLayers) {
      UILayer* layer = ui->findLayerPtr(wide(id))->m_pLayer;
      const UILayer::ActorList& actors = layer->getActorList();
      for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
        const TavVector2D s = n->value->getScale();
        out.push_back(narrow(n->value->getId()) + " " + std::to_string(s.x) + "," + std::to_string(s.y));
      }
    }
    return out;
  };
  auto step = [&](int n) { stepSampleBook(book, n); };
  const std::vector<std::string> before = scales();
  ASSERT_GT(before.size(), 10u);
  EXPECT_NE(std::find(before.begin(), before.end(), "bg 1.000000,1.000000"), before.end());

  step(8);  // halfway through the fade-in
  EXPECT_EQ(scales(), before);
  settle(book);
  EXPECT_EQ(scales(), before);

  // The harbour's page fades in.
  gm()->setValue(wide("nextLayer"), wide("HarbourPage"));
  gm()->setValue(wide("inactiveButton"), wide("harbourButton"));
  raise(book, "fadeToNext");
  step(5);
  ASSERT_NE(book->getRightPage(), nullptr);
  step(8);
  EXPECT_EQ(scales(), before);
  settle(book);
  EXPECT_EQ(scales(), before);

  // The book fades out.
  raise(book, "exitButton");
  step(8);
  EXPECT_EQ(scales(), before);
}

// A game started from the book and left again (its skip pops it) comes back to the book, which
// stays: the pages' fade-out rests at its end, whose event ("startMainGame") would otherwise keep
// firing while the game covers the book and start the game again the moment the book returns.
TEST_F(SceneMenuTest, AGameStartedFromTheSampleBookIsNotStartedAgainWhenTheBookComesBack) {
  LogCapture log;  // the pictures are not in the test's data folder
  SceneMenu* book = pushSampleBook();
  ASSERT_NE(book, nullptr);
  stepSampleBook(book, 2);
  settle(book);
  gm()->setValue(wide("game"), wide("minigame-2"));
  raise(book, "start");
  GameState* game = nullptr;
  for (int i = 0; i < 300 && !game; ++i) {
    stepSampleBook(book, 1);
    auto* top = dynamic_cast<GameState*>(sm()->getCurrentState());
    if (top && top->getClassID() == hashString("MemoryGame")) game = top;
  }
  ASSERT_NE(game, nullptr) << "the game never started";
  stepSampleBook(book, 60);  // played for a while
  ASSERT_EQ(sm()->getCurrentState(), game);

  gm()->popStates(1);
  gm()->setRefreshPending();
  stepSampleBook(book, 60);
  EXPECT_EQ(sm()->getCurrentState(), book);
  EXPECT_EQ(gm()->getQueuedStateCount(), 0u);
  // A second "Play" starts it again.
  settle(book);
  raise(book, "start");
  bool again = false;
  for (int i = 0; i < 300 && !again; ++i) {
    stepSampleBook(book, 1);
    auto* top = dynamic_cast<GameState*>(sm()->getCurrentState());
    again = top && top != book && top->getClassID() == hashString("MemoryGame");
  }
  EXPECT_TRUE(again);
}

// The right page's fade-out rests at its end, which reports the end again at every poll while the
// book's commands wait for its blotch: the next page is shown once, and a repeated end does not
// take it away again.
TEST_F(SceneMenuTest, ARepeatedEndOfTheRightPagesFadeOutShowsTheNextPageOnce) {
  SceneMenu* book = pushBook();
  ASSERT_NE(book, nullptr);
  settle(book);
  gm()->setValue(wide("nextLayer"), wide("PageA"));
  raise(book, "fadeToNext");
  frames(5);
  UILayer* page = book->getRightPage();
  ASSERT_NE(page, nullptr);
  settle(book);

  // Another location: the shown page fades out, then the next one comes.
  gm()->setValue(wide("nextLayer"), wide("PageA"));
  raise(book, "fadeToNext");
  raise(book, "fadeOutRightComplete");
  EXPECT_EQ(book->getRightPage(), page);
  EXPECT_EQ(value("nextLayer"), "");
  raise(book, "fadeOutRightComplete");
  raise(book, "fadeOutRightComplete");
  EXPECT_EQ(book->getRightPage(), page);
  EXPECT_TRUE(page->isActive());
}

// The sample game after its chapter, on the sample flow and book with the real main menu: the
// chapter's end makes the flow's "finished" chapter current, and the book shows a finished
// chapter: its heading, the harbour "Complete", both locations open (replay), the harbour's page
// with the quay ready to play again; a replayed quay leaves the book its chapter.
TEST_F(SceneMenuTest, AfterTheSampleChapterTheSampleBookShowsTheFinishedChapter) {
  LogCapture log;  // the pictures are not in the test's data folder
  std::ifstream in(std::string(TAV_SOURCE_DIR) + "/data/States/GameFlowPart1.xml");
  std::stringstream flow;
  flow << in.rdbuf();
  ASSERT_FALSE(flow.str().empty());
  m_data.write("States/GameFlowPart1.xml", flow.str());
  loadStates();
  MainMenu menu;  // a new game in a fresh profile; the menu answers the book from here on
  ASSERT_NE(getBookMenuHost(), &m_menu);
  ASSERT_NE(menu.getCurrentChapter(), nullptr);
  menu.completeChapter();
  menu.resetAutoPlayAdvance();  // the chapter's closing playlist played to its last entry, the book
  ASSERT_NE(menu.getCurrentChapter(), nullptr) << "the chapter's end leaves the book a chapter";
  EXPECT_EQ(narrow(menu.getCurrentChapter()->id), "finished");

  SceneMenu* book = pushSampleBook();
  ASSERT_NE(book, nullptr);
  stepSampleBook(book, 2);
  settle(book);
  EXPECT_EQ(textOf(left(book, "chapter_heading")), "Part1Complete");
  EXPECT_EQ(textOf(left(book, "harbourProgress")), "Complete");
  EXPECT_EQ(textOf(left(book, "lighthouseProgress")), "");
  for (const char* id : {"harbourButton", "lighthouseButton", "harbourName", "lighthouseName", "harbourProgress"}) {
    EXPECT_TRUE(left(book, id)->isVisible()) << id;
  }
  auto* harbourName = dynamic_cast<UIActorText*>(left(book, "harbourName"));
  ASSERT_NE(harbourName, nullptr);
  EXPECT_EQ(harbourName->getTextColor().r, 44);  // open, not greyed

  // The first open location (the harbour) opens its page, whose quay can be played again.
  for (int i = 0; i < 600 && !book->getRightPage(); ++i) stepSampleBook(book, 1);
  UILayer* page = book->getRightPage();
  ASSERT_NE(page, nullptr);
  for (int i = 0; i < 600 && !page->findActor(wide("quayButton"))->isEnabled(); ++i) stepSampleBook(book, 1);
  EXPECT_TRUE(page->findActor(wide("quayButton"))->isEnabled());
  EXPECT_TRUE(page->findActor(wide("playButton"))->isEnabled());
  EXPECT_EQ(value("lastScene"), "harbour.quay");
  EXPECT_EQ(value("findCount"), "6");

  // The quay played again to its end: the harbour is done again and the chapter stays.
  ProfileManager::getInstance()->setString(wide("harbour.quay.itemsFound"),
                                           wide("lantern,rope,compass,bell,oar,brass_key"));
  menu.resetAutoPlayAdvance();
  menu.finishScene();
  EXPECT_TRUE(profile()->getBool(wide("harbour.quay.finished")));
  EXPECT_FALSE(menu.hasPendingAutoPlay()) << "nothing queued, no end of the last chapter";
  ASSERT_NE(menu.getCurrentChapter(), nullptr);
  EXPECT_EQ(narrow(menu.getCurrentChapter()->id), "finished");
  EXPECT_EQ(narrow(menu.getLocationProgressText(wide("harbour"))), "Complete");
}
