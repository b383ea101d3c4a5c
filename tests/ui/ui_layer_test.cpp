// The UI layers, the layer table of the manager and its input, and the UI loader and writer,
// on a fixture UI XML read through an XmlResource.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/DataResource.h"
#include "engine/files/XmlResource.h"
#include "engine/files/XmlTreeWriter.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIClasses.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILoader.h"
#include "engine/ui/UINames.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UITestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// The tests load "screen"; "base" gives it a style, a handler set and a layer, and "loop" includes
// itself. The text also holds input that must be cut or refused: a missing include, a style
// inheriting itself, a nameless command, a second "menu" and a second "under". Borders are left,
// top, width and height, so "under" covers 0 to 100 and "over" 50 to 150: 10,10 hits only "under",
// 60,60 hits both. The input tests depend on these numbers.
const char* kFixture =
    "<TAV>"
    "<UIManager id=\"base\" initLayer=\"fromBase\">"
    "  <UIStyle id=\"big\"><UIAttribute name=\"scale\" value=\"2,2\"/></UIStyle>"
    "  <UIEventHandlers id=\"clicky\"><UIEventHandler event=\"stylusTap\">"
    "    <UICommand command=\"clicked\"/></UIEventHandler></UIEventHandlers>"
    "  <UILayer id=\"shared\"/>"
    "</UIManager>"
    "<UIManager id=\"loop\"><UIInclude id=\"loop\"/></UIManager>"
    "<UIManager id=\"screen\" initLayer=\"menu\">"
    "  <UIInclude id=\"base\"/><UIInclude id=\"loop\"/><UIInclude id=\"missing\"/>"
    "  <UIStyle id=\"big\"><UIAttribute name=\"scale\" value=\"9,9\"/></UIStyle>"
    "  <UIStyle id=\"wide\" inherit=\"big\"><UIAttribute name=\"scale\" value=\"2,2\"/>"
    "    <UIAttribute name=\"border\" value=\"0,0,10,10\"/></UIStyle>"
    "  <UIStyle id=\"ring\" inherit=\"ring\"><UIAttribute name=\"a\" value=\"1\"/></UIStyle>"
    "  <UIEventHandlers id=\"more\" inherit=\"clicky\"><UIEventHandler event=\"stylusUp\">"
    "    <UICommand/><UICommand command=\"up\" target=\"x\" param=\"p\"/></UIEventHandler></UIEventHandlers>"
    "  <UILayer id=\"menu\" visible=\"true\">"
    "    <UIAttribute name=\"visible\" value=\"false\"/>"
    "    <UIEventHandler event=\"activated\"><UICommand command=\"menuUp\"/></UIEventHandler>"
    "    <UIActor id=\"under\" border=\"0,0,100,100\" focusable=\"true\" eventHandlers=\"clicky\">"
    "      <UIEventHandler event=\"stylusDown\"><UICommand command=\"downUnder\"/></UIEventHandler>"
    "      <UIEventHandler event=\"stylusUp\"><UICommand command=\"upUnder\"/></UIEventHandler></UIActor>"
    "    <UIActor id=\"over\" border=\"50,50,100,100\" eventHandlers=\"clicky\">"
    "      <UIEventHandler event=\"stylusTap\"><UICommand command=\"setLayer\" param=\"options\"/>"
    "      </UIEventHandler></UIActor>"
    "    <UIActor id=\"STATIC_wall\" border=\"200,0,50,50\"/>"
    "    <UIActor id=\"static_low\" border=\"300,0,50,50\"/>"
    "    <UIActor id=\"EFFECT_glow\" border=\"0,0,1000,1000\"/>"
    "    <UIActor id=\"under\"/>"
    "  </UILayer>"
    "  <UILayer id=\"options\" inherit=\"menu\" class=\"UIActor\">"
    "    <UIActor id=\"extra\" inherit=\"base_actor\" border=\"0,0,5,5\"/>"
    "  </UILayer>"
    "  <UILayer id=\"menu\"/>"
    "  <UIActor id=\"base_actor\" focusable=\"true\"/>"
    "</UIManager>"
    "</TAV>";

// Sets up what the loads here depend on: the root element names and the UI classes in the factory.
// The classes are registered only when missing, since the factory is shared by the whole program.
struct Registration {
  Registration() {
    XmlResource::setRootElementName(TavWString("TAV"));
    XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
    if (!FactoryManager::getInstance()->isRegistered(hashString("UILayer"))) registerUIClasses();
  }
};

// Each test parses the fixture text afresh and captures the log from construction on, so loader
// messages can be checked after the load. The document is a member and outlives the managers the
// tests create, which may still build layers from it later.
class UILayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A function-local static, so the constructor runs once, before the first load.
    static Registration s_registration;
    const size_t size = std::strlen(kFixture);
    void* data = allocateResourceBuffer(size);
    std::memcpy(data, kFixture, size);
    ASSERT_TRUE(m_xml.load(data, size));
  }

  // A failed assertion leaves only this helper, and the test goes on with an empty manager. The
  // whole document is passed along with the element because includes are looked up in it by id.
  void loadScreen(UIManager& manager) {
    const TiXmlElement* element = m_xml.getElement(TavWString("UIManager"), TavWString("screen"));
    ASSERT_NE(element, nullptr);
    UILoader::load(&m_xml, element, &manager);
  }

  // Sends a pointer event of the given type, not just a press. The manager queues what it makes of
  // it, so a test sees the effect after the next update.
  static void press(UIManager& manager, int32_t type, uint16_t x, uint16_t y) {
    PCInputEvent event;
    event.setType(type);
    event.setPosition(x, y);
    manager.onInputEvent(event);
  }

  XmlResource m_xml;
  LogCapture m_log;
};

TEST_F(UILayerTest, LoaderBuildsTheTreeWithIncludesInheritsAndDuplicates) {
  UIManager manager;
  loadScreen(manager);
  // The last included manager's id replaces the outer one, its styles win, its layers join.
  EXPECT_EQ(utf8(manager.getId()), "loop");
  EXPECT_EQ(utf8(manager.getInitLayer()), "menu");
  ASSERT_NE(manager.findStyle(TavWString("big")), nullptr);
  // "screen" defines "big" again as 9,9, but the included 2,2 was there first.
  EXPECT_EQ(utf8(manager.findStyle(TavWString("big"))->getAttribute("scale")->m_value), "2,2");
  // "wide" restates the inherited scale with the same value: held once.
  UIStyle* wide = manager.findStyle(TavWString("wide"));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->getAttributeCount(), 2u);
  // The cycle and the command without a name are logged and cut.
  EXPECT_NE(manager.findStyle(TavWString("ring")), nullptr);
  UIEventHandlers* more = manager.findEventHandlers(TavWString("more"));
  ASSERT_NE(more, nullptr);
  // The inherited stylusTap handler comes first, so the set's own stylusUp handler is at index 1.
  // Its nameless command was dropped, which moves "up" to index 0.
  ASSERT_EQ(more->getHandlerCount(), 2u);
  EXPECT_EQ(more->getHandler(1)->getCommandCount(), 1u);
  EXPECT_EQ(utf8(more->getHandler(1)->getCommand(0)->m_target), "x");
  EXPECT_TRUE(m_log.contains("refers back to itself"));
  EXPECT_TRUE(m_log.contains("No command specified for the UICommand"));
  EXPECT_TRUE(m_log.contains("A Layer with id =\"menu\" already exists"));

  EXPECT_EQ(manager.getLayers().size(), 3u);
  UILayer* menu = manager.getLayer(TavWString("menu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());  // the XML attribute wins over the UIAttribute child
  EXPECT_EQ(menu->getActorList().size(), 5u);  // the second "under" is refused
  EXPECT_TRUE(m_log.contains("An actor with id =\"under\" already exists"));
  // The id prefix picks the mode and is case-sensitive: STATIC_ makes a disabled static actor,
  // while static_low stays normal.
  UIActor* wall = menu->findActor(TavWString("STATIC_wall"));
  EXPECT_EQ(wall->getPickMode(), UIActor::kPickStatic);
  EXPECT_FALSE(wall->isEnabled());
  EXPECT_EQ(menu->findActor(TavWString("static_low"))->getPickMode(), UIActor::kPickNormal);
  EXPECT_EQ(menu->findActor(TavWString("EFFECT_glow"))->getPickMode(), UIActor::kPickEffect);

  // "options" inherits the menu's actors first; its wrong-kind class gives a plain layer.
  UILayer* options = manager.getLayer(TavWString("options"));
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(m_log.contains("not a layer class"));
  ASSERT_EQ(options->getActorList().size(), 6u);
  EXPECT_EQ(utf8(options->getActorList().last()->value->getId()), "extra");
  // Focusable comes from "base_actor", defined after the layers, so an inherited element need not
  // stand earlier in the text.
  EXPECT_TRUE(options->findActor(TavWString("extra"))->isFocusable());
}

TEST_F(UILayerTest, LoadAllFalseLoadsOnActivationAndUnloadsTheReplacedLayer) {
  UIManager manager;
  // The flag must be set before the load, or the layers would be built at once.
  manager.setLoadAllFlag(false);
  loadScreen(manager);
  EXPECT_EQ(manager.getLayer(TavWString("menu")), nullptr);
  // Activation builds the layer from the XML on demand. Once "options" has replaced "menu" and an
  // update has run, "menu" is gone from the table, so a pointer to it must not be kept.
  manager.setActiveLayer(TavWString("menu"));
  ASSERT_NE(manager.getActiveLayer(), nullptr);
  manager.setActiveLayer(TavWString("options"));
  manager.update(16);
  EXPECT_EQ(manager.getLayer(TavWString("menu")), nullptr);
  EXPECT_NE(manager.getLayer(TavWString("options")), nullptr);
  // An id the table lacks leaves no layer active.
  manager.setActiveLayer(TavWString("nowhere"));
  EXPECT_EQ(manager.getActiveLayer(), nullptr);
}

TEST_F(UILayerTest, InputBecomesDownUpAndTapWithPickModesAndLayerChanges) {
  UIManager manager;
  RecordingListener listener;
  listener.registerWith(&manager);
  loadScreen(manager);
  manager.setActiveLayer(manager.getInitLayer());
  UILayer* menu = manager.getActiveLayer();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(utf8(menu->getFocusedActor()->getId()), "under");

  // Input before the tenth update makes nothing.
  press(manager, PCInputEvent::StylusDown, 10, 10);
  EXPECT_EQ(manager.getQueuedCount(), 2u);  // "focused" and "activated" only
  // Passes the ten updates that input has to wait for, and delivers the two queued events.
  for (int i = 0; i < 10; ++i) manager.update(16);
  EXPECT_NE(std::find(listener.log.begin(), listener.log.end(), "command:menuUp@()"), listener.log.end());
  listener.log.clear();

  // Down inside "under" only, up outside: down and up, no tap.
  press(manager, PCInputEvent::StylusDown, 10, 10);
  // The release falls outside "under", which ends at 100, yet "under" still gets its up event
  // because it is the pressed actor. A tap would need the release on it as well.
  press(manager, PCInputEvent::StylusUp, 500, 500);
  manager.update(16);
  // Log lines read name@target(param). Stylus events are addressed to the layer, which finds the
  // actor; both come before the commands their handlers raise, because those commands are queued.
  EXPECT_EQ(listener.log, (Lines{"event:stylusDown@menu", "event:stylusUp@menu", "command:downUnder@()",
                                 "command:upUnder@()"}));
  listener.log.clear();

  // Down on the static wall is swallowed; a press that hits nothing leaves nothing pressed.
  press(manager, PCInputEvent::StylusDown, 210, 10);
  manager.update(16);
  EXPECT_EQ(menu->getPressedActor(), nullptr);
  press(manager, PCInputEvent::StylusDown, 10, 10);
  // Only the effect actor covers 600,600, and it does not take presses, so this down clears the
  // press made by the one before.
  press(manager, PCInputEvent::StylusDown, 600, 600);
  manager.update(16);
  EXPECT_EQ(menu->getPressedActor(), nullptr);
  // A pressed actor disabled meanwhile: the release still ends the press.
  press(manager, PCInputEvent::StylusDown, 10, 10);
  manager.update(16);
  menu->findActor(TavWString("under"))->setEnabled(false);
  press(manager, PCInputEvent::StylusUp, 10, 10);
  manager.update(16);
  EXPECT_EQ(menu->getPressedActor(), nullptr);
  // "under" must be enabled again, or nothing would lie beneath "over" in the overlap below.
  menu->findActor(TavWString("under"))->setEnabled(true);
  listener.log.clear();

  // Overlap: "over" is on top; its tap switches the layer.
  press(manager, PCInputEvent::StylusDown, 60, 60);
  press(manager, PCInputEvent::StylusUp, 70, 70);
  manager.update(16);
  // No downUnder or upUnder: the actor beneath hears nothing. "over" runs the shared "clicky"
  // handler as well as its own setLayer, which shows only through its effect: "options" focuses
  // its inherited "under" and is activated. It inherited the menu's handler for that event too,
  // hence menuUp.
  EXPECT_EQ(listener.log, (Lines{"event:stylusDown@menu", "event:stylusUp@menu", "event:focused@under",
                                 "event:activated@options", "command:clicked@()", "command:menuUp@()"}));
  EXPECT_EQ(utf8(manager.getActiveLayer()->getId()), "options");
  EXPECT_FALSE(menu->isActive());
}

// Queued input carries its own position. If the handlers read the latest one, the down would be
// tested at 900,700, where only the effect actor lies, and nothing would be pressed.
TEST_F(UILayerTest, EventsQueuedInOneFrameKeepTheirOwnInput) {
  UIManager manager;
  loadScreen(manager);
  manager.setActiveLayer(manager.getInitLayer());
  for (int i = 0; i < 10; ++i) manager.update(16);
  UILayer* menu = manager.getActiveLayer();
  // A press at the "under" actor then a move elsewhere: the down still hits "under".
  press(manager, PCInputEvent::StylusDown, 10, 10);
  press(manager, PCInputEvent::StylusMove, 900, 700);
  manager.update(16);
  ASSERT_NE(menu->getPressedActor(), nullptr);
  EXPECT_EQ(utf8(menu->getPressedActor()->getId()), "under");
}

TEST_F(UILayerTest, FocusMovesAndResetClearsFocusAndPress) {
  UIManager manager;
  RecordingListener listener;
  listener.registerWith(&manager);
  loadScreen(manager);
  manager.setActiveLayer(TavWString("options"));
  UILayer* options = manager.getActiveLayer();
  EXPECT_EQ(utf8(options->getFocusedActor()->getId()), "under");
  // Only "under" and "extra" can take the focus in this layer, so each step lands on the other
  // one.
  options->focusNext();
  EXPECT_EQ(utf8(options->getFocusedActor()->getId()), "extra");
  options->focusNext();  // wraps
  EXPECT_EQ(utf8(options->getFocusedActor()->getId()), "under");
  options->focusPrevious();
  EXPECT_EQ(utf8(options->getFocusedActor()->getId()), "extra");
  // Focusing an unknown id clears the focus instead of keeping it, and the old actor still gets
  // its "defocused".
  UICommand focus(TavWString("focus"), TavWString(), "nobody");
  options->handleUICommand(&focus);
  EXPECT_EQ(options->getFocusedActor(), nullptr);
  manager.update(16);
  EXPECT_NE(std::find(listener.log.begin(), listener.log.end(), "event:defocused@extra"), listener.log.end());

  options->setFocus(TavWString("under"));
  // Reset also empties the actor list, so actor pointers taken earlier must not be used after it.
  options->reset();
  EXPECT_EQ(options->getFocusedActor(), nullptr);
  EXPECT_EQ(options->getPressedActor(), nullptr);
  EXPECT_TRUE(options->getActorList().isEmpty());
}

// A handler that raises its own event would keep one update busy forever. The manager stops at a
// limit, logs it and leaves the rest queued, so the queue is not empty afterwards.
TEST_F(UILayerTest, SelfResendingEventIsCappedPerPass) {
  UIManager manager;
  loadScreen(manager);
  manager.setActiveLayer(manager.getInitLayer());
  UILayer* menu = manager.getActiveLayer();
  UIEventHandler* handler = new UIEventHandler(&menu->getEventHandlers());
  handler->m_event = "again";
  handler->addCommand(new UICommand(TavWString("sendEvent"), TavWString(), "again"));
  menu->getEventHandlers().addHandler(handler);
  manager.sendEvent(UIEvent(TavWString("again"), TavWString("menu")));
  manager.update(16);
  EXPECT_TRUE(m_log.contains("carried to the next update"));
  EXPECT_GT(manager.getQueuedCount(), 0u);
}

// The copy is loaded from the written text alone, so what the includes brought in must have been
// written out: the three layers count "shared", which came from "base".
TEST_F(UILayerTest, WriterOutputReadsBack) {
  UIManager manager;
  loadScreen(manager);
  XmlTreeWriter writer;
  manager.serialize(writer);
  ASSERT_TRUE(writer.balanced());
  // The writer gives the manager element without a root, and XmlResource expects the root name set
  // by Registration.
  const std::string text = "<TAV>" + writer.text() + "</TAV>";
  XmlResource again;
  void* data = allocateResourceBuffer(text.size());
  std::memcpy(data, text.data(), text.size());
  ASSERT_TRUE(again.load(data, text.size()));
  UIManager copy;
  UILoader::load(&again, again.getElement(TavWString("UIManager"), TavWString()), &copy);
  EXPECT_EQ(utf8(copy.getInitLayer()), "menu");
  EXPECT_EQ(copy.getLayers().size(), 3u);
  ASSERT_NE(copy.getLayer(TavWString("menu")), nullptr);
  EXPECT_EQ(copy.getLayer(TavWString("menu"))->getActorList().size(), 5u);
  EXPECT_NE(copy.findStyle(TavWString("wide")), nullptr);
  EXPECT_NE(copy.findEventHandlers(TavWString("more")), nullptr);
}

}  // namespace

namespace {

// Works on the factory shared by all tests. The classes have to be registered again at the end,
// because Registration runs only once and later tests could no longer load their layers. The
// checks are EXPECT, which carry on after a failure, so that step is still reached.
TEST_F(UILayerTest, ClassesAreMadeByNameUntilUnregistered) {
  FactoryManager* factory = FactoryManager::getInstance();
  TavObject* layer = factory->create(hashString("UILayer"));
  EXPECT_NE(dynamic_cast<UILayer*>(layer), nullptr);
  delete layer;
  TavObject* actor = factory->create(hashString("UIActor"));
  EXPECT_NE(dynamic_cast<UIActor*>(actor), nullptr);
  delete actor;
  unregisterUIClasses();
  EXPECT_EQ(factory->create(hashString("UILayer")), nullptr);
  EXPECT_EQ(factory->create(hashString("UIActor")), nullptr);
  registerUIClasses();
  EXPECT_TRUE(factory->isRegistered(hashString("UILayer")));
}

TEST_F(UILayerTest, NameConstantsHoldTheirTexts) {
  EXPECT_EQ(utf8(UINames::kStylusTap), "stylusTap");
  EXPECT_EQ(utf8(UINames::kTextLineSpacing), "textLineSpacing");
  EXPECT_TRUE(UINames::kEmpty.isEmptyString());
  // Names differ when only the letter case does.
  EXPECT_FALSE(UINames::kStylusTap == TavWString("stylustap"));
}

}  // namespace

namespace {

// Both animation events sit on frame 5. The handler of the first replaces the running animation
// while the second is still to be delivered, and that one must not be lost. Its params name a
// target that no element here has, yet the handler that must hear it is on "mover", the actor
// being animated.
const char* kAnimFixture =
    "<TAV><UIManager id=\"anim\" initLayer=\"L\">"
    "  <GxAnim2DAttribute><Animation id=\"slide\" maxFrame=\"20\">"
    "    <KeyFrames key=\"0\" translate=\"0,0\"/><KeyFrames key=\"20\" translate=\"100,0\"/>"
    "  </Animation></GxAnim2DAttribute>"
    "  <UILayer id=\"L\"><UIActor id=\"mover\">"
    "    <AnimEvent id=\"a\" type=\"event\" frames=\"5\" params=\"midway,,slide\"/>"
    "    <AnimEvent id=\"b\" type=\"event\" frames=\"5\" params=\"pong,elsewhere,slide\"/>"
    "    <UIEventHandler event=\"midway\"><UICommand command=\"playAnim\" param=\"slide\"/>"
    "      <UICommand command=\"heardMidway\"/></UIEventHandler>"
    "    <UIEventHandler event=\"pong\"><UICommand command=\"heardPong\"/></UIEventHandler>"
    "  </UIActor></UILayer>"
    "</UIManager></TAV>";

TEST_F(UILayerTest, AnimationEventsBecomeUIEventsOnTheAnimatedActor) {
  XmlResource xml;
  const size_t size = std::strlen(kAnimFixture);
  void* data = allocateResourceBuffer(size);
  std::memcpy(data, kAnimFixture, size);
  ASSERT_TRUE(xml.load(data, size));
  UIManager manager;
  RecordingListener listener;
  listener.registerWith(&manager);
  UILoader::load(&xml, xml.getElement(TavWString("UIManager"), TavWString()), &manager);
  manager.setActiveLayer(manager.getInitLayer());
  UILayer* layer = manager.getActiveLayer();
  ASSERT_NE(layer, nullptr);
  UICommand play(TavWString("playAnim"), TavWString(), "slide");
  // The command goes straight to the actor. The update and the clear after it drop whatever the
  // start queued, so the log begins at the animation's events.
  layer->findActor(TavWString("mover"))->handleUICommand(&play);
  manager.update(16);
  listener.log.clear();
  layer->update(0.25f);  // the animation crosses frame 5
  layer->update(0.0f);   // its events reach the handlers now; "playAnim" replaces the animation
  manager.update(16);
  EXPECT_EQ(listener.log, (Lines{"command:playAnim@(slide)", "command:heardMidway@()", "command:heardPong@()"}));
  // An inactive layer's actors do not advance.
  layer->setActive(false);
  listener.log.clear();
  // The restarted animation would cross frame 5 again in this step if the layer were active.
  layer->update(0.25f);
  layer->update(0.0f);
  manager.update(16);
  EXPECT_TRUE(listener.log.empty());
}

}  // namespace

namespace {

TEST_F(UILayerTest, ActivationAndTargetsFollowTheActiveLayer) {
  UIManager manager;
  RecordingListener listener;
  listener.registerWith(&manager);
  loadScreen(manager);
  manager.setActiveLayer(TavWString("menu"));
  // Empties the queue, so that anything counted below could only come from the repeated
  // activation.
  manager.update(16);
  listener.log.clear();
  // The active layer again: no "activated".
  manager.setActiveLayer(TavWString("menu"));
  EXPECT_EQ(manager.getQueuedCount(), 0u);
  // A loaded but inactive layer: its handlers do not run, the listeners still hear the event.
  UILayer* options = manager.getLayer(TavWString("options"));
  ASSERT_NE(options, nullptr);
  UIEventHandler* handler = new UIEventHandler(&options->getEventHandlers());
  handler->m_event = "poke";
  handler->addCommand(new UICommand(TavWString("poked"), TavWString(), nullptr));
  options->getEventHandlers().addHandler(handler);
  manager.sendEvent(UIEvent(TavWString("poke"), TavWString("options")));
  // Key repeats make no UI event.
  for (int i = 0; i < 10; ++i) manager.update(16);
  listener.log.clear();
  manager.sendEvent(UIEvent(TavWString("poke"), TavWString("options")));
  PCInputEvent repeat;
  repeat.setType(PCInputEvent::KeyRepeat);
  manager.onInputEvent(repeat);
  manager.update(16);
  EXPECT_EQ(listener.log, (Lines{"event:poke@options"}));
  // The actors of the active layer are found by id; those of other layers are not.
  EXPECT_NE(manager.findUIObject(TavWString("over")), nullptr);
  // "extra" exists only in "options", which is loaded but not active; the layer itself is found by
  // id all the same.
  EXPECT_EQ(manager.findUIObject(TavWString("extra")), nullptr);
  EXPECT_EQ(manager.findUIObject(TavWString("options")), options);
}

}  // namespace
