#pragma once
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"
#include "engine/panes/GxActorUI.h"

class TiXmlElement;

// A pane's signals and slots: a table from signal name to the ordered list of slots connected to
// it. A slot names a receiving pane by id and a slot name ("hide()", "show()", "goToScreen()",
// "startDrill()" or any other). Emitting a signal calls, for each slot in the order it was
// added, either a method of the receiving pane or, for "goToScreen()" and "startDrill()", a
// method of the UIScreenManager with the receiving pane's own next screen or drill name.
//
// The table owns its lists and slots; slots are only added (a second slot with the same receiver
// id and slot name on one signal is ignored), never removed.
class UIConnection {
public:
  struct Slot {
    TavWString receiverID;                 // receiving pane's id in the map given to emit
    TavWString slotName;                   // e.g. "hide()"
    GxActorUI::PaneMethod paneMethod;      // called on the receiver; may be null
    GxActorUI::ScreenMethod screenMethod;  // called on the screen manager; may be null
  };
  using SlotList = TavList<Slot*>;
  using SignalMap = TavMap<SlotList*, TavWString>;
  using PaneMap = TavMap<GxActorUI*, TavWString>;

  UIConnection() {}
  ~UIConnection();
  UIConnection(const UIConnection&) = delete;
  UIConnection& operator=(const UIConnection&) = delete;

  void add(const char* signal, const char* receiverID, const char* slot, GxActorUI::PaneMethod paneMethod,
           GxActorUI::ScreenMethod screenMethod);
  // Calls the slots of signal on the receivers found in panes (slots whose receiver is not there
  // are skipped), then dumps the signal. False, with nothing called, when panes is null or the
  // signal is unknown.
  bool emit(const char* signal, PaneMap* panes);
  // Logs every signal (filter "ALL") or the one named filter, in name order, with its slots.
  void dump(const TavWString& filter) const;

  const SignalMap& getSignals() const { return m_signals; }

private:
  void createSignal(const char* signal, const char* receiverID, const char* slot, GxActorUI::PaneMethod paneMethod,
                    GxActorUI::ScreenMethod screenMethod);
  void addSlot(SignalMap::Node* entry, const char* receiverID, const char* slot, GxActorUI::PaneMethod paneMethod,
               GxActorUI::ScreenMethod screenMethod);

  SignalMap m_signals;
};

// What the connection reader needs of a pane controller: its panes by id.
class UIPaneSource {
public:
  virtual ~UIPaneSource() {}
  virtual GxActorUI* findPane(const TavWString& id) const = 0;
};

// Finds the controller with the given id in the screen's controller map; null when absent.
using UIPaneSourceLookup = const UIPaneSource* (*)(const void* controllers, const TavWString& id);

// Wires the connections of a screen's connections element: its "ActorID" names the controller
// whose panes are connected, and each child from the first "Connection" on (whatever its name)
// gives "senderID", "signal", "receiverID" and "slot" (required) and "nextScreen" (kept on the
// sender for a "goToScreen()" slot). "hide()" and "show()" call the pane methods, "goToScreen()"
// the screen manager's; other slots ("startDrill()" among them) call nothing. A connection that
// cannot be wired is logged and skipped.
void loadUIConnections(const TiXmlElement* element, UIPaneSourceLookup lookup, const void* controllers);

// The same over a map of controllers by id (Controller derives from UIPaneSource).
template <class Controller>
void loadUIConnections(const TiXmlElement* element, const TavMap<Controller*, TavWString>& controllers) {
  loadUIConnections(
      element,
      [](const void* map, const TavWString& id) -> const UIPaneSource* {
        const auto* controllersById = static_cast<const TavMap<Controller*, TavWString>*>(map);
        auto* node = controllersById->find(id);
        return node != controllersById->end() ? node->value : nullptr;
      },
      &controllers);
}
