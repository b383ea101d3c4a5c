/*
 * Drives the pop-up through its layouts: initState binds the XML and hides layouts, an owner's
 * show call picks one and fills its texts, and onPaneCommand turns a pane's "Option" command into
 * an answer and a pop. The show methods share m_iFrameCount, which each of them sets back to zero
 * and update advances; a rendering freeze is measured against it. An owner that wants the freeze
 * or a save name sets it before the push, because initState reads both.
 */
#include "engine/scene/state/StateMessageBox.h"

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxUIBaseController.h"

const char* const StateMessageBox::kXmlFile = "Framework/PopupMenu/StateMessageBox.xml";
const char* const StateMessageBox::kNoButton = "NOBUTTON";

namespace {
const char* const kPopUp = "PopUp";
const char* const kPopUp3 = "PopUp3";
const char* const kComLost = "ComLost";
const char* const kAccessoryLost = "AccessoryLost";

// Replaces a null key before the string is built, so the members hold the fallback: an empty text,
// or kNoButton for a button.
TavWString keyOr(const char* key, const char* fallback) { return TavWString(key ? key : fallback); }
}  // namespace

StateMessageBox::StateMessageBox(const char* text1Key, const char* text2Key, const char* button1Key,
                                 const char* button2Key, int32_t* result, const char* text3Key)
    : m_bFreezeRendering(false),
      m_sText1(keyOr(text1Key, "")),
      m_sText2(keyOr(text2Key, "")),
      m_sText3(keyOr(text3Key, "")),
      m_sButton1(keyOr(button1Key, kNoButton)),
      m_sButton2(keyOr(button2Key, kNoButton)),
      m_pResult(result),
      m_iFrameCount(0),
      m_bDeleteOnBack(false),
      m_bKeptByOwner(false),
      m_bMissingLayoutLogged(false) {
  // answer tests the pointer again before it writes, so a box built with null still pops without
  // storing an answer.
  TAV_ASSERT_MSG(result != nullptr, "ZP: Msg Box Resault is Null!");
  setSoundProperty(m_soundProperties, TavWString("DoNotChangeMusic"), TavWString("true"));
}

// Sets the popup loading flag back to true, after load, setFreezeRendering or update may have set
// it to false.
StateMessageBox::~StateMessageBox() { setPopupLoading(true); }

// Acts on a change alone, so repeating the current value touches neither the manager nor the
// loading flag. peekInstance may give null, in which case the wish is still kept in
// m_bFreezeRendering and initState applies it later.
void StateMessageBox::setFreezeRendering(bool freeze) {
  if (freeze == m_bFreezeRendering) return;
  m_bFreezeRendering = freeze;
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setRenderingEnabled(!freeze);
  setPopupLoading(false);
}

bool StateMessageBox::setDeleteOnBack(bool deleteOnBack) {
  const bool previous = m_bDeleteOnBack;
  m_bDeleteOnBack = deleteOnBack;
  return previous;
}

void StateMessageBox::load() { setPopupLoading(false); }

// Does not call StateBase::initState, so the sound property set in the constructor is not replaced
// by a sound description read there. A missing file or State element is logged and the box goes on
// without layouts; the show methods then find no controller to fill.
void StateMessageBox::initState() {
  m_iFrameCount = 0;
  m_pBaseXml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(kXmlFile)));
  m_pXMLStateElement =
      m_pBaseXml ? m_pBaseXml->getElement(TavWString("State"), TavWString("StateMessageBox")) : nullptr;
  if (!m_pXMLStateElement) {
    TAV_LOG_AT("ERROR: Unable to find <State id=\"StateMessageBox\"> in %s", kXmlFile);
  } else if (const TiXmlElement* layers = m_pXMLStateElement->FirstChildElement("UILayers")) {
    loadUILayers(layers);
  }
  hideController(TavWString(kPopUp));
  hideController(TavWString(kComLost));
  hideController(TavWString(kAccessoryLost));
  logMessage("L1 %s", TavWStringToChar(m_sText1).c_str());
  // A box whose first text is the key "MenuSave" puts up the save notice by itself. With other
  // keys no layout is shown here, and the owner has to call one of the show methods.
  if (m_sText1 == "MenuSave") showSaveWait(m_sSaveName);
  // The freeze may have been requested while no manager existed, so it is applied again at this
  // point.
  if (m_bFreezeRendering) {
    if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setRenderingEnabled(false);
  }
}

void StateMessageBox::update(float dt) {
  GraphicsManager* manager = GraphicsManager::peekInstance();
  // The count rises at the end of update, so after a reset three updates see 0, 1 and 2 and stay
  // frozen; the fourth sees 3, which is above kFrozenUpdates, and turns rendering on before the
  // base update.
  if (m_bFreezeRendering && m_iFrameCount > kFrozenUpdates) {
    if (manager) manager->setRenderingEnabled(true);
    m_bFreezeRendering = false;
  }
  StateBase::update(dt);
  onBaseUpdate();
  // m_iFrameCounter is not the m_iFrameCount of the show methods: they do not reset it. When it is
  // 0 and the manager is still loading, the loading state ends here, after the base update has
  // run.
  if (manager && manager->isLoading() && m_iFrameCounter == 0) {
    manager->setLoading(false);
    setLoadingFlag(false);
    setPopupLoading(false);
  }
  ++m_iFrameCount;
}

void StateMessageBox::suspend(bool suspendUI) {
  if (suspendUI) {
    if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setHomeMenuState(false);
  }
  StateBase::suspend(suspendUI);
}

void StateMessageBox::hideLayouts() {
  hideController(TavWString(kPopUp));
  hideController(TavWString(kComLost));
  hideController(TavWString(kAccessoryLost));
  hideController(TavWString(kPopUp3));
}

// Sets both panes whichever way the key decides, so the outcome does not depend on what the layout
// showed before. With the key "NOBUTTON" the text is left alone, as its pane is hidden.
void StateMessageBox::setButton(GxUIBaseController* layout, const TavWString& key, const char* buttonPane,
                                const char* textPane) {
  const bool present = key != kNoButton;
  layout->setPaneVisible(TavWString(buttonPane), present);
  layout->setPaneVisible(TavWString(textPane), present);
  if (present) {
    layout->showPane(TavWString(buttonPane));
    layout->showPane(TavWString(textPane));
    layout->setTranslatedText(TavWString(textPane), key);
  } else {
    layout->hidePane(TavWString(buttonPane));
    layout->hidePane(TavWString(textPane));
  }
}

// Hides just the other message layout and does not resume the state, unlike the notices below. An
// empty third text picks "PopUp", a non-empty one "PopUp3". Calling this before every update would
// hold the count at 0 there, and a frozen box would not draw again.
void StateMessageBox::showMessage() {
  m_iFrameCount = 0;
  const bool threeLines = !m_sText3.isEmptyString();
  hideController(TavWString(threeLines ? kPopUp : kPopUp3));
  GxUIBaseController* layout = findController(TavWString(threeLines ? kPopUp3 : kPopUp));
  if (!layout) {
    // Logged once per box, however often the owner repeats the call.
    if (!m_bMissingLayoutLogged) TAV_LOG_AT("ZP: Unable to Find UI Controller");
    m_bMissingLayoutLogged = true;
    return;
  }
  layout->show(false);
  layout->setTranslatedText(TavWString("Text1"), m_sText1);
  layout->setTranslatedText(TavWString("Text2"), m_sText2);
  if (threeLines) layout->setTranslatedText(TavWString("Text3"), m_sText3);
  setButton(layout, m_sButton1, "Button_1", "Button_1_Text");
  setButton(layout, m_sButton2, "Button_2", "Button_2_Text");
}

// Resumes the state, then hides all four layouts, so that a message or notice put up earlier does
// not stay beside this one.
void StateMessageBox::showControllerLost() {
  m_iFrameCount = 0;
  resume();
  hideLayouts();
  if (GxUIBaseController* box = findController(TavWString(kComLost))) {
    box->show(false);
    box->setTranslatedText(TavWString("ButtonText"), TavWString("OK"));
  }
}

void StateMessageBox::showAccessoryLost() {
  m_iFrameCount = 0;
  resume();
  hideLayouts();
  if (GxUIBaseController* box = findController(TavWString(kAccessoryLost))) {
    box->show(false);
    box->setTranslatedText(TavWString("Text1"), TavWString("AccessoryComLost1"));
  }
}

void StateMessageBox::showWait(bool withThirdLine) {
  m_iFrameCount = 0;
  resume();
  hideLayouts();
  GxUIBaseController* box = findController(TavWString(kAccessoryLost));
  if (!box) return;
  box->show(false);
  const TavWString first = getString(TavWString("NANDDialog:Wait1"));
  const TavWString second = getString(TavWString("NANDDialog:Wait2"));
  TavWString line;
  // "NULL" as the first string means there is no separate first part, and the second is used
  // alone. Otherwise the two are joined with a space: "Please" and "wait" give "Please wait".
  if (first == "NULL") {
    line = second;
    logMessage("%s", TavWStringToChar(second).c_str());
    logMessage("%s", TavWStringToChar(second).c_str());
  } else {
    line = first;
    line += TavWString(" ");
    line += second;
  }
  // The line is already finished text, so it goes in with setPaneText; setTranslatedText takes a
  // string key.
  box->setPaneText(TavWString("Text1"), line, false);
  if (withThirdLine) box->setTranslatedText(TavWString("Text2"), TavWString("NANDDialog:Wait3"));
}

void StateMessageBox::showPleaseWait() { showWait(true); }

// Stores the name for getSaveName; the notice itself does not display it. initState passes
// m_sSaveName itself, so the assignment may be to the same object.
void StateMessageBox::showSaveWait(const TavWString& saveName) {
  m_sSaveName = saveName;
  showWait(false);
}

void StateMessageBox::answer(int32_t value, bool deleteBox) {
  // Written before the pop, which may delete the box and m_pResult with it.
  if (m_pResult) *m_pResult = value;
  StateManager::getInstance()->popState(deleteBox && !m_bKeptByOwner);
}

void StateMessageBox::onPaneCommand(uint8_t player, GxActorUI* pane) {
  (void)player;
  if (!pane) return;
  TavWString name;
  TavWString argument;
  // getCommand returns the index to continue from, and a negative value ends the walk. An "Option"
  // with an unknown argument also ends it, with no answer written and the box still up.
  for (int32_t next = pane->getCommand(0, name, argument); next >= 0;
       next = pane->getCommand(static_cast<uint32_t>(next), name, argument)) {
    if (name != "Option") continue;
    // The first "Option" entry decides: the box is gone from the stack after it.
    if (argument == "Yes") {
      answer(kYes, true);
    } else if (argument == "No") {
      answer(kNo, true);
    } else if (argument == "Back") {
      answer(kBack, m_bDeleteOnBack);
      setPopupLoading(true);
    }
    return;
  }
}
