// Spot the difference: the layout by phase, the two pictures and the differences on random sides,
// the mirror hit test, series scoring and sounds, the remaining-count texts, the clock and the
// result screen with its texts. Over a real window: the pictures are sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxAnim2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "game/frontend/ResultScreen.h"
#include "game/minigames/DifferenceGame.h"
#include "tests/game/minigames/MiniGameTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"

namespace {

// The game with its sounds recorded instead of played and its click test reachable.
class TestDifferenceGame : public DifferenceGame {
public:
  // Feedback sounds below are dropped rather than recorded, so sounds.back() is the last sound
  // effect even when a find also plays feedback.
  void playSoundEffect(const TavWString& name, int32_t, int32_t) override { sounds.push_back(narrow(name)); }
  void playFeedbackSound(const TavWString&) override {}
  void click(float x, float y) { testClick(x, y); }
  // Gives null both when the layer is absent and when the id is not in it, so a test can check
  // that a scene actor was left out.
  UIActor* actor(const char* id) const {
    UILayer* layer = m_pUIManager->getLayer(wide("Actors"));
    return layer ? layer->findActor(wide(id)) : nullptr;
  }
  std::vector<std::string> sounds;
};

// phaseFolder returns this level for a phase it does not know, as the classification test checks
// with "other". The files are written here, although their bytes come from the sample data's
// greenhouse level.
const char* const kFolder = "SceneEditor/Environments/level_VenetianArsenal/";
// The shown rectangle of the painting.
const int kLeft = 40;
// Both offsets must equal the left and top attributes in writeGame's layout string. A point of the
// painting is shown at the picture's corner minus these offsets plus its own position: x 60 lands
// at 118 - 40 + 60 = 138.
const int kTop = 40;

// Coordinates are x, y, width and height in arsenal.png. Painting and objects are cut from the
// same image, and refpixel 0,0 makes an actor's position its top left corner, so a click on the
// middle of a 40 by 40 object adds 20 to each axis.
std::string spriteXml(const char* coordinates) {
  return std::string("<TAV><GxSpriteResource texture=\"") + kFolder + "arsenal.png\"><Animation id=\"a\"><Cells texture=\"" +
         kFolder + "arsenal.png\" coordinates=\"" + coordinates + "\" refpixel=\"0,0\"/></Animation></GxSpriteResource></TAV>";
}

std::string actorXml(const std::string& id, const std::string& sprite, int x, int y) {
  return "<UIActor id=\"" + id + "\" spriteResource=\"" + kFolder + sprite + "\" position=\"" + std::to_string(x) + "," +
         std::to_string(y) + "\" rotateCenter=\"0,0\"/>";
}

// The painting position of difference n of the eight: four columns, two rows.
int diffX(int n) { return 60 + (n % 4) * 90; }
// Integer division picks the row: n = 5 gives column 1, row 1, so (150, 260). Steps of 90 and 200
// keep the 40-pixel objects apart, so a click on one cannot touch its neighbour.
int diffY(int n) { return 60 + (n / 4) * 200; }

// Each test runs over files written afresh: one scene that holds the actors of all layouts, and
// one state XML whose layouts pick from them by name. A test chooses its set through the phase
// given to pushGame. Positions are kept in painting coordinates, and placeOn and clickDiff turn
// them into screen coordinates.
class DifferenceGameTest : public MiniGameFixture {
protected:
  void SetUp() override {
    setUpWindowAndGame<TestDifferenceGame>("TestDifferenceGame");
    writeData();
    writeGame("2");
    writeScreens(resultTextLayers());
    startOnMenu();
  }

  void writeData() {
    m_data.write(std::string(kFolder) + "arsenal.png", sourceFile("data/SceneEditor/Environments/level_RooftopGreenhouse/arsenal.png"));
    m_data.write(std::string(kFolder) + "painting.sprite", spriteXml("0,0,512,512"));
    m_data.write(std::string(kFolder) + "object.sprite", spriteXml("0,0,40,40"));
    // The sample game's gull: a 40 by 24 filled bird, clear above the join of its wings.
    m_data.write(std::string(kFolder) + "gull.png", sourceFile("data/SceneEditor/Environments/level_RooftopGreenhouse/gull.png"));
    m_data.write(std::string(kFolder) + "gull.sprite",
                 std::string("<TAV><GxSpriteResource texture=\"") + kFolder + "gull.png\"><Animation id=\"a\"><Cells texture=\"" +
                     kFolder + "gull.png\" coordinates=\"0,0,40,24\" refpixel=\"0,0\"/></Animation></GxSpriteResource></TAV>");
    std::string scene = "<TAV><UILayer id=\"Scene\">" + actorXml("BG", "painting.sprite", 0, 0);
    for (int n = 0; n < 8; ++n) scene += actorXml("d" + std::to_string(n), "object.sprite", diffX(n), diffY(n));
    // The companion stands 40 below d1 at the same x. Once the game has placed both, any x
    // distance other than 0 would mean they went to different pictures.
    scene += actorXml("EFFECT_d1", "object.sprite", diffX(1), diffY(1) + 40);
    // Shown in the left picture, this covers x 170 to 209 and y 280 to 319, since 118 - 40 + 92 =
    // 170 and 124 - 40 + 196 = 280. The mirror test's click at (187, 300) relies on it.
    scene += actorXml("mirror", "object.sprite", 92, 196);
    // Starts at 20, left of the painting's visible part, which begins at 40. In the left picture
    // it covers x 98 to 137, so part of it lies outside the picture, which starts at 118.
    scene += actorXml("edge", "object.sprite", 20, 196);
    // No layout names this actor, so it must not appear in the game.
    scene += actorXml("unlisted", "object.sprite", 300, 300);
    scene += actorXml("gull", "gull.sprite", 100, 100);
    // If these attributes counted, the padding would widen the area a click can hit and the
    // switched-off pixel test would accept clear pixels. The gull test expects neither to happen.
    scene += "<UIActor id=\"paddedGull\" spriteResource=\"" + std::string(kFolder) +
             "gull.sprite\" position=\"200,100\" rotateCenter=\"0,0\" pointPadding=\"6,6\" pixelLevelDetection=\"0\"/>";
    // The 21 objects overlap, being 15 apart and 40 wide. That does not matter, as the test using
    // them counts names and clicks nothing.
    for (int n = 0; n < 21; ++n) scene += actorXml("many" + std::to_string(n), "object.sprite", 60 + n * 15, 400);
    scene += "</UILayer></TAV>";
    m_data.write(std::string(kFolder) + "Scene.xml", scene);
    m_data.write("DifferenceMG/strings.str",
                 "<Strings><Table>"
                 "<String id=\"diffgame_multiple_remaining_format\" text=\"%d left\"/>"
                 "<String id=\"diffgame_only_one_remaining\" text=\"One left\"/>"
                 "<String id=\"diffgame_you_found_all\" text=\"All found\"/>"
                 "<String id=\"diffgame_result_time_up\" text=\"Found %d of %d\"/>"
                 "<String id=\"diffgame_result_success\" text=\"Took %d min %02d s\"/>"
                 "</Table></Strings>");
  }

  // The state XML with the layouts: "eight" (the first, d0..d7), "five" (d0..d4), "mirror", "gulls",
  // "many" (21 names), "noScene" and "hard" (a time limit of 4000 seconds).
  void writeGame(const std::string& timeDelay, const std::string& gameAttributes = "") {
    // Keeps the order of the list, which matters because actors are classified from the last name
    // to the first.
    auto names = [](const std::vector<std::string>& list) {
      std::string out;
      for (const std::string& n : list) out += "<actor name=\"" + n + "\"/>";
      return out;
    };
    // Shared by the layouts with a scene; "noScene" spells out the same rectangle without one. The
    // numbers here are repeated in kLeft, kTop and the cell checks, so change them together.
    const std::string layout = std::string("scene=\"") + kFolder + "Scene.xml\" left=\"40\" top=\"40\" width=\"400\" height=\"420\" bgactor=\"BG\"";
    std::vector<std::string> many;
    for (int n = 0; n < 21; ++n) many.push_back("many" + std::to_string(n));
    // "eight" has to stay the first layout, because an unknown phase falls back to it.
    // gameAttributes lands on the DifferenceGame element, where a timelimit serves layouts that
    // have none of their own, and timeDelay becomes the pause in seconds before the result screen.
    m_data.write(
        "States/DifferenceGame.xml",
        "<TAV><UIManager id=\"DifferenceGame\">"
        "<UIStyle id=\"global_properties\"><UIAttribute name=\"show_interval\" value=\"60\"/>"
        "<UIAttribute name=\"red_start\" value=\"30\"/><UIAttribute name=\"red_interval\" value=\"1\"/>"
        "<UIAttribute name=\"time_delay\" value=\"" + timeDelay + "\"/></UIStyle>"
        "<GxAnim2DAttribute><Animation id=\"fadeout\" maxFrame=\"15\"><KeyFrames key=\"0\" scale=\"1,1\"/>"
        "<KeyFrames key=\"15\" scale=\"2,2\"/></Animation></GxAnim2DAttribute>"
        "<UILayer id=\"Actors\"><UIActor id=\"DiffFrameLeft\" enabled=\"false\"/></UILayer>"
        "<UILayer id=\"MinigameHudLayer\"><UIActor id=\"SKIP_BTN\"/><UIActor id=\"SKIP_BTN_text\"/>"
        "<UIActor id=\"helpicon\"/></UILayer>"
        "<UILayer id=\"MainLayer\"/></UIManager>"
        "<DifferenceGame " + gameAttributes + "><Variable name=\"DifferenceFoundAmount\" value=\"50\"/>"
        "<DifferenceLayout phase=\"eight\" " + layout + ">" + names({"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}) +
        "</DifferenceLayout>"
        "<DifferenceLayout phase=\"five\" " + layout + ">" + names({"d0", "d1", "d2", "d3", "d4"}) + "</DifferenceLayout>"
        "<DifferenceLayout phase=\"mirror\" " + layout + ">" + names({"mirror", "edge"}) + "</DifferenceLayout>"
        "<DifferenceLayout phase=\"gulls\" " + layout + ">" + names({"gull", "paddedGull"}) + "</DifferenceLayout>"
        "<DifferenceLayout phase=\"many\" " + layout + ">" + names(many) + "</DifferenceLayout>"
        "<DifferenceLayout phase=\"noScene\" left=\"40\" top=\"40\" width=\"400\" height=\"420\" bgactor=\"BG\">" +
        names({"d0"}) + "</DifferenceLayout>"
        "<DifferenceLayout phase=\"hard\" " + layout + " timelimit=\"4000\">" + names({"d0", "d1"}) + "</DifferenceLayout>"
        "</DifferenceGame></TAV>");
  }

  // Replaces the game's state XML (while no game is on the stack).
  void useGame(const std::string& timeDelay, const std::string& gameAttributes = "") {
    // The file is written first and then reloaded, so that the next pushGame plays the new XML.
    writeGame(timeDelay, gameAttributes);
    reloadState("States/DifferenceGame.xml");
  }

  TestDifferenceGame* pushGame(const char* phase) {
    return pushMiniGame<TestDifferenceGame>("TestDifferenceGame", phase);
  }
  // Puts the difference in the left (false) or right (true) picture.
  static void placeOn(TestDifferenceGame* game, const char* id, int px, int py, bool right) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the
    // difference where the game had put it.
    UIActor* actor = game->actor(id);
    ASSERT_NE(actor, nullptr) << id;
    // Overrides the random side, so a test knows where the object is. For "mirror", px 92 gives x
    // 170 on the left and 170 + 413 = 583 on the right.
    const float x = DifferenceGame::kLeftPictureX - kLeft + px + (right ? DifferenceGame::kMirrorOffset : 0.0f);
    actor->setUIPosition(TavVector2D(x, DifferenceGame::kPictureY - kTop + py));
  }
  // A click in the middle of difference n, in the left picture.
  static void clickDiff(TestDifferenceGame* game, int n) {
    // Works whichever picture the game chose for the difference, because a click also tests the
    // matching point in the other one. For n = 5 the click is at (248, 364): 78 + 150 + 20 and 84
    // + 260 + 20.
    game->click(DifferenceGame::kLeftPictureX - kLeft + diffX(n) + 20, DifferenceGame::kPictureY - kTop + diffY(n) + 20);
  }
  static std::string remaining(TestDifferenceGame* game) {
    // Returns the text key, not the drawn text. A composed count starts with "$", as in "$8 left",
    // while a fixed message shows its string id, such as "diffgame_only_one_remaining".
    return game->getRemainingText() ? narrow(game->getRemainingText()->getTextKey()) : "(none)";
  }
};

}  // namespace

TEST_F(DifferenceGameTest, ClassifiesSceneActorsFromTheLastNameToTheFirst) {
  LayoutNameTable names("test", 20, 63);
  for (const char* n : {"lamp", "EFFECT_lamp", "cup"}) names.add(wide(n));
  EXPECT_EQ(DifferenceGame::classifyActor(wide("lamp"), names), DifferenceGame::kDifference);
  EXPECT_EQ(DifferenceGame::classifyActor(wide("cup"), names), DifferenceGame::kDifference);
  // Walked from the last name, "EFFECT_lamp" meets its own entry before "lamp"'s companion test.
  EXPECT_EQ(DifferenceGame::classifyActor(wide("EFFECT_lamp"), names), DifferenceGame::kDifference);
  // "EFFECT_cup" is not in the table itself, but what follows the prefix is, which makes it the
  // companion of "cup".
  EXPECT_EQ(DifferenceGame::classifyActor(wide("EFFECT_cup"), names), DifferenceGame::kDifferenceEffect);
  // With nothing after the prefix there is no name to match, so the bare prefix must not pass as a
  // companion.
  EXPECT_EQ(DifferenceGame::classifyActor(wide("EFFECT_"), names), DifferenceGame::kNotListed);
  EXPECT_EQ(DifferenceGame::classifyActor(wide("bowl"), names), DifferenceGame::kNotListed);
  EXPECT_STREQ(DifferenceGame::phaseFolder(wide("teacup")), "level_RooftopGreenhouse");
  EXPECT_STREQ(DifferenceGame::phaseFolder(wide("inkwell")), "level_CargoDeckVenetianTradingShip");
  EXPECT_STREQ(DifferenceGame::phaseFolder(wide("other")), "level_VenetianArsenal");
}

TEST_F(DifferenceGameTest, BuildsThePicturesAndTheListedDifferencesOfThePhasesLayout) {
  TestDifferenceGame* game = pushGame("eight");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getDifferencesTotal(), 8);
  EXPECT_EQ(game->getDifferencesLeft(), 8);
  ASSERT_NE(game->actor("BG"), nullptr);
  ASSERT_NE(game->actor("BGPainting_ORIG"), nullptr);
  EXPECT_NE(game->actor("EFFECT_d1"), nullptr);
  // Both actors are in the scene file, but this phase's layout does not list them, so they are not
  // created.
  EXPECT_EQ(game->actor("unlisted"), nullptr);
  EXPECT_EQ(game->actor("mirror"), nullptr);
  EXPECT_EQ(game->actor("BG")->getUIPosition(), TavVector2D(118.0f, 124.0f));
  EXPECT_EQ(game->actor("BGPainting_ORIG")->getUIPosition(), TavVector2D(531.0f, 124.0f));
  EXPECT_FALSE(game->actor("BG")->isEnabled());
  EXPECT_FALSE(game->actor("EFFECT_d1")->isEnabled());
  // The painting is cut to the layout's rectangle, in the resource both copies share.
  auto* painting = dynamic_cast<UIActorButton*>(game->actor("BG"));
  // The sprite file gives this cell as 0,0,512,512; the values below show that the game has
  // rewritten it in the loaded resource.
  GxSpriteResource::ResCell* cell = painting->getSprite()->getCurrentAnim()->getResAnim()->getCell(0);
  EXPECT_EQ(cell->x, 40);
  EXPECT_EQ(cell->y, 40);
  EXPECT_EQ(cell->width, 400);
  EXPECT_EQ(cell->height, 420);
  // Each difference is in one picture, its companion beside it.
  int right = 0;
  for (int n = 0; n < 8; ++n) {
    const TavVector2D pos = game->actor(("d" + std::to_string(n)).c_str())->getUIPosition();
    const float leftX = 118.0f - kLeft + diffX(n);
    EXPECT_EQ(pos.y, 124.0f - kTop + diffY(n));
    // The side is random, so either x is accepted. For n = 5 that is 228 on the left or 641 on the
    // right, with y 344 in both.
    ASSERT_TRUE(pos.x == leftX || pos.x == leftX + 413.0f) << n;
    if (pos.x != leftX) ++right;
    EXPECT_TRUE(game->actor(("d" + std::to_string(n)).c_str())->isEnabled());
  }
  EXPECT_EQ(game->actor("EFFECT_d1")->getUIPosition().x - game->actor("d1")->getUIPosition().x, 0.0f);
  // The created actors stand before the frame.
  const UILayer::ActorList& list = game->getActorsLayer()->m_pLayer->getActorList();
  std::vector<std::string> order;
  for (auto* node = list.begin(); node != list.end(); node = list.next(node)) order.push_back(narrow(node->value->getId()));
  const auto frame = std::find(order.begin(), order.end(), "DiffFrameLeft");
  ASSERT_NE(frame, order.end());
  for (const char* id : {"BG", "BGPainting_ORIG", "d0", "d7", "EFFECT_d1"}) {
    // An id missing from the list makes find return end(), which lies after the frame, so absence
    // fails this check as well as a wrong order.
    EXPECT_LT(std::find(order.begin(), order.end(), id), frame) << id;
  }
  // The remaining text comes with the first update after the skip wait.
  frames(10);
  EXPECT_EQ(remaining(game), "$8 left");
}

TEST_F(DifferenceGameTest, AnUnknownPhaseUsesTheFirstLayout) {
  TestDifferenceGame* game = pushGame("nonsense");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getDifferencesTotal(), 8);
}

TEST_F(DifferenceGameTest, AClickInEitherPictureTestsBothPoints) {
  // All four pairings of drawn side and clicked side are tried. Each needs a new game, since a
  // difference that has been found cannot be found again.
  for (bool onRight : {false, true}) {
    for (float x : {187.0f, 600.0f}) {
      TestDifferenceGame* game = pushGame("mirror");
      ASSERT_NE(game, nullptr);
      placeOn(game, "mirror", 92, 196, onRight);
      // The edge difference covers (105, 300), left of the left picture: nothing is found there.
      game->click(105.0f, 300.0f);
      EXPECT_EQ(game->getDifferencesLeft(), 2);
      // The two x values are the same point in the two pictures: 187 + 413 = 600. Either one must
      // find the object, wherever it is drawn.
      game->click(x, 300.0f);
      EXPECT_EQ(game->getDifferencesLeft(), 1) << "drawn " << (onRight ? "right" : "left") << ", clicked at " << x;
      EXPECT_FALSE(game->actor("mirror")->isEnabled());
      // A found difference is found once.
      game->click(x, 300.0f);
      EXPECT_EQ(game->getDifferencesLeft(), 1);
      gm()->popStates(1);
      // The frames let the pop finish before the next round pushes its game.
      frames(3);
    }
  }
}

// A difference is found by its opaque pixels alone, in either picture: a click on a clear pixel
// three pixels above the sample gull's wings finds nothing, one on its body finds it. A scene's
// padding or alpha-test attributes on a difference change nothing.
TEST_F(DifferenceGameTest, OnlyAClickOnADifferencesOpaquePixelsFindsIt) {
  for (bool onRight : {false, true}) {
    TestDifferenceGame* game = pushGame("gulls");
    ASSERT_NE(game, nullptr);
    placeOn(game, "gull", 100, 100, onRight);
    placeOn(game, "paddedGull", 200, 100, onRight);
    const char* side = onRight ? "right" : "left";
    // Here the clicks go to the picture that holds the gulls, so the pixel under the click is
    // known exactly.
    const float left = DifferenceGame::kLeftPictureX - kLeft + (onRight ? DifferenceGame::kMirrorOffset : 0.0f);
    const float top = DifferenceGame::kPictureY - kTop;
    // (20, 4) is clear, (20, 7) below it the wings' join.
    game->click(left + 100 + 20, top + 100 + 4);
    EXPECT_EQ(game->getDifferencesLeft(), 2) << side;
    // Three pixels above the wings is well within the actor's padding of 6, so this click would
    // count if the padding were used.
    game->click(left + 200 + 20, top + 100 + 4);
    EXPECT_EQ(game->getDifferencesLeft(), 2) << side;
    game->click(left + 100 + 20, top + 100 + 12);
    EXPECT_EQ(game->getDifferencesLeft(), 1) << side;
    EXPECT_FALSE(game->actor("gull")->isEnabled());
    game->click(left + 200 + 20, top + 100 + 12);
    EXPECT_EQ(game->getDifferencesLeft(), 0) << side;
    gm()->popStates(1);
    frames(3);
  }
}

TEST_F(DifferenceGameTest, QuickFindsScoreAsASeriesWithRisingSounds) {
  // The clock is set before the game is pushed, and the gaps between finds then depend on the
  // steps alone, not on how fast the test runs.
  ManualClock clock(5000);
  TestDifferenceGame* game = pushGame("eight");
  ASSERT_NE(game, nullptr);
  struct Step {
    uint32_t at;
    int points;
    const char* sound;
  };
  // Finds in a series earn 50, 100, 150: the totals are 50, 150, 300. The gap counts from the
  // previous find, as 5700 is 700 ms after the first yet continues the series. The 600 ms before
  // the last step ends it, so that find earns 50 again and the sound returns to 0.
  const Step steps[] = {{5000, 50, "Sound/Object_Select_Success0.wav"},
                        {5300, 150, "Sound/Object_Select_Success1.wav"},
                        {5700, 300, "Sound/Object_Select_Success2.wav"},
                        {6300, 350, "Sound/Object_Select_Success0.wav"}};
  int n = 0;
  // Every step clicks a different difference, because a second click on a found one would score
  // nothing.
  for (const Step& step : steps) {
    clock.set(step.at);
    clickDiff(game, n++);
    EXPECT_EQ(game->getPoints(), step.points) << step.at;
    ASSERT_FALSE(game->sounds.empty());
    EXPECT_EQ(game->sounds.back(), step.sound) << step.at;
  }
  EXPECT_EQ(game->getDifferencesLeft(), 4);
}

TEST_F(DifferenceGameTest, TheSoundOfALongSeriesStopsRisingAtFive) {
  ManualClock clock(100);
  TestDifferenceGame* game = pushGame("eight");
  ASSERT_NE(game, nullptr);
  // Finds 100 ms apart stay in one series. The points keep growing to the eighth find, while the
  // sound number stops at 5.
  for (int n = 0; n < 8; ++n) {
    clock.advance(100);
    clickDiff(game, n);
  }
  ASSERT_EQ(game->sounds.size(), 8u);
  EXPECT_EQ(game->sounds[4], "Sound/Object_Select_Success4.wav");
  EXPECT_EQ(game->sounds[5], "Sound/Object_Select_Success5.wav");
  EXPECT_EQ(game->sounds[6], "Sound/Object_Select_Success5.wav");
  EXPECT_EQ(game->sounds[7], "Sound/Object_Select_Success5.wav");
  // 50 x (1 + 2 + ... + 8).
  EXPECT_EQ(game->getPoints(), 1800);
}

TEST_F(DifferenceGameTest, TheTimeLimitDependsOnTheDifficulty) {
  {
    TestDifferenceGame* game = pushGame("hard");
    ASSERT_NE(game, nullptr);
    // Without the hard difficulty the layout's own limit of 4000 is ignored.
    EXPECT_EQ(game->getTimeLimit(), GameState::kNoTimeLimit);
    while (game->getSkipDelayFrames() > 0) frame(1000);
    // Time is counted after the skip wait, so exactly these 20 seconds are missing from the time
    // left.
    frames(20, 1000);
    EXPECT_EQ(game->getTimeLeft(), GameState::kNoTimeLimit - 20.0);
    gm()->popStates(1);
    frames(3);
  }
  // The difficulty is set before the push, since the new game takes its limit from it.
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  TestDifferenceGame* game = pushGame("hard");
  ASSERT_NE(game, nullptr);
  frames(1);
  // The layout's 4000 seconds play as the hard limit of ten minutes.
  EXPECT_EQ(game->getTimeLimit(), 600.0);
  EXPECT_LE(game->getTimeLeft(), 600.0);
}

TEST_F(DifferenceGameTest, HardWithoutALayoutLimitUsesTheGamesOrTenMinutes) {
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  useGame("2", "timelimit=\"90\"");
  TestDifferenceGame* game = pushGame("eight");
  ASSERT_NE(game, nullptr);
  // The limit on the game element is used as it is when it is below ten minutes; without one, the
  // second game gets 600.
  EXPECT_EQ(game->getTimeLimit(), 90.0);
  gm()->popStates(1);
  frames(3);
  useGame("2");
  game = pushGame("eight");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getTimeLimit(), 600.0);
}

TEST_F(DifferenceGameTest, TimeUpPushesTheResultWithTheFoundCount) {
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  useGame("2", "timelimit=\"30\"");
  // Starting from 10 rather than 0 shows that the game's points are added to the profile's and do
  // not replace them.
  profile()->setInt(wide("currentPoints"), 10);
  TestDifferenceGame* game = pushGame("eight");
  ASSERT_NE(game, nullptr);
  frames(10);
  EXPECT_EQ(remaining(game), "$8 left");
  for (int n = 0; n < 3; ++n) clickDiff(game, n);
  // No manual clock is set here, so the series bonus is not fixed in advance. The test takes the
  // points from the game and compares the profile with them.
  const int32_t points = game->getPoints();
  // The remaining text follows the finds at the next update, so a frame has to pass before it is
  // read.
  frames(1);
  EXPECT_EQ(remaining(game), "$5 left");
  frames(60, 1000);
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(narrow(result->getBody()), "$Found 3 of 8");
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_time_is_up");
  EXPECT_EQ(narrow(result->getXmlPath()), "States/ResultScreenContinue.xml");
  // -1 marks a result that has already been pushed; a pause still running is above 0.
  EXPECT_EQ(game->getResultDelay(), -1.0f);
  EXPECT_EQ(profile()->getInt(wide("currentPoints")), 10 + points);
  EXPECT_TRUE(profile()->getBool(wide("incrementNextAutoPlay")));
  EXPECT_TRUE(GameState::isGlowHidden());
  EXPECT_TRUE(std::find(game->sounds.begin(), game->sounds.end(), "Sound/Scene_Complete.wav") == game->sounds.end());
  // The flag is static and would outlast this test, so it is put back for the tests that follow.
  GameState::setGlowHidden(false);
}

TEST_F(DifferenceGameTest, FindingAllPushesTheResultWithTheTimeTaken) {
  TestDifferenceGame* game = pushGame("five");
  ASSERT_NE(game, nullptr);
  // The updates of the skip wait count no time; then 124 seconds, and one more with the last
  // difference but one found.
  while (game->getSkipDelayFrames() > 0) frame(1000);
  frames(124, 1000);
  for (int n = 0; n < 4; ++n) clickDiff(game, n);
  // This is the 125th counted second, which the result shows as 2 min 05 s. It also brings the
  // text up to date while one difference is left.
  frame(1000);
  EXPECT_EQ(remaining(game), "diffgame_only_one_remaining");
  clickDiff(game, 4);
  frames(1);
  EXPECT_EQ(remaining(game), "diffgame_you_found_all");
  // The pause is the time_delay of 2 seconds from the state XML. The game stays on top until it
  // runs out, and the three one-second frames further down outlast it.
  EXPECT_FLOAT_EQ(game->getResultDelay(), 2.0f);
  EXPECT_LT(game->getSkipDelay(), 0.0f);
  EXPECT_EQ(sm()->getCurrentState(), game);
  frames(3, 1000);
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(narrow(result->getBody()), "$Took 2 min 05 s");
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_result");
  EXPECT_NE(std::find(game->sounds.begin(), game->sounds.end(), "Sound/Scene_Complete.wav"), game->sounds.end());
  GameState::setGlowHidden(false);
}

TEST_F(DifferenceGameTest, AResultPauseOfZeroStillReachesTheResult) {
  // 0 is also the delay of a game that has not ended, as the test without a scene shows, so a
  // pause of zero must still be recognised as an ending.
  useGame("0");
  TestDifferenceGame* game = pushGame("five");
  ASSERT_NE(game, nullptr);
  while (game->getSkipDelayFrames() > 0) frame();
  for (int n = 0; n < 5; ++n) clickDiff(game, n);
  frames(3);
  EXPECT_NE(dynamic_cast<ResultScreen*>(sm()->getCurrentState()), nullptr);
  GameState::setGlowHidden(false);
}

TEST_F(DifferenceGameTest, TakesTwentyNamesOfALayoutAndLogsTheRest) {
  // The capture starts before the push, because the names are read and refused while the game is
  // being set up.
  LogCapture log;
  TestDifferenceGame* game = pushGame("many");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getDifferencesTotal(), 20);
  // Names count from 0, so "many20" is the twenty-first and the first one over the limit.
  EXPECT_EQ(game->actor("many20"), nullptr);
  EXPECT_TRUE(log.contains("DifferenceGame: Layout holds more than 20 names - \"many20\" skipped"));
}

TEST_F(DifferenceGameTest, ALayoutWithoutASceneLeavesTheClockStill) {
  LogCapture log;
  TestDifferenceGame* game = pushGame("noScene");
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(log.contains("DifferenceGame: The layout has no \"scene\""));
  // The count is -1 rather than 0, and twenty seconds of updates must bring neither a result
  // screen nor a running pause.
  EXPECT_EQ(game->getDifferencesLeft(), -1);
  frames(20, 1000);
  EXPECT_EQ(sm()->getCurrentState(), game);
  EXPECT_EQ(game->getResultDelay(), 0.0f);
}

TEST_F(DifferenceGameTest, ASecondGameOverTheLoadedPaintingCutsItFromTheWholeCell) {
  // The painting's resource may still be loaded, already cut, when the second round starts. Adding
  // the layout's offset to the cut cell would give 40 + 40 = 80, so a value of 40 in both rounds
  // shows that the cut starts from the whole cell.
  for (int round = 0; round < 2; ++round) {
    TestDifferenceGame* game = pushGame("eight");
    ASSERT_NE(game, nullptr);
    auto* painting = dynamic_cast<UIActorButton*>(game->actor("BGPainting_ORIG"));
    GxSpriteResource::ResCell* cell = painting->getSprite()->getCurrentAnim()->getResAnim()->getCell(0);
    EXPECT_EQ(cell->x, 40) << round;
    EXPECT_EQ(cell->y, 40) << round;
    gm()->popStates(1);
    frames(3);
  }
}
