#pragma once
// The screen that closes a hidden-object scene or a mini-game. The scene pushes it with the below
// name "belowstate" (so the scene stays visible beneath), names the state XML to show (which
// decides the buttons) and hands it a title key and a body text, shown by the game layer's text
// actors "title" and "body" (either may be missing). Its buttons:
//   event "ContinueBtn"          pops itself and the scene; the screen beneath refreshes.
//   event "RetryBtn"             the same, then pushes a fresh screen of the scene's class with
//                                nothing visible beneath it.
//   command "returnToMainMenu"   the main menu pops everything above it.
// Each then fades the shared overlays out.
#include "game/framework/GameState.h"

class ResultScreen : public GameState {
public:
  // Installed by the main menu: pops every screen above it. Until one is installed the command
  // only fades the overlays.
  using MainMenuReturn = void (*)();
  static void setMainMenuReturn(MainMenuReturn hook);

  static constexpr float kOverlayFadeSpeed = 2.0f;

  // The state XMLs its pushers name, one for each set of buttons.
  static constexpr const char* kContinuePath = "States/ResultScreenContinue.xml";
  static constexpr const char* kRetryOrContinuePath = "States/ResultScreenRetryOrContinue.xml";
  static constexpr const char* kReplayOrMenuPath = "States/ResultScreenReplayOrMenu.xml";
  static constexpr const char* kSceneContinuePath = "States/MainGameResultScreenContinue.xml";

  ResultScreen();

  const char* getClassName() const override { return "ResultScreen"; }
  // Requests no resource groups.
  void load() override {}
  void initState() override { initFromXML(m_xmlPath); }
  // The UI and the standard layers; the title and body texts; the loading layer on top.
  void initFromXML(const TavWString& path) override;

  // The frame; then the result screen's back handler (backHandler: nothing to do, the action
  // counts as handled) goes into the shared back hook.
  void update(float seconds) override;
  static bool backHandler(GameState*) { return true; }
  void onUIEvent(UIEvent* event) override;
  void onUICommand(UICommand* command) override;

  void setTitle(const TavWString& title) { m_title = title; }
  void setBody(const TavWString& body) { m_body = body; }
  const TavWString& getTitle() const { return m_title; }
  const TavWString& getBody() const { return m_body; }

private:
  // Pops this screen and the scene beneath; with retry a fresh scene of the same class follows.
  void leave(bool retry);

  TavWString m_title;
  TavWString m_body;
};
