/*
 * Feeds key and stylus events into the managers' queues and checks what listeners hear once the
 * kernel updates. Time is simulated: pass() advances s_now and hands the same step to the kernel,
 * so repeat delays can be measured exactly. All KeyRecorder objects write to the one s_heard list,
 * which keeps the order between listeners visible. A new listener is heard from only after an
 * update has applied its registration, which is why most tests run a pass before the first press.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/kernel/input/InputListeners.h"
#include "engine/kernel/input/KeyboardManager.h"
#include "engine/kernel/input/StylusManager.h"
#include "tests/kernel/KernelFixture.h"
#include "tests/support/ManualClock.h"

namespace {

// Key codes as in the key name table: "a", "b", "lshift", and "kp5", which is five after "kp0" at
// 79.
constexpr uint16_t kA = 52, kB = 53, kLShift = 120, kKp5 = 84;

struct Heard {
  std::string what;
  uint16_t code;
  uint16_t character;
  uint32_t time;
};

// Shared by every recorder and cleared in SetUp, since globals would otherwise carry entries from
// one test into the next.
std::vector<Heard> s_heard;
uint32_t s_now = 0;

class KeyRecorder : public KeyListener {
public:
  explicit KeyRecorder(const char* name) : m_name(name) {}
  void onKeyDown(KeyEvent e) override { note("down", e); }
  void onKeyUp(KeyEvent e) override { note("up", e); }
  void onKeyRepeat(KeyEvent e) override { note("repeat", e); }
  std::function<void(const KeyEvent&)> onDown;

private:
  void note(const char* what, const KeyEvent& e) {
    s_heard.push_back(Heard{m_name + "." + what, e.getCode(), e.getCharacter(), s_now});
    // The entry is written before the callback runs, so it is kept even if the callback adds or
    // deletes listeners.
    if (onDown && std::string(what) == "down") onDown(e);
  }
  std::string m_name;
};

class InputTest : public KernelTest {
protected:
  void SetUp() override {
    KernelTest::SetUp();
    s_heard.clear();
    s_now = 0;
  }
  void TearDown() override {
    // The mouse queries are global hooks; left in place, they would answer for the tests that
    // follow.
    setMouseStateQueries(nullptr, nullptr);
    KernelTest::TearDown();
  }
  // One pass of the main loop: the pump queues, then the kernel runs one update.
  void pass(uint32_t dt) {
    // Time moves first, so events delivered in this update are stamped with the end of the frame.
    s_now += dt;
    Kernel::getInstance()->update(dt);
  }
  // State 0 means down and 1 means up, both here and in the button states.
  void press(uint16_t code, uint16_t ch = 0) { KeyboardManager::getInstance()->queueKeyEvent(KeyEvent(code, 0, ch)); }
  void release(uint16_t code) { KeyboardManager::getInstance()->queueKeyEvent(KeyEvent(code, 1, 0)); }
  std::vector<std::string> what() const {
    std::vector<std::string> out;
    for (const Heard& h : s_heard) out.push_back(h.what);
    return out;
  }
};

using Steps = std::vector<std::string>;

}  // namespace

TEST_F(InputTest, HeldKeyRepeatsAfter500ThenEvery200At60Fps) {
  KeyRecorder keys("k");
  pass(16);  // the listener's registration is applied
  press(kA, 'a');
  EXPECT_TRUE(s_heard.empty());  // nothing before the kernel update
  // 60 frames a second: 17, 17, 16 ms.
  const uint32_t steps[3] = {17, 17, 16};
  uint32_t frame = 0;
  pass(steps[frame++ % 3]);
  const uint32_t pressedAt = s_now;
  ASSERT_EQ(what(), (Steps{"k.down", "k.repeat"}));  // a first repeat at once, with the character
  EXPECT_EQ(s_heard[1].character, 'a');
  while (s_now - pressedAt < 1200) pass(steps[frame++ % 3]);
  release(kA);
  pass(steps[frame++ % 3]);
  for (int i = 0; i < 40; ++i) pass(steps[frame++ % 3]);

  std::vector<uint32_t> repeats;
  for (const Heard& h : s_heard)
    if (h.what == "k.repeat") repeats.push_back(h.time - pressedAt);
  // Even if each repeat comes a full frame late, they fall at 0, 517, 734, 951 and 1168 ms, all
  // inside the 1200 ms hold.
  ASSERT_GE(repeats.size(), 5u);
  EXPECT_EQ(repeats[0], 0u);
  EXPECT_GE(repeats[1], 500u);
  // Repeats can fire only on a frame, so one may be late by up to the longest frame, 17 ms.
  EXPECT_LE(repeats[1], 500u + 17u);
  for (size_t i = 2; i < repeats.size(); ++i) {
    // Measured from the previous repeat, not from a fixed grid: a late repeat delays the next one
    // instead of shortening the gap.
    EXPECT_GE(repeats[i] - repeats[i - 1], 200u) << i;
    EXPECT_LE(repeats[i] - repeats[i - 1], 200u + 17u) << i;
  }
  // The release comes once, and no repeat follows it.
  EXPECT_EQ(s_heard.back().what, "k.up");
  EXPECT_EQ(KeyboardManager::getInstance()->getRepeatEvent().getCode(), 0);
}

TEST_F(InputTest, RepeatRulesTable) {
  KeyRecorder keys("k");
  pass(16);
  // The keypad 5 appears twice because the character decides: without one it does not repeat, with
  // '5' it does.
  struct {
    uint16_t code;
    uint16_t character;
    bool repeats;
  } cases[] = {
      {kLShift, 0, false}, {116, 0, false}, {129, 0, false}, {5, 0, false},   {18, 0, false},
      {24, 0, false},      {131, 0, false}, {134, 0, false}, {kKp5, 0, false}, {kKp5, '5', true},
      {kA, 'A', true},     {3, 0, true},    {25, 0, true},   {130, 0, true},   {136, 0, true},
      {101, 0, true},      {135, 0, true},  {23, 13, true},
  };
  for (const auto& c : cases) {
    s_heard.clear();
    press(c.code, c.character);
    pass(16);
    // Released after one 16 ms frame, well before the 500 ms delay, so a repeating key shows just
    // its immediate repeat.
    release(c.code);
    pass(16);
    if (c.repeats) {
      EXPECT_EQ(what(), (Steps{"k.down", "k.repeat", "k.up"})) << c.code;
      EXPECT_EQ(s_heard[1].code, c.code);
      EXPECT_EQ(s_heard[1].character, c.character);
    } else {
      EXPECT_EQ(what(), (Steps{"k.down", "k.up"})) << c.code;
    }
  }
}

TEST_F(InputTest, SecondKeyTakesOverTheRepeat) {
  KeyRecorder keys("k");
  pass(16);
  press(kA, 'a');
  pass(16);
  press(kB, 'b');
  pass(16);
  release(kA);  // does not stop b
  pass(16);
  s_heard.clear();
  // 640 ms, longer than the first delay, so the key still held must repeat at least once.
  for (int i = 0; i < 40; ++i) pass(16);
  ASSERT_FALSE(s_heard.empty());
  for (const Heard& h : s_heard) {
    EXPECT_EQ(h.what, "k.repeat");
    EXPECT_EQ(h.code, kB);
  }
  release(kB);
  pass(16);
  s_heard.clear();
  for (int i = 0; i < 40; ++i) pass(16);
  EXPECT_TRUE(s_heard.empty());
}

TEST_F(InputTest, ListenersChangedDuringDispatch) {
  // Creation order is dispatch order here, so this listener runs before the victim and can delete
  // it before its turn.
  KeyRecorder first("first");
  KeyRecorder* late = nullptr;
  auto* victim = new KeyRecorder("victim");
  pass(16);
  // first's key-down deletes the victim (which unregisters) and makes a new listener.
  first.onDown = [&](const KeyEvent&) {
    // Non-null after the first key-down, which keeps the second one from deleting the victim
    // again.
    if (!late) {
      delete victim;
      victim = nullptr;
      late = new KeyRecorder("late");
    }
  };
  press(kLShift);
  press(kLShift + 1);
  pass(16);
  // The victim hears neither press, and the new listener misses both because its registration
  // waits for the next update. Shift keys keep repeats out of the list.
  EXPECT_EQ(what(), (Steps{"first.down", "first.down"}));
  s_heard.clear();
  press(kLShift);
  pass(16);
  EXPECT_EQ(what(), (Steps{"first.down", "late.down"}));
  delete late;
}

TEST_F(InputTest, KeyStatesFollowTheQueue) {
  KeyboardManager* keyboard = KeyboardManager::getInstance();
  EXPECT_EQ(keyboard->getKeyState(kA), 1);
  press(kA);
  EXPECT_EQ(keyboard->getKeyState(kA), 0);  // as queued, before dispatch
  release(kA);
  EXPECT_EQ(keyboard->getKeyState(kA), 1);
  // A code past the last key gives 5, the state a default KeyEvent has, rather than up or down.
  EXPECT_EQ(keyboard->getKeyState(137), 5);
  // The packed queue keeps code, state and character.
  const KeyEvent e(136, 2, 0xFFFF);
  const KeyEvent back = KeyboardManager::unpackKeyEvent(KeyboardManager::packKeyEvent(e));
  EXPECT_EQ(back.getCode(), 136);
  EXPECT_EQ(back.getState(), 2);
  EXPECT_EQ(back.getCharacter(), 0xFFFF);
  // Events queued with no listener are dropped at the next post-update.
  pass(16);
  EXPECT_EQ(keyboard->getQueuedEventCount(), 0u);
}

namespace {
class Unified : public PCInputListener {
public:
  std::vector<PCInputEvent> events;
  void onInputEvent(PCInputEvent e) override { events.push_back(e); }
};

// At namespace scope so that the query lambda can read it without a capture.
bool s_rightDown = false;
}  // namespace

TEST_F(InputTest, StylusAndUnifiedListeners) {
  // A listener made before either manager exists creates both.
  EXPECT_EQ(KeyboardManager::peekInstance(), nullptr);
  Unified ui;
  ASSERT_NE(KeyboardManager::peekInstance(), nullptr);
  ASSERT_NE(StylusManager::peekInstance(), nullptr);
  pass(16);
  StylusManager* stylus = StylusManager::getInstance();
  stylus->queueStylusEvent(StylusEvent(0, StylusEvent::Move, 100, 200, 3, -4));
  stylus->queueStylusEvent(StylusEvent(2, StylusEvent::Down, 101, 201));
  // The queued state changes as soon as the event is queued, before any dispatch.
  EXPECT_EQ(stylus->getQueuedButtonState(2), 0);
  stylus->queueStylusEvent(StylusEvent(2, StylusEvent::Up, 102, 202));
  EXPECT_EQ(stylus->getQueuedButtonState(2), 1);
  press(kA, 'A');
  EXPECT_TRUE(ui.events.empty());
  pass(16);
  struct {
    int32_t type;
    uint32_t code;
    uint16_t x, y;
  } expected[] = {
      {PCInputEvent::KeyDown, kA, 0, 0},     {PCInputEvent::KeyRepeat, kA + 256u * 'A', 0, 0},
      {PCInputEvent::StylusMove, 0, 100, 200}, {PCInputEvent::StylusDown, 2, 101, 201},
      {PCInputEvent::StylusUp, 2, 102, 202},
  };
  // The keyboard manager was created first, so its post-update comes first.
  ASSERT_EQ(ui.events.size(), 5u);
  // A repeat carries its character above the low byte: 52 + 256 * 65 = 16692, while the key-down
  // holds the bare code 52.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ui.events[i].getType(), expected[i].type) << i;
    EXPECT_EQ(ui.events[i].getCode(), expected[i].code) << i;
    EXPECT_EQ(ui.events[i].getX(), expected[i].x) << i;
    EXPECT_EQ(ui.events[i].getY(), expected[i].y) << i;
  }
  EXPECT_STREQ(ui.events[1].getCodeName(), "a");

  // Unregistered, it hears nothing; registered again, it does.
  ui.unregisterListeners();
  ui.events.clear();
  stylus->queueStylusEvent(StylusEvent(1, StylusEvent::Down, 1, 1));
  pass(16);
  EXPECT_TRUE(ui.events.empty());
  ui.registerListeners();
  pass(16);
  stylus->queueStylusEvent(StylusEvent(1, StylusEvent::Up, 1, 1));
  pass(16);
  // The extra pass after registering again is needed: the event must be queued once the
  // registration is applied.
  EXPECT_EQ(ui.events.size(), 1u);

  // Live button state and position come from the shell's mouse queries.
  EXPECT_EQ(stylus->getButtonState(2), 1);
  EXPECT_FALSE(stylus->getPointerPosition().valid);
  setMouseStateQueries([](uint16_t button) { return button == 2 && s_rightDown; },
                       [](int32_t* x, int32_t* y) {
                         *x = 640;
                         *y = 480;
                       });
  s_rightDown = true;
  // The query answers true for pressed, which becomes state 0; button 1 gets false and so reads as
  // up.
  EXPECT_EQ(stylus->getButtonState(2), 0);
  EXPECT_EQ(stylus->getButtonState(1), 1);
  s_rightDown = false;
  EXPECT_EQ(stylus->getButtonState(2), 1);
  PointerPosition p = stylus->getPointerPosition();
  EXPECT_TRUE(p.valid);
  EXPECT_EQ(p.x, 640);
  EXPECT_EQ(p.y, 480);
}

TEST_F(InputTest, ListenerOutlivingTheManagers) {
  // At shut-down the managers go first; a listener destroyed afterwards must not touch them.
  auto* keys = new KeyRecorder("k");
  // TearDown calls this a second time, so shutting down must also work when nothing is left.
  shutdownKernelModule();
  EXPECT_EQ(KeyboardManager::peekInstance(), nullptr);
  delete keys;
}
