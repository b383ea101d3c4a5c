#pragma once
// The jigsaw's pieces without their drawing: the coordinates file's reader and the board, which
// holds every piece's place on screen, its group and its draw order, and answers the grab, drag
// and drop of the player. PuzzleGame mirrors the board onto its buttons.
//
// Coordinates file (JSON): {"pieces": [{"src": [x0, y0, x1, y1], "des": [x, y], "graph": [i, ...]},
// ...]}, one entry per piece in index order.
//   "src"   the piece's rectangle in the picture, x1 and y1 exclusive: width = x1 - x0 > 0,
//           height = y1 - y0 > 0, inside the picture;
//   "des"   the top-left corner of that rectangle's shape on the mask (and on the cut-out sheet);
//           the whole rectangle lies inside the mask;
//   "graph" indices of the entries that border this one.
// Every number is an integer from 0 to 65535. An entry that breaks any of these is refused with
// a log line and makes no piece; a "graph" index that names no accepted entry (beyond the
// entries, the entry itself, or a refused one) is dropped with a log line; entries beyond
// kMaxPieces are refused. Graph indices are turned into piece indices (the accepted entries in
// order).
//
// Board geometry: pieces are shown at half size; a piece's position is its top-left corner on
// screen. A point hits a piece when, scaled to full size about that corner, it lies in the
// half-open rectangle [0, width) x [0, height) and the mask's alpha at the matching pixel is
// above 128; every mask read stays inside the piece's rectangle on the mask.
// A group is a list of pieces through next, from its head; every member names the head.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Vector2D.h"
#include "engine/files/JOM.h"

class TavRandom;

struct PuzzlePieceData {
  int32_t srcX0 = 0, srcY0 = 0, srcX1 = 0, srcY1 = 0;  // rectangle in the picture
  int32_t desX = 0, desY = 0;                          // its corner on the mask
  TavArray<int32_t> graph;                             // neighbouring piece indices

  int32_t width() const { return srcX1 - srcX0; }
  int32_t height() const { return srcY1 - srcY0; }
};

namespace puzzle {

constexpr uint32_t kMaxPieces = 256;
constexpr float kPieceScale = 0.5f;
constexpr float kJoinDistance = 10.0f;  // a drop joins when it lies closer than this (pixels)
constexpr int32_t kAlphaHit = 128;      // mask alpha above this hits

// Reads the "pieces" of a coordinates document into out (cleared first). Sizes bound "src" (the
// picture) and "des" + size (the mask). Returns the number of pieces read; what is refused is
// logged under name.
uint32_t readPieces(const JOM::Object* root, uint32_t pictureWidth, uint32_t pictureHeight, uint32_t maskWidth,
                    uint32_t maskHeight, TavArray<PuzzlePieceData>& out, const char* name);

// Scatter place of a piece shown w2 by h2 pixels in one of the four bands around the board
// (left x 40-264, right x 760-984, both y 40-484; top y 40-204, bottom y 484-648, both x 40-984;
// the piece lies wholly inside its band): r picks the band (below 0.2 left, below 0.4 right,
// below 0.7 top, else bottom); u and v are the band's two coordinate draws in [0, 1] (left and
// right: x then y; top and bottom: y then x). Truncated to whole pixels.
TavVector2D scatterInBand(float r, float u, float v, float w2, float h2);
// The same with its three draws from the generator, in the order above.
TavVector2D scatterPiece(TavRandom& random, float w2, float h2);

}  // namespace puzzle

// The mask's alpha at a pixel (column, row of the mask picture); below 0 for none.
class PuzzleMask {
public:
  virtual ~PuzzleMask() {}
  virtual uint32_t getWidth() const = 0;
  virtual uint32_t getHeight() const = 0;
  virtual int32_t alphaAt(uint32_t column, uint32_t row) const = 0;
};

class PuzzleBoard {
public:
  struct Piece {
    PuzzlePieceData data;
    TavVector2D pos;            // top-left corner on screen
    int32_t head = 0;           // first piece of the group
    int32_t next = -1;          // next piece of the group, -1 at its end
    uint32_t order = 0;         // draw order: larger is drawn later (above)
    bool dragging = false;
    bool enabled = true;
    TavVector2D dragOffset;     // position minus stylus at the grab, whole pixels
  };

  // What a drop did.
  struct Drop {
    bool dropped = false;   // a held group was let go
    bool joined = false;
    int32_t piece = -1;     // the dropped group's piece whose neighbour joined
    int32_t neighbour = -1;
    TavVector2D error;      // the snap the dropped group made
    int32_t groupSize = 0;  // size of the joined group
    bool completed = false; // that group holds every piece
  };

  explicit PuzzleBoard(const PuzzleMask* mask = nullptr) : m_pMask(mask) {}
  void setMask(const PuzzleMask* mask) { m_pMask = mask; }
  void clear() { m_pieces.clear(); m_uNextOrder = 0; }

  // Adds a piece at (x, y), its own group, drawn above the others; its index.
  int32_t addPiece(const PuzzlePieceData& data, const TavVector2D& pos);
  uint32_t count() const { return m_pieces.size(); }
  const Piece& piece(uint32_t index) const { return m_pieces[index]; }
  void setEnabled(uint32_t index, bool enabled) { m_pieces[index].enabled = enabled; }

  bool hitTest(uint32_t index, float x, float y) const;
  // The enabled piece drawn topmost among those hit at (x, y), or -1.
  int32_t pick(float x, float y) const;
  // Holds the piece picked at (x, y) and raises its group; its index, or -1 when none.
  int32_t grab(float x, float y);
  // Moves every held group so that its held piece keeps its offset to the stylus.
  void drag(float x, float y);
  // Lets every held piece go; its group joins the first neighbouring group found within
  // kJoinDistance (group order, then "graph" order), snapping onto it.
  Drop drop();

  void moveGroup(int32_t index, const TavVector2D& delta);
  // Draws the piece's group above everything else; the group's size.
  int32_t raiseGroup(int32_t index);
  int32_t groupSize(int32_t index) const;
  // The pieces of the group of index, from the head.
  void groupMembers(int32_t index, TavArray<int32_t>& out) const;
  // Expected minus actual offset of piece to neighbour (both at half size).
  TavVector2D joinError(int32_t index, int32_t neighbour) const;
  static bool withinJoin(const TavVector2D& error) {
    return error.x * error.x + error.y * error.y < kJoinDistanceSquared;
  }

private:
  static constexpr float kJoinDistanceSquared = puzzle::kJoinDistance * puzzle::kJoinDistance;

  const PuzzleMask* m_pMask;
  TavArray<Piece> m_pieces;
  uint32_t m_uNextOrder = 0;
};
