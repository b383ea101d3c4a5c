// The memory game's rules: dealing pairs, turning at most two cards, the 1500 ms look, series
// scoring with its sounds, and which glint slots may start.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/minigames/MemoryRules.h"

namespace {

// Pairs take the pictures in turn, so with two pictures pair 0 gets picture 0, pair 1 gets picture
// 1, pair 2 gets picture 0 again, and so on.
TEST(MemoryDeal, DealsPicturesPairwiseInTurnThenShuffles) {
  TavRandom random(3);
  TavArray<int32_t> values;
  // A 4 x 4 grid with two pictures: eight pairs, four of each.
  memory::dealValues(16, 2, random, values);
  ASSERT_EQ(values.size(), 16u);
  std::map<int32_t, int> counts;
  for (uint32_t i = 0; i < values.size(); ++i) ++counts[values[i]];
  EXPECT_EQ(counts, (std::map<int32_t, int>{{0, 8}, {1, 8}}));
  // Shuffled: not the dealt order.
  std::vector<int32_t> dealt{0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  std::vector<int32_t> got(values.data(), values.data() + values.size());
  // A shuffle may by chance give back the dealt order, so this check rests on the fixed seed 3. A
  // change in how dealValues draws its numbers also changes the order tested here.
  EXPECT_NE(got, dealt);
  // More pictures than pairs: each used once.
  memory::dealValues(6, 8, random, values);
  // The tallies of the first deal must go, while values is left as it was: the second deal has to
  // replace the 16 old cards, or the counts below would not add up to six.
  counts.clear();
  for (uint32_t i = 0; i < values.size(); ++i) ++counts[values[i]];
  EXPECT_EQ(counts, (std::map<int32_t, int>{{0, 2}, {1, 2}, {2, 2}}));
}

class MemoryRulesTest : public ::testing::Test {
protected:
  // One test also calls this by hand to begin afresh, so start must clear the turned cards of the
  // round before. The clock in now is not reset.
  void SetUp() override {
    // Cards 0-1, 2-3, 4-5, 6-7 are pairs.
    TavArray<int32_t> values;
    for (int32_t v : {0, 0, 1, 1, 2, 2, 3, 3}) values.add(v);
    rules.start(values, 100.0f);
  }
  MemoryRules::Result pair(uint32_t a, uint32_t b) {
    EXPECT_TRUE(rules.turn(a, now));
    EXPECT_TRUE(rules.turn(b, now));
    now += 1501;
    return rules.judge(now);
  }
  MemoryRules rules;
  uint32_t now = 5000;
};

// Four turns are tried and two are accepted. The refused ones must leave no trace, so the face-up
// count and the flips stay at 2 and the picks hold cards 0 and 2 in the order they were turned.
TEST_F(MemoryRulesTest, AThirdCardAndAFaceUpCardAreNotTurned) {
  EXPECT_TRUE(rules.turn(0, now));
  EXPECT_FALSE(rules.turn(0, now)) << "a face-up card";
  EXPECT_TRUE(rules.turn(2, now));
  EXPECT_FALSE(rules.turn(4, now)) << "a third card";
  EXPECT_EQ(rules.getFaceUpCount(), 2);
  EXPECT_EQ(rules.getFlips(), 2);
  EXPECT_EQ(rules.getPick(0), 0);
  EXPECT_EQ(rules.getPick(1), 2);
}

TEST_F(MemoryRulesTest, ThePairStaysUp1500Milliseconds) {
  for (bool match : {false, true}) {
    SetUp();
    ASSERT_TRUE(rules.turn(0, now));
    // Card 1 has the same value as card 0, while card 2 begins the next pair, so the flag chooses
    // between a match and a mismatch.
    ASSERT_TRUE(rules.turn(match ? 1 : 2, now));
    // The limit is exclusive: at exactly 1500 ms nothing is judged and the cards stay up, and one
    // millisecond later the pair is judged.
    EXPECT_EQ(rules.judge(now + 1500).judgement, MemoryRules::Judgement::kNone);
    EXPECT_TRUE(rules.card(0).faceUp);
    const MemoryRules::Result result = rules.judge(now + 1501);
    EXPECT_EQ(result.judgement, match ? MemoryRules::Judgement::kMatch : MemoryRules::Judgement::kMismatch);
    EXPECT_FALSE(rules.card(0).faceUp);
    EXPECT_EQ(result.turnedDown.size(), 2u);
    EXPECT_EQ(rules.getFaceUpCount(), 0);
  }
  // The clock wrapping between the two cards' turn and the judgement.
  SetUp();
  // In unsigned 32-bit arithmetic the first judgement comes 0x200 = 512 ms after the turn and the
  // second 0x700 = 1792 ms after it, although both clock values are smaller than the turn's.
  ASSERT_TRUE(rules.turn(0, 0xFFFFFF00u));
  ASSERT_TRUE(rules.turn(1, 0xFFFFFF00u));
  EXPECT_EQ(rules.judge(0x00000100u).judgement, MemoryRules::Judgement::kNone);
  EXPECT_EQ(rules.judge(0x00000600u).judgement, MemoryRules::Judgement::kMatch);
}

TEST(MemoryRulesScoring, MatchesInARowScoreMoreAndAMismatchStartsOver) {
  MemoryRules rules;
  TavArray<int32_t> values;
  for (int32_t v : {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}) values.add(v);
  rules.start(values, 100.0f);
  uint32_t now = 1000;
  // Each row is one pair, played in order on the same rules object. With a base of 100 the nth
  // match in a row gives n times 100, so three matches make 100 + 200 + 300 = 600. The mismatch
  // adds nothing and resets the run, so the next match gives 100 again.
  struct Step {
    uint32_t a, b;
    MemoryRules::Judgement judgement;
    int32_t points;  // of this pair
    int32_t sound;   // success sound index of a match
    int32_t total;
  } steps[] = {{0, 1, MemoryRules::Judgement::kMatch, 100, 0, 100},
               {2, 3, MemoryRules::Judgement::kMatch, 200, 1, 300},
               {4, 5, MemoryRules::Judgement::kMatch, 300, 2, 600},
               {6, 8, MemoryRules::Judgement::kMismatch, 0, 0, 600},
               {6, 7, MemoryRules::Judgement::kMatch, 100, 0, 700}};
  for (const Step& step : steps) {
    ASSERT_TRUE(rules.turn(step.a, now));
    ASSERT_TRUE(rules.turn(step.b, now));
    now += 1501;
    const MemoryRules::Result result = rules.judge(now);
    EXPECT_EQ(result.judgement, step.judgement) << step.a << "-" << step.b;
    EXPECT_EQ(result.points, step.points) << step.a << "-" << step.b;
    if (step.judgement == MemoryRules::Judgement::kMatch) {
      EXPECT_EQ(result.soundIndex, step.sound);
    }
    EXPECT_EQ(rules.getPoints(), step.total);
  }
  EXPECT_EQ(rules.getCardsLeft(), 2);
  EXPECT_FALSE(rules.turn(0, now)) << "a matched card";
  // Five steps of two cards make ten flips. The refused turn of card 0 just above is not counted.
  EXPECT_EQ(rules.getFlips(), 10);
  // The last pair ends the game's card count.
  ASSERT_TRUE(rules.turn(8, now));
  ASSERT_TRUE(rules.turn(9, now));
  // Both last cards are turned but not judged yet, so the game is not cleared. The judgement has
  // to come first, and finishing then moves the count of cards left to -1 instead of leaving it at
  // 0.
  EXPECT_FALSE(rules.finishIfCleared());
  rules.judge(now + 1501);
  EXPECT_TRUE(rules.finishIfCleared());
  EXPECT_EQ(rules.getCardsLeft(), -1);
}

TEST(MemoryRulesScoring, TheSoundIndexStopsAtFive) {
  MemoryRules rules;
  TavArray<int32_t> values;
  for (int32_t v = 0; v < 8; ++v) {
    values.add(v);
    values.add(v);
  }
  rules.start(values, 10.0f);
  std::vector<int32_t> sounds;
  for (uint32_t p = 0; p < 8; ++p) {
    // Every round turns at 0 and is judged at 2000, so the look must be timed from the pair's own
    // turn and not from the judgement before.
    ASSERT_TRUE(rules.turn(2 * p, 0));
    ASSERT_TRUE(rules.turn(2 * p + 1, 0));
    sounds.push_back(rules.judge(2000).soundIndex);
  }
  EXPECT_EQ(sounds, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 5, 5}));
}

TEST(MemoryGlints, SlotsStartByCardsLeft) {
  // 12 or more: every slot; 10: slots 0 and 1; 4: slot 0 only.
  for (int32_t left : {16, 12}) {
    for (int32_t slot = 0; slot < 3; ++slot) EXPECT_TRUE(memory::glintSlotMayStart(slot, left)) << left;
  }
  EXPECT_TRUE(memory::glintSlotMayStart(0, 10));
  EXPECT_TRUE(memory::glintSlotMayStart(1, 10));
  EXPECT_FALSE(memory::glintSlotMayStart(2, 10));
  EXPECT_TRUE(memory::glintSlotMayStart(0, 4));
  EXPECT_FALSE(memory::glintSlotMayStart(1, 4));
  EXPECT_FALSE(memory::glintSlotMayStart(2, 4));
}

}  // namespace
