// The walking actor: facing and ground velocity by movement state, falling kept and rising cut,
// arrival thresholds, step distances measured along the step, locks while idle.
#include <gtest/gtest.h>

#include "engine/scene/actors/ActorBiped.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace scene_test;

namespace {

// A biped whose main body stands at a ground position, facing +z.
struct Biped {
  ActorBiped actor;
  PhysicsActor* body = makeBody();
  ScenePhysicsActor* holder = nullptr;

  explicit Biped(const TavVector3D& position = TavVector3D()) {
    body->setPosition(position);
    holder = actor.addPhysicsActor(body, TavWString("body"));
    actor.setMainPhysicsActor(holder);
  }
  void enter(int state) {
    actor.setState(state);
    actor.updateState(0.016f);
  }
};

TEST(ActorBiped, Defaults) {
  ActorBiped actor;
  EXPECT_EQ(actor.getClassID(), hashString("ActorBiped"));
  EXPECT_STREQ(actor.getClassName(), "ActorBiped");
  EXPECT_EQ(actor.getRunSpeed(), 6.7f);
  EXPECT_EQ(actor.getWalkSpeed(), 2.6f);
  EXPECT_EQ(actor.getBackSpeed(), 0.0f);
  EXPECT_EQ(actor.getSideSpeed(), 0.0f);
}

TEST(ActorBiped, WalkingFacesTheTargetAndKeepsFallingOnly) {
  struct Case {
    float verticalSpeed;  // of the body before the frame
    float kept;
  } cases[] = {{0.0f, 0.0f}, {-3.0f, -3.0f}, {3.0f, 0.0f}};
  for (const Case& c : cases) {
    Biped b;
    b.actor.setTarget(TavVector2D(10, 0));
    b.body->setVelocity(TavVector3D(0, c.verticalSpeed, 0));
    b.enter(ActorBiped::kWalk);
    EXPECT_VEC3_NEAR(TavVector3D(2.6f, c.kept, 0), b.body->getVelocity(), 1e-5f);
    EXPECT_NEAR(b.holder->getXZAngle(), kPi / 2, 1e-5f);
    EXPECT_VEC3_NEAR(TavVector3D(1, 0, 0), b.actor.getForward(), 1e-5f);
    EXPECT_VEC3_NEAR(TavVector3D(0, 0, -1), b.actor.getRight(), 1e-5f);  // +x turned with it
    EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), b.actor.getUp(), 1e-5f);
  }
}

TEST(ActorBiped, GroundVelocityByState) {
  struct Case {
    int state;
    TavVector3D velocity;  // the body faces +z; its right axis is +x
  } cases[] = {
      {ActorBiped::kStand, TavVector3D(0, 0, 0)},
      {ActorBiped::kTurn, TavVector3D(5, 0, 5)},  // left as it was
      {ActorBiped::kRun, TavVector3D(0, 0, 6.7f)},
      {ActorBiped::kStepBack, TavVector3D(0, 0, 0)},  // back speed 0: no move of its own
      {ActorBiped::kStepRight, TavVector3D(1.5f, 0, 0)},
      {ActorBiped::kStepLeft, TavVector3D(-1.5f, 0, 0)},
      {7, TavVector3D(5, 0, 5)},
  };
  for (const Case& c : cases) {
    Biped b;
    b.actor.setTarget(TavVector2D(0, 10));
    b.actor.setSideSpeed(1.5f);
    b.body->setVelocity(TavVector3D(5, 0, 5));
    b.body->setAngularVelocity(TavVector3D(0, 2, 0));
    b.enter(c.state);
    SCOPED_TRACE(c.state);
    EXPECT_VEC3_NEAR(c.velocity, b.body->getVelocity(), 1e-5f);
    if (c.state == ActorBiped::kStand) {
      EXPECT_EQ(b.body->getAngularVelocity(), TavVector3D());
    }
    EXPECT_EQ(b.actor.isMoving(), c.state >= 1 && c.state <= 6) << c.state;
  }
}

TEST(ActorBiped, ArrivalThresholds) {
  struct Case {
    int state;
    float runSpeed;
    float distance;  // from the target, or the step left
    bool reached;
  } cases[] = {
      {ActorBiped::kRun, 6.7f, 0.2f, true},   // 6.7 / 30 is below 0.5
      {ActorBiped::kRun, 6.7f, 0.6f, false},
      {ActorBiped::kRun, 30.0f, 0.9f, true},  // 30 / 30 = 1
      {ActorBiped::kRun, 30.0f, 1.1f, false},
      {ActorBiped::kWalk, 6.7f, 0.5f, true},
      {ActorBiped::kWalk, 6.7f, 0.51f, false},
      {ActorBiped::kStepRight, 6.7f, 0.4f, true},
      {ActorBiped::kStepBack, 6.7f, 0.7f, false},
      {ActorBiped::kStand, 6.7f, 50.0f, true},
      {ActorBiped::kTurn, 6.7f, 50.0f, true},
      {9, 6.7f, 50.0f, true},
  };
  for (const Case& c : cases) {
    Biped b(TavVector3D(3, 0, 4));
    b.actor.setRunSpeed(c.runSpeed);
    b.actor.setStepDistance(c.distance);
    b.actor.setTarget(TavVector2D(3, 4 + c.distance));
    b.actor.setState(c.state);
    // The state applies without moving the body: hasReachedTarget sees the distance as set.
    b.actor.ActorBase::updateState(0.0f);
    EXPECT_EQ(b.actor.hasReachedTarget(), c.reached) << c.state << " " << c.runSpeed << " " << c.distance;
  }
}

TEST(ActorBiped, StepDistanceIsMeasuredAlongTheStep) {
  struct Case {
    int state;
    TavVector3D move;  // of the body between two updates; it faces +z, its right axis is +x
    float remaining;
  } cases[] = {
      {ActorBiped::kStepRight, TavVector3D(0.5f, 0, 0), 1.5f},
      {ActorBiped::kStepRight, TavVector3D(-0.5f, 0, 0), 2.5f},
      {ActorBiped::kStepLeft, TavVector3D(-0.5f, 0, 0), 1.5f},
      {ActorBiped::kStepRight, TavVector3D(0.5f, 0, 3), 1.5f},  // pushed forward: only the side part counts
      {ActorBiped::kStepBack, TavVector3D(0, 0, -0.5f), 1.5f},
      {ActorBiped::kStepBack, TavVector3D(0.5f, 7, 0), 2.0f},
  };
  for (const Case& c : cases) {
    Biped b(TavVector3D(1, 0, 1));
    b.enter(ActorBiped::kStand);  // the last ground position is now the body's
    b.actor.setStepDistance(2.0f);
    b.enter(c.state);
    EXPECT_NEAR(b.actor.getStepRemaining(), 2.0f, 1e-6f);
    b.body->setPosition(b.body->getPosition() + c.move);
    b.actor.updateState(0.016f);
    EXPECT_NEAR(b.actor.getStepRemaining(), c.remaining, 1e-5f) << c.state;
  }
}

TEST(ActorBiped, LocksFollowTheMovementWhenAsked) {
  Biped b;
  b.enter(ActorBiped::kStand);
  EXPECT_FALSE(b.body->isPositionLocked());  // off by default
  b.actor.setLockWhenIdle(true);
  b.actor.updateState(0.016f);
  EXPECT_TRUE(b.body->isPositionLocked());
  EXPECT_TRUE(b.body->isOrientationLocked());
  b.enter(ActorBiped::kTurn);
  EXPECT_FALSE(b.body->isPositionLocked());
  EXPECT_FALSE(b.body->isOrientationLocked());
}

TEST(ActorBiped, LocksThatDoNotChangeKeepTheContacts) {
  physics_test::WorldHolder world;
  PhysicsActor ground;
  physics_test::place(ground, physics_test::makePlane(TavVector3D(), TavVector3D(0, 1, 0)), TavVector3D());
  ground.setLocks(true, true);
  world->addActor(&ground);
  Biped b(TavVector3D(0, 0.45f, 0));  // the sphere of radius 0.5 sinks into the ground a little
  world->addActor(b.body);
  b.actor.setLockWhenIdle(true);
  auto contactsNow = [&] {
    uint32_t n = 0;
    const PhysicsManager::ArbiterMap& arbiters = world->getArbiters();
    for (auto* a = arbiters.begin(); a != arbiters.end(); a = arbiters.next(a)) n += a->value.getConstraints().size();
    return n;
  };
  b.enter(ActorBiped::kTurn);
  world->step(1.0f / 60.0f, true);
  const uint32_t contacts = contactsNow();
  ASSERT_GT(contacts, 0u);
  for (int frame = 0; frame < 3; ++frame) {
    b.actor.updateState(0.016f);  // still moving: the locks stay off
    EXPECT_EQ(contactsNow(), contacts) << frame;
  }
  b.enter(ActorBiped::kStand);  // a change: the body's contacts go
  EXPECT_EQ(contactsNow(), 0u);
}

TEST(ActorBiped, StaysUprightUnlessToldOtherwise) {
  for (bool upright : {true, false}) {
    Biped b;
    b.actor.setForceUpright(upright);
    TavQuaternion tipped = yaw(1.0f);
    tipped.rotateAxisAngle(0.6f, TavVector3D(0, 0, 1));
    b.body->setOrientation(tipped);
    b.enter(ActorBiped::kStand);
    const TavVector3D up = b.body->getOrientation().rotate(TavVector3D(0, 1, 0));
    EXPECT_EQ(std::fabs(up.y - 1.0f) < 1e-5f, upright);
    EXPECT_NEAR(b.holder->getXZAngle(), 1.0f, 1e-5f);
  }
}

TEST(ActorBiped, WithoutAMainBodyOnlyTheStateChanges) {
  ActorBiped actor;
  actor.setState(ActorBiped::kWalk);
  for (int frame = 0; frame < 2; ++frame) {
    LogCapture log;
    actor.updateState(0.016f);
    EXPECT_EQ(occurrences(log.debugger(), "[RV] WARNING: Actor Character lacks a main physics actor!"), 1);
  }
  EXPECT_EQ(actor.getState(), ActorBiped::kWalk);
  LogCapture log;
  EXPECT_EQ(actor.getForward(), TavVector3D(0, 0, 1));
  EXPECT_EQ(actor.getRight(), TavVector3D(1, 0, 0));
  EXPECT_EQ(actor.getUp(), TavVector3D(0, 1, 0));
  EXPECT_EQ(occurrences(log.debugger(), "lacks a main physics actor"), 3);
}

TEST(ActorBiped, TurnsAtItsBodysTurnRate) {
  Biped b;
  b.holder->setTurnRate(3.0f);
  b.actor.setTarget(TavVector2D(10, 0));  // a quarter turn to the right
  b.enter(ActorBiped::kTurn);
  EXPECT_TRUE(b.actor.isMoving());
  // The forward axis is the one being turned to; the body gets there frame by frame.
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 0), b.actor.getForward(), 1e-5f);
  int frames = 0;
  while (b.holder->isTurning() && frames < 100) {
    b.actor.update(0.016f);
    b.actor.updateState(0.016f);
    ++frames;
  }
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 17);
  EXPECT_NEAR(b.holder->getXZAngle(), kPi / 2, 1e-4f);
}

}  // namespace
