#pragma once
#include "engine/core/math/Vector3D.h"

class PhysicsActor;

// One contact reported by the collision detector. The normal points from body B towards body
// A (pushing A along it separates the pair); for an overlapping pair dot(pointB - pointA,
// normal) is the penetration, positive when the shapes overlap.
struct PhysicsCollision {
  PhysicsActor* actorA = nullptr;
  PhysicsActor* actorB = nullptr;
  TavVector3D pointA;    // on A, world
  TavVector3D pointB;    // on B, world
  TavVector3D normal;    // unit, from B towards A
  float depth = 0.0f;    // penetration as the test reports it (the cube-sphere test: negated)
  float time = 0.0f;     // seconds from the start of the step, 0 to dt
};
