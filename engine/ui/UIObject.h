#pragma once
// The UI side of every layer and actor: an id, loose attributes (m_style), its own and borrowed
// event handlers, and the UIManager it belongs to.
//
// Command routing (handleUICommand), first rule that applies:
//   "setLayer"   the manager's setActiveLayer (param); nothing is queued.
//   "sendEvent"  queues the event named by the param for the target (this object when empty).
//   other target the object of that id runs it; with none, a target naming the current state's
//                class is queued for the listeners; anything else is dropped.
//   own          "setStyle" applies the named style; then every such command is queued for the
//                listeners.
// Event handling (handleUIEvent): each handler of the event's name runs its commands in order;
// a "buttonPress" / "buttonRelease" handler with a param runs only for the key that param names.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UICommon.h"

class UIManager;

class UIObject : public UICommon {
public:
  UIObject();
  ~UIObject() override;

  void writeXml(Serializer& serializer) override;
  virtual void setUIManager(UIManager* manager) { m_pUIManager = manager; }
  // "id", "style" and "eventHandlers" are applied; every attribute but "id" is stored. True.
  virtual bool setAttribute(UIAttribute* attribute);
  // Stores a copy, replacing the n-th of that name; "eventHandlers" accumulate instead. False
  // when an equal attribute is already stored.
  virtual bool addAttribute(UIAttribute* attribute, int32_t n = 1);
  // The n-th (1-based) stored attribute of that name, or null.
  virtual UIAttribute* getAttribute(const char* name, int32_t n = 1) const;
  virtual void handleUICommand(UICommand* command);
  virtual void handleUIEvent(UIEvent* event);
  // "id", then the stored attributes and own handlers it owns as child elements.
  virtual void writeAttributes(Serializer& serializer);

  // setAttribute for each of the style's attributes in order; addAttribute when refused. A style
  // already being applied further up (a style naming itself, directly or not) is logged and cut.
  void applyStyle(UIStyle* style);
  // Stores a copy without replacing.
  void appendAttribute(UIAttribute* attribute);

  UIManager* getUIManager() const { return m_pUIManager; }
  UIStyle& getStyle() { return m_style; }
  UIEventHandlers& getEventHandlers() { return m_eventHandlers; }

protected:
  // Runs the handlers answering the event; keyFilter applies the key filter of button events.
  void runHandlers(UIEvent* event, bool keyFilter);

  UIStyle m_style;
  UIEventHandlers m_eventHandlers;
  UIManager* m_pUIManager;

private:
  TavArray<UIStyle*> m_applying;  // styles being applied, outermost first
};
