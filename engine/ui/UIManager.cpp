#include "engine/ui/UIManager.h"

#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "engine/ui/UIListener.h"
#include "engine/ui/UIObject.h"

UIManager::UIManager() : m_pAnimLib(new GxAnim2DAttributeLib()), m_iUpdateCount(0) {}

UIManager::~UIManager() { delete m_pAnimLib; }

void UIManager::serialize(Serializer& serializer) { writeXml(serializer); }

void UIManager::update(uint32_t dt) {
  (void)dt;
  ++m_iUpdateCount;
  updateListenerList();
  processCommandEvents();
}

UIObject* UIManager::findUIObject(const TavWString& id) {
  (void)id;
  return nullptr;
}

void UIManager::setActiveLayer(const TavWString& id) { m_requestedLayer = id; }

void UIManager::sendEvent(const UIEvent& event) {
  UICommandEvent item;
  item.m_event = event;
  m_commandEvents.add(item);
}

void UIManager::sendCommand(const UICommand& command) {
  UICommandEvent item;
  item.m_command = command;
  m_commandEvents.add(item);
}

GxAnim* UIManager::findAnim(const TavWString& name) const { return m_pAnimLib->findAnim(name); }

void UIManager::deliverToListeners(UIEvent& event) {
  for (uint32_t i = 0; i < getListenerCount(); ++i) {
    if (void* listener = getListener(i)) static_cast<UIListener*>(listener)->onUIEvent(&event);
  }
}

void UIManager::deliverToListeners(UICommand& command) {
  for (uint32_t i = 0; i < getListenerCount(); ++i) {
    if (void* listener = getListener(i)) {
      // Each listener gets its own copy.
      UICommand copy = command;
      static_cast<UIListener*>(listener)->onUICommand(&copy);
    }
  }
}

void UIManager::processCommandEvents() {
  for (uint32_t i = 0; i < m_commandEvents.size(); ++i) {
    UICommandEvent item = m_commandEvents[i];
    if (item.m_event.m_event.isEmptyString()) {
      deliverToListeners(item.m_command);
      continue;
    }
    if (!item.m_event.m_target.isEmptyString()) {
      if (UIObject* target = findEventTarget(item.m_event.m_target)) target->handleUIEvent(&item.m_event);
    }
    deliverToListeners(item.m_event);
  }
  m_commandEvents.clear();
}
