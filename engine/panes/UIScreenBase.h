#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"
#include "engine/kernel/State.h"
#include "engine/panes/UIBaseListener.h"

class GxLayerUI;
class GxUIBaseController;
class TiXmlElement;
class XmlResource;

// The base of the screens of a screen flow (UIScreenManager): a state that builds its pane
// layouts from a "UILayers" description (one GxLayerUI and one GxUIBaseController per "UILayer",
// the controller listening back to the screen), wires the layers' connections, reads the
// screens' string table from "Common/Strings.xml" (once per program run, for all screens),
// translates texts with numeric variables, reads a sound configuration and drives the loading-
// screen layers of the GraphicsManager.
//
// A derived screen sets m_pXMLStateElement and the XML resource and decides when it loads its
// layers, strings, connections and sounds, what it does each frame and when it is loaded
// (isLoading stays true for this class itself).
//
// Owns its layers and controllers; the destructor takes the layers out of the GraphicsManager
// before deleting them. "UILayers" elements may inherit from other "UILayers" elements of the
// screen's XML resource ("inheritsFrom"); a chain that comes back to an element already read is
// logged and cut.
class UIScreenBase : public State, public UIBaseListener {
public:
  TAV_CLASS_NAME(UIScreenBase)
  using LayerMap = TavMap<GxLayerUI*, TavWString>;
  using ControllerMap = TavMap<GxUIBaseController*, TavWString>;
  using ParamMap = TavMap<TavWString, TavWString>;
  struct SoundGroup {
    TavWString file;
    TavWString id;
  };

  UIScreenBase();
  ~UIScreenBase() override;
  UIScreenBase(const UIScreenBase&) = delete;
  UIScreenBase& operator=(const UIScreenBase&) = delete;

  // State.
  void enter() override {}
  void suspend(bool popping) override;
  void resume() override;
  void update(float seconds) override { (void)seconds; }
  void load() override {}
  bool isLoading() override { return true; }

  virtual void initScreen();
  virtual void onInitHook1() {}
  virtual void onInitHook2() {}
  virtual void onInitHook3() {}
  virtual void onInitHook4() {}
  virtual void clearLoadingScreen() { m_bLoadingScreenActive = false; }
  virtual void renderLoadingFrame();
  virtual void onHook(int32_t value) { (void)value; }
  virtual bool handlesInit() { return false; }

  // UIBaseListener: button panes light up under a pointer.
  void onPaneEnter(uint8_t player, GxActorUI* pane) override;
  void onPaneLeave(uint8_t player, GxActorUI* pane) override;

  // Layers and controllers.
  void initUILayers(const TiXmlElement* layers);
  void initUILayersAndTexts(const TiXmlElement* layers);
  GxLayerUI* createUILayer(const TiXmlElement* element, const char* id, const char* arcFile, const char* layout);
  void applyLocIDs();
  GxLayerUI* findLayer(const TavWString& id) const;
  GxUIBaseController* findController(const TavWString& id) const;
  void showLayer(const TavWString& id);
  void hideLayer(const TavWString& id);
  void addLayersToGraphics();
  void showAllControllers();
  void hideAllControllers();
  void showController(const TavWString& id);
  void hideController(const TavWString& id, bool instant = false);
  void showControllerPane(const TavWString& controller, const TavWString& pane);
  void hideControllerPane(const TavWString& controller, const TavWString& pane);
  void unloadShared();
  void loadConnections(const TiXmlElement* element);
  bool getPopOnLeave() const { return m_bPopOnLeave; }
  void setPopOnLeave(bool pop) { m_bPopOnLeave = pop; }
  void addSharedLayer(const TavWString& id) { m_sharedLayers.add(id); }
  void addSharedController(const TavWString& id) { m_sharedControllers.add(id); }
  const LayerMap& getLayers() const { return m_layers; }
  const ControllerMap& getControllers() const { return m_controllers; }
  GxUIBaseController* getLoadingController() const { return m_pLoadingController; }
  bool isLoadingScreenLoaded() const { return m_bLoadingScreenLoaded; }
  bool isLoadingScreenActive() const { return m_bLoadingScreenActive; }

  // Texts.
  void loadStrings();
  static void loadStringElement(const TiXmlElement* strings);
  static TavWString getString(const TavWString& id);
  static TavWString translateWithValues(const TavWString& id, uint32_t value1, uint32_t value2 = 0,
                                        uint32_t value3 = 0, uint32_t value4 = 0);
  static void convertLineBreaks(TavWString& text, bool& found);
  static bool areStringsLoaded() { return s_bStringsLoaded; }
  // Empties the screens' string table and clears its loaded flag (tests, shut-down).
  static void releaseStrings();

  // Sound configuration and element readers.
  void loadSoundConfig(const TiXmlElement* sound);
  static void readParams(ParamMap& params, const TiXmlElement* element);
  static void setParam(ParamMap& params, const TavWString& key, const TavWString& value);
  static void copyParams(const ParamMap& source, ParamMap& target);
  static float readFloatChild(const TiXmlElement* element, const char* child);
  static int32_t readIntChild(const TiXmlElement* element, const char* child);
  const ParamMap& getSoundParams() const { return m_soundParams; }
  const TavArray<SoundGroup>& getSoundGroups() const { return m_soundGroups; }
  const TavArray<ParamMap*>& getListenerParams() const { return m_listenerParams; }

  const TavArray<TavWString>& getSystemTextIDs() const { return m_systemTextIDs; }
  void setXMLResource(XmlResource* resource) { m_pXMLResource = resource; }

  static const char* const kStringsFile;  // "Common/Strings.xml"

protected:
  const TiXmlElement* m_pXMLStateElement;
  XmlResource* m_pXMLResource;

private:
  bool isShared(const TavArray<TavWString>& list, const TavWString& id) const;

  LayerMap m_layers;
  ControllerMap m_controllers;
  TavArray<ParamMap*> m_listenerParams;
  ParamMap m_soundParams;
  TavArray<SoundGroup> m_soundGroups;
  TavArray<TavWString> m_sharedControllers;
  TavArray<TavWString> m_sharedLayers;
  bool m_bLoadingScreenLoaded;
  bool m_bLoadingScreenActive;
  bool m_bPopOnLeave;
  GxUIBaseController* m_pLoadingController;
  TavArray<TavWString> m_systemTextIDs;

  static inline ParamMap* s_pStrings = nullptr;
  static inline bool s_bStringsLoaded = false;
};
