/*
 * Runs the menu as a small sequence stepped by update: an opening delay, the menu on show, then a
 * closing phase that lasts as long as the hide animation. onPaneCommand writes the answer and
 * starts the closing, while the pop waits for update, so the result can be read before the menu
 * has left the stack. The owner calls reset after each push to start the sequence again.
 */
#include "engine/scene/state/StatePauseMenu.h"

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxUIBaseController.h"

const char* const StatePauseMenu::kXmlFile = "Framework/PauseMenu/StatePauseMenu.xml";

namespace {
const char* const kPauseId = "Pause";
const char* const kPopUpId = "PopUp";
}  // namespace

StatePauseMenu::StatePauseMenu(int32_t* result)
    : m_bInitialised(false),
      m_bOpening(true),
      m_iFrameCount(0),
      m_pResult(result),
      m_bClosing(false),
      m_iPlayer(0),
      m_bMissingPauseLogged(false) {
  TAV_ASSERT_MSG(result != nullptr, "ZP: StatePauseMenu result is Null!");
  setSoundProperty(m_soundProperties, TavWString("DoNotChangeMusic"), TavWString("true"));
}

StatePauseMenu::~StatePauseMenu() {
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setHomeMenuState(false);
}

// Looked up anew at each use, so callers must handle null. The flag keeps one missing layout from
// being logged at every lookup.
GxUIBaseController* StatePauseMenu::pauseController() {
  GxUIBaseController* pause = findController(TavWString(kPauseId));
  if (!pause && !m_bMissingPauseLogged) {
    TAV_LOG_AT("ZP: Unable to Find Pause Menu Controller");
    m_bMissingPauseLogged = true;
  }
  return pause;
}

void StatePauseMenu::initState() {
  // A later push keeps the layers already loaded instead of loading them a second time.
  if (m_bInitialised) return;
  StateBase::initState();
  // Reading the sound description replaced the properties: the menu keeps the music playing.
  setSoundProperty(m_soundProperties, TavWString("DoNotChangeMusic"), TavWString("true"));
  m_pBaseXml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(kXmlFile)));
  m_pXMLStateElement = m_pBaseXml ? m_pBaseXml->getElement(TavWString("State"), TavWString("StatePauseMenu")) : nullptr;
  if (!m_pXMLStateElement) {
    TAV_LOG_AT("ERROR: Unable to find <State id=\"StatePauseMenu\"> in %s", kXmlFile);
  } else if (const TiXmlElement* layers = m_pXMLStateElement->FirstChildElement("UILayers")) {
    loadUILayers(layers);
  }
  // Starts hidden, so that the show at the end of the opening is what brings the menu up.
  if (GxUIBaseController* pause = pauseController()) pause->hide(true);
  if (GxUIBaseController* popUp = findController(TavWString(kPopUpId))) {
    popUp->hide(true);
  } else {
    TAV_LOG_AT("ZP: Unable to Find PopUp");
  }
  // Set even when the XML or a controller was missing, so a failed load is not tried again on the
  // next push.
  m_bInitialised = true;
}

// A new menu is already opening, so its first reset skips the resume. m_bClosing is left alone
// because update clears it before the menu pops itself.
void StatePauseMenu::reset() {
  if (!m_bOpening) resume();
  m_bOpening = true;
  m_iFrameCount = 0;
}

void StatePauseMenu::update(float dt) {
  if (m_bOpening) {
    ++m_iFrameCount;
    // The count is raised first: updates 1 to 10 run the base update and return, and the eleventh
    // counts 11, shows the controller and falls through to the code below.
    if (m_iFrameCount <= kOpeningUpdates) {
      StateBase::update(dt);
      return;
    }
    if (GxUIBaseController* pause = pauseController()) pause->show(false);
    m_bOpening = false;
  }
  if (m_bClosing) {
    // Nothing else steps the controller on this platform: its update ends the hide animation.
    GxUIBaseController* pause = pauseController();
    if (pause) pause->update(dt);
    // Tested after the step above, so the update that finishes the animation also pops the menu.
    if (!pause || !pause->isHiding()) {
      m_bClosing = false;
      // With false the menu is not deleted, which the base update below relies on, since it still
      // runs on this object.
      StateManager::getInstance()->popState(false);
    }
  }
  StateBase::update(dt);
}

// Commands from players other than the chosen one are dropped: with m_iPlayer at 0, a press by
// player 1 changes nothing.
void StatePauseMenu::onPaneCommand(uint8_t player, GxActorUI* pane) {
  if (player != m_iPlayer || !pane) return;
  TavWString name;
  TavWString argument;
  for (int32_t next = pane->getCommand(0, name, argument); next >= 0;
       next = pane->getCommand(static_cast<uint32_t>(next), name, argument)) {
    if (name != "Option") continue;
    // The first "Option" entry decides; an unknown choice leaves the menu up.
    if (argument == "Continue") {
      if (m_pResult) *m_pResult = kContinue;
    } else if (argument == "Quit") {
      if (m_pResult) *m_pResult = kQuit;
    } else {
      TAV_LOG_AT("ZP: unknown pause menu option \"%s\" ignored", TavWStringToChar(argument).c_str());
      return;
    }
    // Marks the closing and leaves the pop to update; popping here would cut off the hide
    // animation.
    m_bClosing = true;
    if (GxUIBaseController* pause = pauseController()) pause->hide(false);
    return;
  }
}
