#pragma once
// The puzzle of the word-search game, without its pictures: a grid of at most 15 by 15 letters
// (UTF-16 code units, 0 = empty cell), the word list (at most 65 words of at most 15 units), which
// words are placed in the grid and which are found, and the selection of a drag.
//
// Limits are checked before anything is stored: a word too long, a 66th word or a grid over
// 15 by 15 is refused with a log line. Only placed words can be found, so the words left to
// find always fall to 0 when the last placed word is found.
//
// Directions: 0 left, 1 down-left, 2 down, 3 down-right, 4 right, 5 up-right, 6 up, 7 up-left
// (rows grow downwards).
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"

class TavRandom;

class WordGrid {
public:
  static constexpr int32_t kMaxSide = 15;
  static constexpr int32_t kMaxWords = 65;
  static constexpr uint32_t kMaxWordLength = 15;
  static constexpr int32_t kPlaceTries = 50;
  static constexpr int32_t kDirections = 8;

  struct Cell {
    int32_t row, col;
  };

  WordGrid();

  // Empties the grid and gives it its size; false (with a log line, nothing changed) outside
  // 1 .. 15.
  bool setSize(int32_t rows, int32_t cols);
  int32_t getRows() const { return m_iRows; }
  int32_t getCols() const { return m_iCols; }
  bool inGrid(int32_t row, int32_t col) const;
  uint16_t letterAt(int32_t row, int32_t col) const;
  void setLetter(int32_t row, int32_t col, uint16_t letter);

  // Appends a word (not placed, not found); false with a log line for an empty word, one longer
  // than 15 units or a 66th word.
  bool addWord(const TavWString& word);
  int32_t getWordCount() const { return static_cast<int32_t>(m_words.size()); }
  const TavWString& getWord(int32_t index) const { return m_words[static_cast<uint32_t>(index)]; }
  bool isPlaced(int32_t index) const;
  bool isFound(int32_t index) const;
  void setPlaced(int32_t index) { setFlag(m_placed, index); }
  int32_t getPlacedCount() const;

  // Writes word g from (row, col) in direction d when every cell on its way is in the grid and
  // empty or holding the same unit; marks it placed. A word as long as the grid is tall (on an
  // odd row) starts at row 0, else one as long as the grid is wide starts at column 0.
  bool placeWord(int32_t index, int32_t row, int32_t col, int32_t direction);
  // Up to 50 random tries (row, column, direction drawn in this order); true when placed.
  bool placeRandomly(int32_t index, TavRandom& random);
  // The word lies in the grid along a straight line, forwards (a layout's words).
  bool findInGrid(int32_t index) const;
  // Every empty cell takes a letter "A" .. "Z" (one draw per cell, empty or not).
  void fillEmpty(TavRandom& random);

  // A straight line (row, column or diagonal) from (r0, c0) to (r, c): the selection becomes its
  // letters and cells; any other line leaves the last selection and returns false.
  bool selectLine(int32_t r0, int32_t c0, int32_t r, int32_t c);
  const TavWString& getSelection() const { return m_selection; }
  const TavArray<Cell>& getSelectedCells() const { return m_selectedCells; }
  void clearSelection();

  // Whether a drag from start to end is close enough to a row, a column or a diagonal to test the
  // words: a = trunc(10 x (u . (0.7071, 0.7071))), b = trunc(10 x u.y) for the unit direction u;
  // a or b a multiple of 10. A drag that ends where it began tests nothing.
  static bool passesDirectionTest(const TavVector2D& start, const TavVector2D& end);
  // The numbers a and b of the test (start and end must differ).
  static void directionNumbers(const TavVector2D& start, const TavVector2D& end, int32_t& a, int32_t& b);
  // The first placed, unfound word of the selection's length that the selection spells backwards
  // or forwards (ASCII letters compared case-blind); it is marked found. -1 when none.
  int32_t matchSelection();
  // The selection spells word g, backwards or forwards.
  bool spells(int32_t index, const TavWString& selection) const;

private:
  static bool flag(const TavArray<uint8_t>& flags, int32_t index);
  void setFlag(TavArray<uint8_t>& flags, int32_t index);
  bool fits(const TavWString& word, int32_t row, int32_t col, int32_t dr, int32_t dc) const;

  int32_t m_iRows;
  int32_t m_iCols;
  uint16_t m_letters[kMaxSide * kMaxSide];
  TavArray<TavWString> m_words;
  TavArray<uint8_t> m_placed;
  TavArray<uint8_t> m_found;
  TavWString m_selection;
  TavArray<Cell> m_selectedCells;
};

// Upper-cases the ASCII letters a to z; every other unit stays.
uint16_t wordSearchUpper(uint16_t unit);
