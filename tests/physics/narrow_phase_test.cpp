// The narrow phase: the dispatch, the plane, sphere-sphere and cube-sphere tests against
// analytic answers, and portal refinement against Bullet's GJK/EPA on convex pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/physics/CollisionDetector.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace physics_test;

namespace {

constexpr float kDt = 0.016f;

// The penetration as the solver reads it: dot(pointB - pointA, normal).
float penetration(const PhysicsCollision& c) { return (c.pointB - c.pointA).dot(c.normal); }

}  // namespace

TEST(NarrowPhase, GeometryHelpers) {
  const TavVector3D o;
  EXPECT_TRUE(pointInSphere(TavVector3D(1, 0, 0), o, 1.0f));
  EXPECT_FALSE(pointInSphere(TavVector3D(1.001f, 0, 0), o, 1.0f));
  EXPECT_TRUE(pointNearSegment(TavVector3D(1, 1, 0), o, TavVector3D(2, 0, 0), 1.0f));
  EXPECT_FALSE(pointNearSegment(TavVector3D(1, 1.01f, 0), o, TavVector3D(2, 0, 0), 1.0f));
  EXPECT_FALSE(pointNearSegment(TavVector3D(-0.1f, 0, 0), o, TavVector3D(2, 0, 0), 1.0f));  // t < 0
  EXPECT_FALSE(pointNearSegment(TavVector3D(2.1f, 0, 0), o, TavVector3D(2, 0, 0), 1.0f));   // t > 1
  EXPECT_FALSE(pointNearSegment(o, o, o, 1.0f));                                          // no segment
  EXPECT_TRUE(capsuleContainsPoint(TavVector3D(-0.5f, 0, 0), o, TavVector3D(2, 0, 0), 1.0f));
  EXPECT_TRUE(capsuleContainsPoint(TavVector3D(1, 0.9f, 0), o, TavVector3D(2, 0, 0), 1.0f));
  EXPECT_TRUE(capsuleContainsPoint(TavVector3D(0.5f, 0, 0), o, o, 1.0f));
  EXPECT_FALSE(capsuleContainsPoint(TavVector3D(1, 1.1f, 0), o, TavVector3D(2, 0, 0), 1.0f));
}

TEST(NarrowPhase, PlaneAndSphere) {
  CollisionDetector detector(4);
  PhysicsActor floor, ball;
  place(floor, makePlane(TavVector3D(), TavVector3D(0, 1, 0)), TavVector3D(3, -7, 2));  // the pose is not read
  place(ball, makeSphere(1.0f), TavVector3D(2, 1, 0));
  PhysicsCollision c;
  // Resting exactly on the plane: g = 0 is a contact of depth 0 at the lowest point.
  ASSERT_TRUE(detector.testPair(&floor, &ball, c, kDt));
  EXPECT_EQ(c.actorA, &ball);
  EXPECT_EQ(c.actorB, &floor);
  EXPECT_EQ(c.depth, 0.0f);
  EXPECT_EQ(c.time, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), c.normal, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(2, 0, 0), c.pointA, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(2, 0, 0), c.pointB, 0.0f);

  // Fell 2 units during the step and sinks 0.5 below: f = 0.25, time = 0.75 dt.
  ball.getPreviousState().position = TavVector3D(2, 2.5f, 0);
  ball.getCurrentState().position = TavVector3D(2, 0.5f, 0);
  ASSERT_TRUE(detector.testPair(&ball, &floor, c, kDt));
  EXPECT_EQ(c.actorA, &ball);
  EXPECT_NEAR(c.time, 0.75f * kDt, 1e-7f);
  EXPECT_NEAR(c.depth, 0.5f, 1e-6f);
  EXPECT_NEAR(penetration(c), 0.5f, 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(2, -0.5f, 0), c.pointA, 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(2, 0, 0), c.pointB, 1e-6f);

  // Sunk deeper than it moved: f is capped at 1, time 0.
  ball.getPreviousState().position = TavVector3D(2, 0.4f, 0);
  ball.getCurrentState().position = TavVector3D(2, 0.0f, 0);
  ASSERT_TRUE(detector.testPair(&ball, &floor, c, kDt));
  EXPECT_EQ(c.time, 0.0f);

  // Above the plane: none.
  place(ball, makeSphere(1.0f), TavVector3D(0, 1.001f, 0));
  EXPECT_FALSE(detector.testPair(&ball, &floor, c, kDt));
}

TEST(NarrowPhase, PlaneAndTurnedCubeUseTheSupportPoint) {
  CollisionDetector detector(4);
  PhysicsActor floor, box;
  place(floor, makePlane(TavVector3D(0, 1, 0), TavVector3D(0, 1, 0)), TavVector3D());
  // A unit cube standing on a corner: its lowest corner is sqrt(3) below the centre.
  const TavQuaternion tilt = axisAngle(54.7356f, TavVector3D(1, 0, -1));
  place(box, makeCube(TavVector3D(1, 1, 1)), TavVector3D(0, 2.7f, 0), tilt);
  PhysicsCollision c;
  ASSERT_TRUE(detector.testPair(&box, &floor, c, kDt));
  EXPECT_NEAR(penetration(c), std::sqrt(3.0f) - 1.7f, 1e-3f);
  EXPECT_NEAR(c.pointA.y, 2.7f - std::sqrt(3.0f), 1e-3f);
  EXPECT_NEAR(c.pointB.y, 1.0f, 1e-5f);

  // Two planes never touch; a plane without a direction touches nothing.
  PhysicsActor other;
  place(other, makePlane(TavVector3D(), TavVector3D(1, 0, 0)), TavVector3D());
  EXPECT_FALSE(detector.testPair(&floor, &other, c, kDt));
  PhysicsActor flat;
  place(flat, makePlane(TavVector3D(), TavVector3D()), TavVector3D());
  EXPECT_FALSE(detector.testPair(&box, &flat, c, kDt));
}

TEST(NarrowPhase, SphereSphere) {
  CollisionDetector detector(4);
  PhysicsActor a, b;
  place(a, makeSphere(1.0f), TavVector3D(0, 0, 1.5f));
  place(b, makeSphere(0.5f), TavVector3D(0, 0, 0));
  PhysicsCollision c;
  ASSERT_TRUE(detector.testPair(&a, &b, c, kDt));
  EXPECT_EQ(c.actorA, &a);
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 1), c.normal, 1e-6f);  // from B towards A
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 0.5f), c.pointA, 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, 0.5f), c.pointB, 1e-6f);
  EXPECT_NEAR(c.depth, 0.0f, 1e-6f);
  EXPECT_EQ(c.time, kDt / 2);

  a.getCurrentState().position = TavVector3D(0, 0, 1.2f);
  ASSERT_TRUE(detector.testPair(&a, &b, c, kDt));
  EXPECT_NEAR(c.depth, 0.3f, 1e-6f);
  EXPECT_NEAR(penetration(c), 0.3f, 1e-6f);

  // Coincident previous positions: the normal (0, 1, 0).
  place(a, makeSphere(1.0f), TavVector3D(1, 2, 3));
  place(b, makeSphere(1.0f), TavVector3D(1, 2, 3));
  ASSERT_TRUE(detector.testPair(&a, &b, c, kDt));
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), c.normal, 0.0f);
  EXPECT_NEAR(c.depth, 2.0f, 1e-6f);

  // Apart now, but A lies within rA + rB of the segment from B's position - m to B's position
  // (m = A's move - B's move; B closes in by 10 per step): a contact of negative depth.
  place(a, makeSphere(1.0f), TavVector3D(0, 0, 0));
  place(b, makeSphere(1.0f), TavVector3D(5, 0, 0));
  b.getPreviousState().position = TavVector3D(15, 0, 0);
  ASSERT_TRUE(detector.testPair(&a, &b, c, kDt));
  EXPECT_NEAR(c.depth, -3.0f, 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(-1, 0, 0), c.normal, 1e-6f);  // from the previous positions
  b.getPreviousState().position = TavVector3D(5, 0, 0);
  EXPECT_FALSE(detector.testPair(&a, &b, c, kDt));
  // Moving apart by the same amount is not reported.
  b.getPreviousState().position = TavVector3D(-5, 0, 0);
  EXPECT_FALSE(detector.testPair(&a, &b, c, kDt));
}

TEST(NarrowPhase, CubeSphereFacesEdgesCornersAndGap) {
  struct Row {
    const char* what;
    TavVector3D sphere;
    bool contact;
    TavVector3D normal;   // from the sphere (B) towards the cube (A)
    TavVector3D pointA;   // on the cube's surface
    float depth;          // the negative of the penetration
  } rows[] = {
      {"top face", {0, 1.4f, 0}, true, {0, -1, 0}, {0, 1, 0}, -0.1f},
      {"side face", {-1.3f, 0.2f, 0.1f}, true, {1, 0, 0}, {-1, 0.2f, 0.1f}, -0.2f},
      {"edge", {1.2f, 1.2f, 0}, true, {-0.70710678f, -0.70710678f, 0}, {1, 1, 0}, 0.28284271f - 0.5f},
      {"corner", {1.2f, 1.2f, 1.2f}, true, {-0.57735027f, -0.57735027f, -0.57735027f}, {1, 1, 1},
       0.34641016f - 0.5f},
      {"gap by an edge", {1.45f, 1.45f, 0}, false, {}, {}, 0},
      {"gap by a corner", {1.3f, 1.3f, 1.3f}, false, {}, {}, 0},
      {"beyond a face", {0, 1.6f, 0}, false, {}, {}, 0},
  };
  CollisionDetector detector(4);
  for (const Row& row : rows) {
    PhysicsActor cube, sphere;
    place(cube, makeCube(TavVector3D(1, 1, 1)), TavVector3D());
    place(sphere, makeSphere(0.5f), row.sphere);
    PhysicsCollision c;
    // Either order: the cube is always A.
    for (int order = 0; order < 2; ++order) {
      const bool got = order == 0 ? detector.testPair(&cube, &sphere, c, kDt)
                                  : detector.testPair(&sphere, &cube, c, kDt);
      ASSERT_EQ(got, row.contact) << row.what;
      if (!got) continue;
      EXPECT_EQ(c.actorA, &cube) << row.what;
      EXPECT_VEC3_NEAR(row.normal, c.normal, 1e-5f);
      EXPECT_VEC3_NEAR(row.pointA, c.pointA, 1e-5f);
      EXPECT_NEAR(c.depth, row.depth, 1e-5f) << row.what;
      EXPECT_NEAR(penetration(c), -row.depth, 1e-5f) << row.what;
      EXPECT_NEAR(c.normal.length(), 1.0f, 1e-6f);
      EXPECT_EQ(c.time, kDt / 2);
    }
  }
}

TEST(NarrowPhase, CubeSphereFollowsTheCubesPose) {
  CollisionDetector detector(4);
  PhysicsActor cube, sphere;
  const TavQuaternion quarter = axisAngle(90.0f, TavVector3D(0, 0, 1));  // local +y turns to world -x
  place(cube, makeCube(TavVector3D(1, 2, 1)), TavVector3D(10, 0, 0), quarter);
  place(sphere, makeSphere(0.5f), TavVector3D(10 - 2.4f, 0, 0));
  PhysicsCollision c;
  ASSERT_TRUE(detector.testPair(&sphere, &cube, c, kDt));
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 0), c.normal, 1e-5f);
  EXPECT_VEC3_NEAR(TavVector3D(8, 0, 0), c.pointA, 1e-5f);
  EXPECT_NEAR(c.depth, -0.1f, 1e-5f);
}

TEST(NarrowPhase, CubeSphereLargeSphereOnASmallCube) {
  CollisionDetector detector(4);
  PhysicsCollision c;
  // A ball sunk 0.95 into a thin slab near its +x side: pushed up out of the slab's top face,
  // not sideways through the nearer-by-W side face.
  {
    PhysicsActor slab, ball;
    place(slab, makeCube(TavVector3D(2, 0.1f, 2)), TavVector3D());
    place(ball, makeSphere(1.0f), TavVector3D(1.9f, 0.15f, 0));
    ASSERT_TRUE(detector.testPair(&slab, &ball, c, kDt));
    EXPECT_VEC3_NEAR(TavVector3D(0, -1, 0), c.normal, 0.0f);
    EXPECT_NEAR(penetration(c), 0.95f, 1e-5f);
  }
  // A ball beside a thin rod, nearest its (+x, +y) edge but within reach of all four long
  // edges: the nearest edge gives the contact.
  {
    PhysicsActor rod, ball;
    place(rod, makeCube(TavVector3D(0.2f, 0.2f, 2)), TavVector3D());
    place(ball, makeSphere(1.0f), TavVector3D(0.5f, 0.5f, 0));
    ASSERT_TRUE(detector.testPair(&rod, &ball, c, kDt));
    EXPECT_VEC3_NEAR(TavVector3D(-0.70710678f, -0.70710678f, 0), c.normal, 1e-5f);
    EXPECT_VEC3_NEAR(TavVector3D(0.2f, 0.2f, 0), c.pointA, 1e-5f);
    EXPECT_NEAR(penetration(c), 1.0f - 0.3f * std::sqrt(2.0f), 1e-5f);
  }
  // Beyond a small cube's corner, within reach of several corners: the nearest one.
  {
    PhysicsActor cube, ball;
    place(cube, makeCube(TavVector3D(0.2f, 0.2f, 0.2f)), TavVector3D());
    place(ball, makeSphere(1.0f), TavVector3D(0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(detector.testPair(&cube, &ball, c, kDt));
    EXPECT_VEC3_NEAR(TavVector3D(-0.57735027f, -0.57735027f, -0.57735027f), c.normal, 1e-5f);
    EXPECT_VEC3_NEAR(TavVector3D(0.2f, 0.2f, 0.2f), c.pointA, 1e-5f);
  }
}

TEST(NarrowPhase, CubeSphereDeepInsideALargeCube) {
  // Every face is more than 100 away from the sphere's centre: the nearest face still wins.
  CollisionDetector detector(4);
  PhysicsActor cube, sphere;
  place(cube, makeCube(TavVector3D(300, 300, 300)), TavVector3D());
  place(sphere, makeSphere(1.0f), TavVector3D(0, 150, 0));
  PhysicsCollision c;
  ASSERT_TRUE(detector.testPair(&cube, &sphere, c, kDt));
  EXPECT_VEC3_NEAR(TavVector3D(0, -1, 0), c.normal, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 300, 0), c.pointA, 0.0f);
  EXPECT_NEAR(c.depth, -151.0f, 1e-3f);
}

TEST(NarrowPhase, ShapelessAndKindlessPairsAreLoggedNotHalted) {
  CollisionDetector detector(4);
  PhysicsActor a, b;
  place(a, new PhysicsAsset(), TavVector3D());
  place(b, makeSphere(1.0f), TavVector3D());
  LogCapture log;
  PhysicsCollision c;
  EXPECT_FALSE(detector.testPair(&a, &b, c, kDt));
  EXPECT_TRUE(log.contains("Invalid asset type encountered in collision check"));
}

TEST(NarrowPhase, CoincidentCubesTakeTheInteriorPointOffset) {
  CollisionDetector detector(4);
  PhysicsActor a, b;
  place(a, makeCube(TavVector3D(1, 1, 1)), TavVector3D(3, 3, 3));
  place(b, makeCube(TavVector3D(1, 1, 1)), TavVector3D(3, 3, 3));
  PhysicsCollision c;
  ASSERT_TRUE(detector.testPair(&a, &b, c, kDt));
  // The interior point (0.01, 0, 0) puts B on A's +x side: A is pushed towards -x.
  EXPECT_VEC3_NEAR(TavVector3D(-1, 0, 0), c.normal, 1e-4f);
  EXPECT_NEAR(penetration(c), 2.0f, 1e-3f);
  EXPECT_EQ(c.time, kDt / 2);
}

TEST(NarrowPhase, ConvexPairsGoThroughPortalRefinement) {
  struct Row {
    const char* what;
    PhysicsAsset* (*makeA)();
    PhysicsAsset* (*makeB)();
    TavVector3D b;        // B's position (A at the origin)
    TavVector3D normal;   // expected, from B towards A
    float penetration;
  } rows[] = {
      {"cube on cube", [] { return static_cast<PhysicsAsset*>(makeCube(TavVector3D(1, 1, 1))); },
       [] { return static_cast<PhysicsAsset*>(makeCube(TavVector3D(1, 1, 1))); }, {0.3f, 1.9f, -0.2f}, {0, -1, 0}, 0.1f},
      {"cube beside box mesh", [] { return static_cast<PhysicsAsset*>(makeCube(TavVector3D(1, 1, 1))); },
       [] { return static_cast<PhysicsAsset*>(makeBoxMesh(TavVector3D(0.5f, 2, 2))); }, {1.45f, 0.1f, 0}, {-1, 0, 0},
       0.05f},
      {"sphere on box mesh", [] { return static_cast<PhysicsAsset*>(makeSphere(0.5f)); },
       [] { return static_cast<PhysicsAsset*>(makeBoxMesh(TavVector3D(2, 0.5f, 2))); }, {0.2f, -0.9f, 0.1f}, {0, 1, 0},
       0.1f},
      {"mesh under sphere", [] { return static_cast<PhysicsAsset*>(makeBoxMesh(TavVector3D(2, 0.5f, 2))); },
       [] { return static_cast<PhysicsAsset*>(makeSphere(0.5f)); }, {0.2f, 0.95f, 0.1f}, {0, -1, 0}, 0.05f},
  };
  CollisionDetector detector(4);
  for (const Row& row : rows) {
    PhysicsActor a, b;
    place(a, row.makeA(), TavVector3D());
    place(b, row.makeB(), row.b);
    PhysicsCollision c;
    ASSERT_TRUE(detector.testPair(&a, &b, c, kDt)) << row.what;
    EXPECT_EQ(c.actorA, &a);
    EXPECT_VEC3_NEAR(row.normal, c.normal, 1e-3f);
    EXPECT_NEAR(penetration(c), row.penetration, 2e-3f) << row.what;
    // Apart: none.
    b.getCurrentState().position = row.b - row.normal * (row.penetration + 0.01f);
    b.getPreviousState().position = b.getPosition();
    EXPECT_FALSE(detector.testPair(&a, &b, c, kDt)) << row.what;
  }
}

TEST(NarrowPhase, BoxRestingOnATurnedBoxKeepsTheTopFace) {
  // A box 0.01 (or 0.001) into the static box below it, one or both tilted slightly about
  // (-1, 0, 1), shifted by a little: the ray from the interior point through the origin runs
  // through or next to a portal vertex or edge, and rounding decides the sub-portal. The
  // contact must stay on the top face: a normal along y and a depth of about the overlap, never
  // a normal across the pair a box width deep. (The tilts are accumulated in steps of 0.05
  // degrees, as an integrator would, which is what makes the ties.)
  CollisionDetector detector(4);
  int checked = 0;
  for (int tilted = 0; tilted < 3; ++tilted) {
    float degrees = 0.0f;
    for (int step = 0; step <= 20; ++step, degrees += 0.05f) {
      for (float shift : {0.0f, -0.0008f, 0.0008f, -0.01f}) {
        for (float height : {1.99f, 1.999f}) {
          for (int order = 0; order < 2; ++order) {
            const TavQuaternion tilt = axisAngle(degrees, TavVector3D(-1, 0, 1));
            PhysicsActor ground, box;
            place(ground, makeCube(TavVector3D(1, 1, 1), kPhysicsStaticMass), TavVector3D(),
                  tilted >= 1 ? tilt : TavQuaternion());
            ground.setLocks(true, true);
            place(box, makeCube(TavVector3D(1, 1, 1)), TavVector3D(shift, height, shift),
                  tilted != 1 ? tilt : TavQuaternion());
            PhysicsCollision c;
            PhysicsActor* first = order == 0 ? &box : &ground;
            PhysicsActor* second = order == 0 ? &ground : &box;
            ASSERT_TRUE(detector.testPair(first, second, c, kDt)) << degrees;
            const float up = c.actorA == &box ? 1.0f : -1.0f;
            EXPECT_GT(c.normal.y * up, 0.999f) << "tilted " << tilted << " degrees " << degrees << " shift " << shift
                                               << " order " << order;
            EXPECT_GT(penetration(c), 0.0f);
            EXPECT_LT(penetration(c), 2.0f - height + 0.03f) << "tilted " << tilted << " degrees " << degrees;
            ++checked;
          }
        }
      }
    }
  }
  EXPECT_EQ(checked, 3 * 21 * 4 * 2 * 2);
}

namespace {

// Bullet's view of one of our shapes: margins 0 so boxes and hulls are exact.
struct BulletShape {
  std::unique_ptr<btConvexShape> shape;
  explicit BulletShape(const PhysicsAsset* asset) {
    switch (asset->getType()) {
      case kPhysicsAssetSphere:
        shape.reset(new btSphereShape(asset->getBoundingRadius()));
        break;
      case kPhysicsAssetCube: {
        const TavVector3D& h = asset->getHalfExtents();
        auto* box = new btBoxShape(btVector3(h.x, h.y, h.z));
        box->setMargin(0.0f);
        shape.reset(box);
        break;
      }
      default: {
        const PhysicsMesh* mesh = static_cast<const PhysicsMesh*>(asset);
        auto* hull = new btConvexHullShape();
        for (uint32_t i = 0; i < mesh->getPoints().size(); ++i) {
          const TavVector3D& p = mesh->getPoints()[i];
          hull->addPoint(btVector3(p.x, p.y, p.z), false);
        }
        hull->recalcLocalAabb();
        hull->setMargin(0.0f);
        shape.reset(hull);
        break;
      }
    }
  }
};

btTransform bulletPose(const PhysicsActor& body) {
  const TavQuaternion& q = body.getOrientation();
  const TavVector3D& p = body.getPosition();
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}

struct BulletResult {
  bool overlap = false;
  TavVector3D normal;  // from B towards A
  float penetration = 0.0f;
};

BulletResult bulletContact(const PhysicsActor& a, const PhysicsActor& b) {
  BulletShape sa(a.getShape()), sb(b.getShape());
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(sa.shape.get(), sb.shape.get(), &simplex, &epa);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = bulletPose(a);
  input.m_transformB = bulletPose(b);
  btPointCollector out;
  gjk.getClosestPoints(input, out, nullptr);
  BulletResult r;
  r.overlap = out.m_hasResult && out.m_distance < 0.0f;
  r.normal = TavVector3D(out.m_normalOnBInWorld.x(), out.m_normalOnBInWorld.y(), out.m_normalOnBInWorld.z());
  r.penetration = -out.m_distance;
  return r;
}

}  // namespace

TEST(NarrowPhase, PortalRefinementAgreesWithBulletOnShallowContacts) {
  // Shallow overlaps near a face, the contacts a resting stack makes: a turned upper shape
  // sinking a little into a turned lower one. The portal ends on the face the centres' line
  // crosses, where the minimum penetration (Bullet's EPA) lies too.
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> depth(0.005f, 0.08f);
  std::uniform_real_distribution<float> half(0.4f, 1.2f);
  int compared = 0;
  CollisionDetector detector(4);
  for (int i = 0; i < 300; ++i) {
    const int kind = i % 5;
    PhysicsAsset* lower;
    PhysicsAsset* upper;
    const TavVector3D hl(half(rng) + 0.5f, half(rng), half(rng) + 0.5f);
    lower = (kind % 2 == 0) ? static_cast<PhysicsAsset*>(makeCube(hl)) : makeBoxMesh(hl);
    const TavVector3D hu(half(rng) * 0.5f, half(rng) * 0.5f, half(rng) * 0.5f);
    if (kind == 0 || kind == 1)
      upper = makeCube(hu);
    else if (kind == 2)
      upper = makeBoxMesh(hu);
    else if (kind == 3)
      upper = makeSphere(hu.x);
    else
      upper = makeTetrahedron(hu.x * 1.5f);
    PhysicsActor a, b;
    const TavQuaternion ta = axisAngle(3.0f * unit(rng), TavVector3D(unit(rng), unit(rng), unit(rng)));
    place(a, lower, TavVector3D(unit(rng), unit(rng), unit(rng)), ta);
    // Put B on A's top face, its lowest point the chosen depth below the face.
    const TavVector3D up = ta.rotate(TavVector3D(0, 1, 0));
    const TavQuaternion tb = axisAngle(4.0f * unit(rng), TavVector3D(unit(rng), unit(rng), unit(rng)));
    const TavVector3D slide = ta.rotate(TavVector3D(unit(rng) * hl.x * 0.4f, 0, unit(rng) * hl.z * 0.4f));
    place(b, upper, a.getPosition() + slide + up * (hl.y + 10.0f), tb);
    const float reach = (b.getPosition() - b.getSupportPoint(-up)).dot(up);
    b.setPosition(a.getPosition() + slide + up * (hl.y + reach - depth(rng)));

    const BulletResult expected = bulletContact(b, a);  // B above A: Bullet's A is our B
    ASSERT_TRUE(expected.overlap) << i;
    PhysicsCollision c;
    ASSERT_TRUE(detector.testPair(&a, &b, c, kDt)) << i;
    // Our normal points from B (upper) towards A (lower); Bullet's from its B (our A) to its A.
    EXPECT_GT(c.normal.dot(-expected.normal), 0.999f) << i << " kind " << kind;
    EXPECT_NEAR(penetration(c), expected.penetration, 2e-3f + 0.05f * expected.penetration) << i << " kind " << kind;
    ++compared;
  }
  EXPECT_EQ(compared, 300);
}

TEST(NarrowPhase, PortalRefinementFindsWhatBulletFinds) {
  // Random convex pairs at random distances: overlap or not must agree away from grazing
  // contacts, and every contact separates the pair along a unit normal.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> half(0.3f, 1.0f);
  CollisionDetector detector(4);
  int agreed = 0, overlapping = 0;
  for (int i = 0; i < 400; ++i) {
    auto make = [&](int kind) -> PhysicsAsset* {
      if (kind == 0) return makeCube(TavVector3D(half(rng), half(rng), half(rng)));
      if (kind == 1) return makeBoxMesh(TavVector3D(half(rng), half(rng), half(rng)));
      if (kind == 2) return makeTetrahedron(half(rng) * 1.5f);
      return makeSphere(half(rng));
    };
    const int ka = i % 3, kb = (i / 3) % 4;
    if (ka == 3 && kb == 3) continue;
    PhysicsActor a, b;
    place(a, make(ka), TavVector3D(unit(rng), unit(rng), unit(rng)),
          axisAngle(180.0f * unit(rng), TavVector3D(unit(rng), unit(rng), unit(rng) + 2.0f)));
    place(b, make(kb), a.getPosition() + TavVector3D(unit(rng), unit(rng), unit(rng)) * 1.6f,
          axisAngle(180.0f * unit(rng), TavVector3D(unit(rng) + 2.0f, unit(rng), unit(rng))));
    const BulletResult expected = bulletContact(a, b);
    if (expected.overlap && expected.penetration < 0.01f) continue;  // grazing: either answer
    PhysicsCollision c;
    const bool got = detector.testPair(&a, &b, c, kDt);
    EXPECT_EQ(got, expected.overlap) << i << " kinds " << ka << kb << " bullet depth " << expected.penetration
                                     << " distance " << (b.getPosition() - a.getPosition()).length();
    if (got == expected.overlap) ++agreed;
    if (got) {
      ++overlapping;
      EXPECT_NEAR(c.normal.length(), 1.0f, 1e-4f);
      EXPECT_GT(penetration(c), 0.0f);
      // The portal's depth is at least the least penetration (it follows the centres' line).
      if (expected.overlap) {
        EXPECT_GE(penetration(c), expected.penetration * 0.95f - 2e-3f) << i;
      }
      // Moving A out along the normal by the penetration (and a margin) separates the pair.
      a.setPosition(a.getPosition() + c.normal * (penetration(c) + 0.01f));
      EXPECT_FALSE(bulletContact(a, b).overlap) << i;
    }
  }
  EXPECT_GT(overlapping, 40);
  EXPECT_GT(agreed, 300);
}
