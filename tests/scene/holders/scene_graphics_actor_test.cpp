// The graphics holder: the owned model and its replacement, joint and body attachment, matrices,
// animations, and the neutral answers of a holder without a model.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/scene/holders/SceneGraphicsActor.h"
#include "tests/scene/SceneModels.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace scene_test;

namespace {

// The layer belongs to the fixture and so outlives the holders and models made inside a test. That
// matters because a model that is deleted still has to leave the layer's list.
class SceneGraphicsActorTest : public ::testing::Test {
protected:
  ModelModule module;
  GxLayer3D layer{false, false};

  // A model listed in the test's layer.
  template <class M>
  M* inLayer(M* model) {
    layer.addActor(model);
    return model;
  }
};

TEST_F(SceneGraphicsActorTest, WithoutAModelEveryOperationLogsAndAnswersNeutrally) {
  // Some neutral answers are not zero: progress is 1, as if the animation had run through, while
  // the finished question still answers false. Calls without a result return true here because
  // only their log line can be checked.
  SceneGraphicsActor holder;
  const TavWString walk("walk");
  TavMatrix3D out;
  TavList<GxAnim::TriggeredEvent> events;
  struct Case {
    const char* name;  // null: logs nothing
    std::function<bool()> neutral;
  } cases[] = {
      {"isVisible", [&] { return !holder.isVisible(); }},
      {"setVisible", [&] { holder.setVisible(true); return true; }},
      {"setMatrix", [&] { holder.setMatrix(TavMatrix3D()); return true; }},
      {"getMatrix", [&] { return holder.getMatrix() == TavMatrix3D(); }},
      {"getJointId", [&] { return holder.getJointId(walk) == -1; }},
      {"getJointPosMatrix", [&] { return !holder.getJointPosMatrix(0, out); }},
      {"getJointNormalMatrix", [&] { return !holder.getJointNormalMatrix(0, out); }},
      {"startAnimation", [&] { holder.startAnimation(walk, false); return true; }},
      {"getCurrentAnimationName", [&] { return holder.getCurrentAnimationName().length() == 0; }},
      {"setAnimationFrame", [&] { holder.setAnimationFrame(3.0f); return true; }},
      {"getAnimationFrame", [&] { return holder.getAnimationFrame() == 0.0f; }},
      {"isCurrentAnimationFinished", [&] { return !holder.isCurrentAnimationFinished(); }},
      {"getCurrentAnimationProgress", [&] { return holder.getCurrentAnimationProgress() == 1.0f; }},
      {"pauseAnimation", [&] { holder.pauseAnimation(true); return true; }},
      {"getCurrentAnimEvent", [&] { return holder.getCurrentAnimEvent(walk) == nullptr; }},
      {"getTriggeredEvents", [&] { return !holder.getTriggeredEvents(events, 1) && events.count() == 0; }},
      {"randomizeAnimationFrame", [&] { holder.randomizeAnimationFrame(); return true; }},
      {nullptr, [&] { return holder.getAnimationFrameCount() == 0.0f && holder.getModel() == nullptr; }},
      {nullptr, [&] { return !holder.isAttached() && !holder.attachToJoint(nullptr, 0); }},
  };
  for (const Case& c : cases) {
    // Each operation is called twice, since the message must come on every call and not only on
    // the first.
    for (int call = 0; call < 2; ++call) {
      // Made anew for each call, so the count of one below refers to that call alone.
      LogCapture log;
      EXPECT_TRUE(c.neutral()) << (c.name ? c.name : "(silent)");
      const std::string text = log.debugger();
      if (c.name) {
        const std::string line = std::string("[RV] Call to ") + c.name + " on an invalid SceneGraphicsActor";
        EXPECT_EQ(occurrences(text, line), 1) << c.name << ": " << text;
        // The message carries the path of the holder's source file, so moving that file changes
        // the expected text.
        EXPECT_NE(text.find("engine/scene/holders/SceneGraphicsActor.cpp("), std::string::npos);
      } else {
        EXPECT_EQ(text, "");
      }
    }
  }
}

// What was asked of the holder belongs to the holder and not to the model: hidden before there was
// a model, it hides each model it receives. The body link also stays through a replacement and
// through the removal of the model.
TEST_F(SceneGraphicsActorTest, ANewModelKeepsTheBodyAndTheVisibilityAskedFor) {
  SceneGraphicsActor holder;
  PhysicsActor* body = makeBody();
  LogCapture log;
  holder.setVisible(false);  // before any model: kept for the model to come
  ASSERT_TRUE(holder.attachToPhysics(body));
  EXPECT_FALSE(holder.attachToPhysics(body));  // attached already

  // The counter is static and keeps its value between tests, so only the difference from here on
  // means anything.
  const int destroyed = PlacedModel::s_destroyed;
  PlacedModel* first = inLayer(new PlacedModel());
  EXPECT_TRUE(first->isVisible());
  // Switched off beforehand so that the holder can be seen to switch it on.
  first->setAnimateFlag(false);
  holder.setModel(first);
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(first->getAnimateFlag());
  // Without this exception the holder would delete the model it is about to keep.
  holder.setModel(first);  // the held one: nothing happens
  EXPECT_EQ(PlacedModel::s_destroyed, destroyed);

  PlacedModel* second = inLayer(new PlacedModel());
  holder.setModel(second);
  EXPECT_EQ(PlacedModel::s_destroyed, destroyed + 1);
  EXPECT_EQ(layer.getActors().count(), 1u);  // the deleted model left the layer
  EXPECT_EQ(holder.getPhysicsActor(), body);
  EXPECT_FALSE(second->isVisible());

  holder.setModel(nullptr);  // deletes the model; the body stays
  EXPECT_EQ(PlacedModel::s_destroyed, destroyed + 2);
  EXPECT_EQ(holder.getModel(), nullptr);
  EXPECT_TRUE(holder.isAttached());
  EXPECT_EQ(holder.getPhysicsActor(), body);
  // The link to the body is released before the body is deleted. The holder deletes its model but
  // not the body, which stays with the test.
  holder.detach();
  EXPECT_FALSE(holder.isAttached());
  delete body;
}

// Attaching needs three things: a model in the holder, a joint that exists on the parent, and a
// holder that is still free. The first refusals each lack one of them and must leave the holder
// unattached, so that the valid attempt can still succeed.
TEST_F(SceneGraphicsActorTest, JointAttachment) {
  PlacedModel* parent = inLayer(new PlacedModel());
  parent->setJoint(2, TavMatrix3D());
  SceneGraphicsActor holder;
  EXPECT_FALSE(holder.attachToJoint(parent, 2));  // no model yet
  holder.setModel(inLayer(new PlacedModel()));
  EXPECT_FALSE(holder.attachToJoint(parent, 7));  // the parent has no joint 7
  EXPECT_FALSE(holder.isAttached());
  ASSERT_TRUE(holder.attachToJoint(parent, 2));
  EXPECT_EQ(holder.getParentModel(), parent);
  // One link at a time: once on a joint, the holder refuses the same joint as well as a body.
  EXPECT_FALSE(holder.attachToJoint(parent, 2));
  EXPECT_FALSE(holder.attachToPhysics(nullptr));

  // A replacement model goes onto the same joint.
  holder.setModel(inLayer(new PlacedModel()));
  EXPECT_EQ(holder.getParentModel(), parent);
  EXPECT_EQ(holder.getJoint(), 2);

  // Off the joint: the model is back in its own layer.
  GxActor3DModel* model = holder.getModel();
  // The model is taken out of the list but keeps the layer as its own. Finding it in the list
  // afterwards shows that detach put it back.
  layer.removeActor(model);
  model->setLayer(&layer);
  holder.detach();
  EXPECT_FALSE(holder.isAttached());
  EXPECT_EQ(holder.getJoint(), 0);
  EXPECT_NE(layer.getActors().find(model), layer.getActors().end());
  // Safe to delete only after the detach; the holder lives on to the end of the test and would
  // otherwise still refer to this parent.
  delete parent;
}

TEST_F(SceneGraphicsActorTest, AHolderFollowingABodyRefusesAJoint) {
  PlacedModel* parent = inLayer(new PlacedModel());
  // The joint exists, so the refusal can come only from the body link.
  parent->setJoint(0, TavMatrix3D());
  PhysicsActor* body = makeBody();
  SceneGraphicsActor holder;
  holder.setModel(inLayer(new PlacedModel()));
  holder.attachToPhysics(body);
  // A refused joint leaves the body link as it was. Moving from a body to a joint takes a detach
  // in between.
  EXPECT_FALSE(holder.attachToJoint(parent, 0));
  EXPECT_EQ(holder.getPhysicsActor(), body);
  EXPECT_EQ(holder.getParentModel(), nullptr);
  delete parent;
  delete body;
}

TEST_F(SceneGraphicsActorTest, MatricesAndJointPositions) {
  PlacedModel* model = inLayer(new PlacedModel());
  TavMatrix3D joint;
  joint.translate(TavVector3D(1, 2, 3));
  // The rotation is there to show that the joint's position is read from the translation alone.
  joint.rotate(1.0f, TavVector3D(0, 1, 0));
  model->setJoint(4, joint);
  SceneGraphicsActor holder;
  holder.setModel(model);
  TavMatrix3D m;
  m.translate(TavVector3D(5, 0, 0));
  holder.setMatrix(m);
  EXPECT_EQ(holder.getMatrix(), m);
  EXPECT_EQ(holder.getJointId(TavWString("joint4")), 4);
  EXPECT_EQ(holder.getJointId(TavWString("joint5")), -1);
  EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), holder.getJointPosition(4), 1e-6f);
  LogCapture log;
  // A joint that does not exist gives the zero vector, which is also a valid position; only the
  // log line tells the two apart.
  EXPECT_EQ(holder.getJointPosition(5), TavVector3D());
  EXPECT_TRUE(log.contains("[RV] Joint doesn't exist 5"));
}

TEST_F(SceneGraphicsActorTest, StartAnimationMakesItCurrentForwardsOrBackwardsFromTheStart) {
  PlacedModel* model = inLayer(new PlacedModel());
  FramedAnim* idle = model->addFramedAnimation("idle", 10);
  FramedAnim* walk = model->addFramedAnimation("walk", 20);
  SceneGraphicsActor holder;
  holder.setModel(model);
  // The animation added first is current without having been started.
  EXPECT_TRUE(holder.getCurrentAnimationName() == TavWString("idle"));
  // Left in the middle and paused, so that starting it has to undo both: it must run again, and
  // from frame 0.
  walk->setFrame(12);
  walk->setPaused(true);
  holder.startAnimation(TavWString("walk"), false);
  EXPECT_TRUE(holder.getCurrentAnimationName() == TavWString("walk"));
  EXPECT_FALSE(walk->isPaused());
  EXPECT_FALSE(walk->isReversed());
  EXPECT_EQ(holder.getAnimationFrame(), 0.0f);
  EXPECT_EQ(holder.getAnimationFrameCount(), 20.0f);

  holder.startAnimation(TavWString("idle"), true);
  EXPECT_TRUE(idle->isReversed());
  holder.pauseAnimation(true);
  EXPECT_TRUE(idle->isPaused());

  // A name the model does not know leaves the current animation playing.
  LogCapture log;
  holder.startAnimation(TavWString("swim"), false);
  EXPECT_TRUE(holder.getCurrentAnimationName() == TavWString("idle"));
  // A model that has animations keeps quiet about an unknown name. The missing name is logged only
  // when the model has none at all, as the next test shows.
  EXPECT_EQ(log.debugger(), "");
}

TEST_F(SceneGraphicsActorTest, AModelWithoutAnimationsLogsTheMissingName) {
  SceneGraphicsActor holder;
  holder.setModel(inLayer(new PlacedModel()));
  LogCapture log;
  holder.startAnimation(TavWString("swim"), false);
  EXPECT_TRUE(log.contains("[RV] Failed to find animation swim"));
  // A model without a current animation answers as a holder without a model does: progress 1,
  // frame 0, not finished.
  EXPECT_EQ(holder.getCurrentAnimationProgress(), 1.0f);
  EXPECT_EQ(holder.getAnimationFrame(), 0.0f);
  EXPECT_FALSE(holder.isCurrentAnimationFinished());
}

// Switching carries the frame over, where starting would go back to 0. Both animations have 20
// frames, so frame 7 exists in each.
TEST_F(SceneGraphicsActorTest, SwitchAnimationContinuesAtTheFrameReached) {
  PlacedModel* model = inLayer(new PlacedModel());
  model->addFramedAnimation("walk", 20);
  FramedAnim* run = model->addFramedAnimation("run", 20);
  SceneGraphicsActor holder;
  holder.setModel(model);
  holder.setAnimationFrame(7);
  holder.switchAnimation(TavWString("run"));
  EXPECT_TRUE(holder.getCurrentAnimationName() == TavWString("run"));
  EXPECT_EQ(run->getFrame(), 7.0f);
}

// Progress is (frame - min) / (max - min): frame 4 in 2..6 gives 2 / 4 = 0.5. When the range is
// empty this would divide by zero, so the answer is 1, and a single-frame animation gives 1
// whatever its range says.
TEST_F(SceneGraphicsActorTest, ProgressThroughTheFrameRange) {
  struct Case {
    float frames, minFrame, maxFrame, frame, progress;
  } cases[] = {
      {11, 0, 10, 0, 0.0f},
      {11, 0, 10, 5, 0.5f},
      {11, 0, 10, 10, 1.0f},
      {11, 2, 6, 4, 0.5f},
      {11, 4, 4, 4, 1.0f},  // an empty range
      {1, 0, 10, 0, 1.0f},  // one frame: nothing to progress through
  };
  for (const Case& c : cases) {
    PlacedModel* model = inLayer(new PlacedModel());
    FramedAnim* anim = model->addFramedAnimation("a", c.frames);
    anim->setMinFrame(c.minFrame);
    anim->setMaxFrame(c.maxFrame);
    // The holder dies at the end of each round and takes its model with it, so the layer is empty
    // again for the next row.
    SceneGraphicsActor holder;
    holder.setModel(model);
    holder.setAnimationFrame(c.frame);
    EXPECT_NEAR(holder.getCurrentAnimationProgress(), c.progress, 1e-6f) << c.minFrame << ".." << c.maxFrame;
  }
}

TEST_F(SceneGraphicsActorTest, RandomFramesLieBetweenTheFirstAndTheLast) {
  // The generator is shared by the whole program; a fixed seed makes the draws the same on every
  // run.
  TavRandom::getInstance().seed(7);
  struct Case {
    float frames, lowest, highest;
  } cases[] = {{1, 0, 0}, {10, 0, 9}, {0, 0, 0}};
  // The highest frame is the count less one, so 10 frames give 0..9. A count of 0 must give 0 and
  // not -1.
  for (const Case& c : cases) {
    PlacedModel* model = inLayer(new PlacedModel());
    model->addFramedAnimation("a", c.frames);
    SceneGraphicsActor holder;
    holder.setModel(model);
    // Both start outside the possible frames, so the first draw replaces them.
    float seenLow = 1e9f, seenHigh = -1e9f;
    for (int i = 0; i < 400; ++i) {
      holder.randomizeAnimationFrame();
      const float f = holder.getAnimationFrame();
      EXPECT_GE(f, c.lowest);
      EXPECT_LE(f, c.highest);
      seenLow = std::min(seenLow, f);
      seenHigh = std::max(seenHigh, f);
    }
    // Over 400 draws the smallest must fall below 0.5 and the largest above 8.5 in the ten-frame
    // row, which a generator stuck on one value would not manage. Where only frame 0 is possible,
    // both checks hold by themselves.
    EXPECT_LT(seenLow, c.lowest + 0.5f);  // the draws spread over the range
    EXPECT_GT(seenHigh, c.highest - 0.5f);
  }
}

TEST_F(SceneGraphicsActorTest, EventsOfTheCurrentAnimation) {
  PlacedModel* model = inLayer(new PlacedModel());
  FramedAnim* anim = model->addFramedAnimation("swing", 30);
  GxAnimEvent* hit = new GxAnimEvent();
  hit->setFrames("5");
  anim->addEvent(TavWString("hit"), hit);
  SceneGraphicsActor holder;
  holder.setModel(model);
  // The lookup returns the very object that was added, not a copy, and null for a name without an
  // event.
  EXPECT_EQ(holder.getCurrentAnimEvent(TavWString("hit")), hit);
  EXPECT_EQ(holder.getCurrentAnimEvent(TavWString("miss")), nullptr);
  TavList<GxAnim::TriggeredEvent> events;
  // Nothing has been played yet, so no event frame has been crossed and the list stays empty.
  EXPECT_FALSE(holder.getTriggeredEvents(events, 0xFF));
  anim->update(6.0f / 30.0f);  // frames 0 to 6 cross frame 5
  EXPECT_TRUE(holder.getTriggeredEvents(events, 0xFF));
  ASSERT_EQ(events.count(), 1u);
  EXPECT_EQ(events.begin()->value.event, hit);
}

// Uses the platform's own model class instead of the test model, to show that the holder's rules
// also hold there.
TEST_F(SceneGraphicsActorTest, ThePlatformModelInARealLayer) {
  GxActor3DModel* model = inLayer(new GxActor3DModel());
  model->addAnimation(TavWString("idle"), TavWString("idle"), GxAnim3DModel::kTypeCharacter);
  {
    SceneGraphicsActor holder;
    holder.setModel(model);
    holder.setAnimated(false);
    EXPECT_TRUE(model->getAnimateFlag());  // the model's flag only ever goes on
    // The holder remembers its own setting, which can differ from the model's flag.
    EXPECT_FALSE(holder.isAnimated());
    holder.setVisible(false);
    EXPECT_FALSE(holder.isVisible());
    holder.startAnimation(TavWString("idle"), false);
    EXPECT_TRUE(holder.getCurrentAnimationName() == TavWString("idle"));
    EXPECT_EQ(holder.getMatrix(), TavMatrix3D());
    EXPECT_EQ(layer.getActors().count(), 1u);
  }
  // The model pointer is dead from here on; only the layer may still be asked.
  EXPECT_EQ(layer.getActors().count(), 0u);  // the holder's end deleted the model
}

}  // namespace
