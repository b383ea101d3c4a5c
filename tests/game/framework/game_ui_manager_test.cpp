// The game screens' UI manager: input to every loaded layer, targets in every loaded layer, no
// change of active layers, and delivery held through screen changes and buffered effects.
#include <gtest/gtest.h>

#include "engine/ui/UIActor.h"
#include "engine/ui/UILoader.h"
#include "game/framework/BufferedEffect.h"
#include "tests/game/framework/FrameworkTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Three layers with a hot spot at the same place in the first two; the same actor id "dup" in
// the first and the third.
const char* kUI =
    "<UIStyle id=\"spot\"><UIAttribute name=\"position\" value=\"100,100\"/>"
    "<UIAttribute name=\"border\" value=\"0,0,50,50\"/></UIStyle>"
    "<UILayer id=\"one\"><UIActor id=\"spot1\" style=\"spot\"><UIEventHandler event=\"stylusTap\">"
    "<UICommand command=\"tap1\"/></UIEventHandler></UIActor>"
    "<UIActor id=\"dup\"><UIEventHandler event=\"poke\"><UICommand command=\"poked1\"/></UIEventHandler></UIActor>"
    "</UILayer>"
    "<UILayer id=\"two\"><UIActor id=\"spot2\" style=\"spot\"><UIEventHandler event=\"stylusTap\">"
    "<UICommand command=\"tap2\"/></UIEventHandler></UIActor></UILayer>"
    "<UILayer id=\"three\"><UIActor id=\"dup\"><UIEventHandler event=\"poke\"><UICommand command=\"poked3\"/>"
    "</UIEventHandler></UIActor></UILayer>";

// Builds the raw event the tests feed to onInputEvent. The code holds the button for stylus events
// and the key for key events; x and y default to 0 because the key events here have no use for a
// place.
PCInputEvent input(int32_t type, uint32_t code, uint16_t x = 0, uint16_t y = 0) {
  PCInputEvent event;
  event.setType(type);
  event.setCode(code);
  event.setPosition(x, y);
  return event;
}

// Feeds a GameUIManager by hand: the tests queue input, events or commands, step update themselves
// and compare what the listener recorded. Layers one and three are active and two is not, which
// separates what depends on activity from what reaches a layer merely because it is loaded.
class GameUIManagerTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    writeState("ui", kUI);
    loadStates();
    // The cast gives null for a missing or differently typed resource, and the assert then leaves
    // SetUp before xml is dereferenced.
    XmlResource* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(wide("States/ui.xml")));
    ASSERT_NE(xml, nullptr);
    UILoader::load(xml, xml->getElement(wide("UIManager"), TavWString()), &m_ui);
    m_listener.registerWith(&m_ui);
    m_ui.getLayer(wide("one"))->setActive(true);
    m_ui.getLayer(wide("three"))->setActive(true);
    // Input counts from the tenth update on; delivery is not held.
    for (int i = 0; i < 10; ++i) m_ui.update(16);
    // The hold is static, so a value left by an earlier test would delay delivery in the next one.
    GameUIManager::setDeliveryHold(-1);
  }
  void TearDown() override {
    // m_listener is declared after m_ui and so destroyed before it; unregistering here keeps the
    // manager from holding a pointer to a dead listener.
    m_listener.unregisterFrom(&m_ui);
    FrameworkTest::TearDown();
  }
  // Swapping empties the log, so each check sees only what arrived since the previous take.
  Lines take() {
    Lines out;
    out.swap(m_listener.log);
    return out;
  }

  // Events and commands share one log, which lets a test check their order relative to each other.
  struct Listener : UIListener {
    void onUIEvent(UIEvent* event) override { log.push_back(narrow(event->m_event) + "@" + narrow(event->m_target)); }
    void onUICommand(UICommand* command) override { log.push_back("command:" + narrow(command->m_command)); }
    Lines log;
  };
  GameUIManager m_ui;
  Listener m_listener;
};

}  // namespace

// Two inputs times three layers queue 6 events. The point (110,110) lies in the 100 to 150 square
// of both spot1 and spot2, but layer two is inactive, so only tap1 follows.
TEST_F(GameUIManagerTest, AClickMakesAnEventPerLoadedLayerAndOnlyActiveLayersHitTest) {
  m_ui.onInputEvent(input(PCInputEvent::StylusDown, kButtonLeft, 110, 110));
  m_ui.onInputEvent(input(PCInputEvent::StylusUp, kButtonLeft, 110, 110));
  EXPECT_EQ(m_ui.getQueuedCount(), 6u);
  m_ui.update(16);
  // The layer table is ordered by id: one, three, two.
  EXPECT_EQ(take(), (Lines{"stylusDown@one", "stylusDown@three", "stylusDown@two", "stylusUp@one", "stylusUp@three",
                           "stylusUp@two", "command:tap1"}));
}

TEST_F(GameUIManagerTest, ARightClickMakesNoReleaseAndKeysMakeTheirEvents) {
  m_ui.onInputEvent(input(PCInputEvent::StylusDown, kButtonRight, 110, 110));
  m_ui.onInputEvent(input(PCInputEvent::StylusUp, kButtonRight, 110, 110));
  // The key sits in the low byte and the character above it, from bit 8 up.
  m_ui.onInputEvent(input(PCInputEvent::KeyRepeat, kKeyA | (uint32_t('a') << 8)));
  m_ui.onInputEvent(input(PCInputEvent::KeyDown, kKeyEscape));
  m_ui.onInputEvent(input(PCInputEvent::KeyUp, kKeyEscape));
  m_ui.update(16);
  EXPECT_EQ(take(), (Lines{"stylusDown@one", "stylusDown@three", "stylusDown@two", "buttonCodePress@one",
                           "buttonCodePress@three", "buttonCodePress@two", "buttonPress@one", "buttonPress@three",
                           "buttonPress@two", "buttonRelease@one", "buttonRelease@three", "buttonRelease@two"}));
}

TEST_F(GameUIManagerTest, InputBeforeTheTenthUpdateIsIgnored) {
  // The count of updates belongs to each manager, so the ten run in SetUp do not help this one.
  // Its input is dropped, not queued for later.
  GameUIManager fresh;
  fresh.onInputEvent(input(PCInputEvent::KeyDown, kKeyEscape));
  EXPECT_EQ(fresh.getQueuedCount(), 0u);
}

// The one poke is logged once, yet the handlers of both actors named dup run, layer one before
// layer three.
TEST_F(GameUIManagerTest, TargetsAreFoundInEveryLoadedLayerAndActiveLayersNeverChange) {
  m_ui.sendEvent(UIEvent(wide("poke"), wide("dup")));
  m_ui.update(16);
  EXPECT_EQ(take(), (Lines{"poke@dup", "command:poked1", "command:poked3"}));

  m_ui.setActiveLayer(wide("two"));
  EXPECT_FALSE(m_ui.getLayer(wide("two"))->isActive());
  EXPECT_TRUE(m_ui.getLayer(wide("one"))->isActive());
  EXPECT_EQ(m_ui.findUIObject(wide("two")), m_ui.getLayer(wide("two")));
  EXPECT_EQ(m_ui.findUIObject(wide("spot2")), static_cast<UIObject*>(m_ui.getLayer(wide("two"))->findActor(wide("spot2"))));
  // A lookup returns a single object, so for a duplicate id the first layer in id order wins.
  EXPECT_EQ(m_ui.findUIObject(wide("dup")), static_cast<UIObject*>(m_ui.getLayer(wide("one"))->findActor(wide("dup"))));
  EXPECT_EQ(m_ui.findUIObject(wide("nobody")), nullptr);
}

TEST_F(GameUIManagerTest, DeliveryWaitsOneUpdateAfterStartUp) {
  // A hold of 1 is used up by the first update; the command stays queued and goes out in the
  // second.
  GameUIManager::setDeliveryHold(1);
  m_ui.sendCommand(UICommand(wide("hello"), TavWString(), nullptr));
  m_ui.update(16);
  EXPECT_TRUE(take().empty());
  m_ui.update(16);
  EXPECT_EQ(take(), (Lines{"command:hello"}));
}

// The press is queued while the push is pending and the release after it completes. Both survive
// the hold in order and still pair up as one tap.
TEST_F(GameUIManagerTest, AfterAScreenChangeInputIsDeliveredInOrderOnTheFourthUpdate) {
  sm()->pushState(new TestScreen());
  m_ui.onInputEvent(input(PCInputEvent::StylusDown, kButtonLeft, 110, 110));
  m_ui.update(16);  // the push is pending: held
  EXPECT_TRUE(take().empty());
  sm()->update(16);  // the push completes
  m_ui.onInputEvent(input(PCInputEvent::StylusUp, kButtonLeft, 110, 110));
  for (int i = 1; i <= 3; ++i) {
    m_ui.update(16);
    EXPECT_TRUE(take().empty()) << "update " << i;
  }
  m_ui.update(16);
  EXPECT_EQ(take(), (Lines{"stylusDown@one", "stylusDown@three", "stylusDown@two", "stylusUp@one", "stylusUp@three",
                           "stylusUp@two", "command:tap1"}));
}

TEST_F(GameUIManagerTest, ARunningEffectOfTheCurrentScreenHoldsDelivery) {
  TestScreen* screen = new TestScreen();
  sm()->pushState(screen);
  // The push must complete first, since it is the current screen's effects that hold delivery.
  sm()->update(16);
  screen->addEffect(new BufferedEffect());
  m_ui.sendCommand(UICommand(wide("later"), TavWString(), nullptr));
  m_ui.update(16);
  m_ui.update(16);
  EXPECT_TRUE(take().empty());
  screen->update(0.016f);  // the effect ends
  EXPECT_FALSE(screen->hasRunningEffects());
  // Four updates cover the longest wait seen after a screen change; the command may arrive in any
  // of them, but only once.
  for (int i = 0; i < 4; ++i) m_ui.update(16);
  EXPECT_EQ(take(), (Lines{"command:later"}));
}
