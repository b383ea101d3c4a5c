// The mini-games whose play needs a picture, each pushed on the sample data (its own state XML,
// packages and phase as the game flow plays it) with one such picture cut in half: the jigsaw's
// picture and its mask, a memory card's face, the tiles, a spot-the-difference object. None ends
// the game with the screen-failure box (the decoder's ERROR line names the picture), and none is
// a dead end: what the damage leaves of the play is checked (the jigsaw has no pieces; the memory
// cards, the tiles and the differences are all laid out, the damaged ones drawn without their
// picture), and the skip button, once its wait is over, leaves every one of them for the screen
// below, as the player's click on it does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/files/ResourceManager.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/ScreenDataFailure.h"
#include "game/minigames/DifferenceGame.h"
#include "game/minigames/MemoryGame.h"
#include "game/minigames/PuzzleGame.h"
#include "game/minigames/ThoughtLiberationGame.h"
#include "tests/game/minigames/MiniGameTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

template <class G>
void registerAs(const char* name) {
  if (!FactoryManager::getInstance()->isRegistered(hashString(name))) new ClassFactoryInstance<G>(hashString(name));
}

PCInputEvent stylus(int32_t type, const TavVector2D& at) {
  PCInputEvent event;
  event.setType(type);
  event.setCode(kButtonLeft);
  event.setPosition(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y));
  return event;
}

// Taps the game's skip button in its middle as the player's click reaches it (through the
// screen's UI); false when the game shows no enabled skip button.
bool tapSkip(GameState* game) {
  UILayer* hud = game->getUIManager() ? game->getUIManager()->getLayer(wide("MinigameHudLayer")) : nullptr;
  UIActor* skip = hud ? hud->findActor(wide("SKIP_BTN")) : nullptr;
  if (!skip || !skip->isEnabled() || !skip->isVisible()) return false;
  const TavVector2D at = skip->getUIPosition();
  game->getUIManager()->onInputEvent(stylus(PCInputEvent::StylusDown, at));
  game->getUIManager()->onInputEvent(stylus(PCInputEvent::StylusUp, at));
  return true;
}

class DamagedPictureTest : public MiniGameFixture {
protected:
  void SetUp() override {
    setUpWindowAndGame<PuzzleGame>("DamagedPuzzleGame");
    registerAs<MemoryGame>("DamagedMemoryGame");
    registerAs<ThoughtLiberationGame>("DamagedThoughtGame");
    registerAs<DifferenceGame>("DamagedDifferenceGame");
    // The sample data, as a player's copy of it holds it (its archive's files lie beside it too).
    const std::filesystem::path from = std::string(TAV_SOURCE_DIR) + "/data";
    std::filesystem::copy(from, m_data.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(m_data.path() + "/default.efs");
    writeState("menu", plainScreenLayers());
    clearScreenDataFailure();
  }
  void TearDown() override {
    clearScreenDataFailure();
    MiniGameFixture::TearDown();
  }
};

}  // namespace

TEST_F(DamagedPictureTest, EveryMiniGameWithADamagedPictureCanStillBeLeftAndNoneIsADeadEnd) {
  struct Case {
    const char* what;
    const char* className;
    const char* phase;
    const char* picture;                          // the damaged picture
    std::function<std::string(GameState*)> play;  // what is left of the play
    const char* left;                             // what the play holds
  } cases[] = {
      {"the jigsaw's picture", "DamagedPuzzleGame", "lighthouse", "PuzzleMG_levels/lighthouse/picture.png",
       [](GameState* s) { return "pieces " + std::to_string(dynamic_cast<PuzzleGame*>(s)->getPieceCount()); },
       "pieces 0"},
      {"the jigsaw's mask", "DamagedPuzzleGame", "lighthouse", "PuzzleMG_levels/lighthouse/mask.png",
       [](GameState* s) { return "pieces " + std::to_string(dynamic_cast<PuzzleGame*>(s)->getPieceCount()); },
       "pieces 0"},
      {"a memory card's face", "DamagedMemoryGame", "shells", "MemoryMG/cards/face0.png",
       [](GameState* s) {
         const MemoryGame* game = dynamic_cast<MemoryGame*>(s);
         return std::string(game->isPlayable() ? "playable, " : "not playable, ") + std::to_string(game->getCardCount()) +
                " cards of " + std::to_string(game->getRows() * game->getCols());
       },
       "playable, 16 cards of 16"},
      {"the tiles", "DamagedThoughtGame", "gears", "ThoughtMG/tiles.png",
       [](GameState* s) {
         const TileBoard& board = dynamic_cast<ThoughtLiberationGame*>(s)->getBoard();
         int inPlay = 0;
         for (int32_t r = 0; r < board.getRows(); ++r) {
           for (int32_t c = 0; c < board.getCols(); ++c) inPlay += board.isInPlay(r, c) ? 1 : 0;
         }
         return std::to_string(inPlay) + " tiles of " + std::to_string(board.getRows() * board.getCols());
       },
       "30 tiles of 30"},
      {"a difference's object", "DamagedDifferenceGame", "teacup",
       "SceneEditor/Environments/level_RooftopGreenhouse/gull.png",
       [](GameState* s) {
         const DifferenceGame* game = dynamic_cast<DifferenceGame*>(s);
         return std::to_string(game->getDifferencesLeft()) + " of " + std::to_string(game->getDifferencesTotal()) +
                " differences left";
       },
       "8 of 8 differences left"},
  };
  startOnMenu("Common");
  State* menu = sm()->getCurrentState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string whole = m_data.read(c.picture);
    ASSERT_GT(whole.size(), 100u);
    m_data.write(c.picture, whole.substr(0, whole.size() / 2));
    ResourceManager::getInstance()->unloadResource(wide(c.picture));
    LogCapture log;
    gm()->setValue(wide("phase"), wide(c.phase));
    GameState* game = dynamic_cast<GameState*>(gm()->pushState(hashString(c.className), wide("belowstate"), TavWString()));
    ASSERT_NE(game, nullptr);
    frames(3);
    ASSERT_EQ(sm()->getCurrentState(), game) << log.debugger();
    EXPECT_FALSE(wasScreenDataFailureReported()) << log.debugger();
    EXPECT_NE(log.debugger().find(std::string("ERROR: Picture \"") + c.picture + "\" refused"), std::string::npos)
        << log.debugger();
    EXPECT_EQ(c.play(game), c.left);
    // The skip wait: its frames, then its seconds.
    passSkipWait(dynamic_cast<MiniGame*>(game), 100);
    for (int i = 0; i < 120; ++i) frame(100);
    ASSERT_EQ(sm()->getCurrentState(), game);
    EXPECT_TRUE(tapSkip(game)) << "no enabled skip button";
    frames(3);
    EXPECT_EQ(sm()->getCurrentState(), menu) << "the skip did not leave the game";
    EXPECT_FALSE(wasScreenDataFailureReported()) << log.debugger();
    m_data.write(c.picture, whole);
    ResourceManager::getInstance()->unloadResource(wide(c.picture));
  }
}
