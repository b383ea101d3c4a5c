/*
 * Checks how a UIObject stores attributes, applies styles, runs event handlers, routes commands
 * and writes itself as XML. The fixture ties one logging object with the id "self" to a manager
 * and a recording listener. Commands an object runs are logged at once in "ran", while what it
 * sends to the listeners waits in the manager's queue until deliver() updates it. Tests that look
 * at the listener's log must therefore deliver first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/XmlTreeWriter.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/State.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/input/InputEvents.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UITestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// An object that logs the commands it runs before routing them as every UIObject does.
class LoggingObject : public UIObject {
public:
  // The null check is for the test that passes a null command on purpose: the base class has to
  // receive it and raise its assert.
  void handleUICommand(UICommand* command) override {
    if (command) ran.push_back(utf8(getId()) + ":" + utf8(command->m_command));
    UIObject::handleUICommand(command);
  }
  Lines ran;
};

// A state with nothing to load, so it is never held up as loading. Its class name is what a
// command's target is compared with in the test of the current state.
class SomeScreen : public State {
public:
  TAV_CLASS_NAME(SomeScreen)
  void enter() override {}
  void suspend(bool) override {}
  void resume() override {}
  void update(float) override {}
  void load() override {}
  bool isLoading() override { return false; }
};

// The listener is registered and the object put into the manager before each test, so a test can
// send straight away. Handlers and styles are added by the tests that need them.
class UIObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_listener.registerWith(&m_manager);
    m_object.setUIManager(&m_manager);
    m_object.setId(TavWString("self"));
    m_manager.put(&m_object);
  }

  // The attribute is a local that is gone when this returns, and the tests read the value back
  // later, so the object has to keep a copy of its own.
  void set(UIObject& object, const char* name, const char* value) {
    UIAttribute attribute{TavWString(name), TavWString(value)};
    object.setAttribute(&attribute);
  }
  std::string value(const char* name, int32_t n = 1) {
    UIAttribute* attribute = m_object.getAttribute(name, n);
    return attribute ? utf8(attribute->m_value) : "<none>";
  }
  // Attributes go in as listed, and that order matters to the tests on replacement and cycles. The
  // tests do not delete the style after handing it to the manager, but may go on using the
  // returned pointer.
  UIStyle* addStyle(const char* key, std::initializer_list<std::pair<const char*, const char*>> values) {
    UIStyle* style = new UIStyle();
    for (const auto& v : values) style->addAttribute(new UIAttribute(TavWString(v.first), TavWString(v.second)), false);
    m_manager.addStyle(style, TavWString(key));
    return style;
  }
  // param is the handler's filter and may be null. The commands are copied to the heap because the
  // initializer list lives only as long as the call.
  UIEventHandler* addHandler(UIEventHandlers& set, const char* event, const char* param,
                             std::initializer_list<UICommand> commands) {
    UIEventHandler* handler = new UIEventHandler(&set);
    handler->m_event = event;
    handler->m_pParam = param;
    for (const UICommand& command : commands) handler->addCommand(new UICommand(command));
    set.addHandler(handler);
    return handler;
  }
  // An empty target leaves the command without an addressee, and a null param means that it
  // carries none.
  static UICommand cmd(const char* name, const char* target = "", const char* param = nullptr) {
    return UICommand(TavWString(name), TavWString(target), param);
  }
  // Takes the command by value so that a temporary can be passed where handleUICommand needs a
  // pointer to a changeable one.
  void run(UICommand command) { m_object.handleUICommand(&command); }
  void deliver() { m_manager.update(16); }

  TableManager m_manager;
  RecordingListener m_listener;
  LoggingObject m_object;
};

}  // namespace

// Setting "id" changes the object's id and leaves no attribute behind. Setting another name twice
// replaces the value, so there is no second "outAnim". A null name raises an assert and finds
// nothing.
TEST_F(UIObjectTest, IdIsAppliedNotStoredAndOtherAttributesAreKept) {
  set(m_object, "id", "button1");
  EXPECT_EQ(utf8(m_object.getId()), "button1");
  EXPECT_EQ(m_object.getAttribute("id"), nullptr);
  set(m_object, "outAnim", "fade");
  set(m_object, "outAnim", "slide");
  EXPECT_EQ(value("outAnim"), "slide");
  EXPECT_EQ(value("outAnim", 2), "<none>");
  AssertCapture asserts;
  EXPECT_EQ(m_object.getAttribute(nullptr), nullptr);
  EXPECT_TRUE(asserts.saw("invalid name"));
}

// With "small,big" the size goes from 10 to 40 because the later style wins, while the font from
// "small" stays since "big" has none. The list itself is kept as the value of "style".
TEST_F(UIObjectTest, StyleListsApplyInOrderWithoutTrimming) {
  addStyle("small", {{"size", "10"}, {"font", "serif"}});
  addStyle("big", {{"size", "40"}});
  set(m_object, "style", "small,big");
  EXPECT_EQ(value("size"), "40");
  EXPECT_EQ(value("font"), "serif");
  EXPECT_EQ(value("style"), "small,big");

  LoggingObject spaced;
  spaced.setUIManager(&m_manager);
  set(spaced, "style", "small, big");  // " big" names no style
  // Only "small" was found, so its size was not replaced by 40.
  EXPECT_EQ(utf8(spaced.getAttribute("size")->m_value), "10");
}

// The list starts as a=1, b=2. Applying a=3 takes out the old "a" and appends the copy, which
// leaves b=2, a=3. A second application replaces the copy again, so the count stays at two.
TEST_F(UIObjectTest, ApplyingAStyleReplacesAndMovesTheStoredCopy) {
  set(m_object, "a", "1");
  set(m_object, "b", "2");
  UIStyle* style = addStyle("s", {{"a", "3"}});
  m_object.applyStyle(style);
  ASSERT_EQ(m_object.getStyle().getAttributeCount(), 2u);
  EXPECT_EQ(utf8(m_object.getStyle().getAttributeAt(0)->m_name), "b");
  EXPECT_EQ(utf8(m_object.getStyle().getAttributeAt(1)->m_value), "3");
  // The style keeps its own attribute; the object holds a copy.
  EXPECT_NE(style->getAttribute("a"), m_object.getAttribute("a"));
  m_object.applyStyle(style);
  EXPECT_EQ(m_object.getStyle().getAttributeCount(), 2u);
}

// The style names itself. The inner application is refused and logged instead of recursing without
// end, and the rest of the style, here x, is still applied.
TEST_F(UIObjectTest, StyleCyclesAreCut) {
  addStyle("loop", {{"style", "loop"}, {"x", "1"}});
  LogCapture log;
  set(m_object, "style", "loop");
  EXPECT_EQ(value("x"), "1");
  EXPECT_TRUE(log.contains("style cycle"));
}

// Unlike other attributes, "eventHandlers" is not replaced when set again: both entries are kept
// and the handlers of both sets run in the order they were named. The unknown name "none" adds
// nothing.
TEST_F(UIObjectTest, HandlerListsAccumulateAndBorrowedHandlersStayWithTheirSet) {
  UIEventHandlers* a = new UIEventHandlers();
  addHandler(*a, "stylusTap", nullptr, {cmd("fromA")});
  UIEventHandlers* b = new UIEventHandlers();
  addHandler(*b, "stylusTap", nullptr, {cmd("fromB")});
  m_manager.addEventHandlers(a, TavWString("a"));
  m_manager.addEventHandlers(b, TavWString("b"));
  {
    // The inner scope destroys the borrower before the last checks, which show that set "a" still
    // has its handler and command.
    LoggingObject borrower;
    borrower.setUIManager(&m_manager);
    set(borrower, "eventHandlers", "a");
    set(borrower, "eventHandlers", "b,none");
    EXPECT_EQ(utf8(borrower.getAttribute("eventHandlers", 2)->m_value), "b,none");
    UIEvent tap(TavWString("stylusTap"), TavWString());
    borrower.handleUIEvent(&tap);
    // The borrower has no id, so nothing stands before the colon.
    EXPECT_EQ(borrower.ran, (Lines{":fromA", ":fromB"}));
  }
  ASSERT_EQ(a->getHandlerCount(), 1u);
  EXPECT_EQ(utf8(a->getHandler(0)->getCommand(0)->m_command), "fromA");
}

// With no manager there is nowhere to look the style up. The assert is raised, but the attribute
// is stored all the same.
TEST_F(UIObjectTest, StyleAndHandlersWithoutManagerAssertAndOnlyStore) {
  UIObject orphan;
  AssertCapture asserts;
  set(orphan, "style", "x");
  EXPECT_TRUE(asserts.saw("UIManager doesn't exists"));
  EXPECT_EQ(utf8(orphan.getAttribute("style")->m_value), "x");
}

// The four routes of a command, seen by a recording listener.
TEST_F(UIObjectTest, CommandRoutes) {
  LoggingObject other;
  other.setUIManager(&m_manager);
  other.setId(TavWString("other"));
  m_manager.put(&other);
  addStyle("red", {{"color", "255,0,0,255"}});

  run(cmd("setLayer", "anything", "Menu"));                 // to the manager only
  run(cmd("sendEvent", "", "clicked"));                     // an event for this object
  run(cmd("sendEvent", "other", "poke"));                   // an event for another object
  run(cmd("setStyle", "", "red"));                          // applied, then to the listeners
  run(cmd("open", "other", "door"));                        // run by "other", then to the listeners once
  run(cmd("lost", "nobody"));                               // dropped
  run(cmd("quit", "self"));                                 // own id: to the listeners
  // One delivery after all the commands, so the log shows them in the order they were run.
  // "setLayer" and "lost" are missing from it: the first only sets the requested layer and the
  // second matches no object.
  deliver();

  EXPECT_EQ(utf8(m_manager.getRequestedLayer()), "Menu");
  EXPECT_EQ(value("color"), "255,0,0,255");
  EXPECT_EQ(other.ran, (Lines{"other:open"}));
  EXPECT_EQ(m_listener.log, (Lines{"event:clicked@self", "event:poke@other", "command:setStyle@(red)",
                                   "command:open@other(door)", "command:quit@self()"}));
  EXPECT_EQ(m_manager.getQueuedCount(), 0u);

  AssertCapture asserts;
  m_object.handleUICommand(nullptr);
  EXPECT_TRUE(asserts.saw("NULL pointer passed to UIObject::handleUICommand"));
}

// A command whose target is no object's id still reaches the listeners if it names the class of
// the current state. "OtherScreen" names neither, so only the first of the two commands is logged.
TEST_F(UIObjectTest, ACommandForTheCurrentStateReachesTheListeners) {
  LogCapture log;  // the manual resource level is logged
  StateManager* states = StateManager::getInstance();
  states->setAutoResourceLevels(false);
  states->pushState(new SomeScreen());
  // The current state is read only after this update has processed the push.
  states->update(0);
  ASSERT_NE(states->getCurrentState(), nullptr);

  run(cmd("show", "SomeScreen", "popup.xml"));
  run(cmd("show", "OtherScreen", "popup.xml"));
  deliver();
  EXPECT_EQ(m_listener.log, (Lines{"command:show@SomeScreen(popup.xml)"}));

  // Both managers are shared by the whole process. Without this, SomeScreen would stay the current
  // state for the tests that follow.
  StateManager::destroyInstance();
  EventManager::destroyInstance();
}

// A "buttonPress" handler with the param "esc" runs only for that key, while a null or empty param
// lets every press through. Escape therefore runs all three button handlers, and space or a press
// without input runs only the last two.
TEST_F(UIObjectTest, HandlersRunInOrderAndFilterButtonsByKey) {
  UIEventHandlers& own = m_object.getEventHandlers();
  addHandler(own, "buttonPress", "esc", {cmd("back")});
  addHandler(own, "buttonPress", nullptr, {cmd("anyKey"), cmd("second")});
  addHandler(own, "buttonPress", "", {cmd("emptyParam")});
  addHandler(own, "stylusTap", "esc", {cmd("tapped")});  // the filter is read for buttons only

  PCInputEvent input;
  input.setType(PCInputEvent::KeyDown);
  input.setCode(kKeyEscape);
  UIEvent press(TavWString("buttonPress"), TavWString("self"), &input);
  m_object.handleUIEvent(&press);
  EXPECT_EQ(m_object.ran, (Lines{"self:back", "self:anyKey", "self:second", "self:emptyParam"}));

  m_object.ran.clear();
  input.setCode(kKeySpace);
  // Changing the local input alone would leave the event with Escape, so it has to be set again.
  press.setInput(input);  // an event carries its own copy of the input
  m_object.handleUIEvent(&press);
  EXPECT_EQ(m_object.ran, (Lines{"self:anyKey", "self:second", "self:emptyParam"}));

  m_object.ran.clear();
  UIEvent noInput(TavWString("buttonPress"), TavWString("self"));
  m_object.handleUIEvent(&noInput);
  EXPECT_EQ(m_object.ran, (Lines{"self:anyKey", "self:second", "self:emptyParam"}));

  m_object.ran.clear();
  // This event has no input, yet the handler with the param "esc" runs, because its event is not a
  // button press.
  UIEvent tap(TavWString("stylusTap"), TavWString("self"));
  m_object.handleUIEvent(&tap);
  EXPECT_EQ(m_object.ran, (Lines{"self:tapped"}));
}

// The object writes into the element the caller has opened, with the id as an attribute of that
// tag. A shared handler set is written only by its name, while the object's own handlers are
// written out in full. The empty target of "glow" is left out.
TEST_F(UIObjectTest, WritesIdOwnAttributesAndOwnHandlers) {
  set(m_object, "outAnim", "fade");
  UIEventHandlers* shared = new UIEventHandlers();
  addHandler(*shared, "stylusTap", nullptr, {cmd("shared")});
  m_manager.addEventHandlers(shared, TavWString("shared"));
  set(m_object, "eventHandlers", "shared");
  addHandler(m_object.getEventHandlers(), "focused", nullptr, {cmd("glow", "", "1")});
  XmlTreeWriter writer;
  writer.beginElement("UIActor");
  m_object.writeXml(writer);
  writer.endElement();
  EXPECT_TRUE(writer.balanced());
  EXPECT_EQ(writer.text(),
            "<UIActor id=\"self\">\n"
            "<UIAttribute name=\"outAnim\" value=\"fade\" />\n"
            "<UIAttribute name=\"eventHandlers\" value=\"shared\" />\n"
            "<UIEventHandler event=\"focused\">\n"
            "<UICommand command=\"glow\" param=\"1\" />\n"
            "</UIEventHandler>\n"
            "</UIActor>\n");
}

// The loader applies an object's own attributes through applyStyle on its own m_style; a style
// named there replaces entries of that same list while it is walked.
TEST_F(UIObjectTest, ApplyingTheOwnStyleSurvivesReplacementsOfItsEntries) {
  // "color" is in both lists and "size" only in the style, so the result shows both cases: the
  // object's own color 1 wins over 2, and size 5 is added.
  addStyle("s", {{"color", "2"}, {"size", "5"}});
  UIStyle& own = m_object.getStyle();
  UIAttribute* style = new UIAttribute(TavWString("style"), TavWString("s"), &own);
  UIAttribute* color = new UIAttribute(TavWString("color"), TavWString("1"), &own);
  color->m_pRawValue = "1";
  own.addAttribute(style, false);
  own.addAttribute(color, false);
  m_object.applyStyle(&own);
  // The style's color replaced the own one, then the own one came back from the walk.
  EXPECT_EQ(value("color"), "1");
  EXPECT_EQ(value("size"), "5");
  EXPECT_EQ(value("style"), "s");
}
