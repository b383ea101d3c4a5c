#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/serial/SerialBuffer.h"
#include "engine/kernel/EventManager.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/physics/PhysicsShapes.h"
#include "tests/support/VectorExpect.h"

// Shared helpers of the physics tests.

namespace physics_test {

inline PhysicsSphere* makeSphere(float radius, float mass = 1.0f) {
  PhysicsSphere* s = new PhysicsSphere();
  s->setRadius(radius);
  s->setMass(mass);
  s->computeInertia();
  return s;
}

inline PhysicsCube* makeCube(const TavVector3D& half, float mass = 1.0f) {
  PhysicsCube* c = new PhysicsCube();
  c->setBounds(half);
  c->setMass(mass);
  c->computeInertia();
  return c;
}

inline PhysicsPlane* makePlane(const TavVector3D& point, const TavVector3D& normal) {
  PhysicsPlane* p = new PhysicsPlane();
  p->setPlane(point, normal);
  p->setMass(kPhysicsStaticMass);
  p->computeInertia();
  return p;
}

// A convex box as a mesh: 8 corners and 12 outward-wound triangles.
inline PhysicsMesh* makeBoxMesh(const TavVector3D& h) {
  PhysicsMesh* m = new PhysicsMesh();
  for (int i = 0; i < 8; ++i)
    m->addPoint(TavVector3D((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  const int tris[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                           {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (const auto& t : tris) m->addTriangle(t[0], t[1], t[2]);
  m->computeInertia();
  return m;
}

// A regular tetrahedron of circumradius r about the origin.
inline PhysicsMesh* makeTetrahedron(float r) {
  PhysicsMesh* m = new PhysicsMesh();
  const float k = r / 1.7320508f;
  m->addPoint(TavVector3D(k, k, k));
  m->addPoint(TavVector3D(k, -k, -k));
  m->addPoint(TavVector3D(-k, k, -k));
  m->addPoint(TavVector3D(-k, -k, k));
  m->addTriangle(0, 1, 2);
  m->addTriangle(0, 3, 1);
  m->addTriangle(0, 2, 3);
  m->addTriangle(1, 3, 2);
  m->computeInertia();
  return m;
}

// A body with a shape at a pose, its previous state equal to its current one.
inline void place(PhysicsActor& body, PhysicsAsset* shape, const TavVector3D& position,
                  const TavQuaternion& orientation = TavQuaternion()) {
  body.setShape(shape);
  body.setPosition(position);
  body.setOrientation(orientation);
  body.recalculate();
  body.getPreviousState() = body.getCurrentState();
}

inline TavQuaternion axisAngle(float degrees, const TavVector3D& axis) {
  TavQuaternion q;
  q.setAxisAngle(degrees * 0.017453292f, axis);
  return q;
}

// A world for one test: it joins the EventManager's list as it is made, and is retired from it
// (and deleted) at the end of the scope. Bodies must leave it first.
class WorldHolder {
public:
  WorldHolder() : m_world(new PhysicsManager()) {}
  ~WorldHolder() { EventManager::retireManager(m_world); }
  WorldHolder(const WorldHolder&) = delete;
  WorldHolder& operator=(const WorldHolder&) = delete;
  PhysicsManager& operator*() const { return *m_world; }
  PhysicsManager* operator->() const { return m_world; }
  PhysicsManager* get() const { return m_world; }

private:
  PhysicsManager* m_world;
};

// Writes an object through a SerialBuffer and returns the bytes written.
template <class T>
std::vector<uint8_t> writeBytes(T& object) {
  std::vector<uint8_t> buffer(1 << 16);
  SerialBuffer out(buffer.data(), buffer.size(), true);
  object.serialize(out);
  EXPECT_FALSE(out.hasFailed());
  buffer.resize(out.getOffset());
  return buffer;
}

// Reads an object from bytes; returns whether the read succeeded and consumed every byte.
template <class T>
bool readBytes(T& object, std::vector<uint8_t> bytes) {
  SerialBuffer in(bytes.data(), bytes.size(), false);
  object.serialize(in);
  return !in.hasFailed() && in.getOffset() == bytes.size();
}

}  // namespace physics_test
