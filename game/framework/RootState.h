#pragma once
// The bottom screen of the state stack and the game's entry into its own screens. The shell
// creates it (RootState::create) when the StateManager has no current state and pushes it.
// Building it applies the stored options and the display mode; completing its push creates the
// GameManager, puts it into the frame update and queues "IntroScreen" with the current screen
// (this one, which shows nothing) kept beneath. It stays at the bottom for the whole run, hears
// no input and does nothing per frame.
#include "game/framework/GameState.h"

class RootState : public GameState {
public:
  // The first call starts the common module; every call builds a new root state and applies the
  // profile's options (applyProfileOptions). Null when it cannot be allocated.
  static RootState* create();
  // Whether a create has started the common module in this run.
  static bool isCommonModuleStarted();

  const char* getClassName() const override { return "RootState"; }

  void update(float) override {}
  void load() override {}
  // The path is not used: no UI is loaded. Creates the GameManager, adds it to the frame update
  // and queues the intro.
  void initFromXML(const TavWString& path) override;
  void initState() override;

private:
  RootState();
};
