// A screen whose state XML does not parse or has no UIManager is not built: the failure is logged
// naming the file, a message box names the file and the cause, and the shell is asked once to end
// the game with exit code 1. A state XML that is not there at all leaves the screen empty with a
// warning, as before (the intro without its own goes on to the menu).
#include <gtest/gtest.h>

#include "engine/kernel/ShellServices.h"
#include "game/framework/ScreenDataFailure.h"
#include "tests/game/framework/GameStateTestScreen.h"
#include "tests/support/LogCapture.h"

namespace {

int g_failedQuits = 0;
const ShellServices kFailShell = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, [] { ++g_failedQuits; }};

class ScreenDataFailureTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    CommandScreen::registerClass();
    clearScreenDataFailure();
    g_failedQuits = 0;
    installShellServices(&kFailShell);
  }
  void TearDown() override {
    installShellServices(nullptr);
    clearScreenDataFailure();
    FrameworkTest::TearDown();
  }
};

}  // namespace

TEST_F(ScreenDataFailureTest, AStateXmlThatCannotBuildTheScreenIsReportedAndEndsTheGameOnce) {
  {
    LogCapture log;
    CommandScreen screen;
    screen.setParameters(wide("missing"));
    screen.initState();
    EXPECT_NE(log.debugger().find("WARNING: State XML \"States/missing.xml\" is not there - Screen left empty"),
              std::string::npos);
    EXPECT_EQ(log.messageBoxes(), "");
    EXPECT_EQ(g_failedQuits, 0);
  }
  const std::string whole = stateXml("Whole", "<UILayer id=\"GameLayer\"><UIActor id=\"a\" position=\"1,2\"/></UILayer>"
                                              "<UILayer id=\"CursorLayer\"/>");
  m_data.write("States/whole.xml", whole);
  m_data.write("States/cut.xml", whole.substr(0, whole.size() / 2));
  m_data.write("States/other.xml", "<TAV><Other/></TAV>");
  loadStates();
  struct Case {
    const char* name;   // the screen's parameters: States/<name>.xml
    const char* cause;  // null: the screen is built
  } cases[] = {
      {"whole", nullptr},
      {"cut", "does not parse (Error reading Attributes. at row 1, column 68)"},
      {"other", "has no \"UIManager\" element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearScreenDataFailure();
    g_failedQuits = 0;
    LogCapture log;
    CommandScreen screen;
    screen.setParameters(wide(c.name));
    screen.initState();
    const std::string file = std::string("States/") + c.name + ".xml";
    if (!c.cause) {
      EXPECT_NE(screen.actor("GameLayer", "a"), nullptr);
      EXPECT_EQ(log.messageBoxes(), "");
      EXPECT_FALSE(wasScreenDataFailureReported());
      EXPECT_EQ(g_failedQuits, 0);
      continue;
    }
    // Nothing half built: no layer at all.
    EXPECT_EQ(screen.layer("GameLayer"), nullptr);
    EXPECT_NE(log.debugger().find("ERROR: The screen cannot be built: \"" + file + "\" " + c.cause), std::string::npos)
        << log.debugger();
    EXPECT_NE(log.messageBoxes().find("Can't show the screen\nThe game cannot show its next screen: the file \"" + file +
                                      "\" " + c.cause),
              std::string::npos)
        << log.messageBoxes();
    EXPECT_EQ(g_failedQuits, 1);
    // A second failure while the game winds down is logged, without a second box or request.
    log.clear();
    CommandScreen again;
    again.setParameters(wide(c.name));
    again.initState();
    EXPECT_NE(log.debugger().find("ERROR: The screen cannot be built"), std::string::npos);
    EXPECT_EQ(log.messageBoxes(), "");
    EXPECT_EQ(g_failedQuits, 1);
  }
}
