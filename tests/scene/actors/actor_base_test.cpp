// The actor base: the pending-state machine and clock, state animations, holders and constants
// owned by name, messages, placement, and the per-frame update of bodies and models.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/actors/ActorScript.h"
#include "engine/scene/holders/SceneGraphicsActor.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "tests/scene/SceneModels.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace scene_test;

namespace {

// Each test gets a fresh fixture. The module is declared before the layer, so it is built first
// and destroyed last, and the model actor's shared name outlives the layer. Actors local to a test
// body go before both.
class ActorBaseTest : public ::testing::Test {
protected:
  ModelModule module;
  GxLayer3D layer{false, false};

  // Makes a model that is in the layer but has no owner yet: a holder made by addGraphicsActor
  // takes it over and deletes it, otherwise the test has to. A deleted model also leaves the
  // layer.
  PlacedModel* model() {
    PlacedModel* m = new PlacedModel();
    layer.addActor(m);
    return m;
  }
};

// Records the hook calls of a state switch.
class HookedActor : public ActorBase {
public:
  // Logs, then forwards, so whatever ActorBase does in its own hooks still takes place under this
  // recording.
  void onStateChanging(int32_t newState) override {
    log += "changing " + std::to_string(newState) + ";";
    ActorBase::onStateChanging(newState);
  }
  void onStateChanged(int32_t oldState) override {
    log += "changed " + std::to_string(oldState) + ";";
    ActorBase::onStateChanged(oldState);
  }
  std::string log;
};

TEST_F(ActorBaseTest, ConstructedWithoutAState) {
  ActorBase actor;
  EXPECT_EQ(actor.getState(), -1);
  EXPECT_EQ(actor.getPendingState(), -1);
  EXPECT_TRUE(actor.isStateUnset());
  EXPECT_EQ(actor.getTimeInState(), 0.0f);
  EXPECT_FALSE(actor.isTargetable());
  EXPECT_EQ(actor.getClassID(), hashString("ActorBase"));
  EXPECT_STREQ(actor.getClassName(), "ActorBase");
}

// The state number is the index into the table of animation names, and a switch starts that
// animation on the main holder. For {0, 3} the request for 0 is overwritten before updateState
// runs; 3 lies beyond the two names, so walk stays current with its frame untouched at 4. The
// switch to 0 then makes idle current and again leaves walk at 4.
TEST_F(ActorBaseTest, StateSwitchesClockAndStateAnimations) {
  HookedActor actor;
  PlacedModel* m = model();
  // The first animation added is current without being started, so idle comes first and the switch
  // to state 1 has a visible effect.
  FramedAnim* idle = m->addFramedAnimation("idle", 30);
  FramedAnim* walk = m->addFramedAnimation("walk", 30);
  actor.setMainGraphicsActor(actor.addGraphicsActor(m, TavWString("body")));
  actor.setStateAnimation(TavWString("idle"), 0);
  actor.setStateAnimation(TavWString("walk"), 1);  // two names: state 3 has none
  ASSERT_EQ(actor.getStateAnimations().size(), 2u);

  struct Step {
    std::vector<int> setStates;  // before this frame's updateState
    float dt;
    int state;
    float clock;
    const char* hooks;
    const char* animation;  // current after the frame
    float walkFrame;        // walk's frame after the frame (a restart rewinds it)
  } steps[] = {
      {{1}, 0.5f, 1, 0.0f, "changing 1;changed -1;", "walk", 0},
      {{}, 0.016f, 1, 0.016f, "", "walk", 4},
      {{}, 0.016f, 1, 0.032f, "", "walk", 4},
      {{1}, 0.016f, 1, 0.0f, "changing 1;changed 1;", "walk", 0},  // the same state restarts
      {{0, 3}, 0.1f, 3, 0.0f, "changing 3;changed 1;", "walk", 4},  // only the second; no name for 3
      {{0}, 0.1f, 0, 0.0f, "changing 0;changed 3;", "idle", 4},
  };
  for (const Step& s : steps) {
    for (int st : s.setStates) actor.setState(st);
    actor.log.clear();
    // A marker: a restart rewinds walk to 0, so 4 after updateState means that walk was not
    // started. Setting it anew for each step keeps the steps independent.
    walk->setFrame(4);
    LogCapture log;
    actor.updateState(s.dt);
    EXPECT_EQ(log.debugger(), "");
    EXPECT_EQ(actor.getState(), s.state);
    EXPECT_EQ(actor.getPendingState(), -1);
    EXPECT_NEAR(actor.getTimeInState(), s.clock, 1e-6f);
    EXPECT_EQ(actor.log, s.hooks);
    EXPECT_TRUE(m->getCurrentAnimName() == TavWString(s.animation)) << s.animation;
    EXPECT_EQ(walk->getFrame(), s.walkFrame);
    EXPECT_FALSE(actor.isStateUnset());
  }
  (void)idle;
}

// Setting entry 3 of an empty table makes four entries, the first three of them empty; setting
// entry 1 afterwards fills it in place and leaves the size at 4.
TEST_F(ActorBaseTest, StateAnimationTableGrowsWithEmptyNames) {
  ActorBase actor;
  actor.setStateAnimation(TavWString("jump"), 3);
  ASSERT_EQ(actor.getStateAnimations().size(), 4u);
  EXPECT_EQ(actor.getStateAnimations()[1].length(), 0u);
  actor.setStateAnimation(TavWString("land"), 1);
  EXPECT_EQ(actor.getStateAnimations().size(), 4u);
  EXPECT_TRUE(actor.getStateAnimations()[1] == TavWString("land"));
  // Without a main graphics holder a switch plays nothing and logs nothing.
  actor.setState(3);
  LogCapture log;
  actor.updateState(0.0f);
  EXPECT_EQ(log.debugger(), "");
}

// The frame's order is updateState, then whatever reads the messages, then update, which empties
// the list. Calling update before the readers would lose what was posted for them.
TEST_F(ActorBaseTest, MessagesLastUntilTheEndOfTheNextUpdate) {
  ActorBase actor;
  ControllerMessage target(2);
  target.setFloat(0, 10.0f);
  target.setFloat(1, -4.0f);
  actor.postMessage(target);
  actor.postMessage(5);
  actor.updateState(0.016f);
  // The controller pass of the frame still sees them.
  ASSERT_EQ(actor.getMessages().size(), 2u);
  EXPECT_EQ(actor.getMessages()[0].getFloat(1), -4.0f);
  EXPECT_EQ(actor.getMessages()[1].type, 5);
  actor.update(0.016f);
  EXPECT_EQ(actor.getMessages().size(), 0u);
}

TEST_F(ActorBaseTest, DuplicateHolderNamesKeepTheFirst) {
  ActorBase actor;
  // The counter is static and runs on across tests, so the check has to be on its growth from
  // here.
  const int destroyed = PlacedModel::s_destroyed;
  PlacedModel* first = model();
  SceneGraphicsActor* holder = actor.addGraphicsActor(first, TavWString("body"));
  ASSERT_NE(holder, nullptr);
  LogCapture log;
  // The actor takes the model over even when the name is taken: model and holder are deleted and
  // null is returned, so a caller must not use the passed pointer after a null result.
  EXPECT_EQ(actor.addGraphicsActor(model(), TavWString("body")), nullptr);
  EXPECT_TRUE(log.contains("Error inserting GraphicsActor, possible duplicate key value?"));
  EXPECT_TRUE(log.contains("engine/scene/actors/ActorBase.cpp("));
  EXPECT_EQ(PlacedModel::s_destroyed, destroyed + 1);  // the second model went with its holder
  EXPECT_EQ(actor.getGraphicsActors().count(), 1u);
  EXPECT_EQ(actor.findGxActor(TavWString("body")), first);

  PhysicsActor* body = makeBody();
  // Graphics and physics holders have separate name tables, so "body" is free here although a
  // graphics holder uses it.
  ScenePhysicsActor* physics = actor.addPhysicsActor(body, TavWString("body"));
  ASSERT_NE(physics, nullptr);
  log.clear();
  EXPECT_EQ(actor.addPhysicsActor(makeBody(), TavWString("body")), nullptr);  // deleted with its holder
  EXPECT_TRUE(log.contains("Error inserting PhysicsActor, possible duplicate key value?"));
  EXPECT_EQ(actor.getPhysicsActors().count(), 1u);
  EXPECT_EQ(actor.findPhysicsBody(TavWString("body")), body);
  EXPECT_EQ(actor.findScenePhysicsActor(body), physics);
  EXPECT_EQ(actor.findPhysicsActor(TavWString("none")), nullptr);
}

// Removal works by pointer or by name, and its result tells whether something was found. The
// caller should already have the holder's pointer, as with a and b here, to be able to delete it.
TEST_F(ActorBaseTest, RemovalUnlinksWithoutDeleting) {
  ActorBase actor;
  PlacedModel* m = model();
  SceneGraphicsActor* a = actor.addGraphicsActor(m, TavWString("a"));
  SceneGraphicsActor* b = actor.addGraphicsActor(model(), TavWString("b"));
  EXPECT_TRUE(actor.removeGraphicsActor(m));
  EXPECT_FALSE(actor.removeGraphicsActor(m));
  EXPECT_TRUE(actor.removeGraphicsActor(TavWString("b")));
  EXPECT_EQ(actor.getGraphicsActors().count(), 0u);
  EXPECT_EQ(a->getModel(), m);
  delete a;  // the caller owns what it took out (and the models with it)
  delete b;

  PhysicsActor* body = makeBody();
  ScenePhysicsActor* p = actor.addPhysicsActor(body, TavWString("p"));
  EXPECT_TRUE(actor.removePhysicsActor(body));
  EXPECT_FALSE(actor.removePhysicsActor(TavWString("p")));
  // The holder takes its body along, so the body gets no delete of its own.
  delete p;
}

// getPosition prefers the main body, then takes the main model, and falls back to the origin when
// there is neither.
TEST_F(ActorBaseTest, PositionFromTheMainHolders) {
  struct Case {
    bool graphics, physics;
    TavVector3D position;
  } cases[] = {
      {false, false, TavVector3D(0, 0, 0)},
      {true, false, TavVector3D(1, 2, 3)},
      {true, true, TavVector3D(7, 8, 9)},  // the body wins over the model
      {false, true, TavVector3D(7, 8, 9)},
  };
  for (const Case& c : cases) {
    ActorBase actor;
    if (c.graphics) {
      SceneGraphicsActor* g = actor.addGraphicsActor(model(), TavWString("g"));
      TavMatrix3D m;
      m.translate(TavVector3D(1, 2, 3));
      // The model is turned as well as moved, so the graphics-only case shows that a model's turn
      // does not reach getOrientation, which stays at the default rotation.
      m.rotate(0.5f, TavVector3D(0, 0, 1));
      g->setMatrix(m);
      actor.setMainGraphicsActor(g);
    }
    if (c.physics) {
      ScenePhysicsActor* p = actor.addPhysicsActor(makeBody(TavVector3D(7, 8, 9)), TavWString("p"));
      // With false the body takes the orientation at once instead of turning to it over later
      // updates; the checks below run without an update in between.
      p->setOrientation(yaw(1.0f), false);
      actor.setMainPhysicsActor(p);
    }
    EXPECT_EQ(actor.getPosition(), c.position);
    // Only a main body turns the actor.
    EXPECT_EQ(actor.getOrientation(), c.physics ? yaw(1.0f) : TavQuaternion());
  }
}

// The main body goes to the given point and the other body moves by the same difference. The main
// one goes from x 1 to x 10, so the second is shifted by 9, from (2, 5, 0) to (11, 5, 0).
TEST_F(ActorBaseTest, SetPositionKeepsTheBodiesApart) {
  ActorBase actor;
  ScenePhysicsActor* main = actor.addPhysicsActor(makeBody(TavVector3D(1, 0, 0)), TavWString("main"));
  ScenePhysicsActor* second = actor.addPhysicsActor(makeBody(TavVector3D(2, 5, 0)), TavWString("arm"));
  actor.setMainPhysicsActor(main);
  SceneGraphicsActor* g = actor.addGraphicsActor(model(), TavWString("look"));
  // Starts the model off with a turn because the new matrix is expected to drop it: setPosition
  // leaves a pure translation rather than changing just the translation part of the old matrix.
  TavMatrix3D turned;
  turned.rotate(1.0f, TavVector3D(0, 1, 0));
  g->setMatrix(turned);
  actor.setPosition(TavVector3D(10, 0, 0));
  EXPECT_EQ(main->getPosition(), TavVector3D(10, 0, 0));
  EXPECT_EQ(second->getPosition(), TavVector3D(11, 5, 0));
  TavMatrix3D expected;
  expected.setTranslation(TavVector3D(10, 0, 0));  // no rotation
  EXPECT_EQ(g->getMatrix(), expected);
}

// The start position is the body's place within the model, so the body goes to the model's matrix
// applied to it, not simply to the given position. With zero position and rotation and a start of
// (0, 3, 0), the matrix leaves points alone and the body lands at (0, 3, 0).
TEST_F(ActorBaseTest, SetTransformLeavesBodyAndModelInAgreement) {
  struct Case {
    TavVector3D position, rotation, start;
  } cases[] = {
      {TavVector3D(5, 0, 0), TavVector3D(0, 90, 0), TavVector3D(1, 0, 0)},
      {TavVector3D(0, 1, -2), TavVector3D(30, 45, 60), TavVector3D(0.5f, 1, 2)},
      {TavVector3D(0, 0, 0), TavVector3D(0, 0, 0), TavVector3D(0, 3, 0)},
  };
  for (const Case& c : cases) {
    ActorBase actor;
    PhysicsActor* body = makeBody();
    // Has to be in place before setTransform, which works out the body's position from it.
    body->getCurrentState().startPosition = c.start;
    ScenePhysicsActor* p = actor.addPhysicsActor(body, TavWString("p"));
    actor.setMainPhysicsActor(p);
    SceneGraphicsActor* g = actor.addGraphicsActor(model(), TavWString("g"));
    actor.setTransform(c.position, c.rotation, TavVector3D(1, 1, 1));
    // The body sits where the model's matrix puts the body's start position, turned alike.
    EXPECT_VEC3_NEAR(g->getMatrix().transformPoint(c.start), body->getPosition(), 1e-4f);
    // Three axes are compared because agreement on one would still allow a different turn about
    // that axis.
    const TavVector3D axes[] = {TavVector3D(1, 0, 0), TavVector3D(0, 1, 0), TavVector3D(0, 0, 1)};
    for (const TavVector3D& a : axes)
      EXPECT_VEC3_NEAR(g->getMatrix().transformVector(a), body->getOrientation().rotate(a), 1e-4f);
    // The orientation is applied at once; a turn left running would take the body out of agreement
    // with the model in later updates.
    EXPECT_FALSE(p->isTurning());
  }
}

// The followed body gives the model both its place and its turn. The place is the body's position
// plus the turned drawable offset: (1, 2, 3) + (1, 0, 0) = (2, 2, 3).
TEST_F(ActorBaseTest, UpdatePutsFollowingModelsAtTheirBodiesDrawablePosition) {
  ActorBase actor;
  PhysicsActor* body = makeBody(TavVector3D(1, 2, 3));
  body->setDrawableOffset(TavVector3D(0, 0, 1));
  body->setOrientation(yaw(kPi / 2));
  ScenePhysicsActor* p = actor.addPhysicsActor(body, TavWString("p"));
  actor.setMainPhysicsActor(p);
  SceneGraphicsActor* following = actor.addGraphicsActor(model(), TavWString("a"));
  // This link is what makes update write the model's matrix. The second holder has none, so its
  // matrix must come through unchanged although the actor has a main body.
  following->attachToPhysics(body);
  SceneGraphicsActor* still = actor.addGraphicsActor(model(), TavWString("b"));
  TavMatrix3D placed;
  placed.translate(TavVector3D(-4, 0, 0));
  still->setMatrix(placed);

  actor.update(0.016f);
  // The offset (0, 0, 1) turned a quarter about y is (1, 0, 0).
  EXPECT_VEC3_NEAR(TavVector3D(2, 2, 3), following->getMatrix().getTranslation(), 1e-5f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 0), following->getMatrix().transformVector(TavVector3D(0, 0, 1)), 1e-5f);
  EXPECT_EQ(still->getMatrix(), placed);
}

// A graphics holder points at the body it follows, so deletePhysicsActors has to clear the
// pointers to the bodies it deletes, and leave others alone, or the next update would read freed
// memory.
TEST_F(ActorBaseTest, ModelsStopFollowingDeletedBodies) {
  ActorBase actor;
  PhysicsActor* body = makeBody(TavVector3D(1, 2, 3));
  actor.setMainPhysicsActor(actor.addPhysicsActor(body, TavWString("p")));
  SceneGraphicsActor* following = actor.addGraphicsActor(model(), TavWString("g"));
  following->attachToPhysics(body);
  PhysicsActor* stranger = makeBody();  // a body of another actor stays followed
  SceneGraphicsActor* other = actor.addGraphicsActor(model(), TavWString("h"));
  other->attachToPhysics(stranger);
  // Run once before the deletion so that the model stands at (1, 2, 3); the later check can then
  // tell a model left in place from one put back to the origin.
  actor.update(0.016f);
  actor.deletePhysicsActors();
  EXPECT_EQ(following->getPhysicsActor(), nullptr);
  EXPECT_EQ(other->getPhysicsActor(), stranger);
  actor.update(0.016f);  // reads no deleted body (the address checker would see it)
  EXPECT_EQ(following->getMatrix().getTranslation(), TavVector3D(1, 2, 3));  // left where it was
  // The test owns this body, so it unhooks the follower first and leaves the actor no pointer to a
  // deleted body.
  other->setPhysicsActor(nullptr);
  delete stranger;
}

TEST_F(ActorBaseTest, UpdateLogsAHolderWithoutAModelEveryFrame) {
  ActorBase actor;
  SceneGraphicsActor* g = actor.addGraphicsActor(model(), TavWString("g"));
  g->setModel(nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    // A fresh capture per frame, so a count of 1 in both shows that the message is repeated and
    // not limited to its first occurrence.
    LogCapture log;
    actor.update(0.016f);
    EXPECT_EQ(occurrences(log.debugger(), "NULL GraphicsActor encountered in ActorBase::update()"), 1);
  }
}

// For a body on a joint, the joint's rotation is multiplied by the main body's, the offset is
// turned by the product and the joint's position is added. With no turn of the actor, the offset
// (1, 0, 0) turned a quarter about y is (0, 0, -1), which puts the sword at (4, 1, -1).
TEST_F(ActorBaseTest, UpdateCarriesBodiesOnJoints) {
  ActorBase actor;
  PhysicsActor* mainBody = makeBody(TavVector3D(0, 0, 0));
  ScenePhysicsActor* main = actor.addPhysicsActor(mainBody, TavWString("main"));
  actor.setMainPhysicsActor(main);
  // The main body is in no world, so this velocity does not move it; it is here to show that
  // update gives the carried body the same velocity.
  mainBody->setVelocity(TavVector3D(0, 0, 3));
  PhysicsActor* carried = makeBody();
  ScenePhysicsActor* hand = actor.addPhysicsActor(carried, TavWString("sword"));

  PlacedModel* skeleton = model();
  TavMatrix3D joint;  // at (4, 1, 0), turned a quarter about y
  joint.translate(TavVector3D(4, 1, 0));
  joint.rotate(kPi / 2, TavVector3D(0, 1, 0));
  // Set before attachTo, because PlacedModel answers false for a joint number it was not given.
  skeleton->setJoint(6, joint);
  ASSERT_TRUE(hand->attachTo(skeleton, 6, TavVector3D(1, 0, 0)));
  SceneGraphicsActor* look = actor.addGraphicsActor(skeleton, TavWString("look"));
  (void)look;

  for (float turn : {0.0f, 1.0f}) {
    main->setOrientation(yaw(turn), false);
    actor.update(0.016f);
    // The offset is in the joint's frame, then the actor's own turn applies.
    const TavQuaternion q = yaw(kPi / 2) * yaw(turn);
    EXPECT_VEC3_NEAR(TavVector3D(4, 1, 0) + q.rotate(TavVector3D(1, 0, 0)), carried->getPosition(), 1e-5f);
    // The same point reached through the joint's full matrix: the offset takes the actor's turn
    // first, then the matrix's rotation and translation.
    EXPECT_VEC3_NEAR(joint.transformPoint(yaw(turn).rotate(TavVector3D(1, 0, 0))), carried->getPosition(), 1e-5f);
    EXPECT_EQ(carried->getVelocity(), TavVector3D(0, 0, 3));
    EXPECT_VEC3_NEAR(q.rotate(TavVector3D(0, 0, 1)), carried->getOrientation().rotate(TavVector3D(0, 0, 1)), 1e-5f);
  }
  // A joint the model does not answer for leaves the body where it is.
  hand->detach();
  // The skeleton has joint 6 alone, so its getJointPosMatrix returns false for 9 and writes no
  // matrix; the body must not be placed from such a result.
  hand->attachTo(skeleton, 9, TavVector3D());
  const TavVector3D before = carried->getPosition();
  actor.update(0.016f);
  EXPECT_EQ(carried->getPosition(), before);
}

// A carried body gets the joint's rotation combined with the main body's. When the main body is
// itself the carried one, its orientation from the previous frame must stay out of this, or a
// joint angle of 0.5 would add up to 0.5, 1.0 and 1.5 over the three frames.
TEST_F(ActorBaseTest, AMainBodyOnAJointDoesNotSpin) {
  ActorBase actor;
  ScenePhysicsActor* main = actor.addPhysicsActor(makeBody(), TavWString("main"));
  actor.setMainPhysicsActor(main);
  PlacedModel* carrier = model();
  TavMatrix3D joint;
  joint.rotate(0.5f, TavVector3D(0, 1, 0));
  carrier->setJoint(0, joint);
  main->attachTo(carrier, 0, TavVector3D());
  for (int frame = 0; frame < 3; ++frame) {
    actor.update(0.016f);
    EXPECT_NEAR(main->getXZAngle(), 0.5f, 1e-5f) << frame;
  }
  // The carrier was given to no graphics holder, so the test has to delete it.
  delete carrier;
}

// The holder is not made the main one, since update has to advance the turns of other holders too.
// setXZAngle without a second argument starts a gradual turn; with a turn rate of 3 and 0.5 per
// frame, this quarter turn is still running after 15 frames and over after the 16th.
TEST_F(ActorBaseTest, UpdateStepsEveryHoldersTurn) {
  ActorBase actor;
  ScenePhysicsActor* p = actor.addPhysicsActor(makeBody(), TavWString("p"));
  p->setTurnRate(3.0f);
  p->setXZAngle(kPi / 2);
  for (int frame = 0; frame < 15; ++frame) actor.update(0.5f);
  EXPECT_TRUE(p->isTurning());
  actor.update(0.5f);
  EXPECT_FALSE(p->isTurning());
}

// addConstant takes the value first and the name second, and a null value adds no entry. Values
// are kept as text and converted on reading, so "3.5" is a string that toFloat turns into 3.5.
TEST_F(ActorBaseTest, DesignConstants) {
  ActorBase actor;
  actor.addConstant("3.5", "speed");
  actor.addConstant("9", "speed");  // the first value stays
  actor.addConstant(nullptr, "colour");
  actor.addConstant("red", nullptr);
  EXPECT_TRUE(actor.hasConstant(TavWString("speed")));
  EXPECT_FALSE(actor.hasConstant(TavWString("colour")));
  OmniType* speed = actor.getConstant(TavWString("speed"));
  ASSERT_NE(speed, nullptr);
  EXPECT_TRUE(speed->isString());
  EXPECT_EQ(speed->toFloat(), 3.5f);
  // Looking up a missing name leaves nothing behind that would quiet the next lookup: the second
  // call returns null and warns again.
  for (int call = 0; call < 2; ++call) {
    LogCapture log;
    EXPECT_EQ(actor.getConstant(TavWString("height")), nullptr);
    EXPECT_EQ(occurrences(log.debugger(), "Warning: Design constant height doesn't exist (ActorBase::getConstant)"), 1);
  }
}

// The typed getters check the kind: a path asked for as a point gives null, the same as an unknown
// name, so null does not tell the two apart. getControlGeometry finds an entry without regard to
// its kind.
TEST_F(ActorBaseTest, ControlGeometryByKind) {
  ActorBase actor;
  ControlPoint* door = new ControlPoint();
  ControlPath* patrol = new ControlPath();
  actor.getControlGeometryMap().insert(door, TavWString("door"));
  actor.getControlGeometryMap().insert(patrol, TavWString("patrol"));
  EXPECT_TRUE(actor.hasControlGeometry(TavWString("door")));
  EXPECT_FALSE(actor.hasControlGeometry(TavWString("window")));
  EXPECT_EQ(actor.getControlGeometry(TavWString("patrol")), patrol);
  EXPECT_EQ(actor.getControlPoint(TavWString("door")), door);
  EXPECT_EQ(actor.getControlPath(TavWString("door")), nullptr);
  EXPECT_EQ(actor.getControlPath(TavWString("patrol")), patrol);
  EXPECT_EQ(actor.getControlPoint(TavWString("patrol")), nullptr);
  EXPECT_EQ(actor.getControlPoint(TavWString("window")), nullptr);
}  // the actor deletes both (the leak checker sees any left)

// isVisible is true as soon as one model is visible, and false for an actor without models, while
// setVisible reaches both models here.
TEST_F(ActorBaseTest, VisibilityAndAnimationOnTheHolders) {
  ActorBase actor;
  EXPECT_FALSE(actor.isVisible());
  PlacedModel* a = model();
  PlacedModel* b = model();
  actor.addGraphicsActor(a, TavWString("a"));
  actor.addGraphicsActor(b, TavWString("b"));
  actor.setVisible(false);
  EXPECT_FALSE(a->isVisible());
  EXPECT_FALSE(actor.isVisible());
  b->setVisible(true);
  EXPECT_TRUE(actor.isVisible());

  // Animations go to the main holder only.
  a->addFramedAnimation("idle", 10);
  a->addFramedAnimation("wave", 10);
  LogCapture log;
  // Model a does have a wave, so idle staying current shows that the request is dropped for want
  // of a main holder and not of an animation.
  actor.startAnimation("wave", false);  // no main holder: nothing
  TavList<GxAnim::TriggeredEvent> events;
  EXPECT_FALSE(actor.getTriggeredEvents(events, 1));
  EXPECT_TRUE(a->getCurrentAnimName() == TavWString("idle"));
  actor.setMainGraphicsActor(actor.findGraphicsActor(TavWString("a")));
  // A null name is passed over without a log message, even with a main holder set.
  actor.startAnimation(nullptr, false);
  actor.startAnimation("wave", true);
  EXPECT_TRUE(a->getCurrentAnimName() == TavWString("wave"));
  EXPECT_TRUE(a->getAnimation(TavWString("wave"))->isReversed());
  EXPECT_EQ(actor.getMainGxActor(), a);
  EXPECT_EQ(log.debugger(), "");
}

// The calls differ in reach: setCollision and setMomentum act on the main body alone, while
// setVelocity, setAngularMomentum and stopMotion reach the other body too. setCollision returns
// false when there is no main body to act on.
TEST_F(ActorBaseTest, MotionOnTheBodies) {
  ActorBase actor;
  EXPECT_FALSE(actor.setCollision(false, false));
  actor.setMomentum(TavVector3D(1, 0, 0));  // no main body: nothing
  // A mass of 2 keeps momentum and velocity apart: the momentum of 4 set below must give a
  // velocity of 2.
  PhysicsActor* main = makeBody(TavVector3D(), nullptr, 2.0f);
  PhysicsActor* other = makeBody(TavVector3D(), nullptr, 2.0f);
  actor.setMainPhysicsActor(actor.addPhysicsActor(main, TavWString("main")));
  actor.addPhysicsActor(other, TavWString("other"));
  // Added before the motion calls, so that those going through the holders have to cope with a
  // null body.
  actor.addPhysicsActor(nullptr, TavWString("empty"));  // a holder without a body is passed over

  EXPECT_TRUE(actor.setCollision(false, true));
  EXPECT_FALSE(main->getCollisionCheck());
  EXPECT_TRUE(main->getCollisionResponse());
  EXPECT_TRUE(other->getCollisionCheck());
  actor.setVelocity(TavVector3D(0, 1, 0));
  EXPECT_EQ(main->getVelocity(), TavVector3D(0, 1, 0));
  EXPECT_EQ(other->getVelocity(), TavVector3D(0, 1, 0));
  actor.setMomentum(TavVector3D(4, 0, 0));
  EXPECT_EQ(main->getVelocity(), TavVector3D(2, 0, 0));
  EXPECT_EQ(other->getVelocity(), TavVector3D(0, 1, 0));
  actor.setAngularMomentum(TavVector3D(0, 1, 0));
  EXPECT_NE(other->getAngularVelocity(), TavVector3D());
  actor.stopMotion();
  for (PhysicsActor* b : {main, other}) {
    EXPECT_EQ(b->getVelocity(), TavVector3D());
    EXPECT_EQ(b->getAngularVelocity(), TavVector3D());
  }
}

// Name, behaviour parameter, targetable flag and state animation table survive a reset, while
// holders, constants, control geometry, messages, state and behaviour go. The main holder pointers
// must be cleared along with the holders, as they would otherwise point at deleted objects.
TEST_F(ActorBaseTest, ResetDeletesWhatTheActorOwnsAndKeepsItsIdentity) {
  ActorBase actor;
  actor.setName(TavWString("guard"));
  actor.setBehavior("patrol");
  actor.setBehaviorParam("north");
  actor.setTargetable(true);
  actor.setStateAnimation(TavWString("idle"), 0);
  actor.setMainGraphicsActor(actor.addGraphicsActor(model(), TavWString("g")));
  actor.setMainPhysicsActor(actor.addPhysicsActor(makeBody(), TavWString("p")));
  actor.addConstant("1", "c");
  actor.getControlGeometryMap().insert(new ControlPoint(), TavWString("pt"));
  actor.setState(0);
  actor.updateState(0.1f);
  actor.postMessage(1);
  actor.reset();
  EXPECT_EQ(actor.getGraphicsActors().count(), 0u);
  EXPECT_EQ(actor.getPhysicsActors().count(), 0u);
  EXPECT_EQ(actor.getMainGraphicsActor(), nullptr);
  EXPECT_EQ(actor.getMainPhysicsActor(), nullptr);
  EXPECT_FALSE(actor.hasControlGeometry(TavWString("pt")));
  EXPECT_EQ(actor.getState(), -1);
  EXPECT_TRUE(actor.isStateUnset());
  EXPECT_EQ(actor.getMessages().size(), 0u);
  EXPECT_STREQ(actor.getBehavior(), "");
  EXPECT_STREQ(actor.getBehaviorParam(), "north");
  EXPECT_TRUE(actor.isTargetable());
  EXPECT_TRUE(actor.getName() == TavWString("guard"));
  EXPECT_EQ(actor.getStateAnimations().size(), 1u);
  // A model leaves the layer when it is deleted, so the empty layer shows that the reset deleted
  // the model and did not just unlink it.
  EXPECT_EQ(layer.getActors().count(), 0u);
  LogCapture log;
  EXPECT_EQ(actor.getConstant(TavWString("c")), nullptr);
}

// ActorScript accepts setState, but its updateState applies no request and runs no clock: after a
// request for 2 and three frames of 0.5, the state is still -1 and the time 0.
TEST_F(ActorBaseTest, AScriptActorNeverLeavesItsState) {
  ActorScript actor;
  EXPECT_EQ(actor.getClassID(), hashString("ActorScript"));
  EXPECT_STREQ(actor.getClassName(), "ActorScript");
  actor.setState(2);
  for (int frame = 0; frame < 3; ++frame) {
    actor.updateState(0.5f);
    actor.update(0.5f);
    EXPECT_EQ(actor.getState(), -1);
    EXPECT_EQ(actor.getTimeInState(), 0.0f);
    EXPECT_TRUE(actor.isStateUnset());
  }
  // Everything else works as in the base.
  actor.postMessage(1);
  actor.update(0.016f);
  EXPECT_EQ(actor.getMessages().size(), 0u);
  ScenePhysicsActor* p = actor.addPhysicsActor(makeBody(TavVector3D(1, 0, 0)), TavWString("p"));
  actor.setMainPhysicsActor(p);
  actor.setPosition(TavVector3D(3, 0, 0));
  EXPECT_EQ(p->getPosition(), TavVector3D(3, 0, 0));
}

}  // namespace
