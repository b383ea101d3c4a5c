/*
 * Turns a screen-flow description into a list of screen records and moves the program from one
 * screen to the next. goToScreen only notes a name; update does the work later, asking the factory
 * for screens and the StateManager to pop and push them. A change that pops the old screen is
 * spread over several updates: m_bPending stays set throughout, and m_bPopping tells the manager's
 * own pop from a state change started elsewhere. The records are owned here, but a pushed screen
 * is handed to the StateManager.
 */
#include "engine/panes/UIScreenManager.h"

#include <new>

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/panes/UIScreenBase.h"

// Stands for having no current screen. createScreen returns null for it, so update finds nothing
// to pop.
const char* const UIScreenManager::kNoScreen = "NOSCREEN";

namespace {
void setHomeMenu(bool open) {
  if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->setHomeMenuState(open);
}

bool transitionPending() {
  StateManager* states = StateManager::peekInstance();
  return states && states->isTransitionPending();
}
}  // namespace

// Defined here because the header only declares UIScreenBase, and delete needs the full type to
// run its destructor.
void UIScreenFactory::destroy(UIScreenBase* screen) { delete screen; }

UIScreenManager::UIScreenManager()
    : m_requested(kNoScreen), m_current(kNoScreen), m_bPending(false), m_pFactory(nullptr), m_bPopping(false) {
  SetHeap heap(kHeapUI);
  m_pFactory = new (std::nothrow) UIScreenFactoryNone();
}

// Deletes the screen records, not the screens themselves, which were handed to the StateManager
// when pushed.
UIScreenManager::~UIScreenManager() {
  forgetInstance(this);
  for (auto* node = m_screens.begin(); node != m_screens.end(); node = m_screens.next(node)) delete node->value;
  m_screens.clear();
  delete m_pFactory;
}

void UIScreenManager::destroyInstance() { EventManager::retireInstance(s_pInstance); }

void UIScreenManager::setScreenFactory(UIScreenFactory* factory) {
  delete m_pFactory;
  m_pFactory = factory;
  if (!m_pFactory) {
    SetHeap heap(kHeapUI);
    m_pFactory = new (std::nothrow) UIScreenFactoryNone();
  }
}

void UIScreenManager::init(const XmlResource* screenFlow) {
  if (!screenFlow) {
    logMessage("ZP: pScreenFlowXML is NULL");
    return;
  }
  const TiXmlElement* state = screenFlow->getElement(TavWString("State"), TavWString("FrontEnd"));
  const TiXmlElement* list = state ? state->FirstChildElement("ScreenList") : nullptr;
  if (!list) logMessage("ZP: NO SCREEN LIST!");
  addScreens(list);
  const char* first = list ? list->Attribute("firstScreen") : nullptr;
  if (!first) logMessage("ZP: Unable to find first screen");
  goToScreen(TavWString(first));
  EventManager* events = EventManager::getInstance();
  // Keeps a second init from registering the manager twice, which would update it twice a frame.
  if (!events->containsManager(this)) events->addManager(this);
}

void UIScreenManager::addScreens(const TiXmlElement* screenList) {
  if (!screenList) return;
  for (const TiXmlElement* screen = screenList->FirstChildElement("Screen"); screen;
       screen = screen->NextSiblingElement()) {
    addScreen(screen);
  }
}

void UIScreenManager::addScreen(const TiXmlElement* screen) {
  if (!screen) return;
  SetHeap heap(kHeapUI);
  UIScreenData* data = new (std::nothrow) UIScreenData();
  if (!data) return;
  const char* stateID = screen->Attribute("stateID");
  const char* xml = screen->Attribute("xml");
  if (!stateID || !xml) logMessage("ZP: Failed to add Screen");
  data->stateID = TavWString(stateID);
  data->xmlName = TavWString(xml);
  for (const TiXmlElement* package = screen->FirstChildElement("Package"); package;
       package = package->NextSiblingElement()) {
    data->packages.pushBack(TavWString(package->Attribute("id")));
  }
  logMessage("ZP: Adding Screen <%s>", TavWStringToChar(data->stateID).c_str());
  // The list owns the record only once it has been added, so a failed add frees it here.
  if (!m_screens.pushBack(data)) delete data;
}

void UIScreenManager::goToScreen(TavWString name) {
  logMessage("Current Screen %s", TavWStringToChar(m_requested).c_str());
  logMessage("New Screen %s", TavWStringToChar(name).c_str());
  if (name.isEmptyString() || m_bPending) return;
  m_requested = name;
  m_bPending = true;
  setHomeMenu(true);
  // With this cleared, a request made during a foreign state change is dropped by update instead
  // of waiting as it would for the manager's own pop.
  m_bPopping = false;
}

void UIScreenManager::clearRequest() {
  m_bPending = false;
  m_bPopping = false;
  m_requested = m_current;
}

// Going from "A" to "B" with a pop: the first pass pops A and sets the current name to NOSCREEN.
// Updates during the pop do nothing. The next free pass finds no current screen, pushes B and
// clears the request.
void UIScreenManager::update(uint32_t dt) {
  (void)dt;
  if (!m_bPending) return;
  if (!transitionPending()) {
    // This screen is made only to ask getPopOnLeave and is destroyed on both paths below. It is
    // never pushed.
    UIScreenBase* current = createScreen(m_current);
    StateManager* states = StateManager::peekInstance();
    // The StateManager never pops its last state: a screen that is the last one stays.
    const bool canPop = states && states->getStateCount() > 1;
    if (current && current->getPopOnLeave() && !canPop) {
      logMessage("ZP: screen <%s> is the last state and is not popped", TavWStringToChar(m_current).c_str());
    }
    // With two states the old screen is popped first; with one it stays, and the new screen is
    // pushed on top.
    if (current && current->getPopOnLeave() && canPop) {
      m_pFactory->destroy(current);
      states->popState(true);
      m_current = kNoScreen;
      m_bPopping = true;
      return;
    }
    if (current) m_pFactory->destroy(current);
    pushScreen(m_requested);
    m_bPending = false;
    m_current = m_requested;
  } else if (!m_bPopping) {
    logMessage("ZP: request for screen <%s> dropped: a state change is under way",
               TavWStringToChar(m_requested).c_str());
    m_bPending = false;
    m_requested = m_current;
    setHomeMenu(false);
  }
}

// Checks for a transition itself because it can also be called directly. It leaves m_current
// alone; update sets that.
void UIScreenManager::pushScreen(const TavWString& name) {
  StateManager* states = StateManager::peekInstance();
  if (!states || states->isTransitionPending()) return;
  UIScreenBase* screen = createScreen(name);
  if (screen) {
    states->pushState(screen);
  } else {
    logMessage("ZP: Failed to find screen <%s>", TavWStringToChar(name).c_str());
  }
}

// The first record with a matching id wins. Each call asks the factory anew, so the caller must
// push the result or give it back through destroy.
UIScreenBase* UIScreenManager::createScreen(const TavWString& name) {
  logMessage("Looking for screen <%s>", TavWStringToChar(name).c_str());
  if (name == kNoScreen || !m_pFactory) return nullptr;
  for (auto* node = m_screens.begin(); node != m_screens.end(); node = m_screens.next(node)) {
    UIScreenData* data = node->value;
    if (data && data->stateID == name) return m_pFactory->create(data->stateID, data->xmlName, data->packages);
  }
  return nullptr;
}
