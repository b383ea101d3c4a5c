#pragma once
// Commands, event handlers and the events that travel through the UI.
//
// Parameters are raw texts: pointers into the parsed XML document they were read from (valid
// while its XML resource stays loaded), shared by every copy, never duplicated, and may be null.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"
#include "engine/kernel/input/InputEvents.h"

class Serializer;
class UIEventHandlers;

// One command of a handler, or one travelling through the UIManager.
class UICommand {
public:
  UICommand() : m_pParam(nullptr) {}
  UICommand(const TavWString& command, const TavWString& target, const char* param)
      : m_command(command), m_target(target), m_pParam(param) {}
  UICommand(const UICommand&) = default;
  UICommand& operator=(const UICommand&) = default;
  virtual ~UICommand() {}

  // Element "UICommand" with "command", "target" when not empty, "param" when not empty.
  virtual void writeXml(Serializer& serializer) const;

  TavWString getParam() const { return TavWString(m_pParam); }
  int32_t getParamAsInt() const;
  float getParamAsFloat() const;
  // Exactly "true" (case-sensitive; "1" is false).
  bool getParamAsBool() const;

  TavWString m_command;   // "setStyle", "sendEvent", "setLayer", ... or the game's own
  TavWString m_target;    // id of the object it is for; empty: the object that runs it
  const char* m_pParam;   // as written in the XML, or null
};

// What to do when an event of a given name reaches an object. Owns its commands.
class UIEventHandler {
public:
  explicit UIEventHandler(UIEventHandlers* owner = nullptr) : m_pParam(nullptr), m_pOwner(owner) {}
  // Event name and param pointer copied, every command copied anew.
  UIEventHandler(const UIEventHandler& other, UIEventHandlers* owner);
  UIEventHandler(const UIEventHandler&) = delete;
  UIEventHandler& operator=(const UIEventHandler&) = delete;
  virtual ~UIEventHandler();

  // Element "UIEventHandler" with "event", "param" when not empty, then each command inside.
  virtual void writeXml(Serializer& serializer) const;

  TavWString getParam() const { return TavWString(m_pParam); }
  // Takes ownership.
  void addCommand(UICommand* command) { if (command) m_commands.add(command); }
  uint32_t getCommandCount() const { return m_commands.size(); }
  UICommand* getCommand(uint32_t index) const { return m_commands[index]; }

  TavWString m_event;           // the event it answers
  const char* m_pParam;         // the key filter of "buttonPress" / "buttonRelease", or null
  UIEventHandlers* m_pOwner;    // the set that deletes it

private:
  TavArray<UICommand*> m_commands;  // run in order
};

// A named set of handlers. It deletes those it owns or nobody owns; handlers borrowed from
// another set (addHandlers) stay with that set, which must outlive the borrower's use of them.
class UIEventHandlers {
public:
  UIEventHandlers() {}
  UIEventHandlers(const UIEventHandlers&) = delete;
  UIEventHandlers& operator=(const UIEventHandlers&) = delete;
  virtual ~UIEventHandlers();

  virtual const TavWString& getId() const { return m_id; }
  virtual void setId(const TavWString& id) { m_id = id; }
  // Each handler it owns with a non-empty event name; no element of its own.
  virtual void writeXml(Serializer& serializer) const;

  // Appends a handler; the set takes it over when its owner is this set or null.
  void addHandler(UIEventHandler* handler) { if (handler) m_handlers.add(handler); }
  // Appends every handler of the other set, shared, not copied (twice when called twice).
  void addHandlers(const UIEventHandlers& other);
  uint32_t getHandlerCount() const { return m_handlers.size(); }
  UIEventHandler* getHandler(uint32_t index) const { return m_handlers[index]; }

private:
  TavArray<UIEventHandler*> m_handlers;
  TavWString m_id;
};

// An event travelling through the UI; a value. An input event carries its own copy of the input
// record (setInput), so events queued in one frame each keep their own input; copies point at
// their own record.
struct UIEvent {
  UIEvent() : m_pInput(nullptr) {}
  UIEvent(const TavWString& event, const TavWString& target, const PCInputEvent* input = nullptr)
      : m_event(event), m_target(target), m_pInput(nullptr) {
    if (input) setInput(*input);
  }
  UIEvent(const UIEvent& other) : m_event(other.m_event), m_target(other.m_target), m_pInput(nullptr) {
    if (other.m_pInput) setInput(*other.m_pInput);
  }
  UIEvent& operator=(const UIEvent& other) {
    if (this != &other) {
      m_event = other.m_event;
      m_target = other.m_target;
      m_pInput = nullptr;
      if (other.m_pInput) setInput(*other.m_pInput);
    }
    return *this;
  }
  void setInput(const PCInputEvent& input) {
    m_input = input;
    m_pInput = &m_input;
  }

  TavWString m_event;            // "buttonPress", "stylusDown", "focused", ... or the data's own
  TavWString m_target;           // layer or actor id; empty: for the listeners only
  const PCInputEvent* m_pInput;  // the input record of an input event (m_input), else null

private:
  PCInputEvent m_input;
};
