// The tile-group collapse game on a real window: the layout read from the state XML (kinds in
// play, the board, the time limit), the hovered group glowing, a press removing it with its
// points, and the result screen's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/UIActorButton.h"
#include "game/frontend/ResultScreen.h"
#include "game/minigames/ThoughtLiberationGame.h"
#include "tests/game/minigames/MiniGameTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"

namespace {

// Records each feedback sound by name instead of playing it, and lets a test feed stylus input
// without the window's event path. Sounds keep their order, so a test can check which one came
// second.
class TestThoughtGame : public ThoughtLiberationGame {
public:
  void playFeedbackSound(const TavWString& name) override { sounds.push_back(narrow(name)); }
  // The stylus rests at (x, y), as the last event the GameManager saw.
  static void hover(float x, float y) {
    // Hovering sends nothing to the game itself. It only replaces the last event held by the
    // GameManager, so a test must run a frame afterwards before it reads the selected count or the
    // glowing sprites.
    GameManager::getInstance()->setLastStylusEvent(
        StylusEvent(1, StylusEvent::Move, static_cast<int16_t>(x), static_cast<int16_t>(y)));
  }
  // Goes straight into the game's handler, so its effects can be checked without a frame in
  // between. The tests hover the same cell and run a frame first, so the group is already lit when
  // the press lands.
  void press(float x, float y) { onStylusDown(StylusEvent(1, StylusEvent::Down, static_cast<int16_t>(x), static_cast<int16_t>(y))); }
  std::vector<std::string> sounds;
};

// Cell (r, c) of the test layouts: origin (100, 100), 60-pixel steps; its middle.
float cellX(int c) { return 100.0f + 60.0f * c + 28.0f; }
// The 28 pixels put the point well inside the 60-pixel step, away from the cell borders: row 1
// gives 100 + 60 + 28 = 188. Layouts that change the origin or the step would need other helpers.
float cellY(int r) { return 100.0f + 60.0f * r + 28.0f; }

class ThoughtLiberationGameTest : public MiniGameFixture {
protected:
  // Writes a complete data set with a default game of one kind on a 2 by 2 board, so a test that
  // needs nothing else can call pushGame at once. The files have to exist before startOnMenu.
  void SetUp() override {
    setUpWindowAndGame<TestThoughtGame>("TestThoughtGame");
    for (const char* name : {"ThoughtMG/tiles.png", "ThoughtMG/glint.png", "ThoughtMG/glint.sprite"}) copyData(name);
    // Seven kinds are the most a test here asks for. Each needs a plain sprite and its "_glow"
    // partner, for example tile0.sprite and tile0_glow.sprite.
    for (int k = 0; k < 7; ++k) {
      for (const char* suffix : {"", "_glow"}) {
        copyData("ThoughtMG/tile" + std::to_string(k) + suffix + ".sprite");
      }
    }
    // Only grades 0, 2 and 4 have a text, which are the grades these tests end with. The first %d
    // takes the tiles removed and the second the tiles the board started with; a test ending in
    // grade 1 or 3 needs a new entry here.
    m_data.write("ThoughtMG/strings.str",
                 "<Strings><Table>"
                 "<String id=\"thoughtliberation_result0\" text=\"All %d of %d\"/>"
                 "<String id=\"thoughtliberation_result2\" text=\"Grade 2: %d of %d\"/>"
                 "<String id=\"thoughtliberation_result4\" text=\"Grade 4: %d of %d\"/>"
                 "</Table></Strings>");
    writeGame({"<ThoughtLiberationLayout phase=\"square\" rows=\"2\" cols=\"2\" rowInit=\"100\" colInit=\"100\" "
               "rowSize=\"60\" colSize=\"60\" numPieces=\"1\"/>"},
              1);
    writeScreens(plainScreenLayers(), {"ResultScreenContinue", "ResultScreenRetryOrContinue"});
    startOnMenu();
  }

  // The state XML: kinds TileTexture elements, the layouts given, the game's attributes.
  void writeGame(const std::vector<std::string>& layouts, int kinds, const std::string& attributes = "",
                 const std::string& timeDelay = "0.5") {
    // Fourteen hidden, disabled buttons, glint0_0 to glint6_1, two for each of the seven kinds,
    // whatever number of kinds the test asks for.
    std::string glints;
    for (int k = 0; k < 7; ++k) {
      for (int half = 0; half < 2; ++half) {
        glints += "<UIActor id=\"glint" + std::to_string(k) + "_" + std::to_string(half) +
                  "\" class=\"UIActorButton\" spriteResource=\"ThoughtMG/glint.sprite\" visible=\"false\" enabled=\"false\"/>";
      }
    }
    std::string textures;
    // With kinds at 0 no TileTexture element is written at all, which is how the refusal test gets
    // a game without kinds.
    for (int k = 0; k < kinds; ++k) textures += "<TileTexture sprite=\"ThoughtMG/tile" + std::to_string(k) + ".sprite\"/>";
    std::string all;
    for (const std::string& l : layouts) all += l;
    m_data.write("States/ThoughtLiberationGame.xml",
                 "<TAV><UIManager id=\"ThoughtLiberationGame\">"
                 "<UIStyle id=\"global_properties\"><UIAttribute name=\"show_interval\" value=\"60\"/>"
                 "<UIAttribute name=\"red_start\" value=\"30\"/><UIAttribute name=\"red_interval\" value=\"1\"/>"
                 "<UIAttribute name=\"time_delay\" value=\"" + timeDelay + "\"/></UIStyle>"
                 "<UILayer id=\"GameLayer\">" + glints + "</UILayer>"
                 "<UILayer id=\"MinigameHudLayer\"><UIActor id=\"SKIP_BTN\"/><UIActor id=\"SKIP_BTN_text\"/>"
                 "<UIActor id=\"helpicon\"/></UILayer><UILayer id=\"MainLayer\"/></UIManager>"
                 "<ThoughtLiberationGame " + attributes + ">" + textures + all + "</ThoughtLiberationGame></TAV>");
  }
  void useGame(const std::vector<std::string>& layouts, int kinds, const std::string& attributes = "",
               const std::string& timeDelay = "0.5") {
    // Writing the file is not enough once the fixture has started, so the state is reloaded as
    // well. Call this before pushGame, and pop an earlier game first, as the looping tests do.
    writeGame(layouts, kinds, attributes, timeDelay);
    reloadState("States/ThoughtLiberationGame.xml");
  }
  // The extra text lands inside the element as further attributes, for example timelimit="30". No
  // phase is written here, yet pushGame still asks for "square", so these tests also rely on a
  // layout without a phase being accepted.
  static std::string layout(int rows, int cols, int pieces, const std::string& extra = "") {
    return "<ThoughtLiberationLayout rows=\"" + std::to_string(rows) + "\" cols=\"" + std::to_string(cols) +
           "\" rowInit=\"100\" colInit=\"100\" rowSize=\"60\" colSize=\"60\" numPieces=\"" + std::to_string(pieces) +
           "\" " + extra + "/>";
  }

  TestThoughtGame* pushGame(const char* phase = "square") {
    TestThoughtGame* game = pushMiniGame<TestThoughtGame>("TestThoughtGame", phase);
    // Past the base's wait of ten updates.
    passSkipWait(game);
    return game;
  }
  // Tells three cases apart: no button because no board was built, a button hidden because its
  // cell is empty, and a visible tile, given by its sprite name. The null test has to come first,
  // since the later calls go through the pointer.
  static std::string shown(TestThoughtGame* game, int r, int c) {
    UIActorButton* button = game->getTileButton(r, c);
    if (!button) return "(none)";
    if (!button->isVisible()) return "(hidden)";
    return narrow(button->getSpriteResourceId());
  }
  int kindsInPlay(TestThoughtGame* game) {
    int n = 0;
    // The list keeps a slot for kinds that are out of play and leaves its name empty, so a kind
    // number stays valid as an index. Counting the filled slots therefore gives the kinds in play,
    // while getKindCount gives the kinds read.
    for (uint32_t k = 0; k < game->getKindSprites().size(); ++k) n += game->getKindSprites()[k].isEmptyString() ? 0 : 1;
    return n;
  }
};

}  // namespace

TEST_F(ThoughtLiberationGameTest, ATwoByTwoBoardOfOneKindLightsWholeScores21AndEndsClearedWithGradeZero) {
  ManualClock clock(10000);
  // Set once, outside the loop, so the profile's total grows over the four games: 121, 142, 163
  // and 184.
  profile()->setInt(wide("currentPoints"), 100);
  // Each cell of the board takes a turn as the hovered one; start 2, for example, is row 1, column
  // 0. The lit group must not depend on where the stylus entered it.
  for (int start = 0; start < 4; ++start) {
    TestThoughtGame* game = pushGame();
    ASSERT_NE(game, nullptr);
    clock.advance(500);
    TestThoughtGame::hover(cellX(start % 2), cellY(start / 2));
    frame();
    EXPECT_EQ(game->getSelectedCount(), 4);
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) EXPECT_EQ(shown(game, r, c), "ThoughtMG/tile0_glow.sprite") << r << "," << c;
    }
    game->press(cellX(start % 2), cellY(start / 2));
    // Four tiles score 3 x (1 + 1 + 2 + 3) = 21.
    EXPECT_EQ(game->getPoints(), 21);
    EXPECT_EQ(game->getBoard().tilesInPlay(), 0);
    EXPECT_EQ(shown(game, 0, 0), "(hidden)");
    // Searched for rather than compared with the whole list, because the game may have recorded
    // other sounds since it was pushed.
    EXPECT_NE(std::find(game->sounds.begin(), game->sounds.end(), "Sound/Object_Select_Success0.wav"), game->sounds.end());
    // The board is still and has no move: the result follows the result pause.
    frame();
    // The half second comes from time_delay in the state XML. The first still frame only starts
    // this wait; the result screen follows once it has run out.
    EXPECT_FLOAT_EQ(game->getResultDelay(), 0.5f);
    frames(40);
    auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(narrow(result->getTitle()), "thoughtliberation_resultheading_success");
    EXPECT_EQ(narrow(result->getBody()), "$All 4 of 4");
    EXPECT_EQ(narrow(result->getXmlPath()), "States/ResultScreenContinue.xml");
    EXPECT_EQ(profile()->getInt(wide("currentPoints")), 100 + 21 * (start + 1));
    // Two states go, the result screen and the game beneath it, and the frames let the change
    // finish before the next game is pushed.
    gm()->popStates(2);
    frames(3);
    // The flag is static and outlives the game, so it is put back here to keep one game from
    // affecting the next.
    GameState::setGlowHidden(false);
  }
}

TEST_F(ThoughtLiberationGameTest, ALoneTileGlowsAloneAndAPressOnItOnlyClicks) {
  ManualClock clock(10000);
  useGame({layout(1, 3, 2)}, 2);
  TestThoughtGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  // Fixed kinds replace the dealt ones. The pair in columns 1 and 2 matters too: it leaves a move
  // on the board, so the game does not end while the lone tile is tested.
  game->setTileKind(0, 0, 0);
  game->setTileKind(0, 1, 1);
  game->setTileKind(0, 2, 1);
  clock.advance(500);
  TestThoughtGame::hover(cellX(0), cellY(0));
  frame();
  EXPECT_EQ(game->getSelectedCount(), 1);
  EXPECT_EQ(shown(game, 0, 0), "ThoughtMG/tile0_glow.sprite");
  EXPECT_EQ(shown(game, 0, 1), "ThoughtMG/tile1.sprite");
  // Drops whatever was recorded before the press, so the exact comparison below sees the press
  // alone.
  game->sounds.clear();
  game->press(cellX(0), cellY(0));
  // One click and nothing else: a group of one is neither removed nor scored, although it glows
  // like a larger one.
  EXPECT_EQ(game->sounds, std::vector<std::string>{"Sound/click_Alt.ogg"});
  EXPECT_EQ(game->getPoints(), 0);
  EXPECT_EQ(game->getBoard().tilesInPlay(), 3);
}

TEST_F(ThoughtLiberationGameTest, RemovedTilesFallAtOnceThenOneStepEvery120Milliseconds) {
  ManualClock clock(10000);
  useGame({layout(4, 1, 2)}, 2);
  TestThoughtGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  // From the top: 0, 1, 0, 0; the bottom pair is removed.
  const int kinds[4] = {0, 1, 0, 0};
  // Two different kinds sit above the pair, so the checks can tell that the falling tiles keep
  // their order.
  for (int r = 0; r < 4; ++r) game->setTileKind(r, 0, kinds[r]);
  clock.advance(500);
  TestThoughtGame::hover(cellX(0), cellY(3));
  frame();
  ASSERT_EQ(game->getSelectedCount(), 2);
  game->sounds.clear();
  game->press(cellX(0), cellY(3));
  // The points are there as soon as the press returns, before any tile has fallen.
  EXPECT_EQ(game->getPoints(), 6);
  // The next frame (the press set the last move 240 ms back): the two above fall one row.
  frame();
  // The column now reads empty, 0, 1, empty from the top. Both tiles moved by one row, not
  // straight to the bottom.
  EXPECT_EQ(game->getBoard().kindAt(0, 0), TileBoard::kEmpty);
  EXPECT_EQ(game->getBoard().kindAt(1, 0), 0);
  EXPECT_EQ(game->getBoard().kindAt(2, 0), 1);
  EXPECT_EQ(game->getBoard().kindAt(3, 0), TileBoard::kEmpty);
  // One sound from the press and one from the step: two tiles falling together make a single slide
  // sound.
  ASSERT_EQ(game->sounds.size(), 2u);
  // Any of the three slide sounds is accepted, so the test does not depend on which one the game
  // picks.
  EXPECT_TRUE(game->sounds[1] == "ThoughtMG/Slide1.wav" || game->sounds[1] == "ThoughtMG/Slide2.wav" ||
              game->sounds[1] == "ThoughtMG/Slide3.wav")
      << game->sounds[1];
  // The wait has to be longer than 120 ms, not equal to it. At exactly 120 nothing moves, and one
  // more millisecond releases the second step.
  clock.advance(120);
  frame();
  EXPECT_EQ(game->getBoard().kindAt(3, 0), TileBoard::kEmpty);   // not yet
  clock.advance(1);
  frame();
  EXPECT_EQ(game->getBoard().kindAt(1, 0), TileBoard::kEmpty);
  EXPECT_EQ(game->getBoard().kindAt(2, 0), 0);
  EXPECT_EQ(game->getBoard().kindAt(3, 0), 1);
  EXPECT_EQ(shown(game, 3, 0), "ThoughtMG/tile1.sprite");
  EXPECT_EQ(shown(game, 1, 0), "(hidden)");
  EXPECT_EQ(game->sounds.size(), 3u);
}

TEST_F(ThoughtLiberationGameTest, KindsInPlayAreClampedToTheKindsRead) {
  LogCapture log;
  const struct {
    int pieces;
    int expected;
  } cases[] = {{4, 4}, {7, 7}, {0, 1}, {-3, 1}, {9, 7}};
  // Numbers below 1 become 1 and numbers above the seven kinds read become 7; those within the
  // range are kept as they are.
  for (const auto& c : cases) {
    useGame({layout(4, 4, c.pieces)}, 7);
    TestThoughtGame* game = pushGame();
    ASSERT_NE(game, nullptr);
    // Stays at 7 in every case, since clamping limits the kinds in play and not the kinds read.
    EXPECT_EQ(game->getKindCount(), 7);
    EXPECT_EQ(kindsInPlay(game), c.expected) << c.pieces;
    for (int r = 0; r < 4; ++r) {
      for (int col = 0; col < 4; ++col) {
        const int kind = game->getBoard().kindAt(r, col);
        ASSERT_GE(kind, 0);
        // A tile dealt with a kind that is out of play would have no sprite to show, so each of
        // the 16 cells is checked.
        EXPECT_FALSE(game->getKindSprites()[static_cast<uint32_t>(kind)].isEmptyString());
      }
    }
    gm()->popStates(1);
    frames(3);
  }
  // One capture spans all the cases; this line belongs to the case of 0 pieces.
  EXPECT_TRUE(log.contains("\"numPieces\" 0 is outside 1 .. 7 - 1 used"));
}

TEST_F(ThoughtLiberationGameTest, BoardsOver16AndMissingKindsAreRefusedWithALogLine) {
  LogCapture log;
  // One row over the limit, with a valid number of columns and one kind, so the size alone causes
  // the refusal.
  useGame({layout(17, 4, 1)}, 1);
  TestThoughtGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getTileButton(0, 0), nullptr);
  EXPECT_TRUE(log.contains("A board of 17 by 4 is outside 1 .. 16"));
  frames(5);
  EXPECT_EQ(sm()->getCurrentState(), game);   // no board, no end: only skip or menu leave
  gm()->popStates(1);
  frames(3);
  // The size is valid this time, which leaves the lack of kinds as the only ground for refusing.
  useGame({layout(3, 3, 1)}, 0);
  game = pushGame();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getTileButton(0, 0), nullptr);
  EXPECT_TRUE(log.contains("No \"TileTexture\""));
}

TEST_F(ThoughtLiberationGameTest, TimeUpWithTenTilesLeftOnASixByEightBoard) {
  ManualClock clock(10000);
  // The layout's time limit counts only on hard, as the last limit test shows, so the difficulty
  // has to be set before the game is pushed.
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  useGame({layout(6, 8, 1, "timelimit=\"30\"")}, 1);
  TestThoughtGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  EXPECT_DOUBLE_EQ(game->getTimeLimit(), 30.0);
  for (int r = 0; r < 6; ++r) {
    // Kind -1 empties a cell. Clearing the upper four rows leaves the two lower ones, 16 tiles,
    // and the six calls below bring that down to 10.
    for (int c = 0; c < 8; ++c) game->setTileKind(r, c, r < 4 ? -1 : 0);
  }
  game->setTileKind(5, 6, -1);
  game->setTileKind(5, 7, -1);
  game->setTileKind(4, 0, -1);
  game->setTileKind(4, 1, -1);
  game->setTileKind(4, 2, -1);
  game->setTileKind(4, 3, -1);   // 4 + 6 = 10 tiles, touching
  ASSERT_EQ(game->getBoard().tilesInPlay(), 10);
  // Clock and frame time both move by a second per pass, so 40 passes cover the 30 second limit
  // and the result pause. The loop stops as soon as the result screen opens, so that screen is not
  // run any further.
  for (int i = 0; i < 40 && dynamic_cast<ResultScreen*>(sm()->getCurrentState()) == nullptr; ++i) {
    clock.advance(1000);
    frame(1000);
  }
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  // The touching tiles still offer a move, so it is the time that ends the game here, even though
  // the heading's id speaks of no moves.
  EXPECT_EQ(narrow(result->getTitle()), "thoughtliberation_resultheading_nomoves");
  // 48 cells less the 10 tiles left gives 38 removed, and 10 left is grade 4.
  EXPECT_EQ(narrow(result->getBody()), "$Grade 4: 38 of 48");
  EXPECT_EQ(narrow(result->getXmlPath()), "States/ResultScreenRetryOrContinue.xml");
  GameState::setGlowHidden(false);
}

TEST_F(ThoughtLiberationGameTest, NoMovesLeftWithFourTilesAndTimeRemaining) {
  ManualClock clock(10000);
  useGame({layout(2, 2, 2)}, 2);
  TestThoughtGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  // A checkerboard of two kinds: equal tiles meet only at corners, so there is no move from the
  // start. The board is full, so nothing can fall and create one.
  game->setTileKind(0, 0, 0);
  game->setTileKind(0, 1, 1);
  game->setTileKind(1, 0, 1);
  game->setTileKind(1, 1, 0);
  clock.advance(500);
  frames(40);
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_result");
  // Nothing was removed, and four tiles left is grade 2.
  EXPECT_EQ(narrow(result->getBody()), "$Grade 2: 0 of 4");
  GameState::setGlowHidden(false);
}

TEST_F(ThoughtLiberationGameTest, HardTimeLimitOf4000PlaysAs600AndOtherwiseTheClockNeverEnds) {
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  useGame({layout(2, 2, 1, "timelimit=\"4000\"")}, 1);
  TestThoughtGame* game = pushGame();
  ASSERT_NE(game, nullptr);
  // The limit is cut to 600 seconds, not refused.
  EXPECT_DOUBLE_EQ(game->getTimeLimit(), 600.0);
  gm()->popStates(1);
  frames(3);
  // The XML stays the same and only the difficulty changes, so the second game shows that the
  // limit is chosen anew on each push.
  profile()->setString(wide("profile.difficulty"), wide("normal"));
  game = pushGame();
  ASSERT_NE(game, nullptr);
  // 432000 seconds are five days, which no play session reaches.
  EXPECT_DOUBLE_EQ(game->getTimeLimit(), 432000.0);
}

TEST_F(ThoughtLiberationGameTest, GlowSpriteNames) {
  // The suffix goes in front of the ".sprite" ending; a name without that ending gets both parts
  // appended.
  EXPECT_EQ(narrow(ThoughtLiberationGame::glowSpriteName(wide("ThoughtMG/tile3.sprite"))), "ThoughtMG/tile3_glow.sprite");
  EXPECT_EQ(narrow(ThoughtLiberationGame::glowSpriteName(wide("plain"))), "plain_glow.sprite");
}
