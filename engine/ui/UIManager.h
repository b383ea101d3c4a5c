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
// The layer table, the active layer and input are added by the layers (UILayer); until then
// findUIObject finds nothing and "setLayer" only records the requested layer id.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Manager.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UICommon.h"

class GxAnim;
class GxAnim2DAttributeLib;
class UIObject;

class UIManager : public Manager, public UICommon {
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

  // The layer or actor of that id, or null.
  virtual UIObject* findUIObject(const TavWString& id);
  virtual void setActiveLayer(const TavWString& id);
  virtual void processCommandEvents();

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
  // The object a targeted event is delivered to, or null.
  virtual UIObject* findEventTarget(const TavWString& id) { return findUIObject(id); }
  void deliverToListeners(UIEvent& event);
  void deliverToListeners(UICommand& command);

private:
  GxAnim2DAttributeLib* m_pAnimLib;
  TavArray<UICommandEvent> m_commandEvents;
  TavWString m_requestedLayer;
  uint32_t m_iUpdateCount;
};
