/*
 * Derives a body's velocities from its momenta and converts points between body and world frames.
 * recalculate makes the orientation unit length first, because the rotation matrix is built from
 * it, and must run again after a change of momentum, orientation, mass or locks.
 */
#include "engine/physics/PhysicsState.h"

#include <cmath>

#include "engine/core/serial/Serializer.h"

namespace {

TavQuaternion safeNormalised(const TavQuaternion& q) {
  const float n = std::sqrt(q.dot(q));
  // Written as a negated test so that a NaN length also ends here.
  if (!(n > 1e-20f) || !std::isfinite(n)) return TavQuaternion();
  return q / n;
}

}  // namespace

void PhysicsState::recalculate(float mass, const TavMatrix3D& inverseInertiaBody, bool lockPosition,
                               bool lockOrientation) {
  normaliseOrientation();
  if (lockPosition || !(mass > 0.0f))
    velocity.clear();
  else
    velocity = momentum / mass;
  if (lockOrientation) {
    for (float& e : inverseInertiaWorld.m) e = 0.0f;
    inverseInertiaWorld.m[15] = 1.0f;
    angularVelocity.clear();
    return;
  }
  TavMatrix3D r = orientation.toMatrix();
  TavMatrix3D rt = r;
  rt.transpose();
  // Read from the right: the transpose turns a world vector into the body frame, the body inertia
  // acts there, and r turns the result back.
  inverseInertiaWorld = r.multiply3x3(inverseInertiaBody.multiply3x3(rt));
  angularVelocity = inverseInertiaWorld.transformVector(angularMomentum);
}

void PhysicsState::normaliseOrientation() { orientation = safeNormalised(orientation); }

TavVector3D PhysicsState::toLocal(const TavVector3D& p) const { return orientation.inverse().rotate(p - position); }

TavVector3D PhysicsState::toWorld(const TavVector3D& p) const { return position + orientation.rotate(p); }

// The order is the stored layout: 3 + 4 + 3 + 3 + 16 + 4 * 3 = 41 floats. The start pose is not
// stored.
void PhysicsState::serialize(Serializer& s) {
  s.serializeVector3(position);
  s.serializeQuaternion(orientation);
  s.serializeVector3(momentum);
  s.serializeVector3(angularMomentum);
  s.serializeMatrix4(inverseInertiaWorld);
  s.serializeVector3(velocity);
  s.serializeVector3(angularVelocity);
  s.serializeVector3(force);
  s.serializeVector3(torque);
}
