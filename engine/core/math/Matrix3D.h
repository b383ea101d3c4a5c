#pragma once
#include "engine/core/math/Vector3D.h"

// A 4x4 matrix of floats in OpenGL's column-major storage order: element 4*column + row, the
// translation in elements 12, 13 and 14. Points are column vectors; products post-multiply
// (this * other applies other first), and so do scale, rotate and translate. Nothing tests for
// zero lengths or zero determinants.
class TavMatrix3D {
public:
  float m[16];

  TavMatrix3D() { setIdentity(); }
  TavMatrix3D(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
              float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15);
  explicit TavMatrix3D(const float values[16]);

  void setIdentity();
  const float* data() const { return m; }
  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }

  // this = this * other.
  void multiply(const TavMatrix3D& other);
  TavMatrix3D& operator*=(const TavMatrix3D& other) { multiply(other); return *this; }
  TavMatrix3D operator*(const TavMatrix3D& other) const;

  void scale(const TavVector3D& v);
  // The axis is used as given and must have length 1.
  void rotate(float angle, const TavVector3D& axis);
  void translate(const TavVector3D& v);
  void setTranslation(const TavVector3D& v) { m[12] = v.x; m[13] = v.y; m[14] = v.z; }
  TavVector3D getTranslation() const { return TavVector3D(m[12], m[13], m[14]); }
  void transpose();

  // (x, y, z, w) = M * (x, y, z, w), in place.
  void transform(float& x, float& y, float& z, float& w) const;
  // M * (p, 1), divided by w only when w is not 1.
  TavVector3D transformPoint(const TavVector3D& p) const;
  // The upper-left 3x3 block times the vector (no translation).
  TavVector3D transformVector(const TavVector3D& v) const;

  float determinant() const;
  // The adjugate divided by the determinant; no test for a zero determinant.
  TavMatrix3D inverse() const;

  void setPerspective(float fovy, float aspect, float zNear, float zFar);
  void setFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
  // Depth grows with z from near to far (m10 = 2 / (far - near)).
  void setOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
  void setLookAt(const TavVector3D& eye, const TavVector3D& centre, const TavVector3D& up);

  // The product of the two upper-left 3x3 blocks; no translation, element 15 = 1.
  TavMatrix3D multiply3x3(const TavMatrix3D& other) const;

  bool operator==(const TavMatrix3D& o) const;
  bool operator!=(const TavMatrix3D& o) const { return !(*this == o); }

  // Element-wise forms over all 16 values.
  TavMatrix3D operator-() const;
  TavMatrix3D operator+(const TavMatrix3D& o) const;
  TavMatrix3D operator-(const TavMatrix3D& o) const;
  TavMatrix3D operator+(float s) const;
  TavMatrix3D operator-(float s) const;
  TavMatrix3D operator*(float s) const;
  TavMatrix3D& operator+=(const TavMatrix3D& o);
  TavMatrix3D& operator-=(const TavMatrix3D& o);
  TavMatrix3D& operator+=(float s);
  TavMatrix3D& operator-=(float s);
  TavMatrix3D& operator*=(float s);
};
