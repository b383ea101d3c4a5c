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

class BookMenuHost;
class TavThread;
class UIActor;
class UIActorTextField;
class UILayer;
struct UICommand;
struct UIEvent;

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
  // The longest wait for a flip movie to end (they are half a second long).
  static constexpr float kFlipMovieLimit = 2.0f;
  static constexpr uint32_t kSplashLevel = 51;
  static constexpr int32_t kScreenWidth = 1024;
  static constexpr int32_t kScreenHeight = 768;
  static const char* const kStatePath;      // "States/MainMenuPart1.xml"
  static const char* const kPackages[3];    // the menu's resource packages, in load order

  // The menu that last added its layers or resumed; null before.
  static MainMenu* getInstance();
  // What the location book and the story board ask of the menu (installed while it lives).
  static BookMenuHost* createBookMenuHost(MainMenu& menu);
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

  // The back action (only in the idle phase): over the profile popup, "No" of its open delete
  // question, else its "OK" (either also clears the back hook); otherwise the game layer's
  // "menuBtn_Exit". True when it ran a command. The menu's update installs it in the shared
  // back hook (backHandler) while the menu is the current state.
  bool onBackKey();
  static bool backHandler(GameState* owner);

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
  static constexpr uint32_t kProfileSlots = 5;

  // The text field of a profile slot (0..4) by the "editFields" list of "ProfileLayer"'s actor
  // "Defaults", or null.
  UIActorTextField* getProfileSlotField(int32_t slot);
  // Clears the fields' selections, makes the slot current, focuses its field, updates the popup
  // and applies the slot's options.
  void selectProfileSlot(int32_t slot);
  // "deleteText" and "deleteButton" to the y of the current slot ("Defaults" "positions"), shown
  // (and the button enabled) only for a played or named profile.
  void updateProfileLayer();
  // Starts the delete dialog at (x, y) (the delete button), small and transparent.
  void openProfileDeleteDialog(float x, float y);
  // One update of the profile popup while it is shown: the delete dialog while it is open, else
  // the selection brackets and the current name.
  void animateProfilePopup(float seconds);
  void animateDeleteDialog(float seconds);
  void showProfiles();
  void closeProfiles();
  void showOptions();
  // "setLanguage": the string tables of that language (checked against the shipped folders),
  // stored and written; then the options again, or on a first run the tips.
  void setLanguage(const TavWString& code);
  // After a first run's language choice: when the profile's load kept an unreadable file aside,
  // the popup that tells the player so (its name in the chosen language's sentence), once; the
  // tips follow when it closes. False when there is nothing to tell.
  bool showProfileKept();
  // A text of the menu in the current language: the language's string tables, else the state
  // XML's "string_table" (empty, logged, when neither has the key).
  TavWString menuText(const char* key);
  // The popup's events ("showProfiles", "fadeInPopup", "fadeInProfiles", "removePopup",
  // "closeProfile", "setProfile=N", "deleteProfile", "showOptions", "closeOptions", "closeTips",
  // "dragSlider"); false for any other.
  bool onProfileEvent(UIEvent* event);
  // "toggleCheck" and "setLanguage"; false for any other command.
  bool onOptionsCommand(UICommand* command);
  // After the common commands: "enableLayer" "ProfileDeleteLayer" opens the delete dialog.
  void afterProfileCommand(UICommand* command);

  // The rules of the options and the popup, by themselves.
  // Render quality snaps to the nearest of 0, 1/3, 2/3, 1.
  static float snapRenderQuality(float value);
  // Gamma snaps to 0.5 when within 0.05 of it and the stored gamma is 0.5 or within 0.01 of value.
  static float snapGamma(float value, float stored);
  // A bracket's y after one update: 500 px/s towards target, at once when more than 500 away.
  static float stepBracketY(float y, float target, float seconds);

  // ---------------------------------------------------------------------------------------------
  // Progress and launching
  // (MainMenuProgress.cpp: the playlist, scene launches, chapter and location progress.)
  // ---------------------------------------------------------------------------------------------
  // A location whose "advanceCount" is this shows no progress text.
  static constexpr int32_t kEndlessAdvanceCount = 9999;

  // The playlist. "store" writes "autoplayIndex" and "autoplayScenes" to the profile.
  // True while an entry is left to play; once the last one is consumed the list is reset
  // (stored) and the answer is false.
  bool hasPendingAutoPlay();
  // Drops the list in memory (index 0, "incrementNextAutoPlay" false); the stored copy stays.
  void resetAutoPlayAdvance();
  // Appends to the list (a new list when nothing is pending).
  void queueAutoPlay(const TavWString& entry, bool store);
  void queueAutoPlayList(const TavArray<TavWString>& list, bool store);
  // Queues the current chapter's "autoplay" (stored); true when it had entries.
  bool queueChapterAutoPlay();
  // Launches the next entry: pushed at once with pushNow, else named for the GameManager's next
  // update. False with an empty list; "pop" pops the top screen.
  bool playNext(bool pushNow);
  // The state class an entry launches (setting its game-wide values), or empty.
  TavWString resolveAutoPlayEntry(const TavWString& entry);
  // Sets the launch values of a scene of the current chapter and makes it current: "MainGame",
  // or empty (nothing changed) when the chapter has no such scene.
  TavWString prepareScene(const TavWString& sceneId);

  // Progress.
  // Records the end of the current scene visit (items found, key item), unlocks, interludes,
  // the location's completion and what it queues.
  void finishScene();
  // Closes the other open locations of the chapter (but those kept unlocked) for a revisit.
  void markOtherLocationsRevisit();
  int32_t getLocationItemsFound(const ChapterLocation* location);
  bool isLocationComplete(const ChapterLocation* location);
  // True when count is the "min" of a scene of the current location.
  bool isUnlockThreshold(int32_t count) const;
  int32_t getChapterPoints(const Chapter* chapter);
  // "" (none, or "advanceCount" 9999), "missing_key_item", "$found/need" or "Complete".
  TavWString getLocationProgressText(const TavWString& locationId);
  void startNewGame();
  void startChapter(Chapter* chapter);
  void resetLocation(ChapterLocation* location);
  void clearSceneProgress(const TavWString& id);
  // Completes the current chapter and starts the next (none after the last).
  void completeChapter();
  // Drops the playlist in memory and pops every screen above the menu.
  void returnToMainMenu();

  // The play run ("playNow"): true when the loading screen fades in (its end launches the first
  // entry through playNext), false when there is nothing to play.
  bool startPlayRun();
  // The menu's page turn of a run with nothing to play has ended ("fadeOutComplete").
  void continuePlayRunAfterPageTurn();
  const TavArray<TavWString>& getAutoPlayList() const { return m_autoPlayList; }
  int32_t getAutoPlayIndex() const { return m_iAutoPlayIndex; }

protected:
  // The helpers and state of the two sections above.
  // Profiles and options.
  int32_t parseProfileSlotEvent(const TavWString& name);
  void storeTypedProfileName();
  void switchProfileSlot(int32_t slot);
  void deleteCurrentProfile();
  UIActor* findOptionsActor(const char* id);
  void placeSliderKnob(const char* id, float value);
  void showTick(const char* id, bool shown);
  void onOptionSliderDragged();
  void toggleOptionCheck(const TavWString& buttonId);
  void closePopup(bool negativeClick);
  void removePopup();

  // Progress and launching.
  void storeAutoPlay();
  void clearAutoPlay();
  void reloadAutoPlay();
  bool isAutoPlayIndexInList() const;
  void applySceneSetup(const TavWString& id);
  void showLoadingScreen();
  TavArray<TavWString> m_autoPlayList;   // the playlist in memory
  int32_t m_iAutoPlayIndex = 0;          // the entry being played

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
  // A play run's loading screen is fading in and its end has not launched the first entry yet.
  bool m_bLaunchOnLoadingFadeIn = false;
  BookMenuHost* m_pBookHost = nullptr;  // owned
  bool m_bSuspended = false;
  float m_fFlipSeconds = 0.0f;  // time in the flip-movie phase  // a screen above: resume brings the GameState part back
  TavWString m_popupLayerName;
  float m_fProfileSelectBaseY = 0.0f;
};

// Plays one of "Sound/Turn_Page1.wav" .. "Sound/Turn_Page5.wav" once.
void playPageTurnSound();
