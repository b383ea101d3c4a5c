#pragma once
// The jigsaw mini-game. A picture cut into shaped pieces lies scattered at half size in four
// bands round the screen; the player drags pieces (and the groups they have joined) and drops
// them; a dropped group joins a neighbouring group when it lies closer than 10 pixels to its place
// beside it, and snaps there. When one group holds every piece the assembled picture glides to
// the middle, the whole picture fades in over it and grows to full size, and the result follows.
// The game awards no points of its own; a time-up pushes its result without committing a score.
//
// Layout: the element "PuzzleGame" of "States/PuzzleGame.xml" ("timelimit" for hard
// difficulty), with one "PuzzleLayout" per phase ("phase", "timelimit", "piecemask": the image of
// the piece shapes at their "des" places, "image": the picture, "piececoords": the coordinates
// JSON read by puzzle::readPieces, whose refusals are logged). Pieces come from the packages
// "PuzzleMG" and "PuzzleMG_levels/<phase>".
//
// Drawing: an off-screen layer renders the cut-out sheet (the mask's size) before every frame:
// first the mask (white where a piece is), then every piece's picture region at its "des" place
// multiplied into it, so the sheet holds each piece in the shape of its mask and is transparent
// elsewhere. Each piece is three buttons of the game layer over its rectangle of the sheet:
// "piece_N_sh" (shadow, 5 pixels right and down), "piece_N_hi" (highlight, 1 pixel left and up)
// and "piece_N", N the piece's index; a group is raised above the others when it is grabbed or
// joined. Presses are tested through the mask (PuzzleBoard::hitTest).
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "game/framework/MiniGame.h"
#include "game/minigames/PuzzlePieces.h"

class GxActor2DSprite;
class GxLayer2D;
class GxRenderedTexture;
class GxSpriteResource;
class GxTexture;
class UIActor;
class UIActorButton;
class UIActorText;
class UILayer;

class PuzzleGame : public MiniGame {
public:
  static constexpr float kCompleteSeconds = 8.0f;
  static constexpr float kGlideSeconds = 2.5f;
  static constexpr const char* kStatePath = "States/PuzzleGame.xml";

  // The drawing side of one piece; its place and group live in the board.
  struct Piece {
    UIActorButton* m_pMain = nullptr;
    UIActorButton* m_pShadow = nullptr;
    UIActorButton* m_pHighlight = nullptr;
    GxSpriteResource* m_pSheetSprite = nullptr;    // owned: the sheet, cut to the piece
    GxActor2DSprite* m_pCutSprite = nullptr;       // owned: the picture region drawn into the sheet
    GxSpriteResource* m_pPictureSprite = nullptr;  // owned: the picture, cut to the region
  };

  PuzzleGame();
  ~PuzzleGame() override;

  const char* getClassName() const override { return "PuzzleGame"; }
  void load() override;
  void initState() override;
  void initFromXML(const TavWString& path) override;
  void addLayers() override;
  void onStylusDown(StylusEvent event) override;
  void onStylusUp(StylusEvent event) override;
  void update(float seconds) override;
  // The base's, then every piece's buttons are disabled.
  void commitScore() override;

  const PuzzleBoard& getBoard() const { return m_board; }
  const Piece& getPiece(uint32_t index) const { return m_pieces[index]; }
  uint32_t getPieceCount() const { return m_pieces.size(); }
  int32_t getLastGroupSize() const { return m_iLastGroupSize; }
  float getCompleteTimer() const { return m_fCompleteTimer; }
  GxRenderedTexture* getSheet() const { return m_pSheet; }
  GxLayer2D* getSheetLayer() const { return m_pSheetLayer; }
  GxActor2DSprite* getFullPicture() const { return m_pFullPicture; }

protected:
  void playSound(const TavWString& name) { playFeedbackSound(name); }

private:
  // The mask texture as the board reads it.
  class TextureMask : public PuzzleMask {
  public:
    GxTexture* texture = nullptr;
    uint32_t getWidth() const override;
    uint32_t getHeight() const override;
    int32_t alphaAt(uint32_t column, uint32_t row) const override;
  };

  bool readLayout(const TavWString& path);
  void createPiece(UILayer* layer, const PuzzlePieceData& data, const TavVector2D& pos);
  // The buttons of every piece follow the board: places, and the draw order of raised groups.
  void placeGroup(int32_t index);
  void raiseGroupButtons(int32_t index);
  void updateCompletion(float seconds);
  void pushResult();
  // Frees the pieces and the full picture; releaseSheet also the sheet and its layer.
  void releasePieces();
  void releaseSheet();
  bool inGameLayer(UIActor* actor) const;

  PuzzleBoard m_board;
  TextureMask m_mask;
  TavArray<Piece> m_pieces;
  int32_t m_iLastGroupSize;
  float m_fCompleteTimer;
  TavWString m_coordsPath;
  UIActorText* m_pScoreText;
  GxSpriteResource* m_pMaskSprite;        // owned
  GxActor2DSprite* m_pMaskActor;          // owned
  GxTexture* m_pMaskTexture;
  GxRenderedTexture* m_pSheet;            // owned
  GxLayer2D* m_pSheetLayer;               // owned
  GxTexture* m_pPictureTexture;
  GxSpriteResource* m_pFullPictureResource;  // owned
  GxActor2DSprite* m_pFullPicture;           // owned
  GxLayer2D* m_pFullPictureLayer;            // the layer it was added to
};
