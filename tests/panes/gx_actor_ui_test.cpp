// Pane actors: commands, rotation from a vector, animations, screen and drill names, the text
// pane, and a pane after reset.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxAnimUI.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIResource.h"
#include "engine/panes/UIConnection.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/panes/PanesTestText.h"

namespace {

// start is the offset where the search begins, and next is the value getCommand() must return: the
// offset just past the closing parenthesis, or -1 when no complete entry follows.
struct CommandCase {
  const char* commands;
  uint32_t start;
  int32_t next;
  const char* name;
  const char* arguments;
};

// The returned offset is meant to be passed back as the next start. "Option(Yes)" fills offsets 0
// to 10, so the first call gives 11; "Option(No)" then ends at 21, the length of the string, and a
// call from there gives -1. Nesting isn't counted: in "Go(A(B))" the first closing parenthesis, at
// offset 6, ends the entry, which leaves "A(B" as the arguments and 7 as the next offset.
TEST(GxActorUITest, GetCommandWalksNameArgumentEntries) {
  const CommandCase cases[] = {
      {"Option(Yes)Option(No)", 0, 11, "Option", "Yes"},
      {"Option(Yes)Option(No)", 11, 21, "Option", "No"},
      {"Option(Yes)Option(No)", 21, -1, "", ""},
      {"Option(Yes)Option(No)", 400, -1, "", ""},
      {"Option(Yes), Quit()", 11, 19, ", Quit", ""},  // separators join the next name
      {"NoParenthesis", 0, -1, "", ""},
      {"Open(never closed", 0, -1, "", ""},
      {"", 0, -1, "", ""},
      {"Go(A(B))", 0, 7, "Go", "A(B"},
  };
  for (const CommandCase& c : cases) {
    GxActorUI pane;
    pane.setCommands(TavWString(c.commands));
    // Both strings start with a marker text, so an unsuccessful call can be seen to leave the name
    // alone and a successful one to overwrite both, even with an empty argument.
    TavWString name("untouched"), arguments("untouched");
    EXPECT_EQ(c.next, pane.getCommand(c.start, name, arguments)) << c.commands << " from " << c.start;
    if (c.next >= 0) {
      EXPECT_EQ(c.name, utf8(name)) << c.commands;
      EXPECT_EQ(c.arguments, utf8(arguments)) << c.commands;
    } else {
      EXPECT_EQ("untouched", utf8(name)) << c.commands;
    }
  }
}

// A pane that records the angles it is turned to (the pane runtime would turn it).
class RecordingPane : public GxActorUI {
public:
  // Overrides the call through which setRotationFromVector() hands over its result, so the angle
  // can be checked without a running pane.
  void setRotation(float angle) override { angles.push_back(angle); }
  std::vector<float> angles;
};

// Angles are in radians, measured from (0, 1), which gives 0. Their size is the arc cosine of y
// divided by the length, positive for a negative x and negative otherwise. For (3, 4) the length
// is 5 and 4/5 is 0.8, hence -acos(0.8); (-5, -5) has a negative x and gives +3pi/4. Straight
// down, (0, -1), must come out as -pi and not +pi.
TEST(GxActorUITest, SetRotationFromVectorFacesTheDirection) {
  const float pi = static_cast<float>(M_PI);
  const struct {
    TavVector2D direction;
    float angle;
  } cases[] = {
      {TavVector2D(1, 0), -pi / 2}, {TavVector2D(0, -1), -pi},   {TavVector2D(0, 1), 0.0f},
      {TavVector2D(-1, 0), pi / 2}, {TavVector2D(3, 4), -std::acos(0.8f)}, {TavVector2D(-5, -5), 3 * pi / 4},
  };
  for (const auto& c : cases) {
    RecordingPane pane;
    pane.setRotationFromVector(c.direction);
    // Each conversion must turn the pane exactly once. The ASSERT also guards the access to
    // angles[0] below.
    ASSERT_EQ(1u, pane.angles.size());
    EXPECT_NEAR(c.angle, pane.angles[0], 1e-5f) << c.direction.x << ", " << c.direction.y;
  }
}

// A zero vector has no direction, and dividing by its length would yield NaN. The test asks only
// for some finite angle, not a particular one, and for one setRotation() call per input.
TEST(GxActorUITest, SetRotationFromZeroVectorGivesAFiniteAngle) {
  RecordingPane pane;
  pane.setRotationFromVector(TavVector2D(0, 0));
  pane.setRotationFromVector(TavVector2D(NAN, 1));
  ASSERT_EQ(2u, pane.angles.size());
  for (float angle : pane.angles) EXPECT_TRUE(std::isfinite(angle));
}

TEST(GxActorUITest, DuplicateAnimationIdKeepsTheFirstAndGivesNull) {
  AssertCapture asserts;
  GxLayerUI layer;
  GxActorUI pane;
  pane.bind(&layer, TavWString("P_Button"), TavWString("Button"));
  GxUIResource resource;
  GxAnimUI* first = pane.addAnimation(TavWString("Glow"), TavWString("Button_Glow"), &resource);
  ASSERT_NE(nullptr, first);
  // A non-default repeat marks the first animation, so the last check can tell that the refused
  // second add didn't alter it.
  first->setRepeat(3.0f);
  // The id alone decides what counts as a duplicate: the second argument differs here, and the add
  // is still refused. Callers have to expect null from addAnimation().
  EXPECT_EQ(nullptr, pane.addAnimation(TavWString("Glow"), TavWString("Other"), &resource));
  EXPECT_TRUE(asserts.log().contains("Error: Can't add the animation: id \"Glow\" already exists"));
  EXPECT_FALSE(asserts.any());  // data, not a programming error
  EXPECT_EQ(first, pane.getAnimation(TavWString("Glow")));
  EXPECT_EQ(1u, pane.getAnimations().size());
  EXPECT_EQ(3.0f, pane.getAnimation(TavWString("Glow"))->getRepeat());
}

TEST(GxActorUITest, AnimationQueriesByIdAndTheirAbsentForms) {
  GxActorUI pane;
  GxUIResource resource;
  ASSERT_NE(nullptr, pane.addAnimation(TavWString("In"), TavWString("Pane_In"), &resource));
  EXPECT_TRUE(pane.setAnimationMinFrame(TavWString("In"), 2.0f));
  EXPECT_TRUE(pane.setAnimationMaxFrame(TavWString("In"), 9.0f));
  EXPECT_EQ(2.0f, pane.getAnimation(TavWString("In"))->getMinFrameSet());
  EXPECT_EQ(9.0f, pane.getAnimation(TavWString("In"))->getMaxFrameSet());
  // For an id the pane doesn't have, each query has its own quiet answer: false from the setters,
  // null for the animation and 0 for the frame count.
  EXPECT_FALSE(pane.setAnimationMinFrame(TavWString("Out"), 1.0f));
  EXPECT_FALSE(pane.setAnimationMaxFrame(TavWString("Out"), 1.0f));
  EXPECT_EQ(nullptr, pane.getAnimation(TavWString("Out")));
  EXPECT_EQ(0.0f, pane.getAnimationFrameCount(TavWString("Out")));
  // The id is known, yet playing reports false on this pane, which was never bound to a layer.
  // Nothing becomes current, and the current frame reads as 0.
  EXPECT_FALSE(pane.playAnimation(TavWString("In")));
  EXPECT_EQ(nullptr, pane.getCurrentAnimation());
  EXPECT_EQ(0.0f, pane.getCurrentFrame());
}

TEST(GxActorUITest, BindSetsNameAndLayer) {
  GxLayerUI layer;
  GxActorUI pane;
  EXPECT_TRUE(pane.bind(&layer, TavWString("P_Root"), TavWString("RootPane")));
  EXPECT_EQ("RootPane", utf8(pane.getName()));
  EXPECT_EQ(&layer, pane.getLayer());
  EXPECT_TRUE(pane.bind(&layer, TavWString("P_Root"), TavWString("Again")));  // a second bind replaces
  EXPECT_EQ("Again", utf8(pane.getName()));
}

TEST(GxActorUITest, ScreenAndDrillNamesDefaultAndReset) {
  GxActorUI pane;
  EXPECT_EQ("NOSCREEN", utf8(pane.getNextScreen()));
  EXPECT_EQ("NODRILL", utf8(pane.getDrillName()));
  pane.setNextScreen("Options");
  pane.setDrillName("Drill1");
  EXPECT_EQ("Options", utf8(pane.getNextScreen()));
  EXPECT_EQ("Drill1", utf8(pane.getDrillName()));
  // Null is a valid argument and brings back the default name, so the getters return a usable
  // string in either case.
  pane.setNextScreen(nullptr);
  pane.setDrillName(nullptr);
  EXPECT_EQ("NOSCREEN", utf8(pane.getNextScreen()));
  EXPECT_EQ("NODRILL", utf8(pane.getDrillName()));
}

TEST(GxActorUITest, AfterResetConnectionsOnlyLog) {
  GxActorUI pane;
  GxUIResource resource;
  pane.addAnimation(TavWString("In"), TavWString("Pane_In"), &resource);
  ASSERT_NE(nullptr, pane.getConnections());
  // A reset drops the connection table itself, not just its entries, and empties the animations.
  // Code that runs after it must expect getConnections() to be null.
  pane.reset();
  EXPECT_EQ(nullptr, pane.getConnections());
  EXPECT_TRUE(pane.getAnimations().isEmpty());
  LogCapture log;
  pane.addConnection("clicked", "Other", "hide()", &GxActorUI::hide, nullptr);
  EXPECT_TRUE(log.contains("ZP: Failed to add Connection. m_UIConnections is NULL"));
  // The pane is listed under the very name the connection was aimed at, so a missing target can't
  // be why emitSignal() returns false.
  TavMap<GxActorUI*, TavWString> panes;
  panes.insert(&pane, TavWString("Other"));
  EXPECT_FALSE(pane.emitSignal("clicked", &panes));
  EXPECT_TRUE(log.contains("ZP: Failed to emit Connections. m_UIConnections is NULL"));
}

TEST(GxActorUITest, PaneKindsAndClassNames) {
  GxActorUI pane;
  GxActorUIText text;
  EXPECT_EQ(0, pane.getPaneType());
  EXPECT_EQ(1, text.getPaneType());
  EXPECT_STREQ("GxActorUI", pane.getClassName());
  EXPECT_STREQ("GxActorUIText", text.getClassName());
  // The class ID is the hash of the class name, so renaming a class changes its ID as well.
  EXPECT_EQ(hashString("GxActorUI"), pane.getClassID());
  EXPECT_EQ(hashString("GxActorUIText"), text.getClassID());
}

TEST(GxActorUITextTest, LocalisationIdIsReplacedAndOptionKept) {
  GxActorUIText text;
  EXPECT_EQ(nullptr, text.getLocID());
  text.setLocID("MENU_PLAY");
  // An ASSERT is needed because the next line dereferences the pointer, which is null as long as
  // no id is set.
  ASSERT_NE(nullptr, text.getLocID());
  EXPECT_EQ("MENU_PLAY", utf8(*text.getLocID()));
  text.setLocID("MENU_QUIT");
  EXPECT_EQ("MENU_QUIT", utf8(*text.getLocID()));
  const GxActorUI& asPane = text;  // the layer's walk sees panes by their base
  // This compares the pointers, not the texts: through the base reference the call must reach the
  // text pane's own id, while a plain pane answers null.
  EXPECT_EQ(text.getLocID(), asPane.getLocID());
  EXPECT_EQ(nullptr, GxActorUI().getLocID());
  // Null removes the id altogether, so getLocID() is back to null and doesn't point to an empty
  // string.
  text.setLocID(nullptr);
  EXPECT_EQ(nullptr, text.getLocID());
  // A negative value checks that the option keeps its sign.
  text.setTextOption32(-7);
  EXPECT_EQ(-7, text.getTextOption32());
  EXPECT_EQ(TavVector2D(), text.getTextVector());
}

}  // namespace
