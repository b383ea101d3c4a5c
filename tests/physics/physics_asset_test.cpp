// Collision shapes: material defaults, inertia, support points, projections, rays, sections,
// bounds and serial forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/core/containers/SmartPointer.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace physics_test;

namespace {

// Only the three inertia terms get a tolerance. The corner element must be exactly 1 and each
// off-diagonal element exactly 0, so a result that leaks even rounding noise off the diagonal
// fails.
void expectDiagonal(const TavMatrix3D& m, float xx, float yy, float zz, float tolerance = 1e-5f) {
  EXPECT_NEAR(m.m[0], xx, tolerance);
  EXPECT_NEAR(m.m[5], yy, tolerance);
  EXPECT_NEAR(m.m[10], zz, tolerance);
  EXPECT_EQ(m.m[15], 1.0f);
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14}) EXPECT_EQ(m.m[i], 0.0f) << i;
}

// The prism of a four-sided wafer (sides 4, radius 1, thickness 2): top corners 2k, bottom 2k+1.
PhysicsMesh* makeWafer4() {
  // Each pass adds the top corner at angle k and the bottom corner one step further round, so
  // point 2k+1 lies straight below point 2(k+1), not below 2k. The edge from 2k to 2k+1 is
  // therefore the diagonal of a side face: for k = 0 it runs from (0, 1, 1) to (1, -1, 0). The
  // cross-section test depends on this numbering.
  PhysicsMesh* m = new PhysicsMesh();
  const int n = 4;
  const float s = 6.2831855f / n;
  for (int k = 0; k < n; ++k) {
    // Wrapping to 0 makes the last bottom corner use sin(0) and cos(0) exactly, rather than the
    // sine of a rounded full turn.
    const int next = k == n - 1 ? 0 : k + 1;
    m->addPoint(TavVector3D(std::sin(k * s), 1.0f, std::cos(k * s)));
    m->addPoint(TavVector3D(std::sin(next * s), -1.0f, std::cos(next * s)));
  }
  for (int k = 0; k < n; ++k) {
    const int next = k == n - 1 ? 0 : k + 1;
    // In both triangles of a pass the second edge is a face diagonal and the third is vertical.
    // This one takes the top edge of face k; the one after it takes the bottom edge of the
    // following face.
    m->addTriangle(2 * next, 2 * k, 2 * k + 1);
    m->addTriangle(2 * k + 1, 2 * next + 1, 2 * next);
  }
  // The caps are fans from point 0 (top) and point 1 (bottom). For n = 4 the top gives (0, 2, 4)
  // and (0, 4, 6), the bottom (1, 5, 3) and (1, 7, 5); the swapped order turns the bottom cap the
  // other way round.
  for (int j = 1; j <= n - 2; ++j) {
    m->addTriangle(0, 2 * j, 2 * (j + 1));
    m->addTriangle(1, 2 * (j + 1) + 1, 2 * j + 1);
  }
  return m;
}

// A square pyramid: base corners at y = 0, apex (0, 1, 0); every triangle's second edge rises
// to the apex.
PhysicsMesh* makePyramid() {
  PhysicsMesh* m = new PhysicsMesh();
  m->addPoint(TavVector3D(1, 0, 1));
  m->addPoint(TavVector3D(1, 0, -1));
  m->addPoint(TavVector3D(-1, 0, -1));
  m->addPoint(TavVector3D(-1, 0, 1));
  m->addPoint(TavVector3D(0, 1, 0));
  // The order matters: base edge first, then (i + 1) % 4 up to the apex. The modulo closes the
  // ring, so the last triangle is (3, 0, 4).
  for (int i = 0; i < 4; ++i) m->addTriangle(i, (i + 1) % 4, 4);
  return m;
}

}  // namespace

// These defaults are the baseline for other tests: a shape read from a stream or built without a
// mass is expected to have mass 1.
TEST(PhysicsAsset, NewShapeHasTheMaterialDefaults) {
  PhysicsAsset a;
  EXPECT_EQ(a.getMass(), 1.0f);
  EXPECT_EQ(a.getBoundingRadius(), 0.0f);
  EXPECT_EQ(a.getDrag(), 1.0f);
  EXPECT_EQ(a.getStaticFriction(), 0.5f);
  EXPECT_EQ(a.getDynamicFriction(), 0.2f);
  EXPECT_EQ(a.getRollingFriction(), 0.1f);
  EXPECT_EQ(a.getRestitution(), 0.5f);
  // A default matrix is the identity, so a shape whose inertia was never computed reports identity
  // for both matrices, not zero.
  EXPECT_EQ(a.getInertia(), TavMatrix3D());
  EXPECT_EQ(a.getInverseInertia(), TavMatrix3D());
  EXPECT_EQ(a.getType(), kPhysicsAssetNone);
  EXPECT_EQ(a.getClassID(), hashString("PhysicsAsset"));
  EXPECT_STREQ(a.getClassName(), "PhysicsAsset");
  PhysicsPlane p;
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), p.getNormal(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(), p.getPoint(), 0.0f);
}

// The type numbers are written out instead of taken from the enumeration, so renumbering the kinds
// fails here. The class ID must be the hash of the very name that getClassName returns.
TEST(PhysicsAsset, KindsReportTheirTypesAndClasses) {
  struct Row {
    PhysicsAsset* shape;
    int32_t type;
    const char* name;
  } rows[] = {{new PhysicsPlane(), 1, "PhysicsPlane"},
              {new PhysicsSphere(), 2, "PhysicsSphere"},
              {new PhysicsCube(), 3, "PhysicsCube"},
              {new PhysicsMesh(), 4, "PhysicsMesh"}};
  for (const Row& row : rows) {
    SmartPointer hold(row.shape);
    EXPECT_EQ(row.shape->getType(), row.type);
    EXPECT_STREQ(row.shape->getClassName(), row.name);
    EXPECT_EQ(row.shape->getClassID(), hashString(row.name));
  }
}

// Inertia comes from whichever bounding volume is smaller, sphere or box. A sphere of radius 2 and
// mass 3 gives 2/5 x 3 x 4 = 4.8.
TEST(PhysicsAsset, InertiaTakesTheSmallerVolume) {
  SmartPointer sphere(makeSphere(2.0f, 3.0f));
  const PhysicsAsset* s = sphere.getAs<PhysicsAsset>();
  expectDiagonal(s->getInertia(), 4.8f, 4.8f, 4.8f);
  expectDiagonal(s->getInverseInertia(), 1.0f / 4.8f, 1.0f / 4.8f, 1.0f / 4.8f);

  SmartPointer cube(makeCube(TavVector3D(1, 2, 3)));
  const PhysicsAsset* c = cube.getAs<PhysicsAsset>();
  // The box volume is 2 x 4 x 6 = 48, well below that of the sphere of radius sqrt(14) around it,
  // so the box formula applies. With half extents h and mass 1, Ixx = (hy² + hz²) / 3 = (4 + 9) /
  // 3, Iyy = (1 + 9) / 3 and Izz = (1 + 4) / 3.
  EXPECT_NEAR(c->getVolume(), 48.0f, 1e-4f);
  expectDiagonal(c->getInertia(), 13.0f / 3.0f, 10.0f / 3.0f, 5.0f / 3.0f);
  expectDiagonal(c->getInverseInertia(), 3.0f / 13.0f, 3.0f / 10.0f, 3.0f / 5.0f);

  // A static shape keeps an identity inverse inertia.
  SmartPointer pinned(makeCube(TavVector3D(1, 2, 3), kPhysicsStaticMass));
  EXPECT_EQ(pinned.getAs<PhysicsAsset>()->getInverseInertia(), TavMatrix3D());

  // A mesh whose bounding sphere is smaller than its box (an octahedron: sphere volume 4.19,
  // box 8) counts as a sphere; a box mesh as a box.
  PhysicsMesh* octahedron = new PhysicsMesh();
  SmartPointer holdOctahedron(octahedron);
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f})
      octahedron->addPoint(TavVector3D(axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f));
  }
  octahedron->setMass(2.0f);
  octahedron->computeInertia();
  // As a sphere: 2/5 x 2 x 1² = 0.8. The box formula would give 2 x (1 + 1) / 3 = 1.33, so the
  // value shows which branch was taken.
  expectDiagonal(octahedron->getInertia(), 0.8f, 0.8f, 0.8f);
  SmartPointer boxMesh(makeBoxMesh(TavVector3D(1, 2, 3)));
  expectDiagonal(boxMesh.getAs<PhysicsAsset>()->getInertia(), 13.0f / 3.0f, 10.0f / 3.0f, 5.0f / 3.0f);
}

// An axis with zero inertia gets an inverse of zero, which means no angular response about that
// axis, while the other axes are inverted as usual.
TEST(PhysicsAsset, ShapeWithoutExtentGetsNoInfiniteInverseInertia) {
  // A rod along x (no extent in y and z, so Ixx = 0) and an empty mesh: the missing inertia is
  // not inverted to infinity.
  PhysicsMesh* rod = new PhysicsMesh();
  SmartPointer hold(rod);
  rod->addPoint(TavVector3D(1, 0, 0));
  rod->addPoint(TavVector3D(-1, 0, 0));
  rod->computeInertia();
  // The rod's box has no volume, so it wins over the sphere. Its half extents are (1, 0, 0): Iyy =
  // Izz = 1/3, whose inverse is 3.
  expectDiagonal(rod->getInverseInertia(), 0.0f, 3.0f, 3.0f);
  PhysicsMesh empty;
  empty.computeInertia();
  expectDiagonal(empty.getInverseInertia(), 0.0f, 0.0f, 0.0f);
}

// Setting the inertia must refresh the stored inverse at once, with no call to computeInertia. The
// corner element of the inverse stays 1, as expectDiagonal checks.
TEST(PhysicsAsset, SetInertiaStoresTheCompleteInverse) {
  PhysicsAsset a;
  TavMatrix3D m;
  m.m[0] = 2.0f;
  m.m[5] = 4.0f;
  m.m[10] = 8.0f;
  a.setInertia(m);
  expectDiagonal(a.getInverseInertia(), 0.5f, 0.25f, 0.125f);
}

// The corner number works as three sign bits: 1 flips z, 2 flips y and 4 flips x, with corner 0 at
// (+, +, +). The first corner with the largest projection wins, so a later corner must be strictly
// better to replace it. The tolerance of 0 holds the result to an exact corner.
TEST(PhysicsAsset, CubeSupportPointsFollowTheCornerOrder) {
  PhysicsCube cube;
  cube.setBounds(TavVector3D(1, 2, 3));
  struct Row {
    TavVector3D direction, expected;
  } rows[] = {
      {TavVector3D(1, 1, 1), TavVector3D(1, 2, 3)},
      {TavVector3D(0, 0, 0), TavVector3D(1, 2, 3)},       // every corner ties: corner 0
      {TavVector3D(1, 0, 0), TavVector3D(1, 2, 3)},       // four tie: the first, corner 0
      {TavVector3D(0, -1, 0), TavVector3D(1, -2, 3)},     // corners 2, 3, 6, 7 tie: corner 2
      {TavVector3D(0, 0, -1), TavVector3D(1, 2, -3)},     // corners 1, 3, 5, 7 tie: corner 1
      {TavVector3D(-1, 0, 0), TavVector3D(-1, 2, 3)},     // corners 4 to 7 tie: corner 4
      {TavVector3D(-1, -1, -1), TavVector3D(-1, -2, -3)},
      {TavVector3D(0.1f, -5, 0.2f), TavVector3D(1, -2, 3)},
  };
  for (const Row& row : rows) EXPECT_VEC3_NEAR(row.expected, cube.getSupportPoint(row.direction), 0.0f);
  EXPECT_NEAR(cube.getBoundingRadius(), std::sqrt(14.0f), 1e-6f);
}

// The face order is +x, -x, -y, +y, -z, +z: the x pair starts with the positive side, the other
// two with the negative. Points and normals share the index, so both tables have to change
// together.
TEST(PhysicsAsset, CubeFaceNormalsPointInwards) {
  PhysicsCube cube;
  cube.setBounds(TavVector3D(1, 2, 3));
  const TavVector3D points[6] = {{1, 0, 0}, {-1, 0, 0}, {0, -2, 0}, {0, 2, 0}, {0, 0, -3}, {0, 0, 3}};
  const TavVector3D normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_VEC3_NEAR(points[i], cube.getFacePoint(i), 0.0f);
    EXPECT_VEC3_NEAR(normals[i], cube.getFaceNormal(i), 0.0f);
    // Inwards: the centre lies on the normal's side of the face.
    EXPECT_GT((TavVector3D() - cube.getFacePoint(i)).dot(cube.getFaceNormal(i)), 0.0f);
  }
}

TEST(PhysicsAsset, SphereAndMeshSupportPoints) {
  PhysicsSphere sphere;
  sphere.setRadius(2.0f);
  // The direction need not be unit length: (3, 4, 0) is normalised to (0.6, 0.8, 0) and then
  // scaled by the radius 2.
  EXPECT_VEC3_NEAR(TavVector3D(1.2f, 1.6f, 0), sphere.getSupportPoint(TavVector3D(3, 4, 0)), 1e-6f);
  // The zero direction has no answer of its own: the top of the sphere, never non-finite.
  EXPECT_VEC3_NEAR(TavVector3D(0, 2, 0), sphere.getSupportPoint(TavVector3D()), 0.0f);

  // With no points there is nothing to choose from, so the support is the zero vector and both
  // projections are 0.
  PhysicsMesh empty;
  EXPECT_VEC3_NEAR(TavVector3D(), empty.getSupportPoint(TavVector3D(1, 0, 0)), 0.0f);
  EXPECT_EQ(empty.getMaxProjection(TavVector3D(1, 0, 0)), 0.0f);
  EXPECT_EQ(empty.getMaxAbsProjection(TavVector3D(1, 0, 0)), 0.0f);

  PhysicsMesh mesh;
  mesh.addPoint(TavVector3D(1, 0, 0));
  mesh.addPoint(TavVector3D(1, 5, 0));   // ties with the first along x: the first wins
  mesh.addPoint(TavVector3D(-3, 0, 0));
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, 0), mesh.getSupportPoint(TavVector3D(1, 0, 0)), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(-3, 0, 0), mesh.getSupportPoint(TavVector3D(-1, 0, 0)), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 5, 0), mesh.getSupportPoint(TavVector3D(0, 1, 0)), 0.0f);

  // The base shape and the plane have no support points and answer with the zero vector whatever
  // the direction. The plane ignores a sweep too, even one that points along the direction.
  PhysicsAsset base;
  PhysicsPlane plane;
  plane.setPlane(TavVector3D(0, 1, 0), TavVector3D(0, 1, 0));
  EXPECT_VEC3_NEAR(TavVector3D(), base.getSupportPoint(TavVector3D(1, 1, 1)), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(), plane.getSupportPoint(TavVector3D(1, 1, 1)), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(), plane.getSweptSupportPoint(TavVector3D(1, 1, 1), TavVector3D(1, 0, 0)), 0.0f);
}

// The sweep is added whole or not at all: whole when its dot product with the direction is
// positive, otherwise nothing. For the mesh row the direction (1, 1, 0) meets the sweep at an
// angle, yet the point still moves by the full 0.5 in x.
TEST(PhysicsAsset, SweptSupportAddsTheSweepAlongTheDirection) {
  PhysicsCube cube;
  cube.setBounds(TavVector3D(1, 1, 1));
  PhysicsSphere sphere;
  sphere.setRadius(1.0f);
  PhysicsMesh mesh;
  mesh.addPoint(TavVector3D(1, 0, 0));
  const TavVector3D sweep(0.5f, 0, 0);
  struct Row {
    const PhysicsAsset* shape;
    TavVector3D direction, expected;
  } rows[] = {
      {&cube, TavVector3D(1, 0, 0), TavVector3D(1.5f, 1, 1)},
      {&cube, TavVector3D(-1, 0, 0), TavVector3D(-1, 1, 1)},
      {&cube, TavVector3D(0, 1, 0), TavVector3D(1, 1, 1)},   // perpendicular: no sweep
      {&sphere, TavVector3D(1, 0, 0), TavVector3D(1.5f, 0, 0)},
      {&sphere, TavVector3D(0, 0, -1), TavVector3D(0, 0, -1)},
      {&mesh, TavVector3D(1, 1, 0), TavVector3D(1.5f, 0, 0)},
  };
  for (const Row& row : rows)
    EXPECT_VEC3_NEAR(row.expected, row.shape->getSweptSupportPoint(row.direction, sweep), 1e-6f);
}

// The maximum starts at 0, not at the first point's value. Along +x the two points project to -1
// and -3, so the signed result stays 0 while the absolute one is 3.
TEST(PhysicsAsset, MeshProjectionsNeverBelowZero) {
  PhysicsMesh mesh;
  mesh.addPoint(TavVector3D(-1, 0, 0));
  mesh.addPoint(TavVector3D(-3, 0, 0));
  EXPECT_EQ(mesh.getMaxProjection(TavVector3D(1, 0, 0)), 0.0f);
  EXPECT_EQ(mesh.getMaxAbsProjection(TavVector3D(1, 0, 0)), 3.0f);
  EXPECT_EQ(mesh.getMaxProjection(TavVector3D(-1, 0, 0)), 3.0f);
  // A sphere's projection is its radius for these unit directions, with no points to visit.
  PhysicsSphere sphere;
  sphere.setRadius(2.5f);
  EXPECT_EQ(sphere.getMaxProjection(TavVector3D(1, 0, 0)), 2.5f);
  EXPECT_EQ(sphere.getMaxAbsProjection(TavVector3D(0, -1, 0)), 2.5f);
}

// The hit is at t = (1 - 5) / -2 = 2 for the first ray and at t = -4 for the second. A ray that is
// only nearly parallel, with a slope of 0.000001, counts as parallel, although exact arithmetic
// would place a hit millions of units away.
TEST(PhysicsAsset, PlaneRayHitsAheadAndBehind) {
  PhysicsPlane plane;
  plane.setPlane(TavVector3D(0, 1, 0), TavVector3D(0, 1, 0));
  TavVector3D c0, c1, c2, hit;
  ASSERT_TRUE(plane.rayIntersect(TavVector3D(2, 5, 3), TavVector3D(0, -2, 0), c0, c1, c2, hit));
  EXPECT_VEC3_NEAR(TavVector3D(2, 1, 3), hit, 1e-6f);
  // Pointing away from the plane still hits it behind the origin (any sign of t).
  ASSERT_TRUE(plane.rayIntersect(TavVector3D(2, 5, 3), TavVector3D(0, 1, 0), c0, c1, c2, hit));
  EXPECT_VEC3_NEAR(TavVector3D(2, 1, 3), hit, 1e-6f);
  // The small triangle lies in the plane, 0.001 around the hit, with three distinct corners.
  for (const TavVector3D& c : {c0, c1, c2}) {
    EXPECT_NEAR(c.y, 1.0f, 1e-6f);
    EXPECT_NEAR((c - hit).length(), 0.001f, 1e-5f);
  }
  // Equal distances from the hit would also hold if corners coincided, so this checks that two of
  // them are really apart.
  EXPECT_GT((c1 - c2).length(), 0.001f);
  // Parallel: no hit.
  EXPECT_FALSE(plane.rayIntersect(TavVector3D(0, 5, 0), TavVector3D(1, 0.000001f, 0), c0, c1, c2, hit));
}

// The smaller root is taken whatever its sign. From z = -5 the roots are 4 and 6, giving z = -1;
// from the centre they are -1 and 1, again giving z = -1. A caller that wants only hits ahead of
// the origin has to check that itself.
TEST(PhysicsAsset, SphereRayTakesTheNearerRootEvenBehind) {
  PhysicsSphere sphere;
  sphere.setRadius(1.0f);
  TavVector3D c0, c1, c2, hit;
  ASSERT_TRUE(sphere.rayIntersect(TavVector3D(0, 0, -5), TavVector3D(0, 0, 1), c0, c1, c2, hit));
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, -1), hit, 1e-6f);
  // From inside: the root behind the origin.
  ASSERT_TRUE(sphere.rayIntersect(TavVector3D(0, 0, 0), TavVector3D(0, 0, 1), c0, c1, c2, hit));
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, -1), hit, 1e-6f);
  // A direction that is not unit length gives the same point.
  ASSERT_TRUE(sphere.rayIntersect(TavVector3D(0, 0, -5), TavVector3D(0, 0, 7), c0, c1, c2, hit));
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, -1), hit, 1e-6f);
  for (const TavVector3D& c : {c0, c1, c2}) EXPECT_TRUE(physicsIsFinite(c));
  // The ray passes at distance 2 from the centre of a sphere of radius 1, so the quadratic has no
  // real root.
  EXPECT_FALSE(sphere.rayIntersect(TavVector3D(0, 2, -5), TavVector3D(0, 0, 1), c0, c1, c2, hit));
  // No direction: no hit (and no division by zero).
  EXPECT_FALSE(sphere.rayIntersect(TavVector3D(0, 0, 0), TavVector3D(), c0, c1, c2, hit));
}

// The accepted region is u > 0, v >= 0 and u + v <= 1, so one edge is open and the others closed.
// With a at the origin and unit legs, u and v are simply the x and y of the ray.
TEST(PhysicsAsset, MeshRayEdgesAndNearestTriangle) {
  PhysicsMesh mesh;
  mesh.addPoint(TavVector3D(0, 0, 0));  // a
  mesh.addPoint(TavVector3D(1, 0, 0));  // b: weight u
  mesh.addPoint(TavVector3D(0, 1, 0));  // c: weight v
  mesh.addTriangle(0, 1, 2);
  TavVector3D c0, c1, c2, hit;
  struct Row {
    float x, y;
    bool hits;
  } rows[] = {
      {0.25f, 0.25f, true},
      {0.0f, 0.5f, false},   // u = 0: on the edge a-c, a miss
      {0.5f, 0.0f, true},    // v = 0: on the edge a-b, a hit
      {0.5f, 0.5f, true},    // u + v = 1
      {0.75f, 0.5f, false},
      {-0.1f, 0.2f, false},
  };
  // The ray starts at z = -1 and meets the triangle's plane at t = 1, so a hit has z = 0 and keeps
  // the row's x and y.
  for (const Row& row : rows) {
    const bool got = mesh.rayIntersect(TavVector3D(row.x, row.y, -1), TavVector3D(0, 0, 1), c0, c1, c2, hit);
    EXPECT_EQ(got, row.hits) << row.x << ", " << row.y;
    if (got) EXPECT_VEC3_NEAR(TavVector3D(row.x, row.y, 0), hit, 1e-6f);
  }
  // Behind the origin: the mesh test rejects t < 0.
  EXPECT_FALSE(mesh.rayIntersect(TavVector3D(0.2f, 0.2f, 1), TavVector3D(0, 0, 1), c0, c1, c2, hit));

  // Two parallel triangles: the nearer one wins, whichever comes first.
  mesh.addPoint(TavVector3D(0, 0, -0.5f));
  // The added triangle is met at t = 0.5 and the first one at t = 1, so the later triangle has to
  // replace a hit already found.
  mesh.addPoint(TavVector3D(1, 0, -0.5f));
  mesh.addPoint(TavVector3D(0, 1, -0.5f));
  mesh.addTriangle(3, 4, 5);
  ASSERT_TRUE(mesh.rayIntersect(TavVector3D(0.2f, 0.2f, -1), TavVector3D(0, 0, 1), c0, c1, c2, hit));
  EXPECT_NEAR(hit.z, -0.5f, 1e-6f);
  // The corners returned are those of the winning triangle in index order (3, 4, 5), not leftovers
  // from the farther one.
  EXPECT_VEC3_NEAR(TavVector3D(0, 0, -0.5f), c0, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 0, -0.5f), c1, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, -0.5f), c2, 0.0f);

  // A degenerate triangle is never hit; nor is a cube or the base.
  PhysicsMesh line;
  // The three points are collinear, so the triangle has no area. The ray does pass through the
  // segment, so the miss comes from the degenerate shape and not from the aim.
  line.addPoint(TavVector3D(0, 0, 0));
  line.addPoint(TavVector3D(1, 0, 0));
  line.addPoint(TavVector3D(2, 0, 0));
  line.addTriangle(0, 1, 2);
  EXPECT_FALSE(line.rayIntersect(TavVector3D(0.5f, 0, -1), TavVector3D(0, 0, 1), c0, c1, c2, hit));
  PhysicsCube cube;
  cube.setBounds(TavVector3D(1, 1, 1));
  // This ray runs straight through the cube's centre, yet a cube still reports no hit.
  EXPECT_FALSE(cube.rayIntersect(TavVector3D(0, 0, -5), TavVector3D(0, 0, 1), c0, c1, c2, hit));
}

// The height is given in world space: the translation moves the prism to y from 4 to 6, so 5 cuts
// it in the middle. The 2D points carry world x and z.
TEST(PhysicsAsset, CrossSectionOfAPrism) {
  SmartPointer hold(makeWafer4());
  const PhysicsMesh* wafer = hold.getAs<PhysicsMesh>();
  PhysicsCrossSection section;
  TavMatrix3D world;
  world.setTranslation(TavVector3D(0, 5, 0));
  ASSERT_TRUE(wafer->getCrossSection(5.0f, world, section));
  ASSERT_EQ(section.points.size(), 4u);
  // Each side face's rising diagonal crosses the middle height at its midpoint; sorted by
  // pseudo-angle from (0, 1) clockwise through (1, 0).
  const TavVector2D expected[4] = {{0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};
  // For k = 0 the diagonal from (0, 1, 1) to (1, -1, 0) has its midpoint at x = 0.5, z = 0.5, the
  // first expected point. The vertical edges would cross at places such as (1, 0), and none of
  // those may appear. Two triangles share each diagonal, but it must give one point only.
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(section.points[i].x, expected[i].x, 1e-5f) << i;
    EXPECT_NEAR(section.points[i].y, expected[i].y, 1e-5f) << i;
  }
  EXPECT_NEAR(section.centre.x, 0.0f, 1e-5f);
  EXPECT_NEAR(section.centre.y, 0.0f, 1e-5f);
  // The radius is the distance from the centre to a corner: sqrt(0.25 + 0.25).
  EXPECT_NEAR(section.radius, std::sqrt(0.5f), 1e-5f);

  // A height no edge reaches: false, points empty.
  EXPECT_FALSE(wafer->getCrossSection(7.0f, world, section));
  // The same section object held four points from the call before, so a failed call must empty it
  // and not just return false.
  EXPECT_EQ(section.points.size(), 0u);
}

// An edge end that lies exactly at the height still counts: cutting at y = 0, where the rising
// edges only start, yields a section. At the apex the edges are reached too, but their single
// common point leaves no polygon.
TEST(PhysicsAsset, CrossSectionThroughAVertexIsNoPolygon) {
  SmartPointer hold(makePyramid());
  const PhysicsMesh* pyramid = hold.getAs<PhysicsMesh>();
  PhysicsCrossSection section;
  const TavMatrix3D world;
  // Halfway up, each rising edge is halfway to the axis, so the corners are at (±0.5, ±0.5).
  ASSERT_TRUE(pyramid->getCrossSection(0.5f, world, section));
  EXPECT_EQ(section.points.size(), 4u);
  EXPECT_NEAR(section.radius, std::sqrt(0.5f), 1e-5f);
  // At the apex every edge gives the same point: a plain false, no halt.
  EXPECT_FALSE(pyramid->getCrossSection(1.0f, world, section));
  EXPECT_EQ(section.points.size(), 0u);
  // The base and shapes without sections.
  EXPECT_TRUE(pyramid->getCrossSection(0.0f, world, section));
  PhysicsSphere sphere;
  sphere.setRadius(1.0f);
  EXPECT_FALSE(sphere.getCrossSection(0.0f, world, section));
}

// Adding points widens the bounds straight away. The radius is the largest distance from the
// origin, here that of (0, 3, -4), and the half extents are the largest absolute coordinate per
// axis, which may come from different points.
TEST(PhysicsAsset, MeshBoundsOnlyGrow) {
  PhysicsMesh mesh;
  mesh.addPoint(TavVector3D(2, -1, 0));
  mesh.addPoint(TavVector3D(0, 3, -4));
  EXPECT_NEAR(mesh.getBoundingRadius(), 5.0f, 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(2, 3, 4), mesh.getHalfExtents(), 0.0f);
  // Halving the points leaves radius and half extents as they were, so after shrinking the bounds
  // are conservative: they still enclose the mesh but no longer fit it tightly.
  mesh.scale(0.5f);
  EXPECT_NEAR(mesh.getBoundingRadius(), 5.0f, 1e-6f);
  EXPECT_VEC3_NEAR(TavVector3D(2, 3, 4), mesh.getHalfExtents(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(1, -0.5f, 0), mesh.getPoints()[0], 0.0f);
  mesh.scale(TavVector3D(4, 1, 1));  // points (4, -0.5, 0) and (0, 1.5, -2)
  // Only x grows, from 2 to 4. The points now reach 1.5 in y and 2 in z, but the older 3 and 4
  // remain. The farthest point is about 4.03 from the origin, so the radius stays 5.
  EXPECT_VEC3_NEAR(TavVector3D(4, 3, 4), mesh.getHalfExtents(), 0.0f);
  EXPECT_NEAR(mesh.getBoundingRadius(), 5.0f, 1e-6f);
  EXPECT_EQ(mesh.updateBounds(), 2u);
  PhysicsSphere sphere;
  sphere.setRadius(1.5f);
  EXPECT_VEC3_NEAR(TavVector3D(1.5f, 1.5f, 1.5f), sphere.getHalfExtents(), 0.0f);
  PhysicsPlane plane;
  plane.setPlane(TavVector3D(), TavVector3D(0, 1, 0));
  // A plane has no edge, yet its radius is a finite float and not infinity.
  EXPECT_EQ(plane.getBoundingRadius(), 1.7014117e38f);
}

// The values are exact in binary floating point, so a round trip can be compared without
// tolerance. Each material value also differs from its default and from the others, so a field
// that is skipped or read out of order shows up.
TEST(PhysicsAsset, SerialRoundTrips) {
  PhysicsPlane plane;
  plane.setPlane(TavVector3D(1.5f, -2, 0.25f), TavVector3D(0, 0.5f, -0.75f));
  plane.setMass(2.5f);
  plane.setDrag(0.75f);
  plane.setStaticFriction(0.125f);
  plane.setDynamicFriction(0.375f);
  plane.setRollingFriction(0.0625f);
  plane.setRestitution(0.875f);
  PhysicsPlane planeBack;
  ASSERT_TRUE(readBytes(planeBack, writeBytes(plane)));
  EXPECT_VEC3_NEAR(plane.getPoint(), planeBack.getPoint(), 0.0f);
  EXPECT_VEC3_NEAR(plane.getNormal(), planeBack.getNormal(), 0.0f);
  EXPECT_EQ(planeBack.getMass(), 2.5f);
  EXPECT_EQ(planeBack.getDrag(), 0.75f);
  EXPECT_EQ(planeBack.getStaticFriction(), 0.125f);
  EXPECT_EQ(planeBack.getDynamicFriction(), 0.375f);
  EXPECT_EQ(planeBack.getRollingFriction(), 0.0625f);
  EXPECT_EQ(planeBack.getRestitution(), 0.875f);

  // The sphere's radius is not in the stream; reading recomputes the inertia from what it has.
  PhysicsSphere sphere;
  sphere.setRadius(2.0f);
  sphere.setMass(3.0f);
  std::vector<uint8_t> sphereBytes = writeBytes(sphere);
  // Six floats are the six material values: mass, drag, three frictions and restitution. That
  // leaves no room for a radius.
  EXPECT_EQ(sphereBytes.size(), 6u * 4u);
  PhysicsSphere sphereBack;
  // The radius has to be set before reading, because the read computes the inertia from it: 2/5 x
  // 3 x 4 = 4.8.
  sphereBack.setRadius(2.0f);
  ASSERT_TRUE(readBytes(sphereBack, sphereBytes));
  expectDiagonal(sphereBack.getInertia(), 4.8f, 4.8f, 4.8f);

  PhysicsMesh mesh;
  mesh.addPoint(TavVector3D(1, 2, 3));
  mesh.addPoint(TavVector3D(-1, 0.5f, 0));
  mesh.addPoint(TavVector3D(0, -4, 0.25f));
  mesh.addTriangle(0, 1, 2);
  mesh.setMass(7.0f);
  PhysicsMesh meshBack;
  ASSERT_TRUE(readBytes(meshBack, writeBytes(mesh)));
  ASSERT_EQ(meshBack.getPoints().size(), 3u);
  ASSERT_EQ(meshBack.getIndices().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_VEC3_NEAR(mesh.getPoints()[i], meshBack.getPoints()[i], 0.0f);
  EXPECT_EQ(meshBack.getBoundingRadius(), mesh.getBoundingRadius());
  EXPECT_VEC3_NEAR(mesh.getHalfExtents(), meshBack.getHalfExtents(), 0.0f);
  EXPECT_EQ(meshBack.getMass(), 7.0f);
  // The original has not had its inertia computed explicitly, so the lambda does that first. The
  // mesh that was read must already have the same matrix without such a call.
  EXPECT_EQ(meshBack.getInertia(), [&] { mesh.computeInertia(); return mesh.getInertia(); }());
}

// Neither addTriangle nor writing rejects a bad index, which is how the test gets one into the
// stream; the check belongs to reading. Indices must be at least 0 and below the point count, here
// 4.
TEST(PhysicsAsset, MeshReadKeepsOnlyWholeTrianglesOfItsOwnPoints) {
  PhysicsMesh mesh;
  for (int i = 0; i < 4; ++i) mesh.addPoint(TavVector3D(static_cast<float>(i), 1, 0));
  mesh.addTriangle(0, 1, 2);
  mesh.addTriangle(0, 9, 2);   // names a missing point
  mesh.addTriangle(3, 2, 1);
  mesh.addTriangle(-1, 0, 1);  // negative
  std::vector<uint8_t> bytes = writeBytes(mesh);
  // The capture has to exist before the read, since the message is logged during it.
  LogCapture log;
  PhysicsMesh back;
  ASSERT_TRUE(readBytes(back, bytes));
  // Bad triangles are removed as a whole, leaving 0, 1, 2, 3, 2, 1. Dropping only the bad index
  // would shift all later indices and form wrong triangles, so the fourth index must be 3.
  ASSERT_EQ(back.getIndices().size(), 6u);
  EXPECT_EQ(back.getIndices()[3], 3);
  EXPECT_TRUE(log.contains("name missing points"));

  // A stream whose point count exceeds the bytes left fails without allocating it.
  std::vector<uint8_t> huge = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  // The failed read must also leave the mesh without points, not with a partly filled array.
  PhysicsMesh none;
  EXPECT_FALSE(readBytes(none, huge));
  EXPECT_EQ(none.getPoints().size(), 0u);
}

// A mass of 0 can be set and written, but reading refuses it: the read still succeeds, logs a
// message and leaves the target's own mass in place, here the default 1.
TEST(PhysicsAsset, ReadingANonPositiveMassKeepsTheOldOne) {
  PhysicsCube cube;
  cube.setBounds(TavVector3D(1, 1, 1));
  cube.setMass(0.0f);
  std::vector<uint8_t> bytes = writeBytes(cube);
  LogCapture log;
  PhysicsCube back;
  back.setBounds(TavVector3D(1, 1, 1));
  ASSERT_TRUE(readBytes(back, bytes));
  EXPECT_EQ(back.getMass(), 1.0f);
  EXPECT_TRUE(log.contains("read with mass 0"));
  // Only finiteness is checked: the inverse must be usable for the mass that was kept, with no
  // division by the 0 in the stream.
  for (int i : {0, 5, 10}) EXPECT_TRUE(std::isfinite(back.getInverseInertia().m[i]));
}
