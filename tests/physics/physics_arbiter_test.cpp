// Arbiters and contact constraints: position bias, warm starting, validity, the four-contact
// store, friction, locks and the restitution rule.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/PhysicsArbiter.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace physics_test;

namespace {

// Two unit spheres on the y axis, A above B, overlapping by depth; no world.
struct Pair {
  PhysicsActor a, b;
  PhysicsArbiter arbiter;
  explicit Pair(float depth, float friction = 0.2f) {
    PhysicsAsset* sa = makeSphere(1.0f);
    PhysicsAsset* sb = makeSphere(1.0f);
    sa->setDynamicFriction(friction);
    place(a, sa, TavVector3D(0, 2.0f - depth, 0));
    place(b, sb, TavVector3D(0, 0, 0));
    arbiter.setActors(&a, &b);
  }
  // The contact the narrow phase reports: A's lowest point, B's highest, the normal up (B to A).
  void touch() {
    arbiter.addContact(a.getPosition() - TavVector3D(0, 1, 0), b.getPosition() + TavVector3D(0, 1, 0),
                       TavVector3D(0, 1, 0));
  }
  ConstraintContact* contact(uint32_t i = 0) { return static_cast<ConstraintContact*>(arbiter.getConstraints()[i]); }
};

}  // namespace

TEST(PhysicsArbiter, PositionBiasCorrectsAQuarterOfThePenetrationPastTheSlop) {
  const struct {
    float depth, dt, bias;
  } cases[] = {{0.01f, 0.016f, 0.0f}, {0.02f, 0.016f, 0.15625f}, {0.05f, 0.008f, 1.25f}, {0.0f, 0.016f, -0.15625f}};
  for (const auto& c : cases) {
    Pair p(c.depth);
    p.touch();
    p.arbiter.preStep(c.dt);
    EXPECT_NEAR(p.contact()->bias, c.bias, 1e-4f) << c.depth;
    EXPECT_NEAR(p.contact()->biasFactor, 0.25f / c.dt, 1e-3f);
    EXPECT_EQ(p.contact()->age, 1);
    // Two unit masses, the normal through both centres: K = 2.
    EXPECT_NEAR(p.contact()->normalMass, 0.5f, 1e-6f);
  }
}

TEST(PhysicsArbiter, WarmStartScalesWithTheStepLength) {
  Pair p(0.01f);
  p.touch();
  p.arbiter.preStep(0.016f);
  p.contact()->accumulatedImpulse = -0.4f;
  p.a.setMomentum(TavVector3D());
  p.b.setMomentum(TavVector3D());
  p.arbiter.preStep(0.008f);  // the step halves: so does the impulse applied again
  EXPECT_NEAR(p.contact()->accumulatedImpulse, -0.2f, 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 0.2f, 0), p.a.getMomentum(), 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(0, -0.2f, 0), p.b.getMomentum(), 1e-6f);
  EXPECT_EQ(p.contact()->previousStep, 0.008f);
  // Set again: the warm start is lost.
  p.contact()->setContact(&p.a, &p.b, p.contact()->localA, p.contact()->localB, p.contact()->normal);
  EXPECT_EQ(p.contact()->accumulatedImpulse, 0.0f);
  EXPECT_EQ(p.contact()->age, 0);
}

TEST(PhysicsArbiter, ImpulsesOnlyPushApart) {
  Pair p(0.01f);
  p.a.setVelocity(TavVector3D(0, -2, 0));  // approaching
  p.touch();
  p.arbiter.preStep(0.016f);
  for (int i = 0; i < 9; ++i) p.arbiter.applyImpulses(0.016f);
  EXPECT_LE(p.contact()->accumulatedImpulse, 0.0f);
  // Restitution 0.5 on both: the pair leaves at about half its approach speed.
  EXPECT_NEAR(p.a.getVelocity().y - p.b.getVelocity().y, 1.0f, 1e-3f);
  // Separating already: no impulse at all.
  Pair q(0.01f);
  q.a.setVelocity(TavVector3D(0, 3, 0));
  q.touch();
  q.arbiter.preStep(0.016f);
  for (int i = 0; i < 9; ++i) q.arbiter.applyImpulses(0.016f);
  EXPECT_EQ(q.contact()->accumulatedImpulse, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 3, 0), q.a.getVelocity(), 1e-6f);
}

TEST(PhysicsArbiter, RestitutionOnlyOnFirstPreparationAboveOneUnitPerSecond) {
  const struct {
    float approach, depth;
    float expected;  // restitution bias
  } cases[] = {
      {0.9f, 0.01f, 0.0f},         // slow: no bounce
      {4.0f, 0.01f, 2.0f},         // e 0.5 x 4, no position bias
      {4.0f, 0.04f, 2.0f - 0.46875f},  // less the position bias
      {1.2f, 0.05f, 0.0f},         // the position bias already exceeds e x speed
  };
  for (const auto& c : cases) {
    Pair p(c.depth);
    p.a.setVelocity(TavVector3D(0, -c.approach, 0));
    p.touch();
    p.arbiter.preStep(0.016f);
    EXPECT_NEAR(p.contact()->restitutionBias, c.expected, 1e-4f) << c.approach << " " << c.depth;
    // The next preparation of the same contact gives none.
    p.a.setVelocity(TavVector3D(0, -c.approach, 0));
    p.arbiter.preStep(0.016f);
    ASSERT_EQ(p.arbiter.getContactCount(), 1u);
    EXPECT_EQ(p.contact()->restitutionBias, 0.0f);
  }
}

TEST(PhysicsArbiter, FrictionIsTheGeometricMeanAndBoundedByTheNormalImpulse) {
  {
    Pair p(0.01f, 0.0f);  // one shape without friction: the pair slides freely
    p.a.setVelocity(TavVector3D(3, -1, 0));
    p.touch();
    EXPECT_EQ(p.contact()->friction, 0.0f);
    p.arbiter.preStep(0.016f);
    for (int i = 0; i < 9; ++i) p.arbiter.applyImpulses(0.016f);
    EXPECT_NEAR(p.a.getVelocity().x, 3.0f, 1e-5f);
    EXPECT_VEC3_NEAR(TavVector3D(), p.a.getAngularVelocity(), 1e-6f);
  }
  {
    Pair p(0.01f, 0.8f);
    p.a.setVelocity(TavVector3D(3, -2, 0));
    p.touch();
    EXPECT_NEAR(p.contact()->friction, std::sqrt(0.8f * 0.2f), 1e-6f);
    p.arbiter.preStep(0.016f);
    for (int i = 0; i < 9; ++i) p.arbiter.applyImpulses(0.016f);
    // Slowed sideways, never reversed; each pass is bounded by friction x the accumulated impulse.
    EXPECT_LT(p.a.getVelocity().x, 3.0f);
    EXPECT_GE(p.a.getVelocity().x - p.b.getVelocity().x, -1e-4f);
    EXPECT_GT(p.a.getAngularVelocity().length(), 0.0f);
  }
}

TEST(PhysicsArbiter, LockedPositionTakesNoMomentum) {
  Pair p(0.02f);
  p.b.setLocks(true, true);
  p.b.recalculate();
  EXPECT_EQ(p.b.getInverseMass(), 0.0f);
  p.a.setVelocity(TavVector3D(0, -2, 0));
  p.touch();
  p.arbiter.preStep(0.016f);
  // K = 1 / mA only.
  EXPECT_NEAR(p.contact()->normalMass, 1.0f, 1e-6f);
  for (int i = 0; i < 9; ++i) p.arbiter.applyImpulses(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(), p.b.getMomentum(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(), p.b.getVelocity(), 0.0f);
  EXPECT_GT(p.a.getVelocity().y, 0.0f);
}

TEST(PhysicsArbiter, ContactsEndWhenTheirAnchorsDriftApart) {
  Pair p(0.01f);
  p.touch();
  p.arbiter.preStep(0.016f);
  ASSERT_EQ(p.arbiter.getContactCount(), 1u);
  // 0.04 apart along the normal: still valid.
  p.a.setPosition(p.a.getPosition() + TavVector3D(0, 0.05f, 0));
  p.arbiter.preStep(0.016f);
  EXPECT_EQ(p.arbiter.getContactCount(), 1u);
  // Further than 0.05: dropped, with its count.
  p.a.setPosition(p.a.getPosition() + TavVector3D(0.06f, 0, 0));
  p.arbiter.preStep(0.016f);
  EXPECT_EQ(p.arbiter.getContactCount(), 0u);
  EXPECT_EQ(p.arbiter.getConstraints().size(), 0u);
  // A new contact is valid at its first preparation however far apart its anchors are.
  p.arbiter.addContact(TavVector3D(0, 5, 0), TavVector3D(0, -5, 0), TavVector3D(0, 1, 0));
  p.arbiter.preStep(0.016f);
  EXPECT_EQ(p.arbiter.getContactCount(), 1u);
}

TEST(PhysicsArbiter, KeepsFourSpreadContacts) {
  Pair p(0.0f);
  // Four coinciding points are all kept.
  for (int i = 0; i < 4; ++i) p.touch();
  EXPECT_EQ(p.arbiter.getContactCount(), 4u);
  // Spread them around the touching point: (±0.5, 1, 0), (0, 1, ±0.5) in the world.
  const TavVector3D offsets[4] = {TavVector3D(0.5f, 0, 0), TavVector3D(-0.5f, 0, 0), TavVector3D(0, 0, 0.5f),
                                  TavVector3D(0, 0, -0.4f)};
  for (int i = 0; i < 4; ++i) {
    const TavVector3D point = TavVector3D(0, 1, 0) + offsets[i];
    p.contact(i)->setContact(&p.a, &p.b, p.a.getCurrentState().toLocal(point), p.b.getCurrentState().toLocal(point),
                             TavVector3D(0, 1, 0));
  }
  p.arbiter.preStep(0.016f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0.025f), p.arbiter.getCentre(), 1e-5f);
  // A fifth point nearer the centre than every kept one is dropped.
  p.arbiter.addContact(TavVector3D(0.1f, 1, 0), TavVector3D(0.1f, 1, 0), TavVector3D(0, 1, 0));
  EXPECT_EQ(p.arbiter.getContactCount(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.contact(i)->age, 1) << i;
  // A point farther out replaces the contact nearest the centre (the one at z = -0.4).
  p.arbiter.addContact(TavVector3D(0, 1, -0.9f), TavVector3D(0, 1, -0.9f), TavVector3D(0, 1, 0));
  EXPECT_EQ(p.arbiter.getContactCount(), 4u);
  EXPECT_EQ(p.contact(3)->age, 0);
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, -0.9f), p.contact(3)->getWorldMidpoint(&p.a, &p.b), 1e-5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.contact(i)->age, 1) << i;
}

// The arbiter keeps the contacts it makes inside itself and reuses a contact's place once the
// contact ends; a constraint put in its list from outside is deleted with the arbiter (the
// sanitizers' leak and heap checks see either mistake).
TEST(PhysicsArbiter, ContactPlacesAreReusedAndOutsideConstraintsDeleted) {
  Pair p(0.02f);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 4; ++i) p.touch();
    ASSERT_EQ(p.arbiter.getConstraints().size(), 4u);
    std::vector<const PhysicsConstraint*> places;
    for (uint32_t i = 0; i < 4; ++i) places.push_back(p.arbiter.getConstraints()[i]);
    for (uint32_t i = 0; i < 4; ++i)
      for (uint32_t j = i + 1; j < 4; ++j) EXPECT_NE(places[i], places[j]);
    // The bodies part: every contact ends at the second pre-step.
    p.arbiter.preStep(0.016f);
    p.a.setPosition(p.a.getPosition() + TavVector3D(0, 0.5f, 0));
    p.arbiter.preStep(0.016f);
    EXPECT_EQ(p.arbiter.getConstraints().size(), 0u);
    EXPECT_EQ(p.arbiter.getContactCount(), 0u);
    p.a.setPosition(p.a.getPosition() - TavVector3D(0, 0.5f, 0));
  }
  p.touch();
  p.arbiter.getConstraints().add(new ConstraintContact());
  EXPECT_EQ(p.arbiter.getConstraints().size(), 2u);
  p.arbiter.clearConstraints();
  p.touch();
  p.arbiter.getConstraints().add(new ConstraintContact());
  // Beyond the four places inside the arbiter the list moves to the heap, every entry kept.
  for (int i = 0; i < 2; ++i) p.touch();
  p.arbiter.getConstraints().add(new ConstraintContact());
  p.arbiter.getConstraints().add(new ConstraintContact());
  ASSERT_EQ(p.arbiter.getConstraints().size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    const bool inside = i == 0 || i == 2 || i == 3;  // the contacts the arbiter made
    EXPECT_EQ(p.contact(i)->age, 0) << i;
    EXPECT_EQ(p.contact(i)->normal == TavVector3D(0, 1, 0), inside) << i;
  }

  // An empty arbiter copies (as the world inserts one); the copy owns nothing of the original.
  PhysicsArbiter fresh;
  fresh.setActors(&p.a, &p.b);
  PhysicsArbiter copy(fresh);
  EXPECT_EQ(copy.getActorA(), &p.a);
  copy.addContact(p.a.getPosition(), p.b.getPosition(), TavVector3D(0, 1, 0));
  EXPECT_EQ(copy.getConstraints().size(), 1u);
  EXPECT_EQ(fresh.getConstraints().size(), 0u);
}
