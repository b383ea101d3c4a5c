#pragma once
#include <cstddef>

#include "engine/core/math/Matrix3D.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3D.h"

class Serializer;

// The motion state of a rigid body at one step, copied whole by assignment. Momentum and
// angular momentum are the integrated quantities; velocity and angular velocity are derived
// from them by recalculate.
struct PhysicsState {
  // Bytes of the full serial form: 41 floats of 16.16.
  static constexpr size_t kSerialBytes = 41 * 4;
  // Bytes of the short form (position, orientation, momentum, angular momentum).
  static constexpr size_t kShortSerialBytes = 13 * 4;

  TavVector3D position;              // centre, world
  TavQuaternion orientation;         // unit rotation, body frame to world
  TavVector3D startPosition;         // as loaded (read by the actor code)
  TavQuaternion startOrientation;    // as loaded
  TavVector3D momentum;              // linear momentum
  TavVector3D angularMomentum;       // world frame
  TavMatrix3D inverseInertiaWorld;   // upper 3x3 used
  TavVector3D velocity;              // derived
  TavVector3D angularVelocity;       // derived
  TavVector3D force;                 // total force of the last momentum integration
  TavVector3D torque;                // total torque of the last momentum integration

  // Normalises the orientation (a zero or non-finite one becomes the identity), then derives
  // velocity = momentum / mass (zero when the position is locked or the mass is not positive)
  // and the world inverse inertia R I⁻¹ Rᵀ with angular velocity = I⁻¹world L (both zero when
  // the orientation is locked; the locked matrix keeps 1 in its last diagonal element).
  void recalculate(float mass, const TavMatrix3D& inverseInertiaBody, bool lockPosition, bool lockOrientation);
  // Makes the orientation unit length; a zero or non-finite one becomes the identity.
  void normaliseOrientation();
  // inverse(orientation).rotate(p - position)
  TavVector3D toLocal(const TavVector3D& p) const;
  // position + orientation.rotate(p)
  TavVector3D toWorld(const TavVector3D& p) const;
  // position, orientation, momentum, angular momentum, inverse world inertia, velocity, angular
  // velocity, force, torque.
  void serialize(Serializer& serializer);
};
