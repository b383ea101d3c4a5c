// The mini-game base: the delayed skip button, the layout variables, the points committed to the
// profile, the skip and menu commands, the shared result pause, the layout name tables, the
// layout of the phase and the time limit.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "engine/ui/UIActor.h"
#include "engine/ui/UICommand.h"
#include "game/framework/BackHook.h"
#include "game/framework/MiniGame.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// A mini-game built from "States/<parameters>.xml" that requests no packages.
class TestMiniGame : public MiniGame {
public:
  // The two names must match the ids of UILayer elements in the state's XML, since the layers are
  // found by id. "bare" has just the first of them.
  TestMiniGame() {
    setGameLayerName(wide("GameLayer"));
    setMainLayerName(wide("MainLayer"));
  }
  const char* getClassName() const override { return "TestMiniGame"; }
  void load() override {}
  // The push's last parameter arrives as m_params and picks the XML, so one class serves every
  // layout the fixture writes. addLayers has to follow initFromXML, because it works on the layers
  // that the XML creates.
  void initState() override {
    initFromXML(TavWString("States/") + m_params + ".xml");
    addLayers();
  }
  void playFeedbackSound(const TavWString&) override {}
  // Adds to the game's own points. The profile's total stays as it is until commitScore runs.
  void addPoints(int32_t points) { m_iPoints += points; }
  // Overwrites the countdown in mid-run, which lets a test put a game into the state where it no
  // longer offers a skip.
  void setSkipDelay(float seconds) { m_fSkipDelay = seconds; }
  // Hands the command straight to onUICommand, so its direct effects can be checked as soon as
  // this returns. A pop that it requests still needs frames to be applied.
  void command(const char* name) {
    UICommand c(wide(name), TavWString(), nullptr);
    onUICommand(&c);
  }
  // Gives null when the layer is missing, so callers check the result before they use the actor.
  UIActor* actor(const char* layerId, const char* id) const {
    UILayer* layer = m_pUIManager->getLayer(wide(layerId));
    return layer ? layer->findActor(wide(id)) : nullptr;
  }
  float timeDelay() const { return m_fTimeDelay; }
  int32_t showInterval() const { return m_iShowInterval; }
  int32_t redStart() const { return m_iRedStart; }
  int32_t redInterval() const { return m_iRedInterval; }
};

// An actor that names "switch" as its eventHandlers can be turned off and on by events:
// disableEvent applies the style "off", which sets enabled to false, and enableEvent applies "on".
// The skip button and its caption carry it; the menu button does not, so its state is set directly
// in the tests.
const char* const kSwitch =
    "<UIStyle id=\"off\"><UIAttribute name=\"enabled\" value=\"false\"/></UIStyle>"
    "<UIStyle id=\"on\"><UIAttribute name=\"enabled\" value=\"true\"/></UIStyle>"
    "<UIEventHandlers id=\"switch\">"
    "<UIEventHandler event=\"disableEvent\"><UICommand command=\"setStyle\" param=\"off\"/></UIEventHandler>"
    "<UIEventHandler event=\"enableEvent\"><UICommand command=\"setStyle\" param=\"on\"/></UIEventHandler>"
    "</UIEventHandlers>";

// The delay is text that is pasted unescaped into the attribute, so it must be a plain number. The
// other timing values are fixed at 60, 30 and 2, and the test of the layers expects exactly these.
std::string gameXml(const std::string& timeDelay) {
  return std::string(kSwitch) +
         "<UIStyle id=\"global_properties\"><UIAttribute name=\"show_interval\" value=\"60\"/>"
         "<UIAttribute name=\"red_start\" value=\"30\"/><UIAttribute name=\"red_interval\" value=\"2\"/>"
         "<UIAttribute name=\"time_delay\" value=\"" +
         timeDelay +
         "\"/></UIStyle>"
         "<UILayer id=\"GameLayer\"/>"
         "<UILayer id=\"MinigameCommonLayer\"><UIActor id=\"backdrop\"/></UILayer>"
         "<UILayer id=\"MinigameHudLayer\">"
         "<UIActor id=\"SKIP_BTN\" eventHandlers=\"switch\"/><UIActor id=\"SKIP_BTN_text\" eventHandlers=\"switch\"/>"
         "<UIActor id=\"MENU_BTN\"/></UILayer>"
         "<UILayer id=\"HudLayer\"><UIActor id=\"score\"/><UIActor id=\"timer\"/><UIActor id=\"timeRemaining\"/></UILayer>"
         "<UILayer id=\"MainLayer\"/>";
}

// Each test starts with two states on the stack, a plain TestScreen at the bottom and the "menu"
// screen above it. A pushed game becomes the third, so leaving it once must uncover m_menu, and
// leaving it twice would show up as a lower depth.
class MiniGameTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // SetUp runs before each test, while the factory's registrations can outlast a single test.
    // The check keeps the class from being registered a second time in the same process.
    if (!FactoryManager::getInstance()->isRegistered(hashString("TestMiniGame"))) {
      new ClassFactoryInstance<TestMiniGame>(hashString("TestMiniGame"));
    }
    writeState("menu", "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>");
    writeState("game", gameXml("2.5"));
    writeState("zeroDelay", gameXml("0"));
    // No hud, no common layer and no main layer, for the game that has to run without them.
    writeState("bare", "<UILayer id=\"GameLayer\"/>");
    // The hud's buttons, each tap sending its command: "Skip" over (800,690)-(990,740), "Menu"
    // over (30,690)-(220,740).
    writeState("buttons",
               std::string(kSwitch) +
                   "<UILayer id=\"GameLayer\"/><UILayer id=\"MinigameHudLayer\" visible=\"true\">"
                   "<UIActor id=\"SKIP_BTN\" position=\"800,690\" border=\"0,0,190,50\" eventHandlers=\"switch\">"
                   "<UIEventHandler event=\"stylusTap\"><UICommand command=\"MinigameSkip\"/></UIEventHandler>"
                   "</UIActor><UIActor id=\"MENU_BTN\" position=\"30,690\" border=\"0,0,190,50\">"
                   "<UIEventHandler event=\"stylusTap\"><UICommand command=\"MinigameMenu\"/></UIEventHandler>"
                   "</UIActor></UILayer><UILayer id=\"MainLayer\"/>");
    loadStates();
    listedGameManager();
    sm()->pushState(new TestScreen());  // the bottom screen
    frame();
    m_menu = push("menu");
    frames(2);
    takeLog();
  }

  // Pushes a game over the menu and runs two frames so that the push is applied before the current
  // state is checked. The checks are EXPECT, because gtest's ASSERT macros can't be used in a
  // function that returns a value. The result may therefore be null, and each caller has to assert
  // on it before going on.
  TestMiniGame* pushGame(const char* xml = "game") {
    auto* game = dynamic_cast<TestMiniGame*>(gm()->pushState(hashString("TestMiniGame"), wide("belowstate"), wide(xml)));
    EXPECT_NE(game, nullptr);
    frames(2);
    EXPECT_EQ(sm()->getCurrentState(), game);
    return game;
  }
  static ProfileManager* profile() { return ProfileManager::getInstance(); }
  static uint32_t depth() { return sm()->getStateStack().size(); }

  TestScreen* m_menu = nullptr;
};

}  // namespace

// The wait has two parts. The first ten calls return false and leave the countdown at 10 seconds,
// although each passes 5 seconds. After that each call returns true and takes its step off the
// countdown. With a step of 1.0 the button is still off after nine calls and comes on with the
// tenth; with 0.25 it is off after 39 calls, at 9.75 seconds, and comes on with the fortieth. Both
// steps are exact in binary, so no rounding error shifts the last call.
TEST_F(MiniGameTest, TheSkipButtonWaitsTenUpdatesAndTenSecondsOfFrameTime) {
  for (float step : {1.0f, 0.25f}) {
    TestMiniGame* game = pushGame();
    ASSERT_NE(game, nullptr);
    UIActor* skip = game->actor("MinigameHudLayer", "SKIP_BTN");
    UIActor* caption = game->actor("MinigameHudLayer", "SKIP_BTN_text");
    ASSERT_TRUE(skip && caption);
    // addLayers disabled it and started the wait.
    EXPECT_FALSE(skip->isEnabled());
    EXPECT_EQ(game->getSkipDelayFrames(), MiniGame::kSkipDelayFrames);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(game->updateSkipButton(5.0f)) << "update " << i;
    // The frames of the wait count no time.
    EXPECT_FLOAT_EQ(game->getSkipDelay(), 10.0f);
    const int steps = static_cast<int>(10.0f / step);
    for (int i = 0; i < steps - 1; ++i) {
      EXPECT_TRUE(game->updateSkipButton(step));
      ASSERT_FALSE(skip->isEnabled()) << "after " << (i + 1) * step << " s";
    }
    EXPECT_TRUE(game->updateSkipButton(step));
    EXPECT_TRUE(skip->isEnabled()) << step;
    EXPECT_TRUE(caption->isEnabled());
    // Takes the game off the stack so that the second step size starts with a new game and a full
    // wait.
    gm()->popStates(1);
    frames(2);
  }
}

// A mini-game's back action: a tap on its enabled menu button; nothing while that is disabled.
TEST_F(MiniGameTest, TheBackActionTapsTheEnabledMenuButton) {
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  frame();
  EXPECT_EQ(getBackHook(), &MiniGame::onBackKey);
  EXPECT_EQ(getBackHookOwner(), game);
  UIActor* menu = game->actor("MinigameHudLayer", "MENU_BTN");
  ASSERT_NE(menu, nullptr);
  // The menu button is switched by hand here because this layout gives it no "switch" handlers.
  menu->setEnabled(true);
  EXPECT_TRUE(runBackHook());
  menu->setEnabled(false);
  EXPECT_FALSE(runBackHook());
  // The hook is a static function that receives its owner as a plain state, so it must check the
  // type itself and report false for a screen that is no mini-game.
  EXPECT_FALSE(MiniGame::onBackKey(m_menu));  // not a mini-game
  gm()->popStates(1);
  frames(2);
}

TEST_F(MiniGameTest, ANegativeCountdownKeepsTheSkipButtonDisabled) {
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  // These calls use up the ten updates that count no time. The next call then starts the countdown
  // and takes it from 10 to 9 seconds.
  for (int i = 0; i < 10; ++i) game->updateSkipButton(0.1f);
  game->updateSkipButton(1.0f);
  // A game that wants no skip any more (all its pieces found).
  game->setSkipDelay(-1.0f);
  // Thirty seconds are far more than the nine that were left, so the button would come on if the
  // negative value were treated as an expired countdown. The calls still return true, as the wait
  // for the updates is over.
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(game->updateSkipButton(1.0f));
  EXPECT_FALSE(game->actor("MinigameHudLayer", "SKIP_BTN")->isEnabled());
}

TEST_F(MiniGameTest, TheLayersAndTheHiddenObjectHudAreSetUp) {
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->getCommonLayer() && game->getCommonLayer()->isLoaded());
  ASSERT_TRUE(game->getMinigameHud() && game->getMinigameHud()->isLoaded());
  EXPECT_TRUE(game->getMinigameHud()->m_pLayer->isActive());
  // Score and timer exist in the XML and are hidden by the game's set-up, while timeRemaining in
  // the same layer stays visible.
  EXPECT_FALSE(game->actor("HudLayer", "score")->isVisible());
  EXPECT_FALSE(game->actor("HudLayer", "timer")->isVisible());
  EXPECT_TRUE(game->actor("HudLayer", "timeRemaining")->isVisible());
  // The timing of "global_properties".
  EXPECT_EQ(game->showInterval(), 60);
  EXPECT_EQ(game->redStart(), 30);
  EXPECT_EQ(game->redInterval(), 2);
  EXPECT_FLOAT_EQ(game->timeDelay(), 2.5f);
  EXPECT_FLOAT_EQ(game->getResultPause(), 2.5f);
}

// The field keeps the 0 read from the XML; getResultPause puts the minimum in its place when
// asked. The check for more than zero is separate, since equality with kMinResultDelay alone would
// also hold if that constant were 0.
TEST_F(MiniGameTest, AResultPauseOfZeroBecomesTheSmallestPositivePause) {
  TestMiniGame* game = pushGame("zeroDelay");
  ASSERT_NE(game, nullptr);
  EXPECT_FLOAT_EQ(game->timeDelay(), 0.0f);
  EXPECT_GT(game->getResultPause(), 0.0f);
  EXPECT_FLOAT_EQ(game->getResultPause(), MiniGame::kMinResultDelay);
}

TEST_F(MiniGameTest, AGameWithoutItsLayersStillRuns) {
  LogCapture log;
  TestMiniGame* game = pushGame("bare");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getMinigameHud(), nullptr);
  // Ten calls pass the wait for updates, and the eleventh brings 20 seconds against a countdown of
  // 10. This reaches the moment when the button is due to be enabled, with no button there.
  for (int i = 0; i < 12; ++i) game->updateSkipButton(20.0f);
  frames(3);
  EXPECT_EQ(sm()->getCurrentState(), game);
}

TEST_F(MiniGameTest, TheFirstVariableOfANameWinsAndMissingNamesAreZero) {
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  TiXmlDocument doc;
  doc.Parse(
      "<Layout><Variable name=\"amount\" value=\"1.5\"/><Variable name=\"amount\" value=\"9\"/>"
      "<Variable name=\"count\" value=\"12\"/><Variable value=\"3\"/><Other name=\"x\" value=\"4\"/></Layout>");
  // The second "amount" must not replace the first. The variable without a name must be tolerated,
  // and "x" reads as zero because its element is not a Variable.
  game->loadVariables(doc.RootElement());
  EXPECT_FLOAT_EQ(game->getVariable("amount"), 1.5f);
  EXPECT_FLOAT_EQ(game->getVariable("count"), 12.0f);
  EXPECT_FLOAT_EQ(game->getVariable("missing"), 0.0f);
  EXPECT_FLOAT_EQ(game->getVariable("x"), 0.0f);
}

// Each element guards one rule. The "Other" element has the phase "b" but the wrong tag, so it is
// passed over. "none" lacks a phase and comes before "empty", so an absent attribute must not
// count as an empty phase. "b2" repeats a phase, and the earlier "b" wins.
TEST_F(MiniGameTest, TheLayoutOfThePhaseIsTheFirstWhosePhaseEqualsItElseTheFirst) {
  TiXmlDocument doc;
  doc.Parse("<Game><L id=\"first\" phase=\"a\"/><Other phase=\"b\"/><L id=\"none\"/><L id=\"empty\" phase=\"\"/>"
            "<L id=\"b\" phase=\"b\"/><L id=\"b2\" phase=\"b\"/></Game>");
  // chooseLayout takes the phase from the game manager's value, so it is set there before each
  // call. The text "(null)" stands for no layout as well as for a layout without an id.
  auto chosen = [&](const char* phase) {
    gm()->setValue(wide("phase"), wide(phase));
    const TiXmlElement* layout = MiniGame::chooseLayout(doc.RootElement(), "L");
    return std::string(layout && layout->Attribute("id") ? layout->Attribute("id") : "(null)");
  };
  EXPECT_EQ(chosen("b"), "b");
  // Case matters: "B" matches no phase and falls back to the first layout, just as the unknown "c"
  // does.
  EXPECT_EQ(chosen("B"), "first");
  EXPECT_EQ(chosen("c"), "first");
  // The comparison is exact: an empty phase picks the layout whose "phase" is empty.
  EXPECT_EQ(chosen(""), "empty");
  // The fallback to the first layout needs at least one element with the tag. Without one, or
  // without a parent, the result is null and the caller has to handle it.
  EXPECT_EQ(MiniGame::chooseLayout(doc.RootElement(), "Missing"), nullptr);
  EXPECT_EQ(MiniGame::chooseLayout(nullptr, "L"), nullptr);
}

// The last two arguments are the default for hard difficulty, 50, and the limit for any other
// difficulty, 1000. Text that is no number, such as "soon", counts as absent and lets the game's
// value apply. A value that parses but is not finite ends the search: "nan" in the layout gives
// 50, although the game offers 300. Whole seconds drop the fraction, so 30.5 becomes 30.
TEST_F(MiniGameTest, TheTimeLimitIsTheLayoutsElseTheGamesElseTheDefaultInHardDifficultyOnly) {
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  struct Case {
    const char* difficulty;
    const char* layout;  // the elements' "timelimit" ("" for none)
    const char* game;
    bool wholeSeconds;
    double expected;
  } cases[] = {
      {"hard", "240", "300", false, 240.0},
      {"hard", "", "300", false, 300.0},
      {"hard", "", "", false, 50.0},
      {"hard", "soon", "300", false, 300.0},
      {"hard", "30.5", "", false, 30.5},
      {"hard", "30.5", "", true, 30.0},
      {"hard", "nan", "300", false, 50.0},
      {"hard", "", "inf", false, 50.0},
      {"normal", "240", "300", false, 1000.0},
      {"", "240", "300", true, 1000.0},
  };
  for (const Case& c : cases) {
    profile()->setString(wide("profile.difficulty"), wide(c.difficulty));
    // An empty string leaves the attribute out altogether, so these cases test a missing limit and
    // not an empty one.
    auto element = [](const char* limit) {
      TiXmlElement e("E");
      if (*limit) e.SetAttribute("timelimit", limit);
      return e;
    };
    const TiXmlElement layout = element(c.layout);
    const TiXmlElement gameElement = element(c.game);
    game->setUpTimeLimit(&layout, &gameElement, c.wholeSeconds, 50.0, 1000.0);
    EXPECT_EQ(game->getTimeLimit(), c.expected) << c.difficulty << " " << c.layout << " " << c.game;
    // Setting the limit also restarts the clock: the time left begins at the full limit.
    EXPECT_EQ(game->getTimeLeft(), c.expected);
  }
  // Without the elements: the default.
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  // With the defaults left out, the class's own hard limit applies.
  game->setUpTimeLimit(nullptr, nullptr, true);
  EXPECT_EQ(game->getTimeLimit(), MiniGame::kDefaultHardTimeLimit);
}

// Committing does not clear the game's points: 40 and 300 give 340, and a second call adds the
// same 300 again for 640. A game must therefore commit once per result.
TEST_F(MiniGameTest, CommitScoreAddsThePointsOncePerCall) {
  profile()->setInt(wide("currentPoints"), 40);
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  game->addPoints(300);
  game->commitScore();
  EXPECT_EQ(profile()->getInt(wide("currentPoints")), 340);
  EXPECT_TRUE(profile()->getBool(wide("incrementNextAutoPlay")));
  game->commitScore();
  EXPECT_EQ(profile()->getInt(wide("currentPoints")), 640);
}

// 2147483000 and 1000 would make 2147484000, which is 353 beyond the largest int32_t. The total
// stops at that largest value and does not turn negative.
TEST_F(MiniGameTest, ATotalNearTheLimitSaturatesInsteadOfWrapping) {
  profile()->setInt(wide("currentPoints"), 2147483000);
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  game->addPoints(1000);
  game->commitScore();
  EXPECT_EQ(profile()->getInt(wide("currentPoints")), 2147483647);
}

TEST_F(MiniGameTest, SkippingAddsNoPointsButAdvancesThePlaylistAndLeaves) {
  profile()->setInt(wide("currentPoints"), 75);
  profile()->setBool(wide("incrementNextAutoPlay"), false);
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  const uint32_t before = depth();
  game->addPoints(300);
  // Clears any request left from the push, so that the pending refresh found below must come from
  // the skip.
  gm()->clearRefreshPending();
  game->command("MinigameSkip");
  // The points are dropped before anything could commit them, which is why the profile still holds
  // 75, while the playlist flag is set as after a finished game.
  EXPECT_EQ(game->getPoints(), 0);
  EXPECT_EQ(profile()->getInt(wide("currentPoints")), 75);
  EXPECT_TRUE(profile()->getBool(wide("incrementNextAutoPlay")));
  // The hud stops being active at once but stays visible, so it does not vanish before the game
  // itself has left.
  EXPECT_FALSE(game->getMinigameHud()->m_pLayer->isActive());
  EXPECT_TRUE(game->getMinigameHud()->m_pLayer->isVisible());
  EXPECT_TRUE(gm()->isRefreshPending());
  // The command merely asks for the pop; the stack changes during the following frames.
  frames(2);
  EXPECT_EQ(depth(), before - 1);
  EXPECT_EQ(sm()->getCurrentState(), m_menu);
}

// On a slow machine a player's second tap on "Skip" can reach the game before the first one's pop
// is applied (each tap queued before a frame is a tap): the game is left once, and the screen
// beneath it (the main menu under a playlist's game) stays. Once a tap on "Menu" has closed the
// hud, a tap on "Skip" queued with it does nothing either (here, without a main menu, the game
// stays).
TEST_F(MiniGameTest, TapsQueuedBeforeOneFrameLeaveTheGameOnceAtMost) {
  struct Case {
    const char* taps;  // S: skip, M: menu
    bool leaves;
  };
  for (const Case& c : {Case{"S", true}, Case{"SS", true}, Case{"SSS", true}, Case{"MS", false}}) {
    SCOPED_TRACE(c.taps);
    TestMiniGame* game = pushGame("buttons");
    ASSERT_NE(game, nullptr);
    const uint32_t before = depth();
    UIActor* skip = game->actor("MinigameHudLayer", "SKIP_BTN");
    ASSERT_NE(skip, nullptr);
    // The button needs ten updates and then ten calls of one second, so it is on after 20 calls.
    // The bound of 40 keeps a failure from looping for ever.
    for (int i = 0; i < 40 && !skip->isEnabled(); ++i) game->updateSkipButton(1.0f);
    ASSERT_TRUE(skip->isEnabled());
    frames(12);  // a new UI takes no input in its first updates
    StylusManager* stylus = StylusManager::getInstance();
    for (const char* tap = c.taps; *tap; ++tap) {
      // The taps land in the middle of the buttons: 895 lies halfway between 800 and 990, 125
      // halfway between 30 and 220, and 715 halfway between 690 and 740.
      const int16_t x = *tap == 'S' ? 895 : 125;
      // A tap is a press and a release at the same point. No frame runs inside this loop, so all
      // taps of a case are waiting together when the next frame begins.
      stylus->queueStylusEvent(StylusEvent(kButtonLeft, StylusEvent::Down, x, 715));
      stylus->queueStylusEvent(StylusEvent(kButtonLeft, StylusEvent::Up, x, 715));
    }
    frames(10);
    ASSERT_EQ(depth(), c.leaves ? before - 1 : before);
    ASSERT_EQ(sm()->getCurrentState(), c.leaves ? static_cast<State*>(m_menu) : static_cast<State*>(game));
    // After "MS" the game is still on the stack and has to be removed, or the next push would not
    // start from the menu. In the other cases the skip has already removed it.
    if (!c.leaves) {
      gm()->popStates(1);
      frames(2);
    }
  }
}

TEST_F(MiniGameTest, WithoutAMainMenuTheMenuCommandClosesTheHudAndStays) {
  // (The main menu's own return is tested with the main menu and end to end.)
  LogCapture log;
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  const uint32_t before = depth();
  game->command("MinigameMenu");
  frames(3);
  EXPECT_FALSE(game->getMinigameHud()->m_pLayer->isActive());
  EXPECT_TRUE(log.contains("MiniGame: No main menu - Menu button ignored"));
  EXPECT_EQ(depth(), before);
}

TEST_F(MiniGameTest, OtherCommandsReachTheScreenBase) {
  TestMiniGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  // The name is neither of the mini-game's own two commands, so it must be passed on to the base
  // class, which splits the parameter at the equals sign and stores the value under "phase".
  UICommand command(wide("setKeyValue"), TavWString(), "phase=teacup");
  game->onUICommand(&command);
  EXPECT_EQ(narrow(gm()->getValue(wide("phase"))), "teacup");
}

// The table takes up to 3 names of up to 5 characters, both limits included: "abcde" fits and
// "abcdef" does not. A refused name uses no place, so "c" still goes in as the third, and "d" is
// then one too many. The accepted names keep the order in which they were added.
TEST(LayoutNameTableTest, RefusesNamesBeyondTheLimitsWithALogLine) {
  LogCapture log;
  LayoutNameTable table("TestGame", 3, 5);
  EXPECT_TRUE(table.add(wide("a")));
  EXPECT_TRUE(table.add(wide("abcde")));
  EXPECT_FALSE(table.add(wide("abcdef")));
  EXPECT_TRUE(log.contains("TestGame: Layout name \"abcdef\" is longer than 5 characters"));
  EXPECT_TRUE(table.add(wide("c")));
  EXPECT_FALSE(table.add(wide("d")));
  EXPECT_TRUE(log.contains("TestGame: Layout holds more than 3 names - \"d\" skipped"));
  ASSERT_EQ(table.count(), 3u);
  EXPECT_EQ(narrow(table[0]), "a");
  EXPECT_EQ(narrow(table[1]), "abcde");
  EXPECT_EQ(narrow(table[2]), "c");
}

TEST(LayoutNameTableTest, GrowsPastAnyFixedSize) {
  LayoutNameTable table("TestGame", 200, 127);
  const std::string longName(127, 'x');
  // Each name is 120 characters and a number of up to three digits, 123 at most and so within the
  // limit of 127. The differing ends make a cut or overwritten entry show up in the last check.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(table.add(wide((longName.substr(0, 120) + std::to_string(i)).c_str())));
  EXPECT_EQ(table.count(), 200u);
  EXPECT_EQ(narrow(table[199]), longName.substr(0, 120) + "199");
}
