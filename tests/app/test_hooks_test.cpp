// The screen file's text (TAV_TEST_SCREEN_FILE): what the current game screen shows.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "app/TestHooks.h"
#include "engine/ui/UICommand.h"
#include "platform/EndSignals.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/ScopedEnv.h"

namespace {

class TestHooksScreenTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    GraphicsManager::getInstance();
    writeState("Popup",
               "<UILayer id=\"GameLayer\" visible=\"true\"><UIActor id=\"plate\" position=\"10,20\"/></UILayer>"
               "<UILayer id=\"Popup\" visible=\"false\"><UIActor id=\"ok\" position=\"30,40\"/></UILayer>");
    loadStates();
  }
  static void command(TestScreen* screen, const char* name, const char* param) {
    UICommand c(wide(name), TavWString(), param);
    screen->onUICommand(&c);
  }
};

TEST_F(TestHooksScreenTest, ALayerTakenOffTheGraphicsListsIsNotListedThoughItKeepsItsVisibleFlag) {
  EXPECT_EQ(describeTestScreen(), "screen none\n");
  listedGameManager();
  TestScreen* screen = push("Popup");
  ASSERT_NE(screen, nullptr);
  frames(2);
  ASSERT_EQ(current(), screen);
  std::string text = describeTestScreen();
  EXPECT_EQ(text.rfind("screen TestScreen\n", 0), 0u) << text;
  EXPECT_NE(text.find("actor GameLayer plate 10 20 "), std::string::npos) << text;
  EXPECT_EQ(text.find(" ok "), std::string::npos) << text;

  // Shown over the game layer, as a popup is.
  command(screen, "insertLayer", "Popup");
  command(screen, "enableLayer", "Popup");
  ASSERT_TRUE(screen->layer("Popup")->isVisible());
  text = describeTestScreen();
  EXPECT_NE(text.find("actor Popup ok 30 40 "), std::string::npos) << text;

  // Removed (as after its fade-out): off the graphics lists, its own flag still says visible.
  command(screen, "removeLayer", "Popup");
  ASSERT_TRUE(screen->layer("Popup")->isVisible());
  const TavList<GxLayer*>& drawn = GraphicsManager::getInstance()->getActiveLayers();
  EXPECT_EQ(drawn.find(screen->layer("Popup")), drawn.end());
  text = describeTestScreen();
  EXPECT_EQ(text.find(" ok "), std::string::npos) << text;
  EXPECT_NE(text.find("actor GameLayer plate 10 20 "), std::string::npos) << text;
}

}  // namespace

// TAV_TEST_SIGNAL_AT raises its signal once, at the step it names and at no other; a signal the
// game does not end on is never raised.
TEST(TestHooksSignalAt, TheSignalIsRaisedOnceAtTheStepNamed) {
  struct Case {
    const char* fault;
    const char* at;
    int raised;  // the signal noted at "after-window", 0 for none
  } cases[] = {
      {"the step's signal is not raised", "after-window:TERM", SIGTERM},
      {"Ctrl-C's name is not read", "after-window:INT", SIGINT},
      {"a hang-up's name is not read", "after-window:HUP", SIGHUP},
      {"another step's signal is raised here", "before-folders:TERM", 0},
      {"a signal the game does not end on is raised", "after-window:KILL", 0},
  };
  platformCatchEndSignals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    {
      ScopedEnv at("TAV_TEST_SIGNAL_AT", c.at);
      installTestHooksFromEnvironment();
    }
    startStepTestHook("before-first-frame");
    EXPECT_EQ(platformTakeEndSignal(), 0) << "raised at a step it does not name";
    startStepTestHook("after-window");
    EXPECT_EQ(platformTakeEndSignal(), c.raised);
    startStepTestHook("after-window");
    EXPECT_EQ(platformTakeEndSignal(), 0) << "raised twice";
    ScopedEnv off("TAV_TEST_SIGNAL_AT", "");
    installTestHooksFromEnvironment();
  }
  platformReleaseEndSignals();
}
