// The sweep-and-prune broad phase against a brute-force walk over every pair of bodies, on the
// same scenes (spheres and boxes at constant density, every body drifting a little each step)
// and the same narrow phase. Both report the same contacts; the count is checked once.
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

}  // namespace

BENCHMARK(tavSweep)->Name("tav/broad phase")->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseBruteForce)->Name("base/broad phase")->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

TAV_BENCH_MAIN()
