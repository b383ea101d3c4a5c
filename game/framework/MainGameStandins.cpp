// STAND-IN for the hidden-object scene's hints, flights and saved games until they are built
// (MainGameHints.cpp and MainGameSave.cpp replace this file). Until then a find behaves as with
// every flight slot busy: the found item keeps its place and its label changes at once; hints do
// nothing; pausing only shows the pause screen; nothing is saved or restored.
#include "game/framework/GameManager.h"
#include "game/framework/MainGame.h"

float MainGame::startFoundFlight(UIActor* actor, const TavVector2D& to) {
  (void)actor;
  (void)to;
  return 0.0f;
}

void MainGame::updateFlights(float seconds) { (void)seconds; }

void MainGame::hideHintSparkSoon() {}

bool MainGame::onHintEvent(const UIEvent& event) {
  (void)event;
  return false;
}

void MainGame::setHintReady() {}

void MainGame::clearFlights() {}

void MainGame::pauseAndSave() {
  if (m_bPausing) return;
  m_bPausing = true;
  GameManager::getInstance()->showScreen(TavWString("States/PauseScreen.xml"), TavWString(GameManager::kBelowCurrent));
}

void MainGame::restoreSavedGame() { m_bHasSavedGame = false; }

void MainGame::discardSavedGame() { m_bPausing = false; }
