// The text actor: keys through the string tables ("$" literals, "#key#" for a missing key),
// the text attributes, the colour passed to the text, the marquee on a stepped clock and the
// writer.
#include "engine/ui/UIActorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/files/XmlTreeWriter.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/font/GxFont.h"
#include "tests/support/AssertCapture.h"
#include "tests/ui/UITestSupport.h"
#include "tests/ui/UITextSupport.h"

namespace {

class UIActorTextTest : public ::testing::Test {
protected:
  void SetUp() override { uitext::loadStringTable(); }
  bool set(const char* name, const char* value) {
    UIAttribute attribute{TavWString(name), TavWString(value)};
    return m_text.setAttribute(&attribute);
  }
  std::string shown() const { return utf8(m_text.getText()); }

  UIActorText m_text;
};

// The actor's text is the marquee's: a text long enough to be cut in a narrow clip.
class MarqueeTest : public UIActorTextTest {
protected:
  static constexpr float kStep = 0.25f;  // exact in binary: the clock adds up without drift
  static constexpr float kSpeed = 50.0f;

  void SetUp() override {
    UIActorTextTest::SetUp();
    m_font = uitext::makeFont();
    ASSERT_TRUE(m_font->isValid());
    m_text.getTextActor()->setFont(m_font.get());
    m_text.setText(TavWString("$The whole text of the notice board, scrolled now and then"));
    m_width = m_text.getTextWidth();
    ASSERT_GT(m_width, 300.0f);
    m_text.setUIPosition(TavVector2D(100, 200));
  }
  void TearDown() override { m_text.getTextActor()->setFont(nullptr); }
  // The marquee over a clip that leaves `overrun` pixels of the text outside (the 4-pixel
  // margin counted): whole pixels, so the overrun is that value less the text's fraction.
  void start(float overrun) {
    const int32_t clip = static_cast<int32_t>(std::ceil(m_width - overrun)) + 4;
    m_text.startScroll(kSpeed, clip, 24);
    m_overrun = m_width - (static_cast<float>(clip) - 4.0f);
  }
  // Cut and waiting; scrolled part of the way; resting with the end at the clip's edge; whole
  // and back at the start (the step that ends a pass).
  enum Phase { kCut, kMoving, kResting, kBack };
  Phase step() {
    m_text.update(kStep);
    const float x = m_text.UIActor::getUIPosition().x;
    const std::string text = shown();
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(x, 100.0f);
      EXPECT_LT(m_text.getTextActor()->measureTextWidth(m_text.getText()), m_text.getClipWidth());
      return kCut;
    }
    EXPECT_EQ(m_text.getText(), m_text.getResolvedText());
    if (std::fabs(x - (100.0f - m_overrun)) < 1e-3f) return kResting;
    if (x == 100.0f) return kBack;
    EXPECT_LT(x, 100.0f);
    EXPECT_GT(x, 100.0f - m_overrun);
    return kMoving;
  }
  // Steps while the phase lasts (at most `limit` steps); the seconds it lasted.
  float runWhile(Phase phase, int limit = 400) {
    int steps = 0;
    while (steps < limit && step() == phase) ++steps;
    return steps * kStep;
  }

  std::unique_ptr<GxFont> m_font;
  float m_width = 0.0f;
  float m_overrun = 0.0f;
};

}  // namespace

TEST_F(UIActorTextTest, KeysResolveThroughTheStringTablesLiteralsAndMissingMarks) {
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"GREETING", "Hello lantern"},     {"TWO_LINES", "first\nsecond"}, {"$GREETING", "GREETING"},
      {"$a $ in the middle", "a $ in the middle"}, {"$", ""},           {"", ""},
      {"NO_SUCH_KEY", "#NO_SUCH_KEY#"},  {"greeting", "#greeting#"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(set("text", c.key));
    EXPECT_EQ(shown(), c.text) << c.key;
    EXPECT_EQ(utf8(m_text.getResolvedText()), c.text) << c.key;
    EXPECT_EQ(utf8(m_text.getTextKey()), c.key);
  }
  // Text attributes are taken, not kept as loose attributes.
  EXPECT_EQ(m_text.getAttribute("text"), nullptr);
}

TEST_F(UIActorTextTest, TextFlagsTakeTheKeypadTableByTheLowEightBitsOfTheIndex) {
  struct Case {
    const char* index;
    uint8_t flags;  // 0xEE: the flags before stay
    int32_t stored;
  } cases[] = {
      {"0", 0x00, 0},  {"1", 0x02, 1},  {"2", 0x12, 2},   {"3", 0x22, 3},   {"4", 0x01, 4},
      {"5", 0x11, 5},  {"6", 0x21, 6},  {"7", 0x00, 7},   {"8", 0x10, 8},   {"9", 0x20, 9},
      {"10", 0xEE, 10}, {"261", 0x11, 261}, {"266", 0xEE, 266},
  };
  for (const Case& c : cases) {
    m_text.setTextFlags(0x23);
    set("textFlags", c.index);
    EXPECT_EQ(m_text.getTextActor()->getTextFlags(), c.flags == 0xEE ? 0x23 : c.flags) << c.index;
    EXPECT_EQ(m_text.getTextFlagsIndex(), c.stored);
  }
  // The raw setter leaves the stored index alone.
  m_text.setTextFlags(0x02);
  EXPECT_EQ(m_text.getTextFlagsIndex(), 266);
}

TEST_F(UIActorTextTest, TextColorIsTheActorsColourPassedToTheText) {
  struct Case {
    const char* value;
    TavColour colour;
  } cases[] = {
      {"10,20,30", TavColour(10, 20, 30, 255)},
      {"10,20,30,40", TavColour(10, 20, 30, 40)},
      {"300.7,-1,255.9", TavColour(44, 255, 255, 255)},
      {"1,2,3,4,5", TavColour(7, 7, 7, 7)},  // five numbers: no change
      {"1,2", TavColour(7, 7, 7, 7)},
  };
  for (const Case& c : cases) {
    m_text.setColor(TavColour(7, 7, 7, 7));
    set("textColor", c.value);
    EXPECT_EQ(m_text.getColor(), c.colour) << c.value;
    EXPECT_EQ(m_text.getTextColor(), c.colour) << c.value;
  }
  // The text's own colour may differ from the actor's; any colour change of the actor wins.
  m_text.setTextColor(TavColour(1, 2, 3, 4));
  EXPECT_EQ(m_text.getColor(), TavColour(7, 7, 7, 7));
  set("color", "9,8,7,6");
  EXPECT_EQ(m_text.getTextColor(), TavColour(9, 8, 7, 6));
}

TEST_F(UIActorTextTest, LayoutAttributesMakeASimpleLayoutFirst) {
  GxActor2DText* text = m_text.getTextActor();
  EXPECT_FALSE(text->hasLayout());
  set("textLineLength", "250");
  ASSERT_TRUE(text->hasLayout());
  EXPECT_FLOAT_EQ(text->getLineLength(), 250.0f);
  set("textLayout", "none");
  EXPECT_FALSE(text->hasLayout());
  set("textLineSpacing", "1.5");
  ASSERT_TRUE(text->hasLayout());
  EXPECT_FLOAT_EQ(text->getLineSpacing(), 1.5f);
  set("textLayout", "fancy");  // neither "none" nor "simple": nothing
  EXPECT_TRUE(text->hasLayout());
  set("textCharSpacing", "3");
  EXPECT_EQ(text->getCharSpacing(), TavVector2D(3, 0));
  set("textOffset", "4,5,6");
  EXPECT_EQ(text->getTextOffset(), TavVector2D(4, 5));
  set("textVisible", "false");
  EXPECT_FALSE(text->isVisible());
  EXPECT_TRUE(m_text.isVisible());  // still offered to hit tests
  m_text.hide();
  EXPECT_FALSE(m_text.isVisible());
  m_text.show();
  EXPECT_TRUE(text->isVisible());
  // An unknown font leaves the text without one; the id is kept for writing.
  set("textFont", "NoSuchFont");
  EXPECT_EQ(text->getFont(), nullptr);
  EXPECT_EQ(utf8(m_text.getFontId()), "NoSuchFont");
  EXPECT_EQ(m_text.getTextWidth(), -1.0f);
}

TEST_F(UIActorTextTest, NullAttributeFailsItsAssertion) {
  AssertCapture capture;
  EXPECT_FALSE(m_text.setAttribute(nullptr));
  EXPECT_TRUE(capture.saw("NULL pointer passet to UIActorText::setAttribute"));
}

TEST_F(UIActorTextTest, WritesItsClassAndTextAttributesOnlyWithAKey) {
  m_text.setId(TavWString("title"));
  auto write = [&] {
    XmlTreeWriter writer;
    m_text.serialize(writer);
    EXPECT_TRUE(writer.balanced());
    return writer.text();
  };
  std::string bare = write();
  EXPECT_NE(bare.find("<UIActor class=\"UIActorText\" id=\"title\""), std::string::npos) << bare;
  EXPECT_EQ(bare.find("text"), std::string::npos) << bare;
  set("text", "GREETING");
  set("textColor", "1,2,3");
  set("textFont", "Body");
  set("textFlags", "5");
  set("textLineLength", "100");
  const std::string full = write();
  EXPECT_NE(full.find("text=\"GREETING\" textColor=\"1,2,3,255\" textFont=\"Body\" textFlags=\"5\""),
            std::string::npos)
      << full;
  EXPECT_EQ(full.find("textLineLength"), std::string::npos);
  // reset forgets key, font and index; the text actor keeps its text.
  m_text.reset();
  EXPECT_EQ(m_text.getTextFlagsIndex(), -1);
  EXPECT_EQ(shown(), "Hello lantern");
  EXPECT_EQ(write().find("text="), std::string::npos);
}

TEST_F(MarqueeTest, WaitsSixSecondsCutThenScrollsRestsTwoSecondsAndWaitsTwentyFive) {
  start(100.0f);
  EXPECT_FLOAT_EQ(m_text.getClipWidth(), m_width - m_overrun);
  EXPECT_TRUE(m_text.getTextActor()->isClipEnabled());
  // The first wait (the step that ends it still shows the cut text).
  EXPECT_FLOAT_EQ(runWhile(kCut), 6.0f);
  EXPECT_TRUE(m_text.isScrollPassRunning());
  // The step that left the wait moved the text; it scrolls at 50 pixels a second until its end
  // reaches the clip's edge (100 pixels: two seconds, to a step), then rests there two seconds.
  const float moving = runWhile(kMoving) + kStep;
  EXPECT_NEAR(moving, m_overrun / kSpeed, kStep);
  // The step that ends the rest puts the whole text back at the start.
  const float resting = runWhile(kResting) + kStep;
  EXPECT_NEAR(moving + resting, 4.0f, kStep);
  EXPECT_FALSE(m_text.isScrollPassRunning());
  // Then it waits, cut, for 25 seconds (the last step of the wait starts the next pass).
  EXPECT_FLOAT_EQ(runWhile(kCut), 25.0f);
  EXPECT_EQ(step(), kMoving);
  // The UI position a screen reads is the base while the marquee runs.
  EXPECT_EQ(m_text.getUIPosition(), TavVector2D(100, 200));
}

TEST_F(MarqueeTest, AFittingTextNeverMovesNorIsCut) {
  start(-20.0f);
  for (int i = 0; i < 200; ++i) {
    m_text.update(kStep);
    ASSERT_EQ(m_text.UIActor::getUIPosition(), TavVector2D(100, 200));
    ASSERT_EQ(m_text.getText(), m_text.getResolvedText());
  }
}

TEST_F(MarqueeTest, HoldScrollsWithoutWaitingAndClearingItRestartsTheLongWait) {
  start(100.0f);
  m_text.update(kStep);
  EXPECT_FLOAT_EQ(m_text.getScrollTimer(), 6.0f - kStep);
  m_text.setScrollHold(false);  // clear while clear: the timer is untouched
  EXPECT_FLOAT_EQ(m_text.getScrollTimer(), 6.0f - kStep);
  m_text.setScrollHold(true);
  EXPECT_EQ(step(), kMoving);
  // Held, the passes follow each other without a wait.
  int cut = 0;
  for (int i = 0; i < 100; ++i) cut += step() == kCut ? 1 : 0;
  EXPECT_EQ(cut, 0);
  m_text.setScrollHold(false);
  EXPECT_FLOAT_EQ(m_text.getScrollTimer(), 25.0f);
}

TEST_F(MarqueeTest, StopPutsTheWholeTextBackAtTheBaseUnclipped) {
  start(100.0f);
  runWhile(kCut);
  EXPECT_EQ(step(), kMoving);
  m_text.stopScroll();
  EXPECT_FALSE(m_text.isScrolling());
  EXPECT_EQ(m_text.UIActor::getUIPosition(), TavVector2D(100, 200));
  EXPECT_FLOAT_EQ(m_text.getScrollTimer(), 25.0f);
  EXPECT_EQ(m_text.getText(), m_text.getResolvedText());
  EXPECT_FALSE(m_text.getTextActor()->isClipEnabled());
  m_text.update(kStep);
  EXPECT_EQ(m_text.UIActor::getUIPosition(), TavVector2D(100, 200));
}
