// The world: membership, ids, the fixed-step accumulator, contact filters and arbiters, queries
// and the serial form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsManager.h"
#include "tests/physics/PhysicsSceneSupport.h"
#include "tests/support/LogCapture.h"

using namespace physics_test;

TEST(PhysicsManager, ListsBodiesByMassAndNumbersThem) {
  WorldHolder holder;
  PhysicsManager& world = *holder;
  EXPECT_EQ(world.getPriority(), 400);
  EXPECT_STREQ(world.getClassName(), "PhysicsManager");
  const float masses[] = {2.0f, 1.0f, 2.0f, 0.5f, 3.0f};
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  for (float m : masses) {
    bodies.emplace_back(new PhysicsActor());
    place(*bodies.back(), makeSphere(1.0f, m), TavVector3D());
    world.addActor(bodies.back().get());
  }
  const auto& list = world.getActors();
  ASSERT_EQ(list.size(), 5u);
  // Ascending mass; equal masses in the order added.
  const PhysicsActor* expected[] = {bodies[3].get(), bodies[1].get(), bodies[0].get(), bodies[2].get(), bodies[4].get()};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(list[i], expected[i]) << i;
  for (uint16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(bodies[i]->getId(), i);
    EXPECT_EQ(bodies[i]->getWorld(), &world);
    EXPECT_TRUE(world.getDetector()->holds(bodies[i].get()));
  }
  EXPECT_EQ(world.getNextId(), 5u);

  // Added again: left as it is.
  {
    LogCapture log;
    world.addActor(bodies[0].get());
    EXPECT_TRUE(log.contains("added twice"));
  }
  EXPECT_EQ(list.size(), 5u);
  EXPECT_EQ(bodies[0]->getId(), 0);

  world.removeActor(bodies[1].get());
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(bodies[1]->getWorld(), nullptr);
  EXPECT_FALSE(world.getDetector()->holds(bodies[1].get()));
  world.removeActor(bodies[1].get());  // not held: nothing
  EXPECT_EQ(list.size(), 4u);
  bodies[0]->setWorld(nullptr);
  EXPECT_EQ(list.size(), 3u);
  for (auto& b : bodies) b->setWorld(nullptr);
  EXPECT_EQ(list.size(), 0u);
}

TEST(PhysicsManager, RefusedBodyIsLinkedButNotListed) {
  WorldHolder holder;
  PhysicsManager& world = *holder;
  PhysicsActor bare;
  {
    LogCapture log;
    world.addActor(&bare);
    EXPECT_TRUE(log.contains("WARNING! unable to add physics actor to collision detector."));
  }
  EXPECT_EQ(bare.getWorld(), &world);
  EXPECT_EQ(world.getActors().size(), 0u);
  // Given a shape, the same body joins on a second try and stays held.
  place(bare, makeSphere(1.0f), TavVector3D());
  world.addActor(&bare);
  EXPECT_EQ(world.getActors().size(), 1u);
  EXPECT_TRUE(world.getDetector()->holds(&bare));
  EXPECT_EQ(bare.getWorld(), &world);
  bare.setWorld(nullptr);
}

TEST(PhysicsManager, The1025thBodyIsRefused) {
  WorldHolder holder;
  PhysicsManager& world = *holder;
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  for (int i = 0; i < 1025; ++i) {
    bodies.emplace_back(new PhysicsActor());
    place(*bodies.back(), makeSphere(1.0f), TavVector3D(0, 0, static_cast<float>(i)));
  }
  LogCapture log;
  for (auto& b : bodies) world.addActor(b.get());
  EXPECT_EQ(world.getActors().size(), 1024u);
  EXPECT_TRUE(log.contains("buffer is full"));
  EXPECT_TRUE(log.contains("unable to add physics actor"));
  world.removeActor(bodies[7].get());
  world.addActor(bodies[1024].get());
  EXPECT_EQ(world.getActors().size(), 1024u);
  EXPECT_TRUE(world.getDetector()->holds(bodies[1024].get()));
  for (auto& b : bodies) b->setWorld(nullptr);
}

// Stepping.

namespace {

// Counts the steps a world runs by the momentum a free body gains (one step adds g dt).
struct StepCounter {
  Scene scene;
  PhysicsActor* body;
  StepCounter() { body = scene.add(makeSphere(0.5f), TavVector3D(0, 1000, 0)); }
  int stepsSoFar() const {
    // Damping aside, each step adds 9.8 x 0.016 of downward velocity.
    return static_cast<int>(std::lround(-body->getVelocity().y / (9.8f * 0.016f)));
  }
};

}  // namespace

TEST(PhysicsManager, AccumulatorRunsFixedSteps) {
  {
    StepCounter c;
    PhysicsManager& world = c.scene.world();
    world.update(16);
    EXPECT_EQ(c.stepsSoFar(), 0);  // equal to one step: the comparison is strict
    EXPECT_FLOAT_EQ(world.getAccumulator(), 0.016f);
    for (int i = 1; i <= 5; ++i) {
      world.update(16);
      EXPECT_EQ(c.stepsSoFar(), i);
      EXPECT_NEAR(world.getAccumulator(), 0.016f, 1e-6f);
    }
  }
  {
    StepCounter c;
    c.scene.world().update(300);  // cut to 0.25 s: 15 steps, about 0.01 s left
    EXPECT_EQ(c.stepsSoFar(), 15);
    EXPECT_NEAR(c.scene.world().getAccumulator(), 0.01f, 1e-5f);
  }
  {
    StepCounter c;
    c.scene.world().setVariableStep(true);
    c.scene.world().update(300);  // one step of the whole 0.3 s
    EXPECT_NEAR(c.body->getVelocity().y, -9.8f * 0.3f * (1.0f - 0.005f * 0.3f), 1e-3f);
    EXPECT_EQ(c.scene.world().getAccumulator(), 0.0f);
  }
  {
    // Paused: time piles up, nothing steps, collision lists are kept; on resume the pile is cut.
    StepCounter c;
    PhysicsManager& world = c.scene.world();
    world.setPaused(true);
    c.body->addCollision(nullptr, 0, 0, TavVector3D(), TavVector3D());
    world.update(1000);
    EXPECT_EQ(c.stepsSoFar(), 0);
    EXPECT_EQ(c.body->getCollisions().size(), 1u);
    EXPECT_FLOAT_EQ(world.getAccumulator(), 1.0f);
    world.setPaused(false);
    world.update(0);
    EXPECT_EQ(c.stepsSoFar(), 15);
    EXPECT_EQ(c.body->getCollisions().size(), 0u);
  }
  {
    // A time scale of 0 freezes the world; the collision lists are still emptied.
    StepCounter c;
    PhysicsManager& world = c.scene.world();
    world.setTimeScale(0.0f);
    c.body->addCollision(nullptr, 0, 0, TavVector3D(), TavVector3D());
    for (int i = 0; i < 10; ++i) world.update(16);
    EXPECT_EQ(c.stepsSoFar(), 0);
    EXPECT_EQ(c.body->getCollisions().size(), 0u);
    world.setTimeScale(2.0f);
    world.update(16);  // 0.032 s
    EXPECT_EQ(c.stepsSoFar(), 1);
  }
}

TEST(PhysicsManager, TheWorldJoinsTheUpdateList) {
  PhysicsManager* world = new PhysicsManager();
  EXPECT_TRUE(EventManager::getInstance()->containsManager(world));
  Scene probe;  // a second world to show the first one stepping through the list
  PhysicsActor body;
  place(body, makeSphere(0.5f), TavVector3D(0, 10, 0));
  world->addActor(&body);
  EventManager::getInstance()->update(16);
  EventManager::getInstance()->update(16);
  EXPECT_LT(body.getVelocity().y, 0.0f);
  body.setWorld(nullptr);
  EventManager::retireManager(world);  // the list held the last reference
  EXPECT_FALSE(EventManager::getInstance()->containsManager(world));
}

TEST(PhysicsManager, CollisionsAreKeyedBySmallerIdFirst) {
  // Ids 7 and 3 either way round: the body of id 3 is always A, under the key 3 << 16 | 7, and
  // the contact normal points from B towards A.
  for (bool upperIsSeven : {true, false}) {
    Scene scene;
    PhysicsManager& world = scene.world();
    world.setEnvironment(TavVector3D(), TavVector3D(), 0.0f, 1.293f);
    PhysicsActor* upper = scene.add(makeSphere(1.0f), TavVector3D(0, 1.5f, 0));
    PhysicsActor* lower = scene.add(makeSphere(1.0f), TavVector3D(0, 0, 0));
    upper->setId(upperIsSeven ? 7 : 3);
    lower->setId(upperIsSeven ? 3 : 7);
    PhysicsActor* a = upperIsSeven ? lower : upper;
    PhysicsActor* b = upperIsSeven ? upper : lower;

    world.step(0.016f, true);
    ASSERT_EQ(world.getArbiters().size(), 1u);
    const auto* node = world.getArbiters().begin();
    EXPECT_EQ(node->key, (3u << 16) | 7u);
    EXPECT_EQ(node->value.getActorA(), a);
    EXPECT_EQ(node->value.getActorB(), b);
    const auto* contact = static_cast<const ConstraintContact*>(node->value.getConstraints()[0]);
    const TavVector3D bToA = physicsNormalised(a->getPosition() - b->getPosition(), TavVector3D());
    EXPECT_VEC3_NEAR(bToA, contact->normal, 1e-5f);
    // Both record the collision; the normals point from the other body towards each.
    ASSERT_EQ(upper->getCollisions().size(), 1u);
    ASSERT_EQ(lower->getCollisions().size(), 1u);
    EXPECT_EQ(upper->getCollisions()[0].other, lower);
    EXPECT_EQ(lower->getCollisions()[0].other, upper);
    EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), upper->getCollisions()[0].normal, 1e-5f);
    EXPECT_VEC3_NEAR(TavVector3D(0, -1, 0), lower->getCollisions()[0].normal, 1e-5f);
    // The solver pushed them apart.
    EXPECT_GT(upper->getVelocity().y, 0.0f);
    EXPECT_LT(lower->getVelocity().y, 0.0f);
  }
}

TEST(PhysicsManager, ResponseMasksAndStaticPairsGetNoArbiter) {
  Scene scene;
  PhysicsManager& world = scene.world();
  world.setEnvironment(TavVector3D(), TavVector3D(), 0.0f, 1.293f);
  PhysicsActor* a = scene.add(makeSphere(1.0f), TavVector3D(0, 0, 0));
  PhysicsActor* b = scene.add(makeSphere(1.0f), TavVector3D(0, 1.5f, 0));
  a->setCollisionResponseMask(0x1);
  b->setCollisionResponseMask(0x2);
  world.step(0.016f, true);
  EXPECT_EQ(a->getCollisions().size(), 1u);  // the event is still recorded
  EXPECT_EQ(world.getArbiters().size(), 0u);
  EXPECT_EQ(a->getVelocity().y, 0.0f);
  b->setCollisionResponseMask(0x3);
  world.step(0.016f, true);
  EXPECT_EQ(world.getArbiters().size(), 1u);

  // A disabled body gets no forces and no pairs, but follows its velocity.
  PhysicsActor* c = scene.add(makeSphere(1.0f), TavVector3D(10, 0, 0));
  world.setEnvironment(TavVector3D(0, -9.8f, 0), TavVector3D(), 0.0f, 1.293f);
  c->setVelocity(TavVector3D(1, 0, 0));
  c->setEnabled(false);
  scene.add(makeSphere(1.0f), TavVector3D(10, 1.0f, 0));
  world.step(0.5f, true);
  EXPECT_EQ(c->getCollisions().size(), 0u);
  EXPECT_VEC3_NEAR(TavVector3D(10.5f, 0, 0), c->getPosition(), 1e-5f);
}

TEST(PhysicsManager, PositionLockedBodyStaysFinite) {
  // The loader gives a position-locked body the static mass: it must get no weight, and the
  // step must stay finite while it turns.
  Scene scene;
  PhysicsAsset* shape = makeCube(TavVector3D(1, 1, 1));
  shape->setMass(kPhysicsStaticMass);
  shape->computeInertia();
  PhysicsActor* pivot = scene.add(shape, TavVector3D(0, 0, 0));
  pivot->setLocks(true, false);
  pivot->setAngularMomentum(TavVector3D(0, 1, 0));
  PhysicsActor* ball = scene.add(makeSphere(0.5f), TavVector3D(0.5f, 1.6f, 0));
  scene.steps(200);
  EXPECT_TRUE(scene.allFinite());
  EXPECT_VEC3_NEAR(TavVector3D(), pivot->getPosition(), 0.0f);
  EXPECT_TRUE(physicsIsFinite(pivot->getCurrentState().torque));
  EXPECT_TRUE(physicsIsFinite(ball->getPosition()));
}

TEST(PhysicsManager, IdsAreNeverSharedAfterWrapping) {
  Scene scene;
  PhysicsManager& world = scene.world();
  PhysicsActor* keeper = scene.add(makeSphere(0.1f), TavVector3D());  // id 0, stays
  PhysicsActor* second = scene.add(makeSphere(0.1f), TavVector3D(5, 0, 0));  // id 1, stays
  PhysicsActor temp;
  place(temp, makeSphere(0.1f), TavVector3D(-5, 0, 0));
  for (int i = 0; i < 65534; ++i) {
    world.addActor(&temp);
    world.removeActor(&temp);
  }
  ASSERT_EQ(world.getNextId(), 65536u);
  // The count wraps to 0 and 1, which the kept bodies hold: the new body gets 2.
  world.addActor(&temp);
  EXPECT_EQ(temp.getId(), 2);
  EXPECT_EQ(keeper->getId(), 0);
  EXPECT_EQ(second->getId(), 1);
  temp.setWorld(nullptr);
}

TEST(PhysicsManager, ArbitersLiveWhileTheirPairTouches) {
  Scene scene;
  PhysicsManager& world = scene.world();
  world.setEnvironment(TavVector3D(), TavVector3D(), 0.0f, 1.293f);
  PhysicsActor* a = scene.add(makeSphere(1.0f), TavVector3D(0, 0, 0));
  PhysicsActor* b = scene.add(makeSphere(1.0f), TavVector3D(0, 1.9f, 0));
  world.step(0.016f, true);
  ASSERT_EQ(world.getArbiters().size(), 1u);
  EXPECT_EQ(world.getContactCount(), 1u);
  // Moved far apart: the contact fails validity at the next pre-step (the list empties), and
  // the arbiter goes at the step after.
  a->setPosition(TavVector3D(0, -50, 0));
  a->setVelocity(TavVector3D());
  b->setVelocity(TavVector3D());
  world.step(0.016f, true);
  ASSERT_EQ(world.getArbiters().size(), 1u);
  EXPECT_EQ(world.getArbiters().begin()->value.getConstraints().size(), 0u);
  world.step(0.016f, true);
  EXPECT_EQ(world.getArbiters().size(), 0u);

  // A lock change clears the pair's contacts but keeps its arbiter; leaving the world erases it.
  a->setPosition(TavVector3D(0, 0, 0));
  world.step(0.016f, true);
  ASSERT_EQ(world.getArbiters().size(), 1u);
  b->setLocks(false, false);
  EXPECT_EQ(world.getArbiters().size(), 1u);
  EXPECT_EQ(world.getArbiters().begin()->value.getConstraints().size(), 0u);
  world.removeActor(b);
  EXPECT_EQ(world.getArbiters().size(), 0u);
}

// Queries.

TEST(PhysicsManager, SegmentQueriesFindTheNearestHitAhead) {
  Scene scene;
  PhysicsManager& world = scene.world();
  PhysicsActor* floor = scene.addFloor();
  PhysicsActor* near = scene.add(makeSphere(1.0f), TavVector3D(0, 5, 10));
  scene.add(makeBoxMesh(TavVector3D(1, 1, 1)), TavVector3D(0, 5, 20), axisAngle(90, TavVector3D(0, 1, 0)));
  TavVector3D v0, v1, v2, hit;
  // Along +z from the origin's height 5: the sphere's near side first.
  ASSERT_TRUE(world.segmentQuery(TavVector3D(0, 5, 0), TavVector3D(0, 5, 30), v0, v1, v2, hit, 0));
  EXPECT_VEC3_NEAR(TavVector3D(0, 5, 9), hit, 1e-3f);
  // Starting past the sphere: the cube's face.
  ASSERT_TRUE(world.segmentQuery(TavVector3D(0, 5, 12), TavVector3D(0, 5, 30), v0, v1, v2, hit, 0));
  EXPECT_VEC3_NEAR(TavVector3D(0, 5, 19), hit, 1e-3f);
  // Ending short of everything: no hit, the outputs untouched.
  const TavVector3D marker(7, 7, 7);
  hit = marker;
  EXPECT_FALSE(world.segmentQuery(TavVector3D(0, 5, 0), TavVector3D(0, 5, 8.5f), v0, v1, v2, hit, 0));
  EXPECT_EQ(hit, marker);
  // Rising from above the floor: the floor lies behind the start and is no hit.
  EXPECT_FALSE(world.segmentQuery(TavVector3D(0, 5, 0), TavVector3D(0, 9, 0), v0, v1, v2, hit, 0));
  EXPECT_FALSE(world.rayQuery(TavVector3D(0, 5, 0), TavVector3D(0, 1, 0), v0, v1, v2, hit, 0));
  // Going down: the floor.
  ASSERT_TRUE(world.rayQuery(TavVector3D(3, 5, 0), TavVector3D(0, -2, 0), v0, v1, v2, hit, 0));
  EXPECT_VEC3_NEAR(TavVector3D(3, 0, 0), hit, 1e-3f);
  // A ray starting inside the sphere reports nothing behind it; it finds the cube ahead.
  ASSERT_TRUE(world.rayQuery(TavVector3D(0, 5, 10), TavVector3D(0, 0, 1), v0, v1, v2, hit, 0));
  EXPECT_VEC3_NEAR(TavVector3D(0, 5, 19), hit, 1e-3f);
  // Mask 8 (a collision response) leaves out the bodies without one.
  near->setCollisionResponseMask(0);
  ASSERT_TRUE(world.segmentQuery(TavVector3D(0, 5, 0), TavVector3D(0, 5, 30), v0, v1, v2, hit,
                                 PhysicsActor::kFlagCollisionResponse));
  EXPECT_VEC3_NEAR(TavVector3D(0, 5, 19), hit, 1e-3f);
  // Mask 3 (static bodies) finds only the floor.
  ASSERT_TRUE(world.segmentQuery(TavVector3D(0, 5, 0), TavVector3D(0, -5, 30), v0, v1, v2, hit, 3));
  EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
  (void)floor;
}

TEST(PhysicsManager, RegisteredQueriesRunAfterEachUpdate) {
  Scene scene;
  PhysicsManager& world = scene.world();
  scene.addFloor();
  IntersectQuery query;
  query.start.set(0, 5, 0);
  query.end.set(0, -1, 0);
  query.isSegment = false;
  EXPECT_EQ(world.addIntersectQuery(&query), 0u);
  world.update(16);
  EXPECT_FALSE(query.hit);  // inactive
  query.active = true;
  world.update(16);
  EXPECT_TRUE(query.hit);
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 0), query.hitPoint, 1e-3f);
  query.isSegment = true;
  query.end.set(0, 1, 0);
  world.update(16);
  EXPECT_FALSE(query.hit);
  world.removeIntersectQuery(&query);
  world.removeIntersectQuery(&query);  // not registered: nothing
  EXPECT_EQ(world.getQueries().size(), 0u);
}

// Serial form.

TEST(PhysicsManager, SerialFormRoundTrips) {
  Scene scene;
  PhysicsManager& world = scene.world();
  world.setEnvironment(TavVector3D(0, -5, 0), TavVector3D(1, 0, 0), 0.5f, 1.5f);
  scene.addFloor();
  scene.add(makeSphere(0.5f), TavVector3D(1, 2, 3));
  scene.add(makeTetrahedron(1.0f), TavVector3D(-1, 2, 3), axisAngle(30, TavVector3D(0, 1, 0)));
  world.update(40);
  const std::vector<uint8_t> bytes = writeBytes(world);

  WorldHolder back;
  ASSERT_TRUE(readBytes(*back, bytes));
  EXPECT_NEAR(back->getStepSize(), 0.016f, 1e-4f);
  EXPECT_NEAR(back->getAccumulator(), world.getAccumulator(), 1e-4f);
  EXPECT_VEC3_NEAR(TavVector3D(0, -5, 0), back->getGravity(), 1e-4f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 0), back->getWind(), 1e-4f);
  EXPECT_NEAR(back->getAirDrag(), 0.5f, 1e-4f);
  ASSERT_EQ(back->getActors().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_VEC3_NEAR(world.getActors()[i]->getPosition(), back->getActors()[i]->getPosition(), 1e-4f);
    EXPECT_EQ(back->getActors()[i]->getWorld(), nullptr);  // neither numbered nor detected
  }
  EXPECT_EQ(back->getDetector()->getActorCount(), 0u);

  // Reading again into the filled world warns and replaces the list.
  LogCapture log;
  ASSERT_TRUE(readBytes(*back, bytes));
  EXPECT_TRUE(log.contains("[RV] Warning: you are probably leaking memory"));
  EXPECT_EQ(back->getActors().size(), 3u);
}

TEST(PhysicsManager, SerialStepSizeMustBeUsable) {
  // A step of 1/65536 s would run 16384 steps a frame: refused, the default kept.
  for (float stepSize : {0.0f, -0.016f, 0.0000153f, 0.5f}) {
    WorldHolder source;
    source->setStepSize(stepSize, 10);
    const std::vector<uint8_t> bytes = writeBytes(*source);
    WorldHolder back;
    LogCapture log;
    ASSERT_TRUE(readBytes(*back, bytes));
    EXPECT_FLOAT_EQ(back->getStepSize(), 0.016f) << stepSize;
    EXPECT_TRUE(log.contains("step size")) << stepSize;
  }
  WorldHolder source;
  source->setStepSize(0.008f, 10);
  WorldHolder back;
  ASSERT_TRUE(readBytes(*back, writeBytes(*source)));
  EXPECT_NEAR(back->getStepSize(), 0.008f, 1e-4f);
}

TEST(PhysicsManager, SerialCountIsCheckedBeforeAnyBodyIsMade) {
  Scene scene;
  scene.add(makeSphere(0.5f), TavVector3D(1, 2, 3));
  std::vector<uint8_t> bytes = writeBytes(scene.world());
  // The count sits after two floats, two vectors and two floats.
  const size_t at = 4 * (2 + 3 + 3 + 2);
  for (uint32_t count : {2u, 0xFFFFFFFFu}) {
    std::memcpy(&bytes[at], &count, 4);  // the serializer's byte order is little-endian here
    WorldHolder back;
    LogCapture log;
    EXPECT_FALSE(readBytes(*back, bytes)) << count;
    EXPECT_EQ(back->getActors().size(), 0u) << count;
  }
  // Every stream cut short of the world's own fields fails without reading past its end (the
  // buffer reports that through the assertion channel, fatal in tests).
  for (size_t n = 0; n < at + 4; ++n) {
    WorldHolder back;
    LogCapture log;
    EXPECT_FALSE(readBytes(*back, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)))) << n;
    EXPECT_FLOAT_EQ(back->getStepSize(), 0.016f) << n;
  }
}
