/*
 * Checks how a manager's listener list changes while it is in use. An add is queued until
 * updateListenerList runs, while a removal blanks its slot at once and leaves the closing of the
 * gap to that refresh, so a walk by index keeps its positions. CallbackManager records the names
 * it reaches and lets a listener change the list mid-walk. The last two tests cover the running
 * flag and defaults of tasks, and the conversions between milliseconds and seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/Manager.h"
#include "engine/core/object/Task.h"

namespace {

struct Probe {
  std::string name;
};

// A manager that hands one event to its listeners the way the engine's managers do: by index,
// over the list as it stands, skipping blanked entries.
class CallbackManager : public Manager {
public:
  using Callback = void (*)(CallbackManager&, Probe*);
  // A plain function pointer, so a lambda assigned here cannot capture; null means the walk just
  // records names.
  Callback onCall = nullptr;
  std::vector<std::string> calls;

  void postUpdate() override {
    for (uint32_t i = 0; i < getListenerCount(); ++i) {
      Probe* probe = static_cast<Probe*>(getListener(i));
      if (!probe) continue;
      // Recorded before the callback runs, so a listener that removes itself still counts as
      // called.
      calls.push_back(probe->name);
      if (onCall) onCall(*this, probe);
    }
  }
  void frame() {
    updateListenerList();
    postUpdate();
  }
};

std::vector<std::string> names(const Manager& m) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < m.getListenerCount(); ++i) {
    Probe* p = static_cast<Probe*>(m.getListener(i));
    // A blanked slot shows as "-", which keeps positions visible in the comparison.
    out.push_back(p ? p->name : "-");
  }
  return out;
}

}  // namespace

TEST(TaskManager, QueuedListenerChangesTable) {
  Probe a{"a"}, b{"b"}, c{"c"};
  struct Op {
    char kind;  // '+' add, '-' remove, 'r' refresh
    Probe* p;
  };
  struct Case {
    const char* what;
    std::vector<Op> ops;
    // For "remove then add", a's slot is blanked and its add waits, giving "-", "b", "c"; the
    // refresh drops the blank and appends a.
    std::vector<std::string> before;  // list after the ops, before the final refresh
    std::vector<std::string> after;
  } cases[] = {
      {"queued adds appear only at refresh", {{'+', &a}, {'+', &b}}, {}, {"a", "b"}},
      {"double add leaves one", {{'+', &a}, {'+', &a}}, {}, {"a"}},
      {"add of a held listener changes nothing", {{'+', &a}, {'+', &b}, {'r', nullptr}, {'+', &a}},
       {"a", "b"}, {"a", "b"}},
      {"add then remove leaves it out", {{'+', &a}, {'-', &a}}, {}, {}},
      {"remove then add puts it at the end",
       {{'+', &a}, {'+', &b}, {'+', &c}, {'r', nullptr}, {'-', &a}, {'+', &a}}, {"-", "b", "c"},
       {"b", "c", "a"}},
      {"removal blanks at once, keeps length", {{'+', &a}, {'+', &b}, {'r', nullptr}, {'-', &a}},
       {"-", "b"}, {"b"}},
      {"remove of an absent listener", {{'+', &a}, {'r', nullptr}, {'-', &b}}, {"a"}, {"a"}},
      {"empty stays empty", {}, {}, {}},
  };
  for (const Case& c : cases) {
    Manager m;
    for (const Op& op : c.ops) {
      if (op.kind == '+') m.addListener(op.p);
      if (op.kind == '-') m.removeListener(op.p);
      if (op.kind == 'r') m.updateListenerList();
    }
    EXPECT_EQ(names(m), c.before) << c.what;
    m.updateListenerList();
    EXPECT_EQ(names(m), c.after) << c.what;
    // The refresh must empty the queue even when a queued add had no effect, as with the double
    // add.
    EXPECT_EQ(m.getPendingActionCount(), 0u) << c.what;
  }
}

TEST(TaskManager, ChangesDuringAWalk) {
  // a adds d and removes c while the walk is on b... the walk neither skips b nor calls c or d.
  Probe a{"a"}, b{"b"}, c{"c"}, d{"d"};
  CallbackManager m;
  for (Probe* p : {&a, &b, &c}) m.addListener(p);
  // Without this refresh the three adds would still be queued and the walk would find an empty
  // list.
  m.updateListenerList();
  // The callback cannot capture c and d, so it reaches them through statics, set again on each run
  // because the probes are locals.
  static Probe* s_c;
  static Probe* s_d;
  s_c = &c;
  s_d = &d;
  m.onCall = [](CallbackManager& mgr, Probe* p) {
    if (p->name == "a") {
      mgr.addListener(s_d);
      mgr.removeListener(s_c);
    }
  };
  m.postUpdate();
  // c's slot was blanked before the index got there, and d was still queued, so the length stayed
  // 3.
  EXPECT_EQ(m.calls, (std::vector<std::string>{"a", "b"}));
  // The next frame's refresh applies both: d is called from then on, c never again.
  m.onCall = nullptr;
  m.calls.clear();
  m.frame();
  EXPECT_EQ(m.calls, (std::vector<std::string>{"a", "b", "d"}));
}

TEST(TaskManager, ListenerRemovingItselfMidWalk) {
  Probe a{"a"}, b{"b"}, c{"c"};
  CallbackManager m;
  for (Probe* p : {&a, &b, &c}) m.addListener(p);
  m.updateListenerList();
  m.onCall = [](CallbackManager& mgr, Probe* p) {
    // Slot 1 is blanked while the index stands on it. If the list closed up at once, c would move
    // into slot 1 and the walk would miss it.
    if (p->name == "b") mgr.removeListener(p);
  };
  m.postUpdate();
  EXPECT_EQ(m.calls, (std::vector<std::string>{"a", "b", "c"}));
  m.calls.clear();
  m.frame();
  EXPECT_EQ(m.calls, (std::vector<std::string>{"a", "c"}));
}

namespace {
class StartStopTask : public Task {
public:
  std::vector<bool> runningSeen;
  void onStart() override { runningSeen.push_back(isRunning()); }
  void onStop() override { runningSeen.push_back(isRunning()); }
};
}  // namespace

TEST(TaskManager, TaskBasics) {
  StartStopTask t;
  EXPECT_FALSE(t.isRunning());
  t.startTask();
  EXPECT_TRUE(t.isRunning());
  t.stopTask();
  EXPECT_FALSE(t.isRunning());
  // onStart runs before the flag is set, onStop before it is cleared.
  EXPECT_EQ(t.runningSeen, (std::vector<bool>{false, true}));

  Manager m;
  EXPECT_STREQ(m.getClassName(), "Task");
  EXPECT_EQ(m.getClassID(), hashString("Task"));
  EXPECT_EQ(m.getPriority(), 0);
  EXPECT_FLOAT_EQ(m.getTimeScale(), 1.0f);
  m.setFloats(2.5f, 7.0f);
  EXPECT_FLOAT_EQ(m.getFloatB(0), 2.5f);
  EXPECT_FLOAT_EQ(m.getFloatA(0), 0.0f);
}

TEST(TaskManager, TimeConversions) {
  struct {
    uint32_t ms;
    float seconds;
  } toSeconds[] = {{0, 0.0f}, {1, 0.001f}, {100, 0.1f}, {16, 0.016f}, {4294967295u, 4294967.295f}};
  for (auto& c : toSeconds) {
    // The exact comparison holds because the product is formed in double and narrowed to float
    // once.
    EXPECT_EQ(millisecondsToSeconds(c.ms), static_cast<float>(c.ms * 0.001)) << c.ms;
    EXPECT_FLOAT_EQ(millisecondsToSeconds(c.ms), c.seconds) << c.ms;
  }
  struct {
    float seconds;
    uint32_t ms;
  } toMs[] = {{0.0f, 0}, {0.1f, 100}, {0.0169f, 16}, {1.9999f, 1999}, {2.5f, 2500}, {-0.0005f, 0}};
  // The fraction is cut off, not rounded: 0.0169 s is 16.9 ms and gives 16, and -0.5 ms gives 0.
  for (auto& c : toMs) EXPECT_EQ(secondsToMilliseconds(c.seconds), c.ms) << c.seconds;
}
