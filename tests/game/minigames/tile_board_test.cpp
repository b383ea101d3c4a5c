// The tile-group collapse board: groups, scoring, the paced falls and column shifts, the end test.
#include "game/minigames/TileBoard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// A board from rows of text: a digit is a kind, "." an empty cell.
TileBoard boardOf(const std::vector<std::string>& rows) {
  // The first row sets the number of columns, so all rows must have the same length. EXPECT is
  // used because gtest's ASSERT macros need a function that returns void.
  TileBoard board;
  EXPECT_TRUE(board.setSize(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows[0].size())));
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      // Dots are skipped, which relies on setSize leaving every cell empty. A digit becomes its
      // value: '3' - '0' is 3.
      if (rows[r][c] != '.') board.setKind(static_cast<int32_t>(r), static_cast<int32_t>(c), rows[r][c] - '0');
    }
  }
  return board;
}

// The reverse of boardOf, so a whole board can be compared in one check and a failure prints
// readable rows. It works for kinds 0 to 9 only, one character per cell.
std::vector<std::string> textOf(const TileBoard& board) {
  std::vector<std::string> rows;
  for (int32_t r = 0; r < board.getRows(); ++r) {
    std::string row;
    for (int32_t c = 0; c < board.getCols(); ++c) {
      const int32_t kind = board.kindAt(r, c);
      row += kind == TileBoard::kEmpty ? '.' : static_cast<char>('0' + kind);
    }
    rows.push_back(row);
  }
  return rows;
}

// The context pointer must point to an int32_t, which goes up by one for each tile moved.
void countMove(void* context, const TileBoard::Move&) { ++*static_cast<int32_t*>(context); }

}  // namespace

TEST(TileBoardTest, TwoByTwoOfOneKindLightsWholeScoresTwentyOneAndClears) {
  for (int32_t start = 0; start < 4; ++start) {
    TileBoard board = boardOf({"33", "33"});
    // The arguments are kind, row and column, and the result is the number of cells newly lit.
    EXPECT_EQ(board.floodFill(3, start / 2, start % 2), 4);
    for (int32_t r = 0; r < 2; ++r) {
      for (int32_t c = 0; c < 2; ++c) EXPECT_TRUE(board.isGlowing(r, c));
    }
    EXPECT_EQ(TileBoard::groupPoints(4), 21);
    EXPECT_EQ(board.removeGlowing(), 4);
    EXPECT_EQ(board.tilesInPlay(), 0);
    EXPECT_FALSE(board.hasMove());
    EXPECT_EQ(TileBoard::grade(board.tilesInPlay()), 0);
  }
}

TEST(TileBoardTest, FloodFillFollowsEdgesOnlyAndSkipsGlowingCells) {
  TileBoard board = boardOf({"110", "010", "101"});
  // The fill passes from (0,1) down to (1,1) and stops there, because the 1s in the bottom row
  // touch it only at corners.
  EXPECT_EQ(board.floodFill(1, 0, 0), 3);   // (0,0), (0,1), (1,1)
  EXPECT_FALSE(board.isGlowing(2, 0));      // diagonal only
  EXPECT_EQ(board.floodFill(1, 0, 1), 0);   // already glowing
  EXPECT_EQ(board.floodFill(0, 5, 5), 0);   // outside
  EXPECT_EQ(board.floodFill(1, 0, 2), 0);   // another kind
  // Glow stays on until it is cleared or removed, so the next fill starts from an unlit board.
  board.clearGlow();
  EXPECT_EQ(board.floodFill(1, 2, 2), 1);   // a lone tile glows alone
}

TEST(TileBoardTest, GroupPointsFollowFibonacciSums) {
  const struct {
    int32_t tiles;
    int64_t points;
  } cases[] = {{0, 0}, {1, 3}, {2, 6}, {3, 12}, {4, 21}, {5, 36}, {10, 429}, {40, 3 * 267914295LL}};
  // The sum is 3 x (F(n + 2) - 1): five tiles give 3 x (13 - 1) = 36 and ten give 3 x (144 - 1) =
  // 429.
  for (const auto& c : cases) EXPECT_EQ(TileBoard::groupPoints(c.tiles), c.points) << c.tiles;
}

TEST(TileBoardTest, GroupOf256TilesSaturatesThePoints) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(TileBoard::groupPoints(43), kMax);   // 3 x (F45 - 1) no longer fits in 32 bits
  // 42 tiles give 3 x 701408732 = 2104226196, the last value below the 32-bit maximum of
  // 2147483647.
  EXPECT_LT(TileBoard::groupPoints(42), kMax);
  EXPECT_EQ(TileBoard::groupPoints(256), kMax);
  EXPECT_EQ(TileBoard::addPoints(100, TileBoard::groupPoints(256)), kMax);
  // The addition saturates as well; a plain 32-bit sum would overflow here.
  EXPECT_EQ(TileBoard::addPoints(kMax - 1, 21), kMax);
  EXPECT_EQ(TileBoard::addPoints(0, 21), 21);

  TileBoard board;
  ASSERT_TRUE(board.setSize(16, 16));
  for (int32_t r = 0; r < 16; ++r) {
    for (int32_t c = 0; c < 16; ++c) board.setKind(r, c, 2);
  }
  // The largest board as one group, filled from a cell in the middle so that the fill must spread
  // in all four directions.
  EXPECT_EQ(board.floodFill(2, 7, 9), 256);
  EXPECT_EQ(board.removeGlowing(), 256);
}

TEST(TileBoardTest, GradeTable) {
  const int32_t expected[] = {0, 1, 1, 2, 2, 3, 4, 4, 4};
  // The index is the number of tiles left: 1 or 2 give grade 1, 3 or 4 give 2, 5 gives 3, and from
  // 6 on it stays at 4.
  for (int32_t left = 0; left < 9; ++left) EXPECT_EQ(TileBoard::grade(left), expected[left]) << left;
  EXPECT_EQ(TileBoard::grade(256), 4);
}

TEST(TileBoardTest, ColumnLosingItsBottomFallsAtOnceThenEvery120Ms) {
  // A column of four losing its two bottom tiles (a group of two): the two above fall one row
  // per step.
  TileBoard board = boardOf({"1", "2", "3", "3"});
  const uint32_t start = 5000;
  // No move yet: the clock is not due at start.
  EXPECT_EQ(board.advance(start), 0);   // 5000 - 0 > 120: due, nothing moves
  EXPECT_EQ(board.floodFill(3, 3, 0), 2);
  EXPECT_EQ(board.removeGlowing(), 2);
  // Sets the last move back far enough that a step is due at this very moment, without waiting for
  // the clock to move on.
  board.hurry(start);

  int32_t moves = 0;
  EXPECT_EQ(board.advance(start, countMove, &moves), 2);   // the frame after the press
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(textOf(board), (std::vector<std::string>{".", "1", "2", "."}));
  // kNotDue and 0 mean different things: the first says the wait is not over, the second that a
  // step was due and no tile could move.
  EXPECT_EQ(board.advance(start + 120), TileBoard::kNotDue);
  EXPECT_EQ(board.advance(start + 121), 2);
  EXPECT_EQ(textOf(board), (std::vector<std::string>{".", ".", "1", "2"}));
  EXPECT_EQ(board.advance(start + 200), TileBoard::kNotDue);
  // 242 - 121 = 121 ms have passed, so the step is due, but both tiles already rest at the bottom.
  EXPECT_EQ(board.advance(start + 242), 0);   // still: no further move, the clock stays
  EXPECT_EQ(board.getLastMoveTime(), start + 121);
}

TEST(TileBoardTest, ClockWrapsWithUnsignedDifference) {
  TileBoard board = boardOf({"1", "."});
  // Going back from 5 passes zero and lands near the top of the 32-bit range. The unsigned
  // difference still comes out as a short time, so the step is due.
  board.hurry(5);   // the last move counts as before the wrap
  EXPECT_EQ(board.advance(5), 1);
  // The tile goes back to the top so that it could fall again. Only 100 - 5 = 95 ms have passed
  // since the last move, so the wait is what holds it.
  board.setKind(0, 0, 1);
  board.clear(1, 0);
  EXPECT_EQ(board.advance(100), TileBoard::kNotDue);
}

TEST(TileBoardTest, EmptyColumnsCloseFromTheRightOnePlacePerStep) {
  TileBoard board = boardOf({"...2", ".1.3"});
  // The result counts tiles, not columns: one tile from column 1 and two from column 3.
  EXPECT_EQ(board.step(), 3);   // column 1 into 0, then column 3 into 2
  EXPECT_EQ(textOf(board), (std::vector<std::string>{"..2.", "1.3."}));
  EXPECT_EQ(board.step(), 2);
  EXPECT_EQ(textOf(board), (std::vector<std::string>{".2..", "13.."}));
  EXPECT_EQ(board.step(), 0);
}

TEST(TileBoardTest, FallsComeBeforeShifts) {
  TileBoard board = boardOf({".1", ".."});
  // Column 0 is empty already, yet the first step only lets the tile fall. Columns close up in a
  // step where nothing falls.
  EXPECT_EQ(board.step(), 1);
  EXPECT_EQ(textOf(board), (std::vector<std::string>{"..", ".1"}));
  EXPECT_EQ(board.step(), 1);
  EXPECT_EQ(textOf(board), (std::vector<std::string>{"..", "1."}));
}

TEST(TileBoardTest, EndTestSeesOnlyEdgeNeighbours) {
  // Equal kinds that meet only at a corner are no move, in a full board or across empty cells.
  EXPECT_FALSE(boardOf({"12", "21"}).hasMove());
  EXPECT_TRUE(boardOf({"12", "11"}).hasMove());
  EXPECT_TRUE(boardOf({"1.", "1."}).hasMove());
  EXPECT_FALSE(boardOf({"1.", ".1"}).hasMove());
}

TEST(TileBoardTest, SizeLimits) {
  TileBoard board;
  EXPECT_FALSE(board.setSize(17, 4));
  EXPECT_FALSE(board.setSize(4, 0));
  EXPECT_TRUE(board.setSize(16, 16));
  // Reading outside the board gives an empty cell, so callers can look at neighbours without
  // testing the edges first.
  EXPECT_EQ(board.kindAt(16, 0), TileBoard::kEmpty);
  // The cell is empty and the kind asked for is empty, and still they do not match; otherwise
  // neighbouring holes would count as a group.
  EXPECT_FALSE(board.sameKindAt(TileBoard::kEmpty, 0, 0));
}
