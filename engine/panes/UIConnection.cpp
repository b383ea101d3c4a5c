/*
 * Stores signal-to-slot connections and runs them when a signal is emitted. loadUIConnections
 * reads them from XML, turns each slot name into a method pointer and hands the result to the
 * sending pane. Within the table, add either starts a list for a new signal or extends the
 * existing one. emit walks that list and looks each receiver up by id in the pane map it is given,
 * so the table holds ids and no pane pointers. Slots and lists are allocated here and freed in the
 * destructor.
 */
#include "engine/panes/UIConnection.h"

#include <new>

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/panes/UIScreenManager.h"

namespace {
// Slot names are compared as whole strings, parentheses included: "hide" without them would match
// none of these and get no method.
const char* const kSlotGoToScreen = "goToScreen()";
const char* const kSlotStartDrill = "startDrill()";
const char* const kSlotHide = "hide()";
const char* const kSlotShow = "show()";
const char* const kDumpAll = "ALL";

// Returns null when the allocation fails. The caller owns the slot until it is stored in a
// signal's list.
UIConnection::Slot* makeSlot(const char* receiverID, const char* slot, GxActorUI::PaneMethod paneMethod,
                             GxActorUI::ScreenMethod screenMethod) {
  UIConnection::Slot* made = new (std::nothrow) UIConnection::Slot();
  if (!made) return nullptr;
  made->receiverID = receiverID;
  made->slotName = slot;
  made->paneMethod = paneMethod;
  made->screenMethod = screenMethod;
  return made;
}
}  // namespace

UIConnection::~UIConnection() {
  for (SignalMap::Node* node = m_signals.begin(); node != m_signals.end(); node = m_signals.next(node)) {
    SlotList* slots = node->value;
    if (!slots) continue;
    // The list does not own its values, so the slots go first; deleting only the list would leak
    // them.
    for (SlotList::Node* entry = slots->begin(); entry != slots->end(); entry = slots->next(entry)) delete entry->value;
    delete slots;
  }
  m_signals.clear();
}

// Keeps one list per signal name, so slots added later for a signal run after the earlier ones.
void UIConnection::add(const char* signal, const char* receiverID, const char* slot, GxActorUI::PaneMethod paneMethod,
                       GxActorUI::ScreenMethod screenMethod) {
  SignalMap::Node* entry = m_signals.find(TavWString(signal));
  if (entry == m_signals.end()) {
    createSignal(signal, receiverID, slot, paneMethod, screenMethod);
  } else {
    addSlot(entry, receiverID, slot, paneMethod, screenMethod);
  }
}

void UIConnection::createSignal(const char* signal, const char* receiverID, const char* slot,
                                GxActorUI::PaneMethod paneMethod, GxActorUI::ScreenMethod screenMethod) {
  SlotList* slots = new (std::nothrow) SlotList();
  Slot* made = makeSlot(receiverID, slot, paneMethod, screenMethod);
  // The tests run left to right and stop at the first failure. The slot is in its list before the
  // list enters the map, so a stored signal starts with one slot. One clean-up serves each failing
  // step, since deleting null does nothing.
  if (!slots || !made || !slots->pushBack(made) || m_signals.insert(slots, TavWString(signal)) == m_signals.end()) {
    TAV_ASSERT_MSG(false, "ZP: FAILED TO CREATE NEW CONNECTION!");
    delete made;  // the list does not own its values
    delete slots;
  }
}

void UIConnection::addSlot(SignalMap::Node* entry, const char* receiverID, const char* slot,
                           GxActorUI::PaneMethod paneMethod, GxActorUI::ScreenMethod screenMethod) {
  SlotList* slots = entry->value;
  if (!slots) {
    TAV_ASSERT_MSG(false, "ZP: FAILED TO EDIT CONNECTION!");
    return;
  }
  const TavWString receiver(receiverID);
  const TavWString name(slot);
  for (SlotList::Node* node = slots->begin(); node != slots->end(); node = slots->next(node)) {
    // The method pointers are not compared: a repeat with other methods is dropped and the first
    // ones stay. Connecting "hide()" of one receiver twice to a signal therefore calls hide once
    // per emit.
    if (node->value->receiverID == receiver && node->value->slotName == name) {
      logMessage("ZP: Slot Added Twice, Ignoring dup!");
      return;
    }
  }
  Slot* made = makeSlot(receiverID, slot, paneMethod, screenMethod);
  if (!made || !slots->pushBack(made)) {
    TAV_ASSERT_MSG(false, "ZP: FAILED TO CREATE NEW CONNECTION!");
    delete made;
  }
}

bool UIConnection::emit(const char* signal, PaneMap* panes) {
  const TavWString signalName(signal);
  // A null pane map is treated like an unknown signal, so both end in the same log line and return
  // false.
  SignalMap::Node* entry = panes ? m_signals.find(signalName) : m_signals.end();
  if (entry == m_signals.end() || !entry->value) {
    logMessage("ZP: Failed to find signal <%s>!", signal ? signal : "");
    return false;
  }
  SlotList* slots = entry->value;
  for (SlotList::Node* node = slots->begin(); node != slots->end(); node = slots->next(node)) {
    const Slot* slot = node->value;
    // Resolved anew on each emit, so a receiver that has left the map is passed over instead of
    // being called through a stale pointer.
    PaneMap::Node* found = panes->find(slot->receiverID);
    if (found == panes->end()) continue;
    GxActorUI* receiver = found->value;
    // The slot name, not the pointer that is set, decides who is called: these two names go to the
    // screen manager, all others to the receiving pane.
    if (slot->slotName == kSlotGoToScreen || slot->slotName == kSlotStartDrill) {
      UIScreenManager* manager = UIScreenManager::peekInstance();
      // Without a manager, a method or a receiver the call is left out and the loop goes on.
      if (manager && slot->screenMethod && receiver) {
        // One call serves both names: "goToScreen()" passes the receiver's next screen,
        // "startDrill()" its drill name.
        const bool toScreen = slot->slotName == kSlotGoToScreen;
        (manager->*slot->screenMethod)(toScreen ? receiver->getNextScreen() : receiver->getDrillName());
      }
    } else if (slot->paneMethod) {
      if (receiver) {
        (receiver->*slot->paneMethod)();
      } else {
        logMessage("ZP: Warning no actor found!");
      }
    }
    // Also logged when no method was called, so this line shows that the slot was reached, not
    // that something ran.
    logMessage("ZP: calling slot: %s->%s", TavWStringToChar(slot->receiverID).c_str(),
               TavWStringToChar(slot->slotName).c_str());
  }
  dump(signalName);
  // True means that the signal is known, even if none of its receivers was in the map.
  return true;
}

void UIConnection::dump(const TavWString& filter) const {
  // "ALL" is compared like a name, so emitting a signal called "ALL" would dump the whole table.
  const bool all = filter == kDumpAll;
  for (SignalMap::Node* node = m_signals.begin(); node != m_signals.end(); node = m_signals.next(node)) {
    if (!all && !(filter == node->key)) continue;
    logMessage("CONNECTION %s", TavWStringToChar(node->key).c_str());
    const SlotList* slots = node->value;
    if (!slots) continue;
    for (SlotList::Node* entry = slots->begin(); entry != slots->end(); entry = slots->next(entry)) {
      logMessage("Slot id: <%s>, Slot type: <%s>\n", TavWStringToChar(entry->value->receiverID).c_str(),
                 TavWStringToChar(entry->value->slotName).c_str());
    }
  }
}

void loadUIConnections(const TiXmlElement* element, UIPaneSourceLookup lookup, const void* controllers) {
  if (!element) {
    logMessage("ZP: No Connections Found");
    return;
  }
  const char* actorID = element->Attribute("ActorID");
  // Without the id no controller can be chosen, so the whole element is skipped, and without a log
  // line.
  if (!actorID) return;
  for (const TiXmlElement* connection = element->FirstChildElement("Connection"); connection;
       connection = connection->NextSiblingElement()) {
    const char* senderID = connection->Attribute("senderID");
    const char* signal = connection->Attribute("signal");
    const char* receiverID = connection->Attribute("receiverID");
    const char* slot = connection->Attribute("slot");
    if (!senderID || !signal || !receiverID || !slot) {
      logMessage("ZP: FAILED TO FIND Connection");
      continue;
    }
    // Looked up per connection, so an unknown controller is logged once for each complete
    // connection under it.
    const UIPaneSource* controller = lookup ? lookup(controllers, TavWString(actorID)) : nullptr;
    if (!controller) {
      logMessage("ZP: FAILED TO FIND ACTOR %s", actorID);
      continue;
    }
    GxActorUI* sender = controller->findPane(TavWString(senderID));
    GxActorUI* receiver = controller->findPane(TavWString(receiverID));
    // Both panes must exist at load time, although only the receiver's id is passed on and emit
    // looks it up again.
    if (!sender || !receiver) {
      logMessage("ZP: FAILED TO FIND ACTOR %s", actorID);
      continue;
    }
    const TavWString slotName(slot);
    // At most one of the two gets set: "hide()" gives a pane method and a null screen method,
    // while a name not listed below leaves both null and is still connected.
    GxActorUI::PaneMethod paneMethod = nullptr;
    GxActorUI::ScreenMethod screenMethod = nullptr;
    if (slotName == kSlotHide) {
      paneMethod = &GxActorUI::hide;
    } else if (slotName == kSlotShow) {
      paneMethod = &GxActorUI::show;
    } else if (slotName == kSlotGoToScreen) {
      screenMethod = &UIScreenManager::goToScreen;
    }
    sender->addConnection(signal, receiverID, slot, paneMethod, screenMethod);
    const char* nextScreen = connection->Attribute("nextScreen");
    if (nextScreen && slotName == kSlotGoToScreen) sender->setNextScreen(nextScreen);
  }
}
