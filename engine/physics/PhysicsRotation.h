#pragma once
#include <cstring>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3D.h"

// A body's orientation made ready for rotating many vectors in one step: the quaternion q, its
// inverse and the inverse's own inverse, each computed as TavQuaternion computes it, so that
//   toWorld(v) == q.rotate(v)            and   toBody(v) == q.inverse().rotate(v)
// to the last bit, without the four divisions of an inverse for every vector. It remembers the
// quaternion it was made from, bit for bit: holds(q) tells whether it still fits.
struct PhysicsRotation {
  TavQuaternion q;              // body frame to world
  TavQuaternion inverse;        // q.inverse()
  TavQuaternion inverseInverse; // q.inverse().inverse(), for rotating by the inverse

  PhysicsRotation() { set(TavQuaternion()); }
  void set(const TavQuaternion& orientation) {
    q = orientation;
    inverse = q.inverse();
    inverseInverse = inverse.inverse();
  }
  bool holds(const TavQuaternion& orientation) const { return std::memcmp(&q, &orientation, sizeof q) == 0; }
  // Inline in every caller: a call would cost about as much as the arithmetic.
  __attribute__((always_inline)) TavVector3D toWorld(const TavVector3D& v) const { return q.rotate(v, inverse); }
  __attribute__((always_inline)) TavVector3D toBody(const TavVector3D& v) const {
    return inverse.rotate(v, inverseInverse);
  }
};
