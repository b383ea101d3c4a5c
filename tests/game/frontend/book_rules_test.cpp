// The location book's rules apart from its UI: frame actors, the heading, availability, the
// order of the location buttons, page sets, what "startMainGame" launches and the glides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/text/TavWStringToChar.h"
#include "game/frontend/BookRules.h"

namespace {

std::string narrowText(const TavWString& s) { return TavWStringToChar(s).c_str(); }

TavArray<TavWString> listOf(std::initializer_list<const char*> items) {
  TavArray<TavWString> out;
  for (const char* item : items) out.add(TavWString(item));
  return out;
}

std::vector<std::string> items(const TavArray<TavWString>& list) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < list.size(); ++i) out.push_back(narrowText(list[i]));
  return out;
}

}  // namespace

TEST(BookRulesTest, FrameActorsAreTheSixFixedIds) {
  for (const char* id : {"bg", "bgback", "bgb", "menuBtn_Exit", "marker", "menuBtn_Exit_sh"}) {
    EXPECT_TRUE(isBookFrameActor(TavWString(id))) << id;
  }
  for (const char* id : {"", "BG", "bg2", "menuBtn_Exit2", "chapter_heading"}) {
    EXPECT_FALSE(isBookFrameActor(TavWString(id))) << id;
  }
}

TEST(BookRulesTest, HeadingOfTheCurrentChapter) {
  const TavWString seventh("chapter7");
  BookHeading heading = bookHeading(&seventh, 8);
  EXPECT_EQ(heading.kind, BookHeading::kFormat);
  EXPECT_EQ(narrowText(heading.key), "ChapterProgressFormat");
  EXPECT_EQ(heading.number, 2);
  EXPECT_EQ(heading.count, 4);

  // The number follows the last "r": "chapter12" is 12.
  const TavWString twelfth("chapter12");
  EXPECT_EQ(bookHeading(&twelfth, 14).number, 7);

  const TavWString finished("finished");
  heading = bookHeading(&finished, 8);
  EXPECT_EQ(heading.kind, BookHeading::kKey);
  EXPECT_EQ(narrowText(heading.key), "Part1Complete");

  const TavWString other("epilogue");
  EXPECT_EQ(bookHeading(&other, 8).kind, BookHeading::kBlank);
  // No current chapter (after the last one): a blank heading, nothing read.
  EXPECT_EQ(bookHeading(nullptr, 8).kind, BookHeading::kBlank);
}

TEST(BookRulesTest, AvailabilityByChapterReplayAndProgress) {
  struct Case {
    bool chapter, replay, unlocked, finished, available;
  } cases[] = {
      {true, false, false, false, false},  // locked
      {true, false, true, false, true},    // open
      {true, false, true, true, false},    // finished
      {true, true, true, true, true},      // replay: finished ones stay open
      {true, true, false, false, true},    // replay opens everything
      {false, true, true, false, false},   // no current chapter: nothing
      {false, false, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isBookEntryAvailable(c.chapter, c.replay, c.unlocked, c.finished), c.available)
        << c.chapter << c.replay << c.unlocked << c.finished;
  }
  const TavWString finished("finished_replay"), plain("chapter1");
  EXPECT_TRUE(isReplayMode(&finished));
  EXPECT_FALSE(isReplayMode(&plain));
  EXPECT_FALSE(isReplayMode(nullptr));
}

TEST(BookRulesTest, NextLocationIsSwappedFirst) {
  TavArray<TavWString> list = listOf({"a", "b", "c"});
  swapMatchesToFront(list, [](const TavWString& id) { return id == "c"; });
  EXPECT_EQ(items(list), (std::vector<std::string>{"c", "b", "a"}));
  // No match: the order stays.
  swapMatchesToFront(list, [](const TavWString&) { return false; });
  EXPECT_EQ(items(list), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(BookRulesTest, PageSetIsEverySetHoldingTheNextLocation) {
  const TavArray<TavWString> names = listOf({"west", "east", "north"});
  auto setOf = [](const TavWString& name) {
    if (name == "west") return listOf({"harbour", "quay"});
    if (name == "east") return listOf({"lighthouse"});
    return listOf({"quay", "cliffs"});
  };
  TavArray<TavWString> set;
  currentPageSet(names, TavWString("quay"), setOf, set);
  EXPECT_EQ(items(set), (std::vector<std::string>{"harbour", "quay", "quay", "cliffs"}));
  TavArray<TavWString> none;
  currentPageSet(names, TavWString("nowhere"), setOf, none);
  EXPECT_EQ(none.size(), 0u);  // every location text stays on the page
}

TEST(BookRulesTest, StartMainGameLaunches) {
  struct Case {
    const char* game;
    const char* className;
    const char* phase;
    bool bookParams;
  } cases[] = {
      {"main", "MainGame", "", true},
      {"minigame-3-x", "PuzzleGame", "x", false},
      {"minigame-2", "MemoryGame", "2", false},
      {"minigame-1-teacup", "DifferenceGame", "teacup", false},
      {"minigame-4-gears", "ThoughtLiberationGame", "gears", false},
      {"minigame-5", "WordSearchGame", "5", false},
      {"puzzle", "", "puzzle", false},  // no match: nothing is pushed
      {"", "", "", false},
  };
  for (const Case& c : cases) {
    const BookLaunch launch = bookLaunchFor(TavWString(c.game));
    EXPECT_EQ(narrowText(launch.className), c.className) << c.game;
    EXPECT_EQ(narrowText(launch.phase), c.phase) << c.game;
    EXPECT_EQ(launch.withBookParams, c.bookParams) << c.game;
  }
}

TEST(BookRulesTest, HighlightJumpsFromFarThenGlides) {
  // The start target is far away: the first move jumps.
  EXPECT_FLOAT_EQ(highlightStep(-100000.0f, 275.0f), 275.0f);
  EXPECT_FLOAT_EQ(highlightStep(275.0f, -100000.0f), -100000.0f);
  // Within 1000 pixels: 5 percent of the way each frame.
  EXPECT_FLOAT_EQ(highlightStep(100.0f, 300.0f), 110.0f);
  EXPECT_FLOAT_EQ(highlightStep(300.0f, 100.0f), 290.0f);
  EXPECT_FLOAT_EQ(highlightStep(0.0f, 1000.0f), 50.0f);  // exactly 1000 still glides
  EXPECT_FLOAT_EQ(selectorStep(0.0f, 100.0f), 10.0f);
}

TEST(BookRulesTest, PassPrefix) {
  EXPECT_EQ(narrowText(passPrefix(0)), ".pass.0.");
  EXPECT_EQ(narrowText(passPrefix(12)), ".pass.12.");
}
