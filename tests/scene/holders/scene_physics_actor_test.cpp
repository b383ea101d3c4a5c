// The physics holder: forwarding with its neutral answers, smooth turning, headings, joint
// attachment kept across a body change, and the entered, ongoing and left lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/holders/GroundHeading.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace scene_test;

namespace {

// Each row performs one operation on a holder that has no body and reports whether the answer was
// neutral. Values are read back through getTargetOrientation and isAttached, which the rows
// without a name show to be silent, so the reading adds no log line of its own.
TEST(ScenePhysicsActor, WithoutABodyEveryOperationLogsAndAnswersNeutrally) {
  ScenePhysicsActor holder;
  const TavVector3D zero;
  const TavQuaternion identity;
  struct Case {
    const char* name;  // the operation's name in the log line, or null when it logs nothing
    // Performs the operation and returns whether its answer was neutral. Operations with nothing
    // to read back simply return true, so for them the log check below is the real test.
    std::function<bool()> neutral;
  } cases[] = {
      {"attachTo", [&] { return !holder.attachTo(nullptr, 1, TavVector3D(1, 0, 0)); }},
      {"detach", [&] { holder.detach(); return !holder.isAttached(); }},
      {"setPosition", [&] { holder.setPosition(TavVector3D(1, 2, 3)); return true; }},
      {"getPosition", [&] { return holder.getPosition() == zero; }},
      {"getPreviousPosition", [&] { return holder.getPreviousPosition() == zero; }},
      {"getProjectedPosition", [&] { return holder.getProjectedPosition(1.0f) == zero; }},
      {"getDrawablePosition", [&] { return holder.getDrawablePosition() == zero; }},
      {"setVelocity", [&] { holder.setVelocity(TavVector3D(1, 0, 0)); return true; }},
      {"getVelocity", [&] { return holder.getVelocity() == zero; }},
      {"getPreviousVelocity", [&] { return holder.getPreviousVelocity() == zero; }},
      {"setAngularVelocity", [&] { holder.setAngularVelocity(TavVector3D(1, 0, 0)); return true; }},
      {"getAngularVelocity", [&] { return holder.getAngularVelocity() == zero; }},
      {"setOrientation", [&] { holder.setOrientation(yaw(1.0f), false); return holder.getTargetOrientation() == identity; }},
      {"getOrientation", [&] { return holder.getOrientation() == identity; }},
      {"getPreviousOrientation", [&] { return holder.getPreviousOrientation() == identity; }},
      {"orient", [&] { holder.orient(TavVector2D(1, 0)); return holder.getTargetOrientation() == identity; }},
      {"setXZAngle", [&] { holder.setXZAngle(1.0f); return holder.getTargetOrientation() == identity; }},
      {"getXZAngle", [&] { return holder.getXZAngle() == 0.0f; }},
      {"turn", [&] { holder.turn(1.0f); return holder.getTargetOrientation() == identity; }},
      {"forceUpright", [&] { holder.forceUpright(); return true; }},
      {"addForce", [&] { holder.addForce(Force{TavVector3D(1, 0, 0), zero}); return true; }},
      {"getForceSum", [&] { return holder.getForceSum() == zero; }},
      {"clearUserForces", [&] { holder.clearUserForces(); return true; }},
      {"getMass", [&] { return holder.getMass() == 0.0f; }},
      {"getCollisions", [&] { return holder.getCollisions() == nullptr; }},
      {"hasCollided", [&] { return !holder.hasCollided(); }},
      {nullptr, [&] { return holder.getPhysicsActor() == nullptr; }},
      {nullptr, [&] { holder.setEnabled(false); holder.setPositionLock(true); return true; }},
      {nullptr, [&] { holder.setCollisionCheck(false); holder.setCollisionResponse(false); return true; }},
      {nullptr, [&] { return holder.getTargetOrientation() == identity && !holder.isAttached(); }},
      {nullptr, [&] { return !holder.getEnteredActor(0) && !holder.getOngoingActor(0) && !holder.getLeftActor(0); }},
      {nullptr, [&] { holder.updateOrientationBlend(0.016f); return true; }},
  };
  for (const Case& c : cases) {
    // Every operation runs twice on the same holder, so the message has to appear on each call and
    // not just on the first one.
    for (int call = 0; call < 2; ++call) {
      // A fresh capture for each call keeps the count below to this one call.
      LogCapture log;
      EXPECT_TRUE(c.neutral()) << (c.name ? c.name : "(silent)");
      const std::string text = log.debugger();
      if (c.name) {
        const std::string line = std::string("[RV] Call to ") + c.name + " on an invalid ScenePhysicsActor";
        // Only the line that names this operation is counted; a further line naming another
        // operation would not fail the case.
        EXPECT_EQ(occurrences(text, line), 1) << c.name << ": " << text;
        // The text stops at the opening bracket, so the test pins the source file but not the line
        // number that follows it.
        EXPECT_NE(text.find("engine/scene/holders/ScenePhysicsActor.cpp("), std::string::npos) << text;
      } else {
        EXPECT_EQ(text, "");
      }
    }
  }
}

// Sets values through the holder and checks them on the body, or the other way round, so both
// directions of forwarding are covered. Nothing may be logged on the way, because this holder has
// a body.
TEST(ScenePhysicsActor, ForwardsToItsBody) {
  ScenePhysicsActor holder;
  PhysicsActor* body = makeBody(TavVector3D(1, 2, 3), nullptr, 2.0f);
  // From here on the holder owns the body. The raw pointer stays usable only while this body
  // remains the one that is set.
  holder.setPhysicsActor(body);
  LogCapture log;
  holder.setVelocity(TavVector3D(4, 0, 0));
  EXPECT_EQ(holder.getVelocity(), TavVector3D(4, 0, 0));
  // Position plus velocity times time: x is 1 + 4 * 0.5 = 3, while y and z stay at 2 and 3 because
  // the velocity has no part there.
  EXPECT_VEC3_NEAR(TavVector3D(3, 2, 3), holder.getProjectedPosition(0.5f), 1e-6f);
  EXPECT_EQ(holder.getMass(), 2.0f);
  holder.addForce(Force{TavVector3D(1, 2, 0), TavVector3D()});
  holder.addForce(Force{TavVector3D(0, -5, 3), TavVector3D(9, 9, 9)});
  // The first vectors of the two forces add up: (1 + 0, 2 - 5, 0 + 3) = (1, -3, 3). The second
  // vector, (9, 9, 9), does not enter this sum.
  EXPECT_EQ(holder.getForceSum(), TavVector3D(1, -3, 3));
  holder.clearUserForces();
  EXPECT_EQ(holder.getForceSum(), TavVector3D());
  body->setDrawableOffset(TavVector3D(0, -1, 0));
  // The drawable position is the body's position plus the offset: (1, 2, 3) + (0, -1, 0) = (1, 1,
  // 3).
  EXPECT_EQ(holder.getDrawablePosition(), TavVector3D(1, 1, 3));
  // The position lock follows the value; the orientation lock is always set.
  for (bool lock : {false, true}) {
    holder.setPositionLock(lock);
    EXPECT_EQ(body->isPositionLocked(), lock);
    EXPECT_TRUE(body->isOrientationLocked());
  }
  holder.setCollisionCheck(false);
  holder.setCollisionResponse(false);
  holder.setEnabled(false);
  EXPECT_FALSE(body->getCollisionCheck());
  EXPECT_FALSE(body->getCollisionResponse());
  EXPECT_FALSE(body->isEnabled());
  EXPECT_FALSE(holder.hasCollided());
  // The collision is put straight into the body's list, with no other body. hasCollided reports it
  // although the check, the response and the body itself were switched off above, so it follows
  // the list and not those flags.
  body->addCollision(nullptr, 0, 0, TavVector3D(), TavVector3D(0, 1, 0));
  EXPECT_TRUE(holder.hasCollided());
  EXPECT_EQ(log.debugger(), "");
  // Setting the same body keeps it; another replaces and deletes it (the leak checker sees it).
  holder.setPhysicsActor(body);
  EXPECT_EQ(holder.getPhysicsActor(), body);
  // This deletes the first body, so the local pointer to it must not be used after this line.
  holder.setPhysicsActor(makeBody());
  EXPECT_NE(holder.getPhysicsActor(), nullptr);
}

// The attachment belongs to the holder as well as to the body: it keeps the model, joint and
// offset, and applies them again when the body is exchanged.
TEST(ScenePhysicsActor, AttachmentCarriesOverToANewBody) {
  ScenePhysicsActor holder;
  holder.setPhysicsActor(makeBody());
  // The holder never looks into the model; any address stands for one here.
  alignas(8) static char modelStorage[8];
  GxActor3DModel* model = reinterpret_cast<GxActor3DModel*>(modelStorage);
  ASSERT_TRUE(holder.attachTo(model, 3, TavVector3D(0, 1, 0)));
  EXPECT_TRUE(holder.getPhysicsActor()->isAttached());
  LogCapture log;
  // The refused call must leave the first attachment alone, which is why the joint is still 3
  // below and not 4.
  EXPECT_FALSE(holder.attachTo(model, 4, TavVector3D()));  // already attached, no log
  EXPECT_EQ(log.debugger(), "");
  EXPECT_EQ(holder.getAttachJoint(), 3);

  PhysicsActor* second = makeBody();
  // The body is exchanged while attached. The new one has had no attachTo call of its own, so what
  // it shows afterwards can only come from the holder.
  holder.setPhysicsActor(second);
  EXPECT_TRUE(holder.isAttached());
  EXPECT_EQ(holder.getAttachModel(), model);
  EXPECT_EQ(holder.getAttachJoint(), 3);
  EXPECT_EQ(holder.getAttachOffset(), TavVector3D(0, 1, 0));
  // The holder's own record is not enough; the new body must have been attached too.
  EXPECT_TRUE(second->isAttached());

  holder.detach();
  EXPECT_FALSE(holder.isAttached());
  EXPECT_FALSE(second->isAttached());
  // Detaching also resets the remembered joint and offset to zero.
  EXPECT_EQ(holder.getAttachJoint(), 0);
  EXPECT_EQ(holder.getAttachOffset(), TavVector3D());
}

// No turn rate is set here, so even a smooth turn has to be complete when setOrientation returns,
// without a single blend step.
TEST(ScenePhysicsActor, DefaultTurnRateTurnsAtOnce) {
  ScenePhysicsActor holder;
  holder.setPhysicsActor(makeBody());
  for (bool smooth : {false, true}) {
    // The two rounds use different angles, so the smooth round really has a turn of 1 rad to make
    // and can't pass by already standing at its target.
    const TavQuaternion q = yaw(smooth ? 2.0f : 1.0f);
    holder.setOrientation(q, smooth);
    EXPECT_EQ(holder.getOrientation(), q);
    EXPECT_EQ(holder.getTargetOrientation(), q);
    EXPECT_FALSE(holder.isTurning());
  }
}

TEST(ScenePhysicsActor, ASmoothTurnTakesFramesNotSeconds) {
  // Turn rate 3 over pi/2: a step of 0.1 / (pi/2) per frame, done at the 16th frame, whatever dt.
  const float dts[] = {0.001f, 0.016f, 1.0f};
  for (float dt : dts) {
    ScenePhysicsActor holder;
    holder.setPhysicsActor(makeBody());
    // A rate of 3 gives 0.1 rad per frame. Together with the rate of 60 giving 2 rad in a later
    // test, this fits rate / 30 radians per frame.
    holder.setTurnRate(3.0f);
    const TavQuaternion target = yaw(kPi / 2);
    holder.setOrientation(target, true);
    EXPECT_TRUE(holder.isTurning());
    EXPECT_EQ(holder.getOrientation(), TavQuaternion());  // nothing moves before the first step
    float previous = 0.0f;
    for (int frame = 1; frame <= 15; ++frame) {
      holder.updateOrientationBlend(dt);
      const float turned = angleBetween(TavQuaternion(), holder.getOrientation());
      EXPECT_GT(turned, previous) << frame;
      // The angle grows evenly: 0.1 after the first frame, 0.8 after the eighth and 1.5 after the
      // fifteenth. That is still short of pi/2, about 1.571, so the turn is not over yet.
      EXPECT_NEAR(turned, frame * 0.1f, 2e-3f) << frame;
      previous = turned;
      EXPECT_TRUE(holder.isTurning()) << frame;
    }
    // The sixteenth step would reach 1.6 rad, past the target, so the turn ends here.
    holder.updateOrientationBlend(dt);
    EXPECT_FALSE(holder.isTurning());
    // Compared exactly and not within a tolerance: the last step has to set the target itself, not
    // a blend that comes close to it.
    EXPECT_EQ(holder.getOrientation(), target);
  }
}

TEST(ScenePhysicsActor, ATurnRestartedHalfwayStartsWhereItGotTo) {
  ScenePhysicsActor holder;
  holder.setPhysicsActor(makeBody());
  holder.setTurnRate(3.0f);
  holder.setOrientation(yaw(kPi / 2), true);
  for (int i = 0; i < 8; ++i) holder.updateOrientationBlend(0.016f);
  // The orientation is taken in mid-turn, after 8 * 0.1 = 0.8 rad, and is the point from which the
  // next turn must start.
  const TavQuaternion reached = holder.getOrientation();
  const float reachedAngle = angleBetween(TavQuaternion(), reached);
  ASSERT_NEAR(reachedAngle, 0.8f, 2e-3f);

  // Back to 0: the new turn covers 0.8 rad from the reached point, 0.1 per frame.
  holder.setOrientation(TavQuaternion(), true);
  holder.updateOrientationBlend(0.016f);
  // One frame back from 0.8 gives 0.7. A turn that began at the old target of pi/2 would stand
  // near 1.47 instead.
  EXPECT_NEAR(angleBetween(TavQuaternion(), holder.getOrientation()), 0.7f, 2e-3f);
  // Eight frames of 0.1 cover it, give or take the rounding of the step.
  for (int i = 0; i < 6; ++i) holder.updateOrientationBlend(0.016f);
  // Seven frames of the new turn have covered 0.7 of the 0.8 rad, so it must still be running.
  EXPECT_TRUE(holder.isTurning());
  holder.updateOrientationBlend(0.016f);
  // The step is about 0.1 / 0.8 = 0.125 of the way, and eight of them may add up to just under 1.
  // The ninth frame takes up that remainder.
  holder.updateOrientationBlend(0.016f);
  EXPECT_NEAR(angleBetween(TavQuaternion(), holder.getOrientation()), 0.0f, 2e-3f);
  EXPECT_NEAR(angleBetween(TavQuaternion(), holder.getOrientation()), 0.0f, 1e-3f);
}

TEST(ScenePhysicsActor, ShortTurnsAndFastRatesFinishAtOnce) {
  struct Case {
    float rate;
    float angle;
  } cases[] = {
      {3.0f, 0.005f},  // within 0.01 rad
      {3.0f, 0.0099f},
      {60.0f, 1.5f},   // a step of 2 / 1.5: one frame would overshoot
      {99.0f, 3.0f},
  };
  for (const Case& c : cases) {
    ScenePhysicsActor holder;
    holder.setPhysicsActor(makeBody());
    holder.setTurnRate(c.rate);
    holder.setOrientation(yaw(c.angle), true);
    // No blend step has run, so the turn was settled inside setOrientation. At a rate of 99 a
    // frame covers 3.3 rad, more than the 3.0 asked for.
    EXPECT_FALSE(holder.isTurning()) << c.rate << " " << c.angle;
    EXPECT_EQ(holder.getOrientation(), yaw(c.angle));
  }
}

// Headings are measured from +z towards +x, so (0, 1) is 0 and (1, 0) is pi/2. The y of the 2D
// direction holds the z of the world.
TEST(ScenePhysicsActor, HeadingsOnTheGroundPlane) {
  struct Case {
    TavVector2D direction;  // (x, z)
    float angle;
  } cases[] = {
      {TavVector2D(0, 1), 0.0f},
      {TavVector2D(1, 0), 1.5707964f},
      {TavVector2D(0, -1), kPi},
      {TavVector2D(-1, 0), 3 * kPi / 2},
      {TavVector2D(3, 3), kPi / 4},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(GroundHeading::angleOf(c.direction), c.angle, 1e-5f) << c.direction.x << "," << c.direction.y;
    const TavVector3D d = GroundHeading::directionOf(c.angle);
    // directionOf returns a vector of length 1, so a direction such as (3, 3) has to be normalised
    // before the two can be compared.
    const TavVector2D unit = c.direction.normalised();
    EXPECT_NEAR(d.x, unit.x, 1e-5f);
    EXPECT_NEAR(d.z, unit.y, 1e-5f);

    ScenePhysicsActor holder;
    holder.setPhysicsActor(makeBody());
    // The same angle must come back after the trip through an orientation: orient turns the body
    // and getXZAngle reads the heading from it.
    holder.orient(c.direction);
    EXPECT_NEAR(holder.getXZAngle(), c.angle, 1e-5f);
  }
  // Every heading lies in [0, 2 pi).
  for (int i = -720; i <= 720; i += 7) {
    const float a = GroundHeading::angleOf(TavVector2D(std::sin(i * 0.01f), std::cos(i * 0.01f)));
    EXPECT_GE(a, 0.0f);
    // The upper end is excluded: a full turn has to be reported as 0.
    EXPECT_LT(a, GroundHeading::kTwoPi);
  }
}

TEST(ScenePhysicsActor, TurnAndForceUprightKeepTheHeading) {
  ScenePhysicsActor holder;
  PhysicsActor* body = makeBody();
  holder.setPhysicsActor(body);
  holder.setXZAngle(1.0f);
  holder.turn(0.5f);
  // turn adds to the present heading: 1.0 + 0.5 = 1.5.
  EXPECT_NEAR(holder.getXZAngle(), 1.5f, 1e-5f);
  // Tipped over about x: only the heading stays.
  TavQuaternion tipped = yaw(1.5f);
  tipped.rotateAxisAngle(0.7f, TavVector3D(1, 0, 0));
  // Set on the body directly, so forceUpright has to work from the body's orientation and not from
  // a heading the holder remembered.
  body->setOrientation(tipped);
  holder.forceUpright();
  // Where the body's own y axis points afterwards. It must be straight up again, while the next
  // check shows that the heading of 1.5 survived.
  const TavVector3D up = holder.getOrientation().rotate(TavVector3D(0, 1, 0));
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), up, 1e-5f);
  EXPECT_NEAR(holder.getXZAngle(), 1.5f, 1e-5f);
}

// A holder with one body, and three other bodies that belong to two actors. The actors are
// declared first because the bodies below take their addresses when they are made.
struct ListsFixture {
  ActorBase actorA, actorB;
  ScenePhysicsActor holder;
  // Handed to the holder in the constructor and deleted by it, which is why the destructor frees
  // only the other three.
  PhysicsActor* body = makeBody();
  PhysicsActor* a1 = makeBody(TavVector3D(), &actorA);
  PhysicsActor* a2 = makeBody(TavVector3D(), &actorA);  // a second body of A
  PhysicsActor* b = makeBody(TavVector3D(), &actorB);
  ListsFixture() { holder.setPhysicsActor(body); }
  ~ListsFixture() {
    delete a1;
    delete a2;
    delete b;
  }
  // Plays one frame: the contacts are replaced by the given ones, then the lists are renewed. The
  // blend step must come before updateCollisionLists, since the lists are renewed only when a
  // frame step has passed since the last time.
  void step(std::initializer_list<PhysicsActor*> touching) {
    body->clearCollisions();
    for (PhysicsActor* other : touching) body->addCollision(other, 0, 0, TavVector3D(), TavVector3D(0, 1, 0));
    holder.updateOrientationBlend(0.016f);
    holder.updateCollisionLists();
  }
  // Writes the three lists as one string, such as "entered:AB ongoing: left:", so that one
  // comparison covers members and order. A null answer from a getter marks the end of its list.
  std::string lists() const {
    auto name = [this](ActorBase* a) { return a == &actorA ? "A" : (a == &actorB ? "B" : "?"); };
    std::string s = "entered:";
    for (uint32_t i = 0; holder.getEnteredActor(i); ++i) s += name(holder.getEnteredActor(i));
    s += " ongoing:";
    for (uint32_t i = 0; holder.getOngoingActor(i); ++i) s += name(holder.getOngoingActor(i));
    s += " left:";
    for (uint32_t i = 0; holder.getLeftActor(i); ++i) s += name(holder.getLeftActor(i));
    return s;
  }
};

TEST(ScenePhysicsActor, EnteredOngoingAndLeftLists) {
  ListsFixture f;
  // A is touched through two bodies, a1 and a2, but is listed once, and the actors stand in the
  // order of their first contact.
  f.step({f.a1, f.b, f.a2});
  EXPECT_EQ(f.lists(), "entered:AB ongoing: left:");
  // A is now touched only through its other body and still counts as ongoing, because the lists
  // follow actors and not bodies.
  f.step({f.a2});
  EXPECT_EQ(f.lists(), "entered: ongoing:A left:B");
  f.step({f.a1, f.a2, f.b});
  EXPECT_EQ(f.lists(), "entered:B ongoing:A left:");
  f.step({});
  EXPECT_EQ(f.lists(), "entered: ongoing: left:AB");
  // An actor stays in the left list for a single step; with no contacts in two steps running, all
  // three lists are empty.
  f.step({});
  EXPECT_EQ(f.lists(), "entered: ongoing: left:");
}

TEST(ScenePhysicsActor, ListsRenewOnlyAfterAFrameStep) {
  ListsFixture f;
  f.step({f.a1, f.b});
  f.body->clearCollisions();
  f.holder.updateCollisionLists();  // no frame step since the last renewal
  // The contacts are gone from the body, yet the lists still show the last frame, so a second call
  // within one frame does not turn A and B into actors that left.
  EXPECT_EQ(f.lists(), "entered:AB ongoing: left:");
}

TEST(ScenePhysicsActor, WithoutACollisionListEveryoneLeaves) {
  ListsFixture f;
  f.step({f.a1});
  f.step({f.a1});
  EXPECT_EQ(f.lists(), "entered: ongoing:A left:");
  f.holder.setPhysicsActor(nullptr);  // the body is deleted: no list from now on
  // The fixture's pointer would otherwise refer to the deleted body.
  f.body = nullptr;
  LogCapture log;
  f.holder.updateOrientationBlend(0.016f);
  f.holder.updateCollisionLists();
  // A missing collision list counts as an empty one: the actor that was ongoing moves to the left
  // list.
  EXPECT_EQ(f.lists(), "entered: ongoing: left:A");
  EXPECT_TRUE(log.contains("[RV] Call to getCollisions on an invalid ScenePhysicsActor"));
}

}  // namespace
