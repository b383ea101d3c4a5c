#pragma once
// The generic popup: a screen whose only content is the state XML its pusher names
// (GameManager::showScreen, the UI command "show"), over the screen beneath. Everything on it
// works through the common UI command vocabulary of GameState.
#include "game/framework/GameState.h"

class ShowScreen : public GameState {
public:
  ShowScreen();

  const char* getClassName() const override { return "ShowScreen"; }
  // Requests no resource groups.
  void load() override {}
  // The UI of the pushed XML path, with the standard layers.
  void initState() override;
};
