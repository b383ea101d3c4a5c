#pragma once
#include "engine/core/math/Vector2D.h"

class TavMatrix3D;

// A 2x3 affine transform: a point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
// (a, b) is the image of the x axis, (c, d) that of the y axis, (tx, ty) the translation.
// Products post-multiply: this * other applies other first, as OpenGL's matrix stack does, so
// the last of scale, rotate and translate called is the first applied to a point.
class TavMatrix2D {
public:
  float a, b, c, d, tx, ty;

  constexpr TavMatrix2D() : a(1.0f), b(0.0f), c(0.0f), d(1.0f), tx(0.0f), ty(0.0f) {}
  constexpr TavMatrix2D(float va, float vb, float vc, float vd, float vtx, float vty)
      : a(va), b(vb), c(vc), d(vd), tx(vtx), ty(vty) {}

  void setIdentity() { *this = TavMatrix2D(); }
  bool isIdentity() const {
    return a == 1.0f && b == 0.0f && c == 0.0f && d == 1.0f && tx == 0.0f && ty == 0.0f;
  }
  // The linear part within 0.001 of the identity; the translation is ignored.
  bool isNearIdentity() const {
    return floatEquals(a, 1.0f) && floatEquals(b, 0.0f) && floatEquals(c, 0.0f) &&
           floatEquals(d, 1.0f);
  }
  bool isAxisAligned() const { return floatEquals(b, 0.0f) && floatEquals(c, 0.0f); }

  // this = this * other.
  void multiply(const TavMatrix2D& other);
  TavMatrix2D& operator*=(const TavMatrix2D& other) { multiply(other); return *this; }
  TavMatrix2D operator*(const TavMatrix2D& other) const {
    TavMatrix2D r(*this);
    r.multiply(other);
    return r;
  }

  void scale(const TavVector2D& v) { scale(v.x, v.y); }
  void scale(float sx, float sy);
  void translate(const TavVector2D& v) { translate(v.x, v.y); }
  void translate(float x, float y);
  void rotate(float angle);
  void rotate(float sine, float cosine);
  // this = this * T(point) * R(angle) * T(-point).
  void rotateAbout(const TavVector2D& point, float angle);
  // Swaps b and c and clears the translation (the inverse of a pure rotation).
  void transposeLinear();

  float determinant() const { return a * d - b * c; }
  // No test for a zero determinant: a singular matrix yields infinities or not-a-number.
  TavMatrix2D inverse() const;

  TavVector2D transformPoint(const TavVector2D& p) const {
    return TavVector2D(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty);
  }
  // The linear part only (no translation).
  TavVector2D transformVector(const TavVector2D& v) const {
    return TavVector2D(a * v.x + c * v.y, b * v.x + d * v.y);
  }

  // The 4x4 form in OpenGL storage order.
  TavMatrix3D toMatrix3D() const;

  bool operator==(const TavMatrix2D& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }
  bool operator!=(const TavMatrix2D& o) const { return !(*this == o); }

  // Element-wise forms over all six values (the translation too).
  TavMatrix2D operator-() const { return TavMatrix2D(-a, -b, -c, -d, -tx, -ty); }
  TavMatrix2D operator+(const TavMatrix2D& o) const {
    return TavMatrix2D(a + o.a, b + o.b, c + o.c, d + o.d, tx + o.tx, ty + o.ty);
  }
  TavMatrix2D operator-(const TavMatrix2D& o) const {
    return TavMatrix2D(a - o.a, b - o.b, c - o.c, d - o.d, tx - o.tx, ty - o.ty);
  }
  TavMatrix2D operator+(float s) const { return TavMatrix2D(a + s, b + s, c + s, d + s, tx + s, ty + s); }
  TavMatrix2D operator-(float s) const { return TavMatrix2D(a - s, b - s, c - s, d - s, tx - s, ty - s); }
  TavMatrix2D operator*(float s) const { return TavMatrix2D(a * s, b * s, c * s, d * s, tx * s, ty * s); }
  TavMatrix2D& operator+=(const TavMatrix2D& o) { return *this = *this + o; }
  TavMatrix2D& operator-=(const TavMatrix2D& o) { return *this = *this - o; }
  TavMatrix2D& operator+=(float s) { return *this = *this + s; }
  TavMatrix2D& operator-=(float s) { return *this = *this - s; }
  TavMatrix2D& operator*=(float s) { return *this = *this * s; }
};
