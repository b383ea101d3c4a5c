// The broad phase: the interval pool, the z intervals over the sweep, the filtered sweep and
// the contacts in time order, checked against a brute-force walk over every pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/physics/CollisionDetector.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace physics_test;

namespace {

using Bodies = std::vector<std::unique_ptr<PhysicsActor>>;

PhysicsActor* addSphere(Bodies& bodies, const TavVector3D& at, float radius = 1.0f) {
  bodies.emplace_back(new PhysicsActor());
  place(*bodies.back(), makeSphere(radius), at);
  return bodies.back().get();
}

}  // namespace

TEST(CollisionDetector, PoolOf1024LastReleasedFirstReused) {
  CollisionDetector detector;
  EXPECT_EQ(detector.getCapacity(), 1024u);
  Bodies bodies;
  for (int i = 0; i < 1024; ++i) {
    PhysicsActor* b = addSphere(bodies, TavVector3D(0, 0, static_cast<float>(i)));
    ASSERT_TRUE(detector.addActor(b)) << i;
  }
  EXPECT_EQ(detector.getFreeCount(), 0u);
  PhysicsActor* extra = addSphere(bodies, TavVector3D());
  {
    LogCapture log;
    EXPECT_FALSE(detector.addActor(extra));
    EXPECT_TRUE(log.contains("WARNING! Collision detector element buffer is full. Try increasing the buffer size "
                             "(MAX_COLLISION_DETECTOR_NODES)"));
  }
  EXPECT_EQ(detector.getActorCount(), 1024u);
  EXPECT_FALSE(detector.holds(extra));

  PhysicsActor* leaving = bodies[500].get();
  const CollisionDetector::IntervalElement* released = detector.findInterval(leaving);
  ASSERT_NE(released, nullptr);
  ASSERT_TRUE(detector.removeActor(leaving));
  EXPECT_FALSE(detector.removeActor(leaving));
  ASSERT_TRUE(detector.addActor(extra));
  EXPECT_EQ(detector.findInterval(extra), released);
  EXPECT_EQ(detector.getSortedIntervals().size(), 1024u);
}

TEST(CollisionDetector, RefusesBodiesWithoutShapesAndSecondAdds) {
  CollisionDetector detector(4);
  LogCapture log;
  PhysicsActor bare;
  EXPECT_FALSE(detector.addActor(&bare));
  EXPECT_EQ(detector.getFreeCount(), 4u);
  Bodies bodies;
  PhysicsActor* b = addSphere(bodies, TavVector3D());
  EXPECT_TRUE(detector.addActor(b));
  EXPECT_FALSE(detector.addActor(b));
  EXPECT_EQ(detector.getFreeCount(), 3u);
  EXPECT_EQ(detector.getSortedIntervals().size(), 1u);
  EXPECT_TRUE(log.contains("without a collision shape"));
  EXPECT_TRUE(log.contains("already holds"));
}

TEST(CollisionDetector, IntervalsCoverTheSweepAlongZ) {
  CollisionDetector detector;
  Bodies bodies;
  PhysicsActor* a = addSphere(bodies, TavVector3D(0, 0, 5), 1.0f);
  a->getPreviousState().position = TavVector3D(0, 0, 2);
  PhysicsActor* b = addSphere(bodies, TavVector3D(100, 0, -3), 0.5f);
  detector.addActor(a);
  detector.addActor(b);
  TavArray<PhysicsCollision> out;
  detector.detectCollisions(out, 0.016f);
  const auto& sorted = detector.getSortedIntervals();
  ASSERT_EQ(sorted.size(), 2u);
  EXPECT_EQ(sorted[0]->owner->actor, b);  // sorted by lower bound
  EXPECT_EQ(sorted[0]->lower, -3.5f);
  EXPECT_EQ(sorted[0]->owner->upper, -2.5f);
  EXPECT_EQ(sorted[1]->lower, 1.0f);
  EXPECT_EQ(sorted[1]->owner->upper, 6.0f);
  EXPECT_EQ(out.size(), 0u);
}

TEST(CollisionDetector, TouchingIntervalsPairAndAGapDoesNot) {
  // Two spheres of radius 1 whose intervals meet exactly at z = 1 touch: a contact of depth 0.
  {
    CollisionDetector detector;
    Bodies bodies;
    detector.addActor(addSphere(bodies, TavVector3D(0, 0, 0)));
    detector.addActor(addSphere(bodies, TavVector3D(0, 0, 2)));
    TavArray<PhysicsCollision> out;
    detector.detectCollisions(out, 0.016f);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].depth, 0.0f);
  }
  // A cube and a sphere far apart in x but overlapping in z reach the narrow phase (which
  // refuses them); far apart in z but overlapping in x and y they never do.
  {
    CollisionDetector detector;
    Bodies bodies;
    detector.addActor(addSphere(bodies, TavVector3D(0, 0, 0)));
    detector.addActor(addSphere(bodies, TavVector3D(0, 0, 2.0001f)));
    TavArray<PhysicsCollision> out;
    detector.detectCollisions(out, 0.016f);
    EXPECT_EQ(out.size(), 0u);
  }
}

TEST(CollisionDetector, TheSweepFilters) {
  struct Row {
    const char* what;
    uint32_t checkA, checkB;
    bool enabledA, enabledB, lockA, lockB;
    bool pairs;
  } rows[] = {
      {"plain", ~0u, ~0u, true, true, false, false, true},
      {"A check mask zero", 0u, ~0u, true, true, false, false, false},
      {"B check mask zero", ~0u, 0u, true, true, false, false, false},
      {"masks share no bit", 1u, 2u, true, true, false, false, false},
      {"masks share a bit", 3u, 2u, true, true, false, false, true},
      {"A disabled", ~0u, ~0u, false, true, false, false, false},
      {"B disabled", ~0u, ~0u, true, false, false, false, false},
      {"both position locked", ~0u, ~0u, true, true, true, true, false},
      {"one position locked", ~0u, ~0u, true, true, true, false, true},
  };
  for (const Row& row : rows) {
    for (int order = 0; order < 2; ++order) {
      CollisionDetector detector;
      Bodies bodies;
      PhysicsActor* a = addSphere(bodies, TavVector3D(0, 0, order == 0 ? 0.0f : 1.0f));
      PhysicsActor* b = addSphere(bodies, TavVector3D(0, 0, order == 0 ? 1.0f : 0.0f));
      a->setCollisionCheckMask(row.checkA);
      b->setCollisionCheckMask(row.checkB);
      a->setEnabled(row.enabledA);
      b->setEnabled(row.enabledB);
      a->setLocks(row.lockA, false);
      b->setLocks(row.lockB, false);
      detector.addActor(a);
      detector.addActor(b);
      TavArray<PhysicsCollision> out;
      detector.detectCollisions(out, 0.016f);
      EXPECT_EQ(out.size(), row.pairs ? 1u : 0u) << row.what << " order " << order;
    }
  }
}

TEST(CollisionDetector, APlaneOverlapsEveryInterval) {
  CollisionDetector detector;
  Bodies bodies;
  bodies.emplace_back(new PhysicsActor());
  PhysicsActor* floor = bodies.back().get();
  place(*floor, makePlane(TavVector3D(), TavVector3D(0, 1, 0)), TavVector3D(0, 0, 0));
  floor->setLocks(true, true);
  detector.addActor(floor);
  for (float z : {-1e6f, 0.0f, 3e5f}) detector.addActor(addSphere(bodies, TavVector3D(5, 0.5f, z)));
  TavArray<PhysicsCollision> out;
  detector.detectCollisions(out, 0.016f);
  ASSERT_EQ(out.size(), 3u);
  for (uint32_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].actorB, floor);
    EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), out[i].normal, 0.0f);
  }
}

TEST(CollisionDetector, ContactsAreInsertedByTime) {
  // Spheres sinking into a plane: the time of impact grows with the share of the movement that
  // lies above the plane; equal times keep the order the sweep found them in (by z).
  CollisionDetector detector;
  Bodies bodies;
  bodies.emplace_back(new PhysicsActor());
  PhysicsActor* floor = bodies.back().get();
  place(*floor, makePlane(TavVector3D(), TavVector3D(0, 1, 0)), TavVector3D(0, 0, -1e3f));
  detector.addActor(floor);
  // (z, depth below the plane, fall during the step): time = (1 - depth / fall) dt
  const float rows[][3] = {{10, 0.5f, 1.0f}, {20, 0.25f, 1.0f}, {30, 0.5f, 1.0f}, {40, 0.0f, 0.0f}, {50, 0.9f, 1.0f}};
  std::vector<PhysicsActor*> spheres;
  for (const auto& row : rows) {
    PhysicsActor* s = addSphere(bodies, TavVector3D(0, 1.0f - row[1], row[0]));
    s->getPreviousState().position = TavVector3D(0, 1.0f - row[1] + row[2], row[0]);
    detector.addActor(s);
    spheres.push_back(s);
  }
  TavArray<PhysicsCollision> out;
  detector.detectCollisions(out, 1.0f);
  ASSERT_EQ(out.size(), 5u);
  const PhysicsActor* expected[] = {spheres[3], spheres[4], spheres[0], spheres[2], spheres[1]};
  const float times[] = {0.0f, 0.1f, 0.5f, 0.5f, 0.75f};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(out[i].actorA, expected[i]) << i;
    EXPECT_NEAR(out[i].time, times[i], 1e-6f) << i;
  }
  // The caller empties the list; a detection into a list that still holds records puts each new
  // record before the first one of a strictly later time, so it follows those of equal time.
  detector.detectCollisions(out, 1.0f);
  ASSERT_EQ(out.size(), 10u);
  const PhysicsActor* merged[] = {spheres[3], spheres[3], spheres[4], spheres[4], spheres[0],
                                  spheres[2], spheres[0], spheres[2], spheres[1], spheres[1]};
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(out[i].actorA, merged[i]) << i;
    EXPECT_NEAR(out[i].time, times[i / 2], 1e-6f) << i;
  }
}

TEST(CollisionDetector, EqualLowerBoundsKeepTheirOrder) {
  CollisionDetector detector;
  Bodies bodies;
  PhysicsActor* first = addSphere(bodies, TavVector3D(0, 0, 5));
  PhysicsActor* second = addSphere(bodies, TavVector3D(50, 0, 5));
  PhysicsActor* low = addSphere(bodies, TavVector3D(100, 0, -5));
  detector.addActor(first);
  detector.addActor(second);
  detector.addActor(low);
  TavArray<PhysicsCollision> out;
  detector.detectCollisions(out, 0.016f);
  const auto& sorted = detector.getSortedIntervals();
  EXPECT_EQ(sorted[0]->owner->actor, low);
  EXPECT_EQ(sorted[1]->owner->actor, first);
  EXPECT_EQ(sorted[2]->owner->actor, second);
}

namespace {

// A random scene of spheres, cubes, meshes and one plane, with motion over the step, masks,
// locks and disabled bodies.
void makeScene(Bodies& bodies, uint32_t seed, int count, float spread, float motion = 0.1f) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-spread, spread);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> size(0.3f, 1.5f);
  const uint32_t masks[] = {~0u, ~0u, ~0u, 1u, 2u, 3u, 0u};
  bodies.emplace_back(new PhysicsActor());
  place(*bodies.back(), makePlane(TavVector3D(0, -spread, 0), TavVector3D(0, 1, 0)), TavVector3D());
  bodies.back()->setLocks(true, true);
  for (int i = 0; i < count; ++i) {
    PhysicsAsset* shape;
    const float k = unit(rng);
    if (k < 0.35f)
      shape = makeSphere(size(rng));
    else if (k < 0.7f)
      shape = makeCube(TavVector3D(size(rng), size(rng), size(rng)));
    else
      shape = k < 0.85f ? makeTetrahedron(size(rng)) : makeBoxMesh(TavVector3D(size(rng), size(rng), size(rng)));
    bodies.emplace_back(new PhysicsActor());
    PhysicsActor& b = *bodies.back();
    const TavVector3D at(pos(rng), pos(rng), pos(rng));
    place(b, shape, at, axisAngle(360.0f * unit(rng), TavVector3D(unit(rng) - 0.5f, unit(rng) - 0.5f, 0.3f)));
    b.getPreviousState().position = at + TavVector3D(pos(rng), pos(rng), pos(rng)) * motion;
    b.setCollisionCheckMask(masks[rng() % 7]);
    b.setEnabled(unit(rng) > 0.1f);
    b.setLocks(unit(rng) < 0.2f, false);
  }
}

// The oracle: every pair of bodies in order of their lower bounds (the first of a pair is body
// A, as in the sweep) whose z intervals overlap, tested pair by pair without sorting tricks or
// early exits, through the filters and the narrow phase, then stably sorted by time. It must
// give exactly the sweep's list.
std::vector<PhysicsCollision> bruteForce(CollisionDetector& detector, Bodies& bodies, float dt) {
  std::vector<PhysicsActor*> order;
  for (auto& b : bodies) order.push_back(b.get());
  auto lower = [](const PhysicsActor* b) {
    const float z0 = b->getPreviousState().position.z, z1 = b->getPosition().z;
    return std::min(z0, z1) - b->getBoundingRadius();
  };
  auto upper = [](const PhysicsActor* b) {
    const float z0 = b->getPreviousState().position.z, z1 = b->getPosition().z;
    return std::max(z0, z1) + b->getBoundingRadius();
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const PhysicsActor* x, const PhysicsActor* y) { return lower(x) < lower(y); });
  std::vector<PhysicsCollision> found;
  PhysicsCollision record;
  for (size_t i = 0; i < order.size(); ++i) {
    PhysicsActor* a = order[i];
    if (a->getCollisionCheckMask() == 0 || !a->isEnabled()) continue;
    for (size_t j = i + 1; j < order.size(); ++j) {
      PhysicsActor* b = order[j];
      if (std::max(lower(a), lower(b)) > std::min(upper(a), upper(b))) continue;
      if (a->isPositionLocked() && b->isPositionLocked()) continue;
      if ((a->getCollisionCheckMask() & b->getCollisionCheckMask()) == 0) continue;
      if (!b->isEnabled()) continue;
      if (detector.testPair(a, b, record, dt)) found.push_back(record);
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const PhysicsCollision& x, const PhysicsCollision& y) { return x.time < y.time; });
  return found;
}

void expectSameContacts(const std::vector<PhysicsCollision>& expected, const TavArray<PhysicsCollision>& out,
                        const char* what) {
  ASSERT_EQ(out.size(), expected.size()) << what;
  for (uint32_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].actorA, expected[i].actorA) << what << " " << i;
    EXPECT_EQ(out[i].actorB, expected[i].actorB) << what << " " << i;
    EXPECT_EQ(out[i].time, expected[i].time) << what << " " << i;
    EXPECT_EQ(out[i].normal, expected[i].normal) << what << " " << i;
    EXPECT_TRUE(physicsIsFinite(out[i].normal)) << what << " " << i;
  }
}

}  // namespace

TEST(CollisionDetector, SweepFindsExactlyWhatEveryPairFinds) {
  for (uint32_t seed : {1u, 2u, 3u, 42u, 1234u}) {
    for (float spread : {3.0f, 8.0f}) {
      Bodies bodies;
      makeScene(bodies, seed, 80, spread);
      CollisionDetector detector;
      for (auto& b : bodies) ASSERT_TRUE(detector.addActor(b.get()));
      TavArray<PhysicsCollision> out;
      const float dt = 0.016f;
      detector.detectCollisions(out, dt);
      const std::vector<PhysicsCollision> expected = bruteForce(detector, bodies, dt);
      EXPECT_GT(expected.size(), 3u);
      expectSameContacts(expected, out, "first");

      // Moving bodies and detecting again re-sorts the kept list.
      for (auto& b : bodies) {
        b->getPreviousState().position = b->getPosition();
        b->getCurrentState().position.z *= -1.0f;
      }
      out.resize(0);
      detector.detectCollisions(out, dt);
      const auto& sorted = detector.getSortedIntervals();
      for (uint32_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1]->lower, sorted[i]->lower);
      expectSameContacts(bruteForce(detector, bodies, dt), out, "moved");
    }
  }
}

// Fast bodies: each moves by up to several times its size in the step, in x and y as much as
// in z, so that the narrow phase's swept bounding tests (which reach the step's movement ahead
// of the current position) decide many pairs. The sweep must not drop one of them.
TEST(CollisionDetector, SweepKeepsEveryPairOfFastBodies) {
  for (uint32_t seed : {5u, 6u, 7u, 8u}) {
    for (float motion : {0.5f, 1.5f}) {
      Bodies bodies;
      makeScene(bodies, seed, 120, 6.0f, motion);
      CollisionDetector detector;
      for (auto& b : bodies) ASSERT_TRUE(detector.addActor(b.get()));
      TavArray<PhysicsCollision> out;
      detector.detectCollisions(out, 0.016f);
      const std::vector<PhysicsCollision> expected = bruteForce(detector, bodies, 0.016f);
      EXPECT_GT(expected.size(), 10u);
      expectSameContacts(expected, out, "fast");
    }
  }
}

// Pairs at the very edge of the swept bounding test, apart in x or y now and before the step:
// the test reaches them only through the movement carried on past the current position (B's
// centre one step ahead touches A exactly), or through the radii alone.
TEST(CollisionDetector, PairsAtTheEdgeOfTheSweptTestAreTested) {
  struct Case {
    const char* what;
    TavVector3D aBefore, aNow, bBefore, bNow;
    bool touch;
  };
  const Case cases[] = {
      {"B ahead by one step touches A along x", {0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {2, 0, 0}, true},
      {"B ahead by one step touches A along y", {0, 0, 0}, {0, 0, 0}, {0, 3, 0}, {0, 2, 0}, true},
      {"A and B meet one step ahead along x", {-1.5f, 0, 0}, {-1, 0, 0}, {1.5f, 0, 0}, {1, 0, 0}, true},
      {"B ahead by one step falls short along x", {0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {2.05f, 0, 0}, false},
      {"touching now along y, both still", {0, 5, 0}, {0, 5, 0}, {0, 4, 0}, {0, 4, 0}, true},
      {"apart along y, both still", {0, 5, 0}, {0, 5, 0}, {0, 3.9f, 0}, {0, 3.9f, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int kind = 0; kind < 2; ++kind) {  // spheres, then a sphere and a box mesh (the convex test)
      Bodies bodies;
      PhysicsActor* a = addSphere(bodies, c.aNow, 0.5f);
      bodies.emplace_back(new PhysicsActor());
      PhysicsAsset* shape = kind == 0 ? static_cast<PhysicsAsset*>(makeSphere(0.5f))
                                      : static_cast<PhysicsAsset*>(makeBoxMesh(TavVector3D(0.28f, 0.28f, 0.28f)));
      place(*bodies.back(), shape, c.bNow);
      PhysicsActor* b = bodies.back().get();
      a->getPreviousState().position = c.aBefore;
      b->getPreviousState().position = c.bBefore;
      PhysicsCollision record;
      const bool direct = CollisionDetector().testPair(a, b, record, 0.016f);
      if (kind == 0) {
        EXPECT_EQ(direct, c.touch);
      }
      CollisionDetector detector;
      ASSERT_TRUE(detector.addActor(a));
      ASSERT_TRUE(detector.addActor(b));
      TavArray<PhysicsCollision> out;
      detector.detectCollisions(out, 0.016f);
      EXPECT_EQ(out.size(), direct ? 1u : 0u) << "kind " << kind;
    }
  }
}

namespace {

// The records of placeByTime carry their time and, in the depth, which record they were.
std::vector<float> placeRecords(const std::vector<float>& existing, const std::vector<float>& added) {
  TavArray<PhysicsCollision> out;
  for (size_t i = 0; i < existing.size() + added.size(); ++i) {
    PhysicsCollision c;
    c.time = i < existing.size() ? existing[i] : added[i - existing.size()];
    c.depth = static_cast<float>(i);
    out.add(c);
  }
  CollisionDetector::placeByTime(out, static_cast<uint32_t>(existing.size()));
  std::vector<float> order;
  for (uint32_t i = 0; i < out.size(); ++i) order.push_back(out[i].depth);
  return order;
}

// The oracle: the records inserted one at a time, each before the first record of a strictly
// later time (or at the end); the result names each record by where it was.
std::vector<float> oracleOrder(const std::vector<float>& existing, const std::vector<float>& added) {
  std::vector<float> all(existing);
  all.insert(all.end(), added.begin(), added.end());
  std::vector<size_t> list;
  for (size_t i = 0; i < existing.size(); ++i) list.push_back(i);
  for (size_t k = existing.size(); k < all.size(); ++k) {
    size_t at = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
      if (all[list[i]] > all[k]) {
        at = i;
        break;
      }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), k);
  }
  std::vector<float> order;
  for (size_t i : list) order.push_back(static_cast<float>(i));
  return order;
}

}  // namespace

// The records found in a step are placed as inserting each before the first one of a strictly
// later time would place them, also where a time is not a number (a body gone to NaN) or the
// records already there are out of order: record for record, not only time for time.
TEST(CollisionDetector, PlaceByTimeMatchesInsertingOneByOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct Case {
    const char* name;
    std::vector<float> existing, added;
  } cases[] = {
      {"nothing added", {0.2f, 0.1f}, {}},
      {"ordered, equal times after the earlier ones", {0.1f, 0.3f}, {0.3f, 0.2f, 0.1f, 0.0f, 0.3f}},
      {"no records before", {}, {0.5f, 0.25f, 0.5f, 0.0f}},
      {"a NaN first goes nowhere new", {}, {nan, 0.3f, 0.1f, nan, 0.2f}},
      {"a NaN after a maximum stays in its run", {}, {0.1f, 0.4f, nan, 0.4f, 0.2f, 0.5f, nan}},
      {"NaN among the records already there", {0.2f, nan, 0.1f}, {0.15f, nan, 0.05f, 0.3f}},
      {"records already there out of order", {0.4f, 0.1f, 0.3f, 0.2f}, {0.25f, 0.35f, 0.05f, 0.45f, 0.4f}},
      {"infinities", {-inf, nan}, {-inf, inf, 0.0f, nan, inf, -inf}},
      {"only NaN", {nan}, {nan, nan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placeRecords(c.existing, c.added), oracleOrder(c.existing, c.added));
  }

  // Random lists of a few distinct times, NaN among them, before and after.
  std::mt19937 rng(11);
  const float pool[] = {0.0f, 0.004f, 0.008f, 0.012f, 0.016f, nan, -inf};
  for (int round = 0; round < 400; ++round) {
    std::vector<float> existing(rng() % 6), added(rng() % 40);
    for (float& t : existing) t = pool[rng() % 7];
    for (float& t : added) t = pool[rng() % 7];
    ASSERT_EQ(placeRecords(existing, added), oracleOrder(existing, added)) << "round " << round;
  }
}
