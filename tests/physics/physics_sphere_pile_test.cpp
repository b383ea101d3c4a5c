// Piles of spheres dropped onto a floor, the scenes the physics benchmark times: layers of 10 by
// 10 spheres falling into each other's gaps. Every sphere the world holds must stay above the
// floor at every step (none tunnels into or through it), and a bigger pile solves more contacts.
// The detector holds at most 1024 bodies: a pile of 2000 fills the world, and the spheres it
// refuses stay out of the simulation where they were put.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/physics/PhysicsSceneSupport.h"
#include "tests/support/LogCapture.h"

using namespace physics_test;

namespace {

constexpr float kRadius = 0.5f;

struct PileResult {
  uint32_t listed = 0;           // bodies the world took (the floor included)
  double contactsPerStep = 0.0;  // over the last steps, when the pile has settled
  float lowest = 0.0f;           // the lowest centre of a sphere the world holds, over every step
  int refusedMoved = 0;          // refused spheres that moved
  bool finite = true;
};

TavVector3D dropPosition(int i) {
  const int layer = i / 100, row = (i / 10) % 10, column = i % 10;
  const float shift = (layer % 2) ? 0.6f : 0.0f;
  return TavVector3D(column * 1.2f + shift, 1.0f + layer * 1.2f, row * 1.2f + shift);
}

PileResult dropPile(int n, int steps) {
  Scene scene;
  PhysicsActor* floor = scene.addFloor();
  floor->getShape()->setRestitution(0.5f);
  floor->getShape()->setDynamicFriction(0.2f);
  std::vector<PhysicsActor*> spheres;
  for (int i = 0; i < n; ++i) {
    PhysicsAsset* shape = makeSphere(kRadius);
    shape->setRestitution(0.5f);
    shape->setDynamicFriction(0.2f);
    spheres.push_back(scene.add(shape, dropPosition(i)));
  }
  const TavArray<PhysicsActor*>& listed = scene.world().getActors();
  std::vector<bool> held(spheres.size());
  for (size_t i = 0; i < spheres.size(); ++i)
    held[i] = listed.find(spheres[i]) != TavArray<PhysicsActor*>::invalidIndex;

  PileResult r;
  r.listed = listed.size();
  r.lowest = 1e9f;
  uint64_t contacts = 0;
  const int counted = std::min(steps, 50);
  for (int s = 0; s < steps; ++s) {
    scene.steps(1);
    if (s >= steps - counted) contacts += scene.world().getContactCount();
    for (size_t i = 0; i < spheres.size(); ++i)
      if (held[i]) r.lowest = std::min(r.lowest, spheres[i]->getPosition().y);
  }
  r.contactsPerStep = static_cast<double>(contacts) / counted;
  for (size_t i = 0; i < spheres.size(); ++i) {
    if (!held[i] && !(spheres[i]->getPosition() == dropPosition(static_cast<int>(i)))) {
      ++r.refusedMoved;
    }
  }
  r.finite = scene.allFinite();
  return r;
}

}  // namespace

TEST(PhysicsSpherePile, EverySphereRestsAboveTheFloorAndContactsGrowWithThePile) {
  LogCapture log;
  // 3.2 s: the highest layer the world holds (the eleventh, 13 m up) lands after about 1.6 s.
  const int kSteps = 200;
  const int sizes[] = {200, 600, 2000};
  std::vector<PileResult> results;
  for (int n : sizes) {
    results.push_back(dropPile(n, kSteps));
    const PileResult& r = results.back();
    SCOPED_TRACE(n);
    EXPECT_TRUE(r.finite);
    EXPECT_EQ(r.listed, static_cast<uint32_t>(std::min(n + 1, 1024)));
    // A sphere on the floor has its centre one radius up, less the overlap under the weight of
    // the pile (about a tenth of the radius under ten layers). One that passed into or through
    // the floor would be far below.
    EXPECT_GT(r.lowest, kRadius * 0.6f);
    EXPECT_EQ(r.refusedMoved, 0);
    // Every sphere touches the floor or another sphere: at least one contact per sphere held.
    EXPECT_GE(r.contactsPerStep, static_cast<double>(r.listed - 1));
  }
  EXPECT_GT(results[1].contactsPerStep, results[0].contactsPerStep * 2.5);
  EXPECT_GE(results[2].contactsPerStep, results[1].contactsPerStep);
  EXPECT_TRUE(log.contains("WARNING! unable to add physics actor to collision detector."));
}
