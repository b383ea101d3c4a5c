#pragma once
#include <cstdint>

#include "engine/scene/state/StateBase.h"

class GxActorUI;

// The game-play state's pause menu: a StateBase pushed over a paused StateGameBase that shows
// the pane controller "Pause" of "Framework/PauseMenu/StatePauseMenu.xml" (State element of id
// "StatePauseMenu") with two choices, answered by one player. A pane whose commands hold
// "Option(Continue)" writes 0 through the result pointer, "Option(Quit)" writes 1; the menu then
// plays the controller's hide animation and pops itself without being deleted, so that its owner
// can push it again (calling reset after each push).
//
// The menu reads its layout once, however often it is pushed; the controller is shown on the
// eleventh update after reset. Only the first "Option" entry of a pane counts, and an argument
// other than "Continue" or "Quit" is ignored: the menu stays up. A missing "Pause" or "PopUp"
// controller is a data error: logged once, the menu goes on without it (a menu without "Pause"
// closes at once after a choice).
class StatePauseMenu : public StateBase {
public:
  TAV_CLASS_NAME(StatePauseMenu)
  static const char* const kXmlFile;  // "Framework/PauseMenu/StatePauseMenu.xml"
  // Updates of the opening before the controller is shown on the next one.
  static constexpr int32_t kOpeningUpdates = 10;
  static constexpr int32_t kContinue = 0;
  static constexpr int32_t kQuit = 1;

  // result: where the choice is written; owned by the caller, never null.
  explicit StatePauseMenu(int32_t* result);
  ~StatePauseMenu() override;

  void update(float dt) override;
  void load() override {}
  void initState() override;

  // The player (0..3) whose commands count; any other value selects player 0.
  void setPlayer(int32_t player) { m_iPlayer = player >= 0 && player < kPlayers ? player : 0; }
  int32_t getPlayer() const { return m_iPlayer; }
  // Prepares a push: a menu not opening resumes its layers first; the opening starts again.
  void reset();

  void onPaneCommand(uint8_t player, GxActorUI* pane) override;

  bool isOpening() const { return m_bOpening; }
  bool isClosing() const { return m_bClosing; }
  bool isMenuInitialised() const { return m_bInitialised; }

private:
  // The "Pause" controller; a missing one is logged the first time only.
  GxUIBaseController* pauseController();

  bool m_bInitialised;
  bool m_bOpening;
  int32_t m_iFrameCount;
  int32_t* m_pResult;
  bool m_bClosing;
  int32_t m_iPlayer;
  bool m_bMissingPauseLogged;
};
