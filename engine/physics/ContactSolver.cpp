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

// The passes over rows [begin, end) of one kind. Against a still body (kind kRowStillA or
// kRowStillB) the terms of that body are left out: its velocities are +0 and its inverse mass
// and inverse inertia 0, so each term it would add is a zero, and for finite arms the sums
// keep their values and their bits (a zero of either sign added to a non-zero value leaves it
// as it is; the relative velocity takes +0 - x as the full form does; an effective mass is
// kept only when its sum is positive). Its momenta are set to 0 once for all its rows.
template <uint32_t kind>
void solveRows(ContactSolver::Row* rows, uint32_t begin, uint32_t end, ContactSolver::Body* bodies) {
  constexpr bool moveA = kind != ContactSolver::kRowStillA;
  constexpr bool moveB = kind != ContactSolver::kRowStillB;
  for (uint32_t i = begin; i < end; ++i) {
    ContactSolver::Row& row = rows[i];
    ContactSolver::Body& a = bodies[row.a];
    ContactSolver::Body& b = bodies[row.b];
    const Lanes rA = row.armA;
    const Lanes rB = row.armB;
    const Lanes n = row.normal;
    Lanes dv;
    if (moveA && moveB)
      dv = (b.velocity + cross(b.angularVelocity, rB)) - (a.velocity + cross(a.angularVelocity, rA));
    else if (moveA)
      dv = Lanes{} - (a.velocity + cross(a.angularVelocity, rA));
    else
      dv = b.velocity + cross(b.angularVelocity, rB);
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
      // 1 / (1/mA + 1/mB + t . ((IA (rA x t)) x rA + (IB (rB x t)) x rB)), 0 unless positive.
      Lanes angular;
      if (moveA && moveB)
        angular = cross(applyInertia(a.inverseInertia, cross(rA, tangent)), rA) +
                  cross(applyInertia(b.inverseInertia, cross(rB, tangent)), rB);
      else if (moveA)
        angular = cross(applyInertia(a.inverseInertia, cross(rA, tangent)), rA);
      else
        angular = cross(applyInertia(b.inverseInertia, cross(rB, tangent)), rB);
      const float k = row.inverseMassSum + dot(tangent, angular);
      row.tangentMass = k > 0.0f ? 1.0f / k : 0.0f;
      const float limit = row.friction * row.accumulated;
      float lambdaT = -dot(dv, tangent) * row.tangentMass;
      if (lambdaT < limit) lambdaT = limit;
      if (lambdaT > -limit) lambdaT = -limit;
      impulse += tangent * lambdaT;
    }
    row.tangent = tangent;
    if (moveA) applyToBody(a, -impulse, rA);
    if (moveB) applyToBody(b, impulse, rB);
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
  m_runs.resize(0);
  const uint32_t rowCount = m_rows.size();
  const uint32_t bodyCount = m_bodies.size();
  if (!m_bodyLevels.setSize(bodyCount) || !m_rowLevels.setSize(rowCount)) return false;

  // A body that both locks hold and that stands still is the same to every row: its velocities
  // read 0 and are written 0. It orders nothing.
  for (uint32_t i = 0; i < bodyCount; ++i) {
    Body& body = m_bodies[i];
    bool still = body.lockPosition && body.lockOrientation;
    for (int k = 0; k < 3 && still; ++k) {
      still = std::signbit(body.velocity[k]) == 0 && body.velocity[k] == 0.0f &&
              std::signbit(body.angularVelocity[k]) == 0 && body.angularVelocity[k] == 0.0f;
    }
    body.still = still;
    m_bodyLevels[i] = still ? kNoSlot : 0;
  }

  // Each row's level is one past the last level of a row before it on either of its bodies;
  // within a level the rows are grouped by kind (key = level x kinds + kind).
  uint32_t keys = 0;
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
    const bool stillA = m_bodies[row.a].still, stillB = m_bodies[row.b].still;
    const uint32_t kind = stillA == stillB ? kRowMoving : stillB ? kRowStillB : kRowStillA;
    const uint32_t key = (level - 1) * kRowKinds + kind;
    m_rowLevels[i] = key;
    if (key + 1 > keys) keys = key + 1;
  }

  // The rows by key, in their order within each key, and the runs of one kind.
  if (!m_levelStarts.setSize(keys + 1) || !m_ordered.setSize(rowCount)) return false;
  for (uint32_t k = 0; k <= keys; ++k) m_levelStarts[k] = 0;
  for (uint32_t i = 0; i < rowCount; ++i) ++m_levelStarts[m_rowLevels[i] + 1];
  for (uint32_t k = 1; k <= keys; ++k) m_levelStarts[k] += m_levelStarts[k - 1];
  for (uint32_t k = 0; k < keys; ++k) {
    if (m_levelStarts[k + 1] == m_levelStarts[k]) continue;
    const Run run = {m_levelStarts[k + 1], k % kRowKinds};
    const uint32_t last = m_runs.size();
    if (last > 0 && m_runs[last - 1].kind == run.kind) {
      m_runs[last - 1].end = run.end;
    } else if (m_runs.add(run) == TavArray<Run>::invalidIndex) {
      return false;
    }
  }
  for (uint32_t i = 0; i < rowCount; ++i) m_ordered[m_levelStarts[m_rowLevels[i]]++] = m_rows[i];
  return true;
}

void ContactSolver::solve(uint32_t passes) {
  loadBodies();
  const bool scheduled = schedule();
  if (scheduled && passes > 0) {
    // What every row does to a still body: its momenta become 0 (the velocities are 0).
    for (uint32_t i = 0; i < m_bodies.size(); ++i) {
      if (!m_bodies[i].still) continue;
      m_bodies[i].momentum = Lanes{};
      m_bodies[i].angularMomentum = Lanes{};
    }
  }
  Row* const rows = scheduled ? m_ordered.data() : m_rows.data();
  for (uint32_t pass = 0; pass < passes; ++pass) {
    if (!scheduled) {
      solveRows<kRowMoving>(rows, 0, m_rows.size(), m_bodies.data());
      continue;
    }
    uint32_t begin = 0;
    for (uint32_t r = 0; r < m_runs.size(); ++r) {
      const Run& run = m_runs[r];
      if (run.kind == kRowStillB)
        solveRows<kRowStillB>(rows, begin, run.end, m_bodies.data());
      else if (run.kind == kRowStillA)
        solveRows<kRowStillA>(rows, begin, run.end, m_bodies.data());
      else
        solveRows<kRowMoving>(rows, begin, run.end, m_bodies.data());
      begin = run.end;
    }
  }
  store(scheduled ? m_ordered : m_rows);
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
