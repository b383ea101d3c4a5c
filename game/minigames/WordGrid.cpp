/*
 * Keeps a word-search puzzle as plain data and answers questions about it. Words enter through
 * addWord; their letters are written by placeWord or looked up by findInGrid, and fillEmpty then
 * fills the cells that are left. It has to run after them, because placement takes a nonzero cell
 * as a letter that must match. During play selectLine turns a line of cells into text, and
 * matchSelection compares that text with the placed words not yet found. The word list and its two
 * flag arrays share one index.
 */
#include "game/minigames/WordGrid.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"

namespace {

// (row step, column step) of the eight directions.
const int32_t kSteps[WordGrid::kDirections][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                                  {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};

// Turns a row or column difference into a step of -1, 0 or 1, with which selectLine walks from its
// first cell to its last.
int32_t signOf(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

// 'h' (104) gives 104 - 97 + 65 = 72, 'H'. Accented and non-Latin units come back unchanged, so
// they match only when their case is already the same.
uint16_t wordSearchUpper(uint16_t unit) {
  return (unit >= 'a' && unit <= 'z') ? static_cast<uint16_t>(unit - 'a' + 'A') : unit;
}

WordGrid::WordGrid() : m_iRows(0), m_iCols(0) {
  for (uint16_t& letter : m_letters) letter = 0;
}

bool WordGrid::setSize(int32_t rows, int32_t cols) {
  if (rows < 1 || cols < 1 || rows > kMaxSide || cols > kMaxSide) {
    TAV_LOG_AT("ERROR: WordSearch: a grid of %d by %d is outside 1 .. %d", rows, cols, kMaxSide);
    return false;
  }
  // Rows are stored kMaxSide apart whatever the size, so a new size needs no new layout. The words
  // and their flags are kept.
  m_iRows = rows;
  m_iCols = cols;
  for (uint16_t& letter : m_letters) letter = 0;
  return true;
}

bool WordGrid::inGrid(int32_t row, int32_t col) const {
  return row >= 0 && col >= 0 && row < m_iRows && col < m_iCols;
}

// Answers 0 for an empty cell and for one outside the grid alike; a caller that must tell them
// apart asks inGrid first, as fits does.
uint16_t WordGrid::letterAt(int32_t row, int32_t col) const {
  return inGrid(row, col) ? m_letters[row * kMaxSide + col] : 0;
}

void WordGrid::setLetter(int32_t row, int32_t col, uint16_t letter) {
  if (inGrid(row, col)) m_letters[row * kMaxSide + col] = letter;
}

bool WordGrid::addWord(const TavWString& word) {
  if (word.length() == 0) {
    TAV_LOG_AT("ERROR: WordSearch: an empty word is skipped");
    return false;
  }
  if (word.length() > kMaxWordLength) {
    TAV_LOG_AT("ERROR: WordSearch: the word \"%s\" is longer than %u characters; skipped",
               TavWStringToChar(word).c_str(), kMaxWordLength);
    return false;
  }
  if (getWordCount() >= kMaxWords) {
    TAV_LOG_AT("ERROR: WordSearch: too many words (at most %d); \"%s\" is skipped", kMaxWords,
               TavWStringToChar(word).c_str());
    return false;
  }
  // The three arrays grow together, so an index valid for a word is valid for its flags.
  m_words.add(word);
  m_placed.add(0);
  m_found.add(0);
  return true;
}

// An index outside the array reads as not set, and setFlag ignores it.
bool WordGrid::flag(const TavArray<uint8_t>& flags, int32_t index) {
  return index >= 0 && static_cast<uint32_t>(index) < flags.size() && flags[static_cast<uint32_t>(index)] != 0;
}

void WordGrid::setFlag(TavArray<uint8_t>& flags, int32_t index) {
  if (index >= 0 && static_cast<uint32_t>(index) < flags.size()) flags[static_cast<uint32_t>(index)] = 1;
}

bool WordGrid::isPlaced(int32_t index) const { return flag(m_placed, index); }
bool WordGrid::isFound(int32_t index) const { return flag(m_found, index); }

int32_t WordGrid::getPlacedCount() const {
  int32_t count = 0;
  for (int32_t g = 0; g < getWordCount(); ++g) count += isPlaced(g) ? 1 : 0;
  return count;
}

bool WordGrid::fits(const TavWString& word, int32_t row, int32_t col, int32_t dr, int32_t dc) const {
  const int32_t length = static_cast<int32_t>(word.length());
  for (int32_t i = 0; i < length; ++i) {
    const int32_t r = row + i * dr;
    const int32_t c = col + i * dc;
    // Must come before the letter test: outside the grid letterAt gives 0, which would pass for an
    // empty cell.
    if (!inGrid(r, c)) return false;
    const uint16_t letter = letterAt(r, c);
    // Words may cross on a shared unit: over an existing "A", a word with "A" at that place fits
    // and one with "E" does not. The comparison is exact, case included.
    if (letter != 0 && letter != word.charAt(static_cast<uint32_t>(i))) return false;
  }
  return true;
}

bool WordGrid::placeWord(int32_t index, int32_t row, int32_t col, int32_t direction) {
  TAV_ASSERT_MSG(direction >= 0 && direction < kDirections, "WordGrid direction outside 0 .. 7");
  if (index < 0 || index >= getWordCount() || direction < 0 || direction >= kDirections) return false;
  const TavWString& word = getWord(index);
  const int32_t length = static_cast<int32_t>(word.length());
  // Gives words of full length a chance, since they fit from one edge only. In a 10 by 10 grid a
  // word of 10 units drawn at row 3 moves to row 0 and can run down; drawn at row 4 it moves to
  // column 0 and can run right.
  if ((row & 1) != 0 && length == m_iRows) {
    row = 0;
  } else if (length == m_iCols) {
    col = 0;
  }
  const int32_t dr = kSteps[direction][0];
  const int32_t dc = kSteps[direction][1];
  // The whole path is checked before the first letter is written, so a refused try leaves the grid
  // as it was and placeRandomly can simply try again.
  if (!fits(word, row, col, dr, dc)) return false;
  for (int32_t i = 0; i < length; ++i) setLetter(row + i * dr, col + i * dc, word.charAt(static_cast<uint32_t>(i)));
  setPlaced(index);
  return true;
}

bool WordGrid::placeRandomly(int32_t index, TavRandom& random) {
  for (int32_t attempt = 0; attempt < kPlaceTries; ++attempt) {
    const int32_t row = static_cast<int32_t>(random.range(0.0f, static_cast<float>(m_iRows)));
    const int32_t col = static_cast<int32_t>(random.range(0.0f, static_cast<float>(m_iCols)));
    const int32_t direction = static_cast<int32_t>(random.range(0.0f, 7.0f));
    if (placeWord(index, row, col, direction)) return true;
  }
  return false;
}

bool WordGrid::findInGrid(int32_t index) const {
  if (index < 0 || index >= getWordCount()) return false;
  const TavWString& word = getWord(index);
  const int32_t length = static_cast<int32_t>(word.length());
  for (int32_t r = 0; r < m_iRows; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) {
      for (const auto& s : kSteps) {
        bool all = true;
        for (int32_t i = 0; i < length && all; ++i) {
          const uint16_t letter = letterAt(r + i * s[0], c + i * s[1]);
          // The test for 0 ends the match at an empty cell or at the grid's edge. Case is ignored
          // for ASCII letters, unlike in fits.
          all = letter != 0 && wordSearchUpper(letter) == wordSearchUpper(word.charAt(static_cast<uint32_t>(i)));
        }
        if (all) return true;
      }
    }
  }
  return false;
}

void WordGrid::fillEmpty(TavRandom& random) {
  for (int32_t r = 0; r < m_iRows; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) {
      // Drawn before the cell is tested, so the number of draws depends on the grid's size and not
      // on how many cells the words have filled.
      const uint16_t code = static_cast<uint16_t>(random.range(65.0f, 90.0f));
      if (letterAt(r, c) == 0) setLetter(r, c, code);
    }
  }
}

bool WordGrid::selectLine(int32_t r0, int32_t c0, int32_t r, int32_t c) {
  const int32_t dr = r - r0;
  const int32_t dc = c - c0;
  // Straight means no row change, no column change or equal amounts of both: from (2, 3) to (5, 6)
  // is a diagonal, to (5, 5) is refused.
  if (!(dr == 0 || dc == 0 || std::abs(dr) == std::abs(dc))) return false;
  if (!inGrid(r0, c0) || !inGrid(r, c)) return false;
  const int32_t n = dr != 0 ? std::abs(dr) : std::abs(dc);
  m_selection = TavWString();
  m_selectedCells.clear();
  char16_t units[kMaxSide + 1];
  for (int32_t i = 0; i <= n; ++i) {
    const int32_t cr = r0 + i * signOf(dr);
    const int32_t cc = c0 + i * signOf(dc);
    units[i] = static_cast<char16_t>(letterAt(cr, cc));
    m_selectedCells.add(Cell{cr, cc});
  }
  // Both ends lie in the grid, so n is at most 14 and the closing 0 lands at index 15 at most, the
  // last of the array.
  units[n + 1] = 0;
  m_selection = TavWString(units);
  return true;
}

void WordGrid::clearSelection() {
  m_selection = TavWString();
  m_selectedCells.clear();
}

void WordGrid::directionNumbers(const TavVector2D& start, const TavVector2D& end, int32_t& a, int32_t& b) {
  const float dx = end.x - start.x;
  const float dy = end.y - start.y;
  // A length of 0 would divide by zero below; passesDirectionTest turns equal points away first.
  const float length = std::sqrt(dx * dx + dy * dy);
  const float ux = dx / length;
  const float uy = dy / length;
  // 0.70710683 is the single-precision value 0x3F3504F4; each dot product is a float before it
  // is scaled.
  const float diagonal = ux * 0.70710683f + uy * 0.70710683f;
  const float down = uy;
  a = static_cast<int32_t>(10.0f * diagonal);
  b = static_cast<int32_t>(10.0f * down);
}

bool WordGrid::passesDirectionTest(const TavVector2D& start, const TavVector2D& end) {
  if (start.x == end.x && start.y == end.y) return false;
  int32_t a = 0;
  int32_t b = 0;
  directionNumbers(start, end, a, b);
  // Both numbers lie within -10 .. 10. A drag to the right gives a = 7, b = 0 and passes; two
  // right and one down gives a = 9, b = 4 and fails.
  return a % 10 == 0 || b % 10 == 0;
}

bool WordGrid::spells(int32_t index, const TavWString& selection) const {
  if (index < 0 || index >= getWordCount()) return false;
  const TavWString& word = getWord(index);
  const uint32_t length = selection.length();
  if (word.length() != length || length == 0) return false;
  bool backwards = true;
  for (uint32_t j = 0; j < length && backwards; ++j) {
    // Reads the selection from its end, for words dragged from their last letter to their first.
    backwards = wordSearchUpper(word.charAt(j)) == wordSearchUpper(selection.charAt(length - 1 - j));
  }
  if (backwards) return true;
  for (uint32_t j = 0; j < length; ++j) {
    if (wordSearchUpper(word.charAt(j)) != wordSearchUpper(selection.charAt(j))) return false;
  }
  return true;
}

int32_t WordGrid::matchSelection() {
  // When the same word is placed twice, the first unfound copy is taken, and spelling it again
  // finds the other.
  for (int32_t g = 0; g < getWordCount(); ++g) {
    if (!isPlaced(g) || isFound(g)) continue;
    if (spells(g, m_selection)) {
      setFlag(m_found, g);
      return g;
    }
  }
  return -1;
}
