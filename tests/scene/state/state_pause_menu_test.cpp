// The pause menu: initialised once, shown on the eleventh update after each reset, answered by
// its player's first "Option" entry, closing through its hide animation and popping itself
// without deletion; with a game-play state, Escape, Continue, a second push and Quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/graphics/anim/GxAnim.h"
#include "engine/kernel/input/KeyboardManager.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/scene/state/StateMessageBox.h"
#include "engine/scene/state/StatePauseMenu.h"
#include "tests/scene/state/StateGameTestSupport.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

using state_test::assign;
using state_test::GameState;
using state_test::steps;

namespace {

const char* const kPauseMenuArc = "Panes/state_test.arc";

std::string menuXml(bool withPause = true, bool withPopUp = true) {
  std::string xml = "<State id='StatePauseMenu'><UILayers id='PauseLayers'>";
  if (withPause) {
    xml +=
        "<UILayer id='PauseMenu' arcFile='Panes/state_test.arc' layout='PauseMenu'><UIActor id='Pause'>"
        "  <Animation id='In' resname='in' type='Show'/>"
        "  <Animation id='Out' resname='out' type='Hide' repeat='inf'/>"
        "  <UIGxActor pane='B_Continue' id='Continue' class='GxActorUI' commands='Option(Continue)'/>"
        "  <UIGxActor pane='B_Quit' id='Quit' class='GxActorUI' commands='Option(Quit)'/>"
        "</UIActor></UILayer>";
  }
  if (withPopUp) {
    xml += "<UILayer id='PopUpLayer' arcFile='Panes/state_test.arc' layout='PopUp'><UIActor id='PopUp'/></UILayer>";
  }
  return xml + "</UILayers></State>";
}

// The pane runtime's animation start: an animation the pane has starts.
bool playKnown(GxActorUI* pane, const TavWString& name) { return pane->getAnimation(name) != nullptr; }

class PauseMenuTest : public state_test::GameStateTest {
protected:
  void SetUp() override {
    GameStateTest::SetUp();
    assign(kPauseMenuArc, "ARC");
    assign(StatePauseMenu::kXmlFile, menuXml());
  }
  void TearDown() override {
    GxActorUI::setPlayAnimationHook(nullptr);
    // A menu left on the stack is the test's: take it off before the stack goes.
    if (menu && states->getCurrentState() == menu.get()) {
      states->popState(false);
      frame();
    }
    menu.reset();
    state_test::unassign(StatePauseMenu::kXmlFile);
    GameStateTest::TearDown();
  }
  // Pushes the menu as the game-play state does: push, then reset.
  void pushMenu() {
    states->pushState(menu.get());
    menu->reset();
    frame();
    ASSERT_EQ(menu.get(), states->getCurrentState());
  }
  GxUIBaseController* pause() const { return menu->findController(TavWString("Pause")); }
  // Frames until the menu's controller is shown; the count of menu updates that took.
  int updatesUntilShown() {
    int updates = 0;
    while (pause()->isHidden() && updates < 50) {
      frame();
      ++updates;
    }
    return updates;
  }
  static std::unique_ptr<GxActorUI> pane(const char* commands) {
    auto made = std::make_unique<GxActorUI>();
    made->setCommands(TavWString(commands));
    return made;
  }

  int32_t result = StateGameBase::kNoRequest;
  std::unique_ptr<StatePauseMenu> menu = std::make_unique<StatePauseMenu>(&result);
};

}  // namespace

TEST_F(PauseMenuTest, ShownOnTheEleventhUpdateAfterResetAlsoLongAfterItsInitialisation) {
  LogCapture log;
  pushMenu();
  ASSERT_TRUE(menu->isMenuInitialised());
  EXPECT_EQ("true", state_test::utf8(menu->getSoundProperties().find(TavWString("DoNotChangeMusic"))->value));
  EXPECT_TRUE(menu->findController(TavWString("PopUp"))->isHidden());
  EXPECT_EQ(11, updatesUntilShown());
  EXPECT_FALSE(menu->isOpening());

  // Closed, then pushed again much later: no second reading of the layout, the same opening.
  auto quit = pane("Option(Continue)");
  menu->onPaneCommand(0, quit.get());
  frame();  // the menu pops itself
  frame();
  ASSERT_NE(menu.get(), states->getCurrentState());
  for (int i = 0; i < 100; ++i) frame();
  log.clear();
  pushMenu();
  EXPECT_FALSE(log.contains("setLayout(PauseMenu)"));
  EXPECT_TRUE(pause()->isHidden());
  EXPECT_EQ(11, updatesUntilShown());
}

TEST_F(PauseMenuTest, ChoicesOfThePlayersFirstOptionEntry) {
  struct Case {
    const char* commands;
    int32_t menuPlayer;  // given to setPlayer
    uint8_t player;      // whose pane it is
    int32_t result;
    bool closes;
  };
  const Case cases[] = {
      {"Option(Continue)", 0, 0, 0, true},
      {"Option(Quit)", 0, 0, 1, true},
      {"Option(Quit)Option(Continue)", 0, 0, 1, true},          // the first entry decides
      {"press(Quit)Option(Continue)", 0, 0, 0, true},           // other names are skipped
      {"Option(Later)", 0, 0, StateGameBase::kNoRequest, false},  // unknown: the menu stays up
      {"press(Quit)", 0, 0, StateGameBase::kNoRequest, false},
      {"", 0, 0, StateGameBase::kNoRequest, false},
      {"Option(Quit)", 0, 1, StateGameBase::kNoRequest, false},   // another player's pane
      {"Option(Quit)", 2, 2, 1, true},
      {"Option(Quit)", 2, 0, StateGameBase::kNoRequest, false},
      {"Option(Quit)", 4, 0, 1, true},   // out of range: player 0
      {"Option(Quit)", -1, 0, 1, true},
      {"Option(Quit)", -1, 3, StateGameBase::kNoRequest, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commands) + " player " + std::to_string(c.player));
    menu = std::make_unique<StatePauseMenu>(&result);
    result = StateGameBase::kNoRequest;
    menu->setPlayer(c.menuPlayer);
    pushMenu();
    updatesUntilShown();
    auto choice = pane(c.commands);
    menu->onPaneCommand(c.player, choice.get());
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.closes, menu->isClosing());
    EXPECT_EQ(c.closes, pause()->isHidden());
    frame();
    frame();
    // Closing pops the menu without deleting it; otherwise it stays on top.
    EXPECT_EQ(c.closes, states->getCurrentState() != menu.get());
    if (!c.closes) {
      states->popState(false);
      frame();
    }
  }
}

TEST_F(PauseMenuTest, ThePopWaitsForTheEndOfTheHideAnimation) {
  GxActorUI::setPlayAnimationHook(&playKnown);
  pushMenu();
  updatesUntilShown();
  auto quit = pane("Option(Quit)");
  menu->onPaneCommand(0, quit.get());
  ASSERT_TRUE(pause()->isHiding());
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(menu.get(), states->getCurrentState());  // the animation repeats for ever
  GxAnim* out = pause()->getRootAnimation(TavWString("Out"));
  out->setRepeat(0.0f);
  out->setFrame(1.0f);  // past its last frame
  frame();  // the animation ends: the menu pops itself
  frame();
  EXPECT_NE(menu.get(), states->getCurrentState());
  EXPECT_FALSE(menu->isClosing());
  EXPECT_EQ(1, result);
}

TEST_F(PauseMenuTest, MissingControllersAreLoggedOnceAndTheMenuStillCloses) {
  struct Case {
    bool pause;
    bool popUp;
    const char* line;
  };
  const Case cases[] = {
      {false, true, "ZP: Unable to Find Pause Menu Controller"},
      {true, false, "ZP: Unable to Find PopUp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    assign(StatePauseMenu::kXmlFile, menuXml(c.pause, c.popUp));
    menu = std::make_unique<StatePauseMenu>(&result);
    result = StateGameBase::kNoRequest;
    AssertCapture asserts;
    pushMenu();
    for (int i = 0; i < 20; ++i) frame();
    auto quit = pane("Option(Quit)");
    menu->onPaneCommand(0, quit.get());
    frame();
    frame();
    EXPECT_NE(menu.get(), states->getCurrentState());
    EXPECT_EQ(1, result);
    EXPECT_FALSE(asserts.any());
    const std::string text = asserts.log().debugger() + asserts.log().stdOut();
    size_t count = 0;
    for (size_t at = text.find(c.line); at != std::string::npos; at = text.find(c.line, at + 1)) ++count;
    EXPECT_EQ(1u, count);
  }
}

TEST_F(PauseMenuTest, GameStateEscapeContinueSecondPushAndQuit) {
  menu.reset();
  push(new GameState());
  passStartup();
  auto* own = dynamic_cast<StatePauseMenu*>(game->getPauseMenu());
  ASSERT_NE(nullptr, own);
  ASSERT_NE(nullptr, game->getComLostBox());
  EXPECT_TRUE(game->getComLostBox()->isKeptByOwner());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    KeyboardManager::getInstance()->queueKeyEvent(KeyEvent(kKeyEscape, KeyEvent::Pressed, 0));
    frame();  // the keyboard hands the key over after the state's update
    frame();  // the request and the push
    frame();  // the push completes
    ASSERT_EQ(own, states->getCurrentState());
    EXPECT_TRUE(game->isPaused());
    GxUIBaseController* controller = own->findController(TavWString("Pause"));
    ASSERT_NE(nullptr, controller);
    int updates = 0;
    while (controller->isHidden() && updates < 50) {
      frame();
      ++updates;
    }
    EXPECT_EQ(11, updates);

    // An unknown choice leaves the game paused with the menu up.
    auto later = pane("Option(Later)");
    own->onPaneCommand(0, later.get());
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(own, states->getCurrentState());
    EXPECT_TRUE(game->isPaused());

    auto choice = pane("Option(Continue)");
    own->onPaneCommand(0, choice.get());
    frame();  // the menu pops itself
    frame();  // the game resumes
    frame();  // the game reads the choice
    EXPECT_EQ(game, states->getCurrentState());
    EXPECT_FALSE(game->isPaused());
    EXPECT_EQ(StateGameBase::kNoRequest, *game->getPauseMenuResultAddress());
  }

  KeyboardManager::getInstance()->queueKeyEvent(KeyEvent(kKeyEscape, KeyEvent::Pressed, 0));
  frame();
  frame();
  frame();
  ASSERT_EQ(own, states->getCurrentState());
  while (own->findController(TavWString("Pause"))->isHidden()) frame();
  auto quit = pane("Option(Quit)");
  own->onPaneCommand(0, quit.get());
  frame();  // the menu pops itself
  frame();  // the game resumes
  frame();  // the game reads the choice and pops itself for deletion
  frame();
  EXPECT_NE(game, states->getCurrentState());
  EXPECT_EQ(1, std::count(steps().begin(), steps().end(), "game.deleted"));
}
