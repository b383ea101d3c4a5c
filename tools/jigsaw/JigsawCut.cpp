/*
 * Maps every pixel of a picture to its owning jigsaw piece, then packs the piece shapes into a
 * mask and formats the coordinates. After the limit checks, cut builds a Grid, which fixes cell
 * edges and tabs from the seed and doesn't change afterwards. A first pass stores the owner of
 * each pixel and grows the bounding rectangles. The slot size depends on all of these rectangles,
 * so the mask is filled in a second pass.
 */
#include "tools/jigsaw/JigsawCut.h"

#include <algorithm>

namespace jigsaw {

namespace {

// A tab on an inner edge: a circle whose part beyond the edge belongs to its owner.
struct Tab {
  double cx = 0.0, cy = 0.0;  // centre
  double radius = 0.0;
  bool towardsNext = false;   // the bulge goes into the right (or lower) cell, owned by the left (upper)
};

// Small linear congruential generator: the cut must not depend on the library's generators.
struct Lcg {
  uint32_t state;
  explicit Lcg(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  bool nextBit() {
    state = state * 1664525u + 1013904223u;
    // The lowest bit would merely alternate, since an odd multiplier and an odd increment flip it
    // at each step; bit 16 varies far less regularly.
    return (state >> 16) & 1u;
  }
};

class Grid {
public:
  Grid(uint32_t width, uint32_t height, uint32_t rows, uint32_t cols, uint32_t seed)
      : m_width(width), m_height(height), m_rows(rows), m_cols(cols) {
    // Rounding down still ends exactly at the picture's side: width 100 in 3 columns gives edges
    // 0, 33, 66, 100.
    for (uint32_t c = 0; c <= cols; ++c) m_xs.push_back(static_cast<uint32_t>(uint64_t(c) * width / cols));
    for (uint32_t r = 0; r <= rows; ++r) m_ys.push_back(static_cast<uint32_t>(uint64_t(r) * height / rows));
    // The shorter cell side sets the radius, so tabs reaching into one cell from different edges
    // can't meet, even in long narrow cells.
    const double cell = std::min(double(width) / cols, double(height) / rows);
    const double radius = cell * 0.18;
    m_right.resize(size_t(rows) * cols);
    m_below.resize(size_t(rows) * cols);
    Lcg random(seed);
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < cols; ++c) {
        const double midY = (m_ys[r] + m_ys[r + 1]) / 2.0;
        const double midX = (m_xs[c] + m_xs[c + 1]) / 2.0;
        Tab& right = m_right[index(r, c)];
        // Each cell draws two bits, right edge first, even where the last column or row has no
        // neighbour; another order would change the cut of a given seed.
        right.towardsNext = random.nextBit();
        right.radius = radius;
        // Shifting the centre by 0.6 radius leaves a neck narrower than the bulge. For square
        // cells of 100 the radius is 18 and the tab reaches 28.8 past the edge.
        right.cx = m_xs[c + 1] + (right.towardsNext ? 0.6 : -0.6) * radius;
        right.cy = midY;
        Tab& below = m_below[index(r, c)];
        below.towardsNext = random.nextBit();
        below.radius = radius;
        below.cx = midX;
        below.cy = m_ys[r + 1] + (below.towardsNext ? 0.6 : -0.6) * radius;
      }
    }
  }

  size_t index(uint32_t r, uint32_t c) const { return size_t(r) * m_cols + c; }

  // The piece that owns the pixel (x, y).
  uint32_t owner(uint32_t x, uint32_t y) const {
    const uint32_t c = cellOf(m_xs, x);
    const uint32_t r = cellOf(m_ys, y);
    // Tests use the pixel's centre. Tabs in one cell don't overlap, so the order of the four tests
    // doesn't affect the result.
    const double px = x + 0.5, py = y + 0.5;
    // A neighbour's tab bulging into this cell takes the pixel.
    if (c + 1 < m_cols && !m_right[index(r, c)].towardsNext && inside(m_right[index(r, c)], px, py))
      return uint32_t(index(r, c + 1));
    if (c > 0 && m_right[index(r, c - 1)].towardsNext && inside(m_right[index(r, c - 1)], px, py))
      return uint32_t(index(r, c - 1));
    if (r + 1 < m_rows && !m_below[index(r, c)].towardsNext && inside(m_below[index(r, c)], px, py))
      return uint32_t(index(r + 1, c));
    if (r > 0 && m_below[index(r - 1, c)].towardsNext && inside(m_below[index(r - 1, c)], px, py))
      return uint32_t(index(r - 1, c));
    return uint32_t(index(r, c));
  }

private:
  static uint32_t cellOf(const std::vector<uint32_t>& edges, uint32_t v) {
    // Each cell begins at its own edge: with edges 0, 33, 66, 100 a v of 33 falls in cell 1. The
    // last cell takes all larger values.
    uint32_t cell = 0;
    while (cell + 2 < edges.size() && v >= edges[cell + 1]) ++cell;
    return cell;
  }
  static bool inside(const Tab& tab, double x, double y) {
    const double dx = x - tab.cx, dy = y - tab.cy;
    return dx * dx + dy * dy < tab.radius * tab.radius;
  }

  uint32_t m_width, m_height, m_rows, m_cols;
  std::vector<uint32_t> m_xs, m_ys;
  std::vector<Tab> m_right, m_below;
};

}  // namespace

bool cut(uint32_t width, uint32_t height, uint32_t rows, uint32_t cols, uint32_t seed, Cut& out,
         std::string& error) {
  // Zero has to be refused before the cell check below divides by these counts. A refusal leaves
  // out untouched.
  if (rows == 0 || cols == 0 || rows > kMaxGrid || cols > kMaxGrid) {
    error = "rows and columns must be from 1 to " + std::to_string(kMaxGrid);
    return false;
  }
  if (width > kMaxPicture || height > kMaxPicture) {
    error = "the picture is larger than " + std::to_string(kMaxPicture) + " pixels a side";
    return false;
  }
  // Whole-number division: 160 pixels in 10 columns pass, 159 give 15 and fail, as does an empty
  // picture.
  if (width / cols < kMinCell || height / rows < kMinCell) {
    error = "cells would be smaller than " + std::to_string(kMinCell) + " pixels";
    return false;
  }
  const Grid grid(width, height, rows, cols, seed);
  const uint32_t count = rows * cols;
  std::vector<uint32_t> owners(size_t(width) * height);
  out.pieces.assign(count, Piece());
  std::vector<bool> seen(count, false);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = grid.owner(x, y);
      owners[size_t(y) * width + x] = p;
      Piece& piece = out.pieces[p];
      // A new Piece is all zeros, so the first pixel must set the rectangle; min alone would keep
      // x0 and y0 at 0.
      if (!seen[p]) {
        seen[p] = true;
        piece.x0 = x, piece.y0 = y, piece.x1 = x + 1, piece.y1 = y + 1;
      } else {
        piece.x0 = std::min(piece.x0, x), piece.y0 = std::min(piece.y0, y);
        piece.x1 = std::max(piece.x1, x + 1), piece.y1 = std::max(piece.y1, y + 1);
      }
    }
  }
  // Equal slots, one pixel of space around each piece.
  uint32_t slotWidth = 0, slotHeight = 0;
  for (const Piece& piece : out.pieces) {
    slotWidth = std::max(slotWidth, piece.x1 - piece.x0 + 2);
    slotHeight = std::max(slotHeight, piece.y1 - piece.y0 + 2);
  }
  out.maskWidth = slotWidth * cols;
  out.maskHeight = slotHeight * rows;
  out.mask.assign(size_t(out.maskWidth) * out.maskHeight * 4, 0);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < cols; ++c) {
      const uint32_t p = r * cols + c;
      Piece& piece = out.pieces[p];
      piece.desX = c * slotWidth + 1;
      piece.desY = r * slotHeight + 1;
      // In a 3 by 3 grid piece 4 collects 3, 5, 1, 7, which the sort turns into 1, 3, 5, 7.
      if (c > 0) piece.graph.push_back(p - 1);
      if (c + 1 < cols) piece.graph.push_back(p + 1);
      if (r > 0) piece.graph.push_back(p - cols);
      if (r + 1 < rows) piece.graph.push_back(p + cols);
      std::sort(piece.graph.begin(), piece.graph.end());
      for (uint32_t y = piece.y0; y < piece.y1; ++y) {
        for (uint32_t x = piece.x0; x < piece.x1; ++x) {
          // Tabs make neighbouring rectangles overlap, so pixels owned by other pieces must stay
          // transparent here.
          if (owners[size_t(y) * width + x] != p) continue;
          const size_t at = (size_t(piece.desY + y - piece.y0) * out.maskWidth + piece.desX + x - piece.x0) * 4;
          out.mask[at] = out.mask[at + 1] = out.mask[at + 2] = out.mask[at + 3] = 255;
        }
      }
    }
  }
  return true;
}

std::string toJson(const Cut& cut) {
  std::string text = "{\"pieces\":[\n";
  for (size_t i = 0; i < cut.pieces.size(); ++i) {
    const Piece& p = cut.pieces[i];
    text += "{\"src\":[" + std::to_string(p.x0) + "," + std::to_string(p.y0) + "," + std::to_string(p.x1) + "," +
            std::to_string(p.y1) + "],\"des\":[" + std::to_string(p.desX) + "," + std::to_string(p.desY) +
            "],\"graph\":[";
    for (size_t k = 0; k < p.graph.size(); ++k) {
      if (k) text += ",";
      text += std::to_string(p.graph[k]);
    }
    text += i + 1 < cut.pieces.size() ? "]},\n" : "]}\n";
  }
  text += "]}\n";
  return text;
}

}  // namespace jigsaw
