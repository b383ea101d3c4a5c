// The follow camera: key order of its XML, eye and target by mode, offsets turned to the viewing
// heading, the limit box, the field-of-view target and the obstruction query.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/physics/PhysicsManager.h"
#include "engine/scene/cameras/CameraFollow.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/scene/TestSceneHost.h"

using namespace scene_test;

namespace {

// Wraps the attributes in a one-element document and loads the camera from it. The text is pasted
// in as it stands, so each value needs its own quotes. The document dies on return, so nothing the
// camera keeps may point into it. The assertion leaves only this helper: after a parse failure the
// calling test still runs on, with a camera that loaded nothing.
void loadFollow(CameraFollow& camera, const std::string& attributes) {
  const std::string xml = "<Camera " + attributes + "/>";
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  ASSERT_NE(doc.RootElement(), nullptr) << xml;
  camera.loadFromXML(doc.RootElement());
}

// An actor whose main body stands at a position, turned by a heading.
struct Placed {
  // The host maps below hold the address of this actor, so a Placed has to stay where it is while
  // a camera updates against it. Heading 0 faces +z and kPi / 2 faces +x.
  ActorBase actor;
  explicit Placed(const TavVector3D& position, float heading = 0.0f) {
    PhysicsActor* body = makeBody(position);
    body->setOrientation(yaw(heading));
    // Adding the body and making it the main one are two steps; the value returned by the first
    // selects the body in the second.
    actor.setMainPhysicsActor(actor.addPhysicsActor(body, TavWString("body")));
  }
};

// The two pairs of keys resolve in opposite ways: with both follow keys the fixed point wins, with
// both target keys the actor wins. An empty follow still counts as a followed actor, while an
// empty followpos is treated as if it were absent.
TEST(CameraFollow, KeyOrderDecidesTheModes) {
  struct Case {
    const char* attributes;
    int32_t followMode;
    int32_t targetMode;
  } cases[] = {
      {"", CameraFollow::kFollowNone, CameraFollow::kTargetAhead},
      {"follow=\"hero\"", CameraFollow::kFollowActor, CameraFollow::kTargetAhead},
      {"follow=\"\"", CameraFollow::kFollowActor, CameraFollow::kTargetAhead},  // present, even empty
      {"follow=\"hero\" followpos=\"1,2,3\"", CameraFollow::kFollowPosition, CameraFollow::kTargetAhead},
      {"followpos=\"\"", CameraFollow::kFollowNone, CameraFollow::kTargetAhead},  // empty vector: nothing
      {"target=\"door\" targetpos=\"1,2,3\"", CameraFollow::kFollowNone, CameraFollow::kTargetActor},
      {"targetpos=\"4,5,6\"", CameraFollow::kFollowNone, CameraFollow::kTargetPosition},
  };
  for (const Case& c : cases) {
    // A new camera for each row keeps the modes set by one row from reaching the next.
    CameraFollow camera;
    loadFollow(camera, c.attributes);
    EXPECT_EQ(camera.getFollowMode(), c.followMode) << c.attributes;
    EXPECT_EQ(camera.getTargetMode(), c.targetMode) << c.attributes;
  }
}

// The corners are sorted axis by axis, not swapped as a whole. For "10,0,-5;-10,4,5" only x
// changes places, giving -10..10, while y 0..4 and z -5..5 are taken as written.
TEST(CameraFollow, LimitBoxTakesAnyTwoCorners) {
  struct Case {
    const char* box;
    TavVector3D min, max;
  } cases[] = {
      {"10,0,-5;-10,4,5", TavVector3D(-10, 0, -5), TavVector3D(10, 4, 5)},
      {"-10,0,-5;10,4,5", TavVector3D(-10, 0, -5), TavVector3D(10, 4, 5)},
      {"10,0,-5", TavVector3D(-999, -999, -999), TavVector3D(999, 999, 999)},  // one corner: unchanged
  };
  for (const Case& c : cases) {
    CameraFollow camera;
    loadFollow(camera, std::string("targetlimitbox=\"") + c.box + "\"");
    SCOPED_TRACE(c.box);
    // The tolerance is zero because sorting only picks among the parsed numbers; no arithmetic may
    // alter them.
    EXPECT_VEC3_NEAR(c.min, camera.getLimitMin(), 0.0f);
    EXPECT_VEC3_NEAR(c.max, camera.getLimitMax(), 0.0f);
  }
}

// Each source stands at a different place, so the result tells which one was used. The eye is (1,
// 2, 3) + (0, 1, 0) = (1, 3, 3) and not near the hero; the target is the door's body at (-3, 1, 0)
// and not (7, 7, 7).
TEST(CameraFollow, FollowsTheFixedPointOverTheActorAndAimsAtTheActorOverThePoint) {
  Placed hero(TavVector3D(5, 0, 5)), door(TavVector3D(-3, 1, 0));
  TestSceneHost host;
  host.actors = {{"hero", &hero.actor}, {"door", &door.actor}};
  CameraFollow camera;
  loadFollow(camera, "follow=\"hero\" followpos=\"1,2,3\" target=\"door\" targetpos=\"7,7,7\" camoffset=\"0,1,0\"");
  // The names "hero" and "door" are found through the owner, so it has to be set before the first
  // update.
  camera.setOwner(&host);
  camera.update(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 3, 3), camera.getPosition(), 1e-5f);
  EXPECT_VEC3_NEAR(TavVector3D(-3, 1, 0), camera.getTarget(), 1e-5f);
  EXPECT_VEC3_NEAR(camera.getPosition(), camera.getCurrentPosition(), 0.0f);  // first update snaps

  // Without the aimed actor the fixed target is no fallback once "target" replaced it: the
  // point ahead of the followed actor is used (it exists).
  host.actors.erase("door");
  // Removing the door takes effect at once because the actor is looked up again on each update.
  // The hero stands at (5, 0, 5) with heading 0, and the point five units ahead of it is (5, 0,
  // 10).
  camera.update(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(5, 0, 10), camera.getTarget(), 1e-5f);
}

// With no target key the camera aims five units ahead of the hero, here at (5, 0, 0). The target
// offset raises that to (5, 1, 0), and only then does the box cut x to 3. The box holds the target
// alone: the eye keeps z = -4 although the box ends at -3.
TEST(CameraFollow, AimsAheadOfTheFollowedActorAndClampsIntoTheBox) {
  Placed hero(TavVector3D(0, 0, 0), kPi / 2);  // faces +x
  TestSceneHost host;
  host.actors = {{"hero", &hero.actor}};
  CameraFollow camera;
  loadFollow(camera, "follow=\"hero\" camoffset=\"0,2,-4\" tgtoffset=\"0,1,0\" targetlimitbox=\"-3,-3,-3;3,3,3\"");
  camera.setOwner(&host);
  camera.update(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(3, 1, 0), camera.getTarget(), 1e-5f);  // (5, 1, 0) clamped on x
  EXPECT_VEC3_NEAR(TavVector3D(0, 2, -4), camera.getPosition(), 1e-5f);  // not relative: unturned
}

TEST(CameraFollow, FixedPointWithoutAnActorToLookAheadOfKeepsThePreviousTarget) {
  TestSceneHost host;
  CameraFollow camera;
  loadFollow(camera, "followpos=\"1,0,1\" tgtoffset=\"0,1,0\"");
  camera.setOwner(&host);
  // A target that no key or actor could produce, so that keeping it can be told from resetting it
  // to zero.
  camera.setTarget(TavVector3D(4, 4, 4));
  camera.update(0.016f);
  // The second pass matters: an offset added to the kept target each time would have moved it to
  // (4, 6, 4) by now.
  camera.update(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(4, 4, 4), camera.getTarget(), 0.0f);  // no offset piled up either
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 1), camera.getPosition(), 0.0f);
}

TEST(CameraFollow, MissingFollowedActorLeavesThePointsWhereTheyAre) {
  TestSceneHost host;
  CameraFollow camera;
  loadFollow(camera, "follow=\"ghost\"");
  camera.setOwner(&host);
  // The desired eye is set away from the origin so that a snap would show: it would carry (1, 1,
  // 1) over to the current position, which is expected to stay at zero.
  camera.setPosition(TavVector3D(1, 1, 1));
  camera.update(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 0), camera.getCurrentPosition(), 0.0f);  // not even the first snap
  EXPECT_EQ(camera.getQuery(), nullptr);
}

// The heading h comes from d, the horizontal way from the eye base to the target. At pi / 2 the
// offset's z runs along +x and its x along -z, so (1, 0, -2) becomes (-2, 0, -1). At pi both signs
// flip. The length of d plays no part, as the row with a target three units away shows.
TEST(CameraFollow, RelativeOffsetsTurnToTheViewingHeading) {
  struct Case {
    TavVector3D target;   // the fixed target; the eye base is the origin
    TavVector3D eye;      // camera offset (1, 0, -2) turned
  } cases[] = {
      {TavVector3D(0, 0, 1), TavVector3D(1, 0, -2)},   // d = (0, 0, 1): h = 0, unrotated
      {TavVector3D(1, 0, 0), TavVector3D(-2, 0, -1)},  // h = pi/2
      {TavVector3D(0, 0, -3), TavVector3D(-1, 0, 2)},  // h = pi
  };
  for (const Case& c : cases) {
    TestSceneHost host;
    CameraFollow camera;
    loadFollow(camera, "type=\"relative\" followpos=\"0,0,0\" camoffset=\"1,0,-2\"");
    // The target comes through the setter after loading, since the attributes name none; the
    // heading is then worked out from this point during the update.
    camera.setTargetPosition(c.target);
    camera.setOwner(&host);
    camera.update(0.016f);
    EXPECT_VEC3_NEAR(c.eye, camera.getPosition(), 1e-5f);
  }
}

// The target offset turns by the aimed actor's own heading, not by the viewing heading. The door
// faces +x, so (0, 0, 1) becomes (1, 0, 0) and the target (1, 0, 10). The view from the origin to
// the door has heading 0 and would have given (0, 0, 11).
TEST(CameraFollow, RelativeTargetOffsetTurnsWithTheAimedActor) {
  Placed door(TavVector3D(0, 0, 10), kPi / 2);
  TestSceneHost host;
  host.actors = {{"door", &door.actor}};
  CameraFollow camera;
  loadFollow(camera, "type=\"relative\" followpos=\"0,0,0\" target=\"door\" tgtoffset=\"0,0,1\"");
  camera.setOwner(&host);
  camera.update(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 10), camera.getTarget(), 1e-5f);
}

// The actor's coordinate is mapped linearly from its range to the two angles and held within them.
// x = 0.25 over 0..1 gives 40 + 0.25 * 40 = 50, and z = 15 over 10..20 gives 60. An empty range
// would divide by zero, so it yields the lower angle. The z axis is used only when both of its
// keys are present.
TEST(CameraFollow, FieldOfViewFollowsAnActorAlongAnAxis) {
  struct Case {
    const char* keys;
    TavVector3D position;
    float fov;
  } cases[] = {
      {"minfov=\"40\" maxfov=\"80\"", TavVector3D(0.25f, 0, 0), 50.0f},         // x over 0..1
      {"minfov=\"40\" maxfov=\"80\"", TavVector3D(3, 0, 0), 80.0f},             // clamped
      {"minfov=\"40\" maxfov=\"80\" minfovz=\"10\" maxfovz=\"20\"", TavVector3D(0, 0, 15), 60.0f},
      {"minfov=\"40\" maxfov=\"80\" minfovz=\"10\" maxfovz=\"10\"", TavVector3D(0, 0, 15), 40.0f},  // empty range
      {"minfov=\"40\" maxfov=\"80\" minfovz=\"10\"", TavVector3D(0.5f, 0, 15), 60.0f},  // one z key: x stays
      {"fov=\"30\"", TavVector3D(0.5f, 0, 0), 30.0f},                            // both limits
  };
  for (const Case& c : cases) {
    Placed lens(c.position);
    TestSceneHost host;
    host.actors = {{"lens", &lens.actor}};
    CameraFollow camera;
    // A fixed follow point needs no actor, which leaves "lens" as the only name the host has to
    // find.
    loadFollow(camera, std::string("followpos=\"0,0,0\" fovtarget=\"lens\" ") + c.keys);
    camera.setOwner(&host);
    camera.update(0.016f);
    EXPECT_NEAR(camera.getFov(), c.fov, 1e-4f) << c.keys;
  }
}

// Two cameras differ only in the bone and angle keys and are compared with zero tolerance, so a
// key that starts to move the eye or target makes this test fail. The angle is stored as the
// number written, 45, without conversion.
TEST(CameraFollow, BoneAndAngleKeysAreKeptButMoveNothing) {
  Placed hero(TavVector3D(2, 0, 2));
  TestSceneHost host;
  host.actors = {{"hero", &hero.actor}};
  CameraFollow plain, withKeys;
  loadFollow(plain, "follow=\"hero\" camoffset=\"0,1,-3\"");
  loadFollow(withKeys, "follow=\"hero\" camoffset=\"0,1,-3\" followbone=\"head\" followbonesetting=\"no_vertical\" "
                 "forceangle=\"45\"");
  EXPECT_EQ(withKeys.getFollowBone(), TavWString("head"));
  EXPECT_TRUE(withKeys.isNoVertical());
  EXPECT_TRUE(withKeys.hasForceAngle());
  EXPECT_FLOAT_EQ(withKeys.getForceAngle(), 45.0f);
  for (CameraFollow* c : {&plain, &withKeys}) {
    c->setOwner(&host);
    c->update(0.016f);
  }
  EXPECT_VEC3_NEAR(plain.getPosition(), withKeys.getPosition(), 0.0f);
  EXPECT_VEC3_NEAR(plain.getTarget(), withKeys.getTarget(), 0.0f);
}

// Snapping turns both offsets by the followed actor's heading even though the camera was never
// loaded as relative. The hero faces +x, so (0, 0, -2) becomes (-2, 0, 0) and the eye (-1, 0, 1).
TEST(CameraFollow, SnapPlacesTheDesiredPointsFromTheFollowedPose) {
  Placed hero(TavVector3D(1, 0, 1), kPi / 2);
  TestSceneHost host;
  host.actors = {{"hero", &hero.actor}};
  CameraFollow camera;
  camera.setOwner(&host);
  camera.setFollowActor(TavWString("hero"), TavVector3D(0, 0, -2), TavWString());
  // No actor has this name, so the target offset is applied to the hero's pose instead: (0, 0, 3)
  // turns to (3, 0, 0), which gives (4, 0, 1).
  camera.setTargetActor(TavWString("nobody"), TavVector3D(0, 0, 3));
  camera.snap();
  EXPECT_VEC3_NEAR(TavVector3D(-1, 0, 1), camera.getPosition(), 1e-5f);
  EXPECT_VEC3_NEAR(TavVector3D(4, 0, 1), camera.getTarget(), 1e-5f);
  // Only the desired points are written by a snap. The current position stays where it was, unlike
  // after a first update, which brings it along.
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 0), camera.getCurrentPosition(), 0.0f);
}

// An obstacle the query sees (a body with a collision response) at z = 6, between the followed
// actor at the origin and an eye at z = 10.
TEST(CameraFollow, ObstructionPullsTheEyeInOnlyForANearerHit) {
  // Declared before the camera and so destroyed after it: the camera takes its query out of the
  // world when it dies and needs the world to be alive then.
  physics_test::WorldHolder world;
  world->setEnvironment(TavVector3D(), TavVector3D(), 0.0f, 0.0f);
  PhysicsActor* wall = makeBody(TavVector3D(0, 1, 6));
  wall->setCollisionResponse(true);
  world->addActor(wall);
  Placed hero(TavVector3D(0, 0, 0));
  TestSceneHost host;
  host.actors = {{"hero", &hero.actor}};
  host.world = world.get();

  CameraFollow camera;
  loadFollow(camera, "follow=\"hero\" camoffset=\"0,1,10\"");
  camera.setOwner(&host);
  // The first update registers the query, the world's update runs it, and the next camera update
  // uses the result. The eye therefore reacts to an obstacle one round late.
  camera.update(0.016f);
  ASSERT_NE(camera.getQuery(), nullptr);
  EXPECT_EQ(camera.getQuery()->mask, CameraFollow::kObstructionMask);
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 10), camera.getPosition(), 1e-5f);  // no run yet
  world->update(20);
  ASSERT_TRUE(camera.getQuery()->hit);
  camera.update(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 5.5f), camera.getPosition(), 1e-3f);  // the sphere's near side

  // The eye asked for now lies before the last hit: it is not pushed out to it.
  loadFollow(camera, "camoffset=\"0,1,3\"");
  camera.update(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 3), camera.getPosition(), 1e-5f);
  // The world has not run again, so this is still the hit at z = 5.5. The eye stays at 3 because
  // it is nearer than the hit, not because the hit is gone.
  EXPECT_TRUE(camera.getQuery()->hit);

  // The wall belongs to the test, and it leaves the world before it is deleted so that the world
  // keeps no pointer to a dead body.
  world->removeActor(wall);
  delete wall;
}

// Asking twice must give one query: the camera makes it on the first call and uses it again later.
// A second one would show as a count of 2.
TEST(CameraFollow, QueryLeavesTheWorldWithTheCamera) {
  physics_test::WorldHolder world;
  TestSceneHost host;
  host.world = world.get();
  {
    // The inner block ends the camera while the world is still there to be counted.
    CameraFollow camera;
    camera.setOwner(&host);
    camera.avoidObstruction();
    camera.avoidObstruction();
    EXPECT_EQ(world->getQueries().size(), 1u);
  }
  EXPECT_EQ(world->getQueries().size(), 0u);
}

}  // namespace
