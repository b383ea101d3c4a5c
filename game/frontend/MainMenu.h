#pragma once
// The game's home screen ("MainMenu", state XML "States/MainMenuPart1.xml") and the owner of what
// outlives a single screen: the game-flow model (GameFlow, whose records are MainMenu::Chapter,
// MainMenu::ChapterLocation, ...), the playlist and progress rules and the profile and options
// popups. It stays on the state stack under every later screen; others reach it through
// getInstance.
//
// Layers: "GameLayer" (menu buttons and background), "CursorLayer" (cursor), "LoadingLayer" (the
// loading screen of a scene); movie layers "MovieLayer" (opening movie), "MovieLayerForward" and
// "MovieLayerBackward" (page flips); popups shown one at a time ("ProfileLayer", "OptionsLayer",
// "HelpfulTipsLayer", "LanguageSelectLayer").
//
// Phases (update, after GameState::update):
//   0 opening movie: until the movie of "MovieLayer" stops; then the game layer is activated, the
//     splash level (51) unloaded, the idle thread started once, phase 2.
//   1 idle: the opening movie's layer fades (alpha x 2/3 a frame, removed at 0), the selection
//     highlight glides towards its target.
//   2 appearing: showMenu (the ink-blotch reveal), phase 1, overlays fade in.
//   3 flip movie: until it stops, then phase 4.
//   4 after a flip: on the second update the game-wide "pushNext" (removed) is pushed, or, when
//     empty, the menu comes back (phase 2).
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "game/frontend/GameFlow.h"
#include "game/framework/GameState.h"

class TavThread;
class UIActor;
class UILayer;

class MainMenu : public GameState, public GameFlow {
public:
  enum MenuPhase : int32_t {
    kPhaseOpening = 0,
    kPhaseIdle = 1,
    kPhaseAppearing = 2,
    kPhaseFlipMovie = 3,
    kPhaseAfterFlip = 4,
  };
  // Why the menu left with a page turn.
  enum FadeOutReason : int32_t { kFadeNone = 0, kFadePlayNow = 1, kFadeShowStory = 2 };

  static constexpr float kInitialHighlightY = 303.0f;
  static constexpr uint32_t kSplashLevel = 51;
  static constexpr int32_t kScreenWidth = 1024;
  static constexpr int32_t kScreenHeight = 768;
  static const char* const kStatePath;      // "States/MainMenuPart1.xml"
  static const char* const kPackages[3];    // the menu's resource packages, in load order

  // The menu that last added its layers or resumed; null before.
  static MainMenu* getInstance();
  // The process-wide frame counter of the phase machine and the flip movies.
  static int32_t getFrameCounter();
  // An actor the menu animations leave alone ("bg", "bgback", "bgb", "menuBtn_Exit", "marker",
  // "menuBtn_Exit_sh").
  static bool isStaticMenuActor(const TavWString& id);

  // Sets the layer names and loads the game flow.
  MainMenu();
  ~MainMenu() override;

  const char* getClassName() const override { return "MainMenu"; }
  void load() override;
  void initState() override;
  void initFromXML(const TavWString& path) override;
  void addLayers() override;
  void suspend(bool removeLayers) override;
  void resume() override;
  void update(float seconds) override;
  void refresh() override;
  void applyUIIncludes(const TavWString& path) override;
  void setLayersVisible(bool visible) override;
  void enableMenuButtons() override;
  void showProgressScreen(const TavWString& layerId) override;
  void animateLayer(UILayerPtr* layer, const TavWString& animName) override;
  void onUIEvent(UIEvent* event) override;
  void onUICommand(UICommand* command) override;

  // Menu animations.
  void showMenu();
  void hideMenu();
  void hideMenuWithPageTurn();
  void updateWelcomeText();
  void fadeOutPopup();
  void setBackgroundVisible(bool visible);

  // Flip movies (also used by the location book and the credits).
  void playForwardFlipMovie();
  void playBackwardFlipMovie();
  void switchPage();

  // Menu resources around scenes.
  void unloadMenuResources();
  bool reloadMenuResources();
  void showLoadingChapter();
  void hideLoadingChapter();
  bool isLoadingChapter() const { return m_bLoadingChapter; }

  // The back action (only in the idle phase); true when it ran a command.
  bool onBackKey();

  int32_t getMenuPhase() const { return m_iMenuPhase; }
  void setMenuPhase(int32_t phase) { m_iMenuPhase = phase; }
  int32_t getFadeOutReason() const { return m_iFadeOutReason; }
  float getHighlightTargetY() const { return m_fHighlightTargetY; }
  bool isFirstRun() const { return m_bFirstRun; }
  UILayerPtr* getMovieLayer() const { return m_pMovieLayer; }
  const TavWString& getPopupLayerName() const { return m_popupLayerName; }
  // True once the idle thread has been started in this process.
  static bool isIdleThreadStarted();

  // ---------------------------------------------------------------------------------------------
  // Profiles and options
  // (MainMenuProfiles.cpp: the profile and options popups; until they are built the menu's
  // profile and options events are only logged.)
  // ---------------------------------------------------------------------------------------------

  // ---------------------------------------------------------------------------------------------
  // Progress and launching
  // (MainMenuProgress.cpp: the playlist, scene launches, chapter and location progress.)
  // ---------------------------------------------------------------------------------------------

protected:
  // Loads the three menu packages at the menu's resource level (taken on the first request).
  void requestMenuResources(bool imagesOnly);
  void reloadMenuImages();
  void releaseMenuTextures();
  // Takes the named movie layer as the movie layer and starts its movie (phase 3).
  void playFlipMovie(const char* layerId, bool onlyWhenMainActive);
  void dropMovieLayer();
  // The game layer's UI layer, or null.
  UILayer* gameLayer() const;
  UILayer* loadingLayer() const;
  UIActor* findGameActor(const char* id) const;
  void hideLoadingActors();
  static void startIdleThread();

  UILayerPtr* m_pMovieLayer = nullptr;
  int32_t m_iMenuPhase = kPhaseOpening;
  int32_t m_iFadeOutReason = kFadeNone;
  float m_fHighlightTargetY = kInitialHighlightY;
  bool m_bFirstRun = false;
  int32_t m_iMenuResourceLevel = -1;
  bool m_bMenuResourcesUnloaded = false;
  bool m_bLoadingChapter = false;
  TavWString m_popupLayerName;
  float m_fProfileSelectBaseY = 0.0f;
};

// Plays one of "Sound/Turn_Page1.wav" .. "Sound/Turn_Page5.wav" once.
void playPageTurnSound();
