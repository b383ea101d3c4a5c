#pragma once
// The board of the tile-group collapse game, without its pictures: a grid of at most 16 by 16
// cells, each empty (kind -1) or holding a tile of a kind 0 .. 7, and the marks of the group
// that glows under the stylus.
//
// Rules the screen builds on:
// - A group is a tile and every same-kind tile joined to it through edges (floodFill).
// - The board moves one step at a time: tiles above a gap drop one row (a whole column segment
//   drops together); when nothing fell, every column right of an empty column moves one place
//   left. The screen runs one step per 120 ms and mirrors each reported move on screen.
// - The game is over when no two edge-neighbours share a kind (hasMove false).
// - Removing m tiles scores 3 x (F1 + ... + Fm) (Fibonacci F1 = F2 = 1); groups reach 256 tiles,
//   so the sum is computed in 64 bits and the points saturate at the 32-bit maximum.
#include <cstdint>

class TileBoard {
public:
  static constexpr int32_t kMaxSide = 16;
  static constexpr int32_t kEmpty = -1;
  static constexpr int32_t kMaxKinds = 8;

  // One tile moving from one cell to another in a step.
  struct Move {
    int32_t fromRow, fromCol;
    int32_t toRow, toCol;
  };
  // Hears every move of a step, in order.
  using MoveListener = void (*)(void* context, const Move& move);

  TileBoard();

  // Empties the board and gives it its size; false (nothing changed) outside 1 .. 16.
  bool setSize(int32_t rows, int32_t cols);
  int32_t getRows() const { return m_iRows; }
  int32_t getCols() const { return m_iCols; }

  bool inGrid(int32_t row, int32_t col) const;
  // The kind of a cell; kEmpty outside the grid.
  int32_t kindAt(int32_t row, int32_t col) const;
  // A kind outside 0 .. 7 is refused (asserted: the caller draws kinds from its table).
  void setKind(int32_t row, int32_t col, int32_t kind);
  void clear(int32_t row, int32_t col) { setKind(row, col, kEmpty); }
  bool isInPlay(int32_t row, int32_t col) const { return kindAt(row, col) != kEmpty; }
  // Kind is not -1, the cell lies in the grid and holds that kind.
  bool sameKindAt(int32_t kind, int32_t row, int32_t col) const;

  // Marks the cell and its connected same-kind cells as glowing; returns how many it marked (0
  // outside the grid, on another kind or on a cell already glowing).
  int32_t floodFill(int32_t kind, int32_t row, int32_t col);
  bool isGlowing(int32_t row, int32_t col) const;
  void clearGlow();
  // Empties every glowing cell and clears the marks; returns the tiles removed.
  int32_t removeGlowing();

  // One step of motion (falls, else column shifts); returns the tiles moved.
  int32_t step(MoveListener listener = nullptr, void* context = nullptr);
  // The paced step: kNotDue until more than 120 ms (unsigned difference of the millisecond
  // clock) have passed since the last move, else step's count; a move restarts the wait.
  static constexpr uint32_t kStepMilliseconds = 120;
  static constexpr int32_t kNotDue = -1;
  int32_t advance(uint32_t now, MoveListener listener = nullptr, void* context = nullptr);
  // The next advance is due at once (a press: the last move counts as 240 ms ago).
  void hurry(uint32_t now) { m_lastMoveTime = now - 2 * kStepMilliseconds; }
  uint32_t getLastMoveTime() const { return m_lastMoveTime; }
  // Some tile has a same-kind neighbour.
  bool hasMove() const;
  int32_t tilesInPlay() const;

  // 0 with no tile left, 1 for 1 or 2, 2 for 3 or 4, 3 for 5, 4 for 6 or more.
  static int32_t grade(int32_t tilesLeft);
  // 3 x (F1 + ... + Fm), saturated at the 32-bit maximum; 0 for m below 1.
  static int64_t groupPoints(int32_t tiles);
  // total + points, kept within 0 .. the 32-bit maximum.
  static int32_t addPoints(int32_t total, int64_t points);

private:
  bool moveTile(int32_t fromRow, int32_t fromCol, int32_t toRow, int32_t toCol, MoveListener listener,
                void* context);
  int32_t& cell(int32_t row, int32_t col) { return m_kinds[row * kMaxSide + col]; }

  int32_t m_iRows;
  int32_t m_iCols;
  uint32_t m_lastMoveTime;   // milliseconds of the last move
  int32_t m_kinds[kMaxSide * kMaxSide];   // row r, column c at r x 16 + c
  bool m_glowing[kMaxSide * kMaxSide];
};
