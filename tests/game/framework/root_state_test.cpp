// The root state: its creation applies the stored options and starts the common module once;
// completing its push creates the GameManager and brings up the intro above it.
#include <gtest/gtest.h>

#include "engine/files/CommonModule.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/ProfileFile.h"
#include "game/framework/RootState.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// The shell callbacks below are lambdas without captures, so they can record only into a variable
// of static life. It outlives a test: a test that compares it must start from an empty list.
std::vector<std::string> s_shell;
int s_classRegistrations = 0;

// The initialisers are positional, so each lambda has to stay in the place of the service it
// stands in for.
const ShellServices kRecordingShell{
    [](bool full) { s_shell.push_back(full ? "fullscreen" : "windowed"); },
    []() { return false; },
    []() { return false; },
    [](float x) {
      // std::to_string gives six decimals, and four characters are kept: 0.5 becomes "0.50", while
      // -1 becomes "-1.0" because the sign takes one place.
      s_shell.push_back("gamma " + std::to_string(x).substr(0, 4));
      return true;
    },
    [](const char*) {},
    []() {},
    nullptr,
};

class RootStateTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    s_shell.clear();
    installShellServices(&kRecordingShell);
  }
  // Unhooks the shell and the class hooks before the base fixture goes down, so that nothing
  // installed here reaches a later test.
  void TearDown() override {
    installShellServices(nullptr);
    setCommonModuleClassHooks(nullptr, nullptr);
    FrameworkTest::TearDown();
  }
  // Puts a sealed profile where the game looks for it. The seal covers the text alone and follows
  // it directly, without a terminator. The manager is destroyed last, so that the next one made
  // reads this file instead of keeping earlier values.
  void writeProfile(const std::string& text) {
    char seal[TavMD5::kHexSize];
    computeProfileSeal(text.data(), text.size(), seal);
    m_user.write("WendrickVN.per", text + std::string(seal, kProfileSealSize));
    ProfileManager::destroyInstance();
  }
};

}  // namespace

TEST_F(RootStateTest, CreationAppliesTheStoredGammaAndDisplayMode) {
  struct Case {
    const char* profile;
    std::vector<std::string> expected;
  };
  // The stored gamma runs from 0 to 1 and reaches the shell as 2 * g - 1: 0.75 gives 0.50 and 0
  // gives -1.0. Fullscreen needs a value above 0.5, so exactly 0.5 stays windowed. The lists also
  // fix the order: display mode first, then gamma.
  const Case cases[] = {
      {"{\"fullscreen\":0.5,\"gamma\":0.75}", {"windowed", "gamma 0.50"}},
      {"{\"fullscreen\":1,\"gamma\":0}", {"fullscreen", "gamma -1.0"}},
      {"{\"fullscreen\":0.51,\"gamma\":1}", {"fullscreen", "gamma 1.00"}},
  };
  for (const Case& c : cases) {
    writeProfile(c.profile);
    s_shell.clear();
    RootState* root = RootState::create();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(ProfileManager::isProfileLoaded()) << c.profile;
    EXPECT_EQ(s_shell, c.expected) << c.profile;
    // This root was never pushed, so the test still owns it.
    delete root;
  }
}

TEST_F(RootStateTest, OnlyTheFirstCreationStartsTheCommonModule) {
  setCommonModuleClassHooks([]() { ++s_classRegistrations; }, []() {});
  // The started state belongs to the process, not to a root: an earlier test may have started the
  // module already. Then no registration is expected here, otherwise exactly one for the two
  // creations.
  const bool startedBefore = RootState::isCommonModuleStarted();
  s_classRegistrations = 0;
  delete RootState::create();
  delete RootState::create();
  EXPECT_TRUE(RootState::isCommonModuleStarted());
  EXPECT_EQ(s_classRegistrations, startedBefore ? 0 : 1);
}

TEST_F(RootStateTest, ItsPushBringsUpTheGameManagerAndTheIntroAboveIt) {
  writeState("IntroScreen", "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>");
  LogCapture log;
  RootState* root = RootState::create();
  // Creating the root is not enough to bring in the manager; that waits for the push to complete.
  EXPECT_FALSE(EventManager::getInstance()->containsManager(GameManager::peekInstance()));
  sm()->pushState(root);
  frame();  // the push completes: the GameManager comes and queues the intro
  EXPECT_EQ(sm()->getCurrentState(), root);
  GameManager* manager = GameManager::peekInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(EventManager::getInstance()->containsManager(manager));
  // The intro still waits in the manager's own queue, which is why the root was the current state
  // just above.
  EXPECT_EQ(manager->getQueuedStateCount(), 1u);
  frames(2);  // handed over, then the intro's push completes
  ASSERT_EQ(sm()->getStateCount(), 2u);
  GameState* intro = dynamic_cast<GameState*>(sm()->getCurrentState());
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->getClassID(), hashString("IntroScreen"));
  EXPECT_STREQ(intro->getClassName(), "IntroScreen");
  // The root does carry this name, as the next check shows, but the manager's lookup does not find
  // it.
  EXPECT_EQ(manager->findNamedState(wide("rootstate")), nullptr);
  EXPECT_EQ(narrow(root->getName()), "rootstate");
  // The root stays beneath; nothing pops it.
  manager->popStates(1);
  frames(2);
  EXPECT_EQ(sm()->getStateCount(), 1u);
  EXPECT_EQ(sm()->getCurrentState(), root);
  // With the root alone on the stack the request is dropped at once, not left pending for a later
  // frame.
  manager->popStates(1);
  EXPECT_EQ(manager->getPendingPopCount(), 0);
}

TEST_F(RootStateTest, TheSixteenScreensAreRegisteredWithTheGameManagerAndGoWithIt) {
  const char* names[] = {"MainMenu",   "SceneMenu",        "StoryBook", "Journal",    "Credits",
                         "IntroScreen", "ShowScreen",      "ResultScreen", "StoryBoard", "GameCompleteAnim",
                         "MainGame",   "PuzzleGame",       "DifferenceGame", "MemoryGame", "ThoughtLiberationGame",
                         "WordSearchGame"};
  FactoryManager* factories = FactoryManager::getInstance();
  // Making the manager is what registers the screens; destroying it below takes the registrations
  // away again.
  gm();
  for (const char* name : names) EXPECT_TRUE(factories->isRegistered(hashString(name))) << name;
  GameManager::destroyInstance();
  for (const char* name : names) EXPECT_FALSE(factories->isRegistered(hashString(name))) << name;
}

TEST_F(RootStateTest, EachNameMakesItsOwnScreenClassAndNoShowcaseComesWithTheGame) {
  const char* names[] = {"MainMenu",   "SceneMenu",        "StoryBook", "Journal",    "Credits",
                         "IntroScreen", "ShowScreen",      "ResultScreen", "StoryBoard", "GameCompleteAnim",
                         "MainGame",   "PuzzleGame",       "DifferenceGame", "MemoryGame", "ThoughtLiberationGame",
                         "WordSearchGame"};
  gm();
  FactoryManager* factories = FactoryManager::getInstance();
  for (const char* name : names) {
    // The factory hands over a new object, which the loop deletes after checking its class.
    TavObject* made = factories->create(hashString(name));
    GameState* screen = dynamic_cast<GameState*>(made);
    ASSERT_NE(screen, nullptr) << name;
    EXPECT_STREQ(screen->getClassName(), name);
    delete made;
  }
  // The engine's showcase is a program of its own.
  EXPECT_FALSE(factories->isRegistered(hashString("SampleShowcase")));
  // A screen asked for by an XML path is made as the general ShowScreen, which keeps that path.
  GameState* show = gm()->showScreen(wide("States/PauseScreen.xml"), wide("belowstate"));
  ASSERT_NE(show, nullptr);
  EXPECT_STREQ(show->getClassName(), "ShowScreen");
  EXPECT_EQ(narrow(show->getXmlPath()), "States/PauseScreen.xml");
}
