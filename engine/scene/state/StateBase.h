#pragma once
#include <climits>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"
#include "engine/kernel/State.h"
#include "engine/panes/PaneStateReaders.h"
#include "engine/panes/UIBaseListener.h"

class GxLayerUI;
class GxUIBaseController;
class TiXmlElement;
class XmlResource;

// The base of the engine's scene states: a state with a pane-layout UI, a loading screen, the
// engine string table and the sound description.
//
// Loading. load reads "Framework/Common/StateBase.xml" (its State element of id "StateBase"):
// the layers and controllers of that element's "UILayers" form the loading screen. They go to
// the GraphicsManager's loading list at once; whatever a derived state builds later (through
// loadUILayers, from its own XML) is its own UI, which joins the GraphicsManager only when
// loading ends. isLoading answers true until the resources are complete and the frames to wait
// have run out; the first call that finds everything ready runs initState (which reads the
// sound description) and adds the state's own layers, in key order.
//
// "UILayers" elements: "UILayer" children with "id", "arcFile", "layout" and "visible"
// ("false" starts the layer hidden), the first "UIActor" child becoming the layer's controller;
// "inheritFrom" names another "UILayers" element of the base XML whose layers are read after the
// group's own (a cycle is logged and cut). A layer with id "LoadingScreen" marks the loading
// screen; its controller is the one with id "LoadingScreen", if any.
//
// "Common/Sound.xml": the "Sound" element of id "Sound" gives the sound properties (its property
// children, i.e. children with a "value", then its attributes), its "Groups" the sound groups
// ("id", "path", "level"; a group without "id" is skipped, one with an empty "path" is logged
// and skipped), its "Sound3D" more properties and one property table per "Listener". Reading
// again replaces what an earlier reading gave.
//
// Data errors (a missing base XML, duplicate ids, a group without path) are log lines; the
// state goes on without what they would have given. Owns its layers, controllers and listener
// tables.
class StateBase : public State, public UIBaseListener {
public:
  TAV_CLASS_NAME(StateBase)
  using LayerMap = PaneStateReaders::LayerMap;
  using ControllerMap = PaneStateReaders::ControllerMap;
  using PropertyMap = PaneStateReaders::PropertyMap;

  struct SoundGroup {
    TavWString path;  // folder of the group's sound resources
    TavWString id;
    int32_t level;    // kNoSoundLevel when the element gives none
  };
  static constexpr int32_t kNoSoundLevel = INT32_MIN;
  static constexpr uint8_t kPlayers = 4;

  static const char* const kBaseXmlFile;            // "Framework/Common/StateBase.xml"
  static const char* const kSoundFile;              // "Common/Sound.xml"
  static const char* const kSoundEffectPresetsFile;  // "Common/SoundEffectPresets.xml"

  // Positions in the loading-screen name list.
  enum LoadingName : uint32_t { kEmptyLineMarker = 0, kFirstLinePane = 1, kLoadingPhase = 4 };

  StateBase();
  ~StateBase() override;
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;

  // State.
  void enter() override {}
  void suspend(bool popping) override;
  void resume() override;
  void update(float seconds) override;
  void load() override;
  bool isLoading() override;

  virtual void reinitState() { initState(); }
  virtual void initState();
  virtual void onBeforeInitState() {}
  virtual GxUIBaseController* getCursorLayer();
  virtual void hideCursor(uint8_t player);
  virtual void showCursor(uint8_t player);
  virtual void loadSounds();
  virtual void onSoundsLoaded() {}
  virtual void onLayersShown() {}
  virtual void clearLoadingScreen() { m_bLoadingScreenShown = false; }
  // Called first by the game-play state's update.
  virtual void onBaseUpdate() {}

  // Layers and controllers.
  void loadUILayers(const TiXmlElement* layers);
  void readUILayers(const TiXmlElement* layers);
  GxLayerUI* initUILayers(const TiXmlElement* element, const char* id, const char* arcFile, const char* layout);
  GxUIBaseController* findController(const TavWString& id) const;
  GxLayerUI* findLayer(const TavWString& id) const;
  void showLayer(const TavWString& id);
  void hideLayer(const TavWString& id);
  void showController(const TavWString& id);
  void hideController(const TavWString& id, bool instant = false);
  void showControllerPane(const TavWString& controller, const TavWString& pane);
  void hideControllerPane(const TavWString& controller, const TavWString& pane);
  void setControllerPaneText(const TavWString& controller, const TavWString& pane, const TavWString& text);
  void showAllControllers();
  void hideStateControllers();
  void showCursorLayer();
  void hideAllCursors();
  void goHome();
  void releaseLoadingScreen();
  void updateLoadingScreen(uint32_t phase);
  const LayerMap& getLayers() const { return m_layers; }
  const ControllerMap& getControllers() const { return m_controllers; }
  const TavArray<TavWString>& getLoadingLayerNames() const { return m_loadingLayerNames; }
  const TavArray<TavWString>& getLoadingControllerNames() const { return m_loadingControllerNames; }
  TavArray<TavWString>& getLoadingScreenNames() { return m_loadingScreenNames; }
  GxUIBaseController* getLoadingScreen() const { return m_pLoadingScreen; }
  bool isLoadingScreenLoaded() const { return m_bLoadingScreenLoaded; }
  bool isLoadingScreenShown() const { return m_bLoadingScreenShown; }
  bool isInitialised() const { return m_bInitialised; }
  bool isReady() const { return m_bReady; }
  void setFramesToWait(uint32_t frames) { m_uFramesToWait = frames; }
  uint32_t getFramesToWait() const { return m_uFramesToWait; }
  const TiXmlElement* getStateElement() const { return m_pXMLStateElement; }
  XmlResource* getBaseXml() const { return m_pBaseXml; }

  // Texts: the engine string table.
  void loadStrings();
  static TavWString getString(const TavWString& id);

  // Sound description.
  virtual void loadSoundEffectPresets(const char* fileName) { (void)fileName; }
  void readSoundElement(const TiXmlElement* sound);
  // Empties the sound properties, groups and listener tables.
  void clearSounds();
  static void readSoundProperties(PropertyMap& properties, const TiXmlElement* element);
  static void setSoundProperty(PropertyMap& properties, const TavWString& name, const TavWString& value);
  static void copySoundProperties(const PropertyMap& source, PropertyMap& target);
  const PropertyMap& getSoundProperties() const { return m_soundProperties; }
  const TavArray<PropertyMap*>& getListenerProperties() const { return m_listenerProperties; }
  const TavArray<SoundGroup>& getSoundGroups() const { return m_soundGroups; }

  // The text of the first child of that tag as a number; 0 (logged) when there is none.
  static float readFloatElement(const TiXmlElement* element, const char* child);
  static int32_t readIntElement(const TiXmlElement* element, const char* child);

  // Program-wide: true while an engine state waits for its resources; the pop-up loading flag.
  static bool isLoadingFlagSet() { return s_bLoading; }
  static void setLoadingFlag(bool loading) { s_bLoading = loading; }
  static bool isPopupLoading() { return s_bPopupLoading; }
  static void setPopupLoading(bool loading) { s_bPopupLoading = loading; }

protected:
  bool isLoadingLayer(const TavWString& id) const;
  bool isLoadingController(const TavWString& id) const;
  // The loading-screen name at a position, or null past the end of the list.
  const TavWString* loadingScreenName(uint32_t position) const;

  LayerMap m_layers;
  ControllerMap m_controllers;
  GxUIBaseController* m_pCursorLayer;
  const TiXmlElement* m_pXMLStateElement;
  XmlResource* m_pBaseXml;
  TavArray<PropertyMap*> m_listenerProperties;
  PropertyMap m_soundProperties;
  TavArray<SoundGroup> m_soundGroups;
  bool m_bInitialised;
  uint32_t m_uFramesToWait;
  int32_t m_iFrameCounter;  // the game-play state's pause marker
  TavArray<TavWString> m_loadingControllerNames;
  TavArray<TavWString> m_loadingLayerNames;
  bool m_bLoadingScreenLoaded;
  bool m_bLoadingScreenShown;
  bool m_bTextLinesShown;
  GxUIBaseController* m_pLoadingScreen;
  TavArray<TavWString> m_loadingScreenNames;
  bool m_bReady;

private:
  static inline bool s_bLoading = false;
  static inline bool s_bPopupLoading = false;
};
