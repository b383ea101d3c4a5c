// Pane controllers: show and hide (instant and animated), frame counting, pointers and listener
// order, texts with variables, forwarders' neutral results, and the controller XML.
#include <cfloat>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/panes/EngineStrings.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/panes/PanesModule.h"
#include "engine/panes/UIBaseListener.h"
#include "tests/support/LogCapture.h"
#include "tests/panes/PanesTestText.h"

namespace {

// The pane runtime: starts an animation that the pane has.
bool playKnown(GxActorUI* pane, const TavWString& name) { return pane->getAnimation(name) != nullptr; }

// The values are picked for their edge cases: "TRUE" and "False" differ from the accepted words
// only in case, two classes cannot be made as panes, and "Title" appears twice. "Cursor1" becomes
// the cursor pane of pointer 1 through its id.
const char* const kController = R"XML(
<UIActor id="Menu">
  <Animation id="In" resname="menu_in" type="Show" repeat="inf"/>
  <Animation id="Out" resname="menu_out" type="Hide" repeat="2.5" paused="true" reversed="TRUE"/>
  <UIGxActor pane="P_title" id="Title" class="GxActorUIText" locID="TitleText" commands="go(1)"/>
  <UIGxActor pane="P_button" id="Button" class="GxActorUI" visible="False">
    <Animation id="Blink" resname="blink" neutralFrame="3" repeat="inf"/>
  </UIGxActor>
  <UIGxActor pane="P_hidden" id="Hidden" class="GxActorUI" visible="false"/>
  <UIGxActor pane="P_bad" id="Bad" class="GxLayerUI"/>
  <UIGxActor pane="P_unknown" id="Unknown" class="NoSuchClass"/>
  <UIGxActor pane="P_dup" id="Title" class="GxActorUI"/>
  <UIGxActor pane="Cursor1" id="Cursor1" class="GxActorUI"/>
</UIActor>)XML";

class RecordingListener : public UIBaseListener {
public:
  // The call list is shared by reference between listeners, so it shows the order across all of
  // them and must outlive them.
  RecordingListener(std::vector<std::string>& calls, const char* tag) : m_calls(calls), m_tag(tag) {}
  void onPaneLeave(uint8_t player, GxActorUI* pane) override {
    // The player number is promoted to int by to_string, so player 2 is written as the digit "2"
    // and not as a control character.
    m_calls.push_back(m_tag + ":" + std::to_string(player) + ":" + utf8(pane->getName()));
  }

private:
  std::vector<std::string>& m_calls;
  std::string m_tag;
};

// Translates through a small table.
class TableController : public UIBaseController {
public:
  using UIBaseController::UIBaseController;
  // The key is its own translation, so a test can pass a whole template with placeholders as the
  // key. The key "empty" gives the zero-length result that the log test needs.
  TavWString translateText(const TavWString& key) override { return key == "empty" ? TavWString() : key; }
};

class UIBaseControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The module comes first because reading the XML makes panes by class name, and those classes
    // are registered by this call.
    initPanesModule();
    GxActorUI::setPlayAnimationHook(&playKnown);
    doc.Parse(kController);
    ASSERT_NE(nullptr, doc.RootElement());
  }
  void TearDown() override {
    // The hook is set on the class and not on one pane, so it would stay in force for later tests
    // if it were not cleared.
    GxActorUI::setPlayAnimationHook(nullptr);
    shutdownPanesModule();
  }
  // The layer owns the pane, so callers must not delete the returned pointer. The one id serves
  // for both names given to bind and for the layer's key, which is how the controllers find it.
  GxActorUIText* addTextPane(const char* id) {
    GxActorUIText* pane = new GxActorUIText();
    pane->bind(&layer, TavWString(id), TavWString(id));
    layer.addActor(pane, TavWString(id));
    return pane;
  }

  TiXmlDocument doc;
  // As a fixture member the layer outlives the controllers that test bodies create on the stack.
  // It is destroyed after TearDown, so its panes still exist when the module shuts down.
  GxLayerUI layer;
};

TEST_F(UIBaseControllerTest, StartsShownAndFlipsOnlyOnce) {
  GxUIBaseController controller(nullptr, &layer);
  EXPECT_FALSE(controller.isHidden());
  // The result says whether the state changed: showing a shown group gives false, and so does
  // hiding a hidden one.
  EXPECT_FALSE(controller.show(false));
  EXPECT_TRUE(controller.hide(false));
  EXPECT_TRUE(controller.isHidden());
  EXPECT_FALSE(controller.hide(false));
  EXPECT_TRUE(controller.show(true));
  EXPECT_FALSE(controller.isHidden());
}

TEST_F(UIBaseControllerTest, XmlBuildsPanesAnimationsAndCursors) {
  LogCapture log;
  GxUIBaseController controller(nullptr, &layer);
  controller.initFromXML(doc.RootElement(), nullptr);
  EXPECT_EQ("In", utf8(controller.getShowAnimation()));
  EXPECT_EQ("Out", utf8(controller.getHideAnimation()));
  GxAnim* in = controller.getRootAnimation(TavWString("In"));
  GxAnim* out = controller.getRootAnimation(TavWString("Out"));
  ASSERT_NE(nullptr, in);
  ASSERT_NE(nullptr, out);
  // "inf" is stored as FLT_MAX, so an endless repeat is still an ordinary number to compare with.
  EXPECT_EQ(FLT_MAX, in->getRepeat());
  EXPECT_FLOAT_EQ(2.5f, out->getRepeat());
  EXPECT_TRUE(out->isPaused());
  EXPECT_FALSE(out->isReversed());  // only "true" sets a flag

  GxActorUI* title = controller.findPane(TavWString("Title"));
  ASSERT_NE(nullptr, title);
  ASSERT_EQ(GxActorUI::kPaneText, title->getPaneType());
  EXPECT_EQ("TitleText", utf8(*title->getLocID()));
  EXPECT_EQ("go(1)", utf8(title->getCommands()));
  GxActorUI* button = controller.findPane(TavWString("Button"));
  ASSERT_NE(nullptr, button);
  EXPECT_TRUE(button->isVisible());  // "False" is not "false"
  EXPECT_FALSE(controller.findPane(TavWString("Hidden"))->isVisible());
  EXPECT_EQ(FLT_MAX, button->getAnimation(TavWString("Blink"))->getRepeat());

  // Classes other than the two pane classes are refused and skipped; a taken id keeps its pane.
  EXPECT_EQ(nullptr, controller.findPane(TavWString("Bad")));
  EXPECT_EQ(nullptr, controller.findPane(TavWString("Unknown")));
  // The first "Title" is a text pane and the second a plain one; the pointer taken earlier proves
  // that the first was not replaced.
  EXPECT_EQ(title, controller.findPane(TavWString("Title")));
  EXPECT_TRUE(log.contains("Unable to create a pane of class 'GxLayerUI'"));
  EXPECT_TRUE(log.contains("Unable to create a pane of class 'NoSuchClass'"));

  // The XML has no pane for pointer 0, so only index 1 has a cursor pane.
  EXPECT_EQ(nullptr, controller.getCursorPane(0));
  EXPECT_EQ(controller.findPane(TavWString("Cursor1")), controller.getCursorPane(1));
}

TEST_F(UIBaseControllerTest, AnimatedHideAndShowEndInUpdate) {
  GxUIBaseController controller(nullptr, &layer);
  controller.initFromXML(doc.RootElement(), nullptr);
  GxAnim* out = controller.getRootAnimation(TavWString("Out"));
  // The XML gave "Out" a repeat of 2.5 and paused it. Without repeats or the pause, frame 1.0 is
  // enough to end it below.
  out->setRepeat(0.0f);
  out->setPaused(false);

  // The call returns true at once, but the hiding lasts until an update finds the animation
  // finished.
  EXPECT_TRUE(controller.hide(false));
  EXPECT_TRUE(controller.isHiding());
  EXPECT_FALSE(controller.isShowing());
  EXPECT_EQ(out, controller.getRootCurrentAnimation());
  controller.update(0.016f);  // the update right after the change
  controller.update(0.016f);
  EXPECT_TRUE(controller.isHiding());
  out->setFrame(1.0f);  // the pane runtime played it to its end
  controller.update(0.016f);
  EXPECT_FALSE(controller.isHiding());

  GxAnim* in = controller.getRootAnimation(TavWString("In"));
  // "In" repeats endlessly in the XML and would never finish, so its repeat is cleared before the
  // show.
  in->setRepeat(0.0f);
  EXPECT_TRUE(controller.show(false));
  EXPECT_TRUE(controller.isShowing());
  controller.update(0.016f);
  controller.update(0.016f);
  EXPECT_EQ(0, controller.getFrameCount());  // nothing counts while the animation plays
  in->setFrame(1.0f);
  // This update ends the showing but does not count as a frame; the two after it bring the count
  // to 2.
  controller.update(0.016f);
  EXPECT_FALSE(controller.isShowing());
  controller.update(0.016f);
  controller.update(0.016f);
  EXPECT_EQ(2, controller.getFrameCount());

  // An instant hide starts no animation.
  EXPECT_TRUE(controller.hide(true));
  EXPECT_FALSE(controller.isHiding());
}

TEST_F(UIBaseControllerTest, FrameCountSkipsTheUpdateAfterAChangeAndNeedsTheRootPane) {
  GxUIBaseController controller(nullptr, &layer);
  LogCapture log;
  // No XML has been read, so there is no root pane: the update logs the error and counts nothing.
  controller.update(0.016f);
  EXPECT_TRUE(log.contains("[RV] ERROR: Root pane was not found."));
  EXPECT_EQ(0, controller.getFrameCount());

  controller.initFromXML(doc.RootElement(), nullptr);
  controller.update(0.016f);
  controller.update(0.016f);
  EXPECT_EQ(2, controller.getFrameCount());
  // The two changes cancel out, yet the count of 2 is dropped. The next update is skipped and
  // leaves 0, and the one after it gives 1.
  controller.hide(true);
  controller.show(true);
  controller.update(0.016f);
  EXPECT_EQ(0, controller.getFrameCount());
  controller.update(0.016f);
  EXPECT_EQ(1, controller.getFrameCount());
  controller.markFirstFrame();
  EXPECT_EQ(0, controller.getFrameCount());
}

TEST_F(UIBaseControllerTest, ReleaseCursorTellsListenersInOrderOnce) {
  GxUIBaseController controller(nullptr, &layer);
  controller.initFromXML(doc.RootElement(), nullptr);
  std::vector<std::string> calls;
  RecordingListener first(calls, "first"), second(calls, "second"), third(calls, "third");
  controller.addListener(&first);
  controller.addListener(&second);
  controller.addListener(&third);
  // The result tells whether the listener was registered, so a second removal gives false. Nothing
  // from "third" may appear in the calls.
  EXPECT_TRUE(controller.removeListener(&third));
  EXPECT_FALSE(controller.removeListener(&third));

  controller.setFocusPane(2, controller.findPane(TavWString("Button")));
  // Hiding the cursor releases the pointer: the listeners hear of the pane in focus in the order
  // they were added, and the focus is then cleared.
  controller.hideCursor(2);
  EXPECT_EQ((std::vector<std::string>{"first:2:Button", "second:2:Button"}), calls);
  EXPECT_EQ(nullptr, controller.getFocusPane(2));
  EXPECT_FALSE(controller.isCursorVisible(2));

  // A second hideCursor does not release again.
  controller.setFocusPane(2, controller.findPane(TavWString("Title")));
  // The cursor is already hidden, so no listener is called and the focus on "Title" stays. That
  // leftover focus is what the hide of the whole group releases below.
  controller.hideCursor(2);
  EXPECT_EQ(2u, calls.size());
  controller.showCursor(2);
  EXPECT_TRUE(controller.isCursorVisible(2));

  // Hiding the group releases every pointer.
  controller.hide(true);
  // The two earlier calls and one for each of the two listeners make 4; pointers without a focus
  // pane add none.
  EXPECT_EQ(4u, calls.size());
  EXPECT_EQ("second:2:Title", calls.back());
}

TEST_F(UIBaseControllerTest, TextVariablesReplaceTheFirstPlaceholderOnly) {
  TableController controller(nullptr, &layer);
  GxActorUIText* pane = addTextPane("Text");
  struct Case {
    const char* key;
    const char* value;
    const char* expected;
  } cases[] = {
      {"Score: %{var1} points", "12", "Score: 12 points"},
      {"%{var1}", "7", "7"},
      {"%{var1}+%{var1}", "a", "a+%{var1}"},
      {"no variable", "9", "no variable"},
  };
  // The search does not go on after the first replacement: "%{var1}+%{var1}" with "a" gives
  // "a+%{var1}". A text without the placeholder ignores the value.
  for (const Case& c : cases) {
    controller.setTranslatedTextWithValue(TavWString("Text"), TavWString(c.key), TavWString(c.value));
    EXPECT_EQ(c.expected, utf8(pane->getText())) << c.key;
  }

  // The values stand for players, sport and activity in that order. The empty sport leaves its
  // placeholder in the text, while the other two are filled in.
  controller.setTranslatedTextWithContext(TavWString("Text"), TavWString("%{numPlayers} play %{sport}, %{activity}"),
                                          TavWString("2"), TavWString(), TavWString("bowling"));
  EXPECT_EQ("2 play %{sport}, bowling", utf8(pane->getText()));

  LogCapture log;
  // An empty translation is logged but still written, so it wipes the text left by the call before
  // it.
  controller.setTranslatedText(TavWString("Text"), TavWString("empty"));
  EXPECT_TRUE(log.contains("TW Zero length translation string: empty"));
  EXPECT_EQ("", utf8(pane->getText()));
}

TEST_F(UIBaseControllerTest, TranslationComesFromTheEngineStringsOrTheKey) {
  addTextPane("Text");
  GxUIController translated(nullptr, &layer);
  UIBaseController plain(nullptr, &layer);
  LogCapture log;
  // The two classes treat an unknown key differently: GxUIController gives an empty text, while
  // the base class hands the key back and logs that translateText should be overridden.
  EXPECT_EQ("", utf8(translated.translateText(TavWString("NoSuchKey"))));
  EXPECT_EQ("Key", utf8(plain.translateText(TavWString("Key"))));
  EXPECT_TRUE(log.contains("String not translated: override translateText to translate string."));
}

TEST_F(UIBaseControllerTest, ForwardersGiveNeutralResultsForMissingPanes) {
  UIBaseController controller(nullptr, &layer);
  const TavWString missing("Missing");
  // A missing pane gives 12 here and not 0. A pane that exists starts at 0, as checked at the end
  // of this test, so the two cases can be told apart.
  EXPECT_EQ(12.0f, controller.getPaneRotation(missing));
  // This controller read no XML, so the root calls find no root pane and fail like the calls for
  // the missing id.
  EXPECT_FALSE(controller.playRootAnimation(TavWString("In")));
  EXPECT_FALSE(controller.playPaneAnimation(missing, TavWString("In")));
  EXPECT_FALSE(controller.setRootAnimationMinFrame(TavWString("In"), 1.0f));
  EXPECT_EQ(nullptr, controller.getRootAnimation(TavWString("In")));
  EXPECT_EQ(0.0f, controller.getPaneCurrentFrame(missing));
  EXPECT_EQ(0.0f, controller.getPanePosition(missing).x);
  EXPECT_FALSE(controller.setRootPaneState(1, 1.0f, true));
  EXPECT_EQ(0.0f, controller.getCursorPosition(0).x);
  // These two return nothing, so the test only shows that a missing id does not stop them.
  controller.showPane(missing);
  controller.setPaneRotation(missing, 1.0f);

  addTextPane("Present");
  EXPECT_EQ(0.0f, controller.getPaneRotation(TavWString("Present")));
  EXPECT_TRUE(controller.setPaneState(TavWString("Present"), 1, 1.0f));
}

}  // namespace
