// The jigsaw screen over a real window: the cut-out sheet rendered from the picture through the
// mask, the pieces scattered at half size, grabbed through the mask and joined by stylus presses,
// the final join disabling every piece and committing, and the result on time-up.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "engine/ui/UIActorButton.h"
#include "game/frontend/ResultScreen.h"
#include "game/minigames/PuzzleGame.h"
#include "tests/game/minigames/MiniGameTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// An uncompressed 32-bit TGA, rows stored top first.
std::string tga(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  // The TGA header is 18 bytes, and the fields left at zero mean no image ID and no colour map.
  // Type 2 is uncompressed true colour, and width and height are stored low byte first.
  std::string out(18, '\0');
  out[2] = 2;
  out[12] = static_cast<char>(width & 0xFF);
  out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xFF);
  out[15] = static_cast<char>(height >> 8);
  out[16] = 32;
  out[17] = 0x28;  // 8 alpha bits, top-left origin
  // The input is in RGBA order, but TGA stores each pixel as blue, green, red, alpha.
  for (size_t i = 0; i < rgba.size(); i += 4) {
    out += static_cast<char>(rgba[i + 2]);
    out += static_cast<char>(rgba[i + 1]);
    out += static_cast<char>(rgba[i]);
    out += static_cast<char>(rgba[i + 3]);
  }
  return out;
}

// The picture: 60 by 20, three pieces of 20 by 20 in a row, every pixel its own colour.
constexpr uint32_t kPictureW = 60, kPictureH = 20;
// Red rises by 4 a column and green by 12 a row, with maxima of 59 * 4 = 236 and 19 * 12 = 228, so
// neither wraps in a byte. A sheet shifted by one pixel is then off by more than the tolerance of
// 2 in the sheet test. A larger picture would need smaller factors.
uint8_t red(uint32_t x, uint32_t) { return static_cast<uint8_t>(x * 4); }
uint8_t green(uint32_t, uint32_t y) { return static_cast<uint8_t>(y * 12); }
// The mask: 66 by 22, the pieces at (1, 1), (23, 1), (45, 1); each opaque except a 5 by 5
// corner at its top left, which is transparent.
constexpr uint32_t kMaskW = 66, kMaskH = 22;
const uint32_t kDesX[3] = {1, 23, 45};
bool maskOpaque(uint32_t x, uint32_t y) {
  for (uint32_t d : kDesX) {
    // The bounds are half open, so piece 0 covers columns 1 to 20 and rows 1 to 20. Its
    // transparent corner is columns 1 to 5 and rows 1 to 5, which is 25 pixels.
    if (x >= d && x < d + 20 && y >= 1 && y < 21) return !(x < d + 5 && y < 6);
  }
  return false;
}

// Records the names of the feedback sounds instead of playing them, and feeds stylus events
// straight to the game's handlers, so the tests can check both the order and the number of sounds.
class TestPuzzleGame : public PuzzleGame {
public:
  void playFeedbackSound(const TavWString& name) override { sounds.push_back(narrow(name)); }
  void down(float x, float y) { onStylusDown(StylusEvent(0, StylusEvent::Down, static_cast<int16_t>(x), static_cast<int16_t>(y))); }
  void up(float x, float y) { onStylusUp(StylusEvent(0, StylusEvent::Up, static_cast<int16_t>(x), static_cast<int16_t>(y))); }
  // Drags piece i by its middle so that it lies at (x, y).
  void dragTo(uint32_t i, float x, float y) {
    // A 20 px piece is shown 10 px wide, so 7 px in from its corner is mask pixel 14, well clear
    // of the transparent 5 px. The release keeps the same 7 px offset, which puts the piece's
    // corner at (x, y) unless a join snaps it elsewhere.
    const TavVector2D at = getBoard().piece(i).pos;
    EXPECT_EQ(getBoard().pick(at.x + 7.0f, at.y + 7.0f), static_cast<int32_t>(i)) << "another piece lies above";
    down(at.x + 7.0f, at.y + 7.0f);
    up(x + 7.0f, y + 7.0f);
  }
  std::vector<std::string> sounds;
};

class PuzzleGameTest : public MiniGameFixture {
protected:
  void SetUp() override {
    setUpWindowAndGame<TestPuzzleGame>("TestPuzzleGame");
    std::vector<uint8_t> picture, mask;
    for (uint32_t y = 0; y < kPictureH; ++y) {
      // The picture is opaque throughout, so transparency found on the sheet must come from the
      // mask.
      for (uint32_t x = 0; x < kPictureW; ++x) picture.insert(picture.end(), {red(x, y), green(x, y), 200, 255});
    }
    for (uint32_t y = 0; y < kMaskH; ++y) {
      for (uint32_t x = 0; x < kMaskW; ++x) {
        const uint8_t v = maskOpaque(x, y) ? 255 : 0;
        mask.insert(mask.end(), {v, v, v, v});
      }
    }
    m_data.write("PuzzleMG_levels/p/picture.tga", tga(kPictureW, kPictureH, picture));
    m_data.write("PuzzleMG_levels/p/mask.tga", tga(kMaskW, kMaskH, mask));
    // Each src is left, top, right, bottom in the picture, des is the top-left place in the mask,
    // and graph lists the neighbours by index. The three pieces form the chain 0-1-2.
    m_data.write("PuzzleMG_levels/p/pieces.json",
                 R"({"pieces":[{"src":[0,0,20,20],"des":[1,1],"graph":[1]},)"
                 R"({"src":[20,0,40,20],"des":[23,1],"graph":[0,2]},)"
                 R"({"src":[40,0,60,20],"des":[45,1],"graph":[1]}]})");
    // Entry 1 has its right edge at 10, left of its left edge at 20. Entry 2 would end at column
    // 60 + 20 = 80 of a mask 66 wide. Entry 0 is sound, but it links to the refused entry 1 and to
    // an entry 9 that does not exist.
    m_data.write("PuzzleMG_levels/bad/pieces.json",
                 R"({"pieces":[{"src":[0,0,20,20],"des":[1,1],"graph":[1,9]},)"
                 R"({"src":[20,0,10,20],"des":[23,1],"graph":[0]},)"
                 R"({"src":[40,0,60,20],"des":[60,1],"graph":[1]}]})");
    m_data.write("PuzzleMG/strings.str",
                 "<Strings><Table>"
                 "<String id=\"puzzlegame_result_time_up\" text=\"Largest %d of %d\"/>"
                 "<String id=\"puzzlegame_result_success\" text=\"Whole after %d:%02d\"/>"
                 "</Table></Strings>");
    const std::string layout = "piecemask=\"PuzzleMG_levels/p/mask.tga\" image=\"PuzzleMG_levels/p/picture.tga\" ";
    m_data.write("States/PuzzleGame.xml",
                 "<TAV><UIManager id=\"PuzzleGame\">"
                 "<UIStyle id=\"global_properties\"><UIAttribute name=\"show_interval\" value=\"60\"/>"
                 "<UIAttribute name=\"red_start\" value=\"30\"/><UIAttribute name=\"red_interval\" value=\"1\"/>"
                 "<UIAttribute name=\"time_delay\" value=\"1\"/></UIStyle>"
                 "<UILayer id=\"GameLayer\"/>"
                 "<UILayer id=\"MinigameHudLayer\"><UIActor id=\"SKIP_BTN\"/><UIActor id=\"SKIP_BTN_text\"/>"
                 "<UIActor id=\"helpicon\"/></UILayer><UILayer id=\"MainLayer\"/></UIManager>"
                 "<PuzzleGame><PuzzleLayout phase=\"p\" " + layout + "piececoords=\"PuzzleMG_levels/p/pieces.json\"/>"
                 "<PuzzleLayout phase=\"hard\" timelimit=\"20\" " + layout + "piececoords=\"PuzzleMG_levels/p/pieces.json\"/>"
                 "<PuzzleLayout phase=\"bad\" " + layout + "piececoords=\"PuzzleMG_levels/bad/pieces.json\"/>"
                 "</PuzzleGame></TAV>");
    writeScreens(resultTextLayers());
    // The level's pictures stay loaded for every game of the test.
    startOnMenu("PuzzleMG_levels/p");
  }

  TestPuzzleGame* pushGame(const char* phase) {
    // The same scatter on every run.
    TavRandom::getInstance().seed(11);
    TestPuzzleGame* game = pushMiniGame<TestPuzzleGame>("TestPuzzleGame", phase);
    passSkipWait(game, 1);
    return game;
  }
};

}  // namespace

// The sheet holds the picture's region of each piece at its mask place, in the mask's shape, and
// is transparent everywhere else.
TEST_F(PuzzleGameTest, TheSheetIsThePictureInsideTheMaskAndTransparentOutside) {
  TestPuzzleGame* game = pushGame("p");
  ASSERT_NE(game, nullptr);
  GxRenderedTexture* sheet = game->getSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->getWidth(), kMaskW);
  // The sheet is a rendered texture, so the graphics manager gets one update before the pixels are
  // read back.
  GraphicsManager::getInstance()->update(16);
  // The texture can be larger than the 66 by 22 sheet, so rows are stepped by the padded width.
  // Using kMaskW as the stride would read the wrong pixels wherever the two differ.
  const uint32_t pw = sheet->getPaddedWidth(), ph = sheet->getPaddedHeight();
  const std::vector<uint8_t> pixels = GLFixture::readTexture(sheet->getTextureName(), pw, ph);
  int inside = 0, outside = 0;
  for (uint32_t y = 0; y < kMaskH; ++y) {
    for (uint32_t x = 0; x < kMaskW; ++x) {
      const uint8_t* p = &pixels[(size_t(y) * pw + x) * 4];
      if (!maskOpaque(x, y)) {
        ASSERT_EQ(p[3], 0) << x << "," << y;
        ++outside;
        continue;
      }
      // The picture's pixel: piece k's place on the sheet shows its region of the picture.
      uint32_t k = 0;
      while (!(x >= kDesX[k] && x < kDesX[k] + 20)) ++k;
      // For x = 30, y = 10 the slot is k = 1, so px = 20 + (30 - 23) = 27 and py = 9, and the
      // expected red and green are both 108.
      const uint32_t px = k * 20 + (x - kDesX[k]), py = y - 1;
      ASSERT_NEAR(p[0], red(px, py), 2) << x << "," << y;
      ASSERT_NEAR(p[1], green(px, py), 2) << x << "," << y;
      ASSERT_NEAR(p[2], 200, 2) << x << "," << y;
      ASSERT_EQ(p[3], 255) << x << "," << y;
      ++inside;
    }
  }
  // Each piece has 400 pixels less the 25 of its corner, so 1125 of the sheet's 1452 pixels are
  // opaque.
  EXPECT_EQ(inside, 3 * (400 - 25));
  EXPECT_GT(outside, 0);
}

TEST_F(PuzzleGameTest, PiecesLieAtHalfSizeInTheBandsAndAPressOnATransparentCornerMisses) {
  TestPuzzleGame* game = pushGame("p");
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->getPieceCount(), 3u);
  UILayer* layer = game->getUIManager()->getLayer(wide("GameLayer"));
  for (uint32_t i = 0; i < 3; ++i) {
    const PuzzleGame::Piece& piece = game->getPiece(i);
    EXPECT_EQ(layer->findActor(wide(("piece_" + std::to_string(i)).c_str())), piece.m_pMain);
    EXPECT_EQ(piece.m_pMain->getScale(), TavVector2D(0.5f, 0.5f));
    const TavVector2D at = game->getBoard().piece(i).pos;
    EXPECT_EQ(piece.m_pMain->getUIPosition(), at);
    EXPECT_EQ(piece.m_pShadow->getUIPosition(), TavVector2D(at.x + 5, at.y + 5));
    EXPECT_EQ(piece.m_pHighlight->getUIPosition(), TavVector2D(at.x - 1, at.y - 1));
    // The limits depend on the shown size of 10 by 10: a left band ending at 264 allows x up to
    // 254, and a top band ending at 204 allows y up to 194. The right and bottom bands begin at
    // 760 and 484 whatever the size.
    const bool inBand = at.x <= 254 || at.x >= 760 || at.y <= 194 || at.y >= 484;
    EXPECT_TRUE(inBand) << at.x << "," << at.y;
  }
  // Piece 0 alone, away from the others: its transparent corner takes no press.
  game->dragTo(0, 400.0f, 300.0f);
  ASSERT_EQ(game->getBoard().piece(0).pos, TavVector2D(400.0f, 300.0f));
  // One shown pixel in from the corner is mask pixel 2, inside the transparent 5 by 5. The press
  // grabs nothing, so the release 50 px away must not move the piece.
  game->down(401.0f, 301.0f);
  game->up(450.0f, 350.0f);
  EXPECT_EQ(game->getBoard().piece(0).pos, TavVector2D(400.0f, 300.0f));
  EXPECT_EQ(game->sounds.back(), "Sound/click_Alt.ogg");  // of the first grab only
  EXPECT_EQ(std::count(game->sounds.begin(), game->sounds.end(), "Sound/click_Alt.ogg"), 1);
}

TEST_F(PuzzleGameTest, TheFinalJoinCompletesDisablesEveryPieceAndGlidesToTheResult) {
  // A value other than zero lets the check after completion show that finishing the puzzle leaves
  // the points unchanged.
  profile()->setInt(wide("currentPoints"), 40);
  TestPuzzleGame* game = pushGame("p");
  ASSERT_NE(game, nullptr);
  game->dragTo(0, 400.0f, 300.0f);
  // Piece 1 begins 20 px further right in the picture, which is 10 px at half size, so its place
  // is (410, 300). Dropping it at 409 shows that the join snaps it, and its shadow with it.
  game->dragTo(1, 409.0f, 300.0f);  // 1 px off its place beside piece 0
  EXPECT_EQ(game->getLastGroupSize(), 2);
  EXPECT_EQ(game->getBoard().piece(1).pos, TavVector2D(410.0f, 300.0f));
  EXPECT_EQ(game->getPiece(1).m_pShadow->getUIPosition(), TavVector2D(415.0f, 305.0f));
  EXPECT_EQ(game->sounds.back(), "Sound/Object_Select_Success0.wav");
  EXPECT_FALSE(game->isCompleted());
  // The place of piece 2 is (420, 300), so this drop is off by (8, 3), about 8.5 px, still within
  // the joining distance of 10.
  game->dragTo(2, 428.0f, 303.0f);
  EXPECT_TRUE(game->isCompleted());
  EXPECT_EQ(game->getLastGroupSize(), 3);
  // Guards the size() - 2 index below. The final join plays the join sound first and the
  // completion sound after it.
  ASSERT_GE(game->sounds.size(), 2u);
  EXPECT_EQ(game->sounds[game->sounds.size() - 2], "Sound/Object_Select_Success0.wav");
  EXPECT_EQ(game->sounds.back(), "Sound/Scene_Complete.wav");
  for (uint32_t i = 0; i < 3; ++i) {
    const PuzzleGame::Piece& piece = game->getPiece(i);
    EXPECT_FALSE(piece.m_pMain->isEnabled());
    EXPECT_FALSE(piece.m_pShadow->isEnabled());
    EXPECT_FALSE(piece.m_pHighlight->isEnabled());
  }
  EXPECT_TRUE(profile()->getBool(wide("incrementNextAutoPlay")));
  EXPECT_EQ(profile()->getInt(wide("currentPoints")), 40);
  // The glide brings piece 0 toward the middle; the whole picture fades in at its place.
  frames(45, 50);
  EXPECT_GT(game->getCompleteTimer(), 2.0f);
  EXPECT_LT(game->getCompleteTimer(), 2.5f);
  // The 60 by 20 picture is shown 30 by 10, so centring it on the 1024 by 768 screen puts its
  // corner at (497, 379).
  const TavVector2D middle((1024.0f - 60.0f * 0.5f) / 2.0f, (768.0f - 20.0f * 0.5f) / 2.0f);
  EXPECT_NEAR(game->getBoard().piece(0).pos.x, middle.x, 2.0f);
  EXPECT_NEAR(game->getBoard().piece(0).pos.y, middle.y, 2.0f);
  // The group glides as one: pieces 0 and 2 stay two shown widths, 20 px, apart, with a much
  // tighter tolerance than the glide itself.
  EXPECT_NEAR(game->getBoard().piece(2).pos.x - game->getBoard().piece(0).pos.x, 20.0f, 0.01f);
  EXPECT_EQ(game->getFullPicture()->getColor().a, 255);
  // Eight seconds of completion, then the result pause of 1 s plus 1 s.
  frames(10, 1000);
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_result");
  // rfind from position 0 tests for a prefix. The seconds are left open, so the check does not
  // hang on the exact frame at which the puzzle was finished.
  EXPECT_EQ(narrow(result->getBody()).rfind("$Whole after 0:", 0), 0u) << narrow(result->getBody());
  GameState::setGlowHidden(false);
}

TEST_F(PuzzleGameTest, TimeUpShowsTheLastJoinAndCommitsNothing) {
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  TestPuzzleGame* game = pushGame("hard");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getTimeLimit(), 20.0);
  game->dragTo(0, 400.0f, 300.0f);
  game->dragTo(1, 410.0f, 300.0f);
  // 25 frames of one second run past the 20 s limit and leave time for the result screen to come
  // up.
  frames(25, 1000);
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  // The last join made a group of two out of three pieces, and these two numbers fill the time-up
  // text.
  EXPECT_EQ(narrow(result->getBody()), "$Largest 2 of 3");
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_time_is_up");
  EXPECT_FALSE(profile()->getBool(wide("incrementNextAutoPlay")));
  GameState::setGlowHidden(false);
}

TEST_F(PuzzleGameTest, BadEntriesOfTheCoordinatesFileAreRefusedWithALogLine) {
  // The capture has to exist before the game is pushed, because the coordinates are read while it
  // starts.
  LogCapture log;
  TestPuzzleGame* game = pushGame("bad");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getPieceCount(), 1u);
  // The numbers in these messages are the entries' places in the file, not indices among the
  // accepted pieces.
  EXPECT_TRUE(log.contains("piece 1 refused: \"src\" is empty or reversed"));
  EXPECT_TRUE(log.contains("piece 2 refused: \"des\" places the piece outside the mask"));
  EXPECT_TRUE(log.contains("neighbour 9 dropped"));
  // Both links of the remaining piece are gone: 9 was beyond the entries and 1 was refused.
  EXPECT_EQ(game->getBoard().piece(0).data.graph.size(), 0u);
}
