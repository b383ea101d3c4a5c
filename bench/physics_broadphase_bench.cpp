// The sweep-and-prune broad phase against a brute-force walk over every pair of bodies and
// against Bullet's two broad phases (btDbvtBroadphase, a dynamic bounding-volume tree, and
// btAxisSweep3, a three-axis sweep and prune), on the same scenes (spheres and boxes at constant
// density, every body drifting a little each step) and the same narrow phase. Bullet's boxes are
// the same sweep bounds (the bounding sphere over the step's movement) in all three axes. The
// contacts per step are printed as counters: every row reports the same count.
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/physics/CollisionDetector.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsShapes.h"

namespace {

constexpr float kDt = 0.016f;

struct Scene {
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  std::vector<TavVector3D> home;
  int frame = 0;

  explicit Scene(int n) {
    std::mt19937 rng(1234);
    // About one body per 8 cubic units: a sparse scene with a few touching pairs.
    const float side = 2.0f * std::cbrt(static_cast<float>(n));
    std::uniform_real_distribution<float> pos(-side, side);
    std::uniform_real_distribution<float> size(0.3f, 0.8f);
    for (int i = 0; i < n; ++i) {
      PhysicsAsset* shape;
      if (i % 2 == 0) {
        PhysicsSphere* s = new PhysicsSphere();
        s->setRadius(size(rng));
        shape = s;
      } else {
        PhysicsCube* c = new PhysicsCube();
        c->setBounds(TavVector3D(size(rng), size(rng), size(rng)));
        shape = c;
      }
      shape->computeInertia();
      bodies.emplace_back(new PhysicsActor());
      bodies.back()->setShape(shape);
      home.emplace_back(pos(rng), pos(rng), pos(rng));
      bodies.back()->setPosition(home.back());
    }
  }

  // Every body drifts a little along z (the sorting axis) and keeps its last pose as the previous.
  void drift() {
    ++frame;
    for (size_t i = 0; i < bodies.size(); ++i) {
      PhysicsActor& b = *bodies[i];
      b.getPreviousState().position = b.getPosition();
      TavVector3D p = home[i];
      p.z += 0.3f * std::sin(0.05f * static_cast<float>(frame) + static_cast<float>(i));
      b.getCurrentState().position = p;
    }
  }
};

// Every pair through the same filters and interval test, then the narrow phase.
void bruteForce(CollisionDetector& detector, Scene& scene, TavArray<PhysicsCollision>& out) {
  PhysicsCollision record;
  const size_t n = scene.bodies.size();
  for (size_t i = 0; i < n; ++i) {
    PhysicsActor* a = scene.bodies[i].get();
    const float za0 = a->getPreviousState().position.z, za1 = a->getPosition().z, ra = a->getBoundingRadius();
    const float loA = std::fmin(za0, za1) - ra, hiA = std::fmax(za0, za1) + ra;
    for (size_t j = i + 1; j < n; ++j) {
      PhysicsActor* b = scene.bodies[j].get();
      const float zb0 = b->getPreviousState().position.z, zb1 = b->getPosition().z, rb = b->getBoundingRadius();
      if (std::fmax(loA, std::fmin(zb0, zb1) - rb) > std::fmin(hiA, std::fmax(zb0, zb1) + rb)) continue;
      if ((a->getCollisionCheckMask() & b->getCollisionCheckMask()) == 0) continue;
      if (detector.testPair(a, b, record, kDt)) out.add(record);
    }
  }
}

void tavSweep(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  CollisionDetector detector;
  for (auto& b : scene.bodies) detector.addActor(b.get());
  TavArray<PhysicsCollision> out;
  size_t contacts = 0;
  for (auto _ : state) {
    scene.drift();
    out.resize(0);
    detector.detectCollisions(out, kDt);
    contacts += out.size();
  }
  state.counters["contacts/step"] = static_cast<double>(contacts) / static_cast<double>(state.iterations());
}

void baseBruteForce(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  CollisionDetector detector;
  TavArray<PhysicsCollision> out;
  size_t contacts = 0;
  for (auto _ : state) {
    scene.drift();
    out.resize(0);
    bruteForce(detector, scene, out);
    contacts += out.size();
  }
  state.counters["contacts/step"] = static_cast<double>(contacts) / static_cast<double>(state.iterations());
}

// The box a body sweeps in the step: its bounding sphere at the previous and the current pose.
void sweptBox(const PhysicsActor& b, btVector3& lower, btVector3& upper) {
  const TavVector3D& p0 = b.getPreviousState().position;
  const TavVector3D& p1 = b.getPosition();
  const float r = b.getBoundingRadius();
  lower.setValue(std::fmin(p0.x, p1.x) - r, std::fmin(p0.y, p1.y) - r, std::fmin(p0.z, p1.z) - r);
  upper.setValue(std::fmax(p0.x, p1.x) + r, std::fmax(p0.y, p1.y) + r, std::fmax(p0.z, p1.z) + r);
}

// Bullet's broad phase keeps the pairs of overlapping boxes as the bodies move; each step the
// boxes are updated, the pair cache brought up to date, and every pair cached goes through the
// engine's narrow phase.
template <class Broadphase>
void bulletBroadphase(benchmark::State& state, Broadphase& broadphase) {
  Scene scene(static_cast<int>(state.range(0)));
  CollisionDetector detector;  // its narrow phase only
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  std::vector<btBroadphaseProxy*> proxies;
  for (auto& b : scene.bodies) {
    btVector3 lower, upper;
    sweptBox(*b, lower, upper);
    proxies.push_back(broadphase.createProxy(lower, upper, SPHERE_SHAPE_PROXYTYPE, b.get(), 1, -1, &dispatcher));
  }
  TavArray<PhysicsCollision> out;
  PhysicsCollision record;
  size_t contacts = 0;
  for (auto _ : state) {
    scene.drift();
    out.resize(0);
    for (size_t i = 0; i < proxies.size(); ++i) {
      btVector3 lower, upper;
      sweptBox(*scene.bodies[i], lower, upper);
      broadphase.setAabb(proxies[i], lower, upper, &dispatcher);
    }
    broadphase.calculateOverlappingPairs(&dispatcher);
    btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      PhysicsActor* a = static_cast<PhysicsActor*>(pairs[i].m_pProxy0->m_clientObject);
      PhysicsActor* b = static_cast<PhysicsActor*>(pairs[i].m_pProxy1->m_clientObject);
      if ((a->getCollisionCheckMask() & b->getCollisionCheckMask()) == 0) continue;
      if (detector.testPair(a, b, record, kDt)) out.add(record);
    }
    contacts += out.size();
  }
  for (btBroadphaseProxy* proxy : proxies) broadphase.destroyProxy(proxy, &dispatcher);
  state.counters["contacts/step"] = static_cast<double>(contacts) / static_cast<double>(state.iterations());
}

void baseDbvt(benchmark::State& state) {
  btDbvtBroadphase broadphase;
  bulletBroadphase(state, broadphase);
}

void baseAxisSweep(benchmark::State& state) {
  btAxisSweep3 broadphase(btVector3(-100, -100, -100), btVector3(100, 100, 100));
  bulletBroadphase(state, broadphase);
}

}  // namespace

BENCHMARK(tavSweep)->Name("tav/broad phase (btDbvtBroadphase)")->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseDbvt)->Name("base/broad phase (btDbvtBroadphase)")->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(tavSweep)->Name("tav/broad phase (btAxisSweep3)")->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseAxisSweep)->Name("base/broad phase (btAxisSweep3)")->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(tavSweep)->Name("tav/broad phase (every pair)")->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseBruteForce)->Name("base/broad phase (every pair)")->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

TAV_BENCH_MAIN()
