// The screen registry: deferred pushes one per frame, pops applied together, the bottom screen
// kept, below names, named screens, the key/value table and preloading.
#include <gtest/gtest.h>

#include "game/framework/BufferedEffect.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

using Log = std::vector<std::string>;

const char* kLayers = "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>";

class GameManagerTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    for (const char* name : {"a", "b", "c", "d"}) writeState(name, kLayers);
    loadStates();
    listedGameManager();
    sm()->pushState(new TestScreen());  // the bottom screen
    frame();
    takeLog();
  }
  // Pushes the named screens one after another and lets each become current.
  void stack(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      push(name);
      frames(2);
    }
    takeLog();
  }
  bool loaded(const char* resID) const { return ResourceManager::getInstance()->findResource(wide(resID)) != nullptr; }
};

}  // namespace

TEST_F(GameManagerTest, TwoPushesInOneFrameAreHandedOverInCallOrderOnePerFrame) {
  TestScreen* a = push("a");
  TestScreen* b = push("b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getClassID(), hashString("TestScreen"));
  EXPECT_EQ(narrow(a->getParameters()), "a");
  EXPECT_EQ(gm()->getQueuedStateCount(), 2u);

  frame();
  EXPECT_EQ(takeLog(), (Log{"a.load"}));
  frame();  // the StateManager completes a; the GameManager hands over b
  EXPECT_EQ(takeLog(), (Log{"a.initState", "screen.suspend", "a.enter", "b.load"}));
  frame();
  // The new screen's first refresh (its background music) follows in the same frame.
  EXPECT_EQ(takeLog(), (Log{"b.initState", "a.suspend", "b.enter", "b.refresh"}));
  EXPECT_EQ(sm()->getCurrentState(), b);
  EXPECT_EQ(gm()->getQueuedStateCount(), 0u);
}

TEST_F(GameManagerTest, PopsAndAPushInOneFramePopBothThenPushOneFrameAfterTheyComplete) {
  stack({"a", "b"});
  gm()->popStates(1);
  gm()->popStates(1);
  push("c");
  frame();  // both pops handed over at once
  EXPECT_EQ(sm()->getStateCount(), 1u);
  EXPECT_TRUE(takeLog().empty());
  frame();  // the StateManager deletes them; the GameManager sees them done
  EXPECT_EQ(takeLog(), (Log{"b.suspend(remove)", "~b", "a.suspend(remove)", "~a", "screen.resume"}));
  EXPECT_EQ(gm()->getQueuedStateCount(), 1u);
  frame();  // one frame after the pops completed
  EXPECT_EQ(takeLog(), (Log{"c.load"}));
  frame();
  EXPECT_EQ(narrow(dynamic_cast<TestScreen*>(sm()->getCurrentState())->getParameters()), "c");
}

TEST_F(GameManagerTest, PopsThatWouldReachTheBottomScreenAreDroppedAndTooManyAreReported) {
  stack({"a", "b"});
  ASSERT_EQ(sm()->getStateCount(), 3u);
  AssertCapture asserts;
  gm()->popStates(3);  // would pop the root: dropped without a word
  EXPECT_EQ(gm()->getPendingPopCount(), 0);
  EXPECT_FALSE(asserts.any());
  gm()->popStates(4);
  EXPECT_TRUE(asserts.saw("number of pops is too large"));
  EXPECT_EQ(gm()->getPendingPopCount(), 0);
  gm()->popStates(2);
  EXPECT_EQ(gm()->getPendingPopCount(), 2);
  gm()->popStates(1);  // with the two pending, this one would take the root
  EXPECT_EQ(gm()->getPendingPopCount(), 2);
  frames(2);
  EXPECT_EQ(sm()->getStateCount(), 1u);
  EXPECT_EQ(current()->label(), "screen");
}

TEST_F(GameManagerTest, PushesOfClassesThatAreNoScreensAreReported) {
  AssertCapture asserts;
  EXPECT_EQ(gm()->pushState(0, wide("belowstate"), TavWString()), nullptr);
  EXPECT_FALSE(asserts.any());
  EXPECT_EQ(gm()->pushState(hashString("NoSuchScreen"), wide("belowstate"), TavWString()), nullptr);
  EXPECT_EQ(gm()->pushState(hashString("UILayer"), wide("belowstate"), TavWString()), nullptr);
  EXPECT_EQ(asserts.count(), 2u);
  EXPECT_TRUE(asserts.saw("State not available to push"));
  EXPECT_EQ(gm()->getQueuedStateCount(), 0u);
}

TEST_F(GameManagerTest, TheKeyValueTable) {
  struct Case {
    const char* text;
    bool present;
    const char* value;
  };
  const Case cases[] = {{"a=b=c", true, "b=c"}, {"a=", false, ""}, {"a=x", true, "x"}, {"a", false, ""},
                        {"=v", true, "v"}};
  for (const Case& c : cases) {
    gm()->setKeyValue(wide(c.text));
    const char* key = c.text[0] == '=' ? "" : "a";
    EXPECT_EQ(narrow(gm()->getValue(wide(key))), c.value) << c.text;
    EXPECT_EQ(gm()->getValues().find(wide(key)) != gm()->getValues().end(), c.present) << c.text;
  }
  gm()->setValue(wide("A"), wide("upper"));
  EXPECT_EQ(narrow(gm()->getValue(wide("a"))), "");  // keys are case-sensitive
  gm()->setValue(wide("A"), TavWString());
  EXPECT_EQ(gm()->getValues().find(wide("A")), gm()->getValues().end());
  gm()->removeValue(wide("missing"));
}

TEST_F(GameManagerTest, NamedScreensAreRegisteredByTheirUIManagerId) {
  stack({"a"});
  TestScreen* a = current();
  EXPECT_EQ(narrow(a->getName()), "a");
  EXPECT_EQ(gm()->findNamedState(wide("a")), a);
  EXPECT_FALSE(gm()->registerState(wide("rootstate"), a));
  EXPECT_EQ(gm()->findNamedState(wide("rootstate")), nullptr);

  // A second screen under a taken name replaces the first; the first one's end then removes the
  // entry, whichever screen it holds.
  TestScreen other;
  EXPECT_TRUE(gm()->registerState(wide("a"), &other));
  EXPECT_EQ(gm()->findNamedState(wide("a")), &other);
  gm()->popStates(1);
  frames(2);
  EXPECT_EQ(gm()->findNamedState(wide("a")), nullptr);

  // The bottom screen has no name: it is in the unnamed list.
  EXPECT_FALSE(gm()->registerState(TavWString(), &other));
  EXPECT_TRUE(gm()->unregisterState(TavWString(), &other));
  EXPECT_FALSE(gm()->unregisterState(TavWString(), &other));
}

TEST_F(GameManagerTest, BelowNamesDecideWhatStaysVisibleUnderTheNewScreen) {
  stack({"a", "b"});
  TestScreen* a = dynamic_cast<TestScreen*>(gm()->findNamedState(wide("a")));
  TestScreen* b = current();
  ASSERT_NE(a, nullptr);
  // "belowstate": the current screen stays visible, inactive.
  push("c", "belowstate");
  frames(2);
  EXPECT_TRUE(b->layer("GameLayer")->isVisible());
  EXPECT_FALSE(b->layer("GameLayer")->isActive());
  EXPECT_FALSE(a->layer("GameLayer")->isVisible());
  // A registered name keeps that screen; anything else keeps none.
  push("d", "a");
  frames(2);
  EXPECT_TRUE(a->layer("GameLayer")->isVisible());
  EXPECT_FALSE(b->layer("GameLayer")->isVisible());
  push("a", "\xef\xbf\xbf");
  frames(2);
  EXPECT_FALSE(a->layer("GameLayer")->isVisible());
  // A pop brings the screen beneath back to life.
  gm()->popStates(1);
  frames(2);
  EXPECT_EQ(narrow(current()->getParameters()), "d");
  EXPECT_TRUE(current()->layer("GameLayer")->isActive());
}

TEST_F(GameManagerTest, FindsTheTopmostScreenOfAClass) {
  stack({"a", "b"});
  EXPECT_EQ(gm()->findStateByName(wide("TestScreen")), current());
  EXPECT_EQ(gm()->findStateByClassID(hashString("MainMenu")), nullptr);
}

TEST_F(GameManagerTest, PreloadLoadsTheFoldersThatAttributesName) {
  m_data.write("Books/Story/page1.txt", "1");
  m_data.write("x/a.txt", "2");
  m_data.write("elsewhere/b.txt", "3");
  m_data.write("Deep/c.txt", "4");
  std::string siblings;
  for (int i = 0; i < 20000; ++i) siblings += "<Item/>";
  m_data.write("Lists/preload.xml",
               "<TAV><Book file=\"Books/Story/Full.xml\"/><Folder path=\"x/\"/><Plain name=\"noslash.txt\"/>"
               "<Rooted img=\"/x.png\"/><Outside path=\"../outside/\"/>" +
                   siblings + "<Last><Inner dir=\"Deep\" also=\"Deep/c.txt\"/></Last></TAV>");
  ResourceManager::getInstance()->loadPackage(wide("Lists"), false, false);
  LogCapture log;
  gm()->preloadXmlResources(wide("Lists/preload.xml"));
  EXPECT_TRUE(loaded("Books/Story/page1.txt"));
  EXPECT_TRUE(loaded("x/a.txt"));
  EXPECT_TRUE(loaded("Deep/c.txt"));
  // "/x.png" would have loaded the whole data tree; "../outside/" leaves it.
  EXPECT_FALSE(loaded("elsewhere/b.txt"));
  EXPECT_TRUE(log.contains("../outside/"));
  // Not loaded: nothing happens.
  gm()->preloadXmlResources(wide("Lists/missing.xml"));
}

TEST_F(GameManagerTest, QueuedScreensGoWithTheManagerAndLiveScreensOutliveIt) {
  stack({"a"});
  push("b");
  push("c");
  GameManager::destroyInstance();
  Log log = takeLog();
  EXPECT_EQ(log, (Log{"~b", "~c"}));  // never handed over: the manager's to delete
  // "a" is orphaned: its end does not reach for the manager.
  StateManager::destroyInstance();
  EXPECT_EQ(takeLog(), (Log{"~a", "~screen"}));
  EXPECT_EQ(GameManager::peekInstance(), nullptr);
}

TEST_F(GameManagerTest, TheGlobalPauseStopsTheClockOfTheCurrentScreen) {
  stack({"a"});
  TestScreen* a = current();
  a->setTimeLimit(7200.0);
  a->setTimeLeft(7200.0);
  struct Clock : BufferedEffect {
    explicit Clock(float* total) : m_total(total) {}
    bool update(float dt) override {
      *m_total += dt;
      return true;
    }
    float* m_total;
  };
  float total = 0.0f;
  a->addEffect(new Clock(&total));
  setGlobalPause(true);
  frames(3, 40);
  EXPECT_EQ(total, 0.0f);
  setGlobalPause(false);
  frames(3, 40);
  EXPECT_NEAR(total, 0.12f, 1e-5f);
}

TEST_F(GameManagerTest, AScreenBuiltAgainUnderAnotherNameLeavesNoEntryBehind) {
  writeState("renamed", kLayers, "other");
  loadStates();
  stack({"a"});
  TestScreen* a = current();
  ASSERT_EQ(gm()->findNamedState(wide("a")), a);
  // Built again from a file whose UI has another id: the old entry goes with the old name.
  a->initFromXML(wide("States/renamed.xml"));
  EXPECT_EQ(gm()->findNamedState(wide("a")), nullptr);
  EXPECT_EQ(gm()->findNamedState(wide("other")), a);
  // Built twice without a name, it is listed once, and its end takes it off.
  const uint32_t unnamed = gm()->getUnnamedStateCount();
  TestScreen* b = new TestScreen();
  b->initFromXML(wide("States/missing.xml"));
  b->initFromXML(wide("States/missing.xml"));
  EXPECT_EQ(gm()->getUnnamedStateCount(), unnamed + 1);
  delete b;
  EXPECT_EQ(gm()->getUnnamedStateCount(), unnamed);
  gm()->popStates(1);
  frames(2);
  EXPECT_EQ(gm()->findNamedState(wide("other")), nullptr);
}
