#include "engine/scene/holders/GroundHeading.h"

#include <cmath>

namespace GroundHeading {

float angleOf(const TavVector2D& direction) {
  float angle = std::atan2(direction.y, -direction.x) - kHalfPi;
  if (angle < 0.0f) angle += kTwoPi;
  // Rounding can leave a value a hair under 0 on the float that equals 2 pi; keep the range.
  if (angle >= kTwoPi) angle -= kTwoPi;
  return angle;
}

TavQuaternion rotationFor(float angle) {
  TavQuaternion q;
  q.setAxisAngle(angle, TavVector3D(0.0f, 1.0f, 0.0f));
  return q;
}

TavVector3D directionOf(float angle) { return rotationFor(angle).rotate(TavVector3D(0.0f, 0.0f, 1.0f)); }

TavQuaternion rotationFacing(const TavVector2D& direction) { return rotationFor(angleOf(direction)); }

}  // namespace GroundHeading
