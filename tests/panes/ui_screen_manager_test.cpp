// The screen-flow manager against the real StateManager: the flow description, one request at a
// time, pop on leave then push, requests dropped during a transition, the empty factory.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataResource.h"
#include "engine/files/XmlResource.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/panes/UIScreenBase.h"
#include "engine/panes/UIScreenManager.h"
#include "tests/support/LogCapture.h"
#include "tests/panes/PanesTestText.h"

namespace {

// Plays screen changes through UIScreenManager and StateManager frame by frame, with small screens
// that record their entering and destruction in this list. A request made with goToScreen is only
// stored; the screen manager's update turns it into a pop or a push, and the state manager's
// update completes that. Tests therefore step the two managers separately when they need to look
// at a change that is half done. The list is global, so the fixture empties it before each test.
std::vector<std::string> g_events;

class ManagedScreen : public UIScreenBase {
public:
  explicit ManagedScreen(const TavWString& name) : m_name(utf8(name)) {}
  ~ManagedScreen() override { g_events.push_back("delete " + m_name); }
  void enter() override { g_events.push_back("enter " + m_name); }
  // Ready from the start, since these screens have no layers or archives to wait for.
  bool isLoading() override { return false; }

private:
  std::string m_name;
};

// Makes a TestScreen for every screen; "Sticky" screens stay on the stack when left.
class TestFactory : public UIScreenFactory {
public:
  // The manager calls this when a request is carried out, not when the flow is read. The name
  // doubles as the label in g_events, and only Sticky is told to remain on the stack when it is
  // left.
  UIScreenBase* create(const TavWString& stateID, const TavWString& xmlName,
                       const TavList<TavWString>& packages) override {
    (void)xmlName, (void)packages;
    ManagedScreen* screen = new ManagedScreen(stateID);
    if (stateID == "Sticky") screen->setPopOnLeave(false);
    return screen;
  }
};

// Five screens are listed, but the last has no stateID and is refused, so four remain. Title is
// the first screen and the only one with packages.
const char* const kFlow =
    "<State id='FrontEnd'><ScreenList firstScreen='Title'>"
    "<Screen stateID='Title' xml='Screens/Title.xml'><Package id='Common'/><Package id='TitleArt'/></Screen>"
    "<Screen stateID='Options' xml='Screens/Options.xml'/>"
    "<Screen stateID='Sticky' xml='Screens/Sticky.xml'/>"
    "<Screen xml='Screens/NoId.xml'/>"
    "</ScreenList></State>";

class UIScreenManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_events.clear();
    XmlResource::setRootElementName(TavWString("TAV"));
    states = StateManager::getInstance();
    states->setAutoResourceLevels(false);
    screens = UIScreenManager::getInstance();
    // The program's root state, below every screen.
    states->pushState(new ManagedScreen(TavWString("Root")));
    // A push takes effect only in an update, so Root is not in place until this call.
    states->update(16);
    // Drops "enter Root", leaving the tests with only the events they cause.
    g_events.clear();
  }
  // The screen manager goes first because it works on the state manager, and the EventManager
  // follows because init registers the screen manager with it. The string table is static and
  // survives all three, so it is released separately.
  void TearDown() override {
    UIScreenManager::destroyInstance();
    StateManager::destroyInstance();
    EventManager::destroyInstance();
    UIScreenBase::releaseStrings();
  }
  // A failed load ends only this helper, so the calling test would carry on with an unloaded
  // resource.
  void load(XmlResource& resource, const std::string& body) {
    const std::string text = "<TAV>" + body + "</TAV>";
    void* buffer = allocateResourceBuffer(text.size());
    std::memcpy(buffer, text.data(), text.size());
    ASSERT_TRUE(resource.load(buffer, text.size()));
  }
  // One frame: the screen manager, then the state manager.
  void frame() {
    // The order matters: a push started by the first call is completed by the second, so one frame
    // is enough to enter a screen when nothing has to be popped.
    screens->update(16);
    states->update(16);
  }

  StateManager* states = nullptr;
  UIScreenManager* screens = nullptr;
};

TEST_F(UIScreenManagerTest, InitReadsTheFlowAndRequestsTheFirstScreen) {
  XmlResource flow;
  load(flow, kFlow);
  LogCapture log;
  screens->init(&flow);
  // Four of the five entries are kept, in document order, which is why the first one is Title.
  ASSERT_EQ(4u, screens->getScreens().size());
  const UIScreenData* title = screens->getScreens().begin()->value;
  EXPECT_EQ("Screens/Title.xml", utf8(title->xmlName));
  ASSERT_EQ(2u, title->packages.size());
  EXPECT_EQ("TitleArt", utf8(title->packages.last()->value));
  EXPECT_TRUE(log.contains("ZP: Failed to add Screen"));
  // init only stores the request for the first screen; nothing is created or pushed until the next
  // update.
  EXPECT_TRUE(screens->hasRequest());
  EXPECT_EQ("Title", utf8(screens->getRequestedScreen()));
  EXPECT_TRUE(EventManager::getInstance()->containsManager(screens));
}

// The first flow has its list under a state other than FrontEnd, so no list is found. The second
// has a list but no firstScreen. Neither may leave a request behind.
TEST_F(UIScreenManagerTest, BadFlowFilesAreLoggedAndRequestNothing) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"<State id='Other'><ScreenList firstScreen='A'/></State>", "ZP: NO SCREEN LIST!"},
      {"<State id='FrontEnd'><ScreenList><Screen stateID='A' xml='a'/></ScreenList></State>",
       "ZP: Unable to find first screen"},
  };
  for (const Case& c : cases) {
    // A fresh manager for each case, so that screens or requests from the previous flow cannot
    // influence the result.
    UIScreenManager::destroyInstance();
    screens = UIScreenManager::getInstance();
    XmlResource flow;
    load(flow, c.body);
    LogCapture log;
    screens->init(&flow);
    EXPECT_TRUE(log.contains(c.message)) << c.body;
    EXPECT_FALSE(screens->hasRequest()) << c.body;
  }
  LogCapture log;
  screens->init(nullptr);
  EXPECT_TRUE(log.contains("ZP: pScreenFlowXML is NULL"));
}

// A stored request is not replaced by a later one; the second is logged and dropped. No flow is
// loaded here, so names are not checked against the screen list at this point.
TEST_F(UIScreenManagerTest, OnlyTheFirstOfTwoRequestsInAFrameIsTaken) {
  screens->goToScreen(TavWString("Title"));
  LogCapture log;
  screens->goToScreen(TavWString("Options"));
  EXPECT_TRUE(log.contains("New Screen Options"));
  EXPECT_EQ("Title", utf8(screens->getRequestedScreen()));
  screens->goToScreen(TavWString());  // empty names are never taken
  EXPECT_EQ("Title", utf8(screens->getRequestedScreen()));
}

// No factory is set, so no screen can be made for Title. The manager still records Title as
// current and clears the request, which keeps it from trying again each frame; only Root is on the
// stack.
TEST_F(UIScreenManagerTest, TheEmptyFactoryPushesNothingButFollowsTheRequests) {
  XmlResource flow;
  load(flow, kFlow);
  screens->init(&flow);
  LogCapture log;
  frame();
  EXPECT_TRUE(log.contains("ZP: Failed to find screen <Title>"));
  EXPECT_EQ("Title", utf8(screens->getCurrentScreen()));
  EXPECT_FALSE(screens->hasRequest());
  EXPECT_EQ(1u, states->getStateCount());
}

TEST_F(UIScreenManagerTest, LeavingAScreenPopsItThenPushesTheNext) {
  XmlResource flow;
  load(flow, kFlow);
  screens->setScreenFactory(new TestFactory());
  screens->init(&flow);
  frame();
  EXPECT_EQ((std::vector<std::string>{"enter Title"}), g_events);
  EXPECT_EQ("Title", utf8(screens->getCurrentScreen()));

  g_events.clear();
  screens->goToScreen(TavWString("Options"));
  screens->update(16);  // asks the current screen whether it wants to be popped: it does
  EXPECT_TRUE(screens->isPopping());
  // Between the pop and the next push there is no current screen, and this name marks the gap.
  EXPECT_EQ("NOSCREEN", utf8(screens->getCurrentScreen()));
  EXPECT_TRUE(states->isTransitionPending());
  screens->update(16);  // the pop is under way: the request waits
  EXPECT_TRUE(screens->hasRequest());
  // Completes the pop. The frames after it let the waiting request become a push and finish.
  states->update(16);
  frame();
  frame();
  EXPECT_EQ((std::vector<std::string>{"delete Title", "delete Title", "enter Options"}), g_events);
  EXPECT_EQ("Options", utf8(screens->getCurrentScreen()));
  EXPECT_EQ(2u, states->getStateCount());

  // A screen that stays on leave is not popped.
  g_events.clear();
  screens->goToScreen(TavWString("Sticky"));
  // Changing from a screen that pops takes two frames: the first removes Options, the second
  // pushes Sticky.
  frame();
  frame();
  screens->goToScreen(TavWString("Title"));
  frame();
  frame();
  EXPECT_EQ(3u, states->getStateCount());  // Root, Sticky (Options was popped), Title
  EXPECT_EQ("Title", utf8(screens->getCurrentScreen()));
}

// A request waits while a pop is under way, but it is thrown away while a push is. Title is
// therefore still the requested screen afterwards, and Options never appears.
TEST_F(UIScreenManagerTest, ARequestDuringAPendingPushIsDropped) {
  XmlResource flow;
  load(flow, kFlow);
  screens->setScreenFactory(new TestFactory());
  screens->init(&flow);
  screens->update(16);  // pushes Title; the push completes at the StateManager's next update
  ASSERT_TRUE(states->isTransitionPending());
  screens->goToScreen(TavWString("Options"));
  LogCapture log;
  screens->update(16);
  EXPECT_FALSE(screens->hasRequest());
  EXPECT_EQ("Title", utf8(screens->getRequestedScreen()));
  states->update(16);
  frame();
  // Root and Title: the extra frame shows that the dropped request does not come back later.
  EXPECT_EQ(2u, states->getStateCount());
  EXPECT_EQ("Title", utf8(screens->getCurrentScreen()));
}

}  // namespace
