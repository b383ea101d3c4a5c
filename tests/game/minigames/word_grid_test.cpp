// The word-search puzzle: placement, the drag's line and direction test, matches and limits.
#include "game/minigames/WordGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "tests/support/LogCapture.h"

namespace {

TavWString wideText(const char* text) { return TavWString(text); }

// A grid from rows of ASCII text.
WordGrid gridOf(const std::vector<std::string>& rows) {
  WordGrid grid;
  size_t cols = 0;
  // The longest row sets the number of columns. Shorter rows leave their last cells unset.
  for (const std::string& row : rows) cols = row.size() > cols ? row.size() : cols;
  EXPECT_TRUE(grid.setSize(static_cast<int32_t>(rows.size()), static_cast<int32_t>(cols)));
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      // Each character is stored as it stands, so a dot becomes a letter in the grid and not an
      // empty cell.
      grid.setLetter(static_cast<int32_t>(r), static_cast<int32_t>(c), static_cast<uint16_t>(rows[r][c]));
    }
  }
  return grid;
}

std::string narrowed(const TavWString& text) {
  std::string out;
  // Keeps only the low byte of each unit, so it suits ASCII texts alone.
  for (uint32_t i = 0; i < text.length(); ++i) out += static_cast<char>(text.charAt(i));
  return out;
}

}  // namespace

TEST(WordGridTest, WordFoundForwardsAndBackwards) {
  for (bool backwards : {false, true}) {
    WordGrid grid = gridOf({"XCATX", "QQQQQ"});
    ASSERT_TRUE(grid.addWord(wideText("CAT")));
    // The letters are already in the grid, so the word is only marked as placed. Without the mark
    // matchSelection would pass it over.
    grid.setPlaced(0);
    ASSERT_TRUE(backwards ? grid.selectLine(0, 3, 0, 1) : grid.selectLine(0, 1, 0, 3));
    // The selection reads in the direction of the drag, and the match accepts the word in either
    // order.
    EXPECT_EQ(narrowed(grid.getSelection()), backwards ? "TAC" : "CAT");
    EXPECT_EQ(grid.matchSelection(), 0);
    EXPECT_TRUE(grid.isFound(0));
    EXPECT_EQ(grid.matchSelection(), -1);   // found words match no more
  }
}

TEST(WordGridTest, LettersCompareCaseBlindForAsciiOnly) {
  WordGrid grid = gridOf({"cat"});
  ASSERT_TRUE(grid.addWord(wideText("Cat")));
  grid.setPlaced(0);
  ASSERT_TRUE(grid.selectLine(0, 0, 0, 2));
  EXPECT_EQ(grid.matchSelection(), 0);
  // 0x0439 is a small Cyrillic letter whose capital is 0x0419; it has to come back unchanged.
  EXPECT_EQ(wordSearchUpper(0x0439), 0x0439);   // no C toupper on units beyond ASCII
}

TEST(WordGridTest, OnlyTheFirstOfTwoCopiesIsFoundPerRelease) {
  WordGrid grid = gridOf({"DOG"});
  ASSERT_TRUE(grid.addWord(wideText("DOG")));
  ASSERT_TRUE(grid.addWord(wideText("DOG")));
  grid.setPlaced(0);
  grid.setPlaced(1);
  ASSERT_TRUE(grid.selectLine(0, 0, 0, 2));
  // The search goes by index and skips found words. The same selection therefore gives word 0
  // first and word 1 on the second call.
  EXPECT_EQ(grid.matchSelection(), 0);
  EXPECT_FALSE(grid.isFound(1));
  EXPECT_EQ(grid.matchSelection(), 1);
}

TEST(WordGridTest, UnplacedWordNeverMatches) {
  // Random mode: a word too long for the grid is not placed, and spelling it finds nothing.
  WordGrid grid;
  ASSERT_TRUE(grid.setSize(3, 3));
  ASSERT_TRUE(grid.addWord(wideText("LONGWORD")));
  ASSERT_TRUE(grid.addWord(wideText("AB")));
  // A fixed seed keeps the random placement the same on every run.
  TavRandom random(7);
  // Eight letters fit in no direction on a 3 by 3 grid, so no choice of the random generator can
  // place the word.
  EXPECT_FALSE(grid.placeRandomly(0, random));
  EXPECT_TRUE(grid.placeRandomly(1, random));
  EXPECT_EQ(grid.getPlacedCount(), 1);
  // A second grid spells the word in full but never marks it as placed, which shows that the
  // missing mark alone prevents the match.
  WordGrid spelled = gridOf({"LONGWORD"});
  ASSERT_TRUE(spelled.addWord(wideText("LONGWORD")));
  ASSERT_TRUE(spelled.selectLine(0, 0, 0, 7));
  EXPECT_EQ(spelled.matchSelection(), -1);
  EXPECT_FALSE(spelled.isFound(0));
}

TEST(WordGridTest, PlaceWordInEachDirection) {
  // From the middle of a 5 x 5 grid: direction d writes along its (row, column) step.
  const int32_t steps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  // The numbers start at left and go round by way of down: 0 is left, 2 down, 4 right and 6 up,
  // with the diagonals between them.
  for (int32_t d = 0; d < 8; ++d) {
    WordGrid grid;
    ASSERT_TRUE(grid.setSize(5, 5));
    ASSERT_TRUE(grid.addWord(wideText("ABC")));
    // Three letters from the middle reach exactly to the edge, rows or columns 0 and 4, so the
    // word fits in all eight directions.
    ASSERT_TRUE(grid.placeWord(0, 2, 2, d)) << d;
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(grid.letterAt(2 + i * steps[d][0], 2 + i * steps[d][1]), 'A' + i) << d;
    }
    EXPECT_TRUE(grid.isPlaced(0));
    EXPECT_TRUE(grid.findInGrid(0));
    // Off the edge: from the corner the word does not fit in the outward directions.
    WordGrid corner;
    ASSERT_TRUE(corner.setSize(5, 5));
    ASSERT_TRUE(corner.addWord(wideText("ABC")));
    // From (0,0) any negative step leaves the grid, so only down, down-right and right fit,
    // directions 2, 3 and 4.
    const bool fits = steps[d][0] >= 0 && steps[d][1] >= 0;
    EXPECT_EQ(corner.placeWord(0, 0, 0, d), fits) << d;
  }
}

TEST(WordGridTest, PlaceWordSharesEqualLettersOnly) {
  WordGrid grid = gridOf({"..A..", ".....", "....."});
  for (int32_t c = 0; c < 5; ++c) {
    // gridOf stored the dots as letters, so they are set to 0, the empty cell. The lower rows keep
    // their dots, which does no harm because both words run along row 0.
    if (c != 2) grid.setLetter(0, c, 0);
  }
  grid.setLetter(0, 2, 'A');
  ASSERT_TRUE(grid.addWord(wideText("CAT")));
  ASSERT_TRUE(grid.addWord(wideText("XYZ")));
  // C, A and T fall on columns 1 to 3, and the A meets the equal letter already in column 2.
  EXPECT_TRUE(grid.placeWord(0, 0, 1, 4));
  // X would fit in column 0, but Y meets the C in column 1.
  EXPECT_FALSE(grid.placeWord(1, 0, 0, 4));
  // A refused word leaves no letters behind: the cell where X would have gone is still empty.
  EXPECT_EQ(grid.letterAt(0, 0), 0);
}

TEST(WordGridTest, WordAsLongAsTheGridStartsAtTheEdge) {
  WordGrid grid;
  ASSERT_TRUE(grid.setSize(4, 5));
  ASSERT_TRUE(grid.addWord(wideText("FIVES")));
  // Five letters fill all five columns, so the word can only start at the edge, and the start is
  // moved there instead of the word being refused.
  EXPECT_TRUE(grid.placeWord(0, 2, 3, 4));   // column 3 becomes 0
  EXPECT_EQ(grid.letterAt(2, 0), 'F');
  WordGrid tall;
  ASSERT_TRUE(tall.setSize(4, 4));
  ASSERT_TRUE(tall.addWord(wideText("FOUR")));
  EXPECT_TRUE(tall.placeWord(0, 1, 2, 2));    // odd row and as long as the rows: row 0
  EXPECT_EQ(tall.letterAt(0, 2), 'F');
  EXPECT_EQ(tall.letterAt(3, 2), 'R');
}

TEST(WordGridTest, FillerTakesOnlyEmptyCells) {
  WordGrid grid;
  ASSERT_TRUE(grid.setSize(15, 15));
  // A letter outside A to Z, so the filler could not have produced it and overwriting it would
  // show.
  grid.setLetter(3, 4, 0x0419);
  TavRandom random(11);
  grid.fillEmpty(random);
  EXPECT_EQ(grid.letterAt(3, 4), 0x0419);
  for (int32_t r = 0; r < 15; ++r) {
    for (int32_t c = 0; c < 15; ++c) {
      if (r == 3 && c == 4) continue;
      // All other cells started at 0, so the range check also proves that none was left empty.
      EXPECT_GE(grid.letterAt(r, c), 'A');
      EXPECT_LE(grid.letterAt(r, c), 'Z');
    }
  }
}

TEST(WordGridTest, SelectLineKeepsTheLastStraightLine) {
  WordGrid grid = gridOf({"ABCD", "EFGH", "IJKL"});
  ASSERT_TRUE(grid.selectLine(0, 0, 2, 2));
  EXPECT_EQ(narrowed(grid.getSelection()), "AFK");
  // A failed call keeps the earlier letters and cells, so the marked line stays on the last
  // straight one while the drag passes between directions.
  EXPECT_FALSE(grid.selectLine(0, 0, 1, 2));   // two right, one down: not straight
  EXPECT_EQ(narrowed(grid.getSelection()), "AFK");
  EXPECT_EQ(grid.getSelectedCells().size(), 3u);
  ASSERT_TRUE(grid.selectLine(2, 3, 2, 0));
  EXPECT_EQ(narrowed(grid.getSelection()), "LKJI");
  // Start and end on the same cell is a valid line of one letter.
  ASSERT_TRUE(grid.selectLine(1, 1, 1, 1));
  EXPECT_EQ(narrowed(grid.getSelection()), "F");
}

TEST(WordGridTest, DirectionTestWithEqualSpacingPassesAllEight) {
  const TavVector2D start(200.0f, 200.0f);
  for (int32_t dx = -1; dx <= 1; ++dx) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      // 14 steps is the longest line in a grid of 15 cells a side.
      for (int32_t k = 1; k <= 14; ++k) {
        const TavVector2D end(start.x + 40.0f * dx * k, start.y + 40.0f * dy * k);
        EXPECT_TRUE(WordGrid::passesDirectionTest(start, end)) << dx << "," << dy << " x" << k;
      }
    }
  }
}

TEST(WordGridTest, DirectionTestWithSpacing40And38) {
  const TavVector2D start(300.0f, 300.0f);
  int32_t a = 0;
  int32_t b = 0;
  // The two numbers are fixed exactly here because the pass or refusal below rests on them. The
  // opposite drag gives the same pair with both signs turned.
  WordGrid::directionNumbers(start, TavVector2D(340.0f, 338.0f), a, b);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 6);
  WordGrid::directionNumbers(start, TavVector2D(220.0f, 224.0f), a, b);
  EXPECT_EQ(a, -9);
  EXPECT_EQ(b, -6);
  // With steps of 40 across and 38 down, the two diagonals whose offsets have the same sign are
  // refused, while the six other directions in the table pass. A change to the spacing or to the
  // test can shift this.
  EXPECT_FALSE(WordGrid::passesDirectionTest(start, TavVector2D(340.0f, 338.0f)));
  EXPECT_FALSE(WordGrid::passesDirectionTest(start, TavVector2D(220.0f, 224.0f)));
  const float others[6][2] = {{40, 0}, {-40, 0}, {0, 38}, {0, -38}, {-40, 38}, {40, -38}};
  for (const auto& o : others) {
    EXPECT_TRUE(WordGrid::passesDirectionTest(start, TavVector2D(start.x + o[0], start.y + o[1])))
        << o[0] << "," << o[1];
  }
  // Ten columns right and one row down still passes (b = 0).
  EXPECT_TRUE(WordGrid::passesDirectionTest(start, TavVector2D(start.x + 400.0f, start.y + 38.0f)));
}

TEST(WordGridTest, OneCellReleaseTestsNothing) {
  // A drag with no length has no direction, so it is refused, although selectLine accepts a single
  // cell.
  EXPECT_FALSE(WordGrid::passesDirectionTest(TavVector2D(10, 10), TavVector2D(10, 10)));
}

TEST(WordGridTest, LimitsCheckedBeforeStoring) {
  LogCapture log;
  WordGrid grid;
  EXPECT_TRUE(grid.addWord(wideText("ABCDEFGHIJKLMNO")));    // 15
  EXPECT_FALSE(grid.addWord(wideText("ABCDEFGHIJKLMNOP")));  // 16
  EXPECT_TRUE(log.contains("longer than 15"));
  // An empty word is refused too and takes no place in the list.
  EXPECT_FALSE(grid.addWord(TavWString()));
  // Starts at 1 because the word of 15 letters is already stored. The refused ones do not count,
  // so 64 more words reach the limit of 65.
  for (int32_t i = 1; i < WordGrid::kMaxWords; ++i) EXPECT_TRUE(grid.addWord(wideText("WORD")));
  EXPECT_EQ(grid.getWordCount(), 65);
  EXPECT_FALSE(grid.addWord(wideText("MORE")));
  // The count is checked again to show that the refused word was not stored.
  EXPECT_EQ(grid.getWordCount(), 65);
  EXPECT_TRUE(log.contains("too many words"));
  // Rows and columns are tested separately, each one over the limit while the other is valid.
  EXPECT_FALSE(grid.setSize(16, 15));
  EXPECT_FALSE(grid.setSize(15, 16));
  EXPECT_TRUE(log.contains("outside 1 .. 15"));
  EXPECT_TRUE(grid.setSize(15, 15));
}
