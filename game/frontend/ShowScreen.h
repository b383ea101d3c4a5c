#pragma once
// The generic popup: a screen whose only content is the state XML its pusher names
// (GameManager::showScreen, the UI command "show"), over the screen beneath. Everything on it
// works through the common UI command vocabulary of GameState. A text actor whose text is
// "${name}" shows what the game-wide value name holds (a string-table key, or "$" and a literal;
// nothing while it is unset), read when the screen is built.
#include "game/framework/GameState.h"

class ShowScreen : public GameState {
public:
  ShowScreen();

  const char* getClassName() const override { return "ShowScreen"; }
  // Requests no resource groups.
  void load() override {}
  // The UI of the pushed XML path, with the standard layers.
  void initState() override;
  // "returnToMainMenu" (param: a pop count used when no main menu is live): back to the main
  // menu as a mini-game's menu button goes, through MainMenu::returnToMainMenu, which drops the
  // playlist in memory, pops every screen above the menu and has it refreshed. The rest goes to
  // GameState.
  void onUICommand(UICommand* command) override;

private:
  // The "${name}" texts, filled from the game-wide values.
  void showValueTexts();
};
