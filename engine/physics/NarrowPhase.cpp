// The narrow phase of the CollisionDetector: the shape-pair dispatch and its tests.
#include <cfloat>
#include <cmath>

#include "engine/core/object/Assert.h"
#include "engine/physics/CollisionDetector.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsShapes.h"

namespace {

// Iteration limits of portal refinement: discovery iterations, and refinement passes per
// discovered portal.
constexpr int kPortalDiscoveryLimit = 32;
constexpr int kPortalRefinementLimit = 32;
// A portal whose normal is this short next to its edges (sine of the angle between them
// squared) has collapsed onto a line.
constexpr float kMinPortalSineSquared = 1e-10f;
// Refinement ends when the portal advances less than this along its normal.
constexpr float kPortalTolerance = 0.0001f;

const TavVector3D kUp(0.0f, 1.0f, 0.0f);

bool isZero(const TavVector3D& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The swept bounding-sphere check: A's centre lies within rA + rB of B's sweep relative to A
// over the last step. A pair that overlaps now always passes.
bool sweptSpheresTouch(const PhysicsActor* a, const PhysicsActor* b) {
  const TavVector3D moveA = a->getCurrentState().position - a->getPreviousState().position;
  const TavVector3D moveB = b->getCurrentState().position - b->getPreviousState().position;
  const TavVector3D m = moveA - moveB;
  const float r = a->getBoundingRadius() + b->getBoundingRadius();
  const TavVector3D& pb = b->getPosition();
  return capsuleContainsPoint(a->getPosition(), pb - m, pb, r * r);
}

// A point of the Minkowski difference B - A with the two support points it came from.
struct MinkowskiPoint {
  TavVector3D m;  // b - a
  TavVector3D a;  // on A, along -u
  TavVector3D b;  // on B, along u
};

MinkowskiPoint support(const PhysicsActor* a, const PhysicsActor* b, const TavVector3D& u) {
  MinkowskiPoint p;
  p.b = b->getSupportPoint(u);
  p.a = a->getSupportPoint(-u);
  p.m = p.b - p.a;
  return p;
}

float triple(const TavVector3D& x, const TavVector3D& y, const TavVector3D& z) { return x.cross(y).dot(z); }

// How surely the ray from the interior point m0 through the origin crosses the portal
// (p1, p2, p3): the least of its three edge tests, negative when the ray passes outside.
float rayInside(const TavVector3D& p1, const TavVector3D& p2, const TavVector3D& p3, const TavVector3D& m0) {
  const float e1 = triple(p1, p3, m0);
  const float e2 = triple(p3, p2, m0);
  const float e3 = triple(p2, p1, m0);
  float least = e1 < e2 ? e1 : e2;
  return least < e3 ? least : e3;
}

}  // namespace

bool pointInSphere(const TavVector3D& point, const TavVector3D& centre, float squaredRadius) {
  return (point - centre).lengthSquared() <= squaredRadius;
}

bool pointNearSegment(const TavVector3D& point, const TavVector3D& start, const TavVector3D& end,
                      float squaredRadius) {
  const TavVector3D d = end - start;
  const float lengthSquared = d.lengthSquared();
  if (lengthSquared == 0.0f) return false;
  const float t = (point - start).dot(d) / lengthSquared;
  if (t < 0.0f || t > 1.0f) return false;
  return (point - (start + d * t)).lengthSquared() <= squaredRadius;
}

bool capsuleContainsPoint(const TavVector3D& point, const TavVector3D& start, const TavVector3D& end,
                          float squaredRadius) {
  if (pointInSphere(point, start, squaredRadius) || pointInSphere(point, end, squaredRadius)) return true;
  return start != end && pointNearSegment(point, start, end, squaredRadius);
}

bool CollisionDetector::testPair(PhysicsActor* first, PhysicsActor* second, PhysicsCollision& record, float dt) {
  const PhysicsAsset* shapeFirst = first->getShape();
  const PhysicsAsset* shapeSecond = second->getShape();
  const int32_t t1 = shapeFirst ? shapeFirst->getType() : kPhysicsAssetNone;
  const int32_t t2 = shapeSecond ? shapeSecond->getType() : kPhysicsAssetNone;
  if (t1 <= kPhysicsAssetNone || t1 > kPhysicsAssetMesh || t2 <= kPhysicsAssetNone || t2 > kPhysicsAssetMesh) {
    TAV_LOG_AT("Invalid asset type encountered in collision check");
    return false;
  }
  if (t1 == kPhysicsAssetPlane && t2 == kPhysicsAssetPlane) return false;

  record.actorA = first;
  record.actorB = second;
  if (t1 == kPhysicsAssetPlane) {
    record.actorA = second;
    record.actorB = first;
    return testPlane(second, first, record, dt);
  }
  if (t2 == kPhysicsAssetPlane) return testPlane(first, second, record, dt);
  if (t1 == kPhysicsAssetSphere && t2 == kPhysicsAssetSphere) return testSphereSphere(first, second, record, dt);
  if (t1 == kPhysicsAssetSphere && t2 == kPhysicsAssetCube) {
    record.actorA = second;
    record.actorB = first;
    return testCubeSphere(second, first, record, dt);
  }
  if (t1 == kPhysicsAssetCube && t2 == kPhysicsAssetSphere) return testCubeSphere(first, second, record, dt);
  return testConvex(first, second, record, dt);
}

bool CollisionDetector::testPlane(PhysicsActor* body, PhysicsActor* planeBody, PhysicsCollision& record, float dt) {
  PhysicsPlane* plane = static_cast<PhysicsPlane*>(planeBody->getShape());
  const TavVector3D& q = plane->getPoint();
  // The plane's own normal, made unit length; a plane without a direction touches nothing.
  const TavVector3D n = physicsNormalised(plane->getNormal(), TavVector3D());
  if (isZero(n)) return false;

  const TavVector3D e = body->getShape()->getType() == kPhysicsAssetSphere
                            ? body->getPosition() - n * body->getBoundingRadius()
                            : body->getSupportPoint(-n);
  const float g = (e - q).dot(n);
  if (g > 0.0f) return false;

  // The share of the step's movement that lies inside the plane gives the time of impact.
  const float s = (body->getCurrentState().position - body->getPreviousState().position).length();
  if (s > 0.0f) {
    float f = -g / s;
    if (f > 1.0f) f = 1.0f;
    record.time = (1.0f - f) * dt;
  } else {
    record.time = 0.0f;
  }
  record.normal = n;
  record.pointA = e;
  record.pointB = e - n * g;
  record.depth = -g;
  return true;
}

bool CollisionDetector::testSphereSphere(PhysicsActor* a, PhysicsActor* b, PhysicsCollision& record, float dt) {
  if (!sweptSpheresTouch(a, b)) return false;
  const TavVector3D n =
      physicsNormalised(a->getPreviousState().position - b->getPreviousState().position, kUp);
  record.normal = n;
  record.pointA = a->getPosition() - n * a->getBoundingRadius();
  record.pointB = b->getPosition() + n * b->getBoundingRadius();
  record.depth = (record.pointB - record.pointA).dot(n);
  record.time = dt * 0.5f;
  return true;
}

bool CollisionDetector::testCubeSphere(PhysicsActor* cubeBody, PhysicsActor* sphereBody, PhysicsCollision& record,
                                       float dt) {
  const PhysicsCube* cube = static_cast<const PhysicsCube*>(cubeBody->getShape());
  const float r = sphereBody->getBoundingRadius();
  const float reach = cube->getBoundingRadius() + r;
  const TavVector3D offset = sphereBody->getPosition() - cubeBody->getPosition();
  if (offset.lengthSquared() > reach * reach) return false;

  // The sphere's centre in the cube's frame.
  const PhysicsRotation& rotation = cubeBody->getRotation();
  const TavVector3D d = rotation.toBody(offset);

  // Wholly outside one face's plane (the normals point inwards).
  for (int i = 0; i < PhysicsCube::kFaceCount; ++i) {
    if (r < (d - cube->getFacePoint(i)).dot(-cube->getFaceNormal(i))) return false;
  }

  TavVector3D M, pointA, pointB;
  bool found = false;

  // Face regions, one axis at a time: the centre lies over the face rectangle of the axis (within
  // r outside its faces) and inside the slabs of the other two axes. The contact takes the face
  // the centre is nearest to (least inside distance). The W values, in which only the axis's
  // own faces carry the radius, decide the region only: as a choice of face they would prefer
  // a side face over the nearer face of the axis whenever the sphere is large next to the cube
  // (a ball resting on a thin slab pushed out sideways).
  for (int k = 0; k < 3 && !found; ++k) {
    const TavVector3D axis(k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f);
    bool inside = true;
    for (int i = 0; i < PhysicsCube::kFaceCount && inside; ++i) {
      const TavVector3D& n = cube->getFaceNormal(i);
      const float w = ((d - cube->getFacePoint(i)) + axis * (r * axis.dot(n))).dot(n);
      if (w < 0.0f) inside = false;
    }
    if (!inside) continue;
    int face = 0;
    float least = FLT_MAX;
    for (int i = 0; i < PhysicsCube::kFaceCount; ++i) {
      const float distance = (d - cube->getFacePoint(i)).dot(cube->getFaceNormal(i));
      if (distance < least) {
        least = distance;
        face = i;
      }
    }
    M = cube->getFaceNormal(face);
    pointB = d + M * r;
    pointA = d + M * M.dot(cube->getFacePoint(face) - d);
    found = true;
  }

  const TavVector3D& h = cube->getHalfExtents();
  const TavVector3D corners[PhysicsCube::kCornerCount] = {
      TavVector3D(-h.x, -h.y, h.z), TavVector3D(h.x, -h.y, h.z),  TavVector3D(-h.x, h.y, h.z),
      TavVector3D(h.x, h.y, h.z),   TavVector3D(-h.x, h.y, -h.z), TavVector3D(h.x, h.y, -h.z),
      TavVector3D(-h.x, -h.y, -h.z), TavVector3D(h.x, -h.y, -h.z)};

  // Edges: the nearest edge whose segment the centre projects onto, within r (the first of
  // equally near ones). A sphere large next to the cube reaches several edges; the first of
  // them in the table may be a far one, with a normal across the cube and a shallow depth.
  if (!found) {
    static const int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {1, 7}, {7, 5},
                                      {5, 3}, {7, 6}, {6, 4}, {4, 5}, {6, 0}, {2, 4}};
    int nearest = -1;
    float least = FLT_MAX;
    for (int k = 0; k < 12; ++k) {
      const TavVector3D& s = corners[kEdges[k][0]];
      const TavVector3D& e = corners[kEdges[k][1]];
      if (!pointNearSegment(d, s, e, r * r)) continue;
      const TavVector3D u = e - s;
      const float t = (d - s).dot(u) / u.lengthSquared();
      const float squared = (d - (s + u * t)).lengthSquared();
      if (squared < least) {
        least = squared;
        nearest = k;
      }
    }
    if (nearest >= 0) {
      const TavVector3D& s = corners[kEdges[nearest][0]];
      const TavVector3D& e = corners[kEdges[nearest][1]];
      const TavVector3D u = e - s;
      const TavVector3D p = (s + e) * 0.5f - d;
      M = physicsNormalised(p.cross(u).cross(u), physicsNormalised(p, kUp));
      float Q = M.dot(p);
      if (Q < 0.0f) {
        M = -M;
        Q = -Q;
      }
      pointB = d + M * r;
      pointA = d + M * Q;
      found = true;
    }
  }

  // Corners: the nearest corner inside the sphere (the first of equally near ones).
  if (!found) {
    int nearest = -1;
    float least = FLT_MAX;
    for (int k = 0; k < PhysicsCube::kCornerCount; ++k) {
      if (!pointInSphere(d, corners[k], r * r)) continue;
      const float squared = (corners[k] - d).lengthSquared();
      if (squared < least) {
        least = squared;
        nearest = k;
      }
    }
    if (nearest >= 0) {
      const TavVector3D& corner = corners[nearest];
      M = physicsNormalised(corner - d, kUp);
      pointB = d + M * r;
      pointA = d + M * M.dot(corner - d);
      found = true;
    }
  }
  if (!found) return false;

  record.time = dt * 0.5f;
  record.normal = rotation.toWorld(M);
  record.pointA = cubeBody->toWorld(pointA);
  record.pointB = cubeBody->toWorld(pointB);
  // The negative of the penetration: M points into the cube, point B is the sphere's deepest point.
  record.depth = record.normal.dot(record.pointA - record.pointB);
  return true;
}

bool CollisionDetector::testConvex(PhysicsActor* a, PhysicsActor* b, PhysicsCollision& record, float dt) {
  if (!sweptSpheresTouch(a, b)) return false;

  // The interior point: the difference of the centres.
  MinkowskiPoint p0;
  p0.a = a->getPosition();
  p0.b = b->getPosition();
  p0.m = p0.b - p0.a;
  if (isZero(p0.m)) p0.m.set(0.01f, 0.0f, 0.0f);
  const TavVector3D& m0 = p0.m;

  TavVector3D u = -m0;
  MinkowskiPoint p1 = support(a, b, u);
  if (p1.m.dot(u) <= 0.0f) return false;

  u = p1.m.cross(m0);
  if (isZero(u)) {
    // The origin lies on the line through m0 and m1.
    record.normal = physicsNormalised(p1.m - m0, kUp);
    record.pointA = p1.a;
    record.pointB = p1.b;
    record.depth = (record.pointA - record.pointB).length();
    record.time = dt * 0.5f;
    return true;
  }

  MinkowskiPoint p2 = support(a, b, u);
  if (p2.m.dot(u) <= 0.0f) return false;

  u = (p1.m - m0).cross(p2.m - m0);
  if (!(u.lengthSquared() > 0.0f)) TAV_LOG_AT("Invalid portal candidate generated");
  if (u.dot(m0) > 0.0f) {
    MinkowskiPoint t = p1;
    p1 = p2;
    p2 = t;
    u = -u;
  }

  MinkowskiPoint p3;
  for (int discovery = 0; discovery < kPortalDiscoveryLimit; ++discovery) {
    // Portal discovery: a triangle (m1, m2, m3) that the ray from m0 through the origin crosses.
    p3 = support(a, b, u);
    if (p3.m.dot(u) <= 0.0f) return false;
    if (triple(p1.m, p3.m, m0) < 0.0f) {
      p2 = p3;
      u = (p1.m - m0).cross(p3.m - m0);
      continue;
    }
    if (triple(p3.m, p2.m, m0) < 0.0f) {
      p1 = p3;
      u = (p3.m - m0).cross(p2.m - m0);
      continue;
    }

    // Portal refinement: push the portal out towards the surface of B - A along the ray.
    bool hit = false;
    for (int pass = 0; pass < kPortalRefinementLimit; ++pass) {
      // A portal shrinking onto a rounded surface (a sphere's) gets small but keeps its
      // direction; only one collapsed onto a line has none left. A contact found by then
      // stands.
      const TavVector3D edge1 = p2.m - p1.m, edge2 = p3.m - p1.m;
      u = edge1.cross(edge2);
      const float squared = u.lengthSquared();
      if (!(squared > kMinPortalSineSquared * edge1.lengthSquared() * edge2.lengthSquared()) || !(squared > 0.0f))
        return hit;
      u.normalise();

      if (!hit && u.dot(p1.m) >= 0.0f) {
        // The origin lies inside the portal's tetrahedron: the contact points from the
        // origin's barycentric weights.
        record.normal = u;
        float w0 = triple(p1.m, p2.m, p3.m);
        float w1 = triple(p3.m, p2.m, m0);
        float w2 = triple(m0, p1.m, p3.m);
        float w3 = triple(p2.m, p1.m, m0);
        float sum = w0 + w1 + w2 + w3;
        if (sum <= 0.0f) {
          w0 = 0.0f;
          w1 = triple(p2.m, p3.m, u);
          w2 = triple(p3.m, p1.m, u);
          w3 = triple(p1.m, p2.m, u);
          sum = w1 + w2 + w3;
          if (!(sum > 0.0f)) {
            // A portal with no area seen along u: its corners count alike.
            w1 = w2 = w3 = 1.0f;
            sum = 3.0f;
          }
        }
        const float inv = 1.0f / sum;
        record.pointA = (p0.a * w0 + p1.a * w1 + p2.a * w2 + p3.a * w3) * inv;
        record.pointB = (p0.b * w0 + p1.b * w1 + p2.b * w2 + p3.b * w3) * inv;
        record.depth = (record.pointA - record.pointB).length();
        record.time = dt * 0.5f;
        hit = true;
      }

      const MinkowskiPoint p4 = support(a, b, u);
      const float delta = (p4.m - p3.m).dot(u);
      const float separation = -p4.m.dot(u);
      if (delta <= kPortalTolerance || separation >= 0.0f) {
        record.normal = u;
        record.pointA += u * u.dot(p4.a - record.pointA);
        record.pointB += u * u.dot(p4.b - record.pointB);
        return hit;
      }

      // The sub-portal the ray crosses replaces the portal.
      const float e1 = triple(p4.m, p1.m, m0);
      const float e2 = triple(p4.m, p2.m, m0);
      const float e3 = triple(p4.m, p3.m, m0);
      int replace;  // which portal point m4 replaces: 1, 2 or 3
      if (e1 < 0.0f)
        replace = e2 < 0.0f ? 1 : 3;
      else
        replace = e3 < 0.0f ? 2 : 1;
      // When the ray runs through a portal vertex or edge, those signs are ties decided by
      // rounding and may pick a sub-portal the ray misses; the refinement would then leave the
      // ray and could end on a side face. Keep a sub-portal the ray crosses.
      const float inside[3] = {rayInside(p4.m, p2.m, p3.m, m0), rayInside(p1.m, p4.m, p3.m, m0),
                               rayInside(p1.m, p2.m, p4.m, m0)};
      if (inside[replace - 1] < 0.0f) {
        for (int k = 1; k <= 3; ++k)
          if (inside[k - 1] > inside[replace - 1]) replace = k;
      }
      if (replace == 1)
        p1 = p4;
      else if (replace == 2)
        p2 = p4;
      else
        p3 = p4;
    }
    // Refinement did not settle: discovery goes on with the current direction.
  }
  return false;
}
