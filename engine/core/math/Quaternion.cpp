/*
 * Converts rotations between axis-angle, matrix and quaternion form and blends two of them. The
 * formulas assume unit length: setAxisAngle, fromMatrix and slerp's blend normalise, whereas
 * toAxisAngle and toMatrix use the values as they are.
 */
#include "engine/core/math/Quaternion.h"

#include <cmath>

void TavQuaternion::setAxisAngle(float angle, const TavVector3D& axis) {
  TavVector3D n = axis.normalised();
  float h = angle * 0.5f;
  float s = std::sin(h);
  x = n.x * s;
  y = n.y * s;
  z = n.z * s;
  w = std::cos(h);
}

void TavQuaternion::toAxisAngle(float& angle, TavVector3D& axis) const {
  // Here sin(angle / 2) is recovered from w. If rounding pushes w beyond 1, the root and acos give
  // not-a-number.
  float k = 1.0f / std::sqrt(1.0f - w * w);
  axis = TavVector3D(x * k, y * k, z * k);
  angle = 2.0f * std::acos(w);
}

void TavQuaternion::fromMatrix(const TavMatrix3D& matrix) {
  const float* m = matrix.m;
  // For a rotation matrix t is 4 * w * w. Near a half turn it reaches 0, so the largest diagonal
  // element picks a component that is surely not small as divisor. A half turn about x has
  // diagonal 1, -1, -1: t = 0, d = 4, x = 1.
  float t = m[0] + m[5] + m[10] + 1.0f;
  if (t > 0.0f) {
    float s = 0.5f / std::sqrt(t);
    x = (m[9] - m[6]) * s;
    y = (m[2] - m[8]) * s;
    z = (m[4] - m[1]) * s;
    w = 0.25f / s;
  } else if (m[0] > m[5] && m[0] > m[10]) {
    float d = 2.0f * std::sqrt(m[0] + 1.0f - m[5] - m[10]);
    x = d / 4.0f;
    y = (m[1] + m[4]) / d;
    z = (m[2] + m[8]) / d;
    w = (m[9] - m[6]) / d;
  } else if (m[5] > m[10]) {
    float d = 2.0f * std::sqrt(m[5] + 1.0f - m[0] - m[10]);
    x = (m[1] + m[4]) / d;
    y = d / 4.0f;
    z = (m[6] + m[9]) / d;
    w = (m[2] - m[8]) / d;
  } else {
    float d = 2.0f * std::sqrt(m[10] + 1.0f - m[0] - m[5]);
    x = (m[2] + m[8]) / d;
    y = (m[6] + m[9]) / d;
    z = d / 4.0f;
    w = (m[4] - m[1]) / d;
  }
  *this = normalised();
}

TavMatrix3D TavQuaternion::toMatrix() const {
  return TavMatrix3D(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                     2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                     2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f,
                     0.0f, 0.0f, 0.0f, 1.0f);
}

void TavQuaternion::rotateAxisAngle(float angle, const TavVector3D& axis) {
  TavQuaternion q;
  q.setAxisAngle(angle, axis);
  *this *= q;
}

TavQuaternion TavQuaternion::normalised() const {
  // A zero quaternion makes k infinite and the result not-a-number.
  float k = 1.0f / std::sqrt(x * x + y * y + z * z + w * w);
  return *this * k;
}

TavQuaternion TavQuaternion::slerp(const TavQuaternion& from, const TavQuaternion& to, float t) {
  if (t < 0.0001f) return from;
  if (t > 0.999f) return to;
  TavQuaternion a = from.normalised();
  TavQuaternion b = to.normalised();
  float c = a.dot(b);
  // Rounding can carry the dot product of two unit quaternions just past 1, where acos fails.
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  float w1, w2;
  float angle = std::acos(std::fabs(c));
  float sine = std::sin(angle);
  if (std::fabs(1.0f - c) > 0.1f && sine > 1e-6f) {
    float k = 1.0f / sine;
    w1 = std::sin((1.0f - t) * angle) * k;
    w2 = std::sin(t * angle) * k;
  } else {
    // Nearly the same rotation (or exactly opposite signs, where the spherical weights would
    // divide by zero): interpolate linearly.
    w1 = 1.0f - t;
    w2 = t;
  }
  // q and -q are the same rotation, so a negative dot product flips one side to take the shorter
  // way. With c = -0.5 and t = 0.5 the weights are -0.577 and 0.577.
  if (c < 0.0f) w1 = -w1;
  return (a * w1 + b * w2).normalised();
}
