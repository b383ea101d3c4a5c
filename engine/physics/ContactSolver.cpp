#include "engine/physics/ContactSolver.h"

#include <cmath>

#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsArbiter.h"

namespace {

constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

typedef ContactSolver::Lanes Lanes;
typedef int32_t LaneIndex __attribute__((vector_size(16)));

inline Lanes toLanes(const TavVector3D& v) { return Lanes{v.x, v.y, v.z, 0.0f}; }
inline TavVector3D fromLanes(const Lanes& v) { return TavVector3D(v[0], v[1], v[2]); }

// (y, z, x) and (z, x, y) of a vector, the fourth lane kept in place.
inline Lanes yzx(const Lanes& v) {
#if defined(__clang__)
  return __builtin_shufflevector(v, v, 1, 2, 0, 3);
#else
  return __builtin_shuffle(v, LaneIndex{1, 2, 0, 3});
#endif
}
inline Lanes zxy(const Lanes& v) {
#if defined(__clang__)
  return __builtin_shufflevector(v, v, 2, 0, 1, 3);
#else
  return __builtin_shuffle(v, LaneIndex{2, 0, 1, 3});
#endif
}

// TavVector3D::cross: (y oz - z oy, z ox - x oz, x oy - y ox).
inline Lanes cross(const Lanes& a, const Lanes& b) { return yzx(a) * zxy(b) - zxy(a) * yzx(b); }
// TavVector3D::dot: x ox + y oy + z oz, summed in that order.
inline float dot(const Lanes& a, const Lanes& b) {
  const Lanes p = a * b;
  return p[0] + p[1] + p[2];
}

// The world inverse inertia applied to a vector: x m0 + y m4 + z m8 and so on, summed in that
// order (TavMatrix3D's columns).
inline Lanes applyInertia(const Lanes* columns, const Lanes& v) {
  return columns[0] * v[0] + columns[1] * v[1] + columns[2] * v[2];
}

// 1 / (1/mA + 1/mB + d . ((IA (rA x d)) x rA + (IB (rB x d)) x rB)), 0 when that sum is not positive.
inline float effectiveMass(const ContactSolver::Body& a, const ContactSolver::Body& b, float inverseMassSum,
                           const Lanes& rA, const Lanes& rB, const Lanes& d) {
  const float k = inverseMassSum + dot(d, cross(applyInertia(a.inverseInertia, cross(rA, d)), rA) +
                                             cross(applyInertia(b.inverseInertia, cross(rB, d)), rB));
  return k > 0.0f ? 1.0f / k : 0.0f;
}

// An impulse at an arm: the body's momenta change and the velocities follow (each set to zero
// instead while its lock holds).
inline void applyToBody(ContactSolver::Body& body, const Lanes& impulse, const Lanes& arm) {
  if (body.lockPosition) {
    body.momentum = Lanes{};
    body.velocity = Lanes{};
  } else {
    body.momentum += impulse;
    body.velocity = body.momentum * body.inverseMass;
  }
  if (body.lockOrientation) {
    body.angularMomentum = Lanes{};
    body.angularVelocity = Lanes{};
  } else {
    body.angularMomentum += cross(arm, impulse);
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
  Body body = {};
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
  row.armA = toLanes(contact->armA);
  row.armB = toLanes(contact->armB);
  row.normal = toLanes(contact->normal);
  row.tangent = toLanes(contact->tangent);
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
    body.velocity = toLanes(state.velocity);
    body.angularVelocity = toLanes(state.angularVelocity);
    body.momentum = toLanes(state.momentum);
    body.angularMomentum = toLanes(state.angularMomentum);
    body.inverseMass = actor->getInverseMass();
    const float* m = state.inverseInertiaWorld.m;
    for (int c = 0; c < 3; ++c) body.inverseInertia[c] = Lanes{m[4 * c], m[4 * c + 1], m[4 * c + 2], 0.0f};
    body.lockPosition = actor->isPositionLocked();
    body.lockOrientation = actor->isOrientationLocked();
  }
}

bool ContactSolver::schedule() {
  const uint32_t rowCount = m_rows.size();
  const uint32_t bodyCount = m_bodies.size();
  if (!m_bodyLevels.setSize(bodyCount) || !m_rowLevels.setSize(rowCount)) return false;

  // A body that both locks hold and that stands still is the same to every row: its velocities
  // read 0 and are written 0. It orders nothing.
  for (uint32_t i = 0; i < bodyCount; ++i) {
    const Body& body = m_bodies[i];
    bool still = body.lockPosition && body.lockOrientation;
    for (int k = 0; k < 3 && still; ++k) {
      still = std::signbit(body.velocity[k]) == 0 && body.velocity[k] == 0.0f &&
              std::signbit(body.angularVelocity[k]) == 0 && body.angularVelocity[k] == 0.0f;
    }
    m_bodyLevels[i] = still ? kNoSlot : 0;
  }

  // Each row's level is one past the last level of a row before it on either of its bodies.
  uint32_t levels = 0;
  for (uint32_t i = 0; i < rowCount; ++i) {
    const Row& row = m_rows[i];
    uint32_t& la = m_bodyLevels[row.a];
    uint32_t& lb = m_bodyLevels[row.b];
    uint32_t level = 0;
    if (la != kNoSlot && la > level) level = la;
    if (lb != kNoSlot && lb > level) level = lb;
    ++level;
    if (la != kNoSlot) la = level;
    if (lb != kNoSlot) lb = level;
    m_rowLevels[i] = level - 1;
    if (level > levels) levels = level;
  }

  // The rows by level, in their order within each level.
  if (!m_levelStarts.setSize(levels + 1) || !m_ordered.setSize(rowCount)) return false;
  for (uint32_t l = 0; l <= levels; ++l) m_levelStarts[l] = 0;
  for (uint32_t i = 0; i < rowCount; ++i) ++m_levelStarts[m_rowLevels[i] + 1];
  for (uint32_t l = 1; l <= levels; ++l) m_levelStarts[l] += m_levelStarts[l - 1];
  for (uint32_t i = 0; i < rowCount; ++i) m_ordered[m_levelStarts[m_rowLevels[i]]++] = m_rows[i];
  return true;
}

void ContactSolver::solve(uint32_t passes) {
  loadBodies();
  TavArray<Row>& rows = schedule() ? m_ordered : m_rows;
  for (uint32_t pass = 0; pass < passes; ++pass) applyImpulses(rows);
  store(rows);
}

void ContactSolver::applyImpulses(TavArray<Row>& list) {
  Row* const rows = list.data();
  Body* const bodies = m_bodies.data();
  const uint32_t count = list.size();
  for (uint32_t i = 0; i < count; ++i) {
    Row& row = rows[i];
    Body& a = bodies[row.a];
    Body& b = bodies[row.b];
    const Lanes rA = row.armA;
    const Lanes rB = row.armB;
    const Lanes n = row.normal;
    const Lanes dv = (b.velocity + cross(b.angularVelocity, rB)) - (a.velocity + cross(a.angularVelocity, rA));
    const float vn = dot(dv, n);

    // Normal impulse, keeping the accumulated impulse at or below 0.
    float lambda = -(vn + row.bias + row.restitutionBias) * row.normalMass;
    if (lambda > -row.accumulated) lambda = -row.accumulated;
    row.accumulated += lambda;
    Lanes impulse = n * lambda;

    // Friction against the tangential part of the same relative velocity, bounded by the
    // accumulated normal impulse.
    Lanes tangent = cross(cross(dv, n), n);
    const float squared = dot(tangent, tangent);
    if (squared > 0.0f) {
      tangent = tangent / std::sqrt(squared);
      row.tangentMass = effectiveMass(a, b, row.inverseMassSum, rA, rB, tangent);
      const float limit = row.friction * row.accumulated;
      float lambdaT = -dot(dv, tangent) * row.tangentMass;
      if (lambdaT < limit) lambdaT = limit;
      if (lambdaT > -limit) lambdaT = -limit;
      impulse += tangent * lambdaT;
    }
    row.tangent = tangent;
    applyToBody(a, -impulse, rA);
    applyToBody(b, impulse, rB);
  }
}

void ContactSolver::store(const TavArray<Row>& rows) {
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    ConstraintContact* contact = row.contact;
    contact->accumulatedImpulse = row.accumulated;
    contact->tangent = fromLanes(row.tangent);
    contact->tangentMass = row.tangentMass;
  }
  for (uint32_t i = 0; i < m_bodies.size(); ++i) {
    const Body& body = m_bodies[i];
    PhysicsState& state = body.actor->getCurrentState();
    state.velocity = fromLanes(body.velocity);
    state.angularVelocity = fromLanes(body.angularVelocity);
    state.momentum = fromLanes(body.momentum);
    state.angularMomentum = fromLanes(body.angularMomentum);
  }
  begin();
}

void ContactSolver::cancel() { begin(); }
