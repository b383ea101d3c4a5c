// Model actors: animations by name, the switches between them and their blends, and what a
// recorded frame puts back; the 3D actor base's layer link and shadow mode.
#include <gtest/gtest.h>

#include "engine/scene3d/Scene3DModule.h"
#include "engine/scene3d/actors/GxActor3DModel.h"
#include "engine/scene3d/geom/Gx3DResource.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

// Starts the module before each test and shuts it down afterwards. A model built without that
// start raises an assert, as the last test here shows. Models are locals of the test bodies, so
// they are gone before TearDown() runs.
class ModelActorTest : public ::testing::Test {
protected:
  void SetUp() override { initScene3DModule(); }
  void TearDown() override { shutdownScene3DModule(); }

  // A character animation with a blend mode and a frame away from its start.
  static GxAnim3DModel* addCharacter(GxActor3DModel& model, const char* name, uint8_t blendMode) {
    GxAnim3DModel* anim = model.addAnimation(TavWString(name), TavWString("res"), GxAnim3DModel::kTypeCharacter);
    EXPECT_NE(anim, nullptr);
    // The ASSERT macros need a function returning void, so this helper records the failure with
    // EXPECT and returns null; callers that use the pointer check it themselves.
    if (!anim) return nullptr;
    // The mode works as two bits in these tests: 1 lets a switch away from the animation blend, 2
    // lets a switch to it blend, and 3 allows both.
    anim->setBlendMode(blendMode);
    // A frame other than 0 makes a later rewind visible.
    anim->setFrame(5.0f);
    return anim;
  }
};

TEST_F(ModelActorTest, TheFirstAnimationIsCurrentAndNamesAreUnique) {
  GxActor3DModel model(4);
  EXPECT_EQ(model.getMaxChildren(), 4);
  EXPECT_EQ(model.getCurrentAnim(), nullptr);
  EXPECT_TRUE(model.getCurrentAnimName().isEmptyString());
  // A model with no animation counts as done, so code waiting for the end does not wait on an
  // empty model.
  EXPECT_TRUE(model.isAnimationDone());
  GxAnim3DModel* a = model.addAnimation(TavWString("A"), TavWString("res"), 0);
  GxAnim3DModel* b = model.addAnimation(TavWString("B"), TavWString("res"), 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getType(), GxAnim3DModel::kTypeMaterialColor);
  // Only the first animation added becomes current by itself; adding B leaves A in place.
  EXPECT_EQ(model.getCurrentAnim(), a);
  EXPECT_TRUE(model.getCurrentAnimName() == "A");
  // The name alone decides: a different resource and type do not make a second "A" acceptable, and
  // the count below stays at 2.
  EXPECT_EQ(model.addAnimation(TavWString("A"), TavWString("other"), 1), nullptr);
  EXPECT_EQ(model.getAnimation(TavWString("B")), b);
  EXPECT_EQ(model.getAnimation(TavWString("C")), nullptr);
  EXPECT_EQ(model.getAnimations().count(), 2u);
  // A model animation has no frames of its own on this platform.
  EXPECT_EQ(a->getFrameCount(), 0.0f);
  EXPECT_EQ(a->getFrame(), 0.0f);
}

// A switch waits only when A may blend away, B may be blended to and a blend from A to B is
// listed. Otherwise B becomes current at once, and the default blend time is 0.3 if both modes
// allow blending, or 0.
TEST_F(ModelActorTest, SwitchesBetweenCharacterAnimations) {
  struct Case {
    const char* what;
    uint8_t fromMode, toMode;
    bool blendListed;
    const char* current;  // after setAnimation ("B")
    bool pending;         // B waits for the blend
    float blendTime;      // the default blend time
  } cases[] = {
      {"may blend, a blend is listed", 1, 2, true, "A", true, 0.0f},
      {"may blend, no blend listed", 1, 2, false, "B", false, 0.3f},
      {"A never blends, a blend is listed", 0, 2, true, "B", false, 0.0f},
      {"A never blends", 0, 2, false, "B", false, 0.0f},
      {"B may not be blended to", 3, 1, true, "B", false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GxActor3DModel model;
    GxAnim3DModel* a = addCharacter(model, "A", c.fromMode);
    GxAnim3DModel* b = addCharacter(model, "B", c.toMode);
    addCharacter(model, "C", 3);
    ASSERT_TRUE(a && b);
    // A blend between other animations is never chosen.
    model.addAnimBlend(new GxAnimBlend(TavWString("B"), TavWString("A"), TavWString("C")));
    // The names are from, to and the animation played in between; the 2 is the start frame read
    // back below.
    if (c.blendListed) model.addAnimBlend(new GxAnimBlend(TavWString("A"), TavWString("B"), TavWString("C"), 2, 10));
    // In the last row A has mode 3, so the switch from C back to A leaves 0.3, and the 0 expected
    // after B shows that the time is written again. In the second row the same switch leaves 0,
    // since A has mode 1, and B must raise it to 0.3.
    model.setAnimation(TavWString("C"));  // a default blend time from another switch first
    model.setAnimation(TavWString("A"));
    // The switch back to A rewound it, so the frame is set again to tell an animation that plays
    // on from one that was restarted.
    a->setFrame(5.0f);
    model.setAnimation(TavWString("B"));
    EXPECT_TRUE(model.getCurrentAnimName() == c.current);
    // The pending animation and the selected blend go together: both are set while B waits, and
    // both are null after an immediate switch.
    EXPECT_EQ(model.getPendingAnim() != nullptr, c.pending);
    EXPECT_EQ(model.getSelectedBlend() != nullptr, c.pending);
    // While a switch is pending the model is never done, whatever the current animation says;
    // otherwise the answer is that of the current animation.
    EXPECT_EQ(model.isAnimationDone(), !c.pending && model.getCurrentAnim()->isFinished());
    if (c.pending) {
      EXPECT_TRUE(model.getSelectedBlend()->blendAnimation == "C");
      EXPECT_EQ(model.getSelectedBlend()->startFrame, 2.0f);
      EXPECT_EQ(a->getCurrentFrame(), 5.0f);  // A plays on
      EXPECT_FALSE(model.isAnimationDone());
    } else {
      EXPECT_EQ(b->getCurrentFrame(), 0.0f);  // rewound
      EXPECT_EQ(model.getDefaultBlendTime(), c.blendTime);
    }
  }
}

TEST_F(ModelActorTest, TheDefaultBlendTimeFollowsTheLastCompletedSwitch) {
  GxActor3DModel model;
  addCharacter(model, "X", 3);
  addCharacter(model, "Y", 3);
  addCharacter(model, "W", 1);  // may not be blended to
  struct Step {
    const char* to;
    float blendTime;
  } steps[] = {{"Y", 0.3f}, {"W", 0.0f}, {"Y", 0.3f}, {"Y", 0.3f}, {"nothing", 0.3f}, {"X", 0.3f}, {"W", 0.0f}};
  // One model runs through all steps, starting at X, the first added. X to Y gives 0.3, Y to W
  // gives 0 because W has mode 1, and W to Y gives 0.3 again. Repeating Y or asking for an unknown
  // name leaves the time at 0.3.
  for (const Step& step : steps) {
    model.setAnimation(TavWString(step.to));
    EXPECT_EQ(model.getDefaultBlendTime(), step.blendTime) << step.to;
  }
  EXPECT_TRUE(model.getCurrentAnimName() == "W");
}

TEST_F(ModelActorTest, OtherKindsSwitchAtOnceAndUnknownNamesRewind) {
  GxActor3DModel model;
  GxAnim3DModel* a = addCharacter(model, "A", 3);
  GxAnim3DModel* v = model.addAnimation(TavWString("V"), TavWString("res"), GxAnim3DModel::kTypeVisibility);
  ASSERT_TRUE(a && v);
  v->setFrame(7.0f);
  // Only character animations go through blending and rewinding; a visibility animation takes over
  // directly and keeps its frame 7.
  model.setAnimation(TavWString("V"));
  EXPECT_EQ(model.getCurrentAnim(), v);
  EXPECT_EQ(v->getCurrentFrame(), 7.0f);  // not rewound
  EXPECT_EQ(model.getPendingAnim(), nullptr);

  model.setAnimation(TavWString("A"));
  EXPECT_EQ(model.getCurrentAnim(), a);
  a->setFrame(5.0f);
  // An unknown name does not change the current animation, but it still restarts it, so a misspelt
  // name shows up as a jump to frame 0.
  model.setAnimation(TavWString("nothing"));
  EXPECT_EQ(model.getCurrentAnim(), a);
  EXPECT_EQ(a->getCurrentFrame(), 0.0f);
  a->setFrame(5.0f);
  model.setAnimation(TavWString("A"));  // the current one again: rewound
  EXPECT_EQ(a->getCurrentFrame(), 0.0f);
}

TEST_F(ModelActorTest, OnlyAnAnimatedModelStepsItsAnimation) {
  GxActor3DModel model;
  GxAnim3DModel* a = model.addAnimation(TavWString("A"), TavWString("res"), 0);
  ASSERT_NE(a, nullptr);
  // A model animation has no frames to watch here, so its delay serves as the sign that a step
  // reached it.
  a->setDelay(1.0f);  // counted down by each step
  model.update(0.25f);
  EXPECT_EQ(a->getDelay(), 1.0f);
  model.setAnimated(false);  // the argument is not read
  EXPECT_TRUE(model.getAnimateFlag());
  model.update(0.25f);
  // Only the second update counts: 1.0 less 0.25 is 0.75. Had the update before setAnimated()
  // stepped it as well, 0.5 would be left.
  EXPECT_FLOAT_EQ(a->getDelay(), 0.75f);
}

TEST_F(ModelActorTest, ResetAndSetModelDropEverythingButKeepTheLayer) {
  GxLayer3D layer(false, false);
  GxActor3DModel model;
  model.setPlayback(true);
  addCharacter(model, "A", 1);
  addCharacter(model, "B", 2);
  model.addAnimBlend(new GxAnimBlend(TavWString("A"), TavWString("B"), TavWString("A")));
  // Modes 1 and 2 with a listed blend leave the switch pending, so there is a selected blend for
  // setModel() to drop.
  model.setAnimation(TavWString("B"));
  ASSERT_NE(model.getSelectedBlend(), nullptr);
  ASSERT_TRUE(layer.addActor(&model));
  // Playback was switched on above; without it no records would be made and the count would stay
  // 0.
  model.prepareRecording(4);
  ASSERT_EQ(model.getRecordCount(), 4u);

  Gx3DResource resource;
  // A new model makes the old animations, blend and records meaningless, so they are dropped,
  // while membership of the layer does not depend on the model and survives.
  EXPECT_TRUE(model.setModel(&resource, TavWString("cube"), true));
  EXPECT_EQ(model.getAnimations().count(), 0u);
  EXPECT_EQ(model.getCurrentAnim(), nullptr);
  EXPECT_EQ(model.getSelectedBlend(), nullptr);
  EXPECT_EQ(model.getRecordCount(), 0u);
  EXPECT_EQ(model.getLayer(), &layer);
  EXPECT_EQ(layer.getActors().count(), 1u);
  EXPECT_NE(model.getModelData(), nullptr);

  addCharacter(model, "A", 1);
  model.reset();
  EXPECT_EQ(model.getAnimations().count(), 0u);
  EXPECT_EQ(model.getLayer(), &layer);

  // Must exist before the failing call so that it catches the message.
  AssertCapture asserts;
  EXPECT_FALSE(model.setModel(nullptr, TavWString("cube"), false));
  EXPECT_TRUE(asserts.saw("GxActor3DModel::setModel(): NULL Gx3DResource passed"));
}

TEST_F(ModelActorTest, RecordsShareOneFloatStore) {
  GxActor3DModel model;
  model.prepareRecording(3);  // no playback: no records
  EXPECT_EQ(model.getRecordCount(), 0u);
  model.setPlayback(true);
  addCharacter(model, "A", 3);
  addCharacter(model, "B", 3);
  // Three slots of two animations need six floats in one block. Record i starts at float 2 * i,
  // that is 0, 2 and 4, so the records point into shared storage and do not own their frames.
  model.prepareRecording(3);
  ASSERT_EQ(model.getRecordCount(), 3u);
  const RecordActor3DModel* first = model.getRecord(0);
  for (uint32_t i = 0; i < 3; ++i) {
    const RecordActor3DModel* r = model.getRecord(i);
    ASSERT_EQ(r->frames.size(), 2u);
    EXPECT_EQ(r->frames.data(), first->frames.data() + 2 * i);
    EXPECT_TRUE(r->bytes.isEmpty());
    EXPECT_TRUE(r->matrix == TavMatrix3D());
  }
  model.prepareRecording(3);  // the same shape: kept
  // The same pointer shows that an equal slot and animation count keeps the existing records.
  EXPECT_EQ(model.getRecord(0), first);
  addCharacter(model, "C", 3);
  // Each record now needs three floats instead of two, so the old layout no longer fits.
  model.prepareRecording(3);  // another animation count: made again
  EXPECT_EQ(model.getRecord(2)->frames.size(), 3u);
  model.prepareRecording(0);
  EXPECT_EQ(model.getRecordCount(), 0u);
}

// Each case records a visible actor, then hides it and moves its animation to frame 9. A value
// named by the mask returns to the recorded one, and the others keep these later changes. The last
// mask names neither value checked, so the actor stays hidden at frame 9; -1 has every bit set and
// restores both.
TEST_F(ModelActorTest, AReplayedFrameRestoresWhatTheMaskSays) {
  struct Case {
    int32_t mask;
    bool visibleAfter;
    float frameAfter;
  } cases[] = {
      {-1, true, 0.0f},
      {GxActor3D::kReplayAnimFrames, false, 0.0f},
      {GxActor3D::kReplayVisibility, true, 9.0f},
      {GxActor3D::kReplayMatrix | GxActor3D::kReplayAnimTypes, false, 9.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    GxLayer3D layer(false, false);
    GxActor3DModel model;
    model.setPlayback(true);
    GxAnim3DModel* a = addCharacter(model, "A", 3);
    ASSERT_NE(a, nullptr);
    layer.addActor(&model);
    layer.initRecorder(4);
    layer.startRecording();
    layer.update(1.0f);
    layer.update(1.0f);
    // Changed after the recorded updates, so live and recorded values differ and a restore can be
    // seen.
    model.setVisible(false);
    a->setFrame(9.0f);
    model.setReplayMask(c.mask);
    layer.pauseReplay();
    layer.skipReplayToEnd();
    // A step of zero time lets the layer handle the chosen frame without moving the clock on.
    layer.update(0.0f);
    EXPECT_EQ(model.isVisible(), c.visibleAfter);
    EXPECT_EQ(a->getCurrentFrame(), c.frameAfter);
  }
}

TEST_F(ModelActorTest, SlotsWithoutRecordsAreIgnored) {
  GxActor3DModel model;
  model.setPlayback(true);
  // Two slots, so only 0 and 1 are valid; 5, -1 and 7 below must neither write nor restore
  // anything.
  model.prepareRecording(2);
  model.setVisible(false);
  model.recordFrame(5);
  model.recordFrame(-1);
  model.applyRecordedFrame(7);
  EXPECT_FALSE(model.isVisible());
  // Slot 1 now holds the hidden state, which the rest of the test tries to bring back.
  model.recordFrame(1);
  model.setVisible(true);
  model.setPlayback(false);  // no longer takes part
  model.applyRecordedFrame(1);
  EXPECT_TRUE(model.isVisible());
  // Switching playback off and on again keeps the records: slot 1 still hides the actor.
  model.setPlayback(true);
  model.applyRecordedFrame(1);
  EXPECT_FALSE(model.isVisible());
}

TEST_F(ModelActorTest, ShadowModesAboveTwoAreLoggedAndIgnored) {
  GxActor3DModel model;
  EXPECT_EQ(model.getShadowMode(), 0);
  // The highest mode accepted; a refused value leaves it in place instead of falling back to 0.
  model.setShadowMode(2);
  EXPECT_EQ(model.getShadowMode(), 2);
  LogCapture log;
  model.setShadowMode(3);
  EXPECT_EQ(model.getShadowMode(), 2);
  EXPECT_TRUE(log.contains("Invalid shadow type"));
  // The refusal is only logged, with no message box to stop the program.
  EXPECT_EQ(log.messageBoxes(), "");
}

TEST_F(ModelActorTest, TheBaseAnswersEmptyAndKeepsItsName) {
  GxActor3D actor;
  TavMatrix3D m;
  m[12] = 4.0f;
  actor.setMatrix(m);
  // The matrix still holds the 4 at index 12, so the comparison also proves that the base
  // overwrites its output argument with a default matrix and does not return what was set.
  actor.getMatrix(m);
  EXPECT_TRUE(m == TavMatrix3D());
  EXPECT_EQ(actor.getJointId("hand"), -1);
  EXPECT_FALSE(actor.attachToJointByName(&actor, "hand"));
  EXPECT_FALSE(actor.getJointPosMatrix(0, m));
  EXPECT_EQ(actor.getAnimation(TavWString("A")), nullptr);
  EXPECT_EQ(actor.getReplayMask(), -1);
  EXPECT_FALSE(actor.isPlayback());
  EXPECT_STREQ(actor.getName(), "");
  // The name is kept as UTF-8: the single character U+00E4 becomes the two bytes C3 A4.
  actor.setName(TavWString(u"Kr\u00e4he"));
  EXPECT_STREQ(actor.getName(), "Kr\xc3\xa4he");
}

// A plain TEST, so the fixture does not start the module. It also relies on the fixture's shutdown
// when other tests ran earlier in the same process.
TEST(ModelActorStartUpTest, AModelBeforeTheModuleStartsIsReported) {
  AssertCapture asserts;
  GxActor3DModel model;
  EXPECT_TRUE(asserts.saw("GxActor3DModel used without initialization"));
  // The assert does not leave the object unusable: it still answers with an empty name.
  EXPECT_TRUE(model.getCurrentAnimName().isEmptyString());
}

}  // namespace
