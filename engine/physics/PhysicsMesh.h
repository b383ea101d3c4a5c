#pragma once
#include "engine/physics/PhysicsAsset.h"

// A convex point cloud with triangles: every three consecutive indices name one triangle's
// vertices. Its bounds only grow: adding or scaling points widens the bounding radius and the
// half extents to cover every point and never narrows them.
//
// Whole triangles of the mesh's own points are an invariant of the data paths: a mesh read from
// a stream keeps only the triangles whose three indices name points it has (the others are
// logged and dropped). Triangles added by code are the caller's responsibility; queries look at
// whole triangles only.
class PhysicsMesh : public PhysicsAsset {
public:
  PhysicsMesh() {}
  TAV_CLASS_NAME(PhysicsMesh)
  void serialize(Serializer& serializer) override;

  int32_t getType() const override { return kPhysicsAssetMesh; }
  TavVector3D getSweptSupportPoint(const TavVector3D& direction, const TavVector3D& sweep) const override;
  // The first vertex of greatest dot product; (0, 0, 0) without points.
  TavVector3D getSupportPoint(const TavVector3D& direction) const override;
  // Moller-Trumbore on every triangle; the nearest hit at or ahead of the origin wins.
  bool rayIntersect(const TavVector3D& origin, const TavVector3D& direction, TavVector3D& vertex0,
                    TavVector3D& vertex1, TavVector3D& vertex2, TavVector3D& hitPoint) const override;
  // The greatest dot product with a vertex, never below 0.
  float getMaxProjection(const TavVector3D& direction) const override;
  // The greatest absolute dot product with a vertex (0 without points).
  float getMaxAbsProjection(const TavVector3D& direction) const override;
  // The convex polygon where the transformed mesh crosses the height, in (x, z). False when
  // fewer than three distinct points are found (no edge reaches the height, or the slice only
  // touches a vertex or an edge); the points are then left empty.
  bool getCrossSection(float height, const TavMatrix3D& world, PhysicsCrossSection& section) const override;

  void addPoint(const TavVector3D& point);
  void addTriangle(int32_t i0, int32_t i1, int32_t i2);
  void scale(float s);
  void scale(const TavVector3D& s);
  // Grows the bounds by every point; returns the point count.
  uint32_t updateBounds();
  void growBounds(const TavVector3D& point);

  const TavSerializableArray<int32_t>& getIndices() const { return m_indices; }
  const TavArray<TavVector3D>& getPoints() const { return m_points; }
  uint32_t getTriangleCount() const { return m_indices.size() / 3; }

private:
  // Drops every triangle that names a missing point, and a last incomplete one.
  void keepWholeTriangles();

  TavSerializableArray<int32_t> m_indices;
  TavArray<TavVector3D> m_points;
};
