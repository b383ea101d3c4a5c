#pragma once
// Cuts a picture into jigsaw pieces: a grid of rows by columns whose inner edges carry round tabs
// (each tab bulges into one of the two cells it joins, chosen by a seeded generator, so one seed
// always gives the same cut). Every pixel of the picture belongs to exactly one piece.
//
// Out: the piece mask (white and opaque inside each piece, transparent elsewhere) with the pieces
// laid out in a grid of equal slots, one pixel of space around each, and the coordinates JSON
// the jigsaw game reads:
//   {"pieces":[
//   {"src":[x0,y0,x1,y1],"des":[x,y],"graph":[i,...]},
//   ...
//   ]}
// "src" is the piece's bounding rectangle in the picture (x1, y1 exclusive), "des" its corner on
// the mask, "graph" the indices of the pieces it borders, ascending. Pieces are numbered row by
// row from the top-left one, whose "src" begins at (0, 0).
#include <cstdint>
#include <string>
#include <vector>

namespace jigsaw {

struct Piece {
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounding rectangle in the picture
  uint32_t desX = 0, desY = 0;              // its corner on the mask
  std::vector<uint32_t> graph;              // bordering pieces, ascending
};

struct Cut {
  uint32_t maskWidth = 0, maskHeight = 0;
  std::vector<uint8_t> mask;  // RGBA, rows top first
  std::vector<Piece> pieces;
};

constexpr uint32_t kMaxGrid = 16;        // rows and columns each
constexpr uint32_t kMinCell = 16;        // pixels of a cell's side
constexpr uint32_t kMaxPicture = 4096;   // pixels of the picture's side

// The cut of a width by height picture; false with a reason when the grid does not fit.
bool cut(uint32_t width, uint32_t height, uint32_t rows, uint32_t cols, uint32_t seed, Cut& out,
         std::string& error);
// The coordinates JSON of the cut.
std::string toJson(const Cut& cut);

}  // namespace jigsaw
