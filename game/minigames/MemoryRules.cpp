/*
 * Keeps the state of a pairs game as plain numbers, with the time handed in by the caller. The
 * dealt values go to start(), turn() opens up to two cards and stamps the second, and judge() may
 * be polled until the look is over, when it closes the pair and updates the series. The picks, the
 * face-up count and the cards' flags change together, so they must agree after each call.
 */
#include "game/minigames/MemoryRules.h"

#include <cmath>

#include "engine/core/math/Random.h"

namespace memory {

void dealValues(uint32_t n, int32_t pictures, TavRandom& random, TavArray<int32_t>& out) {
  out.clear();
  out.setSize(n);
  int32_t value = 0;
  for (uint32_t i = 0; i < n; ++i) {
    out[i] = value;
    if (i % 2 == 1) {
      ++value;
      if (value >= pictures) value = 0;
    }
  }
  // Without this return n - 1 would wrap round to the largest 32-bit value.
  if (n == 0) return;
  for (int32_t pass = 0; pass < 5; ++pass) {
    for (uint32_t s = 0; s < n; ++s) {
      const uint32_t j = static_cast<uint32_t>(random.range(0.0f, static_cast<float>(n - 1)));
      out.swap(s, j < n ? j : n - 1);
    }
  }
}

bool glintSlotMayStart(int32_t slot, int32_t cardsLeft) {
  return cardsLeft >= 12 || (cardsLeft >= 6 && slot <= 1) || slot == 0;
}

}  // namespace memory

void MemoryRules::start(const TavArray<int32_t>& values, float pairPoints) {
  m_cards.clear();
  for (uint32_t i = 0; i < values.size(); ++i) {
    Card card;
    card.value = values[i];
    m_cards.add(card);
  }
  m_iPick[0] = m_iPick[1] = -1;
  m_iFaceUpCount = 0;
  m_uSecondFlipTime = 0;
  m_iCardsLeft = static_cast<int32_t>(values.size());
  m_iFlips = 0;
  m_iPoints = 0;
  m_iComboCount = 0;
  m_fMultiplier = 1.0f;
  m_fPairPoints = pairPoints;
}

bool MemoryRules::canTurn(uint32_t index) const {
  if (index >= m_cards.size()) return false;
  const Card& card = m_cards[index];
  return !card.removed && !card.faceUp && m_iFaceUpCount < 2;
}

bool MemoryRules::turn(uint32_t index, uint32_t nowMs) {
  if (!canTurn(index)) return false;
  m_iPick[m_iFaceUpCount] = static_cast<int32_t>(index);
  m_cards[index].faceUp = true;
  ++m_iFaceUpCount;
  ++m_iFlips;
  if (m_iFaceUpCount >= 2) m_uSecondFlipTime = nowMs;
  return true;
}

MemoryRules::Result MemoryRules::judge(uint32_t nowMs) {
  Result result;
  if (m_iFaceUpCount != 2 || m_iPick[0] < 0 || m_iPick[1] < 0) return result;
  // The unsigned difference survives a wrap of the clock: a second flip at 4294967000 and a now of
  // 500 give 796 ms, so the look goes on.
  if (nowMs - m_uSecondFlipTime <= memory::kLookMilliseconds) return result;
  for (uint32_t i = 0; i < m_cards.size(); ++i) {
    if (!m_cards[i].faceUp) continue;
    m_cards[i].faceUp = false;
    --m_iFaceUpCount;
    result.turnedDown.add(static_cast<int32_t>(i));
  }
  result.first = m_iPick[0];
  result.second = m_iPick[1];
  Card& a = m_cards[static_cast<uint32_t>(result.first)];
  Card& b = m_cards[static_cast<uint32_t>(result.second)];
  if (a.value == b.value) {
    result.judgement = Judgement::kMatch;
    a.removed = b.removed = true;
    result.soundIndex = m_iComboCount < memory::kMaxSoundIndex ? m_iComboCount : memory::kMaxSoundIndex;
    ++m_iComboCount;
    // With 12.5 points a pair, three matches in a row score 12, 25 and 37; the fraction is dropped
    // for each match.
    result.points = static_cast<int32_t>(std::floor(m_fPairPoints * m_fMultiplier));
    m_iPoints += result.points;
    m_fMultiplier += 1.0f;
    m_iCardsLeft -= 2;
  } else {
    result.judgement = Judgement::kMismatch;
    m_iComboCount = 0;
    m_fMultiplier = 1.0f;
  }
  m_iPick[0] = m_iPick[1] = -1;
  return result;
}

bool MemoryRules::finishIfCleared() {
  // The count of 0 is replaced by -1, so a second call returns false and the end is reported once.
  if (m_iCardsLeft != 0) return false;
  m_iCardsLeft = -1;
  return true;
}
