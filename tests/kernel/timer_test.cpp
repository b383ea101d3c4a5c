#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kernel/TimerManager.h"
#include "tests/kernel/KernelFixture.h"
#include "tests/support/ManualClock.h"

namespace {

struct Call {
  std::string kind;
  uint32_t at;  // ms since the test's start
};

class RecordingTimer : public TimerListener {
public:
  RecordingTimer(uint32_t limit, uint32_t interval, const ManualClock& clock, uint32_t origin)
      : TimerListener(limit, interval), m_clock(clock), m_origin(origin) {}
  void onTimerTick() override { note("tick"); }
  void onTimerStart() override { note("start"); }
  void onTimerEnd() override { note("end"); }
  std::vector<Call> calls;
  TimerListener* toDelete = nullptr;

private:
  void note(const char* kind) {
    calls.push_back(Call{kind, m_clock.now() - m_origin});
    if (toDelete) {
      delete toDelete;
      toDelete = nullptr;
    }
  }
  const ManualClock& m_clock;
  uint32_t m_origin;
};

class TimerTest : public KernelTest {
protected:
  void frames(ManualClock& clock, uint32_t step, int count) {
    for (int i = 0; i < count; ++i) {
      clock.advance(step);
      Kernel::getInstance()->update(step);
    }
  }
  static std::string kinds(const std::vector<Call>& calls) {
    std::string out;
    for (const Call& c : calls) out += c.kind + "@" + std::to_string(c.at) + " ";
    return out;
  }
};

}  // namespace

TEST_F(TimerTest, IntervalLimitAndEndCalls) {
  // Run once from an ordinary start and once straddling the 32-bit wrap of the tick count: the
  // timer must behave the same.
  for (uint32_t origin : {1000u, 0xFFFFFF00u}) {
    ManualClock clock(origin);
    RecordingTimer timer(3, 100, clock, origin);
    frames(clock, 40, 15);  // to 600 ms
    // An interval has passed once strictly more than its length has elapsed: not yet at 600.
    EXPECT_EQ(kinds(timer.calls), "start@120 tick@240 tick@320 end@440 end@520 ") << origin;
    EXPECT_EQ(timer.getCount(), 5u) << origin;
    shutdownKernelModule();
  }
}

TEST_F(TimerTest, EveryFrameTimerStartsInTheNextUpdate) {
  ManualClock clock(5000);
  TimerManager::getInstance();
  frames(clock, 16, 1);
  RecordingTimer timer(0, 0, clock, 5000);
  frames(clock, 16, 1);  // the addition is applied after this frame's timer update
  EXPECT_TRUE(timer.calls.empty());
  frames(clock, 16, 3);
  EXPECT_EQ(kinds(timer.calls), "start@48 tick@64 tick@80 ");
}

TEST_F(TimerTest, StallGivesOneCallbackAndCountsEveryInterval) {
  ManualClock clock(0xFFFFFFF0u);
  RecordingTimer timer(0, 100, clock, 0xFFFFFFF0u);
  frames(clock, 16, 1);
  frames(clock, 350, 1);
  EXPECT_EQ(timer.calls.size(), 1u);
  EXPECT_EQ(timer.getCount(), 3u);
  // Then quiet until more than the next whole interval has passed (at 366 + 48 ms).
  frames(clock, 16, 2);
  EXPECT_EQ(timer.calls.size(), 1u);
  frames(clock, 16, 1);
  EXPECT_EQ(timer.calls.size(), 2u);
}

TEST_F(TimerTest, CountersAndElapsedTimeFromCreation) {
  ManualClock clock(0xFFFFFF00u);
  TimerManager* timers = TimerManager::getInstance();
  clock.advance(300);  // before the first update, across the wrap
  EXPECT_EQ(timers->getElapsedTime(), 300u);
  // The engine clock below the shell follows the same tick count.
  EXPECT_EQ(getTimeMilliseconds(), clock.now());
  EXPECT_EQ(getTimeMicroseconds(), static_cast<uint64_t>(clock.now()) * 1000u);
  frames(clock, 10, 5);
  EXPECT_EQ(timers->getFrameCount(), 5u);
  timers->resetFrameCount();
  frames(clock, 10, 2);
  EXPECT_EQ(timers->getResettableFrameCount(), 2u);
  EXPECT_EQ(timers->getFrameCount(), 7u);
  TavSystemTime t = TimerManager::getSystemTime();
  EXPECT_GE(t.year, 2024);
  EXPECT_LE(t.dayOfWeek, 6);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  // The module's shut-down takes the manager out of the kernel's list.
  shutdownTimerModule();
  EXPECT_EQ(TimerManager::peekInstance(), nullptr);
  EXPECT_EQ(EventManager::getInstance()->getManagerCount(), 0u);
}

TEST_F(TimerTest, TimerDeletedByAnEarlierCallbackIsNotCalled) {
  ManualClock clock(100);
  auto* first = new RecordingTimer(0, 0, clock, 100);
  auto* second = new RecordingTimer(0, 0, clock, 100);
  first->toDelete = second;
  frames(clock, 16, 2);  // both fire in the same update; first deletes second before its turn
  EXPECT_EQ(first->calls.size(), 1u);
  delete first;
}
