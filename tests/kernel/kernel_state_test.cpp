#include <gtest/gtest.h>

#include "tests/kernel/KernelFixture.h"
#include "tests/support/AssertCapture.h"

namespace {

using Steps = std::vector<std::string>;

class ScriptedState : public State {
public:
  explicit ScriptedState(const char* name, int loadingFrames = 0) : m_name(name), m_loadingFrames(loadingFrames) {}
  ~ScriptedState() override { journal().push_back("~" + m_name); }
  void enter() override { journal().push_back(m_name + ".enter"); }
  void suspend(bool popping) override { journal().push_back(m_name + (popping ? ".suspend(pop)" : ".suspend")); }
  void resume() override { journal().push_back(m_name + ".resume"); }
  void update(float seconds) override {
    journal().push_back(m_name + ".update");
    lastSeconds = seconds;
  }
  void load() override { journal().push_back(m_name + ".load"); }
  bool isLoading() override { return m_loadingFrames-- > 0; }
  void leaveApplication() override { journal().push_back(m_name + ".leave"); }
  float lastSeconds = -1.0f;

private:
  std::string m_name;
  int m_loadingFrames;
};

std::vector<std::string> s_levels;

class StateStack : public KernelTest {
protected:
  void SetUp() override {
    KernelTest::SetUp();
    s_levels.clear();
    setResourceLevelHooks(ResourceLevelHooks{
        [](uint32_t level) { s_levels.push_back("level " + std::to_string(level)); },
        [](uint32_t level, bool imagesOnly) {
          s_levels.push_back("unload " + std::to_string(level) + (imagesOnly ? " images" : ""));
        }});
  }
  StateManager* sm() { return StateManager::getInstance(); }
  Steps frame(uint32_t dt = 16) {
    journal().clear();
    sm()->update(dt);
    return journal();
  }
  Steps levels() {
    Steps out = s_levels;
    s_levels.clear();
    return out;
  }
};

}  // namespace

TEST_F(StateStack, PushCompletesWhenLoadingEndsAndLevelsFollowDepth) {
  auto* root = new ScriptedState("root");
  sm()->pushState(root);
  EXPECT_EQ(journal(), (Steps{"root.load"}));  // loading happens inside the push
  EXPECT_EQ(levels(), (Steps{"level 0"}));
  EXPECT_EQ(sm()->getStateCount(), 1u);
  EXPECT_EQ(sm()->getCurrentState(), nullptr);
  EXPECT_TRUE(sm()->isTransitionPending());
  EXPECT_EQ(frame(), (Steps{"root.enter"}));
  EXPECT_EQ(sm()->getCurrentState(), root);
  EXPECT_EQ(frame(100), (Steps{"root.update"}));
  EXPECT_FLOAT_EQ(root->lastSeconds, 0.1f);

  // A state that loads for two frames: the old current gets neither update nor suspend meanwhile.
  sm()->pushState(new ScriptedState("a", 2));
  EXPECT_EQ(levels(), (Steps{"level 1"}));
  EXPECT_EQ(frame(), (Steps{}));
  EXPECT_EQ(frame(), (Steps{}));
  EXPECT_EQ(frame(), (Steps{"root.suspend", "a.enter"}));
  sm()->pushState(new ScriptedState("b"));
  EXPECT_EQ(levels(), (Steps{"level 2"}));
  frame();

  // Popping b unloads level 2 and above and makes level 1 current again.
  sm()->popState(true);
  EXPECT_EQ(sm()->getStateCount(), 2u);  // counted out at once
  EXPECT_EQ(frame(), (Steps{"b.suspend(pop)", "~b", "a.resume"}));
  EXPECT_EQ(levels(), (Steps{"unload 2", "level 1"}));
  EXPECT_FALSE(sm()->isTransitionPending());
  EXPECT_EQ(frame(), (Steps{"a.update"}));
}

TEST_F(StateStack, TwoPopsInOneFrame) {
  sm()->pushState(new ScriptedState("root"));
  frame();
  sm()->pushState(new ScriptedState("a"));
  frame();
  ScriptedState kept("kept");
  sm()->pushState(&kept);
  frame();
  levels();
  sm()->popState(false);  // kept: set aside, not deleted
  sm()->popState(true);   // a: deleted
  // Deleted states go first, then the kept ones; one unload down to the remaining depth; only
  // the final top resumes.
  EXPECT_EQ(frame(), (Steps{"a.suspend(pop)", "~a", "kept.suspend(pop)", "root.resume"}));
  EXPECT_EQ(levels(), (Steps{"unload 1", "level 0"}));
  EXPECT_EQ(sm()->getStateCount(), 1u);
}

TEST_F(StateStack, PushAfterPopInTheSameFrameIsAPush) {
  sm()->pushState(new ScriptedState("root"));
  frame();
  sm()->pushState(new ScriptedState("a"));
  frame();
  sm()->popState(true);
  sm()->pushState(new ScriptedState("b"));  // allowed: no assertion in Abort mode
  EXPECT_EQ(frame(), (Steps{"a.suspend", "b.enter"}));
  // The popped state waits in its list until a later pop completes; the first popped goes first.
  sm()->popState(true);
  EXPECT_EQ(frame(), (Steps{"a.suspend(pop)", "~a", "b.suspend(pop)", "~b", "root.resume"}));
}

TEST_F(StateStack, MisuseIsReported) {
  AssertCapture capture;
  sm()->pushState(nullptr);
  EXPECT_TRUE(capture.saw("NULL state passed to StateManager::pushState()"));
  EXPECT_EQ(sm()->getStateCount(), 0u);

  sm()->pushState(new ScriptedState("root"));
  sm()->pushState(new ScriptedState("second"));
  EXPECT_TRUE(capture.saw("Double Push! or Pop Push!"));
  frame();
  frame();
  capture.clear();

  // The bottom state is never popped: the level would wrap below 0.
  sm()->popState(true);  // second
  frame();
  levels();
  sm()->popState(true);  // root: refused
  EXPECT_EQ(capture.count(), 1u);
  EXPECT_EQ(sm()->getStateCount(), 1u);
  EXPECT_FALSE(sm()->isTransitionPending());
  frame();
  EXPECT_EQ(levels(), (Steps{}));
}

TEST_F(StateStack, ManualLevelsOnlyWarn) {
  sm()->setAutoResourceLevels(false);
  LogCapture log;
  sm()->pushState(new ScriptedState("root"));
  frame();
  sm()->pushState(new ScriptedState("a"));
  frame();
  sm()->popState(true);
  frame();
  EXPECT_EQ(levels(), (Steps{}));
  EXPECT_TRUE(log.contains("WARNING: Resource Loading is Manual. Didn't change resource level"));
  EXPECT_TRUE(log.contains("WARNING: Resource Loading is Manual. Didn't unload any resources"));
}

TEST_F(StateStack, DriveByTheKernelAndDestroyWithPendingPop) {
  // The manager joins the EventManager on first use and is updated by the kernel.
  sm()->pushState(new ScriptedState("root"));
  journal().clear();
  Kernel::getInstance()->update(16);
  EXPECT_EQ(journal(), (Steps{"root.enter"}));
  sm()->pushState(new ScriptedState("a"));
  Kernel::getInstance()->update(16);
  sm()->popState(true);
  journal().clear();
  // Shut-down before the pop completes: the popped state is deleted too, not leaked; it is off
  // the stack, so only the root hears that the application ends.
  shutdownKernelModule();
  EXPECT_EQ(journal(), (Steps{"root.leave", "~root", "~a"}));
}

// The end of the application reaches every state on the stack, the current one first, while all
// of them still exist; the deletions come after.
TEST_F(StateStack, ShutDownTellsEveryStackedStateBeforeAnyIsDeleted) {
  sm()->pushState(new ScriptedState("root"));
  frame();
  sm()->pushState(new ScriptedState("a"));
  frame();
  sm()->pushState(new ScriptedState("b"));
  frame();
  journal().clear();
  shutdownKernelModule();
  EXPECT_EQ(journal(), (Steps{"b.leave", "a.leave", "root.leave", "~b", "~a", "~root"}));
}

namespace {
bool s_paused = false;
bool pausedQuery() { return s_paused; }
}  // namespace

TEST_F(StateStack, TheGlobalPauseGivesTheCurrentStateNoTime) {
  auto* root = new ScriptedState("root");
  sm()->pushState(root);
  frame();
  setGlobalPauseQuery(&pausedQuery);
  s_paused = true;
  EXPECT_EQ(frame(40), (Steps{"root.update"}));  // the frame still runs, with no time
  EXPECT_EQ(root->lastSeconds, 0.0f);
  s_paused = false;
  frame(40);
  EXPECT_FLOAT_EQ(root->lastSeconds, 0.04f);
  // Without a query nothing is paused.
  s_paused = true;
  setGlobalPauseQuery(nullptr);
  frame(40);
  EXPECT_FLOAT_EQ(root->lastSeconds, 0.04f);
  s_paused = false;
}
