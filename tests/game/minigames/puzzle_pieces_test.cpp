// The jigsaw's coordinates reader (every refusal logged, links mapped to accepted pieces), the
// scatter bands, the mask hit test with half-open bounds that never reads past the piece or the
// mask, grabbing the topmost piece, joins within 10 pixels and the final join.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/minigames/PuzzlePieces.h"
#include "tests/support/LogCapture.h"

namespace {

std::unique_ptr<JOM> parse(const std::string& text) {
  auto doc = std::make_unique<JOM>();
  JOM::StringReader reader(text.data(), text.size());
  EXPECT_TRUE(doc->parse(reader)) << text;
  return doc;
}

uint32_t read(const std::string& text, TavArray<PuzzlePieceData>& out, LogCapture* log = nullptr) {
  auto doc = parse(text);
  (void)log;
  return puzzle::readPieces(doc->getRoot(), 600, 450, 864, 585, out, "test.json");
}

std::vector<int32_t> graphOf(const PuzzlePieceData& piece) {
  std::vector<int32_t> out;
  for (uint32_t i = 0; i < piece.graph.size(); ++i) out.push_back(piece.graph[i]);
  return out;
}

TEST(PuzzlePiecesReader, ReadsEveryMemberOfSoundEntries) {
  TavArray<PuzzlePieceData> pieces;
  ASSERT_EQ(read(R"({"pieces":[{"src":[0,0,243,193],"des":[1,1],"graph":[1]},
                               {"src":[200,0,400,150],"des":[289,1],"graph":[0]}]})",
                 pieces),
            2u);
  EXPECT_EQ(pieces[0].srcX1, 243);
  EXPECT_EQ(pieces[0].height(), 193);
  EXPECT_EQ(pieces[1].desX, 289);
  EXPECT_EQ(graphOf(pieces[1]), std::vector<int32_t>{0});
}

// Each bad entry is refused with a log line; the others stay and their links are renumbered.
TEST(PuzzlePiecesReader, RefusesBadEntriesWithALogLineAndRenumbersTheLinks) {
  struct Case {
    const char* entry;
    const char* logged;
  } cases[] = {
      {R"({"src":[10,0,5,20],"des":[0,0],"graph":[]})", "reversed"},
      {R"({"src":[0,30,20,10],"des":[0,0],"graph":[]})", "reversed"},
      {R"({"src":[0,0,20,20],"des":[860,0],"graph":[]})", "outside the mask"},
      {R"({"src":[0,0,20,20],"des":[0,570],"graph":[]})", "outside the mask"},
      {R"({"src":[0,0,601,20],"des":[0,0],"graph":[]})", "outside the picture"},
      {R"({"des":[0,0],"graph":[]})", "\"src\""},
      {R"({"src":[0,0,20,20],"graph":[]})", "\"des\""},
      {R"({"src":[0,0,20,20],"des":[0,0]})", "\"graph\""},
      {R"({"src":[0,0,20],"des":[0,0],"graph":[]})", "\"src\""},
      {R"({"src":[0,0,20.5,20],"des":[0,0],"graph":[]})", "\"src\""},
      {R"({"src":[-1,0,20,20],"des":[0,0],"graph":[]})", "\"src\""},
      {R"({"src":[0,0,20,20],"des":[0,"x"],"graph":[]})", "\"des\""},
      {R"({"src":[0,0,20,20],"des":[0,0],"graph":[1e12]})", "\"graph\""},
      {R"(7)", "not an object"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    TavArray<PuzzlePieceData> pieces;
    const std::string text = std::string(R"({"pieces":[{"src":[0,0,10,10],"des":[0,0],"graph":[2]},)") + c.entry +
                             R"(,{"src":[10,0,20,10],"des":[20,0],"graph":[0]}]})";
    ASSERT_EQ(read(text, pieces), 2u) << c.entry;
    EXPECT_TRUE(log.contains("piece 1 refused")) << c.entry << "\n" << log.debugger();
    EXPECT_TRUE(log.contains(c.logged)) << c.entry << "\n" << log.debugger();
    // The third entry is piece 1 now, and the links follow.
    EXPECT_EQ(graphOf(pieces[0]), std::vector<int32_t>{1}) << c.entry;
    EXPECT_EQ(graphOf(pieces[1]), std::vector<int32_t>{0}) << c.entry;
  }
}

TEST(PuzzlePiecesReader, DropsLinksToNoAcceptedPiece) {
  LogCapture log;
  TavArray<PuzzlePieceData> pieces;
  ASSERT_EQ(read(R"({"pieces":[{"src":[0,0,10,10],"des":[0,0],"graph":[1,5,0,1]},
                               {"src":[0,0,0,10],"des":[0,0],"graph":[]}]})",
                 pieces),
            1u);
  // 1 was refused, 5 is beyond the entries, 0 is the piece itself.
  EXPECT_TRUE(graphOf(pieces[0]).empty());
  EXPECT_TRUE(log.contains("neighbour 5 dropped"));
  EXPECT_TRUE(log.contains("neighbour 1 dropped"));
}

TEST(PuzzlePiecesReader, ADocumentWithoutPiecesGivesNone) {
  for (const char* text : {R"({})", R"({"pieces":{}})", R"({"pieces":3})"}) {
    LogCapture log;
    TavArray<PuzzlePieceData> pieces;
    EXPECT_EQ(read(text, pieces), 0u) << text;
    EXPECT_TRUE(log.contains("no array \"pieces\"")) << text;
  }
}

TEST(PuzzlePiecesReader, RefusesPiecesBeyondTheLimit) {
  std::string text = R"({"pieces":[)";
  for (uint32_t i = 0; i < puzzle::kMaxPieces + 2; ++i) text += std::string(i ? "," : "") + R"({"src":[0,0,4,4],"des":[0,0],"graph":[]})";
  text += "]}";
  LogCapture log;
  TavArray<PuzzlePieceData> pieces;
  EXPECT_EQ(read(text, pieces), puzzle::kMaxPieces);
  EXPECT_TRUE(log.contains("piece 257 refused: more than 256 pieces"));
}

// A piece 100 by 60 at full size (50 by 30 shown) stays inside its band for any draws.
TEST(PuzzleScatter, KeepsAPieceInsideItsBand) {
  const float w2 = 50.0f, h2 = 30.0f;
  for (float u : {0.0f, 0.5f, 1.0f}) {
    for (float v : {0.0f, 0.37f, 1.0f}) {
      const TavVector2D left = puzzle::scatterInBand(0.1f, u, v, w2, h2);
      EXPECT_TRUE(left.x >= 40 && left.x <= 214 && left.y >= 40 && left.y <= 454);
      const TavVector2D right = puzzle::scatterInBand(0.3f, u, v, w2, h2);
      EXPECT_TRUE(right.x >= 760 && right.x <= 934) << right.x;
      EXPECT_TRUE(right.y >= 40 && right.y <= 454) << right.y;
      const TavVector2D top = puzzle::scatterInBand(0.5f, u, v, w2, h2);
      EXPECT_TRUE(top.y >= 40 && top.y <= 174 && top.x >= 40 && top.x <= 934);
      const TavVector2D bottom = puzzle::scatterInBand(0.9f, u, v, w2, h2);
      EXPECT_TRUE(bottom.y >= 484 && bottom.y <= 618 && bottom.x >= 40 && bottom.x <= 934);
    }
  }
  EXPECT_EQ(puzzle::scatterInBand(0.3f, 1.0f, 0.0f, w2, h2).x, 934.0f);
  EXPECT_EQ(puzzle::scatterInBand(0.3f, 0.0f, 0.0f, w2, h2).x, 760.0f);
  // Whole pixels.
  const TavVector2D p = puzzle::scatterInBand(0.3f, 0.333f, 0.777f, w2, h2);
  EXPECT_EQ(p.x, static_cast<float>(static_cast<int>(p.x)));
  TavRandom random(7);
  for (int i = 0; i < 200; ++i) {
    const TavVector2D q = puzzle::scatterPiece(random, w2, h2);
    const bool side = (q.x <= 214 || q.x >= 760) && q.y >= 40 && q.y <= 454;
    const bool band = q.y <= 174 || q.y >= 484;
    EXPECT_TRUE(side || band) << q.x << "," << q.y;
  }
}

// A mask of width x height whose opaque pixels are given by a function; it records every read.
class FunctionMask : public PuzzleMask {
public:
  FunctionMask(uint32_t w, uint32_t h, bool (*opaque)(uint32_t, uint32_t)) : m_w(w), m_h(h), m_opaque(opaque) {}
  uint32_t getWidth() const override { return m_w; }
  uint32_t getHeight() const override { return m_h; }
  int32_t alphaAt(uint32_t column, uint32_t row) const override {
    EXPECT_LT(column, m_w);
    EXPECT_LT(row, m_h);
    reads.push_back({column, row});
    return m_opaque(column, row) ? 255 : 128;
  }
  mutable std::vector<std::pair<uint32_t, uint32_t>> reads;

private:
  uint32_t m_w, m_h;
  bool (*m_opaque)(uint32_t, uint32_t);
};

PuzzlePieceData pieceData(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t desX, int32_t desY,
                          std::initializer_list<int32_t> graph = {}) {
  PuzzlePieceData d;
  d.srcX0 = x0, d.srcY0 = y0, d.srcX1 = x0 + w, d.srcY1 = y0 + h;
  d.desX = desX, d.desY = desY;
  for (int32_t g : graph) d.graph.add(g);
  return d;
}

// The fault of the old bounds: a press on the piece's far edge read one column (and row) past it,
// and past the mask where the piece ends at the mask's edge.
TEST(PuzzleBoardHitTest, HalfOpenBoundsKeepEveryReadInsideThePieceAndTheMask) {
  FunctionMask mask(100, 60, [](uint32_t, uint32_t) { return true; });
  PuzzleBoard board(&mask);
  board.addPiece(pieceData(0, 0, 100, 60, 0, 0), TavVector2D(200, 100));
  // Shown 50 by 30 from (200, 100).
  EXPECT_TRUE(board.hitTest(0, 200.0f, 100.0f));
  EXPECT_TRUE(board.hitTest(0, 249.9f, 129.9f));
  EXPECT_FALSE(board.hitTest(0, 250.0f, 110.0f));
  EXPECT_FALSE(board.hitTest(0, 220.0f, 130.0f));
  EXPECT_FALSE(board.hitTest(0, 199.9f, 110.0f));
  for (const auto& read : mask.reads) {
    EXPECT_LT(read.first, 100u);
    EXPECT_LT(read.second, 60u);
  }
  EXPECT_EQ(mask.reads.back(), (std::pair<uint32_t, uint32_t>(99, 59)));
}

// A press where the top piece's mask is 128 or less misses it; the piece beneath is grabbed.
TEST(PuzzleBoardHitTest, APressOnATransparentCornerGrabsThePieceBeneath) {
  // The mask: two 40 by 40 slots; the second is transparent in its top-left 10 by 10 corner.
  FunctionMask mask(80, 40, [](uint32_t c, uint32_t r) { return !(c >= 40 && c < 50 && r < 10); });
  PuzzleBoard board(&mask);
  board.addPiece(pieceData(0, 0, 40, 40, 0, 0), TavVector2D(100, 100));
  board.addPiece(pieceData(40, 0, 40, 40, 40, 0), TavVector2D(100, 100));  // on top
  EXPECT_EQ(board.pick(102.0f, 102.0f), 0);
  EXPECT_EQ(board.pick(110.0f, 110.0f), 1);
  const int32_t grabbed = board.grab(102.0f, 102.0f);
  EXPECT_EQ(grabbed, 0);
  EXPECT_TRUE(board.piece(0).dragging);
  // The grabbed piece now lies on top.
  EXPECT_GT(board.piece(0).order, board.piece(1).order);
  EXPECT_EQ(board.pick(110.0f, 110.0f), 0);
}

struct JoinBoard {
  JoinBoard() : mask(400, 400, [](uint32_t, uint32_t) { return true; }), board(&mask) {
    // Two 100 by 60 pieces side by side in the picture: piece 1 belongs 50 px right of piece 0.
    board.addPiece(pieceData(0, 0, 100, 60, 0, 0, {1}), TavVector2D(300, 300));
    board.addPiece(pieceData(100, 0, 100, 60, 100, 0, {0}), TavVector2D(600, 100));
  }
  // Grabs piece 1 at its corner and drops it so that it lies off its place by (dx, dy).
  PuzzleBoard::Drop dropOff(float dx, float dy) {
    EXPECT_EQ(board.grab(601.0f, 101.0f), 1);
    board.drag(351.0f + dx, 301.0f + dy);
    return board.drop();
  }
  FunctionMask mask;
  PuzzleBoard board;
};

TEST(PuzzleBoardJoin, ADrop9PixelsFromItsPlaceJoinsAndSnaps) {
  JoinBoard fixture;
  PuzzleBoard& board = fixture.board;
  const PuzzleBoard::Drop drop = fixture.dropOff(9.0f, 0.0f);
  EXPECT_TRUE(drop.joined);
  EXPECT_EQ(drop.neighbour, 0);
  EXPECT_EQ(drop.groupSize, 2);
  EXPECT_TRUE(drop.completed);
  EXPECT_EQ(board.piece(1).pos.x, 350.0f);
  EXPECT_EQ(board.piece(1).pos.y, 300.0f);
  EXPECT_EQ(board.piece(1).head, 0);
  EXPECT_EQ(board.piece(0).next, 1);
  // The group moves as one.
  board.moveGroup(1, TavVector2D(5, 5));
  EXPECT_EQ(board.piece(0).pos.x, 305.0f);
}

TEST(PuzzleBoardJoin, ADrop10PixelsFromItsPlaceStaysApart) {
  for (auto off : {std::make_pair(10.0f, 0.0f), std::make_pair(0.0f, -10.0f), std::make_pair(8.0f, 6.0f)}) {
    JoinBoard fresh;
    const PuzzleBoard::Drop drop = fresh.dropOff(off.first, off.second);
    EXPECT_TRUE(drop.dropped);
    EXPECT_FALSE(drop.joined) << off.first << "," << off.second;
    EXPECT_EQ(fresh.board.piece(1).pos.x, 350.0f + off.first);
    EXPECT_EQ(fresh.board.piece(1).head, 1);
  }
}

// Two groups bordering the dropped one: the first neighbour found joins, the other waits for a
// later drop; the last join completes the puzzle.
TEST(PuzzleBoardGroups, OnlyTheFirstNeighbourJoinsAndTheLastJoinCompletes) {
  FunctionMask mask(400, 400, [](uint32_t, uint32_t) { return true; });
  PuzzleBoard board(&mask);
  board.addPiece(pieceData(0, 0, 40, 40, 0, 0, {1}), TavVector2D(100, 100));
  board.addPiece(pieceData(40, 0, 40, 40, 40, 0, {0, 2}), TavVector2D(500, 500));
  board.addPiece(pieceData(80, 0, 40, 40, 80, 0, {1}), TavVector2D(140, 100));  // already beside 0's place
  ASSERT_EQ(board.grab(501.0f, 501.0f), 1);
  board.drag(121.0f, 101.0f);
  PuzzleBoard::Drop drop = board.drop();
  EXPECT_TRUE(drop.joined);
  EXPECT_EQ(drop.neighbour, 0);
  EXPECT_EQ(drop.groupSize, 2);
  EXPECT_FALSE(drop.completed);
  EXPECT_EQ(board.piece(2).head, 2);
  // Pressing piece 2 where it lies joins it.
  ASSERT_EQ(board.grab(141.0f, 101.0f), 2);
  drop = board.drop();
  EXPECT_TRUE(drop.joined);
  EXPECT_EQ(drop.groupSize, 3);
  EXPECT_TRUE(drop.completed);
  EXPECT_EQ(board.groupSize(2), 3);
  // Disabled pieces are never hit.
  for (uint32_t i = 0; i < 3; ++i) board.setEnabled(i, false);
  EXPECT_EQ(board.pick(141.0f, 101.0f), -1);
}

}  // namespace
