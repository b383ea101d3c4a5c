// The walking controller: its messages and the two passes, path following, the direction
// commands, and the checks on its actor and paths.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/actors/ActorBiped.h"
#include "engine/scene/actors/ActorScript.h"
#include "engine/scene/controllers/ControllerBiped.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace scene_test;

namespace {

// A biped with a main body at a ground position and its controller.
struct Rig {
  // The controller keeps a pointer to this actor, so a Rig must not be copied or moved. The actor
  // is declared before the controller and therefore outlives it.
  ActorBiped actor;
  PhysicsActor* body = makeBody();
  ControllerBiped controller;

  explicit Rig(const TavVector3D& position = TavVector3D()) {
    body->setPosition(position);
    actor.setMainPhysicsActor(actor.addPhysicsActor(body, TavWString("body")));
    controller.setActor(&actor);
  }
  // One scene frame: both controller passes, then the actor.
  void frame() {
    // The order matters. The first pass looks at arrival and posts messages, the second turns
    // messages into a pending state, updateState makes that state current, and the actor's update
    // clears the messages. Clearing any earlier would lose commands.
    controller.preUpdate(0.016f);
    controller.update(0.016f);
    actor.updateState(0.016f);
    actor.update(0.016f);
  }
  // The body arrives where the actor is heading.
  void arrive() {
    // Targets are flat: their y is the world's z. The body's height is left alone.
    const TavVector2D t = actor.getTarget();
    body->setPosition(TavVector3D(t.x, body->getPosition().y, t.y));
  }
  void addPath(const char* id, std::vector<TavVector3D> points, bool repeat) {
    // The path is handed to the actor's map and not deleted here. followPath later finds it there
    // by its id.
    ControlPath* path = new ControlPath();
    for (const TavVector3D& p : points) path->m_aPoints.add(p);
    path->m_bRepeat = repeat;
    actor.getControlGeometryMap().insert(path, TavWString(id));
  }
};

// Each row sets one of the two member pointers and leaves the other null, which decides how the
// command is called and what is checked: a point for turn, walk and run, a distance for the steps.
TEST(ControllerBiped, MessagesBecomeTargetDistanceAndState) {
  struct Case {
    uint32_t (ControllerBiped::*point)(const TavVector2D&);
    uint32_t (ControllerBiped::*distance)(float);
    int32_t state;
  } cases[] = {
      {&ControllerBiped::turnTo, nullptr, ActorBiped::kTurn},
      {&ControllerBiped::walkTo, nullptr, ActorBiped::kWalk},
      {&ControllerBiped::runTo, nullptr, ActorBiped::kRun},
      {nullptr, &ControllerBiped::stepBack, ActorBiped::kStepBack},
      {nullptr, &ControllerBiped::stepRight, ActorBiped::kStepRight},
      {nullptr, &ControllerBiped::stepLeft, ActorBiped::kStepLeft},
  };
  for (const Case& c : cases) {
    Rig rig;
    if (c.point) {
      // The return value is the place of the posted message in the actor's list, 0 for the first
      // one.
      EXPECT_EQ((rig.controller.*c.point)(TavVector2D(3, -4)), 0u);
      ASSERT_EQ(rig.actor.getMessages().size(), 1u);
      // Message types are numbered one above the states they lead to. Renumbering either set alone
      // breaks this.
      EXPECT_EQ(rig.actor.getMessages()[0].type, c.state + 1);
    } else {
      (rig.controller.*c.distance)(2.5f);
    }
    rig.controller.update(0.016f);
    EXPECT_EQ(rig.actor.getPendingState(), c.state);
    if (c.point) {
      EXPECT_FLOAT_EQ(rig.actor.getTarget().x, 3.0f);
      EXPECT_FLOAT_EQ(rig.actor.getTarget().y, -4.0f);
    } else {
      EXPECT_FLOAT_EQ(rig.actor.getStepRemaining(), 2.5f);
    }
    EXPECT_EQ(rig.actor.getMessages().size(), 1u);  // the pass reads, the actor's update clears
  }
}

// Messages are applied in the order they were posted, and each overwrites the state and target
// left by the one before. The later run wins whole, with no mix of a run state and the walk's
// point.
TEST(ControllerBiped, WalkThenRunInOneFrameRunsToTheSecondPoint) {
  Rig rig;
  rig.controller.walkTo(TavVector2D(10, 0));
  rig.controller.runTo(TavVector2D(0, 10));
  rig.frame();
  EXPECT_EQ(rig.actor.getState(), ActorBiped::kRun);
  EXPECT_FLOAT_EQ(rig.actor.getTarget().x, 0.0f);
  EXPECT_FLOAT_EQ(rig.actor.getTarget().y, 10.0f);
  EXPECT_EQ(rig.actor.getMessages().size(), 0u);
}

TEST(ControllerBiped, StopOnlyWhenMovingAndNothingPending) {
  Rig standing;
  standing.controller.stop();
  standing.frame();
  EXPECT_EQ(standing.actor.getState(), ActorBiped::kStand);  // no state yet is not standing
  standing.controller.stop();
  standing.controller.update(0.016f);
  // -1 means that no state is pending.
  EXPECT_EQ(standing.actor.getPendingState(), -1);  // standing: unchanged

  Rig walking;
  walking.controller.walkTo(TavVector2D(0, 50));
  walking.frame();
  // The run is requested on the actor itself, without a message. A stop arriving now must leave
  // this pending state in place.
  walking.actor.setState(ActorBiped::kRun);  // pending already
  walking.controller.stop();
  walking.controller.update(0.016f);
  EXPECT_EQ(walking.actor.getPendingState(), ActorBiped::kRun);
  // These two calls make the run current and clear the ignored stop message. With nothing pending
  // any more, the next stop takes effect.
  walking.actor.updateState(0.0f);
  walking.actor.update(0.0f);
  walking.controller.stop();
  walking.frame();
  EXPECT_EQ(walking.actor.getState(), ActorBiped::kStand);
}

TEST(ControllerBiped, ArrivalStopsWithoutAPath) {
  Rig rig;
  rig.controller.walkTo(TavVector2D(0, 20));
  rig.frame();
  EXPECT_TRUE(rig.controller.isBusy());
  EXPECT_FALSE(rig.controller.isDone());
  rig.arrive();
  // Being done is worked out from the body's position at the time of the call, so it is already
  // true before a frame has run.
  EXPECT_TRUE(rig.controller.isDone());
  rig.frame();  // the arrival pass posts stop, the message pass applies it
  EXPECT_EQ(rig.actor.getState(), ActorBiped::kStand);
  EXPECT_FALSE(rig.controller.isBusy());
}

// Starting from the current position makes point 0 the first target and leaves the body alone.
// Seven frames go through the three points twice and begin a third round, so the return from the
// last point to the first is seen two times.
TEST(ControllerBiped, RepeatingPathFromTheCurrentPositionNeverEnds) {
  Rig rig(TavVector3D(50, 0, 50));
  rig.addPath("loop", {TavVector3D(0, 0, 0), TavVector3D(10, 0, 0), TavVector3D(10, 0, 10)}, true);
  ASSERT_TRUE(rig.controller.followPath(TavWString("loop"), true));
  EXPECT_VEC3_NEAR(TavVector3D(50, 0, 50), rig.body->getPosition(), 0.0f);  // not moved
  std::vector<float> xs, zs;
  for (int i = 0; i < 7; ++i) {
    rig.frame();
    xs.push_back(rig.actor.getTarget().x);
    zs.push_back(rig.actor.getTarget().y);
    EXPECT_EQ(rig.actor.getState(), ActorBiped::kRun);
    EXPECT_FALSE(rig.controller.isDone());
    // Arriving after the checks lets the next frame's first pass see the target reached and move
    // on to the following point.
    rig.arrive();
  }
  EXPECT_EQ(xs, (std::vector<float>{0, 10, 10, 0, 10, 10, 0}));
  EXPECT_EQ(zs, (std::vector<float>{0, 0, 10, 0, 0, 10, 0}));
}

// Starting from the path's beginning puts the body on point 0, height included: y goes from 2 to
// 0. The first point to head for is then point 1.
TEST(ControllerBiped, PathFromItsStartPlacesTheBodyAndStopsAtTheEnd) {
  Rig rig(TavVector3D(50, 2, 50));
  rig.addPath("walk", {TavVector3D(1, 0, 1), TavVector3D(5, 0, 1), TavVector3D(5, 0, 9)}, false);
  ASSERT_TRUE(rig.controller.followPath(TavWString("walk"), false));
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 1), rig.body->getPosition(), 0.0f);
  // The previous state has to move as well; if it still held (50, 2, 50), the placement would look
  // like one step of movement.
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 1), rig.body->getPreviousState().position, 0.0f);
  EXPECT_EQ(rig.controller.getPathIndex(), 1);
  rig.frame();
  EXPECT_FLOAT_EQ(rig.actor.getTarget().x, 5.0f);
  EXPECT_FLOAT_EQ(rig.actor.getTarget().y, 1.0f);
  rig.arrive();
  rig.frame();
  EXPECT_FLOAT_EQ(rig.actor.getTarget().y, 9.0f);
  // Having the last point as the target is not enough to be done; the body has to reach it. The
  // path is let go only in the frame after that.
  EXPECT_FALSE(rig.controller.isDone());  // heading for the last point, not there yet
  rig.arrive();
  EXPECT_TRUE(rig.controller.isDone());
  rig.frame();
  EXPECT_EQ(rig.controller.getPath(), nullptr);
  EXPECT_EQ(rig.actor.getState(), ActorBiped::kStand);
}

// A direct command drops the path and resets the index, so that the path's next point cannot
// overwrite the command in a later frame.
TEST(ControllerBiped, AnyCommandEndsPathFollowing) {
  Rig rig;
  rig.addPath("loop", {TavVector3D(0, 0, 9), TavVector3D(9, 0, 9)}, true);
  rig.controller.followPath(TavWString("loop"), true);
  ASSERT_NE(rig.controller.getPath(), nullptr);
  rig.controller.stepLeft(1.0f);
  EXPECT_EQ(rig.controller.getPath(), nullptr);
  EXPECT_EQ(rig.controller.getPathIndex(), 0);
}

// A start from the path's beginning uses up the first point as the place to stand, so a single
// point leaves nothing to head for. It also needs a body to place, which is why the pair is
// refused without one although it has enough points.
TEST(ControllerBiped, PathsThatCannotBeFollowedAreRefused) {
  struct Case {
    const char* id;
    bool fromCurrent;
    bool withBody;
    const char* log;
  } cases[] = {
      {"nowhere", true, true, "[RV] ERROR: Unable to find requested control path"},
      {"spot", true, true, "[RV] ERROR: Unable to find requested control path"},  // a point, not a path
      {"empty", true, true, "has 0 points"},
      {"single", false, true, "has 1 points"},
      {"pair", false, false, "no main body"},
  };
  for (const Case& c : cases) {
    // A new capture for each row keeps an earlier row's message from satisfying this row's check.
    LogCapture log;
    ActorBiped actor;
    if (c.withBody) actor.setMainPhysicsActor(actor.addPhysicsActor(makeBody(), TavWString("body")));
    // Every row gets the same set of geometries; only the id, the start and the body differ, so
    // the refusal comes from those.
    actor.getControlGeometryMap().insert(new ControlPoint(), TavWString("spot"));
    actor.getControlGeometryMap().insert(new ControlPath(), TavWString("empty"));
    ControlPath* single = new ControlPath();
    single->m_aPoints.add(TavVector3D(1, 0, 1));
    actor.getControlGeometryMap().insert(single, TavWString("single"));
    ControlPath* pair = new ControlPath();
    pair->m_aPoints.add(TavVector3D(1, 0, 1));
    pair->m_aPoints.add(TavVector3D(2, 0, 2));
    actor.getControlGeometryMap().insert(pair, TavWString("pair"));
    ControllerBiped controller;
    controller.setActor(&actor);
    EXPECT_FALSE(controller.followPath(TavWString(c.id), c.fromCurrent)) << c.id;
    EXPECT_TRUE(log.contains(c.log)) << c.id;
    EXPECT_EQ(controller.getPath(), nullptr);
    EXPECT_EQ(actor.getMessages().size(), 0u);
  }
}

// The direction is brought to unit length before it is multiplied by 100 and added to the
// position: (0, 2) from x 3, z 4 gives (3, 104), not (3, 204). The body's height of 7 does not
// enter. A direction that is nearly zero has no usable heading, so nothing is posted.
TEST(ControllerBiped, DirectionCommandsAimAHundredUnitsAway) {
  struct Case {
    TavVector2D direction;
    bool posted;
    TavVector2D target;
  } cases[] = {
      {TavVector2D(0.00005f, 0), false, TavVector2D()},
      {TavVector2D(0, 2), true, TavVector2D(3, 104)},
      {TavVector2D(-3, 0), true, TavVector2D(-97, 4)},
  };
  for (const Case& c : cases) {
    for (bool run : {false, true}) {
      Rig rig(TavVector3D(3, 7, 4));
      const bool posted = run ? rig.controller.runInDirection(c.direction) : rig.controller.walkInDirection(c.direction);
      EXPECT_EQ(posted, c.posted);
      ASSERT_EQ(rig.actor.getMessages().size(), c.posted ? 1u : 0u);
      // Without a message there is nothing to index below.
      if (!c.posted) continue;
      const ControllerMessage& m = rig.actor.getMessages()[0];
      EXPECT_EQ(m.type, run ? ControllerBiped::kRun : ControllerBiped::kWalk);
      EXPECT_NEAR(m.getFloat(0), c.target.x, 1e-4f);
      EXPECT_NEAR(m.getFloat(1), c.target.y, 1e-4f);
    }
  }
}

// The argument is a point, not a direction. From (3, 4) the point (3, 5) gives the direction (0,
// 1), which is stretched to a hundred units, hence 104. The body's own position gives a zero
// direction and is refused.
TEST(ControllerBiped, TurnTowardsItsOwnPositionPostsNothing) {
  Rig rig(TavVector3D(3, 0, 4));
  EXPECT_FALSE(rig.controller.turnTowards(TavVector2D(3, 4)));
  EXPECT_EQ(rig.actor.getMessages().size(), 0u);
  EXPECT_TRUE(rig.controller.turnTowards(TavVector2D(3, 5)));
  ASSERT_EQ(rig.actor.getMessages().size(), 1u);
  EXPECT_NEAR(rig.actor.getMessages()[0].getFloat(1), 104.0f, 1e-4f);
}

// A refused actor leaves the controller with none, and every call made here has to cope with that:
// the command returns kNoMessage instead of a list position, and the passes do nothing. The base
// controller takes the same actor, so the restriction belongs to the walking one.
TEST(ControllerBiped, SteersOnlyABiped) {
  LogCapture log;
  ActorScript script;
  ControllerBiped controller;
  controller.setActor(&script);
  EXPECT_EQ(controller.getActor(), nullptr);
  EXPECT_TRUE(log.contains("needs an ActorBiped"));
  EXPECT_EQ(controller.walkTo(TavVector2D(1, 1)), ControllerBiped::kNoMessage);
  controller.preUpdate(0.016f);
  controller.update(0.016f);
  EXPECT_FALSE(controller.isDone());
  EXPECT_FALSE(controller.isBusy());
  EXPECT_EQ(script.getMessages().size(), 0u);

  ControllerBase base;
  base.setActor(&script);
  EXPECT_EQ(base.getActor(), &script);
  EXPECT_FALSE(base.getFlag());
}

// The flag is cleared in the call itself, before any pass has run. The user value is independent
// of it and survives.
TEST(ControllerBiped, StopClearsTheUserFlag) {
  Rig rig;
  rig.controller.setUserFlag(true);
  rig.controller.setUserValue(7);
  rig.controller.stop();
  EXPECT_FALSE(rig.controller.getUserFlag());
  EXPECT_EQ(rig.controller.getUserValue(), 7);
}

}  // namespace
