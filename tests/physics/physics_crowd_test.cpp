// Crowded worlds: bodies that all overlap at the start. The world finds each pair's arbiter
// through its table, reaches a body's arbiters through the body's own list and runs the passes
// over the solver's rows; a reference world beside it steps the same scene the plain way (the
// arbiters found in their ordered map, a body's arbiters found by walking every pair, each pass
// through the arbiters themselves), and both must agree step for step, bit for bit: the same
// collisions in the same order, the same arbiters with the same contacts, the same bodies.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/containers/Map.h"
#include "engine/physics/CollisionDetector.h"
#include "engine/physics/PhysicsArbiter.h"
#include "engine/physics/PhysicsArrayGrowth.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace physics_test;

namespace {

constexpr float kDt = 0.016f;

// The bodies of one crowded scene: a floor, then spheres, boxes and tetrahedra whose centres
// lie within 0.4 of each other, so that nearly every pair overlaps from the first step. The
// same call builds the same scene, body for body.
std::vector<std::unique_ptr<PhysicsActor>> crowd(int count) {
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  bodies.emplace_back(new PhysicsActor());
  PhysicsPlane* floor = makePlane(TavVector3D(), TavVector3D(0, 1, 0));
  floor->setDynamicFriction(0.4f);
  place(*bodies.back(), floor, TavVector3D());
  bodies.back()->setLocks(true, true);
  bodies.back()->recalculate();
  uint32_t seed = 99;
  auto unit = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  };
  for (int i = 0; i < count; ++i) {
    PhysicsAsset* shape = i % 7 == 3   ? static_cast<PhysicsAsset*>(makeCube(TavVector3D(0.3f, 0.2f, 0.25f), 1.5f))
                          : i % 11 == 5 ? static_cast<PhysicsAsset*>(makeTetrahedron(0.4f))
                                        : static_cast<PhysicsAsset*>(makeSphere(0.5f, i % 3 == 0 ? 2.0f : 1.0f));
    shape->setRestitution(0.2f + 0.1f * static_cast<float>(i % 4));
    shape->setDynamicFriction(0.1f * static_cast<float>(i % 5));
    bodies.emplace_back(new PhysicsActor());
    const TavVector3D at(unit() * 0.4f, 1.0f + unit() * 0.4f, unit() * 0.4f);
    place(*bodies.back(), shape, at, axisAngle(360.0f * unit(), TavVector3D(unit(), 1.0f, unit())));
  }
  return bodies;
}

// The scene in a world of its own.
struct CrowdWorld {
  WorldHolder world;
  std::vector<std::unique_ptr<PhysicsActor>> bodies;

  explicit CrowdWorld(int count) : bodies(crowd(count)) {
    for (auto& b : bodies) world->addActor(b.get());
  }
  ~CrowdWorld() {
    for (auto& b : bodies) b->setWorld(nullptr);
  }
  CrowdWorld(const CrowdWorld&) = delete;
  CrowdWorld& operator=(const CrowdWorld&) = delete;
};

// The reference: the world applies the forces (a step without collisions), and the rest of the
// step runs here, the plain way.
struct ReferenceWorld : CrowdWorld {
  TavMap<PhysicsArbiter, uint32_t> arbiters;
  TavArray<PhysicsCollision> collisions;
  uint32_t contactCount = 0;

  explicit ReferenceWorld(int count) : CrowdWorld(count) {}

  void step() {
    for (auto& b : bodies) b->clearCollisions();
    world->step(kDt, false);
    collisions.resize(0);
    world->getDetector()->detectCollisions(collisions, kDt);
    for (uint32_t i = 0; i < collisions.size(); ++i) {
      const PhysicsCollision& c = collisions[i];
      PhysicsActor* a = c.actorA;
      PhysicsActor* b = c.actorB;
      TavVector3D pointA = c.pointA, pointB = c.pointB, normal = c.normal;
      if (a->getId() > b->getId()) {
        std::swap(a, b);
        std::swap(pointA, pointB);
        normal = -normal;
      }
      a->addCollision(b, c.time, c.depth, pointA, normal);
      b->addCollision(a, c.time, c.depth, pointB, -normal);
      if ((a->getCollisionResponseMask() & b->getCollisionResponseMask()) == 0) continue;
      if (a->isStatic() && b->isStatic()) continue;
      const uint32_t key = PhysicsManager::pairKey(a->getId(), b->getId());
      auto* node = arbiters.find(key);
      if (node == arbiters.end()) {
        node = arbiters.insert(PhysicsArbiter(), key);
        node->value.setActors(a, b);
      }
      node->value.addContact(pointA, pointB, normal);
    }
    contactCount = 0;
    for (uint32_t pass = 0; pass < world->getIterations(); ++pass) {
      auto* n = arbiters.begin();
      while (n != arbiters.end()) {
        auto* next = arbiters.next(n);
        if (pass > 0) {
          n->value.applyImpulses(kDt);
        } else if (n->value.getConstraints().size() == 0) {
          arbiters.erase(n);
        } else {
          contactCount += n->value.getConstraints().size();
          n->value.preStep(kDt);
        }
        n = next;
      }
    }
    const TavArray<PhysicsActor*>& listed = world->getActors();
    for (uint32_t i = 0; i < listed.size(); ++i) listed[i]->integratePosition(kDt);
  }

  void clearContactsOf(uint16_t id) {
    for (auto* n = arbiters.begin(); n != arbiters.end(); n = arbiters.next(n))
      if (PhysicsManager::keyMatches(n->key, id)) n->value.clearConstraints();
  }
  void removeArbitersOf(uint16_t id) {
    auto* n = arbiters.begin();
    while (n != arbiters.end()) {
      auto* next = arbiters.next(n);
      if (PhysicsManager::keyMatches(n->key, id)) arbiters.erase(n);
      n = next;
    }
  }
  void removeActor(PhysicsActor* body) {
    world->removeActor(body);
    removeArbitersOf(body->getId());
  }
  void setLocks(PhysicsActor* body, bool position, bool orientation) {
    body->setLocks(position, orientation);
    clearContactsOf(body->getId());
  }
};

testing::AssertionResult sameBits(const TavVector3D& x, const TavVector3D& y, const char* what) {
  if (x == y) return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << " (" << x.x << ", " << x.y << ", " << x.z << ") against (" << y.x
                                     << ", " << y.y << ", " << y.z << ")";
}

// The world against the reference after a step: collisions in order, arbiters in key order with
// their contacts, the solver's count and every body's state.
testing::AssertionResult agree(CrowdWorld& tested, ReferenceWorld& reference) {
  const TavArray<PhysicsCollision>& c = tested.world->getCollisions();
  const TavArray<PhysicsCollision>& r = reference.collisions;
  if (c.size() != r.size()) return testing::AssertionFailure() << c.size() << " collisions against " << r.size();
  for (uint32_t i = 0; i < c.size(); ++i) {
    if (c[i].actorA->getId() != r[i].actorA->getId() || c[i].actorB->getId() != r[i].actorB->getId() ||
        !(c[i].time == r[i].time) || !(c[i].pointA == r[i].pointA) || !(c[i].normal == r[i].normal))
      return testing::AssertionFailure() << "collision " << i << " differs";
  }
  if (tested.world->getContactCount() != reference.contactCount)
    return testing::AssertionFailure() << tested.world->getContactCount() << " contacts against "
                                       << reference.contactCount;
  const PhysicsManager::ArbiterMap& ca = tested.world->getArbiters();
  const TavMap<PhysicsArbiter, uint32_t>& ra = reference.arbiters;
  if (ca.size() != ra.size()) return testing::AssertionFailure() << ca.size() << " arbiters against " << ra.size();
  for (auto *x = ca.begin(), *y = ra.begin(); x != ca.end(); x = ca.next(x), y = ra.next(y)) {
    if (x->key != y->key) return testing::AssertionFailure() << "arbiter key " << x->key << " against " << y->key;
    const auto& cx = x->value.getConstraints();
    const auto& cy = y->value.getConstraints();
    if (cx.size() != cy.size()) return testing::AssertionFailure() << "arbiter " << x->key << ": contact count";
    for (uint32_t k = 0; k < cx.size(); ++k) {
      const auto* p = static_cast<const ConstraintContact*>(cx[k]);
      const auto* q = static_cast<const ConstraintContact*>(cy[k]);
      if (!(p->accumulatedImpulse == q->accumulatedImpulse) || !(p->localA == q->localA) || p->age != q->age)
        return testing::AssertionFailure() << "arbiter " << x->key << " contact " << k << " differs";
    }
  }
  for (size_t i = 0; i < tested.bodies.size(); ++i) {
    const PhysicsState& x = tested.bodies[i]->getCurrentState();
    const PhysicsState& y = reference.bodies[i]->getCurrentState();
    const TavVector3D qx(x.orientation.x, x.orientation.y, x.orientation.z);
    const TavVector3D qy(y.orientation.x, y.orientation.y, y.orientation.z);
    for (auto check : {sameBits(x.position, y.position, "position"), sameBits(x.velocity, y.velocity, "velocity"),
                       sameBits(x.angularVelocity, y.angularVelocity, "angular velocity"),
                       sameBits(qx, qy, "orientation")}) {
      if (!check) return check << " of body " << i;
    }
    if (!(x.orientation.w == y.orientation.w)) return testing::AssertionFailure() << "orientation of body " << i;
  }
  return testing::AssertionSuccess();
}

// Every body's own list of arbiters, walked at most as many links as the world has arbiters:
// each listed arbiter belongs to the body, links back to the one before it, and the list holds
// exactly the body's arbiters of the world's map. A list that a wrong unlink left in a circle,
// or holding an erased arbiter, fails here with the body named, before the world walks it.
testing::AssertionResult listsHoldTheirArbiters(CrowdWorld& tested) {
  const PhysicsManager::ArbiterMap& map = tested.world->getArbiters();
  for (size_t i = 0; i < tested.bodies.size(); ++i) {
    PhysicsActor* body = tested.bodies[i].get();
    uint32_t expected = 0;
    for (auto* x = map.begin(); x != map.end(); x = map.next(x))
      if (x->value.getActorA() == body || x->value.getActorB() == body) ++expected;
    uint32_t walked = 0;
    const PhysicsArbiterNode* before = nullptr;
    for (const PhysicsArbiterNode* n = body->getFirstArbiter(); n;) {
      if (++walked > map.size())
        return testing::AssertionFailure() << "body " << i << ": its arbiter list runs past the world's " << map.size()
                                           << " arbiters (a circle or an erased arbiter)";
      const int side = n->value.sideOf(body);
      if ((side == 0 ? n->value.getActorA() : n->value.getActorB()) != body)
        return testing::AssertionFailure() << "body " << i << ": arbiter " << n->key << " of its list is not its own";
      if (n->value.getBodyLinks().previous[side] != before)
        return testing::AssertionFailure() << "body " << i << ": arbiter " << n->key << " links back elsewhere";
      before = n;
      n = n->value.getBodyLinks().next[side];
    }
    if (walked != expected)
      return testing::AssertionFailure() << "body " << i << ": " << walked << " arbiters in its list against "
                                         << expected << " in the world";
  }
  return testing::AssertionSuccess();
}

// Ends the test program with a message when one step of a scene (with the changes made before
// it) runs longer than the limit: a fault in a body's arbiter list can make the world walk it in
// a circle inside a call the test cannot interrupt, which would otherwise spin until CTest's
// own timeout. A step takes milliseconds, also under the sanitizers on a busy machine.
class StepDeadline {
public:
  explicit StepDeadline(std::chrono::seconds limit) : m_limit(limit), m_watch([this] { watch(); }) {}
  ~StepDeadline() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_done = true;
    }
    m_changed.notify_one();
    m_watch.join();
  }
  StepDeadline(const StepDeadline&) = delete;
  StepDeadline& operator=(const StepDeadline&) = delete;

  void begin(int count, int step) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_count = count;
      m_step = step;
      m_deadline = std::chrono::steady_clock::now() + m_limit;
      m_armed = true;
    }
    m_changed.notify_one();
  }
  void end() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
  }

private:
  void watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_done) {
      if (!m_armed) {
        m_changed.wait(lock);
      } else if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed &&
                 std::chrono::steady_clock::now() >= m_deadline) {
        std::fprintf(stderr,
                     "PhysicsCrowd: step %d of the crowd of %d has run for more than %lld s (a step takes "
                     "milliseconds): the world is walking a body's arbiter list in a circle\n",
                     m_step, m_count, static_cast<long long>(m_limit.count()));
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  const std::chrono::seconds m_limit;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::chrono::steady_clock::time_point m_deadline;
  bool m_armed = false;
  bool m_done = false;
  int m_count = 0;
  int m_step = 0;
  std::thread m_watch;  // last: it starts once the fields above are set
};

}  // namespace

TEST(PhysicsCrowd, StepsAsThePlainWayStepForStep) {
  // Bodies leave and come back, a body's arbiters are erased by id and locks change (which
  // clears a body's contacts) while the crowd bursts apart and falls on the floor.
  for (int count : {12, 45}) {
    SCOPED_TRACE(count);
    CrowdWorld tested(count);
    ReferenceWorld reference(count);
    PhysicsActor* leaving[2] = {tested.bodies[4].get(), reference.bodies[4].get()};
    PhysicsActor* locked[2] = {tested.bodies[3].get(), reference.bodies[3].get()};
    const uint16_t erasedId = tested.bodies[7]->getId();
    uint32_t most = 0;
    StepDeadline deadline(std::chrono::seconds(20));
    for (int s = 0; s < 90; ++s) {
      deadline.begin(count, s);
      if (s == 2) {
        tested.world->removeActor(leaving[0]);
        reference.removeActor(leaving[1]);
      }
      if (s == 5) {
        tested.world->removeArbitersOf(erasedId);
        reference.removeArbitersOf(erasedId);
      }
      if (s == 8 || s == 40) {
        locked[0]->setLocks(s == 8, false);
        reference.setLocks(locked[1], s == 8, false);
      }
      if (s == 20) {
        tested.world->addActor(leaving[0]);
        reference.world->addActor(leaving[1]);
      }
      for (auto& b : tested.bodies) b->clearCollisions();
      tested.world->step(kDt, true);
      reference.step();
      deadline.end();
      ASSERT_TRUE(listsHoldTheirArbiters(tested)) << "step " << s;
      ASSERT_TRUE(agree(tested, reference)) << "step " << s;
      if (tested.world->getArbiters().size() > most) most = tested.world->getArbiters().size();
    }
    // The scene was a crowd: at its most, most pairs had an arbiter.
    EXPECT_GT(most, static_cast<uint32_t>(count * (count - 1) / 4));
  }
}

TEST(PhysicsCrowd, EveryTouchingPairGetsItsArbiterAndContact) {
  // Two hundred spheres whose centres lie within 0.5 of each other (radius 0.5): every pair
  // touches, and no pair or contact is left out, however many there are.
  const int count = 200;
  WorldHolder world;
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  uint32_t seed = 5;
  auto unit = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  };
  for (int i = 0; i < count; ++i) {
    bodies.emplace_back(new PhysicsActor());
    place(*bodies.back(), makeSphere(0.5f), TavVector3D(unit() * 0.5f, 5.0f + unit() * 0.5f, unit() * 0.5f));
    world->addActor(bodies.back().get());
  }
  world->step(kDt, true);
  const uint32_t pairs = count * (count - 1) / 2;
  EXPECT_EQ(world->getCollisions().size(), pairs);
  EXPECT_EQ(world->getArbiters().size(), pairs);
  EXPECT_EQ(world->getContactCount(), pairs);
  for (auto& b : bodies) EXPECT_EQ(b->getCollisions().size(), static_cast<uint32_t>(count - 1));
  // Every body leaves, and its arbiters with it: the last one leaves none behind.
  for (size_t i = 0; i + 1 < bodies.size(); ++i) {
    world->removeActor(bodies[i].get());
    EXPECT_EQ(bodies[i]->getFirstArbiter(), nullptr);
  }
  EXPECT_EQ(world->getArbiters().size(), 0u);
  EXPECT_EQ(bodies.back()->getFirstArbiter(), nullptr);
  for (auto& b : bodies) b->setWorld(nullptr);
}

TEST(PhysicsCrowd, PerStepListsGrowByDoubling) {
  // The per-step lists fill one entry at a time to hundreds of thousands in a crowd: each
  // growth must at least double the room (growing by a fixed step copies the list over and
  // over). Plain and class elements, from empty and from a kept buffer.
  TavArray<PhysicsCollision> collisions;
  TavArray<TavArray<int>> lists;
  uint32_t moves = 0, classMoves = 0;
  for (int round = 0; round < 2; ++round) {
    collisions.resize(0);
    for (uint32_t i = 0; i < 300000; ++i) {
      const uint32_t before = collisions.capacity();
      PhysicsCollision c;
      c.time = static_cast<float>(i);
      ASSERT_EQ(physicsAppend(collisions, c), i);
      if (collisions.capacity() != before) ++moves;
    }
  }
  for (uint32_t i = 0; i < 5000; ++i) {
    const uint32_t before = lists.capacity();
    ASSERT_EQ(physicsAppend(lists, TavArray<int>()), i);
    if (lists.capacity() != before) ++classMoves;
  }
  EXPECT_LE(moves, 14u);  // 64 doubled to 300000 and beyond, once
  EXPECT_LE(classMoves, 8u);
  EXPECT_EQ(collisions[123456].time, 123456.0f);
  EXPECT_TRUE(physicsReserve(collisions, 10));
  EXPECT_EQ(collisions.size(), 300000u);
}
