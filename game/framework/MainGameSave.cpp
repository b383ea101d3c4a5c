// MainGame: the pause, the game saved into the profile before it, and its restore when the
// scene starts again.
//
// The saved game lives in the current profile's "data" under the scene's id followed by:
//   ".savedGame"   true while a saved game waits (false once it is discarded or the scene ends)
//   ".timeLeft"    time left, whole milliseconds to the nearest one
//   ".iPts"        the score
//   ".saved"       comma-separated ids of the scene actors found
//   ".itemsFound"  comma-separated names of the completed list entries
// and ".seed", written when the list is built, which rebuilds the same list. The game-wide value
// "nosave" (any text) turns saving off; the pause screen still shows. The pause screen tells
// whether the save worked through the game-wide value "saveResult" (a string-table key); a failed
// save is told there only, never also in the profile store's notice box.
// Leaving the game while the scene is in play saves it the same way, once: a game the pause
// already saved is not written again.
#include <climits>
#include <cmath>

#include "engine/core/object/Assert.h"
#include "engine/ui/UILayer.h"
#include "game/framework/GameManager.h"
#include "game/framework/MainGame.h"
#include "game/framework/ProfileManager.h"

namespace {

// The game-wide value the pause screen shows, and its texts.
const char* const kSaveResultValue = "saveResult";
const char* const kSavedText = "pause_saved";
const char* const kNotSavedText = "pause_not_saved";

TavWString key(const TavWString& sceneId, const char* suffix) { return sceneId + TavWString(suffix); }

// Calls found for each comma-separated part of list, in order.
template <typename Found>
void forEachListed(const TavWString& list, Found found) {
  const int32_t length = static_cast<int32_t>(list.length());
  int32_t start = 0;
  while (start < length) {
    int32_t comma = list.find(TavWString(","), start);
    if (comma < 0) comma = length;
    if (comma > start) found(list.substring(start, comma));
    start = comma + 1;
  }
}

}  // namespace

// The record

int32_t MainGame::toWholeMilliseconds(double seconds) {
  const double ms = std::floor(seconds * 1000.0 + 0.5);
  if (!(ms > static_cast<double>(INT32_MIN))) return INT32_MIN;
  if (ms >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(ms);
}

void MainGame::writeSavedGame(ProfileManager& profile, const TavWString& sceneId, const SavedGame& game) {
  profile.setBool(key(sceneId, ".savedGame"), true);
  profile.setInt(key(sceneId, ".timeLeft"), game.timeLeftMs);
  profile.setInt(key(sceneId, ".iPts"), game.score);
  profile.setString(key(sceneId, ".saved"), game.foundActorIds);
  profile.setString(key(sceneId, ".itemsFound"), game.itemsFound);
}

bool MainGame::readSavedGame(ProfileManager& profile, const TavWString& sceneId, SavedGame& game) {
  game.timeLeftMs = profile.getInt(key(sceneId, ".timeLeft"));
  game.score = profile.getInt(key(sceneId, ".iPts"));
  game.foundActorIds = profile.getString(key(sceneId, ".saved"));
  game.itemsFound = profile.getString(key(sceneId, ".itemsFound"));
  return profile.getBool(key(sceneId, ".savedGame"));
}

void MainGame::clearSavedGame(ProfileManager& profile, const TavWString& sceneId) {
  profile.setBool(key(sceneId, ".savedGame"), false);
  profile.removeKey(key(sceneId, ".timeLeft"));
  profile.removeKey(key(sceneId, ".iPts"));
  profile.removeKey(key(sceneId, ".saved"));
  profile.removeKey(key(sceneId, ".itemsFound"));
}

// Pause and resume

MainGame::SaveOutcome MainGame::saveGameInProgress() {
  GameManager* manager = GameManager::getInstance();
  if (!manager->getValue(TavWString("nosave")).isEmptyString()) return SaveOutcome::kSavingOff;
  SavedGame game;
  game.timeLeftMs = toWholeMilliseconds(m_fTimeLeft);
  game.score = m_iScore;
  game.foundActorIds = m_foundActorIds;
  game.itemsFound = m_itemsFound;
  writeSavedGame(*m_pProfileManager, m_sceneId, game);
  // The pause screen tells a failure in its own words (and a leave only notes it): no notice box.
  return m_pProfileManager->save(ProfileManager::SaveTelling::kCaller) ? SaveOutcome::kSaved : SaveOutcome::kFailed;
}

void MainGame::pauseAndSave() {
  // A second request while the pause screen is on its way is ignored.
  if (m_bPausing) return;
  m_bPausing = true;
  GameManager* manager = GameManager::getInstance();
  const SaveOutcome outcome = saveGameInProgress();
  // The pause screen says the game is saved only when it is.
  TavWString shown("$");  // saving is off: nothing said
  if (outcome == SaveOutcome::kSaved) shown = TavWString(kSavedText);
  if (outcome == SaveOutcome::kFailed) shown = TavWString(kNotSavedText);
  manager->setValue(TavWString(kSaveResultValue), shown);
  manager->showScreen(TavWString(kPauseStatePath), TavWString(GameManager::kBelowCurrent));
  setGlowHidden(true);
  setOverlayFade(1.0f, kOverlaySpeed);
}

void MainGame::discardSavedGame() {
  clearSavedGame(*m_pProfileManager, m_sceneId);
  setGlowHidden(false);
  setOverlayFade(0.0f, kOverlaySpeed);
  m_bPausing = false;
}

void MainGame::leaveApplication() {
  GameState::leaveApplication();
  // The pause saved the game already, and a scene not in play has nothing to keep.
  if (m_bPausing || !isInPlay() || !GameManager::peekInstance()) return;
  saveGameInProgress();
}

void MainGame::pauseCallback(void* scene) {
  if (scene) static_cast<MainGame*>(scene)->pauseAndSave();
}

// Restore

void MainGame::restoreSavedGame() {
  m_bHasSavedGame = false;
  SavedGame game;
  readSavedGame(*m_pProfileManager, m_sceneId, game);
  m_foundActorIds = game.foundActorIds;
  if (UILayer* layer = gameLayer()) {
    // An id whose actor the scene no longer has is skipped.
    forEachListed(game.foundActorIds, [&](const TavWString& id) {
      if (UIActor* actor = layer->findActor(id)) onItemFound(actor, true);
    });
  }
  m_iScore = game.score;
  m_itemsFound = game.itemsFound;
  showScore(m_iScore);
  m_fTimeLeft = game.timeLeftMs / 1000.0;
}
