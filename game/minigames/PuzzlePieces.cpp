/*
 * Turns a coordinates document into checked piece records, chooses scatter places for pieces, and
 * keeps the board on which they are grabbed, dragged and joined. Reading takes two passes, because
 * a neighbour link may point at an entry that comes later. On the board a group is a linked list
 * of piece indices: grab marks one piece, drag carries that piece's whole list along, and drop
 * clears the mark and may splice the list onto a neighbour's. Adding and raising pieces draw on
 * one growing order counter, which pick reads to find the topmost hit.
 */
#include "game/minigames/PuzzlePieces.h"

#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"

namespace {

constexpr double kMaxCoordinate = 65535.0;

const TavWString& keyPieces() {
  static const TavWString key("pieces");
  return key;
}

// The value as a whole number from 0 to 65535, or false.
bool readCoordinate(const JOM::Value* value, int32_t& out) {
  if (!value || value->getKind() != JOM::KindNumber) return false;
  const double number = static_cast<const JOM::ValueNum*>(value)->getValue();
  // The range test is written as a negation so that NaN, which fails both comparisons, is refused
  // too. The floor test then turns away fractions such as 12.5, so the cast below is exact.
  if (!(number >= 0.0 && number <= kMaxCoordinate) || std::floor(number) != number) return false;
  out = static_cast<int32_t>(number);
  return true;
}

// The member key of entry as an array of exactly count coordinates.
bool readCoordinates(const JOM::Object* entry, const char* key, int32_t* out, uint32_t count) {
  const JOM::Value* value = entry->getValue(TavWString(key));
  if (!value || value->getKind() != JOM::KindArray) return false;
  const JOM::Array* array = static_cast<const JOM::ValueArray*>(value)->getArray();
  // The exact size keeps the writes inside the caller's array. If a later element is bad, out is
  // left partly filled, so its contents count only when the result is true.
  if (array->size() != count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!readCoordinate((*array)[i], out[i])) return false;
  }
  return true;
}

// Why the entry is refused, or null when it is sound. Graph indices are kept as the file's.
const char* readEntry(const JOM::Value* value, uint32_t pictureWidth, uint32_t pictureHeight, uint32_t maskWidth,
                      uint32_t maskHeight, PuzzlePieceData& piece) {
  if (!value || value->getKind() != JOM::KindObject) return "not an object";
  const JOM::Object* entry = static_cast<const JOM::ValueObj*>(value)->getObject();
  int32_t src[4];
  if (!readCoordinates(entry, "src", src, 4)) return "\"src\" is not four whole numbers from 0 to 65535";
  int32_t des[2];
  if (!readCoordinates(entry, "des", des, 2)) return "\"des\" is not two whole numbers from 0 to 65535";
  if (src[2] <= src[0] || src[3] <= src[1]) return "\"src\" is empty or reversed";
  // Testing the far corner is enough, since the near one is already known to be non-negative and
  // smaller. x1 is exclusive, so a value equal to the picture's width is accepted.
  if (static_cast<uint32_t>(src[2]) > pictureWidth || static_cast<uint32_t>(src[3]) > pictureHeight)
    return "\"src\" reaches outside the picture";
  // The rectangle is stored before the mask test because width() and height() read it. A refused
  // entry therefore leaves piece half filled, and readPieces discards it.
  piece.srcX0 = src[0];
  piece.srcY0 = src[1];
  piece.srcX1 = src[2];
  piece.srcY1 = src[3];
  piece.desX = des[0];
  piece.desY = des[1];
  if (static_cast<uint64_t>(des[0]) + static_cast<uint64_t>(piece.width()) > maskWidth ||
      static_cast<uint64_t>(des[1]) + static_cast<uint64_t>(piece.height()) > maskHeight)
    return "\"des\" places the piece outside the mask";
  const JOM::Value* graphValue = entry->getValue(TavWString("graph"));
  if (!graphValue || graphValue->getKind() != JOM::KindArray) return "\"graph\" is not an array";
  const JOM::Array* graph = static_cast<const JOM::ValueArray*>(graphValue)->getArray();
  piece.graph.clear();
  for (uint32_t i = 0; i < graph->size(); ++i) {
    int32_t index = 0;
    // Only the number's form is checked here; whether it names an accepted entry is known only
    // after every entry has been read.
    if (!readCoordinate((*graph)[i], index)) return "\"graph\" holds something other than an index";
    piece.graph.add(index);
  }
  return nullptr;
}

}  // namespace

namespace puzzle {

uint32_t readPieces(const JOM::Object* root, uint32_t pictureWidth, uint32_t pictureHeight, uint32_t maskWidth,
                    uint32_t maskHeight, TavArray<PuzzlePieceData>& out, const char* name) {
  out.clear();
  const JOM::Value* value = root ? root->getValue(keyPieces()) : nullptr;
  if (!value || value->getKind() != JOM::KindArray) {
    TAV_LOG_AT("ERROR: Puzzle: %s has no array \"pieces\"", name);
    return 0;
  }
  const JOM::Array* entries = static_cast<const JOM::ValueArray*>(value)->getArray();
  // The piece index of each entry, -1 for a refused one.
  TavArray<int32_t> pieceOf(entries->size());
  for (uint32_t i = 0; i < entries->size(); ++i) {
    // Set first, so that both refusals below leave the entry marked as having no piece.
    pieceOf[i] = -1;
    // The limit counts accepted pieces, so entries refused earlier use up none of it.
    if (out.size() >= kMaxPieces) {
      TAV_LOG_AT("ERROR: Puzzle: %s: piece %u refused: more than %u pieces", name, i, kMaxPieces);
      continue;
    }
    PuzzlePieceData piece;
    if (const char* fault = readEntry((*entries)[i], pictureWidth, pictureHeight, maskWidth, maskHeight, piece)) {
      TAV_LOG_AT("ERROR: Puzzle: %s: piece %u refused: %s", name, i, fault);
      continue;
    }
    pieceOf[i] = static_cast<int32_t>(out.size());
    out.add(piece);
  }
  // Neighbour links between accepted entries only, as piece indices.
  for (uint32_t i = 0; i < entries->size(); ++i) {
    // Refused entries shift the numbering. With entries 0, 1, 2 and entry 1 refused, pieceOf is 0,
    // -1, 1: a link to entry 2 becomes piece 1, and a link to entry 1 is dropped.
    if (pieceOf[i] < 0) continue;
    PuzzlePieceData& piece = out[static_cast<uint32_t>(pieceOf[i])];
    TavArray<int32_t> links;
    for (uint32_t k = 0; k < piece.graph.size(); ++k) {
      const int32_t target = piece.graph[k];
      // The bounds test has to come first, as it guards the pieceOf lookup after it.
      if (static_cast<uint32_t>(target) >= entries->size() || pieceOf[static_cast<uint32_t>(target)] < 0 ||
          static_cast<uint32_t>(target) == i) {
        TAV_LOG_AT("ERROR: Puzzle: %s: piece %u: neighbour %d dropped: no such piece", name, i, target);
        continue;
      }
      links.add(pieceOf[static_cast<uint32_t>(target)]);
    }
    piece.graph = links;
  }
  return out.size();
}

TavVector2D scatterInBand(float r, float u, float v, float w2, float h2) {
  // With w2 = 64 and u = 0.5 the left band gives 40 + 0.5 * (200 - 40) = 120. A piece fits its
  // band only while w2 is at most 224 at the sides, or h2 at most 164 at the top and bottom.
  auto range = [](float a, float b, float t) { return std::trunc(a + t * (b - a)); };
  if (r < 0.4f) {
    const float x = r < 0.2f ? range(40.0f, 264.0f - w2, u) : range(760.0f, 984.0f - w2, u);
    return TavVector2D(x, range(40.0f, 484.0f - h2, v));
  }
  const float y = r < 0.7f ? range(40.0f, 204.0f - h2, u) : range(484.0f, 648.0f - h2, u);
  return TavVector2D(range(40.0f, 984.0f - w2, v), y);
}

TavVector2D scatterPiece(TavRandom& random, float w2, float h2) {
  // Separate statements fix the order of the draws; as call arguments their order would be
  // unspecified, and one seed could give different layouts.
  const float r = random.range(0.0f, 1.0f);
  const float u = random.range(0.0f, 1.0f);
  const float v = random.range(0.0f, 1.0f);
  return scatterInBand(r, u, v, w2, h2);
}

}  // namespace puzzle

int32_t PuzzleBoard::addPiece(const PuzzlePieceData& data, const TavVector2D& pos) {
  Piece piece;
  piece.data = data;
  piece.pos = pos;
  // The size before the add is the index the piece is about to get, so it heads its own list of
  // one.
  piece.head = static_cast<int32_t>(m_pieces.size());
  piece.order = m_uNextOrder++;
  return static_cast<int32_t>(m_pieces.add(piece));
}

bool PuzzleBoard::hitTest(uint32_t index, float x, float y) const {
  if (index >= m_pieces.size() || !m_pMask) return false;
  const Piece& piece = m_pieces[index];
  if (!piece.enabled) return false;
  // The point at full size, relative to the piece's corner.
  const float fx = (x - piece.pos.x) / puzzle::kPieceScale;
  const float fy = (y - piece.pos.y) / puzzle::kPieceScale;
  // The range is checked before the casts below, because converting a negative float to unsigned
  // is undefined.
  if (!(fx >= 0.0f && fx < static_cast<float>(piece.data.width()))) return false;
  if (!(fy >= 0.0f && fy < static_cast<float>(piece.data.height()))) return false;
  // For a piece at x = 100 with desX = 300, a stylus at x = 130 gives fx = 60 and column 360.
  const uint32_t column = static_cast<uint32_t>(piece.data.desX) + static_cast<uint32_t>(fx);
  const uint32_t row = static_cast<uint32_t>(piece.data.desY) + static_cast<uint32_t>(fy);
  if (column >= m_pMask->getWidth() || row >= m_pMask->getHeight()) return false;
  return m_pMask->alphaAt(column, row) > puzzle::kAlphaHit;
}

int32_t PuzzleBoard::pick(float x, float y) const {
  int32_t best = -1;
  for (uint32_t i = m_pieces.size(); i-- > 0;) {
    if (!hitTest(i, x, y)) continue;
    // The scan can't stop at the first hit, since raising a group changes order but not index.
    if (best < 0 || m_pieces[i].order > m_pieces[static_cast<uint32_t>(best)].order) best = static_cast<int32_t>(i);
  }
  return best;
}

int32_t PuzzleBoard::grab(float x, float y) {
  const int32_t index = pick(x, y);
  if (index < 0) return -1;
  Piece& piece = m_pieces[static_cast<uint32_t>(index)];
  // Only the picked piece is marked; the rest of its group follows through moveGroup.
  piece.dragging = true;
  piece.dragOffset.set(std::trunc(piece.pos.x - x), std::trunc(piece.pos.y - y));
  raiseGroup(index);
  return index;
}

void PuzzleBoard::drag(float x, float y) {
  for (uint32_t i = 0; i < m_pieces.size(); ++i) {
    const Piece& piece = m_pieces[i];
    if (!piece.dragging) continue;
    // Measured from the held piece's present place, so repeating a call with the same stylus point
    // moves nothing further and errors don't build up.
    const TavVector2D delta(x + piece.dragOffset.x - piece.pos.x, y + piece.dragOffset.y - piece.pos.y);
    moveGroup(static_cast<int32_t>(i), delta);
  }
}

PuzzleBoard::Drop PuzzleBoard::drop() {
  Drop result;
  for (uint32_t i = 0; i < m_pieces.size(); ++i) {
    if (!m_pieces[i].dragging) continue;
    m_pieces[i].dragging = false;
    result.dropped = true;
    // The first neighbour of another group within reach, walking the dropped group from its head.
    const int32_t head = m_pieces[i].head;
    for (int32_t p = head; p >= 0 && !result.joined; p = m_pieces[static_cast<uint32_t>(p)].next) {
      const TavArray<int32_t>& graph = m_pieces[static_cast<uint32_t>(p)].data.graph;
      for (uint32_t k = 0; k < graph.size(); ++k) {
        const int32_t n = graph[k];
        if (n < 0 || static_cast<uint32_t>(n) >= m_pieces.size()) continue;
        // A member of the same group must be skipped: it already sits in place, so it would match,
        // and the splice below would close the list into an endless loop.
        if (m_pieces[static_cast<uint32_t>(n)].head == head) continue;
        const TavVector2D error = joinError(p, n);
        if (!withinJoin(error)) continue;
        result.joined = true;
        result.piece = p;
        result.neighbour = n;
        result.error = error;
        break;
      }
    }
    if (!result.joined) continue;
    // Snap, then append the dropped group to the neighbour's.
    moveGroup(head, result.error);
    // The snap comes before the splice and the new heads; afterwards moveGroup would start at the
    // joined head and shift the neighbour's group as well.
    const int32_t otherHead = m_pieces[static_cast<uint32_t>(result.neighbour)].head;
    int32_t tail = otherHead;
    while (m_pieces[static_cast<uint32_t>(tail)].next >= 0) tail = m_pieces[static_cast<uint32_t>(tail)].next;
    // Dropping 2->5 beside 0->3 gives 0->3->2->5. The loop below then names 0 as head of 2 and 5,
    // which every walk starting from a member relies on.
    m_pieces[static_cast<uint32_t>(tail)].next = head;
    for (int32_t p = head; p >= 0; p = m_pieces[static_cast<uint32_t>(p)].next) {
      m_pieces[static_cast<uint32_t>(p)].head = otherHead;
    }
    result.groupSize = raiseGroup(otherHead);
    // A piece belongs to one group only, so a group as large as the board holds them all.
    result.completed = static_cast<uint32_t>(result.groupSize) >= m_pieces.size();
  }
  return result;
}

void PuzzleBoard::moveGroup(int32_t index, const TavVector2D& delta) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_pieces.size()) return;
  for (int32_t p = m_pieces[static_cast<uint32_t>(index)].head; p >= 0; p = m_pieces[static_cast<uint32_t>(p)].next) {
    Piece& piece = m_pieces[static_cast<uint32_t>(p)];
    piece.pos.set(piece.pos.x + delta.x, piece.pos.y + delta.y);
  }
}

int32_t PuzzleBoard::raiseGroup(int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_pieces.size()) return 0;
  int32_t size = 0;
  for (int32_t p = m_pieces[static_cast<uint32_t>(index)].head; p >= 0; p = m_pieces[static_cast<uint32_t>(p)].next) {
    // Orders rise along the list, so within a group later members are drawn above earlier ones,
    // and a newly joined group lies above the one it joined.
    m_pieces[static_cast<uint32_t>(p)].order = m_uNextOrder++;
    ++size;
  }
  return size;
}

int32_t PuzzleBoard::groupSize(int32_t index) const {
  TavArray<int32_t> members;
  groupMembers(index, members);
  return static_cast<int32_t>(members.size());
}

void PuzzleBoard::groupMembers(int32_t index, TavArray<int32_t>& out) const {
  out.clear();
  if (index < 0 || static_cast<uint32_t>(index) >= m_pieces.size()) return;
  for (int32_t p = m_pieces[static_cast<uint32_t>(index)].head; p >= 0; p = m_pieces[static_cast<uint32_t>(p)].next) {
    out.add(p);
  }
}

// Both indices must be valid, as they are not checked here. If p starts 100 picture pixels right
// of n, 50 are expected on screen; with p at 343 and n at 300 the x error is 7, and moving p by +7
// closes the gap.
TavVector2D PuzzleBoard::joinError(int32_t index, int32_t neighbour) const {
  const Piece& p = m_pieces[static_cast<uint32_t>(index)];
  const Piece& n = m_pieces[static_cast<uint32_t>(neighbour)];
  const TavVector2D expected(static_cast<float>(p.data.srcX0 - n.data.srcX0) * puzzle::kPieceScale,
                             static_cast<float>(p.data.srcY0 - n.data.srcY0) * puzzle::kPieceScale);
  return TavVector2D(expected.x - (p.pos.x - n.pos.x), expected.y - (p.pos.y - n.pos.y));
}
