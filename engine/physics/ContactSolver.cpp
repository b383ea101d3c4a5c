#include "engine/physics/ContactSolver.h"

#include <cmath>

#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsArbiter.h"

namespace {

constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

// The world inverse inertia applied to a vector (the upper 3 by 3 part, as TavMatrix3D keeps it).
inline TavVector3D applyInertia(const float* i, const TavVector3D& v) {
  return TavVector3D(v.x * i[0] + v.y * i[3] + v.z * i[6], v.x * i[1] + v.y * i[4] + v.z * i[7],
                     v.x * i[2] + v.y * i[5] + v.z * i[8]);
}

// 1 / (1/mA + 1/mB + d . ((IA (rA x d)) x rA + (IB (rB x d)) x rB)), 0 when that sum is not positive.
inline float effectiveMass(const ContactSolver::Body& a, const ContactSolver::Body& b, float inverseMassSum,
                           const TavVector3D& rA, const TavVector3D& rB, const TavVector3D& d) {
  const float k = inverseMassSum + d.dot(applyInertia(a.inverseInertia, rA.cross(d)).cross(rA) +
                                         applyInertia(b.inverseInertia, rB.cross(d)).cross(rB));
  return k > 0.0f ? 1.0f / k : 0.0f;
}

// An impulse at an arm: the body's momenta change and the velocities follow (each set to zero
// instead while its lock holds).
inline void applyToBody(ContactSolver::Body& body, const TavVector3D& impulse, const TavVector3D& arm) {
  if (body.lockPosition) {
    body.momentum.clear();
    body.velocity.clear();
  } else {
    body.momentum += impulse;
    body.velocity = body.momentum * body.inverseMass;
  }
  if (body.lockOrientation) {
    body.angularMomentum.clear();
    body.angularVelocity.clear();
  } else {
    body.angularMomentum += arm.cross(impulse);
    body.angularVelocity = applyInertia(body.inverseInertia, body.angularMomentum);
  }
}

}  // namespace

void ContactSolver::begin() {
  m_rows.resize(0);
  m_bodies.resize(0);
}

uint32_t ContactSolver::slotOf(PhysicsActor* actor) {
  // The hint is this step's slot when that slot holds the body; otherwise the body is new.
  const uint32_t hint = actor->getSolverSlot();
  if (hint < m_bodies.size() && m_bodies[hint].actor == actor) return hint;

  // The state is read once every contact is prepared (warm starts change it until then).
  Body body;
  body.actor = actor;
  const uint32_t slot = m_bodies.add(body);
  if (slot == TavArray<Body>::invalidIndex) return kNoSlot;
  actor->setSolverSlot(slot);
  return slot;
}

bool ContactSolver::add(ConstraintContact* contact, PhysicsActor* a, PhysicsActor* b) {
  Row row;
  row.a = slotOf(a);
  row.b = slotOf(b);
  if (row.a == kNoSlot || row.b == kNoSlot) return false;
  row.armA = contact->armA;
  row.armB = contact->armB;
  row.normal = contact->normal;
  row.tangent = contact->tangent;
  row.bias = contact->bias;
  row.restitutionBias = contact->restitutionBias;
  row.normalMass = contact->normalMass;
  row.tangentMass = contact->tangentMass;
  row.accumulated = contact->accumulatedImpulse;
  row.friction = contact->friction;
  row.inverseMassSum = contact->inverseMassSum;
  row.contact = contact;
  return m_rows.add(row) != TavArray<Row>::invalidIndex;
}

void ContactSolver::loadBodies() {
  for (uint32_t i = 0; i < m_bodies.size(); ++i) {
    Body& body = m_bodies[i];
    const PhysicsActor* actor = body.actor;
    const PhysicsState& state = actor->getCurrentState();
    body.velocity = state.velocity;
    body.angularVelocity = state.angularVelocity;
    body.momentum = state.momentum;
    body.angularMomentum = state.angularMomentum;
    body.inverseMass = actor->getInverseMass();
    const float* m = state.inverseInertiaWorld.m;
    const int columns[3] = {0, 4, 8};
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) body.inverseInertia[c * 3 + r] = m[columns[c] + r];
    body.lockPosition = actor->isPositionLocked();
    body.lockOrientation = actor->isOrientationLocked();
  }
}

void ContactSolver::solve(uint32_t passes) {
  loadBodies();
  for (uint32_t pass = 0; pass < passes; ++pass) applyImpulses();
  store();
}

void ContactSolver::applyImpulses() {
  Row* const rows = m_rows.data();
  Body* const bodies = m_bodies.data();
  const uint32_t count = m_rows.size();
  for (uint32_t i = 0; i < count; ++i) {
    Row& row = rows[i];
    Body& a = bodies[row.a];
    Body& b = bodies[row.b];
    const TavVector3D& rA = row.armA;
    const TavVector3D& rB = row.armB;
    const TavVector3D dv = (b.velocity + b.angularVelocity.cross(rB)) - (a.velocity + a.angularVelocity.cross(rA));
    const float vn = dv.dot(row.normal);

    // Normal impulse, keeping the accumulated impulse at or below 0.
    float lambda = -(vn + row.bias + row.restitutionBias) * row.normalMass;
    if (lambda > -row.accumulated) lambda = -row.accumulated;
    row.accumulated += lambda;
    TavVector3D impulse = row.normal * lambda;

    // Friction against the tangential part of the same relative velocity, bounded by the
    // accumulated normal impulse.
    TavVector3D tangent = dv.cross(row.normal).cross(row.normal);
    const float squared = tangent.lengthSquared();
    if (squared > 0.0f) {
      tangent = tangent / std::sqrt(squared);
      row.tangentMass = effectiveMass(a, b, row.inverseMassSum, rA, rB, tangent);
      const float limit = row.friction * row.accumulated;
      float lambdaT = -dv.dot(tangent) * row.tangentMass;
      if (lambdaT < limit) lambdaT = limit;
      if (lambdaT > -limit) lambdaT = -limit;
      impulse += tangent * lambdaT;
    }
    row.tangent = tangent;
    applyToBody(a, -impulse, rA);
    applyToBody(b, impulse, rB);
  }
}

void ContactSolver::store() {
  for (uint32_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    ConstraintContact* contact = row.contact;
    contact->accumulatedImpulse = row.accumulated;
    contact->tangent = row.tangent;
    contact->tangentMass = row.tangentMass;
  }
  for (uint32_t i = 0; i < m_bodies.size(); ++i) {
    const Body& body = m_bodies[i];
    PhysicsState& state = body.actor->getCurrentState();
    state.velocity = body.velocity;
    state.angularVelocity = body.angularVelocity;
    state.momentum = body.momentum;
    state.angularMomentum = body.angularMomentum;
  }
  begin();
}

void ContactSolver::cancel() { begin(); }
