#pragma once
// The tile-group collapse mini-game. A grid of at most 16 by 16 tiles of up to seven kinds: the
// group under the stylus glows; a press on a glowing group of two or more removes it and scores
// 3 x (F1 + ... + Fm) points (saturating at the 32-bit maximum). Tiles above a gap fall a row and
// empty columns close from the right, one step per 120 ms with a slide sound; glints sparkle on
// random tiles. The game ends when no two touching tiles share a kind (after the result pause)
// or when the clock runs out, and pushes a result screen grading the tiles left.
//
// Layout: "States/ThoughtLiberationGame.xml", element "ThoughtLiberationGame": "timelimit",
// "Variable"s, 1 to 7 "TileTexture sprite=..." (each kind's glowing look is the same name with
// "_glow.sprite" from its first "."), and "ThoughtLiberationLayout" elements (the first whose
// "phase" is the game-wide "phase", else the first) with "rows", "cols" (1 .. 16), "rowInit",
// "colInit", "rowSize", "colSize", "numPieces" (the kinds in play, kept within 1 .. the kinds
// read) and "timelimit". The game layer holds the glints "glint<k>_0" and "glint<k>_1" of each
// kind k. A broken layout is logged; the game then shows no board and can only be skipped.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "game/framework/MiniGame.h"
#include "game/minigames/TileBoard.h"

class TiXmlElement;
class UIActorButton;
class UILayer;

class ThoughtLiberationGame : public MiniGame {
public:
  static constexpr int32_t kMaxKinds = 7;
  static constexpr uint32_t kMaxSpriteName = 127;
  static constexpr int32_t kGlintSlots = 3;
  static constexpr const char* kStatePath = "States/ThoughtLiberationGame.xml";

  ThoughtLiberationGame();
  ~ThoughtLiberationGame() override;

  const char* getClassName() const override { return "ThoughtLiberationGame"; }
  void load() override;
  void initState() override;
  void initFromXML(const TavWString& path) override;
  void addLayers() override;
  void update(float seconds) override;
  void onStylusDown(StylusEvent event) override;

  // For tests and the harness.
  const TileBoard& getBoard() const { return m_board; }
  UIActorButton* getTileButton(int32_t row, int32_t col) const;
  int32_t getSelectedCount() const { return m_iSelectedCount; }
  int32_t getKindCount() const { return static_cast<int32_t>(m_kindSprites.size()); }
  // The kind names in play (a dropped kind has an empty name).
  const TavArray<TavWString>& getKindSprites() const { return m_kindSprites; }
  // Puts a kind on a cell (tests build fixed boards this way).
  void setTileKind(int32_t row, int32_t col, int32_t kind);
  static TavWString glowSpriteName(const TavWString& sprite);
  // The body key's grade and the texts of the result (tests).
  struct ResultTexts {
    TavWString xmlPath;
    TavWString titleKey;
    TavWString bodyKey;
    int32_t removed;
    int32_t total;
  };
  ResultTexts resultTexts() const;

protected:
  // The sounds go through here (tests record them).
  void playFeedbackSound(const TavWString& name) override;

private:
  struct Glint {
    UIActorButton* pair[TileBoard::kMaxKinds][2];
    int32_t tile;       // cell index (row x 16 + column) sparkled on, -1 for none
    float timer;        // seconds to the next try
    bool startedNow;    // shown in this frame
  };

  bool readLayout(const TiXmlElement* game);
  void createGlints(UILayer* layer);
  void createBoard(UILayer* layer);
  // The tile's button shows its kind (glowing or not), or hides when the cell is empty.
  void syncTile(int32_t row, int32_t col);
  void syncAllTiles();
  static void onTileMoved(void* context, const TileBoard::Move& move);
  int32_t hoveredCell(float x, float y) const;
  void boardStep(bool& noMoves);
  void updateGlints(float seconds);
  void hideGlint(Glint& glint);
  void pushResult();

  TileBoard m_board;
  bool m_bReady;                 // the layout was read and the board built
  UIActorButton* m_tileButtons[TileBoard::kMaxSide * TileBoard::kMaxSide];
  TavWString m_tileSprites[TileBoard::kMaxSide * TileBoard::kMaxSide];   // what each button shows
  int32_t m_iRowInit, m_iColInit, m_iRowSize, m_iColSize;
  TavArray<TavWString> m_kindSprites;
  int32_t m_iSelectedCount;
  Glint m_glints[kGlintSlots];

  // Counts the tile ids "tile_%d" on from game to game.
  static int32_t s_iTileCounter;
};
