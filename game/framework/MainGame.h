#pragma once
// The hidden-object scene: a painted location whose game layer holds the hidden items as UI
// actors, the list of items to find in the HUD, a score with combo bonuses, a countdown in hard
// difficulty, hints, the torch and a pause that saves the game in progress.
//
// Launch: the game flow sets the game-wide values "env" (environment folder), "merge" (scene XML
// file) and "lastScene" (scene id) and pushes "MainGame". The scene XML is
// "SceneEditor/Environments/<env>/<merge>"; "env" and "merge" come from data and must pass
// checkDataName, or the scene loads nothing and builds no list.
//
// Source files: MainGame.cpp (construction, resource groups, HUD and layers, sounds),
// MainGameFind.cpp (the find list, clicks and finds), MainGamePlay.cpp (the frame update, clock,
// scoring, click-spam guard, UI events and the result), MainGameHints.cpp (hints and flights),
// MainGameSave.cpp (pause, save and restore).
//
// Scene XML: "global_properties" ("cool_down", "points", "time_delay", "show_interval",
// "red_start", "red_interval", "easy_to_medium_item_ratio"), "hud_properties" (the list layout:
// "hidden_object_start_location" "x,y", "hidden_object_size" "dx,dy", "hidden_object_max",
// "hidden_object_columns"; a column count of 0 or less means one row without wrapping) and
// "sound_properties" ("bg_sound", "bg_sound1", ... looped while playing).
//
// Items: the game-layer actors with a "category" and a "difficulty" of "easy", "medium" or
// "hard" whose id does not begin with "EFFECT". All actors of one category make one list entry.
// "STATIC..." actors and actors with "background" are clickable but no items; an
// "EFFECT<x>_<itemId>" actor hides with the item it names.
//
// Phases of the update: 0 the first ten frames, 1 the loading screen fades out, 2 the clock is
// set (and a saved game restored), 3 waiting for "startGame", 4 play, 5 the end delay, after
// which the result screen is pushed above the scene and the phase returns to 2.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/List.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "game/framework/GameState.h"
#include "game/framework/HintEffect.h"

class ProfileManager;
class UIActor;
class UIActorButton;
class UIActorEffect;
class UIActorText;
class UIStyle;

// The scene actors of one category still to be found, in game-layer order (not owned), and how
// many the category had when the list was built.
class ActorCategoryList : public TavList<UIActor*> {
public:
  int32_t total = 0;
};

// One entry of the find list.
struct CategoryItem {
  enum Difficulty : int32_t { kUnset = -1, kEasy = 0, kMedium = 1, kHard = 2 };

  CategoryItem() = default;
  ~CategoryItem() { delete actors; }
  CategoryItem(const CategoryItem&) = delete;
  CategoryItem& operator=(const CategoryItem&) = delete;

  TavWString name;                    // the category, also the label's text key
  ActorCategoryList* actors = nullptr;  // owned
  UIActorText* label = nullptr;       // the list text in the HUD layer
  UIActorButton* strike = nullptr;    // the strike-through mark over it
  int32_t difficulty = kUnset;
};

// A queued replacement of a completed list label by a waiting one (pooled, see MainGame).
struct LabelSwap {
  UIActorText* oldLabel = nullptr;
  UIActorButton* oldStrike = nullptr;
  UIActorText* newLabel = nullptr;
  UIActorButton* newStrike = nullptr;
  ActorCategoryList* newActors = nullptr;  // made clickable at the swap (not owned)
  float delay = 0.0f;                      // seconds after the previous swap
  LabelSwap* next = nullptr;
};

// Four misses within one second are click spam. The clock runs with every update; the ring keeps
// the clock values of the last four misses since the last reset.
struct ClickSpamGuard {
  static constexpr int32_t kRing = 4;
  static constexpr float kWindow = 1.0f;  // seconds from the oldest to the newest of four

  ClickSpamGuard() { reset(); }
  void reset() {
    for (float& t : times) t = 0.0f;
    index = 0;
  }
  void advance(float seconds) { clock += seconds; }
  void recordClick() {
    times[index % kRing] = clock;
    ++index;
  }
  void setBlocked(bool value) { blocked = value; }
  bool isBlocked() const { return blocked; }
  bool isSpamming() const;

  bool blocked = false;
  float clock = 0.0f;
  float times[kRing];   // clock values of the last misses, a ring
  int32_t index = 0;    // misses since the reset; the next goes to index mod 4
};

class MainGame : public GameState {
public:
  // The state XML of the pause screen the scene shows (its result screens: ResultScreen.h).
  static constexpr const char* kPauseStatePath = "States/PauseScreen.xml";
  // The label layout and the list.
  static constexpr int32_t kDefaultListLength = 30;
  static constexpr uint32_t kLabelSwapPool = 40;
  static constexpr float kLabelScrollSpeed = 21.0f;
  static constexpr int32_t kLabelClipWidth = 166;
  static constexpr int32_t kLabelClipHeight = 48;
  // The click test looks at four points this far from the click, diagonally.
  static constexpr float kClickProbe = 5.0f;
  // A release within this square (half side) around the press is a tap at the release point.
  static constexpr float kTapHalfSide = 2.5f;
  // How fast the dimming overlay fades in and out (full opacity per second).
  static constexpr float kOverlaySpeed = 2.0f;
  // Phases of the update.
  enum Phase : int32_t { kPhaseWait = 0, kPhaseFadeLoading, kPhaseSetClock, kPhaseWaitStart, kPhasePlay, kPhaseEnd };
  static constexpr int32_t kWaitFrames = 10;
  static constexpr float kHardTimeFactor = 12.0f;    // times the "timerFade" duration
  static constexpr double kHardTimeDefault = 900.0;  // without "timerFade"
  static constexpr float kWarningSeconds = 10.0f;
  static constexpr int32_t kSpamPenalty = 100;

  MainGame();
  ~MainGame() override;

  uint32_t getClassID() const override;
  const char* getClassName() const override { return "MainGame"; }

  void suspend(bool removeLayers) override { GameState::suspend(removeLayers); }
  void resume() override;
  void update(float seconds) override;
  void load() override;
  void initFromXML(const TavWString& path) override;
  void initState() override;
  void setLayersVisible(bool visible) override { GameState::setLayersVisible(visible); }
  void onStylusMove(StylusEvent event) override;
  void onStylusUp(StylusEvent event) override;
  void onStylusDown(StylusEvent event) override;
  void refresh() override;
  void reload() override;
  void addLayers() override;
  void onUIEvent(UIEvent* event) override;
  // The game is ending with the scene in play (its window closed, a quit, a termination signal):
  // the game in progress is saved as the pause saves it, unless the pause already did.
  void leaveApplication() override;

  // The find list (MainGameFind.cpp). A scene whose list would be empty, or an item without its
  // picture (its sprite resource missing, not parsed, or without the item's animation: the box
  // names the sprite file; a picture that animation names missing or not decoded: the box names
  // the picture), ends the game with a box naming the file (ScreenDataFailure.h); names of the
  // list the scene does not hold are logged as an ERROR naming the scene file and the names.
  virtual void buildFindList();
  void onItemFound(UIActor* actor, bool restoring);
  // The list's label of an item category: its string-table text ("$" text as it is), with "found/total"
  // when the category holds more than one item; "$" first, as a text actor takes a literal.
  static TavWString formatItemLabel(const TavWString& name, int32_t remaining, int32_t total);
  void updateLabelQueue(float seconds);
  // The click test of "cancelFailclick".
  void testClick(const UIEvent& event);

  void startBackgroundSounds() { playBackgroundSounds(true); }
  void stopBackgroundSounds() { playBackgroundSounds(false); }
  void playBackgroundSounds(bool play);
  void showScore(int32_t value);
  // The moment, on the countdown clock, of the next ambient sound; -1 for none.
  float nextAmbienceDelay();
  void updateAmbience();

  // The scene XML path from "env" and "merge"; empty when either is refused.
  static TavWString getScenePath();
  // The resource groups load requests, in order.
  void getResourceGroups(TavArray<TavWString>& out) const;
  // The easy, medium and hard quotas of a list of length items.
  static void computeQuotas(int32_t length, float easyRatio, float mediumRatio, int32_t& easy, int32_t& medium,
                            int32_t& hard);
  // What orders the find list once its entries are collected.
  struct ArrangeOptions {
    int32_t length = kDefaultListLength;  // list length D
    int32_t shown = 0;                    // "hidden_object_max"
    bool hasRatios = false;               // the scene has "global_properties"
    float easyRatio = 0.0f;
    float mediumRatio = 0.0f;
    TavWString keyItem;                   // the key item's category
    bool useKeyItem = false;              // force the key item into the list
    bool exclusive = false;               // an exclusive list chose the entries
  };
  // Shuffles the entries with a generator seeded with seed, puts the key item among the shown
  // ones and selects the listed entries by the difficulty quotas, every step bounded by the
  // entries that exist. Entries beyond the list length are not deleted here.
  static void arrangeFindList(TavArray<CategoryItem*>& list, uint32_t seed, const ArrangeOptions& options);

  // State for tests and the harness.
  int32_t getPhase() const { return m_iPhase; }
  int32_t getScore() const { return m_iScore; }
  int32_t getScoreRoll() const { return m_iScoreRoll; }
  int32_t getComboBonus() const { return m_iComboBonus; }
  int32_t getComboCount() const { return m_iComboCount; }
  const TavArray<CategoryItem*>& getFindList() const { return m_findList; }
  const TavWString& getItemsFound() const { return m_itemsFound; }
  const TavWString& getFoundActorIds() const { return m_foundActorIds; }
  const TavWString& getSceneId() const { return m_sceneId; }
  ClickSpamGuard& getSpamGuard() { return m_spamGuard; }
  const TavVector2D& getPressPoint() const { return m_pressPoint; }
  const TavVector2D& getTapPoint() const { return m_tapPoint; }
  float getCoolDown() const { return m_fCoolDown; }
  float getPoints() const { return m_fPoints; }
  bool isItemFoundPending() const { return m_bItemFoundPending; }
  UIStyle* getHudProperties() const { return m_pHudProperties; }
  // The value the score text shows last (shared by every scene, -1 at start).
  static int32_t getShownScore();

  // Hints and flights (MainGameHints.cpp).
  // Starts a found item's flight to its list label; the label's animations wait its duration
  // plus a quarter second. Answers the label delay, 0 when every flight slot is busy.
  float startFoundFlight(UIActor* actor, const TavVector2D& to);
  // Advances the running flights (every update of play and the end phase).
  void updateFlights(float seconds);
  // The hint's spark goes half a second after a find.
  void hideHintSparkSoon();
  // "hintClicked" and "closeHint"; false for any other event.
  bool onHintEvent(const UIEvent& event);
  // The hint is ready again ("startGame", "finishGame").
  static void setHintReady();
  // Forgets the flights' pointers into the UI (reload, destruction); an item still flying goes
  // back to the game layer's drawing first.
  void clearFlights();
  // The number of found-item flights that can run at once; a label waits this much longer than
  // its item's flight.
  static constexpr uint32_t kFoundFlights = 10;
  static constexpr float kLabelWait = 0.25f;
  // The hint's target: the previous one while it is still enabled, else a random enabled actor of
  // the list; null when no listed actor is enabled.
  UIActor* chooseHintTarget();
  static bool isHintReady();
  const HintEffect& getFoundFlight(uint32_t index) const { return m_foundEffects[index]; }
  const HintEffect& getHintFlight() const { return m_hintEffect; }
  UIActor* getHintTarget() const { return m_pHintTarget; }

  // Pause, save and restore (MainGameSave.cpp).
  void pauseAndSave();
  // What became of a save of the game in progress.
  enum class SaveOutcome { kSaved, kFailed, kSavingOff };
  // Writes the game in progress into the profile (the keys below) and saves the profile file,
  // unless the game-wide value "nosave" is set. A failed file write is logged by the profile.
  SaveOutcome saveGameInProgress();
  // Whether play is under way: the clock is set and the scene has not ended.
  bool isInPlay() const { return m_iPhase == kPhaseWaitStart || m_iPhase == kPhasePlay; }
  // Replays the saved game in the clock's phase (when m_bHasSavedGame).
  void restoreSavedGame();
  // The screen above was popped: the saved game is discarded.
  void discardSavedGame();
  // A game saved for the pause screen, as the profile keeps it under the scene's id followed by
  // ".timeLeft", ".iPts", ".saved" and ".itemsFound" (".savedGame" true while it waits).
  struct SavedGame {
    int32_t timeLeftMs = 0;      // time left, whole milliseconds
    int32_t score = 0;           // the score
    TavWString foundActorIds;    // comma-separated ids of the actors found
    TavWString itemsFound;       // comma-separated names of the completed entries
  };
  // Seconds as whole milliseconds, to the nearest one.
  static int32_t toWholeMilliseconds(double seconds);
  static void writeSavedGame(ProfileManager& profile, const TavWString& sceneId, const SavedGame& game);
  // The saved keys of the scene; whether ".savedGame" is true.
  static bool readSavedGame(ProfileManager& profile, const TavWString& sceneId, SavedGame& game);
  // ".savedGame" false and the other saved keys removed.
  static void clearSavedGame(ProfileManager& profile, const TavWString& sceneId);
  bool isPausing() const { return m_bPausing; }
  // pauseAndSave on the scene given as its object, for a platform back key (none on this system).
  static void pauseCallback(void* scene);

protected:
  // Sounds through the state's sound hooks; names from data are checked first.
  void playSceneSound(const TavWString& name, int32_t loops);
  void stopSceneSound(const TavWString& name);
  // Phase steps; false ends the update early.
  bool runPhase(float seconds);
  void playStep(float seconds);
  void endScene();
  void pushResult();
  void applySpamPenalty();
  void scoreFind();
  void rollScore();
  // The label of entry at index and its strike mark, created from the templates.
  void createLabel(CategoryItem* item, uint32_t index, const TavVector2D& position, bool shown, UIActorText* labelTemplate,
                   UIActorButton* strikeTemplate);
  void addPointsText(const TavWString& templateId, const TavWString& format, int32_t value, const TavWString& id);
  void completeEntry(CategoryItem* item, uint32_t index, float labelDelay, bool restoring);
  void queueLabelSwap(CategoryItem* done, CategoryItem* replacement, float labelDelay);
  void clearFindList();
  int32_t getListLength();
  // Whether the item has its picture (itemPictureFault, ItemPicture.h); when not, the failure is
  // reported.
  static bool hasItemPicture(UIActor* item);
  void readHudLayout();
  UILayer* gameLayer() const;
  UILayer* hudLayer() const;

  ClickSpamGuard m_spamGuard;
  UIActorText* m_pScoreText;
  UIActorText* m_pSpeedBonusText;
  UIActorText* m_pPointsText;
  UIActorText* m_pBonusText;
  int32_t m_iScore;
  int32_t m_iScoreRoll;
  int32_t m_iComboBonus;
  int32_t m_iComboCount;
  TavWString m_itemsFound;
  bool m_bItemFoundPending;
  float m_fComboTimer;
  TavVector2D m_pressPoint;
  TavVector2D m_tapPoint;
  UIActorEffect* m_pFoundItEffect;
  UIActorEffect* m_pNotFoundItEffect;
  TavArray<CategoryItem*> m_findList;  // owned
  UIActor* m_pHintTarget;
  int32_t m_iPhase;
  float m_fCoolDown;
  float m_fPoints;
  UILayerPtr* m_pSpamLayer;

  // Hints and flights
  HintEffect m_foundEffects[kFoundFlights];  // found items flying to the list
  HintEffect m_hintEffect;                   // the hint's smoke

  bool m_bPausing;
  ProfileManager* m_pProfileManager;
  TavWString m_sceneId;
  TavWString m_foundActorIds;
  bool m_bHasSavedGame;
  bool m_bStartRequested;
  LabelSwap* m_pLabelQueueHead;
  LabelSwap* m_pLabelQueueTail;
  float m_fLabelQueueTime;
  UIStyle* m_pHudProperties;
  TavWString m_ambienceSound;
  float m_fAmbienceTimer;

  // The list layout of "hud_properties".
  TavVector2D m_listStart;
  TavVector2D m_listStep;
  int32_t m_iListMax;
  int32_t m_iListColumns;
  // The entries the list was built with (the list length, or fewer when the scene has fewer
  // categories).
  int32_t m_iListBuilt;

  // Pause, save and restore
};

// The pool of label swaps shared by every scene (40 records, refilled at each construction).
LabelSwap* takeLabelSwap();
void returnLabelSwap(LabelSwap* swap);
void refillLabelSwapPool();
