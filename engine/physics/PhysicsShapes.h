#pragma once
#include "engine/physics/PhysicsAsset.h"

// An infinite plane through point with normal. Neither is normalised here, and the narrow phase
// reads both as world values whatever the body's pose. Its bounds are half the greatest float,
// so it overlaps every other shape in the broad phase.
class PhysicsPlane : public PhysicsAsset {
public:
  PhysicsPlane();
  TAV_CLASS_NAME(PhysicsPlane)
  void serialize(Serializer& serializer) override;

  int32_t getType() const override { return kPhysicsAssetPlane; }
  TavVector3D getSweptSupportPoint(const TavVector3D& direction, const TavVector3D& sweep) const override;
  TavVector3D getSupportPoint(const TavVector3D& direction) const override;
  // Hits wherever the ray's line crosses the plane, ahead of the origin or behind it.
  bool rayIntersect(const TavVector3D& origin, const TavVector3D& direction, TavVector3D& vertex0,
                    TavVector3D& vertex1, TavVector3D& vertex2, TavVector3D& hitPoint) const override;

  void setPlane(const TavVector3D& point, const TavVector3D& normal);
  TavVector3D& getPoint() { return m_point; }
  TavVector3D& getNormal() { return m_normal; }

private:
  TavVector3D m_point;
  TavVector3D m_normal;
};

// A sphere about the origin; its radius is the bounding radius.
class PhysicsSphere : public PhysicsAsset {
public:
  PhysicsSphere() {}
  TAV_CLASS_NAME(PhysicsSphere)
  void serialize(Serializer& serializer) override;

  int32_t getType() const override { return kPhysicsAssetSphere; }
  TavVector3D getSweptSupportPoint(const TavVector3D& direction, const TavVector3D& sweep) const override;
  // Along the zero direction (no direction at all) the top of the sphere, (0, r, 0).
  TavVector3D getSupportPoint(const TavVector3D& direction) const override;
  // The nearer root of the ray's line, even when it lies behind the origin (a ray starting
  // inside reports the point behind it).
  bool rayIntersect(const TavVector3D& origin, const TavVector3D& direction, TavVector3D& vertex0,
                    TavVector3D& vertex1, TavVector3D& vertex2, TavVector3D& hitPoint) const override;

  void setRadius(float radius);
  float getRadius() const { return m_fBoundingRadius; }
};

// A box about the origin with half extents h. Its six faces, in index order, are the planes
// x = ex, x = -ex, y = -ey, y = ey, z = -ez, z = ez, each with a normal pointing INTO the box
// (the cube-sphere test relies on this).
class PhysicsCube : public PhysicsAsset {
public:
  static constexpr int kFaceCount = 6;
  static constexpr int kCornerCount = 8;

  PhysicsCube() {}
  TAV_CLASS_NAME(PhysicsCube)
  void serialize(Serializer& serializer) override;

  int32_t getType() const override { return kPhysicsAssetCube; }
  TavVector3D getSweptSupportPoint(const TavVector3D& direction, const TavVector3D& sweep) const override;
  // Corner m = (sx ex, sy ey, sz ez), sx = -1 when bit 2 of m is set, sy by bit 1, sz by bit 0;
  // corners are tried from 0 to 7 and the first with the greatest dot product wins.
  TavVector3D getSupportPoint(const TavVector3D& direction) const override;

  void setBounds(const TavVector3D& halfExtents);
  const TavVector3D& getFacePoint(int face) const { return m_facePoints[face]; }
  const TavVector3D& getFaceNormal(int face) const { return m_faceNormals[face]; }

private:
  TavVector3D m_facePoints[kFaceCount];
  TavVector3D m_faceNormals[kFaceCount];
};
