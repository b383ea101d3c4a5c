#pragma once
#include "engine/core/math/Matrix3D.h"
#include "engine/core/math/Vector3D.h"

// A rotation as four floats (x, y, z, w), w last; the default is the identity (0, 0, 0, 1).
class TavQuaternion {
public:
  float x, y, z, w;

  constexpr TavQuaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
  constexpr TavQuaternion(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}

  // The axis is normalised first; (x, y, z) = axis * sin(angle / 2), w = cos(angle / 2).
  void setAxisAngle(float angle, const TavVector3D& axis);
  // The identity rotation (w = +-1) has no axis: the axis is then not finite.
  void toAxisAngle(float& angle, TavVector3D& axis) const;
  // Reads the rotation part of the matrix. Of a matrix made by toMatrix(q) this gives the
  // conjugate of q (the inverse rotation); take inverse() of the result for q itself.
  void fromMatrix(const TavMatrix3D& matrix);
  // The rotation matrix of a unit quaternion, no translation.
  TavMatrix3D toMatrix() const;

  // The conjugate divided by the squared norm.
  TavQuaternion inverse() const {
    const float n = x * x + y * y + z * z + w * w;
    return TavQuaternion(-x / n, -y / n, -z / n, w / n);
  }
  // Hamilton product: this = this * other, in its factored form (eight products). Always
  // inline, so that a caller rotating many vectors keeps the operands in registers.
  __attribute__((always_inline)) TavQuaternion& operator*=(const TavQuaternion& o) {
    const float x1 = x, y1 = y, z1 = z, w1 = w;
    const float x2 = o.x, y2 = o.y, z2 = o.z, w2 = o.w;
    const float A = (x1 + z1) * (x2 + y2);
    const float B = (x1 - z1) * (x2 - y2);
    const float C = (w1 + y1) * (w2 - z2);
    const float D = (w1 - y1) * (w2 + z2);
    w = (C + D - A - B) * 0.5f + (z1 - y1) * (y2 - z2);
    x = (x1 + w1) * (x2 + w2) - (A + B + C + D) * 0.5f;
    y = (C + A - B - D) * 0.5f + (w1 - x1) * (y2 + z2);
    z = (D + A - B - C) * 0.5f + (z1 + y1) * (w2 - x2);
    return *this;
  }
  __attribute__((always_inline)) TavQuaternion operator*(const TavQuaternion& other) const {
    TavQuaternion r(*this);
    r *= other;
    return r;
  }
  // this = this * (the rotation by angle about axis).
  void rotateAxisAngle(float angle, const TavVector3D& axis);
  // The vector part of q * (v, 0) * inverse(q).
  TavVector3D rotate(const TavVector3D& v) const { return rotate(v, inverse()); }
  // The same with inverse(q) already at hand (exactly q.inverse()), for many vectors.
  __attribute__((always_inline)) TavVector3D rotate(const TavVector3D& v, const TavQuaternion& inverseOfThis) const {
    const TavQuaternion r = *this * TavQuaternion(v.x, v.y, v.z, 0.0f) * inverseOfThis;
    return TavVector3D(r.x, r.y, r.z);
  }
  TavQuaternion normalised() const;
  float dot(const TavQuaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

  // t below 0.0001 gives from, above 0.999 gives to (both unchanged).
  static TavQuaternion slerp(const TavQuaternion& from, const TavQuaternion& to, float t);

  TavQuaternion operator+(const TavQuaternion& o) const {
    return TavQuaternion(x + o.x, y + o.y, z + o.z, w + o.w);
  }
  TavQuaternion operator-(const TavQuaternion& o) const {
    return TavQuaternion(x - o.x, y - o.y, z - o.z, w - o.w);
  }
  TavQuaternion operator*(float s) const { return TavQuaternion(x * s, y * s, z * s, w * s); }
  TavQuaternion operator/(float s) const { return TavQuaternion(x / s, y / s, z / s, w / s); }
  TavQuaternion& operator+=(const TavQuaternion& o) { return *this = *this + o; }
  TavQuaternion& operator-=(const TavQuaternion& o) { return *this = *this - o; }
  TavQuaternion& operator*=(float s) { return *this = *this * s; }
  TavQuaternion& operator/=(float s) { return *this = *this / s; }
  bool operator==(const TavQuaternion& o) const {
    return x == o.x && y == o.y && z == o.z && w == o.w;
  }
  bool operator!=(const TavQuaternion& o) const { return !(*this == o); }
};
