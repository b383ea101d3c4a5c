// Rigid bodies: the momentum model, locks, masks, forces, queries through the shape and the
// two serial forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/physics/PhysicsManager.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace physics_test;

TEST(PhysicsActor, NewBodyDefaults) {
  PhysicsActor body;
  EXPECT_TRUE(body.isEnabled());
  EXPECT_FALSE(body.isAttached());
  EXPECT_FALSE(body.isStatic());
  EXPECT_EQ(body.getCollisionCheckMask(), 0xFFFFFFFFu);
  EXPECT_EQ(body.getCollisionResponseMask(), 0xFFFFFFFFu);
  EXPECT_EQ(body.getShape(), nullptr);
  EXPECT_EQ(body.getOwner(), nullptr);
  EXPECT_EQ(body.getWorld(), nullptr);
  EXPECT_EQ(body.getCollisions().size(), 0u);
  EXPECT_GE(body.getCollisions().capacity(), 4u);
  EXPECT_EQ(body.getCurrentState().orientation, TavQuaternion());
  EXPECT_EQ(body.getCurrentState().inverseInertiaWorld, TavMatrix3D());
  EXPECT_EQ(body.getClassID(), hashString("PhysicsActor"));
  // Without a shape the body has no mass to divide by.
  EXPECT_EQ(body.getMass(), 0.0f);
  EXPECT_EQ(body.getInverseMass(), 0.0f);
  body.setMomentum(TavVector3D(1, 2, 3));
  body.recalculate();
  EXPECT_VEC3_NEAR(TavVector3D(), body.getVelocity(), 0.0f);
}

TEST(PhysicsActor, FlagsFromLocksAndMasks) {
  struct Row {
    bool position, orientation;
    uint32_t check, response, flags;
  } rows[] = {
      {false, false, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xCu},
      {true, false, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xDu},
      {false, true, 0u, 0xFFFFFFFFu, 0xAu},
      {true, true, 4u, 0u, 0x7u},
      {false, false, 0u, 0u, 0x0u},
  };
  for (const Row& row : rows) {
    PhysicsActor body;
    body.setLocks(row.position, row.orientation);
    body.setCollisionCheckMask(row.check);
    body.setCollisionResponseMask(row.response);
    EXPECT_EQ(body.getFlags(), row.flags);
    EXPECT_EQ(body.isStatic(), row.position && row.orientation);
  }
  PhysicsActor body;
  body.setCollisionCheck(false);
  EXPECT_FALSE(body.getCollisionCheck());
  EXPECT_EQ(body.getCollisionCheckMask(), 0u);
  body.setCollisionResponse(true);
  EXPECT_EQ(body.getCollisionResponseMask(), 0xFFFFFFFFu);
}

TEST(PhysicsActor, SetShapeTypeMakesPlanesSpheresAndMeshesOnly) {
  PhysicsActor body;
  body.setShapeType(kPhysicsAssetPlane);
  EXPECT_EQ(body.getShape()->getType(), kPhysicsAssetPlane);
  body.setShapeType(kPhysicsAssetSphere);
  EXPECT_EQ(body.getShape()->getType(), kPhysicsAssetSphere);
  body.setShapeType(kPhysicsAssetMesh);
  EXPECT_EQ(body.getShape()->getType(), kPhysicsAssetMesh);
  PhysicsAsset* kept = body.getShape();
  body.setShapeType(kPhysicsAssetCube);  // cubes come from the loader only
  body.setShapeType(0);
  body.setShapeType(9);
  EXPECT_EQ(body.getShape(), kept);
}

TEST(PhysicsActor, VelocityAndMomentumSetters) {
  PhysicsActor body;
  place(body, makeSphere(1.0f, 2.0f), TavVector3D());
  body.setAngularMomentum(TavVector3D(0, 0.8f, 0));
  const TavVector3D w = body.getAngularVelocity();
  body.setVelocity(TavVector3D(1, 2, 3));
  EXPECT_VEC3_NEAR(TavVector3D(2, 4, 6), body.getMomentum(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), body.getVelocity(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(2, 4, 6), body.getPreviousState().momentum, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), body.getPreviousState().velocity, 0.0f);
  EXPECT_VEC3_NEAR(w, body.getAngularVelocity(), 0.0f);  // not refreshed

  body.setMomentum(TavVector3D(4, 0, 0));
  EXPECT_VEC3_NEAR(TavVector3D(2, 0, 0), body.getVelocity(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(2, 0, 0), body.getPreviousState().velocity, 0.0f);

  // setAngularMomentum refreshes both states: I = 0.4 * 2 * 1 = 0.8, so w = L / 0.8.
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), body.getAngularVelocity(), 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), body.getPreviousState().angularVelocity, 1e-6f);
}

TEST(PhysicsActor, AngularVelocityRoundTripsThroughTheWorldInertia) {
  PhysicsActor body;
  place(body, makeCube(TavVector3D(1, 2, 3), 2.0f), TavVector3D(), axisAngle(37.0f, TavVector3D(1, 2, -1)));
  const TavVector3D w(0.3f, -1.2f, 0.7f);
  body.setAngularVelocity(w);
  EXPECT_VEC3_NEAR(w, body.getAngularVelocity(), 0.0f);
  body.recalculate();
  EXPECT_VEC3_NEAR(w, body.getAngularVelocity(), 1e-5f);
  // The world inverse inertia is R I⁻¹ Rᵀ: a body-frame axis keeps its principal value.
  const TavVector3D x = body.getOrientation().rotate(TavVector3D(1, 0, 0));
  const TavVector3D ix = body.getCurrentState().inverseInertiaWorld.transformVector(x);
  EXPECT_VEC3_NEAR(x * (3.0f / (13.0f * 2.0f)), ix, 1e-6f);
}

TEST(PhysicsActor, ApplyImpulseRespectsTheLocks) {
  PhysicsActor body;
  place(body, makeSphere(1.0f, 2.0f), TavVector3D(5, 0, 0));
  body.applyImpulse(TavVector3D(0, 0, 2), TavVector3D(1, 0, 0));
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 2), body.getMomentum(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 1), body.getVelocity(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, -2, 0), body.getAngularMomentum(), 0.0f);  // r x J
  EXPECT_VEC3_NEAR(TavVector3D(0, -2.5f, 0), body.getAngularVelocity(), 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(-2.5f, 0, 1), body.getPointVelocity(TavVector3D(5, 0, 1)), 1e-6f);

  // Position locked only: momentum reset to zero, velocity zero, the body still turns.
  PhysicsActor pinned;
  place(pinned, makeSphere(1.0f, 2.0f), TavVector3D());
  pinned.setLocks(true, false);
  pinned.setMomentum(TavVector3D(3, 0, 0));
  pinned.applyImpulse(TavVector3D(0, 0, 2), TavVector3D(1, 0, 0));
  EXPECT_VEC3_NEAR(TavVector3D(), pinned.getMomentum(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(), pinned.getVelocity(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, -2.5f, 0), pinned.getAngularVelocity(), 1e-6f);
  EXPECT_EQ(pinned.getInverseMass(), 0.0f);

  PhysicsActor noTurn;
  place(noTurn, makeSphere(1.0f, 2.0f), TavVector3D());
  noTurn.setLocks(false, true);
  noTurn.applyImpulse(TavVector3D(0, 0, 2), TavVector3D(1, 0, 0));
  EXPECT_VEC3_NEAR(TavVector3D(), noTurn.getAngularMomentum(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(), noTurn.getAngularVelocity(), 0.0f);
  EXPECT_EQ(noTurn.getCurrentState().inverseInertiaWorld.m[0], 0.0f);
  EXPECT_EQ(noTurn.getCurrentState().inverseInertiaWorld.m[15], 1.0f);
}

TEST(PhysicsActor, DampingIsPerUnitOfTime) {
  PhysicsActor body;
  place(body, makeSphere(1.0f, 1.0f), TavVector3D());
  body.setMomentum(TavVector3D(10, 0, 0));
  body.setAngularMomentum(TavVector3D(0, 4, 0));
  body.integrateMomentum(0.016f, 0.995f, 0.995f);
  EXPECT_NEAR(body.getMomentum().x, 10.0f * 0.99992f, 1e-5f);
  EXPECT_NEAR(body.getAngularMomentum().y, 4.0f * 0.99992f, 1e-5f);
  for (int i = 1; i < 100; ++i) body.integrateMomentum(0.016f, 0.995f, 0.995f);
  EXPECT_NEAR(body.getMomentum().x, 10.0f * std::pow(0.99992, 100), 1e-4f);
  // Twice the steps of half the length damp alike to first order.
  PhysicsActor fine;
  place(fine, makeSphere(1.0f, 1.0f), TavVector3D());
  fine.setMomentum(TavVector3D(10, 0, 0));
  for (int i = 0; i < 200; ++i) fine.integrateMomentum(0.008f, 0.995f, 0.995f);
  EXPECT_NEAR(fine.getMomentum().x, body.getMomentum().x, 1e-3f);
}

TEST(PhysicsActor, ForcesIntoMomenta) {
  PhysicsActor body;
  place(body, makeCube(TavVector3D(1, 1, 1), 2.0f), TavVector3D(1, 0, 0));
  body.addForce(Force{TavVector3D(0, 4, 0), TavVector3D(100, 100, 100)});  // at the centre: no torque
  body.getStepForces().add(Force{TavVector3D(0, 0, 2), TavVector3D(2, 0, 0)});
  body.integrateMomentum(0.5f, 1.0f, 1.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 4, 2), body.getCurrentState().force, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, -2, 0), body.getCurrentState().torque, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 2, 1), body.getMomentum(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0.5f), body.getVelocity(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, -1, 0), body.getAngularMomentum(), 0.0f);
  // Step forces last one step; user forces stay until cleared.
  EXPECT_EQ(body.getStepForces().size(), 0u);
  EXPECT_EQ(body.getForces().size(), 1u);
  body.integrateMomentum(0.5f, 1.0f, 1.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 4, 1), body.getMomentum(), 0.0f);
  body.clearUserForces();
  EXPECT_EQ(body.getForces().size(), 0u);
}

TEST(PhysicsActor, IntegrationKeepsThePreviousPose) {
  PhysicsActor body;
  place(body, makeSphere(1.0f, 1.0f), TavVector3D(0, 10, 0));
  body.setVelocity(TavVector3D(0, -2, 0));
  body.integrateMomentum(0.25f, 1.0f, 1.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 10, 0), body.getPreviousState().position, 0.0f);
  body.integratePosition(0.25f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 9.5f, 0), body.getPosition(), 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 10, 0), body.getPreviousState().position, 0.0f);
  // The momentum step keeps the previous position and orientation saved by integratePosition.
  body.integrateMomentum(0.25f, 1.0f, 1.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 10, 0), body.getPreviousState().position, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, -2, 0), body.getPreviousState().velocity, 0.0f);

  // Spinning about y at 1 rad/s for many small steps turns the body by about that angle.
  PhysicsActor spinner;
  place(spinner, makeSphere(1.0f, 1.0f), TavVector3D());
  spinner.setAngularVelocity(TavVector3D(0, 1, 0));
  for (int i = 0; i < 1000; ++i) spinner.integratePosition(0.001f);
  const TavVector3D x = spinner.getOrientation().rotate(TavVector3D(1, 0, 0));
  EXPECT_NEAR(x.x, std::cos(1.0f), 1e-3f);
  EXPECT_NEAR(x.z, -std::sin(1.0f), 1e-3f);
  const TavQuaternion& q = spinner.getOrientation();
  EXPECT_NEAR(q.dot(q), 1.0f, 1e-5f);

  // Both locks: the body stays where it is.
  PhysicsActor fixed;
  place(fixed, makeSphere(1.0f, 1.0f), TavVector3D(1, 2, 3));
  fixed.setLocks(true, true);
  fixed.getCurrentState().velocity = TavVector3D(5, 5, 5);
  fixed.getCurrentState().angularVelocity = TavVector3D(5, 5, 5);
  fixed.integratePosition(0.1f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), fixed.getPosition(), 0.0f);
  EXPECT_EQ(fixed.getOrientation(), TavQuaternion());
}

TEST(PhysicsActor, DrawablePositionAndShapeQueries) {
  PhysicsActor body;
  place(body, makeCube(TavVector3D(1, 2, 3)), TavVector3D(1, 2, 3));
  body.setDrawableOffset(TavVector3D(-1, -2, -3));
  EXPECT_VEC3_NEAR(TavVector3D(), body.getDrawablePosition(), 0.0f);
  const TavQuaternion quarter = axisAngle(90.0f, TavVector3D(0, 1, 0));
  body.setOrientation(quarter);
  body.setDrawableOffset(TavVector3D(1, 0, 0));
  EXPECT_VEC3_NEAR(TavVector3D(1, 2, 2), body.getDrawablePosition(), 1e-6f);
  // Support along world +x: the body's local +z axis (half extent 3) now points along world +x.
  EXPECT_NEAR(body.getSupportPoint(TavVector3D(1, 0, 0)).x, 1.0f + 3.0f, 1e-5f);
  EXPECT_NEAR(body.getSweptSupportPoint(TavVector3D(1, 0, 0), TavVector3D(2, 0, 0)).x, 6.0f, 1e-5f);

  PhysicsActor ball;
  place(ball, makeSphere(2.0f), TavVector3D(0, 1, 0));
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, -2), ball.getSupportPoint(TavVector3D(0, 0, -5)), 1e-6f);
  EXPECT_TRUE(physicsIsFinite(ball.getSupportPoint(TavVector3D())));

  // Projections take a world direction: a mesh turned a quarter about y answers along world x
  // what its local z holds.
  PhysicsMesh* mesh = new PhysicsMesh();
  mesh->addPoint(TavVector3D(1, 0, 0));
  mesh->addPoint(TavVector3D(0, 0, 4));
  PhysicsActor turned;
  place(turned, mesh, TavVector3D(), quarter);
  EXPECT_NEAR(turned.getMaxProjection(TavVector3D(1, 0, 0)), 4.0f, 1e-5f);
  EXPECT_NEAR(turned.getMaxAbsProjection(TavVector3D(0, 0, 1)), 1.0f, 1e-5f);

  // scaleShape touches meshes only.
  turned.scaleShape(2.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 8), mesh->getPoints()[1], 0.0f);
  turned.scaleShape(TavVector3D(1, 1, 0.5f));
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 4), mesh->getPoints()[1], 0.0f);
  ball.scaleShape(3.0f);
  EXPECT_EQ(ball.getBoundingRadius(), 2.0f);
  EXPECT_VEC3_NEAR(TavVector3D(2, 2, 2), ball.getExtents(), 0.0f);
}

TEST(PhysicsActor, CrossSectionAtTheBodysPose) {
  PhysicsActor body;
  place(body, makeBoxMesh(TavVector3D(1, 1, 1)), TavVector3D(10, 5, 0));
  PhysicsCrossSection section;
  ASSERT_TRUE(body.getCrossSection(5.0f, section));
  EXPECT_NEAR(section.centre.x, 10.0f, 1e-5f);
  EXPECT_NEAR(section.centre.y, 0.0f, 1e-5f);
  EXPECT_FALSE(body.getCrossSection(7.0f, section));
}

TEST(PhysicsActor, CollisionEventsAccumulateUntilCleared) {
  PhysicsActor a, b;
  CollisionEvent& e = a.addCollision(&b, 0.008f, 0.25f, TavVector3D(1, 2, 3), TavVector3D(0, 1, 0));
  EXPECT_EQ(e.other, &b);
  a.addCollision(&b, 0.0f, 0.0f, TavVector3D(), TavVector3D(0, -1, 0));
  ASSERT_EQ(a.getCollisions().size(), 2u);
  EXPECT_EQ(a.getCollisions()[0].depth, 0.25f);
  EXPECT_VEC3_NEAR(TavVector3D(0, -1, 0), a.getCollisions()[1].normal, 0.0f);
  const uint32_t capacity = a.getCollisions().capacity();
  a.clearCollisions();
  EXPECT_EQ(a.getCollisions().size(), 0u);
  EXPECT_EQ(a.getCollisions().capacity(), capacity);
}

TEST(PhysicsActor, SerialFormsRoundTrip) {
  PhysicsActor body;
  PhysicsMesh* mesh = makeTetrahedron(1.0f);
  mesh->setMass(2.0f);
  mesh->computeInertia();
  place(body, mesh, TavVector3D(1.5f, -2.25f, 3), axisAngle(30.0f, TavVector3D(0, 0, 1)));
  body.setLocks(false, true);
  body.setVelocity(TavVector3D(0.5f, 0, -1));
  body.setAngularMomentum(TavVector3D(0.25f, 0, 0));
  body.getCurrentState().position = TavVector3D(1.75f, -2, 3);

  std::vector<uint8_t> bytes = writeBytes(body);
  PhysicsActor back;
  ASSERT_TRUE(readBytes(back, bytes));
  ASSERT_NE(back.getShape(), nullptr);
  EXPECT_EQ(back.getShape()->getType(), kPhysicsAssetMesh);
  EXPECT_EQ(back.getMass(), 2.0f);
  EXPECT_FALSE(back.isPositionLocked());
  EXPECT_TRUE(back.isOrientationLocked());
  const float q = 1.0f / 65536.0f;  // one step of the 16.16 form
  EXPECT_VEC3_NEAR(TavVector3D(1.75f, -2, 3), back.getPosition(), 0.0f);
  // Writing recalculates and copies the current state into the previous one first.
  EXPECT_VEC3_NEAR(TavVector3D(1.75f, -2, 3), back.getPreviousState().position, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(1.75f, -2, 3), body.getPreviousState().position, 0.0f);
  EXPECT_VEC3_NEAR(body.getMomentum(), back.getMomentum(), q);
  EXPECT_NEAR(back.getOrientation().z, body.getOrientation().z, q);
  EXPECT_NEAR(back.getOrientation().w, body.getOrientation().w, q);
  // The orientation lock zeroes the angular velocity, not the angular momentum.
  EXPECT_VEC3_NEAR(TavVector3D(0.25f, 0, 0), back.getAngularMomentum(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(), back.getAngularVelocity(), 0.0f);

  // The short form: the current position, orientation and momenta; the rest recalculated.
  PhysicsActor light;
  place(light, makeSphere(1.0f, 2.0f), TavVector3D());
  PhysicsActor source;
  place(source, makeSphere(1.0f, 2.0f), TavVector3D(4, 5, 6), axisAngle(90, TavVector3D(1, 0, 0)));
  source.setMomentum(TavVector3D(2, 0, 0));
  source.setAngularMomentum(TavVector3D(0, 0, 0.8f));
  std::vector<uint8_t> state;
  {
    std::vector<uint8_t> buffer(256);
    SerialBuffer out(buffer.data(), buffer.size(), true);
    source.serializeState(out);
    EXPECT_EQ(out.getOffset(), 13u * 4u);
    buffer.resize(out.getOffset());
    state = buffer;
  }
  SerialBuffer in(state.data(), state.size(), false);
  light.serializeState(in);
  EXPECT_VEC3_NEAR(TavVector3D(4, 5, 6), light.getPosition(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 0), light.getVelocity(), q);
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 1), light.getAngularVelocity(), 4 * q);
}

TEST(PhysicsActor, ReadingAcceptsOnlyTheFourShapeClasses) {
  PhysicsActor body;
  place(body, makeSphere(1.0f), TavVector3D());
  std::vector<uint8_t> bytes = writeBytes(body);
  // Rename the shape's class ID (bytes 2 to 5, after the two lock bytes) to a class that is no shape.
  const uint32_t notAShape = hashString("PhysicsManager");
  std::memcpy(&bytes[2], &notAShape, 4);
  LogCapture log;
  PhysicsActor back;
  EXPECT_FALSE(readBytes(back, bytes));
  EXPECT_EQ(back.getShape(), nullptr);
  EXPECT_TRUE(log.contains("which is no collision shape"));

  // A body holding another kind of shape takes a new shape of the class the stream names.
  std::vector<uint8_t> sphereBytes = writeBytes(body);
  PhysicsActor other;
  place(other, makeCube(TavVector3D(1, 1, 1)), TavVector3D());
  ASSERT_TRUE(readBytes(other, sphereBytes));
  EXPECT_EQ(other.getShape()->getType(), kPhysicsAssetSphere);

  // A body without a shape writes class ID 0 and reads back without one.
  PhysicsActor bare;
  PhysicsActor bareBack;
  ASSERT_TRUE(readBytes(bareBack, writeBytes(bare)));
  EXPECT_EQ(bareBack.getShape(), nullptr);
}

TEST(PhysicsActor, ZeroOrientationFromAStreamBecomesTheIdentity) {
  PhysicsActor body;
  place(body, makeSphere(1.0f), TavVector3D());
  body.getCurrentState().orientation = TavQuaternion(0, 0, 0, 0);
  body.getPreviousState().orientation = TavQuaternion(0, 0, 0, 0);
  // Write the raw states as they are (the writer recalculates first, so patch the bytes).
  std::vector<uint8_t> bytes = writeBytes(body);
  // The current state's orientation follows the locks (2), the class ID (4), the sphere's six
  // floats (24) and the position (12).
  const size_t at = 2 + 4 + 24 + 12;
  std::memset(&bytes[at], 0, 16);
  PhysicsActor back;
  ASSERT_TRUE(readBytes(back, bytes));
  EXPECT_EQ(back.getOrientation(), TavQuaternion());
  EXPECT_TRUE(physicsIsFinite(back.getSupportPoint(TavVector3D(1, 0, 0))));
}

TEST(PhysicsActor, LeavingTheWorld) {
  WorldHolder worldHolder, otherHolder;
  PhysicsManager& world = *worldHolder;
  PhysicsManager& other = *otherHolder;
  {
    PhysicsActor body;
    place(body, makeSphere(1.0f), TavVector3D());
    world.addActor(&body);
    ASSERT_EQ(body.getWorld(), &world);
    EXPECT_EQ(world.getActors().size(), 1u);
    // Moving to another world takes it out of the first.
    other.addActor(&body);
    EXPECT_EQ(body.getWorld(), &other);
    EXPECT_EQ(world.getActors().size(), 0u);
    EXPECT_FALSE(world.getDetector()->holds(&body));
    EXPECT_EQ(other.getActors().size(), 1u);
    body.setLocks(true, true);  // drops its contacts in its world
  }
  // The destructor took it out.
  EXPECT_EQ(other.getActors().size(), 0u);
  EXPECT_EQ(other.getDetector()->getActorCount(), 0u);
}

TEST(PhysicsActor, EveryTruncatedStreamFailsCleanly) {
  // Each kind of shape; every prefix of the stream must fail without running into the buffer's
  // end (which the buffer reports through the assertion channel, fatal in tests).
  PhysicsAsset* shapes[] = {makeSphere(1.0f), makeCube(TavVector3D(1, 2, 3)),
                            makePlane(TavVector3D(0, 1, 0), TavVector3D(0, 1, 0)), makeTetrahedron(1.0f)};
  for (PhysicsAsset* shape : shapes) {
    PhysicsActor body;
    place(body, shape, TavVector3D(1, 2, 3));
    const std::vector<uint8_t> bytes = writeBytes(body);
    LogCapture log;
    for (size_t n = 0; n < bytes.size(); ++n) {
      PhysicsActor back;
      EXPECT_FALSE(readBytes(back, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n))))
          << shape->getClassName() << " " << n;
    }
    PhysicsActor whole;
    EXPECT_TRUE(readBytes(whole, bytes));
    std::vector<uint8_t> state(PhysicsState::kShortSerialBytes - 1);
    SerialBuffer in(state.data(), state.size(), false);
    whole.serializeState(in);
    EXPECT_TRUE(in.hasFailed());
    EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), whole.getPosition(), 0.0f);
  }
}
