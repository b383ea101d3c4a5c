// Signals and slots between panes: emission order, duplicates, screen slots, the dump, and the
// connections element of a screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/UIConnection.h"
#include "engine/panes/UIScreenManager.h"
#include "tests/support/LogCapture.h"
#include "tests/panes/PanesTestText.h"

namespace {

// The order in which panes were called by hide() / show() slots.
std::vector<std::string> g_calls;

// The two slots have names of their own and do not override the base class's hide or show. They
// are reached only through the method pointers below; the text "hide()" given to a connection is a
// label.
class CallPane : public GxActorUI {
public:
  explicit CallPane(const char* tag) : m_tag(tag) {}
  void hideSlot() { g_calls.push_back(m_tag + ".hide"); }
  void showSlot() { g_calls.push_back(m_tag + ".show"); }

private:
  std::string m_tag;
};

// The cast from a CallPane method to a GxActorUI method is allowed, but calling the result is
// valid only on an object that really is a CallPane. SetUp makes all three panes of that class.
GxActorUI::PaneMethod hideOf() { return static_cast<GxActorUI::PaneMethod>(&CallPane::hideSlot); }
GxActorUI::PaneMethod showOf() { return static_cast<GxActorUI::PaneMethod>(&CallPane::showSlot); }

class UIConnectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The list is shared by the whole file, so calls from an earlier test would otherwise be
    // counted in this one.
    g_calls.clear();
    for (const char* id : {"Sender", "A", "B"}) {
      CallPane* pane = new CallPane(id);
      // Each id is also the pane's tag, so "A.hide" in the list names the receiver directly. The
      // layer owns the panes.
      pane->bind(&layer, TavWString(id), TavWString(id));
      layer.addActor(pane, TavWString(id));
    }
    sender = layer.findPane(TavWString("Sender"));
  }
  // The screen manager is a single shared instance. Destroying it drops any pending request and
  // lets a later test check that none was created.
  void TearDown() override { UIScreenManager::destroyInstance(); }

  GxLayerUI layer;
  GxActorUI* sender = nullptr;
};

TEST_F(UIConnectionTest, EmitCallsSlotsInTheOrderTheyWereAdded) {
  // The arguments are signal, receiver id, slot text, pane method and screen method. "B" is added
  // before "A", so calling receivers in id order would fail the test.
  sender->addConnection("clicked", "B", "hide()", hideOf(), nullptr);
  sender->addConnection("clicked", "A", "show()", showOf(), nullptr);
  sender->addConnection("clicked", "A", "hide()", hideOf(), nullptr);
  sender->addConnection("other", "A", "hide()", hideOf(), nullptr);
  LogCapture log;
  // Receivers are looked up by id in this map when the signal is emitted, not when the connection
  // is made.
  EXPECT_TRUE(sender->emitSignal("clicked", &layer.getPanes()));
  EXPECT_EQ((std::vector<std::string>{"B.hide", "A.show", "A.hide"}), g_calls);
  EXPECT_TRUE(log.contains("ZP: calling slot: B->hide()"));
  // Emitting also dumps the signal's connections, and only that signal's.
  EXPECT_TRUE(log.contains("CONNECTION clicked"));
  EXPECT_FALSE(log.contains("CONNECTION other"));
}

TEST_F(UIConnectionTest, DuplicateSlotIsIgnoredAndLogged) {
  sender->addConnection("clicked", "A", "hide()", hideOf(), nullptr);
  LogCapture log;
  // A duplicate is judged by receiver and slot text, not by the method. This one carries showOf,
  // but "A.hide" in the calls shows that the first entry was kept.
  sender->addConnection("clicked", "A", "hide()", showOf(), nullptr);
  EXPECT_TRUE(log.contains("ZP: Slot Added Twice, Ignoring dup!"));
  sender->addConnection("clicked", "B", "hide()", hideOf(), nullptr);  // another receiver is no duplicate
  sender->emitSignal("clicked", &layer.getPanes());
  EXPECT_EQ((std::vector<std::string>{"A.hide", "B.hide"}), g_calls);
  const UIConnection::SlotList* slots = sender->getConnections()->getSignals().find(TavWString("clicked"))->value;
  EXPECT_EQ(2u, slots->size());
}

TEST_F(UIConnectionTest, UnknownSignalOrMissingMapCallsNothing) {
  sender->addConnection("clicked", "A", "hide()", hideOf(), nullptr);
  LogCapture log;
  EXPECT_FALSE(sender->emitSignal("pressed", &layer.getPanes()));
  EXPECT_TRUE(log.contains("ZP: Failed to find signal <pressed>!"));
  // The signal is known here, so it is the missing map alone that makes the result false.
  EXPECT_FALSE(sender->emitSignal("clicked", nullptr));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(UIConnectionTest, ReceiverMissingFromTheMapIsSkippedSilently) {
  sender->addConnection("clicked", "Gone", "hide()", hideOf(), nullptr);
  sender->addConnection("clicked", "A", "hide()", hideOf(), nullptr);
  LogCapture log;
  // The result is true because the signal exists, even though one receiver does not; the slots
  // after the missing one still run.
  EXPECT_TRUE(sender->emitSignal("clicked", &layer.getPanes()));
  EXPECT_EQ((std::vector<std::string>{"A.hide"}), g_calls);
  EXPECT_FALSE(log.contains("calling slot: Gone"));
}

TEST_F(UIConnectionTest, GoToScreenPassesTheReceiversOwnNextScreen) {
  UIScreenManager* screens = UIScreenManager::getInstance();
  // This name must not turn up in the request: the slot reads the next screen of the receiver "A",
  // not that of the sender.
  sender->setNextScreen("StoredOnSender");
  sender->addConnection("clicked", "A", "goToScreen()", nullptr, &UIScreenManager::goToScreen);
  EXPECT_TRUE(sender->emitSignal("clicked", &layer.getPanes()));
  ASSERT_TRUE(screens->hasRequest());
  // "A" has no next screen yet, so the request is still made, with the "NOSCREEN" default.
  EXPECT_EQ("NOSCREEN", utf8(screens->getRequestedScreen()));
  screens->clearRequest();  // one request at a time: the flow acted on it
  layer.findPane(TavWString("A"))->setNextScreen("Options");
  sender->emitSignal("clicked", &layer.getPanes());
  EXPECT_EQ("Options", utf8(screens->getRequestedScreen()));
}

TEST_F(UIConnectionTest, GoToScreenWithoutAManagerCreatesNone) {
  sender->addConnection("clicked", "A", "goToScreen()", nullptr, &UIScreenManager::goToScreen);
  // The slot has no manager to call, yet the result is true. The check uses peekInstance because
  // getInstance is how the other tests obtain a manager.
  EXPECT_TRUE(sender->emitSignal("clicked", &layer.getPanes()));
  EXPECT_EQ(nullptr, UIScreenManager::peekInstance());
}

TEST_F(UIConnectionTest, EmptySlotListEmitsOnlyTheDump) {
  UIConnection connections;
  connections.add("empty", "A", "hide()", hideOf(), nullptr);
  UIConnection::SlotList* slots = connections.getSignals().find(TavWString("empty"))->value;
  // The list holds pointers, so the slot is deleted by hand before clear. This leaves a signal
  // that is known but has no slots, which still makes emit return true.
  delete slots->begin()->value;
  slots->clear();
  LogCapture log;
  EXPECT_TRUE(connections.emit("empty", &layer.getPanes()));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(log.contains("CONNECTION empty"));
  EXPECT_FALSE(log.contains("calling slot"));
  EXPECT_FALSE(log.contains("Slot id"));
}

TEST_F(UIConnectionTest, DumpFilters) {
  UIConnection connections;
  // No methods are needed because a dump prints only ids and slot texts. "b_signal" goes in first,
  // so the order below shows that signals come out sorted while slots keep the order they were
  // added.
  connections.add("b_signal", "B", "show()", nullptr, nullptr);
  connections.add("a_signal", "A", "hide()", nullptr, nullptr);
  connections.add("a_signal", "B", "hide()", nullptr, nullptr);
  {
    LogCapture log;
    connections.dump(TavWString("ALL"));
    const std::string text = log.debugger() + log.stdOut();
    const size_t a = text.find("CONNECTION a_signal");
    const size_t slotA = text.find("Slot id: <A>, Slot type: <hide()>");
    const size_t slotB = text.find("Slot id: <B>, Slot type: <hide()>");
    const size_t b = text.find("CONNECTION b_signal");
    // Only the signals are checked against npos. It is the largest size_t, so a missing slot line
    // would already fail one of the "less than" checks, but a missing "b_signal" would let the
    // last one pass.
    ASSERT_NE(std::string::npos, a);
    ASSERT_NE(std::string::npos, b);
    EXPECT_LT(a, slotA);
    EXPECT_LT(slotA, slotB);
    EXPECT_LT(slotB, b);
  }
  {
    LogCapture log;
    // Any text other than "ALL" here picks one signal by name; an unknown name, as in the next
    // block, prints nothing.
    connections.dump(TavWString("b_signal"));
    EXPECT_TRUE(log.contains("CONNECTION b_signal"));
    EXPECT_FALSE(log.contains("CONNECTION a_signal"));
  }
  {
    LogCapture log;
    connections.dump(TavWString("nothing"));
    EXPECT_FALSE(log.contains("CONNECTION"));
  }
}

// A controller as the connection reader sees it: the panes of one layer.
class LayerController : public UIPaneSource {
public:
  // The controller only borrows the layer, which the fixture keeps alive.
  explicit LayerController(GxLayerUI* layer) : m_layer(layer) {}
  GxActorUI* findPane(const TavWString& id) const override { return m_layer->findPane(id); }

private:
  GxLayerUI* m_layer;
};

class LoadConnectionsTest : public UIConnectionTest {
protected:
  void load(const char* xml) {
    // The document is reused when a test loads several texts, so the earlier one is cleared first.
    document.Clear();
    document.Parse(xml);
    // In a helper this assertion leaves only load; the test that called it goes on.
    ASSERT_FALSE(document.Error()) << xml;
    loadUIConnections(document.RootElement(), controllers);
  }
  TiXmlDocument document;
  LayerController controller{&layer};
  TavMap<LayerController*, TavWString> controllers;
  void SetUp() override {
    // This override replaces the base SetUp, so it must call it; without that the layer would have
    // no panes to connect.
    UIConnectionTest::SetUp();
    // The map takes the value first and the key second. "MainMenu" is the name that an ActorID
    // must match.
    controllers.insert(&controller, TavWString("MainMenu"));
  }
};

TEST_F(LoadConnectionsTest, WiresSlotsByNameAndKeepsNextScreenOnTheSender) {
  UIScreenManager* screens = UIScreenManager::getInstance();
  // After the first "Connection" the element name no longer matters, so "Other" is wired too. Each
  // "nextScreen" is stored on its sender and overwrites the one before, which is why "Ignored"
  // replaces "Play" although it belongs to another signal.
  load("<Connections ActorID='MainMenu'>"
       "<Connection senderID='Sender' signal='clicked' receiverID='A' slot='hide()'/>"
       "<Connection senderID='Sender' signal='clicked' receiverID='Sender' slot='goToScreen()' nextScreen='Play'/>"
       "<Other senderID='Sender' signal='clicked' receiverID='B' slot='startDrill()' drillName='D1'/>"
       "<Connection senderID='Sender' signal='go' receiverID='B' slot='goToScreen()' nextScreen='Ignored'/>"
       "</Connections>");
  EXPECT_EQ("Ignored", utf8(sender->getNextScreen()));  // the last "nextScreen" for this sender
  // In the second connection "Sender" is its own receiver, so the name set here is the one that
  // goToScreen asks for.
  sender->setNextScreen("Play");
  LogCapture log;
  EXPECT_TRUE(sender->emitSignal("clicked", &layer.getPanes()));
  EXPECT_EQ("Play", utf8(screens->getRequestedScreen()));
  EXPECT_TRUE(log.contains("ZP: calling slot: B->startDrill()"));  // logged, calls nothing
  // "go" reaches B, whose own next screen was never set.
  screens->clearRequest();
  sender->emitSignal("go", &layer.getPanes());
  EXPECT_EQ("NOSCREEN", utf8(screens->getRequestedScreen()));
  EXPECT_EQ("NOSCREEN", utf8(layer.findPane(TavWString("B"))->getNextScreen()));
}

TEST_F(LoadConnectionsTest, HideSlotFromXmlCallsThePaneHide) {
  load("<Connections ActorID='MainMenu'>"
       "<Connection senderID='Sender' signal='clicked' receiverID='A' slot='hide()'/>"
       "</Connections>");
  const UIConnection::Slot* slot =
      sender->getConnections()->getSignals().find(TavWString("clicked"))->value->begin()->value;
  // The pointer is compared and the signal is not emitted, because CallPane does not override hide
  // and would record nothing.
  EXPECT_TRUE(slot->paneMethod == &GxActorUI::hide);
  EXPECT_TRUE(slot->screenMethod == nullptr);
}

TEST_F(LoadConnectionsTest, BadConnectionsAreLoggedAndSkipped) {
  // The first four cases each lack one attribute. The last three have ids that cannot be found: an
  // unknown controller is logged by its own name, but an unknown sender or receiver is logged by
  // the controller's name, "MainMenu", and not as "Ghost".
  const struct {
    const char* xml;
    const char* line;
  } cases[] = {
      {"<Connections ActorID='MainMenu'><Connection signal='s' receiverID='A' slot='hide()'/></Connections>",
       "ZP: FAILED TO FIND Connection"},
      {"<Connections ActorID='MainMenu'><Connection senderID='Sender' receiverID='A' slot='hide()'/></Connections>",
       "ZP: FAILED TO FIND Connection"},
      {"<Connections ActorID='MainMenu'><Connection senderID='Sender' signal='s' slot='hide()'/></Connections>",
       "ZP: FAILED TO FIND Connection"},
      {"<Connections ActorID='MainMenu'><Connection senderID='Sender' signal='s' receiverID='A'/></Connections>",
       "ZP: FAILED TO FIND Connection"},
      {"<Connections ActorID='Nobody'><Connection senderID='Sender' signal='s' receiverID='A' slot='hide()'/>"
       "</Connections>",
       "ZP: FAILED TO FIND ACTOR Nobody"},
      {"<Connections ActorID='MainMenu'><Connection senderID='Ghost' signal='s' receiverID='A' slot='hide()'/>"
       "</Connections>",
       "ZP: FAILED TO FIND ACTOR MainMenu"},
      {"<Connections ActorID='MainMenu'><Connection senderID='Sender' signal='s' receiverID='Ghost' slot='hide()'/>"
       "</Connections>",
       "ZP: FAILED TO FIND ACTOR MainMenu"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    load(c.xml);
    EXPECT_TRUE(log.contains(c.line)) << c.xml;
    // The panes are shared by all the cases, so a connection wrongly made in one case would make
    // the later ones fail as well.
    EXPECT_TRUE(sender->getConnections()->getSignals().isEmpty()) << c.xml;
  }
}

TEST_F(LoadConnectionsTest, MissingElementOrActorIdWiresNothing) {
  {
    LogCapture log;
    loadUIConnections(nullptr, controllers);
    EXPECT_TRUE(log.contains("ZP: No Connections Found"));
  }
  // The connection itself is complete, so only the missing ActorID keeps it from being wired.
  load("<Connections><Connection senderID='Sender' signal='s' receiverID='A' slot='hide()'/></Connections>");
  EXPECT_TRUE(sender->getConnections()->getSignals().isEmpty());
  // Children before the first "Connection" are not connections.
  load("<Connections ActorID='MainMenu'><Note senderID='Sender' signal='early' receiverID='A' slot='hide()'/>"
       "<Connection senderID='Sender' signal='s' receiverID='A' slot='hide()'/></Connections>");
  const UIConnection::SignalMap& signals = sender->getConnections()->getSignals();
  EXPECT_TRUE(signals.find(TavWString("early")) == signals.end());
  // Of the two children only "s" is wired; the same kind of stray element would count if it came
  // after the first "Connection".
  EXPECT_EQ(1u, sender->getConnections()->getSignals().size());
}

}  // namespace
