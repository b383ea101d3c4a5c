/*
 * Holds a convex shape as a list of points plus index triples, and answers geometric queries on it
 * by plain linear scans. Support points and projections look at the points alone, while ray hits
 * and cross-sections walk the triangles and use their indices unchecked, so each index must name
 * an existing point by the time of a query. Reading from a stream establishes that by filtering
 * the triangles once the points are in. Adding, scaling and reading points all pass through
 * growBounds, which keeps the radius and half extents wide enough.
 */
#include "engine/physics/PhysicsMesh.h"

#include <cmath>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"

namespace {

// Bytes of one point in serial form: three 16.16 floats.
constexpr size_t kSerialPointBytes = 12;

// Where a cross-section point lies around the centre, from 0 at (0, 1) growing clockwise
// through 1 at (1, 0), 2 at (0, -1) and 3 at (-1, 0) towards 4. A point on the centre has no
// direction and takes 0.
float pseudoAngle(const TavVector2D& offset) {
  const float length = offset.length();
  // The negated test also catches a NaN length, so the divisions below never see zero or NaN. For
  // example (0.6, -0.8) gives 1.8 and (-0.6, 0.8) gives 3.8: the order of true angles without
  // trigonometry.
  if (!(length > 0.0f)) return 0.0f;
  const float x = offset.x / length, y = offset.y / length;
  if (x >= 0.0f) return y >= 0.0f ? x : 1.0f - y;
  return y < 0.0f ? 2.0f - x : y + 3.0f;
}

}  // namespace

void PhysicsMesh::serialize(Serializer& s) {
  if (!physicsCanRead(s, 4)) return;
  m_indices.serialize(s);
  if (!physicsCanRead(s, 4)) {
    // Without a point list the indices just read would name nothing, so they go too.
    m_indices.resize(0);
    return;
  }
  uint32_t count = m_points.size();
  s.serializeUInt32(count);
  if (!s.isWriting()) {
    // The count comes from the stream, so it is checked against the point size before resize
    // allocates for it.
    if (s.hasFailed() || !s.checkCount(count, kSerialPointBytes)) {
      m_points.resize(0);
      m_indices.resize(0);
      return;
    }
    m_points.resize(count);
  }
  for (uint32_t i = 0; i < m_points.size() && !s.hasFailed(); ++i) s.serializeVector3(m_points[i]);
  if (!s.isWriting()) {
    if (s.hasFailed()) {
      m_points.resize(0);
      m_indices.resize(0);
      return;
    }
    updateBounds();
    // Has to wait until here: the indices come first in the stream and can only be judged once the
    // point count is known.
    keepWholeTriangles();
  }
  PhysicsAsset::serialize(s);
}

void PhysicsMesh::keepWholeTriangles() {
  const uint32_t pointCount = m_points.size();
  const uint32_t indexCount = m_indices.size();
  uint32_t kept = 0;
  // Compacts in place: kept never passes i, so no unread index is overwritten. With 5 points and
  // the indices 0 1 2, 1 2 7, 3 4, the second triple names a missing point and the last is
  // incomplete, so 3 indices stay and 5 of 8 are reported.
  for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
    bool whole = true;
    for (uint32_t k = 0; k < 3; ++k) {
      const int32_t index = m_indices[i + k];
      if (index < 0 || static_cast<uint32_t>(index) >= pointCount) whole = false;
    }
    if (!whole) continue;
    for (uint32_t k = 0; k < 3; ++k) m_indices[kept + k] = m_indices[i + k];
    kept += 3;
  }
  if (kept != indexCount) {
    TAV_LOG_AT("ERROR: PhysicsMesh: %u of %u indices name missing points or no whole triangle; dropped",
               indexCount - kept, indexCount);
    m_indices.resize(kept);
  }
}

TavVector3D PhysicsMesh::getSweptSupportPoint(const TavVector3D& d, const TavVector3D& sweep) const {
  TavVector3D p = getSupportPoint(d);
  // The swept shape is the mesh at its start and at its end with everything between, so its
  // furthest point is the plain support point, moved by the whole sweep when the sweep leads
  // towards d.
  if (d.dot(sweep) > 0.0f) p += sweep;
  return p;
}

TavVector3D PhysicsMesh::getSupportPoint(const TavVector3D& d) const {
  const uint32_t n = m_points.size();
  if (n == 0) return TavVector3D();
  uint32_t best = 0;
  float bestDot = m_points[0].dot(d);
  for (uint32_t i = 1; i < n; ++i) {
    const float dot = m_points[i].dot(d);
    // Strictly greater, so the earliest of equally far points wins. The length of d does not
    // matter, as it scales every product alike.
    if (dot > bestDot) {
      bestDot = dot;
      best = i;
    }
  }
  return m_points[best];
}

bool PhysicsMesh::rayIntersect(const TavVector3D& o, const TavVector3D& d, TavVector3D& c0, TavVector3D& c1,
                               TavVector3D& c2, TavVector3D& hit) const {
  bool found = false;
  float bestT = 0.0f;
  const uint32_t indexCount = m_indices.size();
  for (uint32_t k = 0; k + 2 < indexCount; k += 3) {
    const TavVector3D& a = m_points[static_cast<uint32_t>(m_indices[k])];
    const TavVector3D& b = m_points[static_cast<uint32_t>(m_indices[k + 1])];
    const TavVector3D& c = m_points[static_cast<uint32_t>(m_indices[k + 2])];
    const TavVector3D e1 = b - a;
    const TavVector3D e2 = c - a;
    const TavVector3D p = d.cross(e2);
    const float det = e1.dot(p);
    // Near zero the ray runs parallel to the triangle or the triangle has no area. Both signs
    // pass, so triangles are hit from either side.
    if (std::fabs(det) <= 0.00001f) continue;
    const float inv = 1.0f / det;
    const TavVector3D s = o - a;
    const float u = s.dot(p) * inv;
    const TavVector3D q = s.cross(e1);
    const float v = d.dot(q) * inv;
    // u and v are the weights of b and c. The negated form also rejects NaN.
    if (!(u > 0.0f && u < 1.0f && v >= 0.0f && u + v <= 1.0f)) continue;
    // t counts in lengths of d and has no upper limit, so a hit beyond o + d is reported as well.
    const float t = e2.dot(q) * inv;
    if (t < 0.0f) continue;
    if (found && !(t < bestT)) continue;
    found = true;
    bestT = t;
    // Built from the weights, the point lies on the triangle itself. With a (0,0,0), b (1,0,0), c
    // (0,1,0), o (0.25,0.25,1) and d (0,0,-1), u and v are 0.25, t is 1 and the hit is
    // (0.25,0.25,0).
    hit = a * (1.0f - u - v) + b * u + c * v;
    c0 = a;
    c1 = b;
    c2 = c;
  }
  return found;
}

float PhysicsMesh::getMaxProjection(const TavVector3D& d) const {
  float best = 0.0f;
  for (uint32_t i = 0; i < m_points.size(); ++i) {
    const float dot = m_points[i].dot(d);
    if (dot > best) best = dot;
  }
  return best;
}

float PhysicsMesh::getMaxAbsProjection(const TavVector3D& d) const {
  float best = 0.0f;
  for (uint32_t i = 0; i < m_points.size(); ++i) {
    const float dot = std::fabs(m_points[i].dot(d));
    if (dot > best) best = dot;
  }
  return best;
}

bool PhysicsMesh::getCrossSection(float h, const TavMatrix3D& world, PhysicsCrossSection& out) const {
  TavArray<TavVector2D>& points = out.points;
  points.resize(0);

  // Edges that run upwards through the height (the closing edge of each triangle is not looked at).
  const uint32_t indexCount = m_indices.size();
  for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
    for (uint32_t e = 0; e < 2; ++e) {
      const TavVector3D a = world.transformPoint(m_points[static_cast<uint32_t>(m_indices[i + e])]);
      const TavVector3D b = world.transformPoint(m_points[static_cast<uint32_t>(m_indices[i + e + 1])]);
      // The strict a.y < b.y leaves out level edges and keeps the division below from being by
      // zero. For heights 1 and 3 and h 1.5, t is 0.25.
      if (!(a.y <= h && h <= b.y && a.y < b.y)) continue;
      const float t = (h - a.y) / (b.y - a.y);
      const TavVector2D A(a.x, a.z), B(b.x, b.z);
      points.add(A + (B - A) * t);
    }
  }

  // Near duplicates next to each other.
  for (uint32_t i = 0; i + 1 < points.size();) {
    if ((points[i] - points[i + 1]).lengthSquared() < 0.001f)
      points.remove(i);
    else
      ++i;
  }

  // A slice that only touches a vertex or an edge is no polygon.
  const uint32_t n = points.size();
  if (n <= 2) {
    points.resize(0);
    return false;
  }

  TavVector2D centre;
  for (uint32_t i = 0; i < n; ++i) centre += points[i];
  // The mean of the points, not the centre of the area.
  centre = centre / static_cast<float>(n);
  float radius = 0.0f;
  for (uint32_t i = 0; i < n; ++i) {
    const float distance = (points[i] - centre).length();
    if (distance > radius) radius = distance;
  }
  out.centre = centre;
  out.radius = radius;

  // The points arrive in triangle order; sorting them by angle around the centre makes them a
  // polygon outline. Angles and points are swapped together so that each angle stays with its
  // point.
  TavArray<float> angles;
  angles.resize(n);
  for (uint32_t i = 0; i < n; ++i) angles[i] = pseudoAngle(points[i] - centre);
  for (uint32_t t = 0; t < n; ++t) {
    for (uint32_t v = t + 1; v < n; ++v) {
      if (angles[t] > angles[v]) {
        angles.swap(t, v);
        points.swap(t, v);
      }
    }
  }
  return true;
}

void PhysicsMesh::addPoint(const TavVector3D& point) {
  m_points.add(point);
  growBounds(point);
}

void PhysicsMesh::addTriangle(int32_t i0, int32_t i1, int32_t i2) {
  m_indices.add(i0);
  m_indices.add(i1);
  m_indices.add(i2);
}

void PhysicsMesh::scale(float s) {
  for (uint32_t i = 0; i < m_points.size(); ++i) m_points[i] *= s;
  // Shrinking leaves the bounds as they were: a half extent of 2 stays 2 after scaling by 0.5.
  updateBounds();
}

void PhysicsMesh::scale(const TavVector3D& s) {
  for (uint32_t i = 0; i < m_points.size(); ++i) m_points[i] = m_points[i].multiplyComponents(s);
  updateBounds();
}

uint32_t PhysicsMesh::updateBounds() {
  for (uint32_t i = 0; i < m_points.size(); ++i) growBounds(m_points[i]);
  return m_points.size();
}

void PhysicsMesh::growBounds(const TavVector3D& p) {
  // Measured from the mesh's own origin, not its middle: (3, -4, 0) asks for a radius of 5 and
  // half extents of 3, 4 and 0.
  const float length = p.length();
  if (length > m_fBoundingRadius) m_fBoundingRadius = length;
  if (std::fabs(p.x) > m_halfExtents.x) m_halfExtents.x = std::fabs(p.x);
  if (std::fabs(p.y) > m_halfExtents.y) m_halfExtents.y = std::fabs(p.y);
  if (std::fabs(p.z) > m_halfExtents.z) m_halfExtents.z = std::fabs(p.z);
}
