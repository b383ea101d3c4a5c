// MainGame: the frame update through its phases, the clock, scoring with combo bonuses, the
// rolling score, the click-spam guard and its penalty, the UI events and the result screen.
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/object/TavObject.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/MainGame.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/MainGameMenu.h"
#include "game/frontend/ResultScreen.h"

namespace {

// Shared by every scene of the process.
int32_t g_waitFrames = 0;
// Set once the ticker sound has been started, so playStep starts it a single time per round;
// kPhaseSetClock and endScene clear it for the next one.
bool g_tenSecondWarning = false;

const char* const kTickerSound = "Sound/10Sec_Ticker.wav";
// Seconds, 120 hours: the limit for every difficulty but "hard". The clock still runs down from
// it, so the time taken is worked out the same way. In milliseconds it is 432,000,000, which still
// fits the int32_t stored as ".timeTaken".
constexpr double kNoLimit = 432000.0;

// A whole draw from the game generator in a..b.
int32_t drawWhole(float a, float b) { return static_cast<int32_t>(gameRandom.range(a, b)); }

}  // namespace

// index counts clicks without wrapping, so the slot it points at next holds the oldest of the last
// kRing clicks. With index == kRing, the newest is in slot kRing - 1 and the oldest in slot 0.
// Fewer than kRing clicks are never spam, nor is anything while the guard is blocked.
bool ClickSpamGuard::isSpamming() const {
  if (blocked || index < kRing) return false;
  const float newest = times[(index - 1) % kRing];
  const float oldest = times[index % kRing];
  return newest - oldest <= kWindow;
}

// The frame

void MainGame::update(float seconds) {
  GameState::update(seconds);
  m_spamGuard.advance(seconds);
  // The clock stops once the list is empty, so a finished scene keeps the time it had left, and
  // pushResult tells success from time up by that. Clamping to 0 keeps a negative time from being
  // shown or saved.
  if (m_fTimeLeft > 0.0 && !m_findList.isEmpty()) {
    m_fTimeLeft -= seconds;
    if (m_fTimeLeft < 0.0) m_fTimeLeft = 0.0;
  }
  // False while the scene is still waiting to load: combo, score and time text are then left
  // alone.
  if (!runPhase(seconds)) return;

  // The combo ends when its timer runs out; its held bonus rolls in then (also when the timer
  // lands exactly on 0, or the bonus would be held for ever).
  if (m_fComboTimer > 0.0f) {
    m_fComboTimer -= seconds;
    if (m_fComboTimer <= 0.0f) {
      m_fComboTimer = 0.0f;
      if (m_iComboBonus > 0) {
        m_iScoreRoll += m_iComboBonus;
        m_iComboBonus = 0;
      }
    }
  } else {
    // The count is cleared a frame after the timer runs out, and runPhase comes first, so a find
    // scored in that very next frame still continues the combo.
    m_iComboCount = 0;
  }
  rollScore();
  // m_iScore holds the full total at once; the shown number lags behind it by the held bonus and
  // by the part not yet rolled in.
  showScore(m_iScore - m_iComboBonus - m_iScoreRoll);
  if (m_pSpeedBonusText) m_pSpeedBonusText->setVisible(m_iComboBonus > 0);
  updateTimeText();
}

// Moves the remainder towards 0 by one step per call, whatever the frame time, in bands: about 100
// to 200 beyond 1000, up to 20 beyond 100, then 2. No step is larger than its band's lower edge,
// so it can't cross 0. A negative remainder, left by the spam penalty, makes the shown score fall.
void MainGame::rollScore() {
  if (m_iScoreRoll > 1000) {
    m_iScoreRoll -= drawWhole(100.0f, 200.0f);
  } else if (m_iScoreRoll > 100) {
    m_iScoreRoll -= drawWhole(0.0f, 20.0f);
  } else if (m_iScoreRoll >= 1) {
    m_iScoreRoll = m_iScoreRoll > 2 ? m_iScoreRoll - 2 : 0;
  } else if (m_iScoreRoll < -1000) {
    m_iScoreRoll += drawWhole(100.0f, 200.0f);
  } else if (m_iScoreRoll < -100) {
    m_iScoreRoll += drawWhole(0.0f, 20.0f);
  } else if (m_iScoreRoll <= -1) {
    m_iScoreRoll = m_iScoreRoll < -2 ? m_iScoreRoll + 2 : 0;
  }
}

bool MainGame::runPhase(float seconds) {
  switch (m_iPhase) {
    case kPhaseWait:
      // Returns false for kWaitFrames calls and moves on at the next one. The counter outlives the
      // scene, hence the reset to 0.
      if (g_waitFrames++ < kWaitFrames) return false;
      g_waitFrames = 0;
      m_iPhase = kPhaseFadeLoading;
      return true;

    case kPhaseFadeLoading: {
      UILayer* loading = m_pLoadingLayer ? m_pLoadingLayer->m_pLayer : nullptr;
      const GxAnim* fade = m_pUIManager->findAnim(TavWString("fadeOutLoading"));
      // Tried again every frame until both the loading layer and its fade animation are there.
      if (!loading || !fade) return false;
      const UILayer::ActorList& actors = loading->getActorList();
      for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) n->value->setAnim(fade);
      m_ambienceSound = TavWString();
      m_fAmbienceTimer = -1.0f;
      m_iPhase = kPhaseSetClock;
      return true;
    }

    // Entered after loading and again after each result, so everything belonging to one round is
    // reset here. The resets must come before restoreSavedGame, which overwrites the score, the
    // found items and m_fTimeLeft but leaves m_fTimeLimit: with a limit of 600 and 400 restored,
    // the time taken starts at 200.
    case kPhaseSetClock: {
      g_tenSecondWarning = false;
      m_iComboBonus = m_iScore = m_iScoreRoll = 0;
      m_itemsFound = TavWString();
      if (UILayer* main = m_pMainLayer ? m_pMainLayer->m_pLayer : nullptr) main->setActive(true);
      double limit = kNoLimit;
      if (m_pProfileManager->getString(TavWString("profile.difficulty")) == "hard") {
        const GxAnim* timerFade = m_pUIManager->findAnim(TavWString("timerFade"));
        limit = timerFade ? timerFade->getDuration() * kHardTimeFactor : kHardTimeDefault;
      }
      m_fTimeLimit = m_fTimeLeft = limit;
      playTimeTextFly();
      if (m_bHasSavedGame) restoreSavedGame();
      updateClockArrows();
      m_fAmbienceTimer = nextAmbienceDelay();
      m_iPhase = kPhaseWaitStart;
    }
      [[fallthrough]];

    case kPhaseWaitStart:
      // "startGame" only sets the flag, so a request that arrives before this phase is kept until
      // it is reached. The first playStep runs a frame later.
      if (m_bStartRequested) {
        m_bStartRequested = false;
        m_iPhase = kPhasePlay;
      }
      updateClockArrows();
      return true;

    case kPhasePlay:
      playStep(seconds);
      return true;

    case kPhaseEnd:
      // Runs before pushResult, which on success writes ".saved" again as the last act of this
      // phase; in the other order the ids would be lost.
      m_pProfileManager->removeKey(m_sceneId + ".saved");
      updateFlights(seconds);
      if (m_fResultDelay > 0.0f) {
        m_fResultDelay -= seconds;
      } else {
        pushResult();
      }
      return true;

    default:
      return true;
  }
}

void MainGame::playStep(float seconds) {
  if (m_spamGuard.isSpamming()) applySpamPenalty();
  updateFlights(seconds);
  updateLabelQueue(seconds);
  // A pending find is scored before the end test below, so the last item's points are in m_iScore
  // when endScene runs.
  if (m_bItemFoundPending) scoreFind();
  updateClockArrows();
  updateAmbience();
  if (!g_tenSecondWarning && m_fTimeLeft <= kWarningSeconds) {
    playSceneSound(TavWString(kTickerSound), 0);
    g_tenSecondWarning = true;
  }
  // An open popup holds back the end of the scene until it is gone.
  if ((m_findList.isEmpty() || m_fTimeLeft <= 0.0) && !m_pPopupLayer) endScene();
}

// The nth find of a combo is worth n times m_fPoints: one share rolls in at once, the other n - 1
// are held as bonus. With 100 points, the third find adds 300 to m_iScore, 100 to the roll and 200
// to the bonus. Each find restarts the combo timer.
void MainGame::scoreFind() {
  m_bItemFoundPending = false;
  ++m_iComboCount;
  m_iScore += static_cast<int32_t>(std::floor(static_cast<float>(m_iComboCount) * m_fPoints));
  m_iScoreRoll += static_cast<int32_t>(m_fPoints);
  if (m_iComboCount > 1) m_iComboBonus += static_cast<int32_t>(static_cast<float>(m_iComboCount - 1) * m_fPoints);
  m_fComboTimer = m_fCoolDown;
}

void MainGame::applySpamPenalty() {
  m_spamGuard.reset();
  m_pSpamLayer = m_pUIManager->findLayerPtr(TavWString("SpamLayer"));
  m_spamGuard.setBlocked(true);
  // Score and roll drop by the same amount, so the shown number doesn't jump but rolls down. The
  // score never goes below 0: with 30 points and a larger penalty, only 30 are taken.
  if (m_iScore >= kSpamPenalty) {
    m_iScore -= kSpamPenalty;
    m_iScoreRoll -= kSpamPenalty;
  } else {
    m_iScoreRoll -= m_iScore;
    m_iScore = 0;
  }
  UILayer* spam = m_pSpamLayer ? m_pSpamLayer->m_pLayer : nullptr;
  if (!spam) return;
  TavWString warning = formatString(TavWString("Thy_click_a_lot"), {kSpamPenalty});
  if (UIActorText* text = dynamic_cast<UIActorText*>(spam->findActor(TavWString("spamText")))) {
    text->setText(TavWString("$") + warning);
  }
  // Must be asked before showLayer, so that the sound isn't started again while the warning is
  // already up.
  if (!spam->isActive()) playSceneSound(TavWString("Sound/Click_Spam_Warning.wav"), 0);
  showLayer(spam);
  const UILayer::ActorList& actors = spam->getActorList();
  // Rewinds the layer's animations, so a repeated warning plays from its first frame.
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    if (GxAnim2DAttribute* anim = n->value->getAnim()) {
      anim->setFrame(0.0f);
      anim->setPaused(false);
    }
  }
}

void MainGame::endScene() {
  g_tenSecondWarning = false;
  stopSceneSound(TavWString(kTickerSound));
  stopBackgroundSounds();
  m_iPhase = kPhaseEnd;
  showClockArrows();
  if (UILayer* game = gameLayer()) {
    const UILayer::ActorList& actors = game->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) n->value->setEnabled(false);
  }
  if (UILayer* main = m_pMainLayer ? m_pMainLayer->m_pLayer : nullptr) main->setActive(false);
  // m_iScore already includes both amounts, so dropping them loses no points; the shown score just
  // jumps to the total.
  m_iScoreRoll = m_iComboBonus = 0;
  m_fResultDelay = m_fTimeDelay;
}

// Time up wins over an empty list when the clock stands at exactly 0.
void MainGame::pushResult() {
  GameManager* manager = GameManager::getInstance();
  const TavWString below(GameManager::kBelowCurrent);
  if (m_fTimeLeft <= 0.0) {
    m_pProfileManager->setBool(m_sceneId + ".savedGame", false);
    for (const char* suffix : {".timeLeft", ".iPts", ".saved", ".itemsFound"}) m_pProfileManager->removeKey(m_sceneId + suffix);
    // Counted against the entries the list really had: a scene with fewer categories than the
    // list length would otherwise count the missing ones as found.
    const int32_t length = m_iListBuilt > 0 ? m_iListBuilt : getListLength();
    const int32_t found = length - static_cast<int32_t>(m_findList.size());
    const TavWString body = TavWString("$") + formatString(TavWString("maingame_result_time_up"), {found, length});
    if (ResultScreen* result = dynamic_cast<ResultScreen*>(manager->pushState(hashString("ResultScreen"), below, TavWString()))) {
      result->setXmlPath(TavWString(ResultScreen::kReplayOrMenuPath));
      result->setBody(body);
      result->setTitle(TavWString("resultheading_time_is_up"));
    }
  } else {
    m_pProfileManager->setBool(m_sceneId + ".finished", true);
    m_pProfileManager->setBool(m_sceneId + ".savedGame", false);
    m_pProfileManager->setInt(m_sceneId + ".iPts", m_iScore);
    const double taken = m_fTimeLimit - m_fTimeLeft;
    // Stored in milliseconds to the nearest one, while the text shows whole seconds cut off:
    // 83.4567 is stored as 83457 and shown as 1 and 23.
    m_pProfileManager->setInt(m_sceneId + ".timeTaken", static_cast<int32_t>(std::floor(taken * 1000.0 + 0.5)));
    m_pProfileManager->setString(m_sceneId + ".saved", m_foundActorIds);
    m_pProfileManager->setString(m_sceneId + ".itemsFound", m_itemsFound);
    ResultScreen* result = dynamic_cast<ResultScreen*>(manager->pushState(hashString("ResultScreen"), below, TavWString()));
    MainGameMenu::showLoadingChapter();
    m_pProfileManager->setBool(TavWString("incrementNextAutoPlay"), true);
    const int32_t elapsed = static_cast<int32_t>(taken);
    const TavWString body =
        TavWString("$") + formatString(TavWString("maingame_result_success"), {m_iScore, elapsed / 60, elapsed % 60});
    if (result) {
      result->setXmlPath(TavWString(ResultScreen::kSceneContinuePath));
      result->setBody(body);
      result->setTitle(TavWString("resultheading_result"));
    }
    playSceneSound(TavWString("Sound/Scene_Complete.wav"), 0);
  }
  // The next update starts a new round and sets m_iScore to 0, so the score has to be stored and
  // put into the text before this.
  m_iPhase = kPhaseSetClock;
  setGlowHidden(true);
  setOverlayFade(1.0f, kOverlaySpeed);
}

// UI events

void MainGame::onUIEvent(UIEvent* event) {
  if (!event) return;
  const TavWString& name = event->m_event;
  if (name == "buttonPress") {
    const PCInputEvent* input = event->m_pInput;
    const char* key = input ? getKeyName(input->getCode()) : nullptr;
    if (key && TavWString(key) == "esc") {
      pauseAndSave();
      return;
    }
  } else if (name == "spamBlockComplete") {
    m_spamGuard.setBlocked(false);
    m_pSpamLayer = m_pUIManager->findLayerPtr(TavWString("SpamLayer"));
    if (UILayer* spam = m_pSpamLayer ? m_pSpamLayer->m_pLayer : nullptr) spam->setActive(false);
    return;
  } else if (name == "pauseGame" || name == "pause") {
    pauseAndSave();
    return;
  } else if (name == "fadeInPopup") {
    enableActors(m_pPopupLayer);
    return;
  } else if (name == "closeOptions") {
    animateLayer(m_pPopupLayer, TavWString("fadeOut"));
    return;
  } else if (name == "removePopup") {
    hidePopupLayer();
    return;
  } else if (name == "cancelFailclick") {
    testClick(*event);
    return;
  } else if (name == "startGame") {
    if (UILayer* loading = m_pLoadingLayer ? m_pLoadingLayer->m_pLayer : nullptr) removeFromGraphics(loading);
    // The layer isn't needed again: later rounds begin at kPhaseSetClock, past the loading fade.
    m_pLoadingLayer = nullptr;
    GameManager::getInstance()->setRefreshPending();
    m_bStartRequested = true;
    setHintReady();
    return;
  } else if (name == "finishGame") {
    stopSceneSound(TavWString(kTickerSound));
    stopBackgroundSounds();
    setHintReady();
    setOverlayFade(0.0f, kOverlaySpeed);
    MainGameMenu::finishScene();  // the playlist's advance reset, then the visit recorded
    return;
  } else if (onHintEvent(*event)) {
    return;
  }
  GameState::onUIEvent(event);
}

// The record written by the pause is only for a game that is left, so it is dropped when play goes
// on. discardSavedGame also clears m_bPausing, without which every later pause would be ignored.
void MainGame::resume() {
  GameState::resume();
  discardSavedGame();
}
