// The credits and the completion screen on state XMLs of their own: the page lists (the first
// page after the take-away of the empty one, the hold of a page without a pause and of the
// entries after the last pause, the restart), the entry heights, the text keys, the finish with
// the page turn, and the completion screen's opening time and event filter.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameUIManager.h"
#include "game/frontend/Credits.h"
#include "game/frontend/GameCompleteAnim.h"
#include "game/frontend/PageEffect.h"
#include "tests/game/framework/FrameworkTestSupport.h"

namespace {

const char* const kAnims =
    "<GxAnim2DAttribute>"
    "<Animation id=\"invisible\" maxFrame=\"1\"><KeyFrames key=\"0\" color=\"255,255,255,0\" colorMask=\"0,0,0,255\"/>"
    "<KeyFrames key=\"1\" color=\"255,255,255,0\" colorMask=\"0,0,0,255\"/></Animation>"
    "<Animation id=\"fadeIn\" maxFrame=\"6\"><KeyFrames key=\"0\" color=\"255,255,255,0\" colorMask=\"0,0,0,255\"/>"
    "<KeyFrames key=\"6\" color=\"255,255,255,255\" colorMask=\"0,0,0,255\"/></Animation>"
    "<Animation id=\"fadeOut\" maxFrame=\"6\"><KeyFrames key=\"0\" color=\"255,255,255,255\" colorMask=\"0,0,0,255\"/>"
    "<KeyFrames key=\"6\" color=\"255,255,255,0\" colorMask=\"0,0,0,255\"/>"
    "<AnimEvent id=\"out\" type=\"event\" frames=\"6\" params=\"fadedOut\"/></Animation>"
    "<Animation id=\"fadeBackOut\" maxFrame=\"6\"><KeyFrames key=\"0\" color=\"255,255,255,255\" colorMask=\"0,0,0,255\"/>"
    "<KeyFrames key=\"6\" color=\"255,255,255,0\" colorMask=\"0,0,0,255\"/>"
    "<AnimEvent id=\"out\" type=\"event\" frames=\"6\" params=\"bookBack\"/></Animation>"
    "</GxAnim2DAttribute>";

// The book, the page layers and the furniture the screens expect; header lines 30 high, normal
// ones 20, both areas from 100 to 500.
std::string creditsUI(const std::string& id, const std::string& more = "") {
  return "<UIManager id=\"" + id + "\">" + kAnims +
         "<UILayer id=\"GameLayer\" visible=\"true\">"
         "<UIActor id=\"bg\"/>"
         "<UIActor id=\"defaults\" visible=\"false\" left=\"250\" right=\"750\" top_lhs=\"100\" bottom_lhs=\"500\""
         " top_rhs=\"100\" bottom_rhs=\"500\" header-height=\"30\" normal-height=\"20\" bigskip=\"40\""
         " medskip=\"20\" tinyskip=\"4\" headerFont=\"H\" normalFont=\"N\" header-spacing=\"1\" normal-spacing=\"1\"/>"
         "<UIActor id=\"sectiontitle\" class=\"UIActorText\"/>"
         "<UIActor id=\"menuBtn_Exit\" outAnim=\"fadeBackOut\">"
         "<UIEventHandler event=\"bookBack\"><UICommand command=\"sendEvent\" param=\"flipBackward\"/></UIEventHandler>"
         "</UIActor>"
         "</UILayer>"
         "<UILayer id=\"CursorLayer\"/>"
         "<UILayer id=\"LeftLayer\"><UIActor id=\"eventSender\">"
         "<UIEventHandler event=\"fadedOut\"><UICommand command=\"sendEvent\" param=\"handleFadeOutLeft\"/></UIEventHandler>"
         "</UIActor></UILayer>"
         "<UILayer id=\"RightLayer\"><UIActor id=\"eventSender\">"
         "<UIEventHandler event=\"fadedOut\"><UICommand command=\"sendEvent\" param=\"handleFadeOutRight\"/></UIEventHandler>"
         "</UIActor></UILayer>" +
         more + "</UIManager>";
}

std::string creditsXml(const std::string& entries, const std::string& id = "Credits", const std::string& more = "") {
  return "<TAV><Credits>" + entries + "</Credits>" + creditsUI(id, more) + "</TAV>";
}

// The credits with a font of fixed measures: "A" is one line of 12; a text that names "three"
// wraps to three lines, one that names "two" to two.
class MeasuredCredits : public Credits {
protected:
  float measureTextHeight(UIActorText* text) override {
    const std::string shown = narrow(text->getText());
    if (shown.find("three") != std::string::npos) return 38.0f;
    if (shown.find("two") != std::string::npos) return 25.0f;
    return 12.0f;
  }
};

std::string textOf(UIActor* actor) {
  auto* text = dynamic_cast<UIActorText*>(actor);
  return text ? narrow(text->getText()) : std::string("-");
}

std::vector<std::string> textsOf(const TavArray<UIActor*>& actors) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < actors.size(); ++i) out.push_back(textOf(actors[i]));
  return out;
}

class CreditsTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    if (!FactoryManager::getInstance()->isRegistered(hashString("MeasuredCredits"))) {
      new ClassFactoryInstance<MeasuredCredits>(hashString("MeasuredCredits"));
    }
    listedGameManager();
    sm()->pushState(new TestScreen());
    frame();
  }

  Credits* pushCredits(const std::string& entries, const char* className = "MeasuredCredits") {
    m_data.write("States/Credits.xml", creditsXml(entries));
    loadStates();
    auto* credits = dynamic_cast<Credits*>(gm()->pushState(hashString(className), wide("belowstate"), TavWString()));
    for (int i = 0; i < 20 && sm()->getCurrentState() != credits; ++i) frame();
    EXPECT_EQ(sm()->getCurrentState(), credits);
    return credits;
  }

  // One frame, with the screen's layers updated as the graphics manager updates them in the game
  // (their actors' animations and animation events).
  void step(Credits* credits, uint32_t ms = 16) {
    frame(ms);
    if (sm()->getCurrentState() != credits) return;
    UIManager* ui = credits->getUIManager();
    for (const char* id : {"GameLayer", "LeftLayer", "RightLayer"}) {
      if (UILayer* layer = ui->getLayer(wide(id))) layer->update(static_cast<float>(ms) / 1000.0f);
    }
  }

  // Frames of dt seconds until the left page shows a new page (laid out and not being taken
  // away); false when none came within the limit.
  bool nextLeftPage(Credits* credits, float dt = 0.05f) {
    bool fading = false;
    for (int i = 0; i < 2000; ++i) {
      if (credits->isLeftFading()) fading = true;
      step(credits, static_cast<uint32_t>(dt * 1000.0f));
      if (credits->isLeftFading()) fading = true;
      if (fading && !credits->isLeftFading()) return true;
    }
    return false;
  }
};

TEST_F(CreditsTest, FirstPageComesAfterTheTakeAwayOfTheEmptyPage) {
  Credits* credits = pushCredits(
      "<leftcredit type=\"normal\" value=\"left one\"/><leftcredit type=\"pause\" value=\"3\"/>"
      "<rightcredit type=\"normal\" value=\"right one\"/><rightcredit type=\"pause\" value=\"2\"/>");
  ASSERT_NE(credits, nullptr);
  // Fade in first; then both empty pages are taken away before anything is laid out.
  while (credits->getScreenState() != 1) frame();
  EXPECT_TRUE(credits->getLeftActors().isEmpty());
  frame();
  EXPECT_TRUE(credits->isLeftFading());
  EXPECT_TRUE(credits->isRightFading());
  EXPECT_TRUE(credits->getLeftActors().isEmpty());
  EXPECT_TRUE(credits->getRightActors().isEmpty());
  ASSERT_TRUE(nextLeftPage(credits));
  EXPECT_EQ(textsOf(credits->getLeftActors()), std::vector<std::string>{"left one"});
  for (int i = 0; i < 100 && credits->isRightFading(); ++i) step(credits);
  EXPECT_EQ(textsOf(credits->getRightActors()), std::vector<std::string>{"right one"});
  // The pages went to their own layers under "credit" ids.
  EXPECT_EQ(credits->getLeftActors()[0]->getLayer(), credits->getLeftLayer());
  EXPECT_EQ(credits->getRightActors()[0]->getLayer(), credits->getRightLayer());
  EXPECT_EQ(narrow(credits->getLeftActors()[0]->getId()).rfind("credit", 0), 0u);
  // Held for the pause (3 s, less the frames since).
  EXPECT_GT(credits->getLeftTime(), 2.0f);
  EXPECT_LE(credits->getLeftTime(), 3.0f);
}

TEST_F(CreditsTest, ListWithoutPauseIsOnePageHeldOneSecondThenStartsOver) {
  Credits* credits = pushCredits(
      "<leftcredit type=\"header\" value=\"first\"/><leftcredit type=\"normal\" value=\"second\"/>"
      "<leftcredit type=\"bogus\" value=\"skipped\"/>");
  ASSERT_NE(credits, nullptr);
  ASSERT_TRUE(nextLeftPage(credits));
  EXPECT_EQ(textsOf(credits->getLeftActors()), (std::vector<std::string>{"first", "second"}));
  EXPECT_GT(credits->getLeftTime(), 0.5f);
  EXPECT_LE(credits->getLeftTime(), 1.0f);
  // The same page again, after about a second.
  int frames = 0;
  bool fading = false;
  for (; frames < 400; ++frames) {
    step(credits, 10);
    if (credits->isLeftFading()) fading = true;
    if (fading && !credits->isLeftFading()) break;
  }
  // About a second (100 frames of 10 ms) and the take-away later.
  EXPECT_LT(frames, 200);
  EXPECT_GE(frames, 80);
  EXPECT_EQ(textsOf(credits->getLeftActors()), (std::vector<std::string>{"first", "second"}));
  // An empty right list stays empty.
  EXPECT_TRUE(credits->getRightActors().isEmpty());
  EXPECT_FALSE(credits->isRightFading());
}

TEST_F(CreditsTest, EntriesAfterTheLastPauseAreHeldOneSecondBeforeTheRestart) {
  Credits* credits = pushCredits(
      "<leftcredit type=\"normal\" value=\"page one\"/><leftcredit type=\"pause\" value=\"2.5\"/>"
      "<leftcredit type=\"normal\" value=\"page two\"/>");
  ASSERT_NE(credits, nullptr);
  ASSERT_TRUE(nextLeftPage(credits));
  EXPECT_EQ(textsOf(credits->getLeftActors()), std::vector<std::string>{"page one"});
  EXPECT_GT(credits->getLeftTime(), 2.0f);
  ASSERT_TRUE(nextLeftPage(credits));
  EXPECT_EQ(textsOf(credits->getLeftActors()), std::vector<std::string>{"page two"});
  EXPECT_GT(credits->getLeftTime(), 0.5f);
  EXPECT_LE(credits->getLeftTime(), 1.0f);
  ASSERT_TRUE(nextLeftPage(credits));
  EXPECT_EQ(textsOf(credits->getLeftActors()), std::vector<std::string>{"page one"});
}

TEST_F(CreditsTest, EntryHeightsFollowTheWrappedLines) {
  struct Case {
    float box, line, kind, height;
  };
  const Case cases[] = {{38.0f, 12.0f, 30.0f, 95.0f},  // three lines
                        {12.0f, 12.0f, 20.0f, 25.0f},  // one
                        {5.0f, 12.0f, 20.0f, 25.0f},   // less than a line: still one
                        {40.0f, 0.0f, 30.0f, 35.0f},   // no line height measured (no font): one
                        {0.0f, -1.0f, 30.0f, 35.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Credits::entryHeight(c.box, c.line, c.kind), c.height) << c.box;
}

TEST_F(CreditsTest, PageStacksEntriesAndCentresThemInTheirArea) {
  Credits* credits = pushCredits(
      "<leftcredit type=\"header\" value=\"three lines of header\"/>"
      "<leftcredit type=\"vskip\"/><leftcredit type=\"vskip\" value=\"10\"/>"
      "<leftcredit type=\"image\" file=\"Credits/missing.png\"/>"
      "<leftcredit type=\"normal\" value=\"after\"/>"
      "<leftcredit type=\"normal\" side=\"other\" value=\"other side\"/>"
      "<leftcredit type=\"pause\" value=\"5\"/>");
  ASSERT_NE(credits, nullptr);
  ASSERT_TRUE(nextLeftPage(credits));
  // The picture that is no image is skipped; the other side comes first.
  const TavArray<UIActor*>& actors = credits->getLeftActors();
  ASSERT_EQ(textsOf(actors), (std::vector<std::string>{"other side", "three lines of header", "after"}));
  const TavVector2D header = actors[1]->getUIPosition();
  const TavVector2D after = actors[2]->getUIPosition();
  const TavVector2D other = actors[0]->getUIPosition();
  // Three header heights plus 5, then the two skips (5 by default, 10).
  EXPECT_FLOAT_EQ(after.y - header.y, 95.0f + 5.0f + 10.0f);
  EXPECT_FLOAT_EQ(header.x, 250.0f);
  EXPECT_FLOAT_EQ(other.x, 750.0f);
  // Own side: 135 used of an area of 400, so the page moves down by 132.5.
  EXPECT_FLOAT_EQ(header.y, 100.0f + (400.0f - 135.0f) / 2.0f);
  // Other side: one normal entry of 25 in the same area.
  EXPECT_FLOAT_EQ(other.y, 100.0f + (400.0f - 25.0f) / 2.0f);
}

TEST_F(CreditsTest, HashTextsAreKeysAndOthersAreLiteral) {
  Credits* credits = pushCredits(
      "<leftcredit type=\"normal\" value=\"#no_such_key\"/><leftcredit type=\"normal\" value=\"Plain words\"/>"
      "<leftcredit type=\"normal\" value=\"$kept\"/><leftcredit type=\"pause\" value=\"5\"/>");
  ASSERT_NE(credits, nullptr);
  ASSERT_TRUE(nextLeftPage(credits));
  EXPECT_EQ(textsOf(credits->getLeftActors()), (std::vector<std::string>{"#no_such_key#", "Plain words", "$kept"}));
}

TEST_F(CreditsTest, FinishTurnsThePageWithThePagesAndLeavesOnFlipBackward) {
  Credits* credits = pushCredits("<leftcredit type=\"normal\" value=\"shown\"/><leftcredit type=\"pause\" value=\"9\"/>");
  ASSERT_NE(credits, nullptr);
  ASSERT_TRUE(nextLeftPage(credits));
  // The reveal still runs: the finish takes its actors along.
  ASSERT_TRUE(credits->hasRunningEffects());
  UIEvent finished(wide("finishedReading"), TavWString());
  credits->onUIEvent(&finished);
  EXPECT_EQ(credits->getScreenState(), 7);
  EXPECT_GT(credits->getLeftTime(), 1000.0f);
  UILayer* left = credits->getLeftLayer();
  GxActor2D* shown = credits->getLeftActors()[0]->getGxActor2D();
  // One page turn runs, holding the page's text.
  EXPECT_NE(shown->getLayer(), left->getLayer2D());
  // The turn ends, gives the text back to its page, and the screen pops itself.
  for (int i = 0; i < 600 && sm()->getCurrentState() == credits; ++i) step(credits);
  EXPECT_NE(sm()->getCurrentState(), credits);
}

TEST_F(CreditsTest, FlipBackwardTwiceInOneFramePopsOnlyTheCredits) {
  State* beneath = sm()->getCurrentState();
  Credits* credits = pushCredits("");
  ASSERT_NE(credits, nullptr);
  UIEvent flip(wide("flipBackward"), TavWString());
  credits->onUIEvent(&flip);
  credits->onUIEvent(&flip);
  frames(4);
  EXPECT_EQ(sm()->getCurrentState(), beneath);
}

TEST_F(CreditsTest, RegisteredUnderItsName) {
  m_data.write("States/Credits.xml", creditsXml(""));
  loadStates();
  GameState* screen = gm()->pushState(hashString("Credits"), wide("belowstate"), TavWString());
  EXPECT_NE(dynamic_cast<Credits*>(screen), nullptr);
  EXPECT_EQ(std::string(screen->getClassName()), "Credits");
  frames(4);
}

// The completion screen

const char* const kProgress =
    "<UILayer id=\"ProgressScreenLayer\" visible=\"false\">"
    "<UIActor id=\"title\" class=\"UIActorText\"/>"
    "<UIActor id=\"show7\" class=\"UIActorText\" covered=\"true\"/><UIActor id=\"show3\" class=\"UIActorText\"/>"
    "</UILayer>"
    "<UILayer id=\"ItemBlotchAway\"><UIActor id=\"cover\" class=\"UIActorText\" scale=\"4,2\"/></UILayer>";

class GameCompleteAnimTest : public CreditsTest {
protected:
  GameCompleteAnim* pushComplete() {
    m_data.write("States/Part1GameCompleteAnim.xml",
                 creditsXml("<leftcredit type=\"normal\" value=\"roll\"/><leftcredit type=\"pause\" value=\"9\"/>",
                            "GameCompleteAnim", kProgress));
    loadStates();
    auto* screen =
        dynamic_cast<GameCompleteAnim*>(gm()->pushState(hashString("GameCompleteAnim"), wide("belowstate"), TavWString()));
    for (int i = 0; i < 20 && sm()->getCurrentState() != screen; ++i) frame();
    EXPECT_EQ(sm()->getCurrentState(), screen);
    return screen;
  }
};

TEST_F(GameCompleteAnimTest, ProgressScreenFirstThenTheCreditsOnceItIsRemoved) {
  GameCompleteAnim* screen = pushComplete();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->isProgressScreenShown());
  frames(6, 10);  // 0.05 s and more
  EXPECT_TRUE(screen->isProgressScreenShown());
  // The credits do not start while the progress screen shows, even after the items lit up.
  frames(70, 100);
  EXPECT_LE(screen->getOpeningTime(), 0.0f);
  EXPECT_EQ(screen->getScreenState(), 0);
  EXPECT_TRUE(screen->getLeftActors().isEmpty());
  UILayer* progress = screen->getUIManager()->getLayer(wide("ProgressScreenLayer"));
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->findActor(wide("show7"))->getBlendMode(), 1);
  // Dismissed: the credits roll.
  UIEvent remove(wide("removePopup"), TavWString());
  screen->onUIEvent(&remove);
  EXPECT_FALSE(screen->isProgressScreenShown());
  ASSERT_TRUE(nextLeftPage(screen));
  EXPECT_EQ(textsOf(screen->getLeftActors()), std::vector<std::string>{"roll"});
}

TEST_F(GameCompleteAnimTest, TapsAreDroppedAndOnlyItsOwnFadeOutPopupPasses) {
  GameCompleteAnim* screen = pushComplete();
  ASSERT_NE(screen, nullptr);
  frames(6, 10);
  ASSERT_TRUE(screen->isProgressScreenShown());
  UILayer* progress = screen->getUIManager()->getLayer(wide("ProgressScreenLayer"));
  UIActor* item = progress->findActor(wide("show3"));
  // Taps and presses (aimed at the book's exit, which would finish the credits) are dropped.
  for (const char* name : {"stylusTap", "stylusDown"}) {
    UIEvent tap(wide(name), wide("menuBtn_Exit"));
    screen->onUIEvent(&tap);
  }
  EXPECT_EQ(screen->getScreenState(), 0);
  // "fadeOutPopup" from anyone else leaves the popup alone; from the screen itself it fades it
  // (the fade disables the items and gives them the "fadeOut" animation).
  const auto animName = [item] { return item->getAnim() ? narrow(item->getAnim()->getName()) : std::string(); };
  const std::string before = animName();
  const bool enabledBefore = item->isEnabled();
  ASSERT_NE(before, "fadeOut");
  UIEvent other(wide("fadeOutPopup"), wide("show3"));
  screen->onUIEvent(&other);
  EXPECT_EQ(animName(), before);
  EXPECT_EQ(item->isEnabled(), enabledBefore);
  UIEvent own(wide("fadeOutPopup"), wide("GameCompleteAnim"));
  screen->onUIEvent(&own);
  EXPECT_EQ(animName(), "fadeOut");
  EXPECT_FALSE(item->isEnabled());
  EXPECT_TRUE(screen->isProgressScreenShown());
}

// The opening in layers that never show through one another: the progress screen fades in with
// the book below out of sight, the cover only once the screen is opaque, the covered pieces only
// once the cover is (which keeps its size as it fades); the book is back as the screen fades
// out.
TEST_F(GameCompleteAnimTest, TheOpeningFadesItsLayersInOneAfterAnother) {
  GameCompleteAnim* screen = pushComplete();
  ASSERT_NE(screen, nullptr);
  UIManager* ui = screen->getUIManager();
  UILayer* book = ui->getLayer(wide("GameLayer"));
  ASSERT_NE(book, nullptr);
  // The screen comes in with the credits' book out of sight: the progress screen is what it
  // shows first.
  EXPECT_FALSE(screen->isProgressScreenShown());
  EXPECT_FALSE(book->isVisible()) << "the book shows before the progress screen";
  for (int i = 0; i < 20 && !screen->isProgressScreenShown(); ++i) {
    frame(10);
    EXPECT_FALSE(book->isVisible()) << "frame " << i;
  }
  ASSERT_TRUE(screen->isProgressScreenShown());
  UILayer* progress = ui->getLayer(wide("ProgressScreenLayer"));
  UILayer* cover = ui->getLayer(wide("ItemBlotchAway"));
  ASSERT_TRUE(book && progress && cover);
  UIActor* title = progress->findActor(wide("title"));
  UIActor* covered = progress->findActor(wide("show7"));
  UIActor* plate = cover->findActor(wide("cover"));
  EXPECT_FALSE(book->isVisible());
  EXPECT_TRUE(progress->isVisible());
  EXPECT_TRUE(title->isVisible());
  std::vector<int> stages;
  for (int i = 0; i < 200 && screen->getCoverStage() != GameCompleteAnim::kCoverOpaque; ++i) {
    frame(16);
    progress->update(0.016f);
    cover->update(0.016f);
    const int stage = screen->getCoverStage();
    if (stages.empty() || stages.back() != stage) {
      stages.push_back(stage);
      if (stage == GameCompleteAnim::kCoverFadingIn) {
        EXPECT_EQ(title->getColor().a, 255) << "the screen is opaque";
      }
      if (stage == GameCompleteAnim::kCoverOpaque) {
        EXPECT_EQ(plate->getColor().a, 255) << "the cover is opaque";
      }
    }
    if (stage == GameCompleteAnim::kCoverWaitsForScreen) {
      EXPECT_FALSE(cover->isVisible() || cover->isActive()) << "the cover shows before the screen is opaque";
    }
    EXPECT_EQ(covered->isVisible(), stage == GameCompleteAnim::kCoverOpaque) << "frame " << i;
    EXPECT_EQ(plate->getScale().x, 4.0f) << "the stretched cover keeps its size";
    EXPECT_FALSE(book->isVisible());
  }
  EXPECT_EQ(stages, (std::vector<int>{GameCompleteAnim::kCoverWaitsForScreen, GameCompleteAnim::kCoverFadingIn,
                                      GameCompleteAnim::kCoverOpaque}));
  EXPECT_TRUE(cover->isVisible());
  EXPECT_GT(screen->getOpeningTime(), 0.0f) << "all of it long before the items light up";
  // Dismissed: the book shows again below the fading screen.
  UIEvent own(wide("fadeOutPopup"), wide("GameCompleteAnim"));
  screen->onUIEvent(&own);
  EXPECT_TRUE(book->isVisible());
}

TEST_F(GameCompleteAnimTest, InitStateResetsTheOpeningTime) {
  GameCompleteAnim* screen = pushComplete();
  ASSERT_NE(screen, nullptr);
  frames(10, 50);
  EXPECT_LT(screen->getOpeningTime(), 6.0f);
  screen->initState();
  EXPECT_FLOAT_EQ(screen->getOpeningTime(), 6.0f);
}

}  // namespace
