#pragma once
#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/object/TavObject.h"

// A collision shape: the geometry and material of a rigid body. Every query is posed in the
// shape's local frame, whose origin is the body's centre; the body turns world directions and
// points into this frame and back.
//
// Serial sizes of the fixed parts: the material (six 16.16 floats) and a plane's two vectors.
constexpr size_t kPhysicsSerialMaterialBytes = 6 * 4;
constexpr size_t kPhysicsSerialPlaneBytes = 6 * 4;

// Kinds and their type tags: PhysicsPlane 1, PhysicsSphere 2, PhysicsCube 3, PhysicsMesh 4; the
// base (0) is no kind and the collision dispatch rejects it.
//
// Serial form (Serializer): mass, drag, static friction, dynamic friction, rolling friction and
// restitution as 16.16 floats; a kind writes its own data first (plane: point and normal; mesh:
// index array and point array). The sphere's radius and the cube's half extents are not part of
// the stream. Reading ends with computeInertia; a mass that is not positive is refused (logged,
// the old mass kept), since every derived quantity divides by it.

enum PhysicsAssetType : int32_t {
  kPhysicsAssetNone = 0,
  kPhysicsAssetPlane = 1,
  kPhysicsAssetSphere = 2,
  kPhysicsAssetCube = 3,
  kPhysicsAssetMesh = 4,
};

// The mass of a static object (the greatest float): computeInertia leaves its inverse inertia
// at the identity.
constexpr float kPhysicsStaticMass = FLT_MAX;

// A horizontal slice of a shape, filled by getCrossSection; owned by the caller.
struct PhysicsCrossSection {
  TavVector2D centre;              // mean of the points, (x, z)
  float radius = 0.0f;             // greatest distance from the centre to a point
  TavArray<TavVector2D> points;    // the polygon's corners in (x, z), sorted by pseudo-angle
};

class PhysicsAsset : public TavObject {
public:
  PhysicsAsset();
  ~PhysicsAsset() override;

  TAV_CLASS_NAME(PhysicsAsset)
  void serialize(Serializer& serializer) override;

  virtual int32_t getType() const { return kPhysicsAssetNone; }
  // The support point along direction, moved by sweep when the two point the same way.
  virtual TavVector3D getSweptSupportPoint(const TavVector3D& direction, const TavVector3D& sweep) const;
  // The point of the shape farthest along direction.
  virtual TavVector3D getSupportPoint(const TavVector3D& direction) const;
  // A ray (origin, direction; the direction need not be unit length) against the shape: on a
  // hit, three points of a small surface triangle around it and the hit point.
  virtual bool rayIntersect(const TavVector3D& origin, const TavVector3D& direction, TavVector3D& vertex0,
                            TavVector3D& vertex1, TavVector3D& vertex2, TavVector3D& hitPoint) const;
  virtual float getMaxProjection(const TavVector3D& direction) const;
  virtual float getMaxAbsProjection(const TavVector3D& direction) const;
  // The horizontal slice at height of the shape transformed by world.
  virtual bool getCrossSection(float height, const TavMatrix3D& world, PhysicsCrossSection& section) const;

  // Material and mass setters store the value only; the inertia is not recomputed.
  PhysicsAsset* setMass(float mass);
  PhysicsAsset* setDrag(float drag);
  PhysicsAsset* setRestitution(float restitution);
  void setStaticFriction(float friction) { m_fStaticFriction = friction; }
  void setDynamicFriction(float friction) { m_fDynamicFriction = friction; }
  void setRollingFriction(float friction) { m_fRollingFriction = friction; }
  // Stores the matrix and its complete inverse.
  void setInertia(const TavMatrix3D& inertia);
  // Inertia and inverse inertia from the mass, the bounding radius and the half extents: a
  // solid sphere or a solid box, whichever volume is smaller.
  void computeInertia();

  float getMass() const { return m_fMass; }
  float getBoundingRadius() const { return m_fBoundingRadius; }
  const TavVector3D& getHalfExtents() const { return m_halfExtents; }
  float getDrag() const { return m_fDrag; }
  float getStaticFriction() const { return m_fStaticFriction; }
  float getDynamicFriction() const { return m_fDynamicFriction; }
  float getRollingFriction() const { return m_fRollingFriction; }
  float getRestitution() const { return m_fRestitution; }
  const TavMatrix3D& getInertia() const { return m_inertia; }
  const TavMatrix3D& getInverseInertia() const { return m_inverseInertia; }
  // The smaller of the half-extent box's and the bounding sphere's volume.
  float getVolume() const;

protected:
  float m_fMass;
  float m_fBoundingRadius;
  TavVector3D m_halfExtents;
  float m_fDrag;
  float m_fStaticFriction;
  float m_fDynamicFriction;
  float m_fRollingFriction;
  float m_fRestitution;
  TavMatrix3D m_inertia;
  TavMatrix3D m_inverseInertia;
};

// Normalising helpers for the collision code: a vector too short to give a direction yields
// the fallback instead of non-finite components.
TavVector3D physicsNormalised(const TavVector3D& v, const TavVector3D& fallback);
// Reading: true when the stream still holds bytes for a fixed-size part. Otherwise the
// serializer is marked failed and one line is logged, so a truncated stream ends the read
// cleanly instead of running into the buffer's end. Writing: always true.
bool physicsCanRead(Serializer& serializer, size_t bytes);
// True when all three components are finite.
bool physicsIsFinite(const TavVector3D& v);
