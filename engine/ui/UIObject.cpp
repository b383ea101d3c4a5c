/*
 * Gives layers and actors their attributes, styles, event handlers and command routing. Attributes
 * arrive through setAttribute, which expands "style" and "eventHandlers" by name through the
 * UIManager and then stores the attribute in m_style. An event runs the matching handlers, whose
 * commands go through handleUICommand and end in a direct call, in another object or in the
 * manager's queue. Named styles, handler sets and commands therefore have no effect until
 * setUIManager has been called.
 */
#include "engine/ui/UIObject.h"

#include <cstring>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/kernel/State.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIManager.h"

namespace {

bool isButtonEvent(const TavWString& name) { return name == "buttonPress" || name == "buttonRelease"; }

// Whether the class of the current state is the one the text names (by class ID).
bool namesCurrentState(const TavWString& name) {
  // With no StateManager or no current state the answer is false, and the caller drops the
  // command.
  StateManager* states = StateManager::peekInstance();
  State* current = states ? states->getCurrentState() : nullptr;
  return current && hashString(TavWStringToChar(name).c_str()) == current->getClassID();
}

}  // namespace

UIObject::UIObject() : m_pUIManager(nullptr) {}

UIObject::~UIObject() {}

bool UIObject::setAttribute(UIAttribute* attribute) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "invalid attribute");
    return false;
  }
  const TavWString& name = attribute->m_name;
  if (name == "id") {
    setId(attribute->m_value);
    // Returns before the store below, so the id lives only in the object and is not written a
    // second time with the stored attributes.
    return true;
  }
  const bool isStyle = name == "style";
  if (isStyle || name == "eventHandlers") {
    if (!m_pUIManager) {
      TAV_ASSERT_MSG(false, "UIManager doesn't exists");
    } else {
      TavArray<TavWString> names;
      attribute->asStringArray(names);
      // Names are applied from left to right. With "A B", an ordinary attribute set by both styles
      // ends with B's value, because each store replaces the first of that name.
      for (uint32_t i = 0; i < names.size(); ++i) {
        if (isStyle) {
          if (UIStyle* style = m_pUIManager->findStyle(names[i])) applyStyle(style);
        } else if (UIEventHandlers* set = m_pUIManager->findEventHandlers(names[i])) {
          m_eventHandlers.addHandlers(*set);
        }
      }
    }
  }
  // Stored after the styles are applied, so a "style" attribute inside an applied style is
  // replaced by the outer one. The result is ignored: an equal attribute already stored still
  // counts as handled.
  addAttribute(attribute, 1);
  return true;
}

bool UIObject::addAttribute(UIAttribute* attribute, int32_t n) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "invalid attribute");
    return false;
  }
  if (attribute->m_name == "eventHandlers") {
    // Added without replacing, since several handler sets can be in force at once and each naming
    // attribute has to be kept.
    m_style.addAttribute(attribute, true);
    return true;
  }
  return m_style.setAttribute(attribute, true, n);
}

void UIObject::appendAttribute(UIAttribute* attribute) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "invalid attribute");
    return;
  }
  m_style.addAttribute(attribute, true);
}

UIAttribute* UIObject::getAttribute(const char* name, int32_t n) const {
  if (!name) {
    TAV_ASSERT_MSG(false, "invalid name");
    return nullptr;
  }
  return m_style.getAttribute(name, n);
}

void UIObject::applyStyle(UIStyle* style) {
  if (!style) {
    TAV_ASSERT_MSG(false, "NULL pointer passed to setStyle");
    return;
  }
  // If style A names B and B names A, the list holds A and B when A is asked for again; that third
  // call is logged and returns, and the outer two carry on.
  if (m_applying.find(style) != TavArray<UIStyle*>::invalidIndex) {
    TavWStringToChar id(getId());
    logMessage("WARNING: UI: style cycle at object \"%s\" - Cut", id.c_str());
    return;
  }
  m_applying.add(style);
  // Applying the object's own m_style (as the loader does with the attributes of its element)
  // replaces and deletes entries of that very list as it goes: walk detached copies of them,
  // raw texts kept. A registered style is never changed by being applied.
  const bool own = style == &m_style;
  TavArray<UIAttribute*> attributes;
  for (uint32_t i = 0; i < style->getAttributeCount(); ++i) {
    UIAttribute* attribute = style->getAttributeAt(i);
    if (own) {
      UIAttribute* copy = new UIAttribute(attribute->m_name, attribute->m_value);
      copy->m_pRawValue = attribute->m_pRawValue;
      attribute = copy;
    }
    attributes.add(attribute);
  }
  for (uint32_t i = 0; i < attributes.size(); ++i) {
    // The fallback serves overrides of setAttribute that refuse an attribute; the version in this
    // class refuses only null.
    if (!setAttribute(attributes[i])) addAttribute(attributes[i], 1);
  }
  if (own) {
    for (uint32_t i = 0; i < attributes.size(); ++i) delete attributes[i];
  }
  // Nested calls finish before their caller does, so the last entry is always this call's style.
  m_applying.popBack();
}

void UIObject::handleUICommand(UICommand* command) {
  if (!command) {
    TAV_ASSERT_MSG(false, "NULL pointer passed to UIObject::handleUICommand");
    return;
  }
  if (!m_pUIManager) return;
  // Tested before the target, so a "setLayer" takes effect from any object, whatever target it
  // names.
  if (command->m_command == "setLayer") {
    m_pUIManager->setActiveLayer(command->getParam());
    return;
  }
  if (command->m_command == "sendEvent") {
    // For "sendEvent" the target is the receiver of the event, not the object that should run the
    // command, hence its place before the routing below.
    const TavWString target = command->m_target.isEmptyString() ? getId() : command->m_target;
    m_pUIManager->sendEvent(UIEvent(command->getParam(), target));
    return;
  }
  if (!command->m_target.isEmptyString() && command->m_target != getId()) {
    if (UIObject* object = m_pUIManager->findUIObject(command->m_target)) {
      // The receiver runs the same routing again. A layer found by its table id carries that same
      // id, so there the command counts as its own and is queued once, by the receiver.
      object->handleUICommand(command);
    } else if (namesCurrentState(command->m_target)) {
      m_pUIManager->sendCommand(*command);
    }
    return;
  }
  if (command->m_command == "setStyle") {
    // An unknown style name changes nothing here, but the command still reaches the listeners.
    if (UIStyle* style = m_pUIManager->findStyle(command->getParam())) applyStyle(style);
  }
  m_pUIManager->sendCommand(*command);
}

void UIObject::handleUIEvent(UIEvent* event) { runHandlers(event, true); }

void UIObject::runHandlers(UIEvent* event, bool keyFilter) {
  if (!event) return;
  const bool filtered = keyFilter && isButtonEvent(event->m_event);
  const char* key = nullptr;
  // Without an input record, as for a "buttonPress" queued by "sendEvent", key stays null:
  // handlers with a param are skipped and those without one still run.
  if (filtered && event->m_pInput) key = event->m_pInput->getCodeName();
  // Handlers may be added while commands run (a "setStyle" bringing "eventHandlers"): only
  // those present when the event arrived answer it.
  const uint32_t count = m_eventHandlers.getHandlerCount();
  for (uint32_t i = 0; i < count; ++i) {
    UIEventHandler* handler = m_eventHandlers.getHandler(i);
    if (handler->m_event != event->m_event) continue;
    if (filtered && handler->m_pParam && handler->m_pParam[0] != '\0') {
      if (!key || std::strcmp(handler->m_pParam, key) != 0) continue;
    }
    for (uint32_t c = 0; c < handler->getCommandCount(); ++c) handleUICommand(handler->getCommand(c));
  }
}

void UIObject::writeXml(Serializer& serializer) {
  if (serializer.isWriting()) writeAttributes(serializer);
}

void UIObject::writeAttributes(Serializer& serializer) {
  // Repeated from writeXml because this method is public and can be called directly.
  if (!serializer.isWriting()) return;
  serializer.writeAttribute("id", TavWStringToChar(getId()).c_str());
  m_style.writeXml(serializer);
  m_eventHandlers.writeXml(serializer);
}
