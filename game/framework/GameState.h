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

#include "engine/core/containers/List.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "engine/kernel/input/InputListeners.h"
#include "engine/ui/UIListener.h"
#include "game/framework/GameStateBase.h"

class BufferedEffect;
class ProfileManager;
class UIActor;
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
  void update(float seconds) override;
  // Loads the state XML into the UI manager; the screen takes the id of its "UIManager" element
  // as its name and registers under it.
  void initFromXML(const TavWString& path) override;

  // The UI commands of the screen's layers: "removeLayer" (inactive, out of the graphics lists),
  // "insertLayer" (into the lists, active, then the main layer back on top), "enableLayer"
  // (active and visible) and "disableLayer" (inactive, still visible), each naming a loaded layer
  // of the screen's UI; other ids change nothing.
  void onUICommand(UICommand* command) override;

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

  UILayerPtr* m_pLoadingLayer;
  TavList<BufferedEffect*> m_effects;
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

private:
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
