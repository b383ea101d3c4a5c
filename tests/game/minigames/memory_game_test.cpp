// The memory game screen over a real window: the grid from the layout, turning cards by stylus
// presses, the look on the manual clock, series scoring with its sounds, the glint slots by cards
// left, and the result texts on time-up and when every pair is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/UIActorButton.h"
#include "game/frontend/ResultScreen.h"
#include "game/minigames/MemoryGame.h"
#include "tests/game/minigames/MiniGameTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"

namespace {

class TestMemoryGame : public MemoryGame {
public:
  void playFeedbackSound(const TavWString& name) override { sounds.push_back(narrow(name)); }
  void press(const Card& card) {
    const TavVector2D at = card.centre();
    onStylusDown(StylusEvent(0, StylusEvent::Down, static_cast<int16_t>(at.x), static_cast<int16_t>(at.y)));
  }
  void press(uint32_t index) { press(getCard(index)); }
  // Two face-down cards of one picture (or of two pictures when match is false), not in used.
  // With late, the pair is taken from the end of the grid (glints look only at the first cards).
  std::pair<uint32_t, uint32_t> findPair(bool match, const std::set<uint32_t>& used, bool late = false) const {
    const uint32_t n = getCardCount();
    for (uint32_t i = 0; i < n; ++i) {
      for (uint32_t j = i + 1; j < n; ++j) {
        const uint32_t a = late ? n - 1 - j : i, b = late ? n - 1 - i : j;
        if (used.count(a) || used.count(b) || getRules().card(a).removed || getRules().card(b).removed) continue;
        if ((getRules().card(a).value == getRules().card(b).value) == match) return {a, b};
      }
    }
    ADD_FAILURE() << "no such pair";
    return {0, 1};
  }
  // The matching pair whose first card lies latest in the grid (glints look only at the first
  // cards still in play, so the test keeps the early ones).
  std::pair<uint32_t, uint32_t> latePair() const {
    std::pair<uint32_t, uint32_t> best{0, 0};
    bool found = false;
    for (uint32_t a = 0; a < getCardCount(); ++a) {
      for (uint32_t b = a + 1; b < getCardCount(); ++b) {
        if (getRules().card(a).removed || getRules().card(b).removed) continue;
        if (getRules().card(a).value != getRules().card(b).value) continue;
        if (!found || a > best.first) best = {a, b};
        found = true;
      }
    }
    EXPECT_TRUE(found);
    return best;
  }
  std::vector<std::string> sounds;
};

class MemoryGameTest : public MiniGameFixture {
protected:
  void SetUp() override {
    setUpWindowAndGame<TestMemoryGame>("TestMemoryGame");
    for (const char* name : {"face0", "face1", "back", "frame", "shadow", "glint"}) {
      const std::string base = std::string("MemoryMG/cards/") + name;
      copyData(base + ".png");
      copyData(base + ".sprite");
    }
    m_data.write("MemoryMG/strings.str",
                 "<Strings><Table>"
                 "<String id=\"memorygame_result_time_up\" text=\"Found %d of %d\"/>"
                 "<String id=\"memorygame_result_success\" text=\"%d pairs, %d turned, %d:%02d\"/>"
                 "</Table></Strings>");
    writeGame("");
    writeScreens(resultTextLayers());
    startOnMenu();
  }

  // Layouts: "four" (4 x 4 of three pictures), "two" (2 x 2), "odd" (3 x 3), "hard" (a limit of
  // 30 seconds).
  void writeGame(const std::string& gameAttributes) {
    auto texture = [](const char* tag, const char* name) {
      return std::string("<") + tag + " sprite=\"MemoryMG/cards/" + name + ".sprite\"/>";
    };
    m_data.write(
        "States/MemoryGame.xml",
        "<TAV><UIManager id=\"MemoryGame\">"
        "<UIStyle id=\"global_properties\"><UIAttribute name=\"show_interval\" value=\"60\"/>"
        "<UIAttribute name=\"red_start\" value=\"30\"/><UIAttribute name=\"red_interval\" value=\"1\"/>"
        "<UIAttribute name=\"time_delay\" value=\"1.5\"/></UIStyle>"
        "<GxAnim2DAttribute><Animation id=\"glintA\" maxFrame=\"24\"><KeyFrames key=\"0\" rotate=\"0\"/>"
        "<KeyFrames key=\"24\" rotate=\"90\"/></Animation></GxAnim2DAttribute>"
        "<UILayer id=\"GameLayer\">"
        "<UIActor id=\"glint_0\" class=\"UIActorButton\" spriteResource=\"MemoryMG/cards/glint.sprite\" initAnim=\"glintA\" visible=\"false\"/>"
        "<UIActor id=\"glint_1\" class=\"UIActorButton\" spriteResource=\"MemoryMG/cards/glint.sprite\" initAnim=\"glintA\" visible=\"false\"/>"
        "</UILayer>"
        "<UILayer id=\"MinigameHudLayer\"><UIActor id=\"SKIP_BTN\"/><UIActor id=\"SKIP_BTN_text\"/>"
        "<UIActor id=\"helpicon\"/></UILayer><UILayer id=\"MainLayer\"/></UIManager>"
        "<MemoryGame " + gameAttributes + "><Variable name=\"CardMatchPairAmount\" value=\"100\"/>" +
        texture("CardTexture", "face0") + texture("CardTexture", "face1") +
        texture("CardTexture", "back") + texture("FrameTexture", "frame") + texture("ShadowTexture", "shadow") +
        "<MemoryLayout phase=\"four\" rows=\"4\" cols=\"4\" rowInit=\"200\" colInit=\"300\" rowSize=\"100\" colSize=\"100\"/>"
        "<MemoryLayout phase=\"two\" rows=\"2\" cols=\"2\" rowInit=\"200\" colInit=\"300\" rowSize=\"100\" colSize=\"100\"/>"
        "<MemoryLayout phase=\"odd\" rows=\"3\" cols=\"3\" rowInit=\"200\" colInit=\"300\" rowSize=\"100\" colSize=\"100\"/>"
        "<MemoryLayout phase=\"hard\" rows=\"4\" cols=\"4\" rowInit=\"200\" colInit=\"300\" rowSize=\"100\" colSize=\"100\" timelimit=\"30\"/>"
        "</MemoryGame></TAV>");
  }

  TestMemoryGame* pushGame(const char* phase) {
    TestMemoryGame* game = pushMiniGame<TestMemoryGame>("TestMemoryGame", phase);
    passSkipWait(game, 1);
    return game;
  }
  // Turns a pair and lets the look pass.
  void turnPair(TestMemoryGame* game, ManualClock& clock, std::pair<uint32_t, uint32_t> pair) {
    game->press(pair.first);
    game->press(pair.second);
    clock.advance(1501);
    frame(1);
  }
};

}  // namespace

TEST_F(MemoryGameTest, DealsTheGridOfTheLayoutInPairs) {
  TestMemoryGame* game = pushGame("four");
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->getCardCount(), 16u);
  std::map<int32_t, int> counts;
  for (uint32_t i = 0; i < 16; ++i) ++counts[game->getRules().card(i).value];
  // Three "CardTexture"s: two pictures and the back; eight pairs, four of each picture.
  EXPECT_EQ(counts, (std::map<int32_t, int>{{0, 8}, {1, 8}}));
  // Row-major, centred on the layout's positions; the back takes presses, the picture never.
  EXPECT_EQ(game->getCard(5).centre(), TavVector2D(400.0f, 300.0f));
  UILayer* layer = game->getUIManager()->getLayer(wide("GameLayer"));
  EXPECT_EQ(layer->findActor(wide("card_5_h")), game->getCard(5).m_pBack);
  EXPECT_FALSE(game->getCard(5).m_pFace->isEnabled());
  EXPECT_TRUE(game->getCard(5).m_pBack->isEnabled());
  EXPECT_NE(layer->findActor(wide("glint_0_2")), nullptr);
}

TEST_F(MemoryGameTest, AThirdPressAndAPressOnAFaceUpCardTurnNothing) {
  ManualClock clock(10000);
  TestMemoryGame* game = pushGame("four");
  ASSERT_NE(game, nullptr);
  game->press(0u);
  EXPECT_EQ(game->getRules().getFaceUpCount(), 1);
  EXPECT_FALSE(game->getCard(0).m_pBack->isEnabled());
  game->press(0u);  // face up: its back is disabled
  EXPECT_EQ(game->getRules().getFaceUpCount(), 1);
  game->press(1u);
  game->press(2u);  // a third card
  EXPECT_EQ(game->getRules().getFaceUpCount(), 2);
  EXPECT_EQ(game->getRules().getFlips(), 2);
  EXPECT_TRUE(game->getCard(2).m_pBack->isEnabled());
  EXPECT_EQ(std::count(game->sounds.begin(), game->sounds.end(), "Sound/click_Alt.ogg"), 2);
}

TEST_F(MemoryGameTest, ThePairStaysUpForTheLookThenMatchesScoreAsASeries) {
  ManualClock clock(10000);
  TestMemoryGame* game = pushGame("four");
  ASSERT_NE(game, nullptr);
  std::set<uint32_t> none;
  auto pair = game->findPair(true, none);
  game->press(pair.first);
  game->press(pair.second);
  clock.advance(1500);
  frame(1);
  EXPECT_EQ(game->getRules().getFaceUpCount(), 2) << "the look lasts 1500 ms";
  clock.advance(1);
  frame(1);
  EXPECT_EQ(game->getRules().getFaceUpCount(), 0);
  EXPECT_EQ(game->getPoints(), 100);
  EXPECT_FALSE(game->getCard(pair.first).m_pBack->isVisible());
  EXPECT_EQ(game->sounds.back(), "Sound/Object_Select_Success0.wav");
  turnPair(game, clock, game->findPair(true, none));
  EXPECT_EQ(game->getPoints(), 300);
  EXPECT_EQ(game->sounds.back(), "Sound/Object_Select_Success1.wav");
  turnPair(game, clock, game->findPair(true, none));
  EXPECT_EQ(game->getPoints(), 600);
  EXPECT_EQ(game->sounds.back(), "Sound/Object_Select_Success2.wav");
  // A mismatch: both turn back, a negative click, the series starts over.
  const auto wrong = game->findPair(false, none);
  turnPair(game, clock, wrong);
  EXPECT_TRUE(game->getCard(wrong.first).m_pBack->isEnabled());
  EXPECT_EQ(game->sounds.back().rfind("Sound/Click_Negative", 0), 0u) << game->sounds.back();
  EXPECT_EQ(game->getPoints(), 600);
  turnPair(game, clock, game->findPair(true, none));
  EXPECT_EQ(game->getPoints(), 700);
  EXPECT_EQ(game->sounds.back(), "Sound/Object_Select_Success0.wav");
}

TEST_F(MemoryGameTest, NewGlintsStartOnlyInTheSlotsTheCardsLeftAllow) {
  ManualClock clock(10000);
  TestMemoryGame* game = pushGame("four");
  ASSERT_NE(game, nullptr);
  // Play runs in steps of half a second: shorter than a sparkle's life (24 animation frames,
  // 0.8 s) and a slot's 3 to 4 s between tries, so every sparkle is seen in the step that starts
  // it; each step draws a frame in software, most of this test's time.
  constexpr int kStepsPerSecond = 2;
  constexpr uint32_t kStepMs = 1000 / kStepsPerSecond;
  // The slots that start a sparkle during some seconds of play (each tries every 3 to 4 s).
  auto slotsStarting = [&](int seconds) {
    std::set<int32_t> started;
    std::vector<int32_t> before(3, -1);
    for (int i = 0; i < seconds * kStepsPerSecond; ++i) {
      frame(kStepMs);
      for (int32_t s = 0; s < 3; ++s) {
        const int32_t card = game->getGlintCard(s);
        if (card >= 0 && card != before[static_cast<size_t>(s)]) started.insert(s);
        if (card >= 0) {
          EXPECT_FALSE(game->getRules().card(static_cast<uint32_t>(card)).removed);
        }
        before[static_cast<size_t>(s)] = card;
      }
    }
    return started;
  };
  EXPECT_EQ(slotsStarting(30), (std::set<int32_t>{0, 1, 2})) << "16 cards";
  turnPair(game, clock, game->latePair());
  turnPair(game, clock, game->latePair());
  ASSERT_EQ(game->getRules().getCardsLeft(), 12);
  EXPECT_EQ(slotsStarting(30), (std::set<int32_t>{0, 1, 2})) << "12 cards";
  turnPair(game, clock, game->latePair());
  ASSERT_EQ(game->getRules().getCardsLeft(), 10);
  frames(3 * kStepsPerSecond, kStepMs);  // sparkles started before run out
  EXPECT_EQ(slotsStarting(60), (std::set<int32_t>{0, 1})) << "10 cards";
  for (int i = 0; i < 3; ++i) turnPair(game, clock, game->latePair());
  ASSERT_EQ(game->getRules().getCardsLeft(), 4);
  frames(3 * kStepsPerSecond, kStepMs);
  // Slot 0, alone, starts at its first try (no other slot holds a card); 30 s give slots 1 and 2
  // some eight tries each, of which a slot the rule let start would take nearly every one.
  EXPECT_EQ(slotsStarting(30), (std::set<int32_t>{0})) << "4 cards";
}

TEST_F(MemoryGameTest, TimeUpPushesTheResultWithThePairsFound) {
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  ManualClock clock(10000);
  TestMemoryGame* game = pushGame("hard");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getTimeLimit(), 30.0);
  std::set<uint32_t> none;
  for (int i = 0; i < 3; ++i) turnPair(game, clock, game->findPair(true, none));
  ASSERT_EQ(game->getRules().getCardsLeft(), 10);
  frames(35, 1000);
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  // 6 of 16 cards matched.
  EXPECT_EQ(narrow(result->getBody()), "$Found 3 of 8");
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_time_is_up");
  EXPECT_EQ(narrow(result->getXmlPath()), "States/ResultScreenContinue.xml");
  EXPECT_EQ(profile()->getInt(wide("currentPoints")), 600);
  EXPECT_TRUE(profile()->getBool(wide("incrementNextAutoPlay")));
  GameState::setGlowHidden(false);
}

TEST_F(MemoryGameTest, AllPairsFoundPushesTheResultWithTurnsAndTime) {
  ManualClock clock(10000);
  TestMemoryGame* game = pushGame("four");
  ASSERT_NE(game, nullptr);
  // 70 seconds of play; three mismatches and eight matches: 22 cards turned.
  frames(62, 1000);
  std::set<uint32_t> none;
  for (int i = 0; i < 3; ++i) turnPair(game, clock, game->findPair(false, none));
  for (int i = 0; i < 8; ++i) {
    if (i == 7) frames(8, 1000);
    turnPair(game, clock, game->findPair(true, none));
  }
  EXPECT_EQ(game->getRules().getFlips(), 22);
  EXPECT_EQ(game->getRules().getCardsLeft(), -1);
  EXPECT_FLOAT_EQ(game->getResultDelay(), 1.5f);
  frames(4, 1000);
  auto* result = dynamic_cast<ResultScreen*>(sm()->getCurrentState());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(narrow(result->getBody()), "$8 pairs, 22 turned, 1:10");
  EXPECT_EQ(narrow(result->getTitle()), "resultheading_result");
  EXPECT_NE(std::find(game->sounds.begin(), game->sounds.end(), "Sound/Scene_Complete.wav"), game->sounds.end());
  GameState::setGlowHidden(false);
}

TEST_F(MemoryGameTest, AResultPauseOfZeroStillReachesTheResult) {
  m_data.write("States/MemoryGame.xml", [&] {
    writeGame("");
    std::string text = m_data.read("States/MemoryGame.xml");
    text.replace(text.find("value=\"1.5\""), 11, "value=\"0\"");
    return text;
  }());
  ResourceManager* resources = ResourceManager::getInstance();
  resources->unloadResource(wide("States/MemoryGame.xml"));
  resources->loadPackage(wide("States"), false, false);
  ManualClock clock(10000);
  TestMemoryGame* game = pushGame("two");
  ASSERT_NE(game, nullptr);
  std::set<uint32_t> none;
  turnPair(game, clock, game->findPair(true, none));
  turnPair(game, clock, game->findPair(true, none));
  frames(3);
  EXPECT_NE(dynamic_cast<ResultScreen*>(sm()->getCurrentState()), nullptr);
  GameState::setGlowHidden(false);
}

TEST_F(MemoryGameTest, AnOddGridIsRefusedWithALogLineAndDealsNothing) {
  LogCapture log;
  TestMemoryGame* game = pushGame("odd");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getCardCount(), 0u);
  EXPECT_TRUE(log.contains("not an even count of cards below 128"));
  frames(20, 1000);
  EXPECT_EQ(sm()->getCurrentState(), game);
}

// The name tables hold 64 "CardTexture" names of at most 127 characters: more is logged and
// refused, never written past a fixed table.
TEST_F(MemoryGameTest, TakesSixtyFourCardTexturesOfAtMost127CharactersAndLogsTheRest) {
  std::string textures;
  for (int i = 0; i < 66; ++i) textures += "<CardTexture sprite=\"MemoryMG/cards/face" + std::to_string(i % 2) + ".sprite\"/>";
  textures += "<CardTexture sprite=\"" + std::string(128, 'x') + "\"/>";
  m_data.write("States/MemoryGame.xml",
               "<TAV><UIManager id=\"MemoryGame\"><UILayer id=\"GameLayer\">"
               "<UIActor id=\"glint_0\" class=\"UIActorButton\"/><UIActor id=\"glint_1\" class=\"UIActorButton\"/>"
               "</UILayer><UILayer id=\"MainLayer\"/></UIManager><MemoryGame>" + textures +
               "<FrameTexture sprite=\"MemoryMG/cards/frame.sprite\"/><ShadowTexture sprite=\"MemoryMG/cards/shadow.sprite\"/>"
               "<MemoryLayout rows=\"2\" cols=\"2\" rowInit=\"200\" colInit=\"300\" rowSize=\"100\" colSize=\"100\"/>"
               "</MemoryGame></TAV>");
  ResourceManager* resources = ResourceManager::getInstance();
  resources->unloadResource(wide("States/MemoryGame.xml"));
  resources->loadPackage(wide("States"), false, false);
  LogCapture log;
  TestMemoryGame* game = pushGame("any");
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(log.contains("MemoryGame: Layout holds more than 64 names"));
  EXPECT_TRUE(log.contains("is longer than 127 characters"));
  // 64 names: 63 pictures and the back (the 64th name, a picture sprite here).
  EXPECT_EQ(game->getCardCount(), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_LT(game->getRules().card(i).value, 63);
}
