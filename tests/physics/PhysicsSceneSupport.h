#pragma once
#include <cmath>
#include <memory>
#include <vector>

#include "tests/physics/PhysicsTestSupport.h"

// A small scene of bodies in one world for the simulation tests. Bodies belong to the scene and
// leave the world before it goes.
namespace physics_test {

class Scene {
public:
  Scene() {}
  ~Scene() {
    for (auto& b : m_bodies) b->setWorld(nullptr);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  PhysicsManager& world() { return *m_world; }
  PhysicsManager* worldPointer() { return m_world.get(); }

  // A moving body of the shape at a pose, added to the world.
  PhysicsActor* add(PhysicsAsset* shape, const TavVector3D& position, const TavQuaternion& orientation = TavQuaternion()) {
    m_bodies.emplace_back(new PhysicsActor());
    PhysicsActor* body = m_bodies.back().get();
    place(*body, shape, position, orientation);
    m_world->addActor(body);
    return body;
  }
  // A static body (both locks, the static mass).
  PhysicsActor* addStatic(PhysicsAsset* shape, const TavVector3D& position = TavVector3D()) {
    shape->setMass(kPhysicsStaticMass);
    shape->computeInertia();
    m_bodies.emplace_back(new PhysicsActor());
    PhysicsActor* body = m_bodies.back().get();
    body->setLocks(true, true);
    place(*body, shape, position);
    m_world->addActor(body);
    return body;
  }
  // The floor: the plane y = 0 facing up.
  PhysicsActor* addFloor() {
    return addStatic(makePlane(TavVector3D(), TavVector3D(0, 1, 0)));
  }

  // Steps of the world's step size, each a frame of its own (the bodies' collision lists hold
  // the last step's collisions, as after an update).
  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      for (auto& b : m_bodies) b->clearCollisions();
      m_world->step(m_world->getStepSize(), true);
    }
  }

  // Kinetic and potential energy (height above 0) of every moving body.
  double energy() const {
    double e = 0.0;
    for (const auto& b : m_bodies) {
      if (b->isPositionLocked()) continue;
      const double m = b->getMass();
      const TavVector3D& v = b->getVelocity();
      const TavVector3D& w = b->getAngularVelocity();
      const TavVector3D& l = b->getAngularMomentum();
      e += 0.5 * m * v.dot(v) + 0.5 * w.dot(l) + m * 9.8 * b->getPosition().y;
    }
    return e;
  }

  bool allFinite() const {
    for (const auto& b : m_bodies) {
      const PhysicsState& s = b->getCurrentState();
      const TavQuaternion& q = s.orientation;
      if (!physicsIsFinite(s.position) || !physicsIsFinite(s.velocity) || !physicsIsFinite(s.angularVelocity) ||
          !physicsIsFinite(s.momentum) || !physicsIsFinite(s.angularMomentum) || !std::isfinite(q.x) ||
          !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    }
    return true;
  }

private:
  WorldHolder m_world;
  std::vector<std::unique_ptr<PhysicsActor>> m_bodies;
};

// The angle in degrees between a body's up axis and the world's.
inline float tiltDegrees(const PhysicsActor* body) {
  const TavVector3D up = body->getOrientation().rotate(TavVector3D(0, 1, 0));
  float c = up.y;
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  return std::acos(c) * 57.29578f;
}

}  // namespace physics_test
