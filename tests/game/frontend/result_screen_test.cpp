// The result screen over a scene (title and body texts, continue, retry, back to the main menu)
// and the generic popup built from the XML path of its push.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/UIActorText.h"
#include "engine/ui/UICommand.h"
#include "game/framework/BackHook.h"
#include "game/frontend/ResultScreen.h"
#include "game/frontend/ShowScreen.h"
#include "tests/game/framework/FrameworkTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// The layers of the screens that lie beneath the result; they hold no actors, because the tests
// look only at whether a layer is visible.
const char* kPlainLayers = "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>";
// Both texts are UIActorText actors in GameLayer, which is where textKey() searches for them by
// id.
const char* kResultLayers =
    "<UILayer id=\"GameLayer\"><UIActor id=\"title\" class=\"UIActorText\"/>"
    "<UIActor id=\"body\" class=\"UIActorText\"/></UILayer>"
    "<UILayer id=\"CursorLayer\"/><UILayer id=\"LoadingLayer\"/>";

// Kept at namespace scope so that the callback given to setMainMenuReturn(), a lambda without
// captures, can count its calls. It outlives a test, so SetUp() sets it back to 0.
int s_mainMenuReturns = 0;

// Every test starts on the same stack: the bottom screen at index 0, "menu" at 1 and "scene" at 2.
// A result or popup pushed by a test therefore sits at index 3 and makes the depth 4, which the
// depths and indexes in the tests rely on.
class ResultScreenTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    writeState("menu", kPlainLayers);
    writeState("scene", kPlainLayers);
    writeState("Result", kResultLayers);
    writeState("NoTexts", "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>");
    writeState("Popup", "<UILayer id=\"GameLayer\"><UIActor id=\"yes\"/></UILayer>");
    writeState("Values",
               "<UILayer id=\"GameLayer\"><UIActor id=\"said\" class=\"UIActorText\" text=\"${saveResult}\"/>"
               "<UIActor id=\"fixed\" class=\"UIActorText\" text=\"$Paused\"/></UILayer><UILayer id=\"CursorLayer\"/>");
    loadStates();
    listedGameManager();
    sm()->pushState(new TestScreen());  // the bottom screen
    frame();
    push("menu");
    frames(2);
    push("scene", "\xef\xbf\xbf");
    frames(2);
    // Comes last, so that the counter and the log hold only what the test itself causes and not
    // the pushes above.
    s_mainMenuReturns = 0;
    takeLog();
  }
  void TearDown() override {
    // The callback is static and would otherwise still be set when the next test expects no main
    // menu.
    ResultScreen::setMainMenuReturn(nullptr);
    FrameworkTest::TearDown();
  }

  // Pushes a result screen over the scene as a scene does, and lets it become current.
  ResultScreen* pushResult(const char* xml, const char* title, const char* body) {
    // The push hands back the state before it is current, so the path and the texts can still be
    // set on it; only the frames below bring it to the top. A null title or body means that its
    // setter is not called at all.
    GameState* state = gm()->pushState(hashString("ResultScreen"), wide("belowstate"), TavWString());
    auto* result = dynamic_cast<ResultScreen*>(state);
    EXPECT_NE(result, nullptr);
    if (!result) return nullptr;
    result->setXmlPath(wide(xml));
    if (title) result->setTitle(wide(title));
    if (body) result->setBody(wide(body));
    frames(2);
    EXPECT_EQ(sm()->getCurrentState(), result);
    return result;
  }
  // Gives "(none)" when the actor is missing or is no text actor, so that a test can tell this
  // from a text actor whose key is empty.
  static std::string textKey(GameState* state, const char* id) {
    UILayer* layer = state->getGameLayer()->m_pLayer;
    auto* text = dynamic_cast<UIActorText*>(layer->findActor(wide(id)));
    return text ? narrow(text->getTextKey()) : "(none)";
  }
  // Calls the handler directly, so its immediate effects can be checked before any frame has run.
  static void raise(GameState* state, const char* event) {
    UIEvent e(wide(event), wide("button"));
    state->onUIEvent(&e);
  }
  static uint32_t depth() { return sm()->getStateStack().size(); }
  // Null when the state at that index is not a TestScreen, as with a result or popup. The index
  // must be below depth().
  static TestScreen* screenAt(uint32_t index) { return dynamic_cast<TestScreen*>(sm()->getStateStack()[index]); }
};

}  // namespace

TEST_F(ResultScreenTest, ShowsTheTitleAndBodyOverTheSceneBeneath) {
  ResultScreen* result = pushResult("States/Result.xml", "resultheading_result", "$You found them all");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(textKey(result, "title"), "resultheading_result");
  EXPECT_EQ(textKey(result, "body"), "$You found them all");
  // Index 2 is the scene, which stays visible because the result was pushed with "belowstate".
  TestScreen* scene = screenAt(2);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->layer("GameLayer")->isVisible());
  EXPECT_STREQ(result->getClassName(), "ResultScreen");
  EXPECT_EQ(result->getClassID(), hashString("ResultScreen"));
}

// The empty key, as opposed to "(none)", shows that the actors were found and simply have no text.
TEST_F(ResultScreenTest, APusherThatSetNoTextsLeavesTheTextsEmpty) {
  ResultScreen* result = pushResult("States/Result.xml", nullptr, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(textKey(result, "title"), "");
  EXPECT_EQ(textKey(result, "body"), "");
}

// Setting texts that have no actor must not keep the screen from coming up; pushResult() itself
// checks that it becomes current.
TEST_F(ResultScreenTest, AResultXmlWithoutTextActorsIsShownAsItIs) {
  ResultScreen* result = pushResult("States/NoTexts.xml", "resultheading_result", "body");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(textKey(result, "title"), "(none)");
  EXPECT_EQ(textKey(result, "body"), "(none)");
}

// While the result shows, the back action belongs to it and does nothing but count as handled:
// the result and the scene beneath stay.
TEST_F(ResultScreenTest, TheBackActionIsTheResultsAndLeavesEverythingAsItIs) {
  ResultScreen* result = pushResult("States/Result.xml", "t", "b");
  ASSERT_NE(result, nullptr);
  frame();
  EXPECT_EQ(getBackHook(), &ResultScreen::backHandler);
  EXPECT_EQ(getBackHookOwner(), result);
  const uint32_t before = depth();
  EXPECT_TRUE(runBackHook());
  // A pop takes effect in later frames, so the depth is compared only after some have run.
  frames(2);
  EXPECT_EQ(depth(), before);
  EXPECT_EQ(sm()->getCurrentState(), result);
}

TEST_F(ResultScreenTest, ContinuePopsTheResultAndTheSceneAndTheMenuRefreshes) {
  ResultScreen* result = pushResult("States/Result.xml", "t", "b");
  ASSERT_NE(result, nullptr);
  // Starts from a target of 1, so that the 0 read after the event can only come from the handler.
  GameState::setOverlayFade(1.0f, 10.0f);
  raise(result, "ContinueBtn");
  EXPECT_EQ(GameState::getOverlayTarget(), 0.0f);
  frames(4);
  ASSERT_EQ(depth(), 2u);
  EXPECT_EQ(narrow(current()->getParameters()), "menu");
  const Log log = takeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "menu.resume"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "menu.refresh"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "~scene"), log.end());
}

TEST_F(ResultScreenTest, RetryPushesAFreshSceneOfTheSameClassWithNothingBeneath) {
  // Taken before the result is pushed, while the scene is still the top screen.
  TestScreen* oldScene = current();
  ResultScreen* result = pushResult("States/Result.xml", "t", "b");
  ASSERT_NE(result, nullptr);
  raise(result, "RetryBtn");
  frames(6);
  // From depth 4 the result and the old scene go, leaving 2, and the new scene makes 3.
  ASSERT_EQ(depth(), 3u);
  TestScreen* fresh = current();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, oldScene);
  // A screen from push() carries its name as its parameters, so empty ones mark this as a
  // different scene. The menu at index 1 is hidden now, as the new scene does not show what is
  // beneath it.
  EXPECT_TRUE(fresh->getParameters().isEmptyString());
  EXPECT_FALSE(screenAt(1)->layer("GameLayer")->isVisible());
  const Log log = takeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "~scene"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "screen.initState"), log.end());
}

TEST_F(ResultScreenTest, ReturnToMainMenuAsksTheMainMenuAndFadesTheOverlays) {
  ResultScreen* result = pushResult("States/Result.xml", "t", "b");
  ASSERT_NE(result, nullptr);
  UICommand command(wide("returnToMainMenu"), TavWString(), nullptr);
  // No main menu yet: only the fade.
  GameState::setOverlayFade(1.0f, 10.0f);
  result->onUICommand(&command);
  EXPECT_EQ(GameState::getOverlayTarget(), 0.0f);
  // With no callback set nothing is popped: bottom, menu, scene and result remain.
  EXPECT_EQ(depth(), 4u);
  // Popping 2 of the 4 states leaves the menu on top. The callback also sets the overlay target to
  // 1, so the 0 expected after the command shows that the result starts its own fade after the
  // callback has returned.
  ResultScreen::setMainMenuReturn([]() {
    ++s_mainMenuReturns;
    gm()->popStates(2);
    GameState::setOverlayFade(1.0f, 0.5f);
  });
  result->onUICommand(&command);
  EXPECT_EQ(s_mainMenuReturns, 1);
  EXPECT_EQ(GameState::getOverlayTarget(), 0.0f);
  frames(3);
  EXPECT_EQ(narrow(current()->getParameters()), "menu");
}

TEST_F(ResultScreenTest, ShowScreenBuildsThePushedXmlOverTheCurrentScreen) {
  GameState* popup = gm()->showScreen(wide("States/Popup.xml"), wide("belowstate"));
  ASSERT_NE(dynamic_cast<ShowScreen*>(popup), nullptr);
  frames(2);
  ASSERT_EQ(sm()->getCurrentState(), popup);
  ASSERT_NE(popup->getGameLayer(), nullptr);
  ASSERT_NE(popup->getGameLayer()->m_pLayer, nullptr);
  EXPECT_NE(popup->getGameLayer()->m_pLayer->findActor(wide("yes")), nullptr);
  EXPECT_TRUE(screenAt(2)->layer("GameLayer")->isVisible());
  EXPECT_STREQ(popup->getClassName(), "ShowScreen");
  // Its commands are the common ones.
  UICommand pop(wide("pop"), TavWString(), "1");
  // The popup alone is popped, so the scene is current again.
  popup->onUICommand(&pop);
  frames(3);
  EXPECT_EQ(narrow(current()->getParameters()), "scene");
}

// A "${name}" text of a shown screen says what the game-wide value holds when the screen is built
// (the pause screen's word on the save); other texts stay as written.
TEST_F(ResultScreenTest, ShowScreenTextsNamingAGameValueShowItsText) {
  // The actor's text is "${saveResult}". With "$Saved." as the value the key becomes "$Saved." and
  // the text shown is "Saved."; with no value the key is a bare "$", which shows as nothing.
  struct Case {
    const char* value;     // null: unset
    const char* key;       // the text key the actor gets
    const char* resolved;  // what it shows, null when the key is a table key
  } cases[] = {
      {"pause_not_saved", "pause_not_saved", nullptr},
      {"$Saved.", "$Saved.", "Saved."},
      {nullptr, "$", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) {
      gm()->setValue(wide("saveResult"), wide(c.value));
    } else {
      // The row before has left its value set, so the unset case has to remove it.
      gm()->removeValue(wide("saveResult"));
    }
    GameState* popup = gm()->showScreen(wide("States/Values.xml"), wide("belowstate"));
    frames(2);
    ASSERT_EQ(sm()->getCurrentState(), popup);
    UILayer* layer = popup->getGameLayer()->m_pLayer;
    auto* said = dynamic_cast<UIActorText*>(layer->findActor(wide("said")));
    auto* fixed = dynamic_cast<UIActorText*>(layer->findActor(wide("fixed")));
    ASSERT_NE(said, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(narrow(said->getTextKey()), c.key);
    if (c.resolved) {
      EXPECT_EQ(narrow(said->getResolvedText()), c.resolved);
    }
    // The text without a "${name}" shows the same in each row, whatever the value is.
    EXPECT_EQ(narrow(fixed->getResolvedText()), "Paused");
    // Takes the popup off again, so that the next row also opens its own directly over the scene.
    UICommand pop(wide("pop"), TavWString(), "1");
    popup->onUICommand(&pop);
    frames(3);
  }
  // The last row already leaves the value unset; this keeps it from outliving the test if a row
  // with a value is put last.
  gm()->removeValue(wide("saveResult"));
}
