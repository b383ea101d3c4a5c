// The contact solver's rows against the contacts themselves: the same prepared arbiters run
// their passes once through PhysicsArbiter::applyImpulses and once through ContactSolver, and
// every body and contact must end with the same bits. The bodies share arbiters in chains and
// stars (so the solver reorders rows by level), some are locked, two are static (they order
// nothing; one was given a velocity, which the pre-step stops), shapes have isotropic and
// anisotropic inertia, frictions differ.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/physics/ContactSolver.h"
#include "engine/physics/PhysicsArbiter.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace physics_test;

namespace {

constexpr float kSolverDt = 0.016f;

struct Rig {
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  std::vector<std::unique_ptr<PhysicsArbiter>> arbiters;

  // The same seed builds the same rig, body for body and contact for contact.
  Rig(uint32_t seed, int bodyCount, int arbiterCount) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto vec = [&](float scale) { return TavVector3D(unit(rng), unit(rng), unit(rng)) * scale; };
    for (int i = 0; i < bodyCount; ++i) {
      const bool still = i == 0, movedStatic = i == 1;
      PhysicsAsset* shape = (i % 3 == 2) ? static_cast<PhysicsAsset*>(makeCube(TavVector3D(0.3f, 0.5f, 0.8f), 1.5f))
                                         : static_cast<PhysicsAsset*>(makeSphere(0.5f, 1.0f + 0.25f * (i % 4)));
      if (still || movedStatic) {
        shape->setMass(kPhysicsStaticMass);
        shape->computeInertia();
      }
      shape->setDynamicFriction(0.1f * static_cast<float>(i % 5));
      shape->setRestitution(0.5f);
      bodies.emplace_back(new PhysicsActor());
      PhysicsActor& b = *bodies.back();
      place(b, shape, vec(3.0f), axisAngle(180.0f * unit(rng), TavVector3D(unit(rng), 1.0f, unit(rng))));
      b.setLocks(still || movedStatic || i == 2, still || movedStatic || i == 3);
      b.recalculate();
      if (!still) {
        b.setVelocity(vec(2.0f));
        b.setAngularVelocity(vec(3.0f));
      }
    }
    for (int k = 0; k < arbiterCount; ++k) {
      // A few bodies take part in many pairs: chains and stars of shared bodies.
      const int first = k % 4 == 0 ? 0 : static_cast<int>(rng() % bodyCount);
      int second = k % 3 == 0 ? 4 : static_cast<int>(rng() % bodyCount);
      if (second == first) second = (first + 1) % bodyCount;
      PhysicsActor* a = bodies[std::min(first, second)].get();
      PhysicsActor* b = bodies[std::max(first, second)].get();
      arbiters.emplace_back(new PhysicsArbiter());
      PhysicsArbiter& arbiter = *arbiters.back();
      arbiter.setActors(a, b);
      const int contacts = 1 + static_cast<int>(rng() % 4);
      for (int c = 0; c < contacts; ++c) {
        TavVector3D normal = vec(1.0f) + TavVector3D(0, 0.2f, 0);
        normal = normal / normal.length();
        const TavVector3D point = (a->getPosition() + b->getPosition()) * 0.5f + vec(0.3f);
        arbiter.addContact(point - normal * 0.01f, point + normal * 0.01f, normal);
      }
    }
    for (auto& arbiter : arbiters) arbiter->preStep(kSolverDt);
  }
};

void expectSameBits(const Rig& byContacts, const Rig& byRows) {
  for (size_t i = 0; i < byContacts.bodies.size(); ++i) {
    SCOPED_TRACE(i);
    const PhysicsState& x = byContacts.bodies[i]->getCurrentState();
    const PhysicsState& y = byRows.bodies[i]->getCurrentState();
    EXPECT_EQ(x.velocity, y.velocity);
    EXPECT_EQ(x.angularVelocity, y.angularVelocity);
    EXPECT_EQ(x.momentum, y.momentum);
    EXPECT_EQ(x.angularMomentum, y.angularMomentum);
  }
  for (size_t k = 0; k < byContacts.arbiters.size(); ++k) {
    const auto& cx = byContacts.arbiters[k]->getConstraints();
    const auto& cy = byRows.arbiters[k]->getConstraints();
    ASSERT_EQ(cx.size(), cy.size());
    for (uint32_t c = 0; c < cx.size(); ++c) {
      SCOPED_TRACE(testing::Message() << "arbiter " << k << " contact " << c);
      const auto* x = static_cast<const ConstraintContact*>(cx[c]);
      const auto* y = static_cast<const ConstraintContact*>(cy[c]);
      EXPECT_EQ(x->accumulatedImpulse, y->accumulatedImpulse);
      EXPECT_EQ(x->tangent, y->tangent);
      EXPECT_EQ(x->tangentMass, y->tangentMass);
    }
  }
}

}  // namespace

TEST(ContactSolver, RowsEndWithTheBitsOfTheContactsThemselves) {
  const struct {
    uint32_t seed;
    int bodies, arbiters, passes;
  } cases[] = {{1, 6, 8, 1}, {2, 12, 30, 9}, {3, 30, 80, 9}, {4, 8, 40, 20},
               // Wide levels of every kind of row, which the passes take four rows at a time.
               {5, 64, 240, 9}, {6, 150, 300, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    Rig byContacts(c.seed, c.bodies, c.arbiters);
    Rig byRows(c.seed, c.bodies, c.arbiters);
    for (int pass = 0; pass < c.passes; ++pass)
      for (auto& arbiter : byContacts.arbiters) arbiter->applyImpulses(kSolverDt);

    ContactSolver solver;
    solver.begin();
    uint32_t rows = 0;
    for (auto& arbiter : byRows.arbiters) {
      for (uint32_t i = 0; i < arbiter->getConstraints().size(); ++i) {
        ASSERT_TRUE(solver.add(static_cast<ConstraintContact*>(arbiter->getConstraints()[i]), arbiter->getActorA(),
                               arbiter->getActorB()));
        ++rows;
      }
    }
    EXPECT_EQ(solver.getRowCount(), rows);
    EXPECT_LE(solver.getBodyCount(), static_cast<uint32_t>(c.bodies));
    solver.solve(static_cast<uint32_t>(c.passes));
    EXPECT_EQ(solver.getRowCount(), 0u);
    expectSameBits(byContacts, byRows);

    // The passes did something: the result differs from the prepared state.
    Rig prepared(c.seed, c.bodies, c.arbiters);
    bool moved = false;
    for (size_t i = 0; i < prepared.bodies.size() && !moved; ++i)
      moved = !(prepared.bodies[i]->getVelocity() == byRows.bodies[i]->getVelocity());
    EXPECT_TRUE(moved);
  }
}

// Bodies keep a hint of their slot from the last solve; a later solve that meets the bodies in
// another order (other slots) must not trust a stale hint.
TEST(ContactSolver, LaterStepsMeetingTheBodiesInAnotherOrderKeepTheBits) {
  Rig byContacts(7, 10, 25);
  Rig byRows(7, 10, 25);
  const size_t count = byRows.arbiters.size();
  ContactSolver solver;
  for (size_t step = 0; step < 3; ++step) {
    // Both rigs walk the arbiters from another start each step.
    auto at = [&](const Rig& rig, size_t n) -> PhysicsArbiter& { return *rig.arbiters[(n + step * 7) % count]; };
    for (int pass = 0; pass < 9; ++pass)
      for (size_t n = 0; n < count; ++n) at(byContacts, n).applyImpulses(kSolverDt);
    solver.begin();
    for (size_t n = 0; n < count; ++n) {
      PhysicsArbiter& arbiter = at(byRows, n);
      for (uint32_t i = 0; i < arbiter.getConstraints().size(); ++i)
        ASSERT_TRUE(solver.add(static_cast<ConstraintContact*>(arbiter.getConstraints()[i]), arbiter.getActorA(),
                               arbiter.getActorB()));
    }
    solver.solve(9);
    expectSameBits(byContacts, byRows);
    for (size_t n = 0; n < count; ++n) at(byContacts, n).preStep(kSolverDt);
    for (size_t n = 0; n < count; ++n) at(byRows, n).preStep(kSolverDt);
  }
}
