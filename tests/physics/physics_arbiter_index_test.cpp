// The arbiter index: every key finds its node after inserts, erases (with their backward
// shifts) and growth, checked against an ordered map; and the world keeps it in step with its
// arbiter map as pairs come, go and bodies leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsArbiterIndex.h"
#include "tests/physics/PhysicsSceneSupport.h"

using namespace physics_test;

namespace {

using Node = PhysicsArbiterIndex::Node;

// Stand-in node addresses: the index only stores and returns them.
Node* nodeFor(uint32_t key) { return reinterpret_cast<Node*>(static_cast<uintptr_t>(key) * 16 + 16); }

void expectSame(const PhysicsArbiterIndex& index, const std::map<uint32_t, Node*>& oracle,
                const std::vector<uint32_t>& probes) {
  ASSERT_EQ(index.size(), oracle.size());
  for (uint32_t key : probes) {
    const auto it = oracle.find(key);
    EXPECT_EQ(index.find(key), it == oracle.end() ? nullptr : it->second) << "key " << key;
  }
}

}  // namespace

TEST(PhysicsArbiterIndex, FindsEveryKeyThroughInsertsErasesAndGrowth) {
  // Key sets whose homes crowd together (runs that wrap the table's end, long shifts on erase)
  // and spread-out pair keys as the world makes them.
  struct Case {
    const char* name;
    uint32_t (*key)(uint32_t i);
  };
  const Case cases[] = {
      {"pair keys", [](uint32_t i) { return PhysicsManager::pairKey(static_cast<uint16_t>(i % 97), static_cast<uint16_t>(100 + i)); }},
      {"consecutive", [](uint32_t i) { return i; }},
      {"multiples of 2^26", [](uint32_t i) { return (i % 64) << 26 | (i / 64); }},
      {"one high id", [](uint32_t i) { return 0xFFFF0000u | (i & 0xFFFEu); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsArbiterIndex index;
    std::map<uint32_t, Node*> oracle;
    std::vector<uint32_t> probes;
    uint32_t seed = 7;
    auto next = [&seed]() {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    for (uint32_t i = 0; i < 3000; ++i) probes.push_back(c.key(i));
    for (int round = 0; round < 6; ++round) {
      // Inserts of keys not yet present, then erases of about a third (present or not).
      for (int n = 0; n < 700; ++n) {
        const uint32_t key = probes[next() % probes.size()];
        if (oracle.count(key)) continue;
        ASSERT_TRUE(index.insert(key, nodeFor(key)));
        oracle[key] = nodeFor(key);
      }
      expectSame(index, oracle, probes);
      for (int n = 0; n < 500; ++n) {
        const uint32_t key = probes[next() % probes.size()];
        index.erase(key);
        oracle.erase(key);
      }
      expectSame(index, oracle, probes);
    }
    index.clear();
    oracle.clear();
    expectSame(index, oracle, probes);
    EXPECT_TRUE(index.insert(probes[5], nodeFor(probes[5])));
    EXPECT_EQ(index.find(probes[5]), nodeFor(probes[5]));
  }
}

TEST(PhysicsArbiterIndex, RefusesTheEmptyKey) {
  PhysicsArbiterIndex index;
  EXPECT_FALSE(index.insert(PhysicsArbiterIndex::kEmptyKey, nodeFor(1)));
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.find(PhysicsArbiterIndex::kEmptyKey), nullptr);
}

TEST(PhysicsArbiterIndex, WorldFindsTheArbitersItKeeps) {
  // Spheres settling on a floor, one leaving mid-way, another added, one body's arbiters
  // erased and made again for the same keys: each arbiter sits under its own pair's key, and
  // (under the address sanitizer) no lookup reaches an arbiter that was erased.
  Scene scene;
  scene.addFloor();
  std::vector<PhysicsActor*> spheres;
  for (int i = 0; i < 30; ++i)
    spheres.push_back(scene.add(makeSphere(0.5f), TavVector3D((i % 6) * 0.9f, 0.6f + (i / 6) * 1.05f, 0.0f)));
  for (int s = 0; s < 120; ++s) {
    if (s == 40) scene.world().removeActor(spheres[7]);
    if (s == 60) scene.add(makeSphere(0.5f), TavVector3D(2.0f, 8.0f, 0.0f));
    if (s == 80) scene.world().removeArbitersOf(spheres[3]->getId());
    scene.steps(1);
    // Every touching pair of this step has its arbiter, holding contacts.
    for (PhysicsActor* b : spheres) {
      const auto& collisions = b->getCollisions();
      for (uint32_t i = 0; i < collisions.size(); ++i) {
        const PhysicsManager::ArbiterMap& map = scene.world().getArbiters();
        auto* n = map.find(PhysicsManager::pairKey(b->getId(), collisions[i].other->getId()));
        ASSERT_NE(n, map.end()) << "step " << s;
        EXPECT_GT(n->value.getContactCount(), 0u) << "step " << s;
      }
    }
    const PhysicsManager::ArbiterMap& arbiters = scene.world().getArbiters();
    for (auto* n = arbiters.begin(); n != arbiters.end(); n = arbiters.next(n)) {
      const PhysicsArbiter& arbiter = n->value;
      ASSERT_EQ(n->key, PhysicsManager::pairKey(arbiter.getActorA()->getId(), arbiter.getActorB()->getId()));
    }
  }
  // A pile at rest: every sphere still in the world stands above the floor.
  for (const PhysicsActor* b : spheres) {
    if (b == spheres[7]) continue;
    EXPECT_GT(b->getPosition().y, 0.3f);
  }
  scene.world().addActor(spheres[7]);  // the scene takes it out again as it goes
}
