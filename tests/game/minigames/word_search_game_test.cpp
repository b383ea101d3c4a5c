// The word search on a real window: the puzzle read from the language's state XML (layout or
// random words, with their limits), the grid and list actors, drags found forwards and
// backwards with their bars and strike-throughs, the direction test, and the result texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "game/frontend/ResultScreen.h"
#include "game/minigames/WordSearchGame.h"
#include "tests/game/minigames/MiniGameTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// Stands in for the game so that the tests can drive it without an input device or sound. The
// stylus handlers are called directly with screen positions, and each feedback sound is noted by
// name in the order it was asked for, which lets a test count clicks or look at the last one.
class TestWordSearch : public WordSearchGame {
public:
  void playFeedbackSound(const TavWString& name) override { sounds.push_back(narrow(name)); }
  // The event takes whole 16-bit coordinates, so a fraction in the position is cut off. The grids
  // used here put their letters on whole pixels, so nothing is lost for them.
  void down(const TavVector2D& p) { onStylusDown(StylusEvent(1, StylusEvent::Down, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y))); }
  void move(const TavVector2D& p) { onStylusMove(StylusEvent(1, StylusEvent::Move, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y))); }
  void up(const TavVector2D& p) { onStylusUp(StylusEvent(1, StylusEvent::Up, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y))); }
  // Reads the letter actor's own position, so a drag follows the grid whatever its spacing or
  // start.
  TavVector2D at(int r, int c) const { return getLetter(r, c).getPosition(); }
  // A drag from one cell to another over every cell between.
  void drag(int r0, int c0, int r1, int c1) {
    down(at(r0, c0));
    // The longer of the two distances is the number of steps, which gives one move per cell on a
    // row, a column or a diagonal. With equal ends n is 0, the loop does not run and the division
    // by n is never reached.
    const int n = std::max(std::abs(r1 - r0), std::abs(c1 - c0));
    // Multiplying before dividing keeps the integer steps right: from column 4 to column 1, n is 3
    // and the columns are 4 - 3 * i / 3 = 3, 2, 1. Computing i / n first would give 0 until the
    // last step.
    for (int i = 1; i <= n; ++i) move(at(r0 + (r1 - r0) * i / n, c0 + (c1 - c0) * i / n));
    up(at(r1, c1));
  }
  // Looks in the game layer only and gives null for an id that is not there; the tests use that to
  // show that no strike-through was made.
  UIActor* actor(const char* id) const { return m_pUIManager->getLayer(wide("GameLayer"))->findActor(wide(id)); }
  std::vector<std::string> sounds;
};

// Builds the word list of a Layout, whose attribute is "word"; random words use "string" instead
// and sit directly under the game element. The text goes in unescaped, so it must hold no quotes
// or other XML marks.
std::string words(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& w : list) out += "<Word word=\"" + w + "\"/>";
  return out;
}
// One element per grid row. The number of rows and their length decide the size of the grid, not
// the rows and cols attributes.
std::string rows(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& r : list) out += "<Row data=\"" + r + "\"/>";
  return out;
}

class WordSearchGameTest : public MiniGameFixture {
protected:
  void SetUp() override {
    setUpWindowAndGame<TestWordSearch>("TestWordSearch");
    m_data.write("Loc/US/txt/none.str", "<Strings><Table/></Strings>");
    copyData("WordSearchMG/sprites/bar.png");
    for (const char* s : {"cap_left", "tileable_mid", "cap_right", "cap_circle", "strike"}) {
      copyData(std::string("WordSearchMG/sprites/") + s + ".sprite");
    }
    // The placeholders are filled with the found and total counts, or with words, minutes and
    // seconds, so the expected bodies further down depend on both the wording and the order here.
    m_data.write("WordSearchMG/US/strings.str",
                 "<Strings><Table>"
                 "<String id=\"wordsearch_result_time_up\" text=\"Found %d of %d\"/>"
                 "<String id=\"wordsearch_result_success\" text=\"%d words in %d min %d s\"/>"
                 "</Table></Strings>");
    writeScreens(plainScreenLayers());
    startOnMenu();
  }

  // The puzzle: the game element's attributes and children.
  void writePuzzle(const std::string& attributes, const std::string& children, const std::string& timeDelay = "0.5") {
    // Every call overwrites the same file. A test that wants a second puzzle has to pop the
    // running game and push a new one after writing, since a game already on the stack was built
    // from the earlier text.
    m_data.write("WordSearchMG/US/WordSearchGame.xml",
                 "<TAV><UIManager id=\"WordSearchGame\">"
                 "<UIStyle id=\"global_properties\"><UIAttribute name=\"show_interval\" value=\"60\"/>"
                 "<UIAttribute name=\"red_start\" value=\"30\"/><UIAttribute name=\"red_interval\" value=\"1\"/>"
                 "<UIAttribute name=\"time_delay\" value=\"" + timeDelay + "\"/></UIStyle>"
                 "<UILayer id=\"GameLayer\"/><UILayer id=\"HudLayer\"><UIActor id=\"tempStrikeThrough\" "
                 "class=\"UIActorButton\" spriteResource=\"WordSearchMG/sprites/strike.sprite\" visible=\"false\"/></UILayer>"
                 "<UILayer id=\"MinigameHudLayer\"><UIActor id=\"SKIP_BTN\"/><UIActor id=\"SKIP_BTN_text\"/>"
                 "<UIActor id=\"helpicon\"/></UILayer><UILayer id=\"MainLayer\"/></UIManager>"
                 "<WordSearchGame " + attributes + ">" + children + "</WordSearchGame></TAV>");
  }
  // The row spacing comes before the column spacing: grid(9, 15, 38, 40) steps 38 pixels down and
  // 40 pixels across. The start is fixed at x 80, y 100, and the expected positions in the tests
  // are worked out from it.
  static std::string grid(int rows, int cols, int rowSize = 40, int colSize = 40) {
    return "rows=\"" + std::to_string(rows) + "\" cols=\"" + std::to_string(cols) + "\" rowInit=\"100\" colInit=\"80\" rowSize=\"" +
           std::to_string(rowSize) + "\" colSize=\"" + std::to_string(colSize) + "\"";
  }

  // The phase selects the Layout with the same phase attribute; the empty default goes with a
  // Layout that has none. The skip wait is passed here so that a test can start dragging at once.
  TestWordSearch* pushGame(const char* phase = "") {
    TestWordSearch* game = pushMiniGame<TestWordSearch>("TestWordSearch", phase);
    passSkipWait(game);
    return game;
  }
  void popGame() {
    gm()->popStates(1);
    frames(3);
  }
  // A missing actor counts as not shown, so a true result proves both that the strike-through
  // exists and that it is visible.
  static bool strikeShown(TestWordSearch* game, int g) {
    UIActor* strike = game->actor(("strike_" + std::to_string(g)).c_str());
    return strike && strike->isVisible();
  }
};

// The third row mixes a Latin Z with Cyrillic letters, which take two bytes each in UTF-8 but one
// cell each in the grid. ЧАЙК therefore covers columns 1 to 4, and the X, Q and Z are fillers that
// belong to no word.
const std::vector<std::string> kHarbour = {"TIDEX", "ROPEQ", "ZЧАЙК"};

}  // namespace

TEST_F(WordSearchGameTest, TheLayoutOfThePhaseFillsTheGridAndTheListAndRaisesShortI) {
  writePuzzle(grid(9, 9),
              "<Layout phase=\"other\">" + words({"ZZZ"}) + rows({"ZZZ"}) + "</Layout>"
              "<Layout phase=\"harbour\">" + words({"tide", "ROPE", "ЧАЙК"}) + rows({"tidex", "ROPEQ", "ZЧАЙК"}) + "</Layout>");
  TestWordSearch* game = pushGame("harbour");
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->isRandomMode());
  // The attributes say 9 by 9, but the chosen layout has three rows of five letters, and those
  // win. The first layout, of another phase, must leave no trace.
  EXPECT_EQ(game->getGrid().getRows(), 3);
  EXPECT_EQ(game->getGrid().getCols(), 5);
  EXPECT_EQ(game->getWordsLeft(), 3);
  // Letters: upper-cased rows at (80 + 40c, 100 + 40r).
  EXPECT_EQ(narrow(game->getLetter(0, 0).getTextActor()->getTextKey()), "$T");
  // Row 2, column 3: x = 80 + 3 * 40 = 200 and y = 100 + 2 * 40 = 180.
  EXPECT_EQ(game->at(2, 3), TavVector2D(200.0f, 180.0f));
  EXPECT_EQ(game->getLetter(2, 3).getChar(), 0x0419);
  EXPECT_EQ(game->getLetter(2, 3).getTextActor()->getPosition(), TavVector2D(0.0f, -4.0f));
  EXPECT_EQ(game->getLetter(2, 2).getTextActor()->getPosition(), TavVector2D(0.0f, 0.0f));
  // The list: word order, one row spacing apart from rowInit, at cols x colSize + colInit + 50;
  // the first character of a layout word upper-cased.
  for (int g = 0; g < 3; ++g) {
    UIActorText* entry = game->getEntry(g).getTextActor();
    ASSERT_NE(entry, nullptr);
    // x = 5 columns * 40 + 80 + 50 = 330. The column count is that of the layout; the 9 of the
    // attribute would give 490.
    EXPECT_EQ(entry->getUIPosition(), TavVector2D(330.0f, 100.0f + 40.0f * g));
  }
  EXPECT_EQ(narrow(game->getEntry(0).getTextActor()->getTextKey()), "$Tide");
  // The drag bar and one bar per word, hidden.
  for (int b = 0; b < 4; ++b) {
    // Bar 0 follows the drag and word g owns bar g + 1, so three words need bars 0 to 3.
    EXPECT_TRUE(game->getBar(b).isCreated()) << b;
    EXPECT_FALSE(game->getBar(b).isShown()) << b;
  }
}

TEST_F(WordSearchGameTest, WordsAreFoundForwardsAndBackwardsWithTheirOwnBarsAndStrikes) {
  writePuzzle(grid(9, 9), "<Layout>" + words({"TIDE", "ROPE", "ЧАЙК"}) + rows(kHarbour) + "</Layout>");
  TestWordSearch* game = pushGame();
  ASSERT_NE(game, nullptr);
  game->drag(0, 0, 0, 3);   // TIDE forwards
  EXPECT_TRUE(game->getGrid().isFound(0));
  EXPECT_TRUE(strikeShown(game, 0));
  EXPECT_TRUE(game->getBar(1).isShown());
  // The bar runs through the word's first and last letters, 8 pixels below their positions: y =
  // 100 + 8, and x from 80 to 80 + 3 * 40 = 200.
  EXPECT_EQ(game->getBar(1).getPoint(0), TavVector2D(80.0f, 108.0f));
  EXPECT_EQ(game->getBar(1).getPoint(1), TavVector2D(200.0f, 108.0f));
  // The release hides the drag bar; only the word's own bar stays.
  EXPECT_FALSE(game->getBar(0).isShown());
  // A found word stays in the list at about half opacity.
  EXPECT_EQ(game->getEntry(0).getTextActor()->getColor().a, 128);
  // The drag starts on the last letter, К in column 4, and ends on Ч in column 1. Word 2 shows bar
  // 3, while bar 2 belongs to ROPE, which is still to be found.
  game->drag(2, 4, 2, 1);   // ЧАЙК backwards
  EXPECT_TRUE(game->getGrid().isFound(2));
  EXPECT_TRUE(game->getBar(3).isShown());
  EXPECT_FALSE(game->getBar(2).isShown());
  EXPECT_EQ(game->getWordsLeft(), 1);
  EXPECT_EQ(game->sounds.back(), "Sound/Object_Select_Success0.wav");
  // The letters go back to their colour.
  EXPECT_EQ(game->getLetter(2, 2).getTextActor()->getColor(), TavColour(58, 28, 2, 255));
}

TEST_F(WordSearchGameTest, AOneCellReleaseTestsNothingEvenForAOneLetterWord) {
  // "T" stands at cell (0, 0), so the single selected letter would match it if a one-cell release
  // were tested at all.
  writePuzzle(grid(9, 9), "<Layout>" + words({"T", "TIDE"}) + rows(kHarbour) + "</Layout>");
  TestWordSearch* game = pushGame();
  ASSERT_NE(game, nullptr);
  game->down(game->at(0, 0));
  game->up(game->at(0, 0));
  EXPECT_FALSE(game->getGrid().isFound(0));
  EXPECT_EQ(game->getWordsLeft(), 2);
}

TEST_F(WordSearchGameTest, ADragOffTheLinesKeepsTheLastLineAndItsReleaseTestsIt) {
  writePuzzle(grid(9, 15, 38, 40), "<Layout>" + words({"ABCDEFGHIJK"}) + rows({"ABCDEFGHIJKXXXX", "XXXXXXXXXXXXXXX"}) + "</Layout>");
  TestWordSearch* game = pushGame();
  ASSERT_NE(game, nullptr);
  game->down(game->at(0, 0));
  for (int c = 1; c <= 10; ++c) game->move(game->at(0, c));
  // The pointer is now 400 pixels right and 38 down from the start, only about 5 degrees off the
  // row, and still this must not count as a line along it.
  game->move(game->at(1, 10));   // ten right, one down: not a straight line
  // The selected text outlives the highlight: the letters are deselected, but the eleven from the
  // last straight line are kept for the release.
  EXPECT_EQ(narrow(game->getGrid().getSelection()), "ABCDEFGHIJK");
  EXPECT_FALSE(game->getLetter(0, 3).isSelected());   // nothing selected off the lines
  EXPECT_TRUE(game->getBar(0).isShown());
  // The bar's end follows the pointer rather than the kept line: x = 80 + 10 * 40 = 480, and y =
  // 100 + 38 + 8 = 146, in row 1.
  EXPECT_EQ(game->getBar(0).getPoint(1), TavVector2D(480.0f, 146.0f));
  // Moving within one cell plays no further click.
  const size_t clicks = game->sounds.size();
  game->move(TavVector2D(game->at(1, 10).x + 3.0f, game->at(1, 10).y));
  EXPECT_EQ(game->sounds.size(), clicks);
  game->up(game->at(1, 10));
  EXPECT_TRUE(game->getGrid().isFound(0));
}

TEST_F(WordSearchGameTest, WithSpacing40And38TheMainDiagonalTestsNothing) {
  // AEI and IEA are the main diagonal read from either end, so a match in either direction would
  // bring the count below 3. CEG lies on the other diagonal.
  writePuzzle(grid(9, 9, 38, 40), "<Layout>" + words({"AEI", "IEA", "CEG"}) + rows({"ABC", "DEF", "GHI"}) + "</Layout>");
  TestWordSearch* game = pushGame();
  ASSERT_NE(game, nullptr);
  game->drag(0, 0, 2, 2);
  game->drag(2, 2, 0, 0);
  EXPECT_EQ(game->getWordsLeft(), 3);
  game->drag(0, 2, 2, 0);   // the other diagonal passes
  EXPECT_TRUE(game->getGrid().isFound(2));
}

TEST_F(WordSearchGameTest, RandomWordsOf15AreKept16DroppedAndUnplacedWordsNeverMatch) {
  LogCapture log;
  // Word elements without a Layout switch the game to random mode. The three words have 15, 16 and
  // 3 letters, so the limit is tried on both sides.
  writePuzzle(grid(15, 15),
              "<Word string=\"abcdefghijklmno\"/><Word string=\"abcdefghijklmnop\"/><Word string=\"sea\"/>");
  TestWordSearch* game = pushGame();
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->isRandomMode());
  ASSERT_EQ(game->getGrid().getWordCount(), 2);
  EXPECT_EQ(narrow(game->getGrid().getWord(0)), "ABCDEFGHIJKLMNO");
  EXPECT_TRUE(log.contains("longer than 15 characters"));
  for (int r = 0; r < 15; ++r) {
    // Cells that no word covers must be filled too; a zero would be an empty cell.
    for (int c = 0; c < 15; ++c) EXPECT_NE(game->getGrid().letterAt(r, c), 0);
  }
  popGame();

  // A 3 by 3 grid cannot hold a word of five: it gets no entry, no strike-through and no bar,
  // is not counted, and spelling it finds nothing.
  writePuzzle(grid(3, 3), "<Word string=\"waves\"/><Word string=\"ab\"/>");
  game = pushGame();
  ASSERT_NE(game, nullptr);
  // An unplaced word keeps its index: "waves" is still word 0 and "ab" word 1. That is why "ab"
  // has bar 2 and bar 1 is never created, although only one word is in play.
  EXPECT_FALSE(game->getGrid().isPlaced(0));
  EXPECT_TRUE(game->getGrid().isPlaced(1));
  EXPECT_EQ(game->getWordsLeft(), 1);
  EXPECT_EQ(game->getEntry(0).getTextActor(), nullptr);
  EXPECT_EQ(game->actor("strike_0"), nullptr);
  EXPECT_FALSE(game->getBar(1).isCreated());
  EXPECT_TRUE(game->getBar(2).isCreated());
  EXPECT_EQ(game->getEntry(1).getTextActor()->getUIPosition().y, 100.0f);   // the first place of the list
}

TEST_F(WordSearchGameTest, LimitsAreCheckedBeforeAnythingIsStored) {
  LogCapture log;
  // One more than the 65 words that are kept.
  std::vector<std::string> many(66, "AB");
  writePuzzle(grid(9, 9), "<Layout>" + words(many) + rows({"AB"}) + "</Layout>");
  TestWordSearch* game = pushGame();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getGrid().getWordCount(), 65);
  EXPECT_TRUE(log.contains("too many words"));
  popGame();
  writePuzzle(grid(9, 9), "<Layout>" + words({"AB"}) + rows({"ABCDEFGHIJKLMNOP"}) + "</Layout>");
  game = pushGame();
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(log.contains("a grid of 1 by 16 is outside 1 .. 15"));
  // The refused grid gets no letter actors. The frames that follow show that the game stays the
  // current state with nothing to search, and does not take the empty puzzle for a finished one.
  EXPECT_EQ(game->getLetter(0, 0).getTextActor(), nullptr);
  frames(5);
  EXPECT_EQ(sm()->getCurrentState(), game);
}

TEST_F(WordSearchGameTest, TimeUpWithThreeOfTenWordsFound) {
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  std::vector<std::string> list, lines;
  // Ten different words, ABA to ABJ, each filling a row of its own, so dragging across row g finds
  // word g and no other.
  for (int g = 0; g < 10; ++g) {
    list.push_back(std::string("AB") + static_cast<char>('A' + g));
    lines.push_back(std::string("AB") + static_cast<char>('A' + g));
  }
  writePuzzle(grid(10, 3) + " timelimit=\"20\"", "<Layout>" + words(list) + rows(lines) + "</Layout>");
  TestWordSearch* game = pushGame();
  ASSERT_NE(game, nullptr);
  EXPECT_DOUBLE_EQ(game->getTimeLimit(), 20.0);
  for (int g = 0; g < 3; ++g) game->drag(g, 0, g, 2);
  EXPECT_EQ(game->getWordsLeft(), 7);
  // Thirty frames of 1000 ms pass both the limit of 20 seconds and the pause of half a second
  // before the result.
  frames(30, 1000);
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  // Found is the total less the words left: 10 - 7 = 3.
  EXPECT_EQ(narrow(result->getBody()), "$Found 3 of 10");
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_time_is_up");
  EXPECT_EQ(narrow(result->getXmlPath()), "States/ResultScreenContinue.xml");
  EXPECT_TRUE(profile()->getBool(wide("incrementNextAutoPlay")));
  // The setting is static and would carry over into the next test, so it is put back by hand.
  GameState::setGlowHidden(false);
}

TEST_F(WordSearchGameTest, AllFound95Point7SecondsAfterTheStart) {
  writePuzzle(grid(9, 9), "<Layout>" + words({"TIDE", "ROPE", "ЧАЙК"}) + rows(kHarbour) + "</Layout>");
  TestWordSearch* game = pushGame();
  ASSERT_NE(game, nullptr);
  // 95 * 1000 ms + 700 ms = 95.7 seconds. The drags below run no frames and so add no time. The
  // result shows 1 min 35 s: the fraction is cut, as rounding would give 36.
  frames(95, 1000);
  frame(700);
  game->drag(0, 0, 0, 3);
  game->drag(1, 0, 1, 3);
  game->drag(2, 1, 2, 4);
  EXPECT_EQ(game->getWordsLeft(), 0);
  frame();
  // The count is 0 only until the next frame, which sees it, sets -1 and starts the pause. The end
  // is thus told apart from a puzzle just completed.
  EXPECT_EQ(game->getWordsLeft(), -1);
  EXPECT_FLOAT_EQ(game->getResultDelay(), 0.5f);
  frames(40);
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(narrow(result->getBody()), "$3 words in 1 min 35 s");
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_result");
  // The whole list is searched, since the place of this sound among the others does not matter
  // here.
  EXPECT_NE(std::find(game->sounds.begin(), game->sounds.end(), "Sound/Scene_Complete.wav"), game->sounds.end());
  GameState::setGlowHidden(false);
}

TEST_F(WordSearchGameTest, AResultPauseOfZeroStillReachesTheResult) {
  // With a pause of "0" there is no time to count down, and the game must not take that for a
  // pause that has not begun.
  writePuzzle(grid(9, 9), "<Layout>" + words({"TIDE"}) + rows(kHarbour) + "</Layout>", "0");
  TestWordSearch* game = pushGame();
  ASSERT_NE(game, nullptr);
  game->drag(0, 0, 0, 3);
  frames(3);
  EXPECT_NE(dynamic_cast<ResultScreen*>(sm()->getCurrentState()), nullptr);
  GameState::setGlowHidden(false);
}

TEST_F(WordSearchGameTest, TheLanguagesPuzzleFolderOrTheDefaultOne) {
  LogCapture log;
  m_data.write("Loc/DE/txt/none.str", "<Strings><Table/></Strings>");
  m_data.write("Loc/FR/txt/none.str", "<Strings><Table/></Strings>");
  // An empty document is enough, because only the path is asked for and no game is built from it.
  m_data.write("WordSearchMG/DE/WordSearchGame.xml", "<TAV/>");
  EXPECT_EQ(narrow(WordSearchGame::puzzlePath(wide("DE"))), "WordSearchMG/DE/WordSearchGame.xml");
  EXPECT_EQ(narrow(WordSearchGame::puzzlePath(TavWString())), "WordSearchMG/US/WordSearchGame.xml");
  // French has a text folder but no puzzle, so the default is used and the log says so.
  EXPECT_EQ(narrow(WordSearchGame::puzzlePath(wide("FR"))), "WordSearchMG/US/WordSearchGame.xml");
  EXPECT_TRUE(log.contains("No puzzle for language \"FR\""));
  EXPECT_EQ(narrow(WordSearchGame::puzzlePath(wide("../x"))), "WordSearchMG/US/WordSearchGame.xml");
}

// In the game's letter font, a word or letter whose marks reach above the capitals (the German
// puzzle's "MÖWE") is raised by that much, so it stands on the baseline of its neighbours; a
// plain word stays where it is, and the short I keeps its own raise.
TEST_F(WordSearchGameTest, UmlautsAreRaisedOntoTheBaselineOfTheirRow) {
  copyData("Common/Fonts/DejaVuSans.ttf");
  m_data.write("Common/Fonts/letters.font",
               "<TAV><Fonts><Font id=\"schoon28\" file=\"Common/Fonts/DejaVuSans.ttf\" class=\"texture\" size=\"28\"/>"
               "</Fonts></TAV>");
  ResourceManager* resources = ResourceManager::getInstance();
  // The font has to be loaded before the game is pushed, since the raise is measured from its
  // glyphs.
  resources->loadPackage(wide("Common/Fonts"), false, false);
  resources->finishLoading();
  // The escapes are the UTF-8 bytes of Ö and of the short I. A hex escape runs on over any hex
  // digits after it, so the letter that follows must not be one of A to F; W and X end it.
  writePuzzle(grid(9, 9), "<Layout phase=\"tides\">" + words({"FLUT", "M\xC3\x96WE", "\xD0\x99"}) +
                              rows({"FLUT", "M\xC3\x96WE", "\xD0\x99XXX"}) + "</Layout>");
  TestWordSearch* game = pushGame("tides");
  ASSERT_NE(game, nullptr);
  UIActorText* plain = game->getEntry(0).getTextActor();
  UIActorText* umlaut = game->getEntry(1).getTextActor();
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(umlaut, nullptr);
  ASSERT_NE(umlaut->getTextActor()->getFont(), nullptr) << "the letter font is loaded";
  EXPECT_EQ(plain->getTextActor()->getTextOffset(), TavVector2D(0.0f, 0.0f));
  const float raise = umlaut->getTextActor()->getTextOffset().y;
  // Up is negative. The bounds leave room for the font's exact measurements at size 28 and only
  // ask for a raise of a believable size.
  EXPECT_LT(raise, -1.0f);
  EXPECT_GT(raise, -12.0f);
  // The letters: "Ö" as much as its word, "M" not at all, the short I by its own 4 pixels.
  EXPECT_EQ(game->getLetter(1, 1).getChar(), 0xD6);
  EXPECT_EQ(game->getLetter(1, 1).getTextActor()->getPosition().y, raise);
  EXPECT_EQ(game->getLetter(1, 0).getTextActor()->getPosition(), TavVector2D(0.0f, 0.0f));
  EXPECT_EQ(game->getLetter(2, 0).getTextActor()->getPosition(), TavVector2D(0.0f, -4.0f));
  // The resource manager is shared by the whole program, so the font is removed again for the
  // tests that come after.
  resources->unloadResource(wide("Common/Fonts/"));
}
