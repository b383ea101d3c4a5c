#pragma once
// The common base of the five mini-games. On top of GameState it brings:
//   - the shared package "MinigameCommon" (after the main menu's resources are unloaded);
//   - the layers "MinigameCommonLayer" (drawn behind everything) and "MinigameHudLayer" (the
//     skip and menu buttons), with the hidden-object HUD actors of "HudLayer" hidden;
//   - the skip button, usable kSkipDelayFrames updates plus kSkipDelaySeconds of frame time after
//     the layers were added ("disableEvent" at the start, "enableEvent" to "SKIP_BTN" and
//     "SKIP_BTN_text" when the countdown ends; a negative countdown keeps it disabled);
//   - the "Variable" name/value pairs of a layout element (the first of a name wins);
//   - the layout element of the game-wide "phase", the time limit of the layout or the game
//     element in hard difficulty, and the help button's tooltip;
//   - the frame's steps every game takes: the skip countdown and the result pause before its own
//     play (stepResultPause), the clock after it (runClock);
//   - the result screen pushed below the game with its screen XML (pushResultScreen) and given its
//     texts as the game's glow hides and the overlay fades in (showResultTexts);
//   - the points won (m_iPoints) and commitScore, which adds them to the profile's
//     "currentPoints" and sets "incrementNextAutoPlay";
//   - the UI commands "MinigameSkip" (leave without points, the playlist goes on) and
//     "MinigameMenu" (back to the main menu).
//
// Rules every game shares:
//   - The result pause after a game is won is "time_delay" of "global_properties", at least
//     kMinResultDelay: a pause of 0 or less would never start the result push.
//   - Layout tables read from XML are growable (LayoutNameTable) and refuse, with a log line,
//     what exceeds the limits of the layout format.
//
// Each game calls load, initFromXML, addLayers and update of this base first in its own versions,
// and calls commitScore when it pushes its result screen.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"
#include "game/framework/GameState.h"

class TiXmlElement;

// A table of names read from a layout element, growing as needed, with the limits of the layout
// format: at most maxCount names of at most maxLength UTF-16 units each. A name over the length,
// or any name once the table is full, is refused with a log line naming the table's owner.
class LayoutNameTable {
public:
  LayoutNameTable(const char* owner, uint32_t maxCount, uint32_t maxLength)
      : m_owner(owner), m_uMaxCount(maxCount), m_uMaxLength(maxLength) {}

  // Appends the name; false (logged) when refused.
  bool add(const TavWString& name);
  void clear() { m_names.clear(); }
  uint32_t count() const { return m_names.size(); }
  const TavWString& operator[](uint32_t index) const { return m_names[index]; }
  const TavArray<TavWString>& names() const { return m_names; }
  uint32_t getMaxCount() const { return m_uMaxCount; }
  uint32_t getMaxLength() const { return m_uMaxLength; }

private:
  const char* m_owner;  // for the log lines
  uint32_t m_uMaxCount;
  uint32_t m_uMaxLength;
  TavArray<TavWString> m_names;
};

class MiniGame : public GameState {
public:
  static constexpr int32_t kSkipDelayFrames = 10;
  static constexpr float kSkipDelaySeconds = 10.0f;
  // The smallest result pause: the result is pushed in the frame after the pause runs out.
  static constexpr float kMinResultDelay = 0.0001f;
  // Hard difficulty's time limit where neither the layout nor the game element gives one.
  static constexpr double kDefaultHardTimeLimit = 600.0;

  // Leaves a mini-game for the main menu: the live main menu pops every screen above it (logged
  // and nothing more without one).
  static void returnToMenu();

  MiniGame();
  ~MiniGame() override;

  // The frame; then the mini-game's back handler (onBackKey) goes into the shared back hook.
  void update(float seconds) override;
  // The back action of a mini-game: a tap on the enabled "MENU_BTN" of "MinigameHudLayer"; false
  // when there is none.
  static bool onBackKey(GameState* owner);
  // The main menu's resources go, "MinigameCommon" comes; the game then loads its own packages.
  void load() override;
  // GameState's, then the four timing attributes of "global_properties" when the screen has it.
  void initFromXML(const TavWString& path) override;
  void addLayers() override;
  // Adds the points to the profile's "currentPoints" and sets "incrementNextAutoPlay".
  virtual void commitScore();
  void onUICommand(UICommand* command) override;

  // False while the game should do nothing more this frame (the first kSkipDelayFrames
  // updates); runs the skip countdown.
  bool updateSkipButton(float seconds);

  // What a game does with the rest of its frame after stepResultPause.
  enum class Step {
    kPlay,       // it plays
    kWait,       // nothing more: the skip wait, the result pause running, or the result shown
    kResultDue,  // the result pause ran out in this frame: it pushes its result, nothing more
  };
  // The skip countdown (updateSkipButton), then the result pause: a pause above 0 counts down,
  // a negative one means the result is shown already.
  Step stepResultPause(float seconds);
  // The clock of a game in play: while running with time left, the time left goes down and, when
  // it runs out, the result pause of timeUpPause starts; otherwise the clock's arrows show. The
  // arrows and the time text follow either way. True when time was left and is left still.
  bool runClock(float seconds, bool running, float timeUpPause);
  // The element's "Variable" children ("name", "value"); a name already present keeps its value.
  void loadVariables(const TiXmlElement* element);
  // The value of a variable as a number; 0 when missing.
  float getVariable(const TavWString& name) const;
  float getVariable(const char* name) const { return getVariable(TavWString(name)); }

  // The result pause after a win: "time_delay", at least kMinResultDelay.
  float getResultPause() const;

  // The layout child of the game element for the game-wide "phase": the first child of that tag
  // whose "phase" equals it, else the first child of that tag; null when there is none.
  static const TiXmlElement* chooseLayout(const TiXmlElement* game, const char* tag);
  // Sets the time limit and the time left. In hard difficulty: the layout's "timelimit", else the
  // game element's, else hardDefault (either element may be null; with wholeSeconds the attribute
  // is read as a whole number; a value that is no finite number gives hardDefault). In any other
  // difficulty: otherLimit.
  void setUpTimeLimit(const TiXmlElement* layout, const TiXmlElement* game, bool wholeSeconds,
                      double hardDefault = kDefaultHardTimeLimit, double otherLimit = kNoTimeLimit);

  int32_t getPoints() const { return m_iPoints; }
  bool isCompleted() const { return m_bCompleted; }
  int32_t getSkipDelayFrames() const { return m_iSkipDelayFrames; }
  float getSkipDelay() const { return m_fSkipDelay; }
  float getResultDelay() const { return m_fResultDelay; }
  UILayerPtr* getCommonLayer() const { return m_pCommonLayer; }
  UILayerPtr* getMinigameHud() const { return m_pMinigameHud; }

  // The hidden-object HUD actors of "HudLayer" that mini-games hide.
  static const char* const kHiddenHudActors[13];

protected:
  // The feedback sounds the mini-games share.
  static constexpr const char* kSelectSound = "Sound/Object_Select_Success0.wav";
  static constexpr const char* kClickSound = "Sound/click_Alt.ogg";
  static constexpr const char* kCompleteSound = "Sound/Scene_Complete.wav";

  // An integer attribute the layout cannot do without; false, logged with what is lost (the
  // consequence, such as "No board"), when it is missing or no number.
  bool requiredInt(const TiXmlElement* element, const char* name, int32_t& out, const char* consequence) const;
  // The layer of a layer entry; null without the entry or its layer.
  static UILayer* loadedLayer(UILayerPtr* entry);
  // The tooltip (a string key) the help button "helpicon" of "MinigameHudLayer" shows: the
  // button takes no presses, so it is its "disabled-tooltip".
  void setHelpTooltip(const char* key);
  // Pushes "ResultScreen" below the current screen with the screen XML given; null when it could
  // not be pushed.
  GameState* pushResultScreen(const TavWString& xmlPath);
  // The pushed result screen (when it is one) takes its title and body; the glow hides and the
  // overlay fades in at the result screen's speed.
  void showResultTexts(GameState* pushed, const TavWString& title, const TavWString& body);
  // Sends the event to the actor of that id in "MinigameHudLayer" (its handlers run at once).
  void sendHudEvent(const char* actorId, const char* eventName);
  // "MinigameHudLayer" inactive (its buttons answer no more) and visible.
  void closeMinigameHud();

  int32_t m_iPoints;
  bool m_bCompleted;
  UILayerPtr* m_pCommonLayer;
  UILayerPtr* m_pMinigameHud;
  TavMap<TavWString, TavWString> m_variables;
  int32_t m_iSkipDelayFrames;
  float m_fSkipDelay;
};
