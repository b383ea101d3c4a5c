/*
 * Holds the mass, material and inertia common to collision shapes, plus small vector and stream
 * helpers. The base answers geometric queries with neutral results, so a kind overrides those it
 * supports. Inertia is derived from the mass, bounding radius and half extents, so those must be
 * in place before computeInertia runs. Reading a stream ends with that same call.
 */
#include "engine/physics/PhysicsAsset.h"

#include <cmath>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"

namespace {

// Volume of the unit sphere, 4/3 pi.
constexpr float kUnitSphereVolume = 4.1887903f;

}  // namespace

// The negated comparison also catches a NaN length. The fallback is returned as given, not
// normalised.
TavVector3D physicsNormalised(const TavVector3D& v, const TavVector3D& fallback) {
  const float length = v.length();
  if (!(length > 1e-20f) || !std::isfinite(length)) return fallback;
  return v / length;
}

bool physicsCanRead(Serializer& s, size_t bytes) {
  if (s.isWriting()) return true;
  if (s.hasFailed()) return false;
  if (s.bytesRemaining() >= bytes) return true;
  // Failure is sticky: later calls return false at the check above without logging again.
  s.setFailed();
  TAV_LOG_AT("ERROR: physics data ends %zu bytes short", bytes - s.bytesRemaining());
  return false;
}

bool physicsIsFinite(const TavVector3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

PhysicsAsset::PhysicsAsset()
    : m_fMass(1.0f),
      m_fBoundingRadius(0.0f),
      m_fDrag(1.0f),
      m_fStaticFriction(0.5f),
      m_fDynamicFriction(0.2f),
      m_fRollingFriction(0.1f),
      m_fRestitution(0.5f) {}

PhysicsAsset::~PhysicsAsset() {}

void PhysicsAsset::serialize(Serializer& s) {
  // All six floats are checked for at once, so a short stream changes no field.
  if (!physicsCanRead(s, kPhysicsSerialMaterialBytes)) return;
  // Mass goes through a local so a refused value never reaches m_fMass; the other five are read
  // straight into their fields.
  float mass = m_fMass;
  s.serializeFloat(mass);
  s.serializeFloat(m_fDrag);
  s.serializeFloat(m_fStaticFriction);
  s.serializeFloat(m_fDynamicFriction);
  s.serializeFloat(m_fRollingFriction);
  s.serializeFloat(m_fRestitution);
  if (s.isWriting()) return;
  if (mass > 0.0f) {
    m_fMass = mass;
  } else {
    TAV_LOG_AT("ERROR: %s read with mass %g; the mass stays %g", getClassName(), static_cast<double>(mass),
               static_cast<double>(m_fMass));
  }
  computeInertia();
}

TavVector3D PhysicsAsset::getSweptSupportPoint(const TavVector3D&, const TavVector3D&) const { return TavVector3D(); }

TavVector3D PhysicsAsset::getSupportPoint(const TavVector3D&) const { return TavVector3D(); }

bool PhysicsAsset::rayIntersect(const TavVector3D&, const TavVector3D&, TavVector3D&, TavVector3D&, TavVector3D&,
                                TavVector3D&) const {
  return false;
}

// The direction is ignored, as the bounding sphere reaches equally far every way.
float PhysicsAsset::getMaxProjection(const TavVector3D&) const { return m_fBoundingRadius; }

float PhysicsAsset::getMaxAbsProjection(const TavVector3D&) const { return m_fBoundingRadius; }

bool PhysicsAsset::getCrossSection(float, const TavMatrix3D&, PhysicsCrossSection&) const { return false; }

PhysicsAsset* PhysicsAsset::setMass(float mass) {
  m_fMass = mass;
  return this;
}

PhysicsAsset* PhysicsAsset::setDrag(float drag) {
  m_fDrag = drag;
  return this;
}

PhysicsAsset* PhysicsAsset::setRestitution(float restitution) {
  m_fRestitution = restitution;
  return this;
}

// A later computeInertia, including the one that ends a read, overwrites both matrices.
void PhysicsAsset::setInertia(const TavMatrix3D& inertia) {
  m_inertia = inertia;
  m_inverseInertia = inertia.inverse();
}

float PhysicsAsset::getVolume() const {
  const TavVector3D& h = m_halfExtents;
  const float box = (2.0f * h.x) * (2.0f * h.y) * (2.0f * h.z);
  const float r = m_fBoundingRadius;
  const float sphere = kUnitSphereVolume * r * r * r;
  return box < sphere ? box : sphere;
}

void PhysicsAsset::computeInertia() {
  m_inertia.setIdentity();
  m_inverseInertia.setIdentity();
  const float ex = m_halfExtents.x, ey = m_halfExtents.y, ez = m_halfExtents.z;
  const float r = m_fBoundingRadius;
  const float boxVolume = (2.0f * ey * 2.0f * ez) * 2.0f * ex;
  const float sphereVolume = r * (r * r) * kUnitSphereVolume;
  float ixx, iyy, izz;
  // With half extents of 1 and radius 1, the box's 8 exceeds the sphere's 4.19, so the sphere
  // formula gives 0.4 m. With radius 1.732 the sphere's volume is about 21.8 and the box gives 2/3
  // m per axis.
  if (boxVolume > sphereVolume) {
    ixx = iyy = izz = 0.4f * m_fMass * r * r;
  } else {
    // A solid box has m/12 times the sum of its squared full sides; with half extents the factor 4
    // turns this into m/3.
    ixx = (ey * ey + ez * ez) / 3.0f * m_fMass;
    iyy = (ex * ex + ez * ez) / 3.0f * m_fMass;
    izz = (ex * ex + ey * ey) / 3.0f * m_fMass;
  }
  m_inertia.m[0] = ixx;
  m_inertia.m[5] = iyy;
  m_inertia.m[10] = izz;
  if (m_fMass == kPhysicsStaticMass) return;
  // A shape without extent along an axis (a point, a flat mesh) has no inertia about it; its
  // inverse is 0 there (the body does not turn about that axis) rather than infinite.
  auto inverse = [](float i) { return i > 0.0f && std::isfinite(1.0f / i) ? 1.0f / i : 0.0f; };
  // The finite test matters for tiny values: 1 / 1e-39 overflows a float, so that axis gets 0.
  m_inverseInertia.m[0] = inverse(ixx);
  m_inverseInertia.m[5] = inverse(iyy);
  m_inverseInertia.m[10] = inverse(izz);
}
