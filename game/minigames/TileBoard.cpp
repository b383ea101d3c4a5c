/*
 * Holds the kinds of the tiles and a matching array of glow marks, and applies the rules for
 * marking, removing, collapsing and scoring without touching the UI. floodFill marks a group,
 * removeGlowing empties the marked cells, and repeated calls to advance close the gaps step by
 * step, telling a listener of each move. Both arrays are indexed by row * kMaxSide + column
 * whatever the board's size.
 */
#include "game/minigames/TileBoard.h"

#include <cstdint>
#include <limits>

#include "engine/core/object/Assert.h"

TileBoard::TileBoard() : m_iRows(0), m_iCols(0), m_lastMoveTime(0) {
  for (int32_t i = 0; i < kMaxSide * kMaxSide; ++i) {
    m_kinds[i] = kEmpty;
    m_glowing[i] = false;
  }
}

bool TileBoard::setSize(int32_t rows, int32_t cols) {
  // A refused size leaves the old board untouched; an accepted one empties all cells.
  if (rows < 1 || cols < 1 || rows > kMaxSide || cols > kMaxSide) return false;
  m_iRows = rows;
  m_iCols = cols;
  for (int32_t i = 0; i < kMaxSide * kMaxSide; ++i) {
    m_kinds[i] = kEmpty;
    m_glowing[i] = false;
  }
  return true;
}

bool TileBoard::inGrid(int32_t row, int32_t col) const {
  return row >= 0 && col >= 0 && row < m_iRows && col < m_iCols;
}

int32_t TileBoard::kindAt(int32_t row, int32_t col) const {
  return inGrid(row, col) ? m_kinds[row * kMaxSide + col] : kEmpty;
}

void TileBoard::setKind(int32_t row, int32_t col, int32_t kind) {
  TAV_ASSERT_MSG(inGrid(row, col), "TileBoard cell outside the grid");
  TAV_ASSERT_MSG(kind >= kEmpty && kind < kMaxKinds, "TileBoard kind outside 0 .. 7");
  // Repeats the asserted conditions, so a bad cell or kind is ignored even if the asserts let it
  // through.
  if (!inGrid(row, col) || kind < kEmpty || kind >= kMaxKinds) return;
  cell(row, col) = kind;
  if (kind == kEmpty) m_glowing[row * kMaxSide + col] = false;
}

bool TileBoard::sameKindAt(int32_t kind, int32_t row, int32_t col) const {
  return kind != kEmpty && inGrid(row, col) && kindAt(row, col) == kind;
}

// Returns the size of the group marked, or 0 if the start cell is of another kind, empty, outside
// the grid or already glowing. Old marks block the fill, so callers clear the glow first.
int32_t TileBoard::floodFill(int32_t kind, int32_t row, int32_t col) {
  if (!sameKindAt(kind, row, col) || isGlowing(row, col)) return 0;
  // An explicit stack: each cell is pushed at most once (it is marked when pushed).
  int32_t stack[kMaxSide * kMaxSide];
  int32_t top = 0;
  int32_t count = 0;
  m_glowing[row * kMaxSide + col] = true;
  stack[top++] = row * kMaxSide + col;
  static const int32_t kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  while (top > 0) {
    const int32_t index = stack[--top];
    ++count;
    const int32_t r = index / kMaxSide;
    const int32_t c = index % kMaxSide;
    for (const auto& s : kSteps) {
      const int32_t nr = r + s[0];
      const int32_t nc = c + s[1];
      if (sameKindAt(kind, nr, nc) && !m_glowing[nr * kMaxSide + nc]) {
        m_glowing[nr * kMaxSide + nc] = true;
        stack[top++] = nr * kMaxSide + nc;
      }
    }
  }
  return count;
}

bool TileBoard::isGlowing(int32_t row, int32_t col) const {
  return inGrid(row, col) && m_glowing[row * kMaxSide + col];
}

void TileBoard::clearGlow() {
  for (bool& glowing : m_glowing) glowing = false;
}

int32_t TileBoard::removeGlowing() {
  int32_t removed = 0;
  for (int32_t r = 0; r < m_iRows; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) {
      if (!isGlowing(r, c)) continue;
      if (cell(r, c) != kEmpty) ++removed;
      cell(r, c) = kEmpty;
    }
  }
  clearGlow();
  return removed;
}

bool TileBoard::moveTile(int32_t fromRow, int32_t fromCol, int32_t toRow, int32_t toCol, MoveListener listener,
                         void* context) {
  cell(toRow, toCol) = cell(fromRow, fromCol);
  cell(fromRow, fromCol) = kEmpty;
  m_glowing[toRow * kMaxSide + toCol] = false;
  m_glowing[fromRow * kMaxSide + fromCol] = false;
  if (listener) listener(context, Move{fromRow, fromCol, toRow, toCol});
  return true;
}

// Does one kind of move per call: falls if there are any, otherwise column shifts. Shifting must
// wait until the falls are done.
int32_t TileBoard::step(MoveListener listener, void* context) {
  int32_t moved = 0;
  // Falls: walking each column upwards, a whole segment above a gap drops one row.
  for (int32_t c = m_iCols - 1; c >= 0; --c) {
    // Going from the bottom up lets each tile drop into the place just vacated below it. From the
    // top, A, B, gap becomes gap, A, B in one call, and no tile drops more than one row.
    for (int32_t r = m_iRows - 1; r >= 1; --r) {
      if (cell(r, c) == kEmpty && cell(r - 1, c) != kEmpty) {
        moveTile(r - 1, c, r, c, listener, context);
        ++moved;
      }
    }
  }
  if (moved > 0) return moved;
  // Column shifts: every column right of an empty one moves one place left.
  for (int32_t c = 0; c + 1 < m_iCols; ++c) {
    bool empty = true;
    for (int32_t r = 0; r < m_iRows && empty; ++r) empty = cell(r, c) == kEmpty;
    if (!empty) continue;
    for (int32_t r = 0; r < m_iRows; ++r) {
      // Filling column c empties column c + 1, so the next pass pulls column c + 2 along.
      if (cell(r, c + 1) != kEmpty) {
        moveTile(r, c + 1, r, c, listener, context);
        ++moved;
      }
    }
  }
  return moved;
}

int32_t TileBoard::advance(uint32_t now, MoveListener listener, void* context) {
  // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps past zero.
  if (now - m_lastMoveTime <= kStepMilliseconds) return kNotDue;
  const int32_t moved = step(listener, context);
  // Only a real move restarts the wait. A still board is therefore never "not due" for long, and
  // its hover selection can be refreshed every frame.
  if (moved > 0) m_lastMoveTime = now;
  return moved;
}

bool TileBoard::hasMove() const {
  for (int32_t r = 0; r < m_iRows; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) {
      const int32_t kind = kindAt(r, c);
      if (kind == kEmpty) continue;
      if (sameKindAt(kind, r + 1, c) || sameKindAt(kind, r - 1, c) || sameKindAt(kind, r, c + 1) ||
          sameKindAt(kind, r, c - 1)) {
        return true;
      }
    }
  }
  return false;
}

int32_t TileBoard::tilesInPlay() const {
  int32_t count = 0;
  for (int32_t r = 0; r < m_iRows; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) count += isInPlay(r, c) ? 1 : 0;
  }
  return count;
}

int32_t TileBoard::grade(int32_t tilesLeft) {
  if (tilesLeft <= 0) return 0;
  if (tilesLeft <= 2) return 1;
  if (tilesLeft <= 4) return 2;
  if (tilesLeft == 5) return 3;
  return 4;
}

// Adds up Fibonacci numbers and triples the sum: 2 tiles give 3 * (1 + 1) = 6 points and 5 tiles
// give 3 * (1 + 1 + 2 + 3 + 5) = 36.
int64_t TileBoard::groupPoints(int32_t tiles) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  int64_t sum = 0;
  int64_t previous = 0;  // F(i - 1)
  int64_t current = 1;   // F(i)
  for (int32_t i = 1; i <= tiles; ++i) {
    sum += current;
    // Reached from 43 tiles on. Stopping here also keeps the 64-bit terms from overflowing on
    // large groups.
    if (sum * 3 >= kMax) return kMax;
    const int64_t next = previous + current;
    previous = current;
    current = next;
  }
  return sum * 3;
}

int32_t TileBoard::addPoints(int32_t total, int64_t points) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Added in 64 bits so that the sum can pass the 32-bit limit before it is clamped.
  int64_t sum = static_cast<int64_t>(total) + points;
  if (sum > kMax) sum = kMax;
  if (sum < 0) sum = 0;
  return static_cast<int32_t>(sum);
}
