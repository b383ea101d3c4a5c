/*
 * Solves the contacts of a touching pair with sequential impulses and carries them over from step
 * to step. World points enter through addContact, which stores them as anchors in the two bodies'
 * frames. PhysicsArbiter::preStep drops contacts whose anchors have drifted apart, prepares arms,
 * masses and biases for the rest and warm-starts the bodies. applyImpulses then changes the
 * bodies' velocities from those stored values, so it has to follow preStep in the same step. The
 * accumulated impulse links the passes and the steps, and the centre found by preStep guides later
 * addContact calls.
 */
#include "engine/physics/PhysicsArbiter.h"

#include <cmath>
#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/physics/PhysicsActor.h"

namespace {

// Squared distance under which a new point takes the place of a kept contact.
constexpr float kReplaceDistanceSquared = kContactTolerance * kContactTolerance;
// The starting "nearest to the centre" distance of the replacement walk.
constexpr float kReplaceSearchStart = 10000.0f;

// The upper 3 by 3 part of a matrix applied to a vector (TavMatrix3D::transformVector, inline for
// the solver's passes).
inline TavVector3D applyInertia(const TavMatrix3D& i, const TavVector3D& v) {
  const float* m = i.m;
  // Elements of one column lie side by side, so the first row is m[0], m[4], m[8]; the fourth
  // column, m[12] onwards, is not read.
  return TavVector3D(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                     v.x * m[2] + v.y * m[6] + v.z * m[10]);
}

// The effective mass along a direction: 1 / (1/mA + 1/mB + d . ((IA (rA x d)) x rA + (IB (rB x d)) x rB)).
inline float effectiveMass(const PhysicsActor* a, const PhysicsActor* b, float inverseMassSum, const TavVector3D& rA,
                           const TavVector3D& rB, const TavVector3D& d) {
  const TavMatrix3D& iA = a->getCurrentState().inverseInertiaWorld;
  const TavMatrix3D& iB = b->getCurrentState().inverseInertiaWorld;
  const float k =
      inverseMassSum + d.dot(applyInertia(iA, rA.cross(d)).cross(rA) + applyInertia(iB, rB.cross(d)).cross(rB));
  // When neither body can yield along d, k is 0; the returned 0 then makes the impulse zero
  // instead of dividing by zero.
  return k > 0.0f ? 1.0f / k : 0.0f;
}

}  // namespace

// Base constraint: does nothing and is never valid.

void PhysicsConstraint::preStep(PhysicsActor*, PhysicsActor*, float) {}
void PhysicsConstraint::applyImpulse(PhysicsActor*, PhysicsActor*, float) {}
// Because this returns false, a constraint type that does not override it is released at the
// arbiter's next preStep.
bool PhysicsConstraint::isValid(PhysicsActor*, PhysicsActor*, float) const { return false; }

// Contact.

void ConstraintContact::setContact(PhysicsActor* a, PhysicsActor* b, const TavVector3D& pointA,
                                   const TavVector3D& pointB, const TavVector3D& n) {
  age = 0;
  localA = pointA;
  localB = pointB;
  normal = n;
  tangent.clear();
  accumulatedImpulse = 0.0f;
  restitution = 0.5f * a->getRestitution() + 0.5f * b->getRestitution();
  const float product = a->getDynamicFriction() * b->getDynamicFriction();
  // Geometric mean: 0.4 and 0.9 give 0.6, and one frictionless body makes the pair frictionless.
  // Restitution above is the plain average instead.
  friction = product > 0.0f ? std::sqrt(product) : 0.0f;
  restitutionBias = 0.0f;
  previousStep = 0.0f;
}

TavVector3D ConstraintContact::getWorldMidpoint(const PhysicsActor* a, const PhysicsActor* b) const {
  return a->toWorld(localA) * 0.5f + b->toWorld(localB) * 0.5f;
}

bool ConstraintContact::isValid(PhysicsActor* a, PhysicsActor* b, float tolerance) const {
  // A contact just set has not been through a pre-step, so the distance of its anchors is not
  // tested yet.
  if (age == 0) return true;
  const TavVector3D d = a->toWorld(localA) - b->toWorld(localB);
  return d.lengthSquared() <= tolerance * tolerance;
}

void ConstraintContact::preStep(PhysicsActor* a, PhysicsActor* b, float dt) {
  const TavVector3D rA = a->getRotation().toWorld(localA);
  const TavVector3D rB = b->getRotation().toWorld(localB);
  prepare(a, b, dt, rA, rB, a->getPosition() + rA, b->getPosition() + rB);
}

bool ConstraintContact::checkAndPrepare(PhysicsActor* a, PhysicsActor* b, float dt, float tolerance,
                                        TavVector3D& midpoint) {
  // The anchors in the world, rotated once for the validity test, the midpoint and the pre-step.
  const TavVector3D rA = a->getRotation().toWorld(localA);
  const TavVector3D rB = b->getRotation().toWorld(localB);
  const TavVector3D pA = a->getPosition() + rA;
  const TavVector3D pB = b->getPosition() + rB;
  // Written as a negated comparison so that a distance that is not a number also ends the contact,
  // as in isValid.
  if (age != 0 && !((pA - pB).lengthSquared() <= tolerance * tolerance)) return false;
  midpoint = pA * 0.5f + pB * 0.5f;
  prepare(a, b, dt, rA, rB, pA, pB);
  return true;
}

void ConstraintContact::prepare(PhysicsActor* a, PhysicsActor* b, float dt, const TavVector3D& rA,
                                const TavVector3D& rB, const TavVector3D& pA, const TavVector3D& pB) {
  // Age becomes 1 in the first pre-step after setContact, which is what the restitution test below
  // relies on.
  ++age;
  armA = rA;
  armB = rB;
  inverseMassSum = a->getInverseMass() + b->getInverseMass();
  // dt must be greater than zero, as it is the divisor here.
  biasFactor = kBiasRate / dt;
  // Positive while the anchors overlap by more than the slop: an overlap of 0.05 with dt 0.02
  // gives (0.05 - 0.01) x 12.5 = 0.5. Across a gap it is negative, so the pair may still approach
  // at that speed before an impulse arises.
  bias = ((pB - pA).dot(normal) - kContactSlop) * biasFactor;
  normalMass = effectiveMass(a, b, inverseMassSum, rA, rB, normal);

  // Restitution: only as the contact is first prepared, for a pair that really approaches.
  restitutionBias = 0.0f;
  if (age == 1) {
    const TavVector3D dv = (b->getVelocity() + b->getAngularVelocity().cross(rB)) -
                           (a->getVelocity() + a->getAngularVelocity().cross(rA));
    const float vn = dv.dot(normal);
    if (vn > kRestitutionThreshold) {
      // The passes drive vn + bias + restitutionBias to 0, so the position bias is taken off here
      // to avoid adding it to the bounce. With vn 4, restitution 0.5 and bias 0.5 the target is
      // 1.5, and the pair ends at vn = -2, half the approach speed.
      const float target = restitution * vn - bias;
      restitutionBias = target > 0.0f ? target : 0.0f;
    }
  }

  // Warm start with last step's impulse, scaled to this step's length.
  const float ratio = previousStep > 0.0f ? dt / previousStep : 1.0f;
  // An impulse is force times time, so a step half as long needs half of it: -6 from a step of
  // 0.02 becomes -3 for one of 0.01.
  accumulatedImpulse *= ratio;
  const TavVector3D p = normal * accumulatedImpulse;
  a->applyContactImpulse(-p, rA);
  b->applyContactImpulse(p, rB);
  previousStep = dt;
}

void ConstraintContact::applyImpulse(PhysicsActor* a, PhysicsActor* b, float) {
  // The arms of the pre-step: orientations do not change between the passes.
  const TavVector3D& rA = armA;
  const TavVector3D& rB = armB;
  // Read afresh in each pass, since the impulses of other contacts have changed the velocities in
  // the meantime.
  const TavVector3D dv = (b->getVelocity() + b->getAngularVelocity().cross(rB)) -
                         (a->getVelocity() + a->getAngularVelocity().cross(rA));
  const float vn = dv.dot(normal);

  // Normal impulse, keeping the accumulated impulse at or below 0.
  float lambda = -(vn + bias + restitutionBias) * normalMass;
  // The clamp acts on the running total, not on this pass alone, so a later pass may take back
  // part of an earlier push. With -3 accumulated, a lambda of 5 is cut to 3 and the total ends at
  // 0; the pair is never pulled together.
  if (lambda > -accumulatedImpulse) lambda = -accumulatedImpulse;
  accumulatedImpulse += lambda;
  TavVector3D impulse = normal * lambda;

  // Friction against the tangential part of the same relative velocity, bounded by the
  // accumulated normal impulse.
  tangent = dv.cross(normal).cross(normal);
  const float squared = tangent.lengthSquared();
  // Without sliding there is no direction to normalise, and friction is skipped.
  if (squared > 0.0f) {
    // The double cross product points against the sliding of B relative to A, so dv.dot(tangent)
    // is negative and lambdaT comes out positive, braking B.
    tangent = tangent / std::sqrt(squared);
    tangentMass = effectiveMass(a, b, inverseMassSum, rA, rB, tangent);
    // Zero or negative, because the accumulated impulse is never positive: friction 0.5 with -4
    // accumulated gives -2, and lambdaT is held between -2 and 2.
    const float limit = friction * accumulatedImpulse;
    float lambdaT = -dv.dot(tangent) * tangentMass;
    if (lambdaT < limit) lambdaT = limit;
    if (lambdaT > -limit) lambdaT = -limit;
    impulse += tangent * lambdaT;
  }
  a->applyContactImpulse(-impulse, rA);
  b->applyContactImpulse(impulse, rB);
}

// Arbiter.

PhysicsArbiter::PhysicsArbiter() : m_pActorA(nullptr), m_pActorB(nullptr), m_uContactCount(0), m_uSlotsUsed(0) {}

PhysicsArbiter::PhysicsArbiter(const PhysicsArbiter& other)
    : m_pActorA(other.m_pActorA),
      m_pActorB(other.m_pActorB),
      m_uContactCount(0),
      m_centre(other.m_centre),
      m_uSlotsUsed(0) {
  // Constraints cannot be copied by pointer: those in slots lie inside the other arbiter's own
  // storage and end with it.
  TAV_ASSERT_MSG(other.m_constraints.size() == 0, "A physics arbiter is copied only while it has no constraints");
}

PhysicsArbiter& PhysicsArbiter::operator=(const PhysicsArbiter& other) {
  if (this != &other) {
    TAV_ASSERT_MSG(other.m_constraints.size() == 0, "A physics arbiter is copied only while it has no constraints");
    // The old anchors are in the frames of the old bodies and would mean nothing for the new pair.
    clearConstraints();
    m_pActorA = other.m_pActorA;
    m_pActorB = other.m_pActorB;
    m_centre = other.m_centre;
  }
  return *this;
}

PhysicsArbiter::~PhysicsArbiter() { clearConstraints(); }

ConstraintContact* PhysicsArbiter::newContact() {
  for (uint32_t slot = 0; slot < kMaxContactsPerPair; ++slot) {
    if (m_uSlotsUsed & (1u << slot)) continue;
    // The bit marks the slot as holding a live object; releaseConstraint relies on it to choose
    // between destroying in place and delete.
    m_uSlotsUsed |= 1u << slot;
    return new (m_slots[slot]) ConstraintContact();
  }
  SetHeap heap(kHeapGeneral);
  return new ConstraintContact();
}

// Leaves the list alone, so the caller must also remove the pointer. The address test depends on
// PhysicsConstraint lying at the start of ConstraintContact; a base class placed ahead of it would
// send slot contacts to delete.
void PhysicsArbiter::releaseConstraint(PhysicsConstraint* constraint) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(constraint);
  for (uint32_t slot = 0; slot < kMaxContactsPerPair; ++slot) {
    if (at != m_slots[slot] || !(m_uSlotsUsed & (1u << slot))) continue;
    // The destructor is virtual, so the contact's own one runs; the memory stays part of the
    // arbiter and can be used again once the bit is cleared.
    constraint->~PhysicsConstraint();
    m_uSlotsUsed &= ~(1u << slot);
    return;
  }
  delete constraint;
}

void PhysicsArbiter::clearConstraints() {
  for (uint32_t i = 0; i < m_constraints.size(); ++i) releaseConstraint(m_constraints[i]);
  m_constraints.resize(0);
  m_uContactCount = 0;
}

void PhysicsArbiter::addContact(const TavVector3D& pointA, const TavVector3D& pointB, const TavVector3D& normal) {
  const TavVector3D mid = pointB * 0.5f + pointA * 0.5f;
  // Squared, like the other distances here, and measured from the centre of the last preStep;
  // adding contacts does not move that centre.
  const float d = (mid - m_centre).lengthSquared();
  ConstraintContact* chosen = nullptr;
  if (m_uContactCount < kMaxContactsPerPair) {
    chosen = newContact();
    if (m_constraints.add(chosen) == TavArray<PhysicsConstraint*>::invalidIndex) {
      releaseConstraint(chosen);  // the list could not grow (reported by the array)
      return;
    }
    // Counted only once the list has taken the contact, so a failed add leaves the count
    // unchanged.
    ++m_uContactCount;
  } else {
    float best = kReplaceSearchStart;
    for (uint32_t i = 0; i < m_constraints.size(); ++i) {
      if (m_constraints[i]->getType() != kPhysicsConstraintContact) continue;
      ConstraintContact* contact = static_cast<ConstraintContact*>(m_constraints[i]);
      const TavVector3D world = contact->getWorldMidpoint(m_pActorA, m_pActorB);
      if ((world - mid).lengthSquared() < kReplaceDistanceSquared) {
        chosen = contact;
        break;
      }
      // The contact nearest the centre is the one to give up, as points spread wide support the
      // pair better than points close together.
      const float fromCentre = (world - m_centre).lengthSquared();
      if (fromCentre < best) {
        best = fromCentre;
        chosen = contact;
      }
    }
    // After a full walk over contacts at squared distances 1, 4, 2 and 3, a new point at 0.5 is
    // dropped, while one at 2 takes the place of the contact at 1.
    if (best > d) return;
  }
  // Nothing is chosen when the contacts all lie at kReplaceSearchStart or beyond.
  if (!chosen) return;
  // Both bodies must have been set by now. A reused contact starts over at age 0 and loses its
  // accumulated impulse, which belonged to another point.
  chosen->setContact(m_pActorA, m_pActorB, m_pActorA->toLocal(pointA), m_pActorB->toLocal(pointB), normal);
}

void PhysicsArbiter::preStep(float dt) {
  m_centre.clear();
  uint32_t i = 0;
  while (i < m_constraints.size()) {
    PhysicsConstraint* constraint = m_constraints[i];
    if (constraint->getType() == kPhysicsConstraintContact) {
      TavVector3D midpoint;
      if (static_cast<ConstraintContact*>(constraint)->checkAndPrepare(m_pActorA, m_pActorB, dt, kContactTolerance,
                                                                       midpoint)) {
        m_centre += midpoint;
        // The index moves on only past a kept constraint; after a removal the one now standing at
        // i still has to be checked.
        ++i;
      } else {
        --m_uContactCount;
        releaseConstraint(constraint);
        m_constraints.remove(i);
      }
    } else if (constraint->isValid(m_pActorA, m_pActorB, kContactTolerance)) {
      constraint->preStep(m_pActorA, m_pActorB, dt);
      ++i;
    } else {
      releaseConstraint(constraint);
      m_constraints.remove(i);
    }
  }
  // Turns the sum of midpoints into their mean; with no contacts left the centre stays at zero.
  if (m_uContactCount != 0) m_centre = m_centre / static_cast<float>(m_uContactCount);
}

void PhysicsArbiter::applyImpulses(float dt) {
  // Constraints are solved one after another, each seeing the velocities left by the one before,
  // so the list order affects the result and repeated passes bring them closer to agreement.
  for (uint32_t i = 0; i < m_constraints.size(); ++i) m_constraints[i]->applyImpulse(m_pActorA, m_pActorB, dt);
}
