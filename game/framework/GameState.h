#pragma once
// The base of every game screen. It ties one screen's UI to the engine: it owns a GameUIManager
// that the screen's state XML fills, finds the screen's standard layers by id and hands them to
// the GraphicsManager, hears key and stylus input through two listeners of its own, and runs each
// frame's common work.
//
// Life: created by the GameManager (the root state by RootState::create), queued, pushed (load
// runs at once), made current when the push completes (initState from isLoading, then the old
// screen's suspend(false), then enter), suspended and resumed any number of times, reloaded on
// request, deleted when popped or at shut-down. Suspend and destruction write the profile file.
// While suspended a screen hears no input and gets no update; its layers stay in the graphics
// lists, inactive, visible or hidden as setLayersVisible last chose.
//
// Standard layers, bottom to top after addLayers: layers already present, the game layer,
// "HudLayer", the layers named by the game-wide value "addLayers", "Dust", "Glow", the main
// layer, the loading layer. A layer the UI does not have (or has not loaded) is skipped.
//
// The frame (update, while current): the difficulty clamp of the time fields, the torch level,
// the running buffered effects, the UI manager (which delivers the UI events and commands queued
// since the last frame), then the click feedback: a press that nothing handled sounds one of
// "Sound/Click1.wav" .. "Sound/Click5.wav" 0.2 s later; a screen that handles the press sets
// the hit flag within that time and the sound is dropped; a refused action asks for one of
// "Sound/Click_Negative1.wav" .. "Click_Negative3.wav" at once.
#include <cstdint>
#include <initializer_list>

#include "engine/core/containers/List.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "engine/kernel/input/InputListeners.h"
#include "engine/ui/UIListener.h"
#include "game/framework/GameStateBase.h"

class BufferedEffect;
class PageMeshCurl;
class ProfileManager;
class UIActor;
class UIActorText;
class UILayer;
class UIManager;
class UIStyle;
class XmlResource;
struct UILayerPtr;

class GameState : public GameStateBase, public UIListener {
public:
  // Key input reaches a screen only as UI events: the base handlers, which do nothing.
  class GameKeyListener : public KeyListener {
  public:
    explicit GameKeyListener(GameState* owner) : m_pOwner(owner) {}
    GameState* getOwner() const { return m_pOwner; }

  private:
    GameState* m_pOwner;
  };
  // Moves always reach the screen; presses and releases only while no buffered effect runs.
  class GameStylusListener : public StylusListener {
  public:
    explicit GameStylusListener(GameState* owner) : m_pOwner(owner) {}
    void onStylusMove(StylusEvent event) override;
    void onStylusDown(StylusEvent event) override;
    void onStylusUp(StylusEvent event) override;

  private:
    GameState* m_pOwner;
  };

  // Time limits of the clamp: in hard difficulty a limit above one hour becomes ten minutes, in
  // every other one a limit of an hour or less becomes five days (no practical limit).
  static constexpr double kHardTimeLimit = 600.0;
  static constexpr double kNoTimeLimit = 432000.0;
  static constexpr float kClickDelay = 0.2f;

  GameState();
  // Leaves the named-screen table (unless orphaned), deletes the UI and the running effects, and
  // writes the profile file.
  ~GameState() override;

  uint32_t getClassID() const override { return m_iClassID; }
  // An element "State" with "id" = "GameState" holding the UI manager's own element.
  void serialize(Serializer& serializer) override;
  virtual const char* getClassName() const { return "GameState"; }

  // The UI's input and the screen's listeners off; with removeLayers the standard layers leave
  // the graphics lists; every standard layer still held is made inactive and visible or hidden
  // as setLayersVisible chose; the profile is written.
  void suspend(bool removeLayers) override;
  // The screen above was popped: the standard layers active again, a pending reload then a
  // pending refresh of the GameManager run, the listeners come back.
  void resume() override;
  // The frame; first the screen's default back handler (popOnBack) goes into the shared back
  // hook when the hook is empty (BackHook.h).
  void update(float seconds) override;
  // The application is ending: the profile store hears that the saves of the leave follow (a
  // failure among them is told once after the shut-down, ProfileSaveNotice.h).
  void leaveApplication() override;
  // The default back action: one screen popped.
  static bool popOnBack(GameState* owner);
  // Loads the state XML into the UI manager; the screen takes the id of its "UIManager" element
  // as its name and registers under it.
  // A state XML that is not there, does not parse or lacks its "UIManager" element, and a text
  // whose font did not load, end the game with a box naming the file (ScreenDataFailure.h); only
  // a screen whose isStateXmlOptional holds goes on empty without its file.
  void initFromXML(const TavWString& path) override;
  // Whether the screen goes on without a state XML (a warning, an empty screen); false.
  virtual bool isStateXmlOptional() const { return false; }
  // The first text of the screen's layers whose font a font description skipped, and the file
  // and cause to name (GxFontResource::findFailedFont); false when every text has its font.
  bool findTextWithFailedFont(TavWString& file, const char*& cause) const;

  virtual void preloadResources(const TavWString& path);
  virtual void setLayersVisible(bool visible);
  virtual void onStylusMove(StylusEvent event);
  virtual void onStylusUp(StylusEvent event);
  virtual void onStylusDown(StylusEvent event);
  UIManager* getUIManager() const { return m_pUIManager; }
  // Starts the screen's background music ("music_properties": "bg_music", "bg_music_fadeIn").
  virtual void refresh();
  // Rebuilds the UI: suspend with layer removal, a new UI manager, initState again. The name,
  // parameters and class ID stay.
  virtual void reload();
  // Finds the standard layers and puts them into the graphics lists in their order.
  virtual void addLayers();

  // Set by the GameManager before it hands the screen over.
  void setOrphaned() { m_bOrphaned = true; }
  bool isOrphaned() const { return m_bOrphaned; }
  void setClassID(uint32_t classID) { m_iClassID = classID; }
  void setParameters(const TavWString& parameters) { m_params = parameters; }
  const TavWString& getParameters() const { return m_params; }
  // The state XML that a popup or result screen shows (given by its pusher).
  void setXmlPath(const TavWString& path) { m_xmlPath = path; }
  const TavWString& getXmlPath() const { return m_xmlPath; }
  const TavWString& getName() const { return m_name; }

  // Puts "Dust" and then "Glow" just below the main layer.
  void placeOverlayLayers();
  // The running buffered effects; the screen owns them.
  void addEffect(BufferedEffect* effect);
  bool hasRunningEffects() const { return m_effects.count() > 0; }

  // Click feedback switches for the screen's own handlers.
  void setClickHit() { m_bClickHit = true; }
  void setNegativeClick() { m_bNegativeClick = true; }
  float getClickTimer() const { return m_fClickTimer; }

  double getTimeLimit() const { return m_fTimeLimit; }
  double getTimeLeft() const { return m_fTimeLeft; }
  void setTimeLimit(double seconds) { m_fTimeLimit = seconds; }
  void setTimeLeft(double seconds) { m_fTimeLeft = seconds; }
  float getTorchLevel() const { return m_fTorchLevel; }
  void setTorchSwitch(float value) { m_fTorchSwitch = value; }
  const TavVector2D& getStylusPos() const { return m_stylusPos; }
  UIStyle* getGlobalProperties() const { return m_globalProperties; }
  UIStyle* getMusicProperties() const { return m_musicProperties; }
  UIStyle* getStringTable() const { return m_stringTable; }
  UILayerPtr* getGameLayer() const { return m_pGameLayer; }
  UILayerPtr* getMainLayer() const { return m_pMainLayer; }
  UILayerPtr* getHudLayer() const { return m_pHudLayer; }
  UILayerPtr* getLoadingLayer() const { return m_pLoadingLayer; }

  // The overlays shared by every screen, taken from the first screen whose UI has them; they go
  // with that screen's UI. While the glow is held hidden addLayers does not activate it.
  static UILayerPtr* getGlowOverlay();
  static UILayerPtr* getDustOverlay();
  static void setGlowHidden(bool hidden);
  static bool isGlowHidden();

  // State XML and UI commands (GameStateXml.cpp, GameStateCommands.cpp).
  // Re-applies the state XML's includes and the texts of the loaded layers (the path is not used).
  virtual void applyUIIncludes(const TavWString& path);
  // "command=NAME[,PARAM]" events become commands; "fadeOutPopup" and "removePopup" close the
  // popup; any other targeted event goes, once, to the screen on the stack whose class the target
  // names.
  void onUIEvent(UIEvent* event) override;
  // The base's command vocabulary (GameStateCommands.cpp); a name it lacks does nothing.
  void onUICommand(UICommand* command) override;
  // The text of key (key itself, "$" kept, when it begins with "$"; else the loaded string tables'
  // text, and the state XML's "string_table" for a key no table holds) filled with the
  // integer arguments through formatSafe: only the integer conversions and "%%" are filled, never
  // more arguments than given; anything else stays as written. At most kTextBufferUnits - 1 UTF-16
  // units, a surrogate pair never split. The result lives until the next call.
  const TavWString& formatString(const TavWString& key, std::initializer_list<int64_t> args = {});
  static constexpr uint32_t kTextBufferUnits = 256;
  const TavVector2D& getSliderValue() const { return m_sliderValue; }
  UIActor* getDragSlider() const { return m_pDragSlider; }
  UIActor* getLastSlider() const { return m_pLastSlider; }

  // Screen furniture (GameStateFurniture.cpp).
  // The shared overlays fade toward target at speed (opacity per second).
  static void setOverlayFade(float target, float speed);
  static float getOverlayOpacity();
  static float getOverlayTarget();
  // Wall-clock seam of the HUD clock: the hours (0-23) and minutes of the local time; null puts
  // the system clock back.
  using WallClock = void (*)(int32_t& hours, int32_t& minutes);
  static void setWallClock(WallClock clock);
  // Random seam of the torch flicker: numbers in [0, 1); null puts the game generator back.
  using UnitRandom = float (*)();
  static void setFurnitureRandom(UnitRandom random);
  // The smoothed flicker and scale of the torch glow (shared by every screen).
  static void setGlowFlicker(float flicker, float scale);
  // The main menu answers the current chapter's id and group title (false: none); until it is
  // installed no chapter is current.
  using ChapterQuery = bool (*)(TavWString& id, TavWString& groupTitle);
  static void setChapterQuery(ChapterQuery query);
  // The cursor, torch and cursor effect of the main layer, at the last stylus event.
  void updateCursor();
  // A covered screen's cursor, torch glow and tooltip stay hidden until it updates again (its
  // layers may stay drawn beneath the screen above, whose own cursor and tooltip show).
  void hideCursor();
  void updatePauseRibbon(float seconds);
  static void updateOverlays(float seconds);
  void updateClockArrows();
  void showClockArrows();
  void updateTimeText();
  void playTimeTextFly();
  // Shows the tooltip of the topmost actor under (x, y) ("tooltip", or "disabled-tooltip" for a
  // disabled actor; "${key}" shows the game-wide value of key).
  virtual void updateTooltip(float x, float y);
  // Where a tooltip placed at `at` shows its whole text on the screen: moved left (never past the
  // left side) when the text would run off the right side.
  static TavVector2D keepTooltipOnScreen(UIActorText* tooltip, TavVector2D at);
  void showTooltipAtStylus();
  void hideTooltip();
  static bool areTooltipsEnabled();
  // Shows a popup layer over the screen (replacing the one shown) and fades it in.
  virtual void showProgressScreen(const TavWString& layerId);
  void hidePopupLayer();
  UILayerPtr* getPopupLayer() const { return m_pPopupLayer; }
  // Every visible actor of the layer without "donotanimate" is disabled and plays the animation
  // ("fadeOut": only those with an alpha of at least 10).
  virtual void animateLayer(UILayerPtr* layer, const TavWString& animName);
  // Every visible actor of the game layer and "HudLayer" plays its "outAnim".
  void playOutAnims();
  // Enables every actor of the layer without "donotenable".
  virtual void enableActors(UILayerPtr* layer);
  // enableActors of the game layer, less "menuBtn_survey".
  virtual void enableMenuButtons();
  // The idle corner curl of a book page: one mirrored PageMeshCurl at (511, 347) in the game
  // layer's 2D layer, built when the screen has none yet (a rebuilt UI gets the same one back).
  void createPageCurl();
  PageMeshCurl* getPageCurl() const { return m_pPageCurl; }
  // The loading layer's "loadingChapterGroupDesc" shows the current chapter's group title.
  void setLoadingChapterText();
  void setCursorShown(bool shown) { m_bCursorShown = shown; }

protected:
  // "HudLayer": found, made active and added.
  void initHUD();
  // Makes the layer active and puts it on top of the graphics lists (once: a layer already there
  // moves to the top).
  static void showLayer(UILayer* layer);
  // Takes the layer out of the graphics lists when it is there.
  static void removeFromGraphics(UILayer* layer);
  // Plays a feedback sound through the AudioManager (once, not looped).
  virtual void playFeedbackSound(const TavWString& name);
  // The sounds and music of the UI commands and the ribbon, through the AudioManager.
  virtual void playSoundEffect(const TavWString& name, int32_t loops, int32_t n);
  virtual void stopSoundEffect(const TavWString& name, int32_t fadeOut);
  virtual void playMusicTrack(const TavWString& name, int32_t loops, int32_t fadeIn);
  virtual void stopMusicTrack(const TavWString& name, int32_t fadeOut);

  UILayerPtr* m_pLoadingLayer;
  TavList<BufferedEffect*> m_effects;
  PageMeshCurl* m_pPageCurl = nullptr;  // owned
  UILayerPtr* m_pSecondLayer;   // a page layer kept beside the game layer
  UILayerPtr* m_pPopupLayer;    // the popup layer shown, or null
  bool m_bCursorShown;
  // Seconds of a timed screen. Double: limits of days must still count down by single frames.
  double m_fTimeLimit;
  double m_fTimeLeft;
  float m_fResultDelay;
  float m_fTimeDelay;
  int32_t m_iShowInterval;
  int32_t m_iRedStart;
  int32_t m_iRedInterval;
  int32_t m_iLastFlySecond;
  UIStyle* m_globalProperties;
  UIStyle* m_musicProperties;
  UIStyle* m_stringTable;
  UIActor* m_pLastSlider;
  UIActor* m_pDragSlider;
  TavVector2D m_dragStartPos;
  TavVector2D m_stylusPos;      // negative: none seen yet
  TavVector2D m_dragOffset;
  TavVector2D m_sliderValue;
  TavVector2D m_tooltipPos;
  bool m_bLayersVisible;
  float m_fClickTimer;
  bool m_bStylusPressed;        // a press since the last update
  bool m_bNegativeClick;        // play a negative click in the next update
  bool m_bClickHit;             // the screen handled the press: no click sound
  TavWString m_params;
  GameKeyListener m_keyListener;
  GameStylusListener m_stylusListener;
  UILayerPtr* m_pGameLayer;
  UILayerPtr* m_pMainLayer;
  UILayerPtr* m_pHudLayer;
  TavWString m_name;
  bool m_bOrphaned;
  XmlResource* m_pStateXml;     // owned by the ResourceManager
  UIManager* m_pUIManager;      // owned
  ProfileManager* m_pProfile;
  float m_fTorchLevel;
  float m_fTorchSwitch;
  uint32_t m_iClassID;
  TavWString m_xmlPath;
  // Furniture of the HUD (initHUD) and the result of formatString.
  UIActor* m_pTimeText;
  UIActor* m_pPauseButton;
  UIActor* m_pPauseText;
  int32_t m_iRibbonTarget;
  int32_t m_iPauseTextOffset;
  bool m_bPauseHovered;
  TavWString m_textBuffer;

private:
  // The HUD actors of "HudLayer" (initHUD).
  void initHUDActors();
  // The slider drag's three commands.
  void startDragSlider(UICommand* command);
  void dragSlider(UICommand* command);
  void endDragSlider(UICommand* command);
  static void resetOverlayFade();
  void clampTimeToDifficulty();
  void updateEffects(float seconds);
  void updateClickFeedback(float seconds);
  void addOverlayLayers();
  // Forgets every pointer into the UI manager (before it is deleted).
  void forgetUIPointers();
};

// A random click sound, "Sound/Click1.wav" .. "Sound/Click5.wav", and a random negative one,
// "Sound/Click_Negative1.wav" .. "Sound/Click_Negative3.wav" (from the shared game generator).
TavWString randomClickSound();
TavWString randomNegativeClickSound();
