// The story board's pages: the leading "{...}" blocks, the placement of one-line and longer
// pages with their rules, and the board's timeline on a manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/text/TavWStringToChar.h"
#include "game/frontend/StoryBoardText.h"
#include "game/frontend/StoryBoardTimeline.h"

namespace {

std::string boardText(const TavWString& s) { return TavWStringToChar(s).c_str(); }

// Records what the timeline asks of the screen.
class RecordingStage : public StoryBoardStage {
public:
  bool isWaiting(const TavWString& id) override {
    if (id == "text") return !textShown;
    if (id == "next") return !nextShown;
    return std::find(missing.begin(), missing.end(), boardText(id)) == missing.end() &&
           std::find(shown.begin(), shown.end(), boardText(id)) == shown.end();
  }
  void showPicture(const TavWString& id, bool fade) override {
    shown.push_back(boardText(id));
    log.push_back("picture:" + boardText(id) + (fade ? "/fade" : ""));
  }
  void showPage(const TavWString& key) override {
    textShown = true;
    log.push_back("page:" + boardText(key));
  }
  void showNextButton(bool show) override {
    nextShown = show;
    log.push_back(show ? "next:show" : "next:hide");
  }
  bool hasRunningEffects() override { return effects; }
  void clearPage() override { log.push_back("clear"); }
  void turnPage() override { log.push_back("turn"); }
  void leave() override { log.push_back("leave"); }

  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  bool textShown = false;
  bool nextShown = false;
  bool effects = false;
  std::vector<std::string> shown;
  std::vector<std::string> missing;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

GameFlow::StoryShowcase showcase(const char* id, float time, bool fade = false) {
  GameFlow::StoryShowcase s;
  s.id = id;
  s.time = time;
  s.fade = fade;
  return s;
}

class StoryBoardTimelineTest : public ::testing::Test {
protected:
  void run(float seconds, float step = 0.1f) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += step) timeline.update(step);
  }
  RecordingStage stage;
  StoryBoardTimeline timeline{stage};
  GameFlow::StoryBoard board;
};

}  // namespace

TEST(StoryBoardTextTest, LeadingBraceBlocksAreDropped) {
  struct Case {
    const char* key;
    const char* shown;
  } cases[] = {
      {"{page:1}{mood:quiet}prologue_text2", "prologue_text2"},
      {"{a}$Literal {b} text", "$Literal {b} text"},
      {"plain", "plain"},
      {"{}", ""},
      {"{unclosed text", "{unclosed text"},
      {"{a}{unclosed", "{unclosed"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(boardText(stripBraceBlocks(TavWString(c.key))), c.shown) << c.key;
}

TEST(StoryBoardTextTest, OneLinePageIsCentredOnItsLine) {
  // 24 px high with a 20 px font: one line (at most 1.5 x 20).
  const StoryTextPlacement place = placeStoryText(24.0f, 20.0f, 300.0f, 172.0f, 495.0f);
  EXPECT_STREQ(place.flags, "8");
  EXPECT_FLOAT_EQ(place.x, 172.0f + 150.0f);
  EXPECT_FLOAT_EQ(place.y, 495.0f + (198.0f - 24.0f) / 2.0f);
  ASSERT_TRUE(place.rules);
  const float gap = (198.0f - 24.0f) / 4.0f;
  EXPECT_FLOAT_EQ(place.ruleAboveY, place.y - gap - 6.0f);
  EXPECT_FLOAT_EQ(place.ruleBelowY, place.y + 24.0f + gap);
  // Exactly 1.5 x the font size is still one line.
  EXPECT_STREQ(placeStoryText(30.0f, 20.0f, 300.0f, 0.0f, 0.0f).flags, "8");
}

TEST(StoryBoardTextTest, LongerPageIsLeftAlignedAndTallOnesLoseTheirRules) {
  const StoryTextPlacement three = placeStoryText(72.0f, 20.0f, 680.0f, 172.0f, 495.0f);
  EXPECT_STREQ(three.flags, "7");
  EXPECT_FLOAT_EQ(three.x, 172.0f);
  EXPECT_FLOAT_EQ(three.y, 495.0f + 63.0f);
  EXPECT_TRUE(three.rules);
  // 158.4 px or more: no rules.
  EXPECT_FALSE(placeStoryText(158.4f, 20.0f, 680.0f, 0.0f, 0.0f).rules);
  EXPECT_FALSE(placeStoryText(190.0f, 20.0f, 680.0f, 0.0f, 0.0f).rules);
  EXPECT_TRUE(placeStoryText(158.3f, 20.0f, 680.0f, 0.0f, 0.0f).rules);
}

TEST_F(StoryBoardTimelineTest, PopupDelayCountsFromTheEndOfTheLoadingDisplay) {
  board.popupDelay = 2.0f;
  board.showcases.add(showcase("quay", 0.5f, true));
  board.showcases.add(showcase("lamp", 1.0f));
  board.texts.add(TavWString("page1"));
  timeline.start(&board);
  // The clock stands still until the loading display has faded out.
  run(5.0f);
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kWaiting);
  EXPECT_TRUE(stage.take().empty());
  timeline.setRunning();
  // Quarter seconds add up exactly.
  run(2.0f, 0.25f);
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kWaiting);  // 2 s is not past the delay
  run(0.25f, 0.25f);
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kShowing);
  EXPECT_TRUE(stage.take().empty());
  run(0.25f, 0.25f);
  EXPECT_TRUE(stage.take().empty());
  run(0.25f, 0.25f);
  EXPECT_EQ(stage.take(), (Log{"picture:quay/fade"}));
  run(0.5f, 0.25f);
  EXPECT_EQ(stage.take(), (Log{"picture:lamp"}));
  // No "text" showcase: the pages wait for the next button; the state stays.
  run(3.0f);
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kShowing);
}

TEST_F(StoryBoardTimelineTest, ThreePagesWithNextShowcaseThenLeave) {
  board.showcases.add(showcase("text", 0.0f));
  board.showcases.add(showcase("next", 1.0f));
  for (const char* key : {"{p1}page1", "page2", "page3"}) board.texts.add(TavWString(key));
  timeline.start(&board);
  timeline.setRunning();
  run(0.2f);  // past the delay of 0
  run(0.2f);
  EXPECT_EQ(stage.take(), (Log{"page:{p1}page1"}));  // the screen strips the blocks
  run(1.0f);
  EXPECT_EQ(stage.take(), (Log{"next:show"}));
  for (const char* page : {"page2", "page3"}) {
    timeline.onNextButton();
    EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kPageFading);
    EXPECT_EQ(stage.take(), (Log{"turn", "next:hide"}));
    // While the page fades out, "nextButton" does nothing.
    stage.effects = true;
    run(0.3f);
    timeline.onNextButton();
    EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kPageFading);
    EXPECT_TRUE(stage.take().empty());
    stage.effects = false;
    run(0.1f);
    EXPECT_EQ(stage.take(), (Log{"clear"}));
    run(0.1f);
    EXPECT_EQ(stage.take(), (Log{std::string("page:") + page}));
    // The re-armed "next" showcase brings the button back.
    run(0.1f);
    EXPECT_EQ(stage.take()[0], "next:show");
  }
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kAllShown);
  timeline.onNextButton();
  EXPECT_EQ(stage.take(), (Log{"leave"}));
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kIdle);
  timeline.onNextButton();  // idle: nothing
  EXPECT_TRUE(stage.take().empty());
}

TEST_F(StoryBoardTimelineTest, TextShowcaseOnABoardWithoutTextsShowsTheNextButton) {
  board.showcases.add(showcase("text", 0.5f));
  board.showcases.add(showcase("gulls", 3.0f));
  timeline.start(&board);
  timeline.setRunning();
  run(1.0f);
  // No page to read: the next button instead, and the board can be left.
  EXPECT_EQ(stage.take(), (Log{"next:show"}));
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kAllShown);
  timeline.onNextButton();
  EXPECT_EQ(stage.take(), (Log{"leave"}));
}

TEST_F(StoryBoardTimelineTest, NextAfterTheLastPageWhileAShowcaseIsPending) {
  board.showcases.add(showcase("text", 0.0f));
  board.showcases.add(showcase("next", 0.5f));
  board.showcases.add(showcase("late", 60.0f));
  board.texts.add(TavWString("only"));
  timeline.start(&board);
  timeline.setRunning();
  run(1.0f);
  EXPECT_EQ(stage.take(), (Log{"page:only", "next:show"}));
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kShowing);  // "late" is pending
  timeline.onNextButton();
  run(0.2f);
  // The texts have run out: the button comes back and the next press leaves.
  EXPECT_EQ(stage.take(), (Log{"turn", "next:hide", "clear", "next:show"}));
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kAllShown);
  EXPECT_EQ(timeline.getTextIndex(), 1u);
  timeline.onNextButton();
  EXPECT_EQ(stage.take(), (Log{"leave"}));
}

TEST_F(StoryBoardTimelineTest, MissingShowcaseActorsAreSkipped) {
  stage.missing.push_back("ghost");
  board.showcases.add(showcase("ghost", 0.0f));
  board.showcases.add(showcase("text", 0.0f));
  board.texts.add(TavWString("p"));
  timeline.start(&board);
  timeline.setRunning();
  run(0.3f);
  EXPECT_EQ(stage.take(), (Log{"page:p", "next:show"}));
  EXPECT_EQ(timeline.getState(), StoryBoardTimeline::kAllShown);
  EXPECT_EQ(board.showcases[0].shown, 1);
}
