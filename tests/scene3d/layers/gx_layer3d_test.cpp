// The 3D layer: its actor list and links, cameras and screens, fog, the scene clock, and the
// frame recorder with its replay.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "engine/scene3d/actors/GxActor3D.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

// An actor that notes its updates and, per recorder slot, the layer time it recorded there; a
// replayed slot gives back that time.
class RecordingActor : public GxActor3D {
public:
  // The clock may stay null only while the actor has no slots: recordFrame dereferences it as soon
  // as a slot is in range.
  explicit RecordingActor(GxLayer3D* clock = nullptr) : m_clock(clock) {}
  void update(float dt) override {
    ++updates;
    lastDt = dt;
  }
  // A slot holding -1 has not been recorded yet, as the layer times in these tests start at 0 and
  // grow. Preparing again drops the times noted before.
  void prepareRecording(uint32_t capacity) override { slots.assign(capacity, -1.0f); }
  // Slots out of range are ignored, so an actor that was not prepared, whose slots are empty, can
  // still be asked to record.
  void recordFrame(int32_t slot) override {
    if (slot >= 0 && static_cast<size_t>(slot) < slots.size()) slots[static_cast<size_t>(slot)] = m_clock->getTime();
  }
  // Unlike recordFrame this does not forgive a bad slot: at() throws, which fails the test.
  void applyRecordedFrame(int32_t slot) override {
    ++applied;
    applyTime = slots.at(static_cast<size_t>(slot));
  }
  int updates = 0;
  float lastDt = 0.0f;
  int applied = 0;
  float applyTime = -1.0f;
  std::vector<float> slots;

private:
  GxLayer3D* m_clock;
};

// A layer with an actor whose recorder has capacity 3 and frames at layer times 1, 2 and 3.
struct Recorded {
  GxLayer3D layer{false, false};
  // Declared after the layer, so the actor is destroyed first, while the layer that may still list
  // it is alive.
  RecordingActor actor{&layer};
  Recorded() {
    // The actor has to be listed before initRecorder, which prepares just the actors it finds;
    // otherwise its slots stay empty and no times are noted.
    layer.addActor(&actor);
    layer.initRecorder(3);
    layer.startRecording();
    // The clock is advanced before the frame is recorded, so the times are 1, 2 and 3 and not 0, 1
    // and 2.
    for (int i = 0; i < 3; ++i) layer.update(1.0f);
  }
};

TEST(GxLayer3DTest, ANewLayer) {
  GxLayer3D layer(true, false);
  EXPECT_EQ(layer.getType(), GxLayer::kType3D);
  EXPECT_TRUE(layer.hasShadows());
  EXPECT_FALSE(layer.hasDepthOfField());
  EXPECT_NE(layer.getPlatformData(), nullptr);
  EXPECT_EQ(layer.getPlaybackMode(), GxLayer3D::kLive);
  EXPECT_EQ(layer.getReplaySpeed(), 1.0f);
  EXPECT_EQ(layer.getCameraCount(), 2);
  EXPECT_EQ(layer.getFogColour().a, 238);
  EXPECT_EQ(layer.getShortValue(), 31);
  EXPECT_EQ(layer.getFogType(), 1);
  // Before initRecorder: no capacity, no frames, no range.
  EXPECT_EQ(layer.getRecorderCapacity(), 0u);
  EXPECT_EQ(layer.getRecordedFrameCount(), 0u);
  // Starting from 0 shows that the call itself writes the -1 that stands for no range.
  float first = 0, last = 0;
  layer.getRecordedTimeRange(first, last);
  EXPECT_EQ(first, -1.0f);
  EXPECT_EQ(last, -1.0f);
  // With no frames there is no range to clamp into, so the time asked for is dropped and -1 is
  // given back.
  layer.setReplayTime(5.0f);
  EXPECT_EQ(layer.getReplayTime(), -1.0f);
  EXPECT_EQ(layer.getLight(7).getType(), GxLight::kAmbient);
  EXPECT_TRUE(layer.getLightSet().isEmpty());
  EXPECT_EQ(layer.addSceneAnim(TavWString("a"), nullptr, TavWString("r")), nullptr);
}

TEST(GxLayer3DTest, RecordingWithoutARecorderKeepsNothing) {
  GxLayer3D layer(false, false);
  RecordingActor actor(&layer);
  layer.addActor(&actor);
  layer.startRecording();
  // The layer is recording but has capacity 0: the frame is lost, while the actor is still updated
  // as usual.
  layer.update(1.0f);
  EXPECT_EQ(layer.getRecordedFrameCount(), 0u);
  EXPECT_EQ(actor.updates, 1);
}

TEST(GxLayer3DTest, TheRingKeepsTheLatestFrames) {
  Recorded r;
  float first = 0, last = 0;
  r.layer.getRecordedTimeRange(first, last);
  EXPECT_EQ(first, 1.0f);
  EXPECT_EQ(last, 3.0f);
  EXPECT_EQ(r.layer.getRecordedFrameCount(), 3u);
  // Time 4 goes into the slot of time 1, which leaves 2, 3 and 4: the range moves on and the count
  // stays at the capacity.
  r.layer.update(1.0f);  // overwrites the oldest
  r.layer.getRecordedTimeRange(first, last);
  EXPECT_EQ(first, 2.0f);
  EXPECT_EQ(last, 4.0f);
  EXPECT_EQ(r.layer.getRecordedFrameCount(), 3u);
  EXPECT_EQ(r.layer.getRecorderCapacity(), 3u);
  EXPECT_EQ(r.actor.updates, 4);
}

TEST(GxLayer3DTest, AReplayTimeAppliesTheLaterFrameOfItsPair) {
  struct Case {
    // The time is first clamped into 1 to 3, then the later frame of the pair around it is
    // applied. 2.5 lies between 2 and 3 and gives 3; 2.0 closes the pair 1 and 2 and gives 2. 1.0
    // has no earlier frame, so it falls into that same pair and also gives 2, as does -5, clamped
    // to 1.
    float replayTime;
    float shown;    // the replay time after clamping
    float applied;  // the layer time of the frame applied
  } cases[] = {
      {2.5f, 2.5f, 3.0f}, {2.0f, 2.0f, 2.0f}, {1.0f, 1.0f, 2.0f}, {-5.0f, 1.0f, 2.0f},
      {3.0f, 3.0f, 3.0f}, {FLT_MAX, 3.0f, 3.0f}, {1.5f, 1.5f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replayTime);
    // A fresh recording for each case, so that applied counts from 0 and updates stands at 3 from
    // the recording alone.
    Recorded r;
    r.layer.pauseReplay();
    r.layer.setReplayTime(c.replayTime);
    EXPECT_EQ(r.layer.getReplayTime(), c.shown);
    // Setting the replay time is followed by an update, as that is what applies the frame; a step
    // of 0 leaves the clock where it was.
    r.layer.update(0.0f);
    EXPECT_EQ(r.actor.applied, 1);
    EXPECT_EQ(r.actor.applyTime, c.applied);
    EXPECT_EQ(r.actor.updates, 3);  // replaying updates no actor
  }
  Recorded r;
  r.layer.skipReplayToEnd();
  EXPECT_EQ(r.layer.getReplayTime(), 3.0f);
  r.layer.rewindReplay();
  EXPECT_EQ(r.layer.getReplayTime(), 1.0f);
}

TEST(GxLayer3DTest, ReplayRunsAtItsSpeedAndStopsAtTheNewestFrame) {
  Recorded r;
  r.layer.setReplaySpeed(0.5f);
  r.layer.rewindReplay();
  r.layer.startReplay();
  // 0.1 s at speed 0.5 moves the replay by 0.05, from 1 to 1.05. That lies between frames 1 and 2,
  // so the later one is applied.
  r.layer.update(0.1f);
  EXPECT_NEAR(r.layer.getReplayTime(), 1.05f, 1e-6);
  EXPECT_EQ(r.actor.applyTime, 2.0f);
  // These steps would add 100 x 0.1 x 0.5 = 5 and reach 6.05; the replay is held at 3, the newest
  // frame.
  for (int i = 0; i < 100; ++i) r.layer.update(0.1f);
  EXPECT_EQ(r.layer.getReplayTime(), 3.0f);
  EXPECT_EQ(r.actor.applyTime, 3.0f);
  EXPECT_EQ(r.actor.updates, 3);
  // 3 from the recording, 0.1 and then 100 x 0.1. The replay speed does not slow the layer's
  // clock, and the tolerance takes up the rounding of the repeated sums.
  EXPECT_NEAR(r.layer.getTime(), 13.1f, 1e-4);  // the clock runs on
  // Paused: the same frame again, the replay time standing still.
  r.layer.pauseReplay();
  const int applied = r.actor.applied;
  r.layer.update(0.1f);
  EXPECT_EQ(r.actor.applied, applied + 1);
  EXPECT_EQ(r.layer.getReplayTime(), 3.0f);
  r.layer.stopReplay();
  r.layer.update(0.1f);
  EXPECT_EQ(r.actor.updates, 4);
  EXPECT_EQ(r.layer.getRecordedFrameCount(), 3u);  // live: nothing recorded
}

TEST(GxLayer3DTest, StartRecordingEmptiesTheFramesUnlessRecording) {
  Recorded r;
  r.layer.startRecording();  // already recording: kept
  EXPECT_EQ(r.layer.getRecordedFrameCount(), 3u);
  // stopReplay ends a recording too; the layer is live afterwards and its frames are kept until
  // the next startRecording.
  r.layer.stopReplay();
  EXPECT_EQ(r.layer.getPlaybackMode(), GxLayer3D::kLive);
  r.layer.startRecording();  // from live: emptied
  EXPECT_EQ(r.layer.getPlaybackMode(), GxLayer3D::kRecording);
  EXPECT_EQ(r.layer.getRecordedFrameCount(), 0u);
  r.layer.update(1.0f);
  EXPECT_EQ(r.layer.getRecordedFrameCount(), 1u);
  // Clearing drops the frames but not the capacity, so recording can start again without another
  // initRecorder.
  r.layer.clearRecording();
  EXPECT_EQ(r.layer.getPlaybackMode(), GxLayer3D::kLive);
  EXPECT_EQ(r.layer.getRecordedFrameCount(), 0u);
  EXPECT_EQ(r.layer.getRecorderCapacity(), 3u);
  // A single frame is never applied on its own.
  r.layer.startRecording();
  // Applying needs a pair of frames and there is one here, so the paused update must leave the
  // actor's count as it was.
  r.layer.update(1.0f);
  r.layer.pauseReplay();
  const int applied = r.actor.applied;
  r.layer.update(0.0f);
  EXPECT_EQ(r.actor.applied, applied);
}

TEST(GxLayer3DTest, OnlyActorsListedAtInitRecorderArePrepared) {
  GxLayer3D layer(false, false);
  RecordingActor early(&layer), late(&layer);
  layer.addActor(&early);
  layer.initRecorder(5);
  layer.addActor(&late);
  EXPECT_EQ(early.slots.size(), 5u);
  EXPECT_TRUE(late.slots.empty());
  layer.startReplay();
  // Setting the recorder up again also takes the layer out of replay.
  layer.initRecorder(2);
  EXPECT_EQ(layer.getPlaybackMode(), GxLayer3D::kLive);
}

TEST(GxLayer3DTest, ActorsAndTheirLayerLink) {
  GxLayer3D layer(false, false), other(false, false);
  RecordingActor a, b;
  EXPECT_TRUE(layer.addActor(&a));
  // Adding an actor that is already listed counts as success, although the list does not grow.
  EXPECT_TRUE(layer.addActor(&a));  // once only
  EXPECT_EQ(layer.getActors().count(), 1u);
  EXPECT_EQ(a.getLayer(), &layer);
  const uint32_t record[3] = {1, 2, 3};
  // The overload with a record turns this one down and must not leave b linked to the layer.
  EXPECT_FALSE(layer.addActor(&b, record));
  EXPECT_EQ(b.getLayer(), nullptr);
  {
    AssertCapture asserts;
    EXPECT_FALSE(layer.addActor(nullptr));
    EXPECT_TRUE(asserts.saw("GxLayer3D::addActor: pActor == NULL passed as parameter"));
    // Cleared so that the message of the first overload cannot satisfy the check of the second.
    asserts.clear();
    EXPECT_FALSE(layer.addActor(nullptr, record));
    EXPECT_TRUE(asserts.saw("GxLayer3D::addActor: pActor == NULL passed as parameter"));
    asserts.clear();
    // With the assertion continued, the actor is added to the second layer although the first
    // still lists it. Removing it there and setting the link by hand brings back the state the
    // next checks need, a listed in layer and naming it.
    EXPECT_TRUE(other.addActor(&a));
    EXPECT_TRUE(asserts.saw("The actor already belongs to another layer"));
    other.removeActor(&a);
    a.setLayer(&layer);
  }
  EXPECT_TRUE(layer.removeActor(&a));
  EXPECT_EQ(a.getLayer(), nullptr);
  EXPECT_FALSE(layer.removeActor(&a));

  // An actor goes back to the layer it names (once); reset and destruction take it out.
  a.setLayer(&layer);
  a.addToLayer();
  a.addToLayer();
  EXPECT_EQ(layer.getActors().count(), 1u);
  EXPECT_EQ(a.getLayer(), &layer);
  a.reset();
  EXPECT_EQ(layer.getActors().count(), 0u);
  EXPECT_EQ(a.getLayer(), nullptr);
  {
    // Leaving the block destroys the actor that was added first, so the list has to drop its front
    // entry and keep b behind it.
    RecordingActor scoped;
    layer.addActor(&scoped);
    layer.addActor(&b);
  }
  EXPECT_EQ(layer.getActors().count(), 1u);
  EXPECT_EQ(layer.getActors().begin()->value, &b);

  // clearScene unlinks every actor and frees the platform data; reset does too.
  layer.clearScene();
  EXPECT_EQ(b.getLayer(), nullptr);
  EXPECT_TRUE(layer.getActors().isEmpty());
  EXPECT_EQ(layer.getPlatformData(), nullptr);
  layer.addActor(&b);
  layer.reset();
  EXPECT_EQ(b.getLayer(), nullptr);
}

TEST(GxLayer3DTest, UpdateStepsEveryActorVisibleOrNotAndSumsTheClock) {
  GxLayer3D layer(false, false);
  RecordingActor a, b;
  b.setVisible(false);
  layer.addActor(&a);
  layer.addActor(&b);
  layer.update(0.25f);
  layer.update(0.5f);
  EXPECT_EQ(a.updates, 2);
  EXPECT_EQ(b.updates, 2);
  EXPECT_EQ(b.lastDt, 0.5f);
  // 0.25 and 0.5 are exact in binary, so the sum can be compared without a tolerance.
  EXPECT_EQ(layer.getTime(), 0.75f);
  LogCapture log;
  layer.setTimeLog(true);
  layer.update(0.5f);
  EXPECT_TRUE(log.contains("deltaTime = 0.50"));
}

TEST(GxLayer3DTest, CamerasAndScreens) {
  GxLayer3D layer(false, false);
  EXPECT_TRUE(layer.getCamera(0).isValid());
  EXPECT_TRUE(layer.getCamera(1).isValid());
  EXPECT_NE(layer.getCamera(0).getData(), layer.getCamera(1).getData());
  EXPECT_FALSE(layer.getCamera(2).isValid());
  EXPECT_EQ(layer.getScreenCamera(7).getData(), layer.getCamera(0).getData());
  // Screen 7 is past the end, and the change shows up on screen 0.
  layer.setScreenCamera(7, 1);  // the last screen
  EXPECT_EQ(layer.getScreen(0).getCameraIndex(), 1);
  EXPECT_EQ(layer.getScreenCamera(0).getData(), layer.getCamera(1).getData());
  // A locked screen keeps its camera: the next call asks for camera 0 and the index stays 1.
  layer.getScreen(0).locked = true;
  layer.setScreenCamera(0, 0);
  EXPECT_EQ(layer.getScreen(0).getCameraIndex(), 1);
  // The handles share the layer's camera data.
  layer.getCamera(1).setPosition(TavVector3D(1, 2, 3));
  EXPECT_EQ(layer.getScreenCamera(0).getPosition().z, 3.0f);
}

TEST(GxLayer3DTest, FogIsStoredAndChecked) {
  GxLayer3D layer(false, false);
  layer.setFog(1.0f, 50.0f, 3, 0.5f);
  EXPECT_EQ(layer.getFogStart(), 1.0f);
  EXPECT_EQ(layer.getFogEnd(), 50.0f);
  EXPECT_EQ(layer.getFogType(), 3);
  EXPECT_EQ(layer.getFogDensity(), 0.5f);
  AssertCapture asserts;
  // An end equal to the start already fails the check; the end has to be greater.
  layer.setFog(5.0f, 5.0f, 1, 1.0f);
  EXPECT_TRUE(asserts.saw("setDOF  Far should be greater that Near"));
  layer.setFog(1.0f, 5.0f, 6, 1.0f);
  EXPECT_TRUE(asserts.saw("Invalid Fog Type"));
  layer.setFogColour(TavColour(0, 0, 255, 255));
  EXPECT_EQ(layer.getFogColour().b, 255);
}

TEST(GxLayer3DTest, TexturesAndLightsAreListed) {
  GxLayer3D layer(false, false);
  // The list compares addresses, so any distinct non-null pointer will do.
  GxTexture* t = reinterpret_cast<GxTexture*>(&layer);  // never dereferenced
  layer.addTexture(t);
  layer.addTexture(t);
  EXPECT_EQ(layer.getTextures().count(), 1u);
  EXPECT_TRUE(layer.removeTexture(t));
  EXPECT_FALSE(layer.removeTexture(t));
  GxLight sun;
  sun.setDirectional(TavVector3D(0, -1, 0), TavColour(255, 255, 255, 255), 65536);
  EXPECT_EQ(layer.addLight(sun), 0u);
  EXPECT_EQ(layer.addLight(GxLight()), 1u);
  EXPECT_EQ(layer.getLightCount(), 2u);
  EXPECT_EQ(layer.getLightAt(0).getType(), GxLight::kDirectional);
  layer.clearLights();
  EXPECT_EQ(layer.getLightCount(), 0u);
}

}  // namespace
