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
  TavQuaternion inverse() const;
  // Hamilton product: this = this * other.
  TavQuaternion& operator*=(const TavQuaternion& other);
  TavQuaternion operator*(const TavQuaternion& other) const {
    TavQuaternion r(*this);
    r *= other;
    return r;
  }
  // this = this * (the rotation by angle about axis).
  void rotateAxisAngle(float angle, const TavVector3D& axis);
  // The vector part of q * (v, 0) * inverse(q).
  TavVector3D rotate(const TavVector3D& v) const;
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
