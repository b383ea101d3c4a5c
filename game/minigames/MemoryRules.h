#pragma once
// The memory game's rules without their drawing: dealing the pictures, turning cards, judging a
// pair after the look, the series scoring and which glint slots may start. MemoryGame mirrors
// the cards onto its buttons.
//
// A pair: the first card turned is pick 0, the second pick 1; with two cards up further presses
// are ignored; kLookMilliseconds after the second card (unsigned difference of the millisecond
// clock) the pair is judged: every face-up card turns back, and a match leaves the board. A
// match scores floor(pairPoints x multiplier) and plays the success sound of the series index
// (capped at kMaxSoundIndex); the multiplier then grows by 1. A mismatch ends the series.
#include <cstdint>

#include "engine/core/containers/Array.h"

class TavRandom;

namespace memory {

constexpr uint32_t kMaxCards = 127;        // a layout has fewer than 128 cards
constexpr uint32_t kMaxCardSprites = 64;   // pictures and the back
constexpr uint32_t kMaxSpriteName = 127;   // characters of a sprite name
constexpr uint32_t kLookMilliseconds = 1500;
constexpr int32_t kMaxSoundIndex = 5;
constexpr int32_t kGlintSlots = 3;

// n values dealt pairwise over pictures (0, 0, 1, 1, ..., back to 0 after pictures - 1), then
// shuffled in five passes of exchanges with random positions from the generator.
void dealValues(uint32_t n, int32_t pictures, TavRandom& random, TavArray<int32_t>& out);

// Whether glint slot may start a new sparkle with cardsLeft cards in play: every slot from 12
// cards, slots 0 and 1 from 6, slot 0 always.
bool glintSlotMayStart(int32_t slot, int32_t cardsLeft);

}  // namespace memory

class MemoryRules {
public:
  enum class Judgement { kNone, kMatch, kMismatch };

  struct Card {
    int32_t value = -1;
    bool faceUp = false;
    bool removed = false;
  };

  // The cards, in grid order, with their values; pairPoints is the points of one match.
  void start(const TavArray<int32_t>& values, float pairPoints);

  uint32_t count() const { return m_cards.size(); }
  const Card& card(uint32_t index) const { return m_cards[index]; }
  int32_t getFaceUpCount() const { return m_iFaceUpCount; }
  int32_t getPick(uint32_t which) const { return m_iPick[which]; }
  int32_t getCardsLeft() const { return m_iCardsLeft; }
  int32_t getFlips() const { return m_iFlips; }
  int32_t getPoints() const { return m_iPoints; }
  int32_t getComboCount() const { return m_iComboCount; }
  float getMultiplier() const { return m_fMultiplier; }

  // Whether the card may be turned now (in play, face down, fewer than two up).
  bool canTurn(uint32_t index) const;
  // Turns the card up at the clock's now; false (nothing changes) when it may not be turned.
  bool turn(uint32_t index, uint32_t nowMs);

  struct Result {
    Judgement judgement = Judgement::kNone;
    int32_t first = -1, second = -1;  // the pair
    int32_t soundIndex = 0;           // success sound of a match
    int32_t points = 0;               // points of a match
    TavArray<int32_t> turnedDown;     // cards turned back
  };
  // Judges the pair once the look is over; kNone while it lasts or without a pair.
  Result judge(uint32_t nowMs);
  // Ends the game's card count (-1) once every pair is matched; whether it did.
  bool finishIfCleared();

private:
  TavArray<Card> m_cards;
  int32_t m_iPick[2] = {-1, -1};
  int32_t m_iFaceUpCount = 0;
  uint32_t m_uSecondFlipTime = 0;
  int32_t m_iCardsLeft = -1;
  int32_t m_iFlips = 0;
  int32_t m_iPoints = 0;
  int32_t m_iComboCount = 0;
  float m_fMultiplier = 1.0f;
  float m_fPairPoints = 0.0f;
};
