#pragma once
// The word-search mini-game. A grid of at most 15 by 15 letters hides the words listed to its
// right; the player drags along a row, a column or a diagonal, and a release whose line spells a
// listed word that is not found yet, forwards or backwards, finds it: its entry fades and is
// struck through, and a copy of the drag's bar stays over the word. The game ends when every
// placed word is found (after the result pause) or when the clock runs out.
//
// Puzzle: "WordSearchMG/<language>/WordSearchGame.xml" (the language of the profile through the
// language helper, "US" by default), element "WordSearchGame": "rows", "cols", "rowInit",
// "colInit", "rowSize", "colSize", "timelimit"; either "Layout" elements (one per "phase": "Word
// word=..." in list order and "Row data=..." top to bottom) or, without any, "Word string=..."
// placed at random in eight directions with random filler letters. Limits (65 words of 15
// characters, 15 by 15 cells) are checked before anything is stored; what exceeds them is
// refused with a log line. Only placed words can be found, each with its own bar; a layout word
// that its rows do not hold is logged and left out of the list. A broken puzzle is logged and
// shows no grid; the game can then only be skipped. The strike-through's picture is that of the
// template button "tempStrikeThrough" of the HUD layer, or of the game layer (the shared HUD
// layer of the mini-games has none).
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "game/framework/MiniGame.h"
#include "game/minigames/WordGrid.h"

class TiXmlElement;
class UIActorButton;
class UIActorText;
class UILayer;

class WordSearchGame : public MiniGame {
public:
  // One cell of the grid.
  class Letter {
  public:
    Letter() : m_pTextActor(nullptr), m_cChar(0), m_restColour(58, 28, 2, 255), m_bSelected(false) {}
    virtual ~Letter() {}
    virtual void onFound();
    void create(UILayer* layer, int32_t x, int32_t y, uint16_t letter);
    // The letter U+0419 stands 4 pixels higher (its breve reaches above the other capitals).
    void setChar(uint16_t letter);
    uint16_t getChar() const { return m_cChar; }
    TavVector2D getPosition() const;
    void setColour(const TavColour& colour);
    void select();
    void deselect(bool found);
    // Within 20 pixels of the letter's position on both axes, bounds included.
    bool hitTest(float x, float y) const;
    UIActorText* getTextActor() const { return m_pTextActor; }
    bool isSelected() const { return m_bSelected; }

  protected:
    UIActorText* m_pTextActor;
    uint16_t m_cChar;
    TavColour m_restColour;
    bool m_bSelected;
  };
  // One entry of the word list.
  class Word : public Letter {
  public:
    void onFound() override;
    void create(UILayer* layer, int32_t x, int32_t y, const TavWString& word);
  };
  // The capsule drawn over a line of letters: start cap, up to 35 middle pieces, end cap, and
  // the circle shown instead when the line is short.
  class SelectionBar {
  public:
    static constexpr int32_t kMiddlePieces = 35;
    SelectionBar();
    void create(UILayer* layer, int32_t index);
    void setVisible(bool visible);
    // Stores the point 8 pixels lower; point 1 lays the pieces out along the line.
    void setPoint(int32_t index, const TavVector2D& point);
    TavVector2D getPoint(int32_t index) const;
    bool isShown() const { return m_bShown; }
    bool isCreated() const { return m_pCircle != nullptr; }
    UIActorButton* getStartCap() const { return m_pStartCap; }
    UIActorButton* getMiddle(int32_t j) const { return m_pMiddle[j]; }
    UIActorButton* getEndCap() const { return m_pEndCap; }
    UIActorButton* getCircle() const { return m_pCircle; }

  private:
    UIActorButton* m_pStartCap;
    UIActorButton* m_pMiddle[kMiddlePieces];
    UIActorButton* m_pEndCap;
    UIActorButton* m_pCircle;
    TavVector2D m_points[4];
    bool m_bShown;
  };

  WordSearchGame();
  ~WordSearchGame() override;

  const char* getClassName() const override { return "WordSearchGame"; }
  void load() override;
  void initState() override;
  void initFromXML(const TavWString& path) override;
  void addLayers() override;
  void update(float seconds) override;
  void onStylusDown(StylusEvent event) override;
  void onStylusMove(StylusEvent event) override;
  void onStylusUp(StylusEvent event) override;

  // The puzzle's state XML for a profile language ("US" for an empty or unknown one).
  static TavWString puzzlePath(const TavWString& language);

  // For tests and the harness.
  const WordGrid& getGrid() const { return m_grid; }
  const Letter& getLetter(int32_t row, int32_t col) const { return m_letters[row * WordGrid::kMaxSide + col]; }
  const Word& getEntry(int32_t index) const { return m_wordEntries[static_cast<uint32_t>(index)]; }
  const SelectionBar& getBar(int32_t index) const { return m_bars[static_cast<uint32_t>(index)]; }
  int32_t getWordsLeft() const { return m_iWordsLeft; }
  bool isRandomMode() const { return m_pLayout == nullptr; }
  // The body arguments of the result (tests).
  struct ResultTexts {
    TavWString bodyKey;
    TavWString titleKey;
    int32_t args[3];
    int32_t argCount;
  };
  ResultTexts resultTexts() const;

protected:
  void playFeedbackSound(const TavWString& name) override;

private:
  TavWString languageCode() const;
  bool readPuzzle(const TiXmlElement* game);
  void buildGrid(UILayer* layer);
  bool selectLine(int32_t r0, int32_t c0, int32_t r, int32_t c);
  void deselectAll(bool found);
  int32_t hoveredCell(float x, float y) const;
  void pushResult();

  int32_t m_iRows, m_iCols, m_iRowInit, m_iColInit, m_iRowSize, m_iColSize;
  int32_t m_iCellCount;
  WordGrid m_grid;
  bool m_bReady;                         // the puzzle was read
  Letter m_letters[WordGrid::kMaxSide * WordGrid::kMaxSide];
  TavArray<Word> m_wordEntries;          // one per word, by word index
  TavArray<SelectionBar> m_bars;         // bar 0 follows the drag, bar g + 1 marks word g
  TavArray<TavWString> m_layoutRows;     // the layout's rows as read
  int32_t m_iStartRow, m_iStartCol;
  TavVector2D m_touchPos;
  TavVector2D m_startPoint, m_endPoint;
  int32_t m_iLastRow, m_iLastCol;
  bool m_bDragging;
  int32_t m_iWordsLeft;
  const TiXmlElement* m_pLayout;
};
