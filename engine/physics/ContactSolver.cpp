#include "engine/physics/ContactSolver.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsArrayGrowth.h"
#include "engine/physics/PhysicsArbiter.h"

namespace {

constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

typedef ContactSolver::Lanes Lanes;
// The four lanes in a vector register, with a vector's own alignment: only ever a value here
// (locals, arguments, results), read from and written to the stored Lanes by load and store.
typedef float Vec __attribute__((vector_size(16)));
typedef int32_t LaneIndex __attribute__((vector_size(16)));

inline Lanes toLanes(const TavVector3D& v) { return Lanes{{v.x, v.y, v.z, 0.0f}}; }
inline TavVector3D fromLanes(const Lanes& v) { return TavVector3D(v.v[0], v.v[1], v.v[2]); }

// Stored lanes into a register and back, through unaligned moves (the rows and slots hold them
// at a float's alignment).
inline Vec load(const Lanes& stored) {
  Vec v;
  std::memcpy(&v, stored.v, sizeof v);
  return v;
}
inline void store(Lanes& stored, Vec v) { std::memcpy(stored.v, &v, sizeof v); }

// (y, z, x) and (z, x, y) of a vector, the fourth lane kept in place.
inline Vec yzx(Vec v) {
#if defined(__clang__)
  return __builtin_shufflevector(v, v, 1, 2, 0, 3);
#else
  return __builtin_shuffle(v, LaneIndex{1, 2, 0, 3});
#endif
}
inline Vec zxy(Vec v) {
#if defined(__clang__)
  return __builtin_shufflevector(v, v, 2, 0, 1, 3);
#else
  return __builtin_shuffle(v, LaneIndex{2, 0, 1, 3});
#endif
}

// TavVector3D::cross: (y oz - z oy, z ox - x oz, x oy - y ox).
inline Vec cross(Vec a, Vec b) { return yzx(a) * zxy(b) - zxy(a) * yzx(b); }
// TavVector3D::dot: x ox + y oy + z oz, summed in that order.
inline float dot(Vec a, Vec b) {
  const Vec p = a * b;
  return p[0] + p[1] + p[2];
}

// The world inverse inertia applied to a vector: x m0 + y m4 + z m8 and so on, summed in that
// order (TavMatrix3D's columns).
inline Vec applyInertia(const Lanes* columns, Vec v) {
  return load(columns[0]) * v[0] + load(columns[1]) * v[1] + load(columns[2]) * v[2];
}

// An impulse at an arm: the body's momenta change and the velocities follow (each set to zero
// instead while its lock holds).
inline void applyToBody(ContactSolver::Body& body, Vec impulse, Vec arm) {
  if (body.lockPosition) {
    body.momentum = Lanes{};
    body.velocity = Lanes{};
  } else {
    const Vec momentum = load(body.momentum) + impulse;
    store(body.momentum, momentum);
    store(body.velocity, momentum * body.inverseMass);
  }
  if (body.lockOrientation) {
    body.angularMomentum = Lanes{};
    body.angularVelocity = Lanes{};
  } else {
    const Vec angularMomentum = load(body.angularMomentum) + cross(arm, impulse);
    store(body.angularMomentum, angularMomentum);
    store(body.angularVelocity, applyInertia(body.inverseInertia, angularMomentum));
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
    const Vec rA = load(row.armA);
    const Vec rB = load(row.armB);
    const Vec n = load(row.normal);
    Vec dv;
    if (moveA && moveB)
      dv = (load(b.velocity) + cross(load(b.angularVelocity), rB)) -
           (load(a.velocity) + cross(load(a.angularVelocity), rA));
    else if (moveA)
      dv = Vec{} - (load(a.velocity) + cross(load(a.angularVelocity), rA));
    else
      dv = load(b.velocity) + cross(load(b.angularVelocity), rB);
    const float vn = dot(dv, n);

    // Normal impulse, keeping the accumulated impulse at or below 0.
    float lambda = -(vn + row.bias + row.restitutionBias) * row.normalMass;
    if (lambda > -row.accumulated) lambda = -row.accumulated;
    row.accumulated += lambda;
    Vec impulse = n * lambda;

    // Friction against the tangential part of the same relative velocity, bounded by the
    // accumulated normal impulse.
    Vec tangent = cross(cross(dv, n), n);
    const float squared = dot(tangent, tangent);
    if (squared > 0.0f) {
      tangent = tangent / std::sqrt(squared);
      // 1 / (1/mA + 1/mB + t . ((IA (rA x t)) x rA + (IB (rB x t)) x rB)), 0 unless positive.
      Vec angular;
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
    store(row.tangent, tangent);
    if (moveA) applyToBody(a, -impulse, rA);
    if (moveB) applyToBody(b, impulse, rB);
  }
}

#if defined(__SSE2__)
// Four rows of one level side by side: each of the four lanes of a register holds one row's
// value of a component, and every lane takes the operations solveRows applies to that row, in
// the same order (the same sums, products, quotient and square root, each rounded alike), so
// the results keep their bits. The rows share no moving body; a still body shared by rows
// whose bodies are both still reads 0 and is written 0 by each of them. The impulses go to the
// bodies one row at a time, as in solveRows.
struct Soa {
  __m128 x, y, z;
};

inline __m128 laneLoad(const Lanes& v) { return _mm_loadu_ps(v.v); }

// Component x, y and z of one vector of each of four rows.
inline Soa gather(const Lanes& v0, const Lanes& v1, const Lanes& v2, const Lanes& v3) {
  __m128 r0 = laneLoad(v0), r1 = laneLoad(v1), r2 = laneLoad(v2), r3 = laneLoad(v3);
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  return Soa{r0, r1, r2};
}
// The four rows' vectors back (the fourth lane 0, as the rows keep it).
inline void scatter(const Soa& v, Lanes* out[4]) {
  __m128 r0 = v.x, r1 = v.y, r2 = v.z, r3 = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  const __m128 rows[4] = {r0, r1, r2, r3};
  for (int k = 0; k < 4; ++k) _mm_storeu_ps(out[k]->v, rows[k]);
}
inline Soa operator+(const Soa& a, const Soa& b) { return Soa{_mm_add_ps(a.x, b.x), _mm_add_ps(a.y, b.y), _mm_add_ps(a.z, b.z)}; }
inline Soa operator-(const Soa& a, const Soa& b) { return Soa{_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)}; }
inline Soa scale(const Soa& a, __m128 k) { return Soa{_mm_mul_ps(a.x, k), _mm_mul_ps(a.y, k), _mm_mul_ps(a.z, k)}; }
inline Soa divide(const Soa& a, __m128 k) { return Soa{_mm_div_ps(a.x, k), _mm_div_ps(a.y, k), _mm_div_ps(a.z, k)}; }
// cross: (y oz - z oy, z ox - x oz, x oy - y ox), as the lanes form computes it.
inline Soa crossSoa(const Soa& a, const Soa& b) {
  return Soa{_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)),
             _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
             _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}
// dot: x ox + y oy + z oz, summed in that order.
inline __m128 dotSoa(const Soa& a, const Soa& b) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}
// The inverse inertia's columns c0, c1, c2 applied: c0 v.x + c1 v.y + c2 v.z, summed in that order.
inline Soa inertiaSoa(const Soa c[3], const Soa& v) {
  return Soa{_mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0].x, v.x), _mm_mul_ps(c[1].x, v.y)), _mm_mul_ps(c[2].x, v.z)),
             _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0].y, v.x), _mm_mul_ps(c[1].y, v.y)), _mm_mul_ps(c[2].y, v.z)),
             _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0].z, v.x), _mm_mul_ps(c[1].z, v.y)), _mm_mul_ps(c[2].z, v.z))};
}
// mask ? a : b, lane by lane.
inline __m128 select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline Soa select(__m128 mask, const Soa& a, const Soa& b) {
  return Soa{select(mask, a.x, b.x), select(mask, a.y, b.y), select(mask, a.z, b.z)};
}
inline __m128 negate(__m128 v) { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }

template <uint32_t kind>
void solveFourRows(ContactSolver::Row* r, ContactSolver::Body* bodies) {
  constexpr bool moveA = kind != ContactSolver::kRowStillA;
  constexpr bool moveB = kind != ContactSolver::kRowStillB;
  ContactSolver::Body* a[4] = {&bodies[r[0].a], &bodies[r[1].a], &bodies[r[2].a], &bodies[r[3].a]};
  ContactSolver::Body* b[4] = {&bodies[r[0].b], &bodies[r[1].b], &bodies[r[2].b], &bodies[r[3].b]};
  const Soa rA = gather(r[0].armA, r[1].armA, r[2].armA, r[3].armA);
  const Soa rB = gather(r[0].armB, r[1].armB, r[2].armB, r[3].armB);
  const Soa n = gather(r[0].normal, r[1].normal, r[2].normal, r[3].normal);
  Soa dv;
  if (moveA && moveB) {
    const Soa vA = gather(a[0]->velocity, a[1]->velocity, a[2]->velocity, a[3]->velocity);
    const Soa wA = gather(a[0]->angularVelocity, a[1]->angularVelocity, a[2]->angularVelocity, a[3]->angularVelocity);
    const Soa vB = gather(b[0]->velocity, b[1]->velocity, b[2]->velocity, b[3]->velocity);
    const Soa wB = gather(b[0]->angularVelocity, b[1]->angularVelocity, b[2]->angularVelocity, b[3]->angularVelocity);
    dv = (vB + crossSoa(wB, rB)) - (vA + crossSoa(wA, rA));
  } else if (moveA) {
    const Soa vA = gather(a[0]->velocity, a[1]->velocity, a[2]->velocity, a[3]->velocity);
    const Soa wA = gather(a[0]->angularVelocity, a[1]->angularVelocity, a[2]->angularVelocity, a[3]->angularVelocity);
    const Soa zero = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    dv = zero - (vA + crossSoa(wA, rA));
  } else {
    const Soa vB = gather(b[0]->velocity, b[1]->velocity, b[2]->velocity, b[3]->velocity);
    const Soa wB = gather(b[0]->angularVelocity, b[1]->angularVelocity, b[2]->angularVelocity, b[3]->angularVelocity);
    dv = vB + crossSoa(wB, rB);
  }
  const __m128 vn = dotSoa(dv, n);

  // Normal impulse, keeping the accumulated impulse at or below 0.
  const __m128 bias = _mm_setr_ps(r[0].bias, r[1].bias, r[2].bias, r[3].bias);
  const __m128 restitutionBias =
      _mm_setr_ps(r[0].restitutionBias, r[1].restitutionBias, r[2].restitutionBias, r[3].restitutionBias);
  const __m128 normalMass = _mm_setr_ps(r[0].normalMass, r[1].normalMass, r[2].normalMass, r[3].normalMass);
  __m128 accumulated = _mm_setr_ps(r[0].accumulated, r[1].accumulated, r[2].accumulated, r[3].accumulated);
  __m128 lambda = _mm_mul_ps(negate(_mm_add_ps(_mm_add_ps(vn, bias), restitutionBias)), normalMass);
  const __m128 limitNormal = negate(accumulated);
  lambda = select(_mm_cmpgt_ps(lambda, limitNormal), limitNormal, lambda);
  accumulated = _mm_add_ps(accumulated, lambda);
  Soa impulse = scale(n, lambda);

  // Friction, in the lanes whose tangential velocity is not zero.
  Soa tangent = crossSoa(crossSoa(dv, n), n);
  const __m128 squared = dotSoa(tangent, tangent);
  const __m128 sliding = _mm_cmpgt_ps(squared, _mm_setzero_ps());
  __m128 tangentMass = _mm_setr_ps(r[0].tangentMass, r[1].tangentMass, r[2].tangentMass, r[3].tangentMass);
  if (_mm_movemask_ps(sliding) != 0) {
    const Soa t = divide(tangent, _mm_sqrt_ps(squared));
    Soa angular;
    if (moveA) {
      Soa iA[3];
      for (int c = 0; c < 3; ++c)
        iA[c] = gather(a[0]->inverseInertia[c], a[1]->inverseInertia[c], a[2]->inverseInertia[c], a[3]->inverseInertia[c]);
      angular = crossSoa(inertiaSoa(iA, crossSoa(rA, t)), rA);
    }
    if (moveB) {
      Soa iB[3];
      for (int c = 0; c < 3; ++c)
        iB[c] = gather(b[0]->inverseInertia[c], b[1]->inverseInertia[c], b[2]->inverseInertia[c], b[3]->inverseInertia[c]);
      const Soa termB = crossSoa(inertiaSoa(iB, crossSoa(rB, t)), rB);
      angular = moveA ? angular + termB : termB;
    }
    const __m128 inverseMassSum =
        _mm_setr_ps(r[0].inverseMassSum, r[1].inverseMassSum, r[2].inverseMassSum, r[3].inverseMassSum);
    const __m128 k = _mm_add_ps(inverseMassSum, dotSoa(t, angular));
    const __m128 mass = select(_mm_cmpgt_ps(k, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), k), _mm_setzero_ps());
    tangentMass = select(sliding, mass, tangentMass);
    const __m128 friction = _mm_setr_ps(r[0].friction, r[1].friction, r[2].friction, r[3].friction);
    const __m128 limit = _mm_mul_ps(friction, accumulated);
    __m128 lambdaT = _mm_mul_ps(negate(dotSoa(dv, t)), mass);
    lambdaT = select(_mm_cmplt_ps(lambdaT, limit), limit, lambdaT);
    const __m128 upper = negate(limit);
    lambdaT = select(_mm_cmpgt_ps(lambdaT, upper), upper, lambdaT);
    impulse = select(sliding, impulse + scale(t, lambdaT), impulse);
    tangent = select(sliding, t, tangent);
  }

  alignas(16) float accumulatedOut[4], tangentMassOut[4];
  _mm_store_ps(accumulatedOut, accumulated);
  _mm_store_ps(tangentMassOut, tangentMass);
  Lanes* tangents[4] = {&r[0].tangent, &r[1].tangent, &r[2].tangent, &r[3].tangent};
  scatter(tangent, tangents);
  Lanes impulses[4];
  Lanes* impulseRows[4] = {&impulses[0], &impulses[1], &impulses[2], &impulses[3]};
  scatter(impulse, impulseRows);
  for (int k = 0; k < 4; ++k) {
    r[k].accumulated = accumulatedOut[k];
    r[k].tangentMass = tangentMassOut[k];
    if (moveA) applyToBody(*a[k], -load(impulses[k]), load(r[k].armA));
    if (moveB) applyToBody(*b[k], load(impulses[k]), load(r[k].armB));
  }
}
#endif

// The rows [begin, end) of one level and kind: four at a time where the processor has four
// float lanes, the rest one by one.
template <uint32_t kind>
void solveLevelRows(ContactSolver::Row* rows, uint32_t begin, uint32_t end, ContactSolver::Body* bodies) {
#if defined(__SSE2__)
  for (; begin + 4 <= end; begin += 4) solveFourRows<kind>(rows + begin, bodies);
#endif
  solveRows<kind>(rows, begin, end, bodies);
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
  return physicsAppend(m_rows, row) != TavArray<Row>::invalidIndex;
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
    for (int c = 0; c < 3; ++c) body.inverseInertia[c] = Lanes{{m[4 * c], m[4 * c + 1], m[4 * c + 2], 0.0f}};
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
    Body& body = m_bodies[i];
    bool still = body.lockPosition && body.lockOrientation;
    for (int k = 0; k < 3 && still; ++k) {
      still = std::signbit(body.velocity.v[k]) == 0 && body.velocity.v[k] == 0.0f &&
              std::signbit(body.angularVelocity.v[k]) == 0 && body.angularVelocity.v[k] == 0.0f;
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

  // The rows by key, in their order within each key (each key's start then moves to its end).
  if (!m_levelStarts.setSize(keys + 1) || !m_ordered.setSize(rowCount)) return false;
  for (uint32_t k = 0; k <= keys; ++k) m_levelStarts[k] = 0;
  for (uint32_t i = 0; i < rowCount; ++i) ++m_levelStarts[m_rowLevels[i] + 1];
  for (uint32_t k = 1; k <= keys; ++k) m_levelStarts[k] += m_levelStarts[k - 1];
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
    // Level by level (m_levelStarts now holds where each level and kind ends).
    uint32_t begin = 0;
    for (uint32_t key = 0; key + 1 < m_levelStarts.size(); ++key) {
      const uint32_t end = m_levelStarts[key];
      if (end == begin) continue;
      const uint32_t kind = key % kRowKinds;
      if (kind == kRowStillB)
        solveLevelRows<kRowStillB>(rows, begin, end, m_bodies.data());
      else if (kind == kRowStillA)
        solveLevelRows<kRowStillA>(rows, begin, end, m_bodies.data());
      else
        solveLevelRows<kRowMoving>(rows, begin, end, m_bodies.data());
      begin = end;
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
