/*
 * Answers the geometric queries on planes, spheres and boxes: support points, line hits and the
 * bounds that go with them. The setters derive m_fBoundingRadius and m_halfExtents, and for a box
 * its face planes too, so a shape must be set before it is queried. Sphere and box share one swept
 * form built on their own support points, while the plane answers a fixed vector. A line hit also
 * yields a small triangle around the hit point.
 */
#include "engine/physics/PhysicsShapes.h"

#include <cmath>

#include "engine/core/serial/Serializer.h"

namespace {

// Half the greatest float: a plane's bounds, wide enough to overlap everything yet finite
// when a position is added.
constexpr float kPlaneBounds = 1.7014117e38f;

// The shared swept form: the support point, moved by the sweep when it points along d.
TavVector3D sweptSupport(const PhysicsAsset& shape, const TavVector3D& d, const TavVector3D& sweep) {
  TavVector3D p = shape.getSupportPoint(d);
  // The end of the sweep gains d.dot(sweep) over its start, so the sweep is added whole or not at
  // all. With d = (1, 0, 0), a sweep of (2, 0, 0) moves the point and (-2, 0, 0) does not.
  if (d.dot(sweep) > 0.0f) p += sweep;
  return p;
}

}  // namespace

// Plane.

PhysicsPlane::PhysicsPlane() : m_normal(0.0f, 1.0f, 0.0f) {}

void PhysicsPlane::serialize(Serializer& s) {
  if (!physicsCanRead(s, kPhysicsSerialPlaneBytes + kPhysicsSerialMaterialBytes)) return;
  s.serializeVector3(m_point);
  s.serializeVector3(m_normal);
  PhysicsAsset::serialize(s);
}

TavVector3D PhysicsPlane::getSweptSupportPoint(const TavVector3D&, const TavVector3D&) const { return TavVector3D(); }

TavVector3D PhysicsPlane::getSupportPoint(const TavVector3D&) const { return TavVector3D(); }

bool PhysicsPlane::rayIntersect(const TavVector3D& o, const TavVector3D& d, TavVector3D& c0, TavVector3D& c1,
                                TavVector3D& c2, TavVector3D& hit) const {
  const TavVector3D& n = m_normal;
  const float a = n.dot(d);
  // A line parallel to the plane has a = 0 and no single crossing to divide for.
  if (std::fabs(a) <= 0.00001f) return false;
  // With point (0, 2, 0), normal (0, 1, 0), o = (0, 5, 0) and d = (0, -1, 0): a = -1, t = -3 / -1
  // = 3 and hit = (0, 2, 0).
  const float t = n.dot(m_point - o) / a;
  hit = o + d * t;
  const TavVector3D e(n.z, n.x, n.y);
  const TavVector3D c = n.cross(e);
  const TavVector3D f = n.cross(c);
  c0 = hit - c * 0.001f;
  c1 = hit - f * 0.001f;
  c2 = hit + f * 0.001f;
  return true;
}

void PhysicsPlane::setPlane(const TavVector3D& point, const TavVector3D& normal) {
  m_point = point;
  m_normal = normal;
  // The bounds depend on neither argument, so a change made through getPoint or getNormal leaves
  // them right.
  m_fBoundingRadius = kPlaneBounds;
  m_halfExtents.set(kPlaneBounds, kPlaneBounds, kPlaneBounds);
}

// Sphere.

void PhysicsSphere::serialize(Serializer& s) { PhysicsAsset::serialize(s); }

TavVector3D PhysicsSphere::getSweptSupportPoint(const TavVector3D& d, const TavVector3D& sweep) const {
  return sweptSupport(*this, d, sweep);
}

TavVector3D PhysicsSphere::getSupportPoint(const TavVector3D& d) const {
  return physicsNormalised(d, TavVector3D(0.0f, 1.0f, 0.0f)) * m_fBoundingRadius;
}

bool PhysicsSphere::rayIntersect(const TavVector3D& o, const TavVector3D& d, TavVector3D& c0, TavVector3D& c1,
                                 TavVector3D& c2, TavVector3D& hit) const {
  const float r = m_fBoundingRadius;
  // Putting o + d * t into x² + y² + z² = r² gives A t² + B t + C = 0, so d need not be unit
  // length. For r = 1, o = (0, 0, -3), d = (0, 0, 1): B = -6, C = 8, discriminant 4, t = 2, hit
  // (0, 0, -1).
  const float A = d.dot(d);
  const float B = 2.0f * d.dot(o);
  const float C = o.dot(o) - r * r;
  const float discriminant = B * B - 4.0f * A * C;
  // A zero direction (A = 0) has no root to divide by.
  if (discriminant < 0.0f || !(A > 0.0f)) return false;
  const float t = (-B - std::sqrt(discriminant)) / (2.0f * A);
  hit = o + d * t;
  // A sphere of radius 0 hit at its centre: any direction will do for the small triangle.
  const TavVector3D u = physicsNormalised(hit, TavVector3D(0.0f, 1.0f, 0.0f));
  const TavVector3D c = d.cross(u);
  const TavVector3D f = d.cross(c);
  const float e = r * 0.0001f;
  c0 = hit - c * e;
  c1 = hit - f * e;
  c2 = hit + f * e;
  return true;
}

void PhysicsSphere::setRadius(float radius) {
  m_fBoundingRadius = radius;
  m_halfExtents.set(radius, radius, radius);
}

// Cube.

void PhysicsCube::serialize(Serializer& s) { PhysicsAsset::serialize(s); }

TavVector3D PhysicsCube::getSweptSupportPoint(const TavVector3D& d, const TavVector3D& sweep) const {
  return sweptSupport(*this, d, sweep);
}

TavVector3D PhysicsCube::getSupportPoint(const TavVector3D& d) const {
  const TavVector3D& h = m_halfExtents;
  TavVector3D best;
  float bestDot = 0.0f;
  for (int m = 0; m < kCornerCount; ++m) {
    const TavVector3D corner((m & 4) ? -h.x : h.x, (m & 2) ? -h.y : h.y, (m & 1) ? -h.z : h.z);
    const float dot = corner.dot(d);
    // Corner 0 is taken whatever its dot product, since all may be negative or 0 at first. A zero
    // d therefore answers (h.x, h.y, h.z).
    if (m == 0 || dot > bestDot) {
      best = corner;
      bestDot = dot;
    }
  }
  return best;
}

void PhysicsCube::setBounds(const TavVector3D& h) {
  m_halfExtents = h;
  m_fBoundingRadius = h.length();
  // The half extents must not be negative: with h.x = -1 this point would move to the other side
  // while its normal stayed, and so point out of the box.
  m_facePoints[0].set(h.x, 0.0f, 0.0f);
  m_faceNormals[0].set(-1.0f, 0.0f, 0.0f);
  m_facePoints[1].set(-h.x, 0.0f, 0.0f);
  m_faceNormals[1].set(1.0f, 0.0f, 0.0f);
  m_facePoints[2].set(0.0f, -h.y, 0.0f);
  m_faceNormals[2].set(0.0f, 1.0f, 0.0f);
  m_facePoints[3].set(0.0f, h.y, 0.0f);
  m_faceNormals[3].set(0.0f, -1.0f, 0.0f);
  m_facePoints[4].set(0.0f, 0.0f, -h.z);
  m_faceNormals[4].set(0.0f, 0.0f, 1.0f);
  m_facePoints[5].set(0.0f, 0.0f, h.z);
  m_faceNormals[5].set(0.0f, 0.0f, -1.0f);
}
