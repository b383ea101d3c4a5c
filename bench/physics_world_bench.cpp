// The physics world against Bullet (btDiscreteDynamicsWorld with btAxisSweep3) on the same
// scenes, 10 solver iterations, no sleeping, the same materials (pair restitution 0.5, pair
// friction 0.2, damping 0.5% a second), steps of 0.016 s:
// - "spheres": 200 and 1000 spheres of radius 0.5 dropped in a grid of layers onto a plane,
//   600 steps;
// - "crowd": 1000 spheres of radius 0.5 whose centres lie in a cube 0.5 wide above the plane, so
//   that every sphere overlaps every other at the start (half a million touching pairs), 120
//   steps as they burst apart and fall; "crowd, first step" times the first of them alone, the
//   step in which every pair touches.
//
// One pair per scene: the time of one step. This world keeps up to four contacts for a pair
// where Bullet keeps one to four, so the two do not solve the same number of contact points;
// both engines' contacts per step are printed as counters, and no time is divided by them.
//
// Both sides find the scene's pairs inside their timed steps. This world's broad phase pairs its
// bodies in the step; Bullet's sweep and prune pairs a body as it is added. So Bullet's bodies
// are added apart from one another and moved to the scene just before the timer starts: its
// first timed step moves them through the sweep and prune, which then builds the pairs (in the
// crowd, all 499.5k of them). Only each sphere's pair with the plane, whose bounds span the
// world, is still made as Bullet adds the sphere: 1000 pairs that touch nothing yet.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/kernel/EventManager.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/PhysicsShapes.h"

namespace {

constexpr float kDt = 0.016f;
constexpr int kPileSteps = 600;
constexpr int kCrowdSteps = 120;
constexpr int kIterations = 10;
constexpr float kRadius = 0.5f;
constexpr float kRestitution = 0.5f;
constexpr float kFriction = 0.2f;
constexpr float kDamping = 0.995f;  // momentum kept per second

// The drop positions: layers of 10 by 10 spheres 1.2 apart, every other layer shifted by half a
// spacing so that the spheres fall into the gaps.
std::vector<TavVector3D> dropPositions(int n) {
  std::vector<TavVector3D> out;
  for (int i = 0; i < n; ++i) {
    const int layer = i / 100, row = (i / 10) % 10, column = i % 10;
    const float shift = (layer % 2) ? 0.6f : 0.0f;
    out.emplace_back(column * 1.2f + shift, 1.0f + layer * 1.2f, row * 1.2f + shift);
  }
  return out;
}

// The crowd: centres drawn (with a fixed seed) from a cube of side 0.5 two metres up, at most
// 0.87 apart, less than the two radii.
std::vector<TavVector3D> crowdPositions(int n) {
  std::vector<TavVector3D> out;
  uint32_t seed = 12345;
  auto unit = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  };
  for (int i = 0; i < n; ++i) {
    const float x = unit() * 0.5f, y = unit() * 0.5f, z = unit() * 0.5f;
    out.emplace_back(x, 2.0f + y, z);
  }
  return out;
}

struct Scene {
  std::vector<TavVector3D> (*positions)(int n);
  int steps;
};
constexpr Scene kPile = {dropPositions, kPileSteps};
constexpr Scene kCrowd = {crowdPositions, kCrowdSteps};
constexpr Scene kCrowdFirst = {crowdPositions, 1};

struct Result {
  double seconds = 0.0;
  double contactsPerStep = 0.0;
};

Result runTav(const Scene& scene, int n) {
  PhysicsManager* world = new PhysicsManager();
  world->setStepSize(kDt, kIterations);
  world->setDamping(kDamping, kDamping);
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  {
    PhysicsPlane* plane = new PhysicsPlane();
    plane->setPlane(TavVector3D(), TavVector3D(0, 1, 0));
    plane->setMass(kPhysicsStaticMass);
    plane->setRestitution(kRestitution);
    plane->setDynamicFriction(kFriction);
    plane->computeInertia();
    bodies.emplace_back(new PhysicsActor());
    bodies.back()->setShape(plane);
    bodies.back()->setLocks(true, true);
    bodies.back()->recalculate();
    world->addActor(bodies.back().get());
  }
  for (const TavVector3D& p : scene.positions(n)) {
    PhysicsSphere* sphere = new PhysicsSphere();
    sphere->setRadius(kRadius);
    sphere->setRestitution(kRestitution);
    sphere->setDynamicFriction(kFriction);
    sphere->computeInertia();
    bodies.emplace_back(new PhysicsActor());
    PhysicsActor* body = bodies.back().get();
    body->setShape(sphere);
    body->setPosition(p);
    body->recalculate();
    body->getPreviousState() = body->getCurrentState();
    world->addActor(body);
  }
  // Frames of 16 ms through the world's own update: the first fills the accumulator, then each
  // runs one step (and empties the bodies' collision lists, as every frame does).
  const uint32_t frame = static_cast<uint32_t>(kDt * 1000.0f + 0.5f);
  world->update(frame);
  uint64_t contacts = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < scene.steps; ++s) {
    world->update(frame);
    contacts += world->getContactCount();
  }
  Result r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.contactsPerStep = static_cast<double>(contacts) / scene.steps;
  for (auto& b : bodies) b->setWorld(nullptr);
  EventManager::retireManager(world);
  return r;
}

Result runBullet(const Scene& scene, int n) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btAxisSweep3 broadphase(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000));
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.8f, 0));
  world.getSolverInfo().m_numIterations = kIterations;

  // Bullet multiplies the two bodies' restitutions and frictions: each takes the square root.
  const btScalar restitution = std::sqrt(kRestitution), friction = std::sqrt(kFriction);
  btStaticPlaneShape planeShape(btVector3(0, 1, 0), 0);
  btSphereShape sphereShape(kRadius);
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto addBody = [&](btCollisionShape* shape, btScalar mass, const btVector3& at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    states.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at)));
    btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
    info.m_restitution = restitution;
    info.m_friction = friction;
    info.m_linearDamping = 1.0f - kDamping;
    info.m_angularDamping = 1.0f - kDamping;
    bodies.emplace_back(new btRigidBody(info));
    bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(bodies.back().get());
  };
  addBody(&planeShape, 0, btVector3(0, 0, 0));
  // Added in a row 1.5 apart, high above the scene (no two touch), then placed.
  const std::vector<TavVector3D> positions = scene.positions(n);
  for (size_t i = 0; i < positions.size(); ++i)
    addBody(&sphereShape, 1, btVector3(-900.0f + 1.5f * static_cast<float>(i), 900.0f, 0));
  for (size_t i = 0; i < positions.size(); ++i) {
    const TavVector3D& p = positions[i];
    bodies[i + 1]->setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
  }

  uint64_t contacts = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < scene.steps; ++s) {
    world.stepSimulation(kDt, 0);
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) contacts += dispatcher.getManifoldByIndexInternal(m)->getNumContacts();
  }
  Result r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.contactsPerStep = static_cast<double>(contacts) / scene.steps;
  for (auto& b : bodies) world.removeRigidBody(b.get());
  return r;
}

// One benchmark iteration is one whole run; its manual time is the time of one step.
template <Result (*Run)(const Scene&, int), const Scene& kScene>
void simulate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double contacts = 0.0;
  for (auto _ : state) {
    const Result r = Run(kScene, n);
    state.SetIterationTime(r.seconds / kScene.steps);
    contacts = r.contactsPerStep;
  }
  state.counters["contacts/step"] = contacts;
}

void tavStep(benchmark::State& s) { simulate<runTav, kPile>(s); }
void baseStep(benchmark::State& s) { simulate<runBullet, kPile>(s); }
void tavCrowd(benchmark::State& s) { simulate<runTav, kCrowd>(s); }
void baseCrowd(benchmark::State& s) { simulate<runBullet, kCrowd>(s); }
void tavCrowdFirst(benchmark::State& s) { simulate<runTav, kCrowdFirst>(s); }
void baseCrowdFirst(benchmark::State& s) { simulate<runBullet, kCrowdFirst>(s); }

}  // namespace

BENCHMARK(tavStep)->Name("tav/spheres per step")->Arg(200)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(baseStep)->Name("base/spheres per step")->Arg(200)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(tavCrowd)->Name("tav/crowd per step")->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(baseCrowd)->Name("base/crowd per step")->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(tavCrowdFirst)->Name("tav/crowd, first step")->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(baseCrowdFirst)->Name("base/crowd, first step")->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

TAV_BENCH_MAIN()
