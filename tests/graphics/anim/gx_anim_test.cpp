#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/files/XmlTreeWriter.h"

namespace {

// An animation of a given number of frames that records what applyFrame receives.
class CountedAnim : public GxAnim {
public:
  explicit CountedAnim(float frames) : m_frames(frames) {}
  float getFrameCount() const override { return m_frames; }
  void applyFrame(float frame) override {
    m_applied = frame;
    ++m_applyCalls;
  }
  float getFrame() const override { return m_applied; }

  float m_frames;
  float m_applied = 0.0f;
  int m_applyCalls = 0;
};

GxAnimEvent* makeEvent(const char* id, const char* frames, uint8_t category = GxAnimEvent::kCategoryPlain) {
  GxAnimEvent* event = new GxAnimEvent();
  event->setId(TavWString(id));
  event->setFrames(TavWString(frames));
  event->setCategory(category);
  return event;
}

std::vector<std::string> collected(const GxAnim& anim, uint8_t mask) {
  TavList<GxAnim::TriggeredEvent> list;
  anim.collectTriggeredEvents(list, mask);
  std::vector<std::string> names;
  for (auto* n = list.begin(); n != list.end(); n = list.next(n)) {
    EXPECT_TRUE(n->value.entry->key == n->value.event->getId());
    names.push_back(TavWStringToChar(n->value.entry->key).c_str());
  }
  return names;
}

// Moves the animation from one frame to another in one step of the matching length (the
// direction is the animation's own).
void stepFromTo(CountedAnim& anim, float from, float to) {
  anim.setFrame(from);
  anim.update(std::fabs(to - from) / (30.0f * anim.getRate()));
}

}  // namespace

TEST(GxAnim, StartsStoppedAtFrameZeroWithAnOpenRange) {
  GxAnim anim;
  EXPECT_EQ(anim.getCurrentFrame(), 0.0f);
  EXPECT_EQ(anim.getFrame(), -1.0f);
  EXPECT_EQ(anim.getMaxFrameSet(), FLT_MAX);
  EXPECT_EQ(anim.getRepeat(), 0.0f);
  EXPECT_EQ(anim.getRate(), 1.0f);
  EXPECT_EQ(anim.getBlendMode(), GxAnim::kBlendAlways);
  EXPECT_FALSE(anim.isPaused() || anim.isReversed() || anim.isDiscrete());
  // The base shows no frames: its range is empty, and a step pins it to frame 0.
  EXPECT_EQ(anim.getMaxFrame(), 0.0f);
  anim.setFrame(7.0f);
  anim.update(0.1f);
  EXPECT_EQ(anim.getCurrentFrame(), 0.0f);
}

// 30 frames a second at rate 1: 100 frames at update rate 2, stepped 0.1 s from frame 0.
TEST(GxAnim, StepsThirtyFramesASecondTimesTheRate) {
  CountedAnim anim(100);
  anim.setUpdateRate(2.0f);
  anim.update(0.1f);
  EXPECT_FLOAT_EQ(anim.getCurrentFrame(), 6.0f);
  EXPECT_FLOAT_EQ(anim.m_applied, 6.0f);
  EXPECT_FLOAT_EQ(anim.getPreviousFrame(), 0.0f);

  anim.setSpeedFactor(0.5f);
  EXPECT_FLOAT_EQ(anim.getRate(), 1.0f);
  EXPECT_FLOAT_EQ(anim.getSpeedFactor(), 0.5f);
  anim.update(0.1f);
  EXPECT_FLOAT_EQ(anim.getCurrentFrame(), 9.0f);
  // A new update rate puts the speed factor back to 1.
  anim.setUpdateRate(3.0f);
  EXPECT_FLOAT_EQ(anim.getSpeedFactor(), 1.0f);
  EXPECT_FLOAT_EQ(anim.getRate(), 3.0f);
  anim.setUpdateRate(0.0f);
  EXPECT_FLOAT_EQ(anim.getSpeedFactor(), 1.0f);
}

TEST(GxAnim, DiscreteModeShowsTheNearestWholeFrame) {
  CountedAnim anim(100);
  anim.setDiscrete(true);
  anim.update(2.5f / 30.0f);
  EXPECT_FLOAT_EQ(anim.getCurrentFrame(), 2.5f);
  EXPECT_EQ(anim.m_applied, 3.0f);
  anim.setFrame(2.49f);
  EXPECT_EQ(anim.m_applied, 2.0f);
  anim.setDiscrete(false);
  anim.setFrame(2.5f);
  EXPECT_EQ(anim.m_applied, 2.5f);
}

// min 0, max 10, repeat 1: from 9 a step of 3 wraps to 2 (one span of 10), the next run past 10
// clamps there and stays without further setFrame calls.
TEST(GxAnim, WrapsWhileLoopsRemainThenRestsOnTheLastFrame) {
  CountedAnim anim(100);
  anim.setMaxFrame(10.0f);
  anim.setRepeat(1.0f);
  stepFromTo(anim, 9.0f, 12.0f);
  EXPECT_FLOAT_EQ(anim.getCurrentFrame(), 2.0f);
  EXPECT_EQ(anim.getLoopCount(), 1.0f);
  EXPECT_FALSE(anim.isFinished());

  anim.update(10.0f / 30.0f);
  EXPECT_EQ(anim.getCurrentFrame(), 10.0f);
  EXPECT_EQ(anim.getLoopCount(), 1.0f);
  const int calls = anim.m_applyCalls;
  anim.update(0.5f);
  anim.update(0.5f);
  EXPECT_EQ(anim.getCurrentFrame(), 10.0f);
  EXPECT_EQ(anim.m_applyCalls, calls);
  // Resting on the end frame is not "finished"; only a frame beyond it is.
  EXPECT_FALSE(anim.isFinished());
  anim.setFrame(10.5f);
  EXPECT_TRUE(anim.isFinished());
}

TEST(GxAnim, EndlessRepeatNeverClamps) {
  CountedAnim anim(11);
  anim.setRepeat(GxAnim::kRepeatForever);
  for (int i = 0; i < 100; ++i) {
    anim.update(0.25f);  // 7.5 frames a step over a span of 10
    ASSERT_GE(anim.getCurrentFrame(), 0.0f);
    ASSERT_LE(anim.getCurrentFrame(), 10.0f);
  }
  EXPECT_EQ(anim.getLoopCount(), 74.0f);
  EXPECT_FALSE(anim.isFinished());
}

TEST(GxAnim, ReversedPlayRunsDownFromTheMaxFrameAndWrapsBackwards) {
  CountedAnim anim(100);
  anim.setMaxFrame(20.0f);
  anim.setMinFrame(10.0f);
  anim.setReversed(true);
  anim.setRepeat(1.0f);
  anim.rewind();
  EXPECT_EQ(anim.getCurrentFrame(), 20.0f);
  anim.update(0.2f);
  EXPECT_FLOAT_EQ(anim.getCurrentFrame(), 14.0f);
  anim.update(0.2f);  // 8 below the first frame wraps by the span of 10
  EXPECT_FLOAT_EQ(anim.getCurrentFrame(), 18.0f);
  EXPECT_EQ(anim.getLoopCount(), 1.0f);
  anim.update(1.0f);
  EXPECT_EQ(anim.getCurrentFrame(), 10.0f);
  EXPECT_FALSE(anim.isFinished());
  anim.setFrame(9.5f);
  EXPECT_TRUE(anim.isFinished());
}

// A reversed endless animation rewound while its max frame is still FLT_MAX starts far beyond
// its range, where one span per pass makes no progress in float precision: the step must end,
// inside the range.
TEST(GxAnim, AStepFarOutsideTheRangeEnds) {
  CountedAnim reversed(10);
  reversed.setRepeat(GxAnim::kRepeatForever);
  reversed.setReversed(true);
  reversed.rewind();
  EXPECT_EQ(reversed.getCurrentFrame(), FLT_MAX);
  reversed.update(0.1f);
  EXPECT_GE(reversed.getCurrentFrame(), 0.0f);
  EXPECT_LE(reversed.getCurrentFrame(), 9.0f);
  reversed.update(0.1f);
  EXPECT_GE(reversed.getCurrentFrame(), 0.0f);
  EXPECT_LE(reversed.getCurrentFrame(), 9.0f);

  // Far outside with loops left: the remainder of the span, as the pass-by-pass loop gives.
  CountedAnim forward(11);
  forward.setRepeat(1000.0f);
  forward.update(95.0f / 30.0f);  // 95 frames over a span of 10: nine wraps land on 5
  EXPECT_NEAR(forward.getCurrentFrame(), 5.0f, 1e-4f);
  EXPECT_EQ(forward.getLoopCount(), 9.0f);
  forward.update(1002.0f / 30.0f);  // from 5: 1007 -> 100 wraps onto 7
  EXPECT_NEAR(forward.getCurrentFrame(), 7.0f, 1e-3f);
  EXPECT_EQ(forward.getLoopCount(), 109.0f);

  // Far outside with too few loops left: the loops that remain are used, then it clamps.
  CountedAnim few(11);
  few.setRepeat(3.0f);
  few.update(1000.0f / 30.0f);
  EXPECT_EQ(few.getCurrentFrame(), 10.0f);
  EXPECT_EQ(few.getLoopCount(), 3.0f);
  CountedAnim backwards(11);
  backwards.setReversed(true);
  backwards.setRepeat(2.5f);
  backwards.update(1000.0f / 30.0f);
  EXPECT_EQ(backwards.getCurrentFrame(), 0.0f);
  EXPECT_EQ(backwards.getLoopCount(), 3.0f);
}

TEST(GxAnim, StartDelayIsCountedDownBeforeFramesAdvance) {
  CountedAnim anim(100);
  anim.setDelay(0.5f);
  anim.update(0.7f);
  EXPECT_NEAR(anim.getCurrentFrame(), 6.0f, 1e-4f);  // 0.2 s worth
  EXPECT_EQ(anim.getDelay(), 0.0f);

  CountedAnim exact(100);
  exact.setDelay(0.5f);
  exact.update(0.25f);
  exact.update(0.25f);  // reaches exactly 0: nothing advances in this call
  EXPECT_EQ(exact.getCurrentFrame(), 0.0f);
  EXPECT_EQ(exact.m_applyCalls, 0);
  exact.update(0.1f);
  EXPECT_FLOAT_EQ(exact.getCurrentFrame(), 3.0f);
}

TEST(GxAnim, PausedChangesNothingNotEvenTheDelay) {
  CountedAnim anim(100);
  anim.update(0.1f);
  anim.setDelay(1.0f);
  anim.setPaused(true);
  anim.update(0.5f);
  EXPECT_FLOAT_EQ(anim.getCurrentFrame(), 3.0f);
  EXPECT_FLOAT_EQ(anim.getPreviousFrame(), 0.0f);
  EXPECT_EQ(anim.getDelay(), 1.0f);
}

// An empty range (min above max, or a single frame) pins the frame to the effective last frame
// at every call.
TEST(GxAnim, EmptyRangePinsTheFrameToTheLastFrame) {
  CountedAnim anim(100);
  anim.setMaxFrame(3.0f);
  anim.setMinFrame(5.0f);
  EXPECT_EQ(anim.getMinFrame(), 5.0f);
  EXPECT_EQ(anim.getMaxFrame(), 3.0f);
  anim.setFrame(40.0f);
  anim.update(0.1f);
  EXPECT_EQ(anim.getCurrentFrame(), 3.0f);
  const int calls = anim.m_applyCalls;
  anim.update(0.1f);
  EXPECT_EQ(anim.m_applyCalls, calls + 1);

  CountedAnim single(1);
  single.update(0.1f);
  EXPECT_EQ(single.getCurrentFrame(), 0.0f);
}

TEST(GxAnim, BoundsMoveTheFrameIntoTheRange) {
  CountedAnim anim(100);
  anim.setFrame(50.0f);
  anim.setMaxFrame(20.0f);
  EXPECT_EQ(anim.m_applied, 20.0f);
  anim.setMinFrame(30.0f);
  EXPECT_EQ(anim.m_applied, 30.0f);
  anim.setMinFrame(-4.0f);
  EXPECT_EQ(anim.getMinFrame(), 0.0f);
  EXPECT_EQ(anim.getMinFrameSet(), -4.0f);

  // The base answers -1 for its frame, so a new minimum always sets the frame.
  GxAnim base;
  base.setFrame(12.0f);
  base.setMinFrame(0.0f);
  EXPECT_EQ(base.getCurrentFrame(), 0.0f);
}

TEST(GxAnim, RewindStartsFromTheFirstFrameOrTheLastWhenReversed) {
  CountedAnim anim(100);
  anim.setMinFrame(4.0f);
  anim.setMaxFrame(40.0f);
  anim.setRepeat(2.0f);
  anim.update(2.0f);
  EXPECT_GT(anim.getLoopCount(), 0.0f);
  anim.rewind();
  EXPECT_EQ(anim.getLoopCount(), 0.0f);
  EXPECT_EQ(anim.getCurrentFrame(), 4.0f);
  EXPECT_EQ(anim.getPreviousFrame(), 4.0f);
  anim.setReversed(true);
  anim.rewind();
  EXPECT_EQ(anim.getCurrentFrame(), 40.0f);
}

TEST(GxAnim, DurationsAreSecondsAtTheCurrentRate) {
  CountedAnim anim(100);
  anim.setMinFrame(10.0f);
  anim.setMaxFrame(70.0f);
  anim.setUpdateRate(2.0f);
  EXPECT_FLOAT_EQ(anim.getDuration(), 1.0f);
  anim.addEvent(TavWString("hit"), makeEvent("hit", "40,50"));
  anim.addEvent(TavWString("none"), makeEvent("none", ""));
  EXPECT_FLOAT_EQ(anim.getEventTime(TavWString("hit")), 0.5f);
  EXPECT_EQ(anim.getEventTime(TavWString("none")), 0.0f);
  EXPECT_EQ(anim.getEventTime(TavWString("missing")), 0.0f);
  // An update rate of 0 from data: the animation never gets anywhere.
  anim.setUpdateRate(0.0f);
  EXPECT_EQ(anim.getDuration(), FLT_MAX);
  EXPECT_EQ(anim.getEventTime(TavWString("hit")), FLT_MAX);
}

TEST(GxAnim, FrameCrossingFollowsTheLastStep) {
  CountedAnim anim(100);
  anim.setMaxFrame(10.0f);
  anim.setRepeat(GxAnim::kRepeatForever);

  stepFromTo(anim, 4.2f, 5.1f);
  EXPECT_TRUE(anim.isFrameCrossed(5.0f));
  EXPECT_TRUE(anim.isFrameCrossed(5.1f));
  EXPECT_FALSE(anim.isFrameCrossed(4.2f));
  EXPECT_FALSE(anim.isFrameCrossed(6.0f));

  // A wrapped step: from 9 by 3 to 2 crosses 10 and 1 and 2, not 5.
  stepFromTo(anim, 9.0f, 12.0f);
  EXPECT_FLOAT_EQ(anim.getCurrentFrame(), 2.0f);
  EXPECT_TRUE(anim.isFrameCrossed(10.0f));
  EXPECT_TRUE(anim.isFrameCrossed(1.0f));
  EXPECT_TRUE(anim.isFrameCrossed(2.0f));
  EXPECT_FALSE(anim.isFrameCrossed(5.0f));

  // Reversed: the interval runs from the new frame up to the previous one.
  anim.setReversed(true);
  stepFromTo(anim, 7.0f, 4.0f);
  EXPECT_FLOAT_EQ(anim.getCurrentFrame(), 4.0f);
  EXPECT_TRUE(anim.isFrameCrossed(6.0f));
  EXPECT_TRUE(anim.isFrameCrossed(7.0f));
  EXPECT_FALSE(anim.isFrameCrossed(4.0f));
}

TEST(GxAnim, EventAtTheStartFiresRightAfterRewindNotAfterTheFirstStep) {
  CountedAnim anim(100);
  anim.addEvent(TavWString("start"), makeEvent("start", "0"));
  anim.rewind();
  EXPECT_NE(anim.getTriggeredEvent(TavWString("start")), nullptr);
  anim.update(1.0f / 30.0f);
  EXPECT_EQ(anim.getTriggeredEvent(TavWString("start")), nullptr);
  EXPECT_EQ(anim.getTriggeredEvent(TavWString("missing")), nullptr);
  EXPECT_FALSE(anim.isEventTriggered(nullptr));
}

TEST(GxAnim, AnEventOnTheEndFrameFiresAtEveryPollWhileAtRest) {
  CountedAnim anim(11);
  anim.addEvent(TavWString("end"), makeEvent("end", "10"));
  anim.update(1.0f);
  EXPECT_EQ(anim.getCurrentFrame(), 10.0f);
  for (int i = 0; i < 3; ++i) {
    anim.update(0.1f);
    EXPECT_NE(anim.getTriggeredEvent(TavWString("end")), nullptr);
  }
}

TEST(GxAnim, CollectsTriggeredEventsByCategoryMaskInNameOrder) {
  CountedAnim anim(100);
  anim.addEvent(TavWString("zeta"), makeEvent("zeta", "3", GxAnimEvent::kCategoryPlain));
  anim.addEvent(TavWString("alpha"), makeEvent("alpha", "1,2", GxAnimEvent::kCategorySound));
  anim.addEvent(TavWString("step"), makeEvent("step", "2", GxAnimEvent::kCategorySpecialSound));
  anim.addEvent(TavWString("late"), makeEvent("late", "50", GxAnimEvent::kCategorySound));
  anim.update(3.0f / 30.0f);

  EXPECT_EQ(collected(anim, GxAnimEvent::kCategoryAll), (std::vector<std::string>{"alpha", "step", "zeta"}));
  EXPECT_EQ(collected(anim, GxAnimEvent::kCategorySound), std::vector<std::string>{"alpha"});
  EXPECT_EQ(collected(anim, GxAnimEvent::kCategorySpecialSound), std::vector<std::string>{"step"});
  EXPECT_EQ(collected(anim, GxAnimEvent::kCategoryRemoteSound | GxAnimEvent::kCategoryRemoteRumble),
            std::vector<std::string>{});
  TavList<GxAnim::TriggeredEvent> list;
  EXPECT_FALSE(anim.collectTriggeredEvents(list, GxAnimEvent::kCategoryRemoteSound));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_TRUE(anim.collectTriggeredEvents(list, GxAnimEvent::kCategoryPlain));
  EXPECT_EQ(list.count(), 1u);
}

TEST(GxAnim, EventNamesAreUnique) {
  GxAnim anim;
  GxAnimEvent* first = makeEvent("a", "1");
  GxAnimEvent* second = makeEvent("a", "2");
  EXPECT_TRUE(anim.addEvent(TavWString("a"), first));
  EXPECT_FALSE(anim.addEvent(TavWString("a"), second));
  EXPECT_EQ(anim.findEvent(TavWString("a")), first);
  delete second;  // still the caller's
  anim.clearEvents();
  EXPECT_EQ(anim.findEvent(TavWString("a")), nullptr);
  EXPECT_TRUE(anim.getEvents().isEmpty());
  // reset of the base deletes the events too.
  anim.addEvent(TavWString("b"), makeEvent("b", "1"));
  anim.reset();
  EXPECT_TRUE(anim.getEvents().isEmpty());
}

TEST(GxAnim, CopyTakesThePlaybackSettingsAndCopiesOfTheEvents) {
  CountedAnim source(100);
  source.setRepeat(4.0f);
  source.setMinFrame(2.0f);
  source.setMaxFrame(30.0f);
  source.setUpdateRate(2.0f);
  source.setSpeedFactor(1.5f);
  source.setBlendMode(GxAnim::kBlendTo);
  source.setReversed(true);
  source.setDiscrete(true);
  source.setDelay(3.0f);
  source.setFrame(12.0f);
  GxAnimEvent* sourceEvent = makeEvent("hit", "5,6", GxAnimEvent::kCategorySound);
  sourceEvent->setType("sound");
  sourceEvent->setParams(TavWString("Bang"));
  source.addEvent(TavWString("hit"), sourceEvent);
  source.addEvent(TavWString("kept"), makeEvent("kept", "1"));

  CountedAnim copy(100);
  GxAnimEvent* own = makeEvent("kept", "9");
  copy.addEvent(TavWString("kept"), own);
  copy = source;

  EXPECT_EQ(copy.getRepeat(), 4.0f);
  EXPECT_EQ(copy.getMinFrameSet(), 2.0f);
  EXPECT_EQ(copy.getMaxFrameSet(), 30.0f);
  EXPECT_EQ(copy.getUpdateRate(), 2.0f);
  EXPECT_FLOAT_EQ(copy.getRate(), 3.0f);
  EXPECT_EQ(copy.getBlendMode(), GxAnim::kBlendTo);
  EXPECT_TRUE(copy.isReversed() && copy.isDiscrete() && !copy.isPaused());
  EXPECT_EQ(copy.getCurrentFrame(), 12.0f);
  EXPECT_EQ(copy.getDelay(), 0.0f);

  GxAnimEvent* copied = copy.findEvent(TavWString("hit"));
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, sourceEvent);
  EXPECT_TRUE(copied->getId() == "hit");
  EXPECT_TRUE(copied->getType() == "sound");
  EXPECT_EQ(copied->getCategory(), GxAnimEvent::kCategorySound);
  EXPECT_EQ(copied->getFrames().size(), 2u);
  EXPECT_TRUE(copied->getParams()[0] == "Bang");
  EXPECT_EQ(copy.findEvent(TavWString("kept")), own);  // a name already present keeps its event
}

TEST(GxAnim, WritesItsEventsAsElements) {
  GxAnim anim;
  GxAnimEvent* sound = makeEvent("step", "2.5,10,0.333", GxAnimEvent::kCategorySound);
  sound->setType("sound");
  sound->setParams(TavWString("Footstep,left"));
  anim.addEvent(TavWString("step"), sound);
  GxAnimEvent* bare = makeEvent("bare", "");
  bare->setType("event");
  anim.addEvent(TavWString("bare"), bare);

  XmlTreeWriter out;
  anim.writeAnimEvents(out);
  EXPECT_TRUE(out.balanced());
  EXPECT_FALSE(out.usedBinary());
  EXPECT_EQ(out.text(),
            "<AnimEvent id=\"bare\" type=\"event\" />\n"
            "<AnimEvent id=\"step\" type=\"sound\" frames=\"2.5,10,0.33\" params=\"Footstep,left\" />\n");
}
