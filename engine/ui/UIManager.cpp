/*
 * Keeps one screen's table of UI layers, decides which of them is active, and runs the queue
 * through which events and commands travel. Inputs and commands only append to m_commandEvents;
 * update then delivers the queue and, with loadAll off, afterwards deletes the layers that a
 * switch left inactive. m_pActiveLayer points into the table's own entries, so it is cleared
 * before its entry is erased. Calls into the GraphicsManager are skipped when none exists, so the
 * table and the queue also work without graphics.
 */
#include "engine/ui/UIManager.h"
#include "engine/ui/UINames.h"

#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIListener.h"
#include "engine/ui/UILoader.h"
#include "engine/ui/UIObject.h"

namespace {

// The GraphicsManager when one exists; the UI never creates it.
GraphicsManager* graphics() { return GraphicsManager::peekInstance(); }

}  // namespace

// The animation library is created here and deleted in the destructor; the XML resource is only
// referenced and is never deleted by this class.
UIManager::UIManager()
    : m_bLoadAll(true),
      m_bUnloadPending(false),
      m_pActiveLayer(nullptr),
      m_pXmlResource(nullptr),
      m_pAnimLib(new GxAnim2DAttributeLib()),
      m_iUpdateCount(0) {}

UIManager::~UIManager() {
  // The active layer must leave the GraphicsManager before the loop deletes it. In a destructor
  // this virtual call runs UIManager's own version, not that of a derived class.
  detachActiveLayers();
  m_pActiveLayer = nullptr;
  for (auto* n = m_layers.begin(); n != m_layers.end(); n = m_layers.next(n)) unloadLayer(&n->value);
  m_layers.clear();
  delete m_pAnimLib;
}

void UIManager::serialize(Serializer& serializer) { writeUIManagerXml(serializer, this); }

// Listener changes are applied first, so the pass works with the current list. Unloading comes
// last because a handler of the old layer may itself have asked for the switch, and that layer
// must outlive its own commands.
void UIManager::update(uint32_t dt) {
  (void)dt;
  ++m_iUpdateCount;
  updateListenerList();
  processCommandEvents();
  if (!m_bLoadAll) unloadInactiveLayers();
}

// Layer table

bool UIManager::addLayer(const UILayerPtr& entry, const TavWString& id) {
  if (m_layers.find(id) != m_layers.end()) {
    TavWStringToChar text(id);
    logMessage("WARNING: UI: A Layer with id =\"%s\" already exists - Skipped", text.c_str());
    return false;
  }
  auto* node = m_layers.insert(entry, id);
  if (!node) return false;
  // Loads into the table's entry, not the caller's, because the layer pointer has to be kept where
  // later lookups find it. The result is not checked: an entry that was added but not loaded still
  // gives true.
  if (m_bLoadAll) loadLayer(&node->value);
  return true;
}

bool UIManager::removeLayer(const TavWString& id) {
  auto* node = m_layers.find(id);
  if (node == m_layers.end()) return false;
  // Graphics and m_pActiveLayer both refer to the layer or its entry, so both let go before the
  // layer is deleted and the node erased.
  if (m_pActiveLayer == &node->value) {
    if (node->value.m_pLayer && graphics()) graphics()->removeLayer(node->value.m_pLayer);
    m_pActiveLayer = nullptr;
  }
  unloadLayer(&node->value);
  m_layers.erase(node);
  return true;
}

UILayerPtr* UIManager::findLayerPtr(const TavWString& id) {
  auto* node = m_layers.find(id);
  return node == m_layers.end() ? nullptr : &node->value;
}

UILayer* UIManager::getLayer(const TavWString& id) {
  UILayerPtr* entry = findLayerPtr(id);
  return entry ? entry->m_pLayer : nullptr;
}

// Gives true when the entry holds a layer on return. A loaded entry is left as it is, and one
// without an element cannot be loaded.
bool UIManager::loadLayer(UILayerPtr* entry) {
  if (!entry) return false;
  if (entry->isLoaded() || !entry->m_pElement) return entry->isLoaded();
  UILayer* layer = nullptr;
  if (!entry->m_className.isEmptyString()) {
    const uint32_t classID = hashString(TavWStringToChar(entry->m_className).c_str());
    TavObject* object = FactoryManager::getInstance()->create(classID);
    // The factory answers with a TavObject of whatever class was named, so the cast checks the
    // kind. An object of another kind is deleted and, as when the factory gives null, a plain
    // UILayer takes its place.
    layer = dynamic_cast<UILayer*>(object);
    if (object && !layer) {
      TavWStringToChar name(entry->m_className);
      logMessage("WARNING: UI: class \"%s\" is not a layer class - Plain UILayer used", name.c_str());
      delete object;
    }
  }
  if (!layer) layer = new UILayer();
  UILoader::loadLayer(entry->m_pElement, layer, this);
  // Set after the element is read, so the table's id wins over an "id" read from the element, and
  // the events sent to m_id match the layer.
  layer->setId(entry->m_id);
  entry->m_pLayer = layer;
  return true;
}

void UIManager::unloadLayer(UILayerPtr* entry) {
  if (!entry || !entry->m_pLayer) return;
  delete entry->m_pLayer;
  entry->m_pLayer = nullptr;
}

// Loads and draws a layer without making it the active one: m_pActiveLayer and the layer's active
// flag stay as they were, and no "activated" is queued.
void UIManager::showLayer(UILayerPtr* entry) {
  if (loadLayer(entry) && graphics()) graphics()->addLayer(entry->m_pLayer);
}

void UIManager::loadAllLayers() {
  for (auto* n = m_layers.begin(); n != m_layers.end(); n = m_layers.next(n)) {
    if (!n->value.isLoaded()) loadLayer(&n->value);
  }
}

// The flag, raised by a layer switch, spares the table walk on updates without one. With loadAll
// on, update never comes here, so the flag stays raised until setLoadAll(false) runs the pass.
void UIManager::unloadInactiveLayers() {
  if (!m_bUnloadPending) return;
  for (auto* n = m_layers.begin(); n != m_layers.end(); n = m_layers.next(n)) {
    if (n->value.m_pLayer && !n->value.m_pLayer->isActive()) unloadLayer(&n->value);
  }
  m_bUnloadPending = false;
}

void UIManager::setLoadAll(bool loadAll) {
  if (loadAll == m_bLoadAll) return;
  m_bLoadAll = loadAll;
  if (loadAll) {
    loadAllLayers();
  } else {
    unloadInactiveLayers();
  }
}

UILayer* UIManager::getActiveLayer() const { return m_pActiveLayer ? m_pActiveLayer->m_pLayer : nullptr; }

// Active layer

void UIManager::setActiveLayer(const TavWString& id) {
  // Recorded before any check, so getRequestedLayer also reports an id that is unknown or whose
  // layer does not load.
  m_requestedLayer = id;
  UILayerPtr* entry = findLayerPtr(id);
  // Asking for the layer that is already active changes nothing and queues no second "activated".
  if (entry && entry == m_pActiveLayer) return;
  if (m_pActiveLayer) {
    if (UILayer* current = m_pActiveLayer->m_pLayer) {
      current->setActive(false);
      if (graphics()) graphics()->removeLayer(current);
    }
    // The old layer is only marked for unloading, since this call may come from one of its own
    // handlers running "setLayer".
    m_bUnloadPending = true;
  }
  m_pActiveLayer = nullptr;
  if (!entry) return;
  if (!loadLayer(entry)) {
    TavWStringToChar text(id);
    logMessage("WARNING: UI: layer \"%s\" could not be loaded - No layer active", text.c_str());
    return;
  }
  m_pActiveLayer = entry;
  if (graphics()) graphics()->addLayer(entry->m_pLayer);
  entry->m_pLayer->setActive(true);
  // Queued, not run at once: during a delivery pass it follows the items already waiting,
  // otherwise it goes out with the next pass.
  sendEvent(UIEvent(UINames::kActivated, entry->m_id));
}

void UIManager::attachActiveLayers() {
  if (UILayer* layer = getActiveLayer()) {
    if (graphics()) graphics()->addLayer(layer);
  }
}

void UIManager::detachActiveLayers() {
  if (UILayer* layer = getActiveLayer()) {
    if (graphics()) graphics()->removeLayer(layer);
  }
}

void UIManager::suspendActiveLayers() {
  if (UILayer* layer = getActiveLayer()) {
    if (graphics()) graphics()->suspendLayer(layer);
  }
}

void UIManager::resumeActiveLayers() {
  if (UILayer* layer = getActiveLayer()) {
    if (graphics()) graphics()->resumeLayer(layer);
  }
}

// Also finds a loaded layer that is not active. An id whose entry is not loaded is still tried as
// an actor of the active layer.
UIObject* UIManager::findUIObject(const TavWString& id) {
  if (UILayerPtr* entry = findLayerPtr(id)) {
    if (entry->m_pLayer) return entry->m_pLayer;
  }
  UILayer* active = getActiveLayer();
  return active ? active->findActor(id) : nullptr;
}

// Stricter than findUIObject: once the id names a layer entry, an unloaded or inactive layer gives
// null and no actor is tried. The test is made at delivery, so an event queued for a layer that
// has since been switched off no longer reaches it.
UIObject* UIManager::findEventTarget(const TavWString& id) {
  if (UILayerPtr* entry = findLayerPtr(id)) {
    return entry->m_pLayer && entry->m_pLayer->isActive() ? entry->m_pLayer : nullptr;
  }
  UILayer* active = getActiveLayer();
  return active ? active->findActor(id) : nullptr;
}

// Input

const TavWString* UIManager::inputEventName(const PCInputEvent& event) const {
  switch (event.getType()) {
    case PCInputEvent::KeyDown:
      return &UINames::kButtonPress;
    case PCInputEvent::KeyUp:
      return &UINames::kButtonRelease;
    case PCInputEvent::StylusDown:
      return &UINames::kStylusDown;
    case PCInputEvent::StylusMove:
      return &UINames::kStylusDrag;
    case PCInputEvent::StylusUp:
      return &UINames::kStylusUp;
    default:
      return nullptr;
  }
}

// The type is recorded for every input, but code or position only for one that makes an event; the
// other field keeps its earlier value.
const TavWString* UIManager::recordInput(const PCInputEvent& event) {
  m_lastInput.setType(event.getType());
  const TavWString* name = inputEventName(event);
  if (!name) return nullptr;
  const int32_t type = event.getType();
  if (type == PCInputEvent::StylusDown || type == PCInputEvent::StylusMove || type == PCInputEvent::StylusUp) {
    m_lastInput.setPosition(event.getX(), event.getY());
  } else {
    m_lastInput.setCode(event.getCode());
  }
  return name;
}

void UIManager::onInputEvent(PCInputEvent event) {
  // The count rises at the start of update: after nine updates it is 9 and the input is dropped
  // unrecorded, after the tenth it is 10 and the input passes.
  if (m_iUpdateCount < 10) return;
  const TavWString* name = recordInput(event);
  if (!name) return;
  UILayer* active = getActiveLayer();
  if (!m_pActiveLayer || !active) return;
  // Each event keeps its own copy of the record: inputs of one frame stay apart.
  sendEvent(UIEvent(*name, m_pActiveLayer->m_id, &m_lastInput));
}

// Queues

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

// All listeners get the same event object, so a change made by one is seen by those after it;
// commands are copied for each listener instead.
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

void UIManager::deliverItem(UICommandEvent& item) {
  // An empty event name is what marks the item as a command.
  if (item.m_event.m_event.isEmptyString()) {
    deliverToListeners(item.m_command);
    return;
  }
  if (!item.m_event.m_target.isEmptyString()) {
    // A target that is not found does not end the delivery; the listeners below still get the
    // event.
    if (UIObject* target = findEventTarget(item.m_event.m_target)) target->handleUIEvent(&item.m_event);
  }
  deliverToListeners(item.m_event);
}

void UIManager::processCommandEvents() {
  uint32_t i = 0;
  for (; i < m_commandEvents.size() && i < kMaxPassItems; ++i) {
    // A copy is needed because handlers may add to the queue during delivery, which can move its
    // storage.
    UICommandEvent item = m_commandEvents[i];
    deliverItem(item);
  }
  if (i < m_commandEvents.size()) {
    // Carry what is left (an event re-sending itself without end) to the next update.
    logMessage("WARNING: UI: more than %u items in one delivery pass - %u carried to the next update", kMaxPassItems,
               m_commandEvents.size() - i);
    TavArray<UICommandEvent> rest;
    // With 10003 items queued, 0 to 9999 are delivered and 10000 to 10002 become the new queue, in
    // the same order.
    for (uint32_t k = i; k < m_commandEvents.size(); ++k) rest.add(m_commandEvents[k]);
    m_commandEvents = rest;
    return;
  }
  m_commandEvents.clear();
}
