#pragma once
#include "engine/kernel/State.h"

class StandinSampleLayer;
class StandinUIScreen;

// STAND-IN for the game framework's RootState until it lands: built the way RootState::create
// builds the real one, as far as the shell can see. Its first creation runs the common module
// (the XML root tags and the "Common" package); every creation applies the options of the profile
// store (music and effect volumes, gamma, full screen; their defaults when no sealed profile file
// exists) to the audio manager, the display and the shell's full-screen request, and starts the
// main menu's music (the "Sound" package's theme, looping, faded in) as the main menu will. Like
// every game screen it writes the profile file when it is destroyed (at shut-down). It never
// reports loading. From when it first becomes current until it goes, a sample layer stands in for
// the game's screens (StandinSampleLayer), with the sample data's first UI screen on top of it
// (StandinUIScreen), updated every frame.
class StandinRootState : public State {
public:
  TAV_CLASS_NAME(RootState)

  static State* create();

  ~StandinRootState() override;
  void enter() override;
  void suspend(bool) override {}
  void resume() override {}
  // The sample UI screen's frame.
  void update(float dt) override;
  void load() override {}
  bool isLoading() override { return false; }

private:
  StandinSampleLayer* m_pSampleLayer = nullptr;
  StandinUIScreen* m_pUIScreen = nullptr;
};

// How the shell creates its root state: the stand-in until the game framework installs
// RootState::create.
using RootStateFactory = State* (*)();
void setRootStateFactory(RootStateFactory factory);  // null: the stand-in
RootStateFactory getRootStateFactory();

// The common module's start-up as the stand-in root state runs it (the resource layer's
// initCommonModule once that layer is linked in); replaceable for tests.
using CommonModuleStartup = void (*)();
void setCommonModuleStartup(CommonModuleStartup startup);
