#pragma once
// The card-matching mini-game. A grid of face-down cards holds pairs of pictures; the player
// turns two, and after the look (MemoryRules::kLookMilliseconds) they turn back, or, when they
// match, leave the board with an effect and score: more for every match in an unbroken series.
// Sparkles (three glint slots) pass over random cards while the game runs. The game ends when
// every pair is matched (after the result pause) or the time runs out (at once), and pushes the
// result screen.
//
// Layout: the element "MemoryGame" of "States/MemoryGame.xml":
//   "timelimit"                       hard difficulty's limit when the layout has none
//   "Variable" name/value             "CardMatchPairAmount": the points of one match
//   "CardTexture" "sprite"            the pictures in order, and last the card back (2 to 64
//                                     names of at most 127 characters)
//   "FrameTexture", "ShadowTexture"   the sprites of every card's frame and shadow
//   "MemoryLayout"                    one per phase ("phase"; the first whose phase is the
//                                     game-wide value "phase", else the first): "rows", "cols"
//                                     (an even count below 128), "rowInit", "colInit" (the top-left
//                                     card's y and x), "rowSize", "colSize", "timelimit"
// The game layer holds "glint_0" and "glint_1" (the first glint slot; the others are copies)
// and may hold the effects "foundit0" and "foundit1", shown where a pair is matched.
// A layout the game cannot play (no frame, shadow or pictures, a bad grid, no glints) is logged
// and the grid stays empty; the skip and menu buttons still leave the game.
//
// Cards are buttons of the game layer with ids "card_N_v" (frame), "card_N_s" (shadow),
// "card_N" (picture) and "card_N_h" (back, the one the player presses), N the grid index. Each
// turns about its middle (40, 40), which the engine draws at the UI position: the layout's
// positions are the cards' middles, and the glints and found-it effects are centred there.
#include <cstdint>

#include "engine/core/math/Vector2D.h"
#include "game/framework/MiniGame.h"
#include "game/minigames/MemoryRules.h"

class UIActorButton;
class UILayer;

class MemoryGame : public MiniGame {
public:
  static constexpr const char* kStatePath = "States/MemoryGame.xml";

  // The four buttons of one card.
  struct Card {
    UIActorButton* m_pShadow = nullptr;
    UIActorButton* m_pFrame = nullptr;
    UIActorButton* m_pFace = nullptr;
    UIActorButton* m_pBack = nullptr;

    // Creates the buttons at (x, y) under the ids of grid index, below the layer's "glint_0".
    void init(UILayer* layer, UIManager* ui, const TavWString& frame, const TavWString& shadow,
              const TavWString& back, const TavWString& picture, int32_t index, float x, float y);
    void flipUp(UIManager* ui);
    void flipDown(UIManager* ui);
    void remove(UIManager* ui);
    bool hitTest(float x, float y) const;
    TavVector2D centre() const;
  };

  MemoryGame();
  ~MemoryGame() override;

  const char* getClassName() const override { return "MemoryGame"; }
  void load() override;
  void initState() override;
  void initFromXML(const TavWString& path) override;
  void addLayers() override;
  void onStylusDown(StylusEvent event) override;
  void update(float seconds) override;

  const MemoryRules& getRules() const { return m_rules; }
  int32_t getRows() const { return m_iRows; }
  int32_t getCols() const { return m_iCols; }
  const Card& getCard(uint32_t index) const { return m_cards[index]; }
  uint32_t getCardCount() const { return m_cards.size(); }
  // The card a glint slot sparkles on, or -1.
  int32_t getGlintCard(int32_t slot) const { return m_glintCard[slot]; }
  float getGlintTimer(int32_t slot) const { return m_fGlintTimer[slot]; }
  bool isPlayable() const { return m_bPlayable; }

protected:
  // Sounds go through the feedback path (tests record them).
  void playSound(const TavWString& name) { playFeedbackSound(name); }

private:
  bool readLayout(const TavWString& path);
  void setUpGlints(UILayer* layer);
  void updateGlints(float seconds);
  void judgePair();
  void showFoundEffect(const char* id, const TavVector2D& at);
  void pushResult();

  MemoryRules m_rules;
  TavArray<Card> m_cards;
  int32_t m_iRows, m_iCols, m_iRowInit, m_iColInit, m_iRowSize, m_iColSize;
  LayoutNameTable m_cardSprites;
  TavWString m_frameSprite;
  TavWString m_shadowSprite;
  float m_fPairPoints;
  bool m_bPlayable;
  UIActorButton* m_glints[memory::kGlintSlots][2];
  int32_t m_glintCard[memory::kGlintSlots];
  float m_fGlintTimer[memory::kGlintSlots];
};
