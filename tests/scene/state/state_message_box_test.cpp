// The message box: its defaults, the two- and three-line layouts with their buttons, frozen
// rendering, the notices, and the answers through the first "Option" entry with the pops they
// make (deleting, keeping, a box its owner keeps).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/scene/state/StateMessageBox.h"
#include "tests/scene/state/StateGameTestSupport.h"
#include "tests/support/AssertCapture.h"

using state_test::assign;
using state_test::utf8;

namespace {

// layout() and boxXml() spell this path out again as a literal in their arcFile attributes, so a
// change here has to be made there too.
const char* const kMessageBoxArc = "Panes/state_test.arc";

// One id serves as the layer, its layout and its actor, which lets a test look the controller up
// by the same name. The two- and three-line variants share their pane ids, so the same checks run
// against either.
std::string layout(const char* id, bool threeLines) {
  std::string xml = std::string("<UILayer id='") + id + "' arcFile='Panes/state_test.arc' layout='" + id +
                    "'><UIActor id='" + id + "'>"
                    "<UIGxActor pane='T1' id='Text1' class='GxActorUIText'/>"
                    "<UIGxActor pane='T2' id='Text2' class='GxActorUIText'/>";
  if (threeLines) xml += "<UIGxActor pane='T3' id='Text3' class='GxActorUIText'/>";
  // These buttons are only looked up and checked for text and visibility; the answer tests send
  // panes of their own from pane() instead.
  xml +=
      "<UIGxActor pane='B1' id='Button_1' class='GxActorUI' commands='Option(Yes)'/>"
      "<UIGxActor pane='BT1' id='Button_1_Text' class='GxActorUIText'/>"
      "<UIGxActor pane='B2' id='Button_2' class='GxActorUI' commands='Option(No)'/>"
      "<UIGxActor pane='BT2' id='Button_2_Text' class='GxActorUIText'/>"
      "</UIActor></UILayer>";
  return xml;
}

// Passing false leaves out both PopUp layers but keeps the two notices, which is how a message box
// without its layout is set up.
std::string boxXml(bool withPopUp = true) {
  std::string xml = "<State id='StateMessageBox'><UILayers id='BoxLayers'>";
  if (withPopUp) xml += layout("PopUp", false) + layout("PopUp3", true);
  xml +=
      "<UILayer id='ComLost' arcFile='Panes/state_test.arc' layout='ComLost'><UIActor id='ComLost'>"
      "  <UIGxActor pane='T' id='ButtonText' class='GxActorUIText'/></UIActor></UILayer>"
      "<UILayer id='AccessoryLost' arcFile='Panes/state_test.arc' layout='AccessoryLost'><UIActor id='AccessoryLost'>"
      "  <UIGxActor pane='T1' id='Text1' class='GxActorUIText'/>"
      "  <UIGxActor pane='T2' id='Text2' class='GxActorUIText'/></UIActor></UILayer>";
  return xml + "</UILayers></State>";
}

// Only the Wait1 text varies. The text "NULL" is a case of its own: the notices test expects that
// part to be dropped from the line.
std::string strings(const char* wait1) {
  return std::string("<Strings id='Main'>") +
         "<String id='Q1' text='Really?'/><String id='Q2' text='Sure?'/><String id='Q3' text='Third'/>"
         "<String id='Yes' text='YES'/><String id='No' text='NO'/><String id='OK' text='Okay'/>"
         "<String id='AccessoryComLost1' text='Accessory gone'/>"
         "<String id='NANDDialog:Wait1' text='" + wait1 + "'/><String id='NANDDialog:Wait2' text='W2'/>"
         "<String id='NANDDialog:Wait3' text='W3'/></Strings>";
}

// A box that tells when it is deleted.
class ProbeBox : public StateMessageBox {
public:
  // The flag must outlive the box, because the destructor writes through the pointer; the fixture
  // passes its own member.
  ProbeBox(const char* t1, const char* t2, const char* b1, const char* b2, int32_t* result, const char* t3,
           bool* deleted)
      : StateMessageBox(t1, t2, b1, b2, result, t3), m_deleted(deleted) {}
  ~ProbeBox() override { *m_deleted = true; }

private:
  bool* m_deleted;
};

// The state below the box, which a second pop would take away.
class Owner : public state_test::RootState {};

// The box pointer is not cleared when the box is deleted, so read `deleted` before using `box`.
// After a pop with deletion the pointer is good for nothing but comparison.
class MessageBoxTest : public state_test::GameStateTest {
protected:
  void SetUp() override {
    GameStateTest::SetUp();
    assign(kMessageBoxArc, "ARC");
    assign(StateMessageBox::kXmlFile, boxXml());
    useStrings("Hold on");
    states->pushState(owner);
    frame();
  }
  void TearDown() override {
    // A box still on the stack is first popped without deletion, so that the delete below frees it
    // exactly once and the state manager no longer holds it.
    if (box && !deleted && states->getCurrentState() == box) {
      states->popState(false);
      frame();
    }
    if (box && !deleted) delete box;
    graphics->setRenderingEnabled(false);
    state_test::unassign(StateMessageBox::kXmlFile);
    state_test::unassign(EngineStrings::kFileName);
    GameStateTest::TearDown();
  }
  // The strings already loaded are released first, so the reload picks up the newly assigned text
  // and a test can switch Wait1 between cases.
  void useStrings(const char* wait1) {
    EngineStrings::release();
    assign(EngineStrings::kFileName, strings(wait1));
    EngineStrings::loadStrings(true);
  }
  // A previous box must be off the state stack by now, because it is deleted here. The flag is
  // reset after that delete, since the old box's destructor has just set it to true.
  void make(const char* b1 = "Yes", const char* b2 = "No", const char* t3 = nullptr) {
    if (box && !deleted) delete box;
    deleted = false;
    result = StateGameBase::kNoRequest;
    box = new ProbeBox("Q1", "Q2", b1, b2, &result, t3, &deleted);
  }
  // The frame lets the pending push take effect before the check. A failing ASSERT leaves only
  // this helper, not the calling test.
  void pushBox() {
    states->pushState(box);
    frame();
    ASSERT_EQ(box, states->getCurrentState());
  }
  GxUIBaseController* controller(const char* id) const { return box->findController(TavWString(id)); }
  std::string text(const char* controllerId, const char* pane) const {
    auto* found = dynamic_cast<GxActorUIText*>(controller(controllerId)->findPane(TavWString(pane)));
    return found ? utf8(found->getText()) : "<none>";
  }
  // The pane belongs to no layout and the caller owns it, so it has to stay alive through the
  // onPaneCommand() call.
  static std::unique_ptr<GxActorUI> pane(const char* commands) {
    auto made = std::make_unique<GxActorUI>();
    made->setCommands(TavWString(commands));
    return made;
  }

  Owner* owner = new Owner();
  ProbeBox* box = nullptr;
  bool deleted = false;
  int32_t result = StateGameBase::kNoRequest;
};

}  // namespace

TEST_F(MessageBoxTest, NullKeysGiveEmptyTextsAndNoButtonsAndLoadClearsThePopUpLoadingFlag) {
  int32_t answer = -1;
  StateMessageBox plain(nullptr, nullptr, nullptr, nullptr, &answer, nullptr);
  EXPECT_EQ("", utf8(plain.getText1()));
  EXPECT_EQ("true", utf8(plain.getSoundProperties().find(TavWString("DoNotChangeMusic"))->value));
  // The setter returns the previous value: false by default, then the true set by the first call.
  EXPECT_FALSE(plain.setDeleteOnBack(true));
  EXPECT_TRUE(plain.setDeleteOnBack(false));
  // The flag is shared by all states, so it is raised here first; otherwise the check after load()
  // could pass without load() doing anything.
  StateBase::setPopupLoading(true);
  plain.load();
  EXPECT_FALSE(StateBase::isPopupLoading());
}

TEST_F(MessageBoxTest, TwoOrThreeLineLayoutsWithTheirTextsAndButtons) {
  struct Case {
    const char* text3;
    const char* button1;
    const char* button2;
    const char* shown;
    const char* hidden;
  };
  const Case cases[] = {
      {nullptr, "Yes", "No", "PopUp", "PopUp3"},
      {"Q3", "Yes", "No", "PopUp3", "PopUp"},
      {nullptr, nullptr, "No", "PopUp", "PopUp3"},             // no first button
      {"Q3", "Yes", StateMessageBox::kNoButton, "PopUp3", "PopUp"},
  };
  for (const Case& c : cases) {
    // Only the first button may be null in the table; the second is appended unguarded, so a new
    // case must give it a string.
    SCOPED_TRACE(std::string(c.shown) + " " + (c.button1 ? c.button1 : "null") + " " + c.button2);
    make(c.button1, c.button2, c.text3);
    pushBox();
    // Loading leaves the layouts hidden; showMessage() is what picks one and reveals it.
    EXPECT_TRUE(controller("PopUp")->isHidden());
    EXPECT_TRUE(controller("ComLost")->isHidden());
    box->showMessage();
    EXPECT_FALSE(controller(c.shown)->isHidden());
    EXPECT_TRUE(controller(c.hidden)->isHidden());
    EXPECT_EQ("Really?", text(c.shown, "Text1"));
    EXPECT_EQ("Sure?", text(c.shown, "Text2"));
    if (c.text3) {
      EXPECT_EQ("Third", text(c.shown, "Text3"));
    }
    // A missing button takes its own panes off the box; the rest stays.
    const bool first = c.button1 != nullptr;
    const bool second = std::string(c.button2) != StateMessageBox::kNoButton;
    EXPECT_EQ(first, controller(c.shown)->findPane(TavWString("Button_1"))->isVisible());
    EXPECT_EQ(first, controller(c.shown)->findPane(TavWString("Button_1_Text"))->isVisible());
    EXPECT_EQ(second, controller(c.shown)->findPane(TavWString("Button_2"))->isVisible());
    EXPECT_EQ(first ? "YES" : "", text(c.shown, "Button_1_Text"));
    EXPECT_EQ(second ? "NO" : "", text(c.shown, "Button_2_Text"));
    EXPECT_TRUE(controller(c.shown)->findPane(TavWString("Text1"))->isVisible());
    // Popped without deletion, because the next make() deletes the box itself.
    states->popState(false);
    frame();
  }
}

TEST_F(MessageBoxTest, FrozenRenderingUntilTheFourthUpdate) {
  make();
  graphics->setRenderingEnabled(true);
  box->setFreezeRendering(true);
  EXPECT_FALSE(graphics->isRenderingEnabled());
  pushBox();
  // Counted from the first frame after pushBox(): three frames stay frozen, the fourth (index 3)
  // turns rendering back on, and the fifth shows that it stays on.
  const bool expected[] = {false, false, false, true, true};
  for (size_t update = 0; update < sizeof(expected) / sizeof(expected[0]); ++update) {
    frame();
    EXPECT_EQ(expected[update], graphics->isRenderingEnabled()) << "update " << update + 1;
  }
  EXPECT_FALSE(box->isFreezingRendering());
}

TEST_F(MessageBoxTest, NoticesFillTheirControllers) {
  struct Case {
    const char* wait1;
    bool save;
    const char* line;
    const char* second;
  };
  const Case cases[] = {
      {"Hold on", false, "Hold on W2", "W3"},
      {"NULL", false, "W2", "W3"},
      {"NULL", true, "W2", ""},
      {"Hold on", true, "Hold on W2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wait1) + (c.save ? " save" : " wait"));
    useStrings(c.wait1);
    make();
    pushBox();
    box->showMessage();
    if (c.save) {
      // The save name is stored but appears in neither expected line; a save notice differs from a
      // plain wait by its empty second line, where the wait shows W3.
      box->showSaveWait(TavWString("Slot 1"));
      EXPECT_EQ("Slot 1", utf8(box->getSaveName()));
    } else {
      box->showPleaseWait();
    }
    EXPECT_TRUE(controller("PopUp")->isHidden());
    EXPECT_FALSE(controller("AccessoryLost")->isHidden());
    EXPECT_EQ(c.line, text("AccessoryLost", "Text1"));
    EXPECT_EQ(c.second, text("AccessoryLost", "Text2"));
    states->popState(false);
    frame();
  }

  make();
  pushBox();
  box->showControllerLost();
  EXPECT_FALSE(controller("ComLost")->isHidden());
  EXPECT_EQ("Okay", text("ComLost", "ButtonText"));
  box->showAccessoryLost();
  EXPECT_TRUE(controller("ComLost")->isHidden());
  EXPECT_EQ("Accessory gone", text("AccessoryLost", "Text1"));
}

TEST_F(MessageBoxTest, AnswersPopOnceAndDeleteOnlyABoxNobodyKeeps) {
  struct Case {
    const char* commands;
    bool deleteOnBack;
    bool kept;
    // -1 means the box wrote no answer and the value set by make() is still there; Yes writes 1,
    // No and Back write 0.
    int32_t result;
    bool pops;
    bool deletes;
  };
  const Case cases[] = {
      {"Option(Yes)", false, false, 1, true, true},
      {"Option(No)", false, false, 0, true, true},
      {"Option(Back)", false, false, 0, true, false},
      {"Option(Back)", true, false, 0, true, true},
      {"Option(Yes)", false, true, 1, true, false},  // the owner deletes a box it keeps
      {"Option(Back)", true, true, 0, true, false},
      {"Option(Yes)Option(No)", false, false, 1, true, true},  // the first entry acts, once
      {"Option(Back)Option(Yes)", false, false, 0, true, false},
      {"press(Yes)", false, false, -1, false, false},
      {"Option(Maybe)", false, false, -1, false, false},
      {"", false, false, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commands) + (c.kept ? " kept" : "") + (c.deleteOnBack ? " deleteOnBack" : ""));
    make();
    box->setDeleteOnBack(c.deleteOnBack);
    box->setKeptByOwner(c.kept);
    pushBox();
    box->showMessage();
    // Cleared just before the answer, so a true flag afterwards can only come from answering Back.
    StateBase::setPopupLoading(false);
    auto choice = pane(c.commands);
    box->onPaneCommand(3, choice.get());
    // The pop, and the deletion if there is one, is complete after this frame. The checks below
    // only compare the box pointer, which may be dangling by then.
    frame();
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.pops ? static_cast<State*>(owner) : static_cast<State*>(box), states->getCurrentState());
    EXPECT_EQ(c.deletes, deleted);
    // A prefix test, so it also covers "Option(Back)Option(Yes)", where Back is the entry that
    // acts.
    if (std::string(c.commands).rfind("Option(Back)", 0) == 0) {
      EXPECT_TRUE(StateBase::isPopupLoading());
    }
    // An unanswered box is still on the stack and must come off before the next make() deletes it.
    if (!c.pops) {
      states->popState(false);
      frame();
    }
  }
}

TEST_F(MessageBoxTest, BackWithoutDeletionLetsTheSameBoxBePushedAgain) {
  make();
  pushBox();
  box->showMessage();
  auto back = pane("Option(Back)");
  box->onPaneCommand(0, back.get());
  frame();
  ASSERT_EQ(owner, states->getCurrentState());
  ASSERT_FALSE(deleted);
  // Reset so that the 0 checked at the end has to come from the second answer, not the first.
  result = -1;
  pushBox();
  box->showControllerLost();
  EXPECT_FALSE(controller("ComLost")->isHidden());
  // Back is answered the same way while a notice is up instead of the message.
  box->onPaneCommand(0, back.get());
  frame();
  EXPECT_EQ(owner, states->getCurrentState());
  EXPECT_EQ(0, result);
  EXPECT_FALSE(deleted);
}

TEST_F(MessageBoxTest, AMissingLayoutIsLoggedOnceWithoutHalting) {
  // Replaces the file from SetUp() before the box is made and pushed, so this box loads without
  // its PopUp layers.
  assign(StateMessageBox::kXmlFile, boxXml(false));
  make();
  AssertCapture asserts;
  pushBox();
  box->showMessage();
  // The second call looks for the same missing controller again and must add no further line.
  box->showMessage();
  EXPECT_FALSE(asserts.any());
  // Both outputs are joined, so the message counts once across the two together; the search from
  // first + 1 would find any repeat.
  const std::string text = asserts.log().debugger() + asserts.log().stdOut();
  const std::string line = "ZP: Unable to Find UI Controller";
  const size_t first = text.find(line);
  ASSERT_NE(std::string::npos, first);
  EXPECT_EQ(std::string::npos, text.find(line, first + 1));
}
