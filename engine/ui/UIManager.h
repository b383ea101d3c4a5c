#pragma once
// The UI of one screen: the registries of styles and event-handler sets (UICommon), the screen's
// library of keyframe attribute animations, and the queue through which UI events and commands
// travel to their targets and to the listeners (UIListener; in the game, the screen's state).
//
// Delivery (processCommandEvents, run by update): the queue is walked from its first item, the
// count read again before each item, so what handlers, commands and listeners queue meanwhile
// is delivered in the same pass after what was already waiting; each item is copied out first.
// An event goes to its target object (when it names one, see findEventTarget), then to every
// listener; a command goes to every listener only (targeted commands were routed by the
// UIObject that ran them). The queue is empty after the pass.
//
// One delivery pass handles at most kMaxPassItems items; the rest (a handler re-sending its own
// event without end) waits for the next update, with a log line.
//
// Layers: a table of entries by id, each loaded (created by its "class" through the class
// factory, filled by the UILoader from its element) when added (loadAll) or when it becomes the
// active layer. One layer is active: it is in the GraphicsManager and receives the input, which
// the manager turns into UI events from its tenth update on ("buttonPress", "buttonRelease",
// "stylusDown", "stylusDrag", "stylusUp"; each event carries its own copy of the input record).
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/object/Manager.h"
#include "engine/kernel/input/InputListeners.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UICommon.h"

class GxAnim;
class GxAnim2DAttributeLib;
class TiXmlElement;
class UILayer;
class UIObject;
class XmlResource;

// One entry of the layer table.
struct UILayerPtr {
  TavWString m_className;  // empty: a plain UILayer
  TavWString m_id;
  UILayer* m_pLayer = nullptr;            // owned by the manager while loaded
  const TiXmlElement* m_pElement = nullptr;  // in the manager's XML resource
  bool isLoaded() const { return m_pLayer != nullptr; }
};

class UIManager : public Manager, public PCInputListener, public UICommon {
public:
  TAV_CLASS_NAME(UIManager)

  // One item of the delivery queue: an event, or (event name empty) a command.
  struct UICommandEvent {
    UIEvent m_event;
    UICommand m_command;
  };

  UIManager();
  ~UIManager() override;

  // writeXml.
  void serialize(Serializer& serializer) override;
  // One frame: counts the update, applies queued listener changes, delivers the queue.
  void update(uint32_t dt) override;

  static const uint32_t kMaxPassItems = 10000;

  // The layer of that id when loaded, else the active layer's actor of that id, or null.
  virtual UIObject* findUIObject(const TavWString& id);
  // Deactivates and hides the current layer; loads, shows and activates the new one (queuing
  // "activated"). An id the table lacks leaves no layer active; an entry that does not load
  // is logged and leaves no layer active.
  virtual void setActiveLayer(const TavWString& id);
  virtual void attachActiveLayers();
  virtual void detachActiveLayers();
  virtual void suspendActiveLayers();
  virtual void resumeActiveLayers();
  virtual void processCommandEvents();

  // Layer table. A taken id is logged and refused (the first entry stays).
  bool addLayer(const UILayerPtr& entry, const TavWString& id);
  bool removeLayer(const TavWString& id);
  UILayerPtr* findLayerPtr(const TavWString& id);
  UILayer* getLayer(const TavWString& id);
  bool loadLayer(UILayerPtr* entry);
  void unloadLayer(UILayerPtr* entry);
  void showLayer(UILayerPtr* entry);
  void loadAllLayers();
  void unloadInactiveLayers();
  bool isLoadAll() const { return m_bLoadAll; }
  void setLoadAll(bool loadAll);
  // Without loading anything (the loader's "loadAll").
  void setLoadAllFlag(bool loadAll) { m_bLoadAll = loadAll; }
  const TavWString& getInitLayer() const { return m_initLayer; }
  void setInitLayer(const TavWString& id) { m_initLayer = id; }
  UILayer* getActiveLayer() const;
  const TavMap<UILayerPtr, TavWString>& getLayers() const { return m_layers; }
  XmlResource* getXmlResource() const { return m_pXmlResource; }
  void setXmlResource(XmlResource* resource) { m_pXmlResource = resource; }

  // Input from the input managers (PCInputListener).
  void onInputEvent(PCInputEvent event) override;

  void sendEvent(const UIEvent& event);
  void sendCommand(const UICommand& command);
  // The library's animation of that name, or null.
  GxAnim* findAnim(const TavWString& name) const;
  GxAnim2DAttributeLib* getAnimLib() const { return m_pAnimLib; }

  uint32_t getUpdateCount() const { return m_iUpdateCount; }
  uint32_t getQueuedCount() const { return m_commandEvents.size(); }
  // The id last given to setActiveLayer.
  const TavWString& getRequestedLayer() const { return m_requestedLayer; }

protected:
  // The object a targeted event is delivered to: a layer entry's layer when loaded and
  // active, else (no such entry) the active layer's actor of that id; or null.
  virtual UIObject* findEventTarget(const TavWString& id);
  void deliverToListeners(UIEvent& event);
  void deliverToListeners(UICommand& command);

  // One queued item to its target (events) and to the listeners.
  virtual void deliverItem(UICommandEvent& item);
  // The UI event an input makes (key press and release, stylus down, drag and up), or null
  // for one that makes none.
  virtual const TavWString* inputEventName(const PCInputEvent& event) const;
  // Records the input as the last one (its type, and its code or position when it makes an
  // event) and answers the name of its event, or null.
  const TavWString* recordInput(const PCInputEvent& event);

  PCInputEvent m_lastInput;

private:
  bool m_bLoadAll;
  TavMap<UILayerPtr, TavWString> m_layers;
  bool m_bUnloadPending;
  UILayerPtr* m_pActiveLayer;
  TavWString m_initLayer;
  XmlResource* m_pXmlResource;
  GxAnim2DAttributeLib* m_pAnimLib;
  TavArray<UICommandEvent> m_commandEvents;
  TavWString m_requestedLayer;
  uint32_t m_iUpdateCount;
};
