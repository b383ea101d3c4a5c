#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/containers/SmartPointer.h"
#include "engine/kernel/MessageManager.h"
#include "engine/kernel/debug/ConsoleManager.h"
#include "tests/kernel/KernelFixture.h"

namespace {

class TestGraphics;
TestGraphics* s_graphics = nullptr;

// Like the real graphics manager, it forgets its accessor's pointer when it goes.
class TestGraphics : public RecordingManager {
public:
  TestGraphics() : RecordingManager("G") {}
  ~TestGraphics() override { s_graphics = nullptr; }
};

Manager* graphicsAccessor() {
  if (!s_graphics) {
    s_graphics = new TestGraphics();
    EventManager::getInstance()->addManager(s_graphics);
  }
  return s_graphics;
}

class KernelFrame : public KernelTest {
protected:
  void SetUp() override {
    KernelTest::SetUp();
    s_graphics = nullptr;
    setGraphicsManagerAccessor(graphicsAccessor);
  }
  void TearDown() override {
    KernelTest::TearDown();
    s_graphics = nullptr;
  }
  RecordingManager* add(const char* name) {
    auto* m = new RecordingManager(name);
    EventManager::getInstance()->addManager(m);
    return m;
  }
  std::vector<std::string> frame(uint32_t dt = 16) {
    journal().clear();
    Kernel::getInstance()->update(dt);
    return journal();
  }
};

using Steps = std::vector<std::string>;

}  // namespace

TEST_F(KernelFrame, GraphicsLastAndNewManagersFromTheNextFrame) {
  graphicsAccessor();  // created first, as during the shell's start-up
  add("A");
  RecordingManager* b = add("B");
  // B creates C during its update: C joins the list behind the graphics manager, so it must
  // wait for the next frame and the graphics manager must still come last then.
  b->onUpdate = [](RecordingManager& self) {
    self.onUpdate = nullptr;  // once
    EventManager::getInstance()->addManager(new RecordingManager("C"));
  };
  EXPECT_EQ(frame(), (Steps{"A.update", "A.post", "B.update", "B.post", "G.update", "G.post"}));
  EXPECT_EQ(frame(), (Steps{"A.update", "A.post", "B.update", "B.post", "C.update", "C.post", "G.update", "G.post"}));
  EXPECT_EQ(Kernel::getInstance()->getLastFrameTime(), 16u);
  EXPECT_EQ(s_graphics->lastDt, 16u);
}

TEST_F(KernelFrame, RemovedDuringTheWalkDiesAfterIt) {
  RecordingManager* a = add("A");
  add("B");
  // A removes B2 (the list holds its only reference) before B2's turn in this frame.
  static RecordingManager* s_b;
  s_b = add("B2");
  a->onUpdate = [](RecordingManager&) {
    if (s_b) {
      EventManager::getInstance()->removeManager(s_b);
      s_b = nullptr;
    }
  };
  Steps steps = frame();
  // B2 is still updated in this frame and deleted only when the walk's copy lets go.
  EXPECT_EQ(steps, (Steps{"A.update", "A.post", "B.update", "B.post", "B2.update", "B2.post", "G.update",
                          "G.post", "~B2"}));
  EXPECT_EQ(frame(), (Steps{"A.update", "A.post", "B.update", "B.post", "G.update", "G.post"}));
}

TEST_F(KernelFrame, MoveSuspendResume) {
  EventManager* events = EventManager::getInstance();
  RecordingManager* a = add("A");
  RecordingManager* b = add("B");
  RecordingManager outside("X", false);  // never in the list

  events->moveManagerToEnd(b);  // already last: nothing
  events->moveManagerToEnd(&outside);
  EXPECT_EQ(events->getManagerCount(), 2u);

  EXPECT_TRUE(events->suspendManager(a));
  EXPECT_FALSE(events->suspendManager(a));
  EXPECT_FALSE(events->suspendManager(&outside));
  // A suspended manager gets no update, no refresh of its listeners, no post-update.
  static int s_listener;
  a->addListener(&s_listener);
  EXPECT_EQ(frame(), (Steps{"B.update", "B.post", "G.update", "G.post"}));
  EXPECT_EQ(a->getListenerCount(), 0u);

  EXPECT_TRUE(events->resumeManager(a));
  EXPECT_FALSE(events->resumeManager(a));
  // Resumed managers come back last (before graphics, which is moved to the end each frame).
  EXPECT_EQ(frame(), (Steps{"B.update", "B.post", "A.update", "A.post", "G.update", "G.post"}));
  EXPECT_EQ(a->getListenerCount(), 1u);
}

namespace {
class LoggingState : public State {
public:
  explicit LoggingState(const char* name) : m_name(name) {}
  ~LoggingState() override { journal().push_back("~" + m_name); }
  void enter() override {}
  void suspend(bool) override { journal().push_back(m_name + ".suspend"); }
  void resume() override {}
  void update(float) override {}
  void load() override {}
  bool isLoading() override { return false; }

private:
  std::string m_name;
};
}  // namespace

TEST_F(KernelFrame, ShutdownOrder) {
  graphicsAccessor();
  add("A");
  StateManager::getInstance()->pushState(new LoggingState("root"));
  frame();
  StateManager::getInstance()->pushState(new LoggingState("top"));
  frame();
  add("B");
  static bool s_platformRan;
  s_platformRan = false;
  setPlatformShutdownHook([] {
    s_platformRan = true;
    journal().push_back("platform");
  });
  Kernel::getInstance();
  MessageManager* messages = MessageManager::peekInstance();
  ASSERT_NE(messages, nullptr);
  journal().clear();

  shutdownKernelModule();
  // States first (top first, no suspend), then the listed managers in list order, then the
  // console manager and the graphics manager, then the platform module.
  EXPECT_EQ(journal(), (Steps{"~top", "~root", "~A", "~B", "~G", "platform"}));
  EXPECT_TRUE(s_platformRan);
  EXPECT_EQ(Kernel::peekInstance(), nullptr);
  EXPECT_EQ(MessageManager::peekInstance(), nullptr);
  EXPECT_EQ(EventManager::peekInstance(), nullptr);
  EXPECT_EQ(StateManager::peekInstance(), nullptr);
  EXPECT_EQ(ConsoleManager::peekInstance(), nullptr);
}

TEST_F(KernelFrame, SuspendedManagersAreEndedOnce) {
  // A suspended manager is held by the suspended list only: ending it must release that
  // reference instead of deleting the manager under the list.
  StateManager::getInstance()->pushState(new LoggingState("root"));
  frame();
  EventManager* events = EventManager::getInstance();
  ASSERT_TRUE(events->suspendManager(StateManager::getInstance()));
  journal().clear();
  shutdownKernelModule();
  EXPECT_EQ(journal(), (Steps{"~root", "~G"}));
  EXPECT_EQ(StateManager::peekInstance(), nullptr);

  // The same for the accessors' own destroy functions.
  ConsoleManager* console = ConsoleManager::getInstance();
  ASSERT_TRUE(EventManager::getInstance()->suspendManager(console));
  ConsoleManager::destroyInstance();
  EXPECT_EQ(ConsoleManager::peekInstance(), nullptr);
  EXPECT_FALSE(EventManager::getInstance()->isSuspended(console));
  EXPECT_EQ(EventManager::getInstance()->getManagerCount(), 0u);
}

TEST_F(KernelFrame, ShutdownFromInsideAFrameStillDestroysEveryState) {
  // The game quits from inside a frame (a screen's quit command runs during the StateManager's
  // update); the frame's walk then still holds every manager, yet the shut-down must destroy
  // the states (their destructors save the player's data).
  StateManager::getInstance()->pushState(new LoggingState("root"));
  frame();
  StateManager::getInstance()->pushState(new LoggingState("top"));
  frame();
  static std::vector<std::string> s_seenAtQuit;
  s_seenAtQuit.clear();
  RecordingManager* quitter = add("Q");
  quitter->onUpdate = [](RecordingManager&) {
    shutdownKernelModule();
    s_seenAtQuit = journal();
  };
  journal().clear();
  // Driven through the EventManager alone: the shut-down deletes it while its update runs, and
  // the walk must touch nothing of it afterwards.
  EventManager::getInstance()->update(16);
  EXPECT_NE(std::find(s_seenAtQuit.begin(), s_seenAtQuit.end(), "~top"), s_seenAtQuit.end());
  EXPECT_NE(std::find(s_seenAtQuit.begin(), s_seenAtQuit.end(), "~root"), s_seenAtQuit.end());
  EXPECT_EQ(StateManager::peekInstance(), nullptr);
  EXPECT_EQ(EventManager::peekInstance(), nullptr);
  // The managers the walk held go when it ends; each exactly once.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "~Q"), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "~G"), 1);
}
