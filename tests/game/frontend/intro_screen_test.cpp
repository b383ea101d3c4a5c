// The intro: its packages and language folder, the splash pictures with their fades, the wait for
// its UI, the preloading and the main menu pushed over it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/threads/TavThread.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/kernel/ShellServices.h"
#include "game/frontend/IntroScreen.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"

namespace {

std::string sourceFile(const std::string& relative) {
  std::ifstream in(std::string(TAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

const char* kXml = "<TAV/>";

// The GL fixture's window, opened through its own entry points.
struct IntroWindow : GLFixture {
  using GLFixture::SetUp;
  void TestBody() override {}
};

class IntroScreenTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    writeState("IntroScreen", "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>");
    m_data.write("Loc/US/txtUI/texts.xml", kXml);
    m_data.write("Loc/FR/txtUI/texts.xml", kXml);
    m_data.write("IntroScreens/intro.xml", kXml);
    m_data.write("LoadingClock/clock.xml", kXml);
    m_data.write("Sound/sound.xml", kXml);
    m_data.write("Effects/common/fx.xml", kXml);
    m_data.write("Movies/Common/movies.xml", kXml);
    m_data.write("Books/Story/book.xml", kXml);
    listedGameManager();
    sm()->pushState(new TestScreen());  // the bottom screen
    frame();
    takeLog();
  }
  void TearDown() override {
    ResourceManager::getInstance()->setLanguagePath(TavWString());
    IntroScreen::setStoryBookPrelayout(nullptr);
    FrameworkTest::TearDown();
  }
  // Splash pictures (the sample's first, 640 by 320) under those numbers, with the window and
  // graphics that show them.
  void withSplashes(std::initializer_list<int> numbers) {
    IntroWindow window;
    window.SetUp();
    recordMainThreadId();
    if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
    GraphicsManager::getInstance()->initGraphics();
    for (int n : numbers) {
      m_data.write("branding/splash" + std::to_string(n) + ".png", sourceFile("data/branding/splash1.png"));
    }
  }
  // Pushes the intro and lets its push complete: its resources are loaded, no update has run.
  IntroScreen* pushIntro() {
    auto* intro = dynamic_cast<IntroScreen*>(gm()->pushState(hashString("IntroScreen"), wide("belowstate"), TavWString()));
    EXPECT_NE(intro, nullptr);
    frames(2);
    EXPECT_EQ(sm()->getCurrentState(), intro);
    return intro;
  }
  static int brightness(IntroScreen* intro) {
    GxActor2DSprite* sprite = intro->getSplashSprite();
    return sprite ? sprite->getColor().r : -1;
  }
  static uint32_t levelOf(const char* resID) {
    ResourceManager::Node* node = ResourceManager::getInstance()->findResource(wide(resID));
    return node ? node->value->getLevel() : 9999;
  }
  static void raise(GameState* state, const char* name) {
    UIEvent event(wide(name), wide("title"));
    state->onUIEvent(&event);
  }
};

}  // namespace

TEST_F(IntroScreenTest, TheSplashBrightnessFadesInAndOutOverHalfASecond) {
  struct Case {
    float timeLeft;
    int value;
  };
  const Case cases[] = {{3.0f, 0},    {2.75f, 127}, {2.51f, 249}, {2.5f, 255}, {1.5f, 255}, {0.5f, 255},
                        {0.49f, 249}, {0.25f, 127}, {0.0f, 0},    {-1.0f, 0},  {4.0f, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(IntroScreen::splashBrightness(c.timeLeft), c.value) << c.timeLeft;
  }
}

TEST_F(IntroScreenTest, ItsPushLoadsThePackagesAtTheirLevelsInTheProfilesLanguage) {
  ProfileManager::getInstance()->setLanguage(wide("FR"));
  ResourceManager* resources = ResourceManager::getInstance();
  IntroScreen* intro = pushIntro();
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(narrow(resources->getLanguagePath()), "Loc/FR/");
  const uint32_t own = levelOf("LoadingClock/clock.xml");
  EXPECT_NE(own, 9999u);
  EXPECT_EQ(levelOf("txtUI/texts.xml"), 0u);
  EXPECT_EQ(levelOf("IntroScreens/intro.xml"), IntroScreen::kIntroLevel);
  EXPECT_EQ(levelOf("States/IntroScreen.xml"), own);
  EXPECT_EQ(levelOf("Sound/sound.xml"), own);
  EXPECT_EQ(resources->getResourceLevel(), own);
  // The later packages are not loaded yet.
  EXPECT_EQ(levelOf("Effects/common/fx.xml"), 9999u);
}

TEST_F(IntroScreenTest, AHostileLanguageFallsBackToTheDefaultFolder) {
  for (const char* language : {"../x", "/etc", "US/x", "DE"}) {
    SCOPED_TRACE(language);
    ProfileManager::getInstance()->setLanguage(wide(language));
    LogCapture log;
    IntroScreen* intro = pushIntro();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(narrow(ResourceManager::getInstance()->getLanguagePath()), "Loc/US/");
    EXPECT_TRUE(log.contains("is not one of the shipped languages"));
    gm()->popStates(1);
    frames(2);
  }
}

TEST_F(IntroScreenTest, SplashesAreNumberedFromOneAndStopAtTheFirstMissingNumber) {
  withSplashes({1, 3});
  IntroScreen* intro = pushIntro();
  ASSERT_NE(intro, nullptr);
  frame();  // the first update only starts the sequence
  EXPECT_EQ(intro->getIntroState(), 1);
  EXPECT_EQ(intro->getSplashSprite(), nullptr);
  frame();
  ASSERT_NE(intro->getSplashSprite(), nullptr);
  EXPECT_EQ(intro->getSplashIndex(), 0);
  EXPECT_FLOAT_EQ(intro->getSplashTime(), 3.0f);
  EXPECT_EQ(brightness(intro), 0);
  // Centred on the logical screen (the picture is 640 by 320).
  EXPECT_EQ(intro->getSplashSprite()->getPosition().x, 192.0f);
  EXPECT_EQ(intro->getSplashSprite()->getPosition().y, 224.0f);
  frame(250);
  EXPECT_EQ(brightness(intro), 127);
  frame(250);  // 2.5 s left: full
  EXPECT_EQ(brightness(intro), 255);
  frame(2000);  // 0.5 s left: still full
  EXPECT_EQ(brightness(intro), 255);
  frame(250);
  EXPECT_EQ(brightness(intro), 127);
  frame(250);
  EXPECT_EQ(brightness(intro), 0);
  EXPECT_EQ(intro->getIntroState(), 1);
  frame();  // "splash2.png" is missing: the intro's UI comes
  EXPECT_EQ(intro->getIntroState(), 2);
  EXPECT_EQ(intro->getSplashIndex(), 1);
  EXPECT_EQ(intro->getSplashSprite(), nullptr);
  EXPECT_EQ(intro->getSplashLayer(), nullptr);
  ASSERT_NE(intro->getGameLayer(), nullptr);
  EXPECT_EQ(narrow(intro->getName()), "IntroScreen");
}

TEST_F(IntroScreenTest, AFrameLongerThanTheTimeLeftEndsTheSplashAtBlack) {
  withSplashes({1, 2});
  IntroScreen* intro = pushIntro();
  ASSERT_NE(intro, nullptr);
  frames(2);
  ASSERT_EQ(intro->getSplashIndex(), 0);
  frame(2750);
  EXPECT_EQ(brightness(intro), 127);
  frame(1000);
  EXPECT_EQ(intro->getSplashTime(), 0.0f);
  EXPECT_EQ(brightness(intro), 0);
  frame();  // the next splash replaces it
  EXPECT_EQ(intro->getSplashIndex(), 1);
  EXPECT_EQ(brightness(intro), 0);
}

TEST_F(IntroScreenTest, WithoutSplashesTheUIWaitsForFadingCompleteThenTheMenuComesOverTheIntro) {
  int prelayouts = 0;
  static int* s_prelayouts = nullptr;
  s_prelayouts = &prelayouts;
  IntroScreen::setStoryBookPrelayout([]() { ++*s_prelayouts; });
  IntroScreen* intro = pushIntro();
  ASSERT_NE(intro, nullptr);
  frames(2);
  EXPECT_EQ(intro->getIntroState(), 2);
  frames(10);
  EXPECT_EQ(intro->getIntroState(), 2);  // waits
  raise(intro, "fadingComplete");
  EXPECT_EQ(intro->getIntroState(), 3);
  frame();  // preloading, all in one frame
  EXPECT_EQ(intro->getIntroState(), 4);
  EXPECT_EQ(prelayouts, 1);
  EXPECT_NE(levelOf("Effects/common/fx.xml"), 9999u);
  EXPECT_EQ(levelOf("Movies/Common/movies.xml"), IntroScreen::kIntroLevel);
  EXPECT_NE(levelOf("Books/Story/book.xml"), 9999u);
  frames(4);
  EXPECT_EQ(intro->getIntroState(), 5);
  const TavArray<State*>& stack = sm()->getStateStack();
  ASSERT_EQ(stack.size(), 3u);
  EXPECT_EQ(stack[1], intro);
  EXPECT_EQ(stack[2]->getClassID(), hashString("MainMenu"));
  // Nothing of the intro's game layer is left to draw under the menu; a late event changes nothing.
  EXPECT_EQ(intro->getGameLayer(), nullptr);
  raise(intro, "fadingComplete");
  EXPECT_EQ(intro->getIntroState(), 5);
  frames(3);
  EXPECT_EQ(sm()->getStateStack().size(), 3u);
  EXPECT_EQ(prelayouts, 1);
}

TEST_F(IntroScreenTest, AnIntroWithoutItsUIGoesOnToTheMenu) {
  m_data.write("States/IntroScreen.xml", "<TAV/>");
  LogCapture log;
  IntroScreen* intro = pushIntro();
  ASSERT_NE(intro, nullptr);
  frames(6);
  EXPECT_EQ(intro->getIntroState(), 5);
  EXPECT_TRUE(log.contains("The intro has no game layer"));
  EXPECT_EQ(sm()->getCurrentState()->getClassID(), hashString("MainMenu"));
}

namespace {
int s_refreshes = 0;
int s_quitAt = 0;
int s_prelayouts = 0;
}  // namespace

// The preload holds one frame: between its steps it refreshes the loading screen (the shell's
// hook pumps the window's events there), and once the game is ending (a close or SIGTERM seen
// by that pump) it skips what is left and hands over as usual. quitAtRefresh: the refresh that
// sees the game ending (0: none does).
TEST_F(IntroScreenTest, ThePreloadRefreshesBetweenItsStepsAndStopsWhenTheGameIsEnding) {
  struct Case {
    int quitAtRefresh;
    bool effectsLoaded, booksLoaded, prelayout;
  } cases[] = {{0, true, true, true}, {1, false, false, false}, {3, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quitAtRefresh);
    // Each case from a fresh intro over the bottom screen.
    while (sm()->getStateStack().size() > 1) {
      sm()->popState(true);
      frame();
    }
    ResourceManager::getInstance()->unloadResourceLevel(1, false);
    s_refreshes = 0;
    s_quitAt = c.quitAtRefresh;
    s_prelayouts = 0;
    IntroScreen::setStoryBookPrelayout([]() { ++s_prelayouts; });
    IntroScreen* intro = pushIntro();
    ASSERT_NE(intro, nullptr);
    frames(2);
    ASSERT_EQ(intro->getIntroState(), 2);
    ResourceManager::setLoadingFrameHook([]() {
      if (++s_refreshes == s_quitAt) setQuitPending(true);
    });
    LogCapture log;
    raise(intro, "fadingComplete");
    frame();  // the preload
    ResourceManager::setLoadingFrameHook(nullptr);
    const bool ending = isQuitPending();
    setQuitPending(false);
    EXPECT_EQ(intro->getIntroState(), 4);
    EXPECT_EQ(levelOf("Effects/common/fx.xml") != 9999u, c.effectsLoaded);
    EXPECT_EQ(levelOf("Books/Story/book.xml") != 9999u, c.booksLoaded);
    EXPECT_EQ(s_prelayouts == 1, c.prelayout);
    EXPECT_EQ(log.contains("the rest of the preload is skipped"), ending);
    if (c.quitAtRefresh) {
      EXPECT_TRUE(ending);
      EXPECT_EQ(s_refreshes, c.quitAtRefresh);  // nothing refreshed after the stop
    } else {
      // One refresh before each package, the lay-out and each of the 19 fonts, one after them.
      EXPECT_GE(s_refreshes, 3 + 1 + 1 + 1 + 19 + 1);
    }
  }
}
