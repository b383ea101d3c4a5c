// Whole-world behaviour: free fall against the closed form, rebounds, bodies coming to rest,
// stacks standing, energy and finiteness.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/physics/PhysicsSceneSupport.h"

using namespace physics_test;

namespace {

constexpr float kG = 9.8f;

// Steps until the body has risen and started falling again; returns the greatest height seen
// on the way (after it first moved upwards), or -1 when it never rose within the limit.
float nextApex(Scene& scene, PhysicsActor* body, int limit) {
  bool rising = false;
  float apex = -1.0f;
  for (int i = 0; i < limit; ++i) {
    scene.steps(1);
    const float vy = body->getVelocity().y;
    if (vy > 0.0f) rising = true;
    if (rising) apex = std::max(apex, body->getPosition().y);
    if (rising && vy < 0.0f) return apex;
  }
  return -1.0f;
}

}  // namespace

TEST(PhysicsSimulation, FreeFallFollowsTheDampedClosedForm) {
  Scene scene;
  PhysicsActor* ball = scene.add(makeSphere(0.5f, 2.0f), TavVector3D(0, 100, 0));
  const float dt = scene.world().getStepSize();
  const float k = 1.0f - scene.world().getLinearDamping();  // momentum lost per second
  for (int n = 1; n <= 125; ++n) {
    scene.steps(1);
    const double t = n * static_cast<double>(dt), g = kG, kd = k;
    // dv/dt = -g - k v: v = -(g/k)(1 - e^-kt), y = y0 - (g/k) t + (g/k^2)(1 - e^-kt) (in double:
    // the two large terms of y cancel).
    const float v = static_cast<float>(-(g / kd) * -std::expm1(-kd * t));
    const float y = static_cast<float>(100.0 - (g / kd) * t + (g / (kd * kd)) * -std::expm1(-kd * t));
    ASSERT_NEAR(ball->getVelocity().y, v, 0.002f * std::fabs(v) + 1e-4f) << "step " << n;
    // Velocity first, then position: the step runs ahead of the curve by at most g dt t / 2.
    ASSERT_NEAR(ball->getPosition().y, y, 0.5f * kG * dt * static_cast<float>(t) + 1e-3f) << "step " << n;
  }
  EXPECT_EQ(ball->getPosition().x, 0.0f);
  EXPECT_EQ(ball->getPosition().z, 0.0f);
}

TEST(PhysicsSimulation, SphereReboundsToRestitutionSquaredOfTheDrop) {
  // A sphere of radius r dropped from centre height h onto the floor comes back up to
  // r + e^2 (h - r), e being the restitution of both shapes.
  const struct {
    float r, h;
  } cases[] = {{0.5f, 3.0f}, {0.25f, 5.0f}, {1.0f, 6.0f}};
  for (const auto& c : cases) {
    Scene scene;
    scene.addFloor();
    PhysicsActor* ball = scene.add(makeSphere(c.r), TavVector3D(0, c.h, 0));
    const float expected = c.r + 0.25f * (c.h - c.r);
    const float apex = nextApex(scene, ball, 1000);
    EXPECT_NEAR(apex, expected, 0.1f * expected) << "r " << c.r << " h " << c.h;
  }
}

TEST(PhysicsSimulation, ApexesFallBounceAfterBounce) {
  Scene scene;
  PhysicsActor* floor = scene.addFloor();
  floor->getShape()->setRestitution(0.8f);
  PhysicsAsset* shape = makeSphere(0.5f);
  shape->setRestitution(0.8f);
  PhysicsActor* ball = scene.add(shape, TavVector3D(0, 8, 0));
  float last = 8.0f;
  for (int bounce = 0; bounce < 4; ++bounce) {
    const float apex = nextApex(scene, ball, 2000);
    ASSERT_GT(apex, 0.5f) << "bounce " << bounce;
    EXPECT_LT(apex, last) << "bounce " << bounce;
    // e = 0.8: each rebound keeps about 0.64 of the height above the rest position.
    EXPECT_NEAR(apex - 0.5f, 0.64f * (last - 0.5f), 0.1f * (last - 0.5f)) << "bounce " << bounce;
    last = apex;
  }
}

TEST(PhysicsSimulation, SphereAndCubeComeToRest) {
  Scene scene;
  scene.addFloor();
  PhysicsActor* ball = scene.add(makeSphere(0.5f), TavVector3D(-3, 2, 0));
  PhysicsActor* box = scene.add(makeCube(TavVector3D(0.5f, 0.5f, 0.5f)), TavVector3D(3, 2, 0));
  scene.steps(static_cast<int>(3.0f / scene.world().getStepSize()));
  EXPECT_LT(ball->getVelocity().length(), 0.001f);
  EXPECT_LT(box->getVelocity().length(), 0.001f);
  EXPECT_LT(ball->getAngularVelocity().length(), 0.01f);
  EXPECT_LT(box->getAngularVelocity().length(), 0.01f);
  // Penetration into the floor: the lowest point below y = 0.
  EXPECT_LT(-(ball->getPosition().y - 0.5f), 0.05f);
  EXPECT_GT(ball->getPosition().y, 0.45f);
  EXPECT_LT(-box->getSupportPoint(TavVector3D(0, -1, 0)).y, 0.05f);
  const float tilt = tiltDegrees(box);
  EXPECT_LT(std::min(tilt, 180.0f - tilt), 1.0f);  // on a face
}

TEST(PhysicsSimulation, ThreeStackedCubesStandTenSeconds) {
  // Default materials; resting on each other, or dropped from 0.05 apart, and turned 45 degrees
  // about the vertical.
  const struct {
    const char* name;
    float gap;
    float turn;
  } cases[] = {{"touching", 0.0f, 0.0f}, {"apart", 0.05f, 0.0f}, {"turned", 0.0f, 45.0f}, {"both", 0.05f, 45.0f}};
  for (const auto& c : cases) {
    Scene scene;
    scene.addFloor();
    PhysicsActor* cubes[3];
    for (int i = 0; i < 3; ++i) {
      const float y = 0.5f + i * (1.0f + c.gap) + c.gap;
      cubes[i] = scene.add(makeCube(TavVector3D(0.5f, 0.5f, 0.5f)), TavVector3D(0, y, 0),
                           axisAngle(c.turn * i, TavVector3D(0, 1, 0)));
    }
    const TavVector3D top = cubes[2]->getPosition();
    const int steps = static_cast<int>(10.0f / scene.world().getStepSize());
    for (int s = 0; s < steps; ++s) {
      scene.steps(1);
      for (int i = 0; i < 3; ++i) ASSERT_LT(tiltDegrees(cubes[i]), 5.0f) << c.name << " cube " << i << " step " << s;
    }
    const TavVector3D drift = cubes[2]->getPosition() - top;
    EXPECT_LT(std::sqrt(drift.x * drift.x + drift.z * drift.z), 0.1f) << c.name;
    EXPECT_NEAR(cubes[2]->getPosition().y, 2.5f + 2 * c.gap, 0.1f + 2 * c.gap) << c.name;
    EXPECT_TRUE(scene.allFinite()) << c.name;
  }
}

TEST(PhysicsSimulation, EnergyNeverRisesAboveTheStart) {
  Scene scene;
  scene.addFloor();
  for (int i = 0; i < 4; ++i) scene.add(makeSphere(0.5f), TavVector3D(i * 0.3f, 1.0f + 1.2f * i, 0.1f * i));
  scene.add(makeCube(TavVector3D(0.5f, 0.5f, 0.5f)), TavVector3D(3, 2, 0), axisAngle(30, TavVector3D(1, 0, 1)));
  scene.add(makeTetrahedron(0.8f), TavVector3D(-3, 3, 0), axisAngle(20, TavVector3D(0, 0, 1)));
  const double start = scene.energy();
  for (int s = 0; s < 600; ++s) {
    scene.steps(1);
    ASSERT_LE(scene.energy(), start + 1e-3 * std::fabs(start)) << "step " << s;
  }
  EXPECT_LT(scene.energy(), 0.5 * start);
}

TEST(PhysicsSimulation, CrowdedSceneStaysFinite) {
  Scene scene;
  scene.addFloor();
  // Bodies of every kind dropped into one another, some overlapping at the start.
  for (int i = 0; i < 30; ++i) {
    const TavVector3D at((i % 3) * 0.7f, 1.0f + i * 0.4f, ((i / 3) % 3) * 0.7f);
    const TavQuaternion turn = axisAngle(17.0f * i, TavVector3D(1, 2, 3));
    switch (i % 4) {
      case 0: scene.add(makeSphere(0.4f), at, turn); break;
      case 1: scene.add(makeCube(TavVector3D(0.3f, 0.4f, 0.5f)), at, turn); break;
      case 2: scene.add(makeTetrahedron(0.6f), at, turn); break;
      default: scene.add(makeBoxMesh(TavVector3D(0.5f, 0.2f, 0.3f)), at, turn); break;
    }
  }
  for (int s = 0; s < 900; ++s) {
    scene.steps(1);
    ASSERT_TRUE(scene.allFinite()) << "step " << s;
  }
}
