#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3D.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsShapes.h"
#include "tests/support/VectorExpect.h"

// Shared helpers of the scene tests.

namespace scene_test {

constexpr float kPi = 3.14159265f;

// A body with a unit sphere of the given mass at a position; not in any world.
inline PhysicsActor* makeBody(const TavVector3D& position = TavVector3D(), ActorBase* owner = nullptr,
                              float mass = 1.0f) {
  PhysicsActor* body = new PhysicsActor(owner);
  PhysicsSphere* sphere = new PhysicsSphere();
  sphere->setRadius(0.5f);
  sphere->setMass(mass);
  sphere->computeInertia();
  body->setShape(sphere);
  body->setPosition(position);
  body->recalculate();
  body->getPreviousState() = body->getCurrentState();
  return body;
}

inline TavQuaternion yaw(float radians) {
  TavQuaternion q;
  q.setAxisAngle(radians, TavVector3D(0.0f, 1.0f, 0.0f));
  return q;
}

// The angle between two rotations, measured as in the holder: between their images of +x.
inline float angleBetween(const TavQuaternion& a, const TavQuaternion& b) {
  const TavVector3D side(1.0f, 0.0f, 0.0f);
  float d = a.rotate(side).dot(b.rotate(side));
  d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
  return std::acos(d);
}

// How many times text occurs in haystack.
inline int occurrences(const std::string& haystack, const std::string& text) {
  int n = 0;
  for (size_t at = haystack.find(text); at != std::string::npos; at = haystack.find(text, at + text.size())) ++n;
  return n;
}

}  // namespace scene_test
