#pragma once
#include <cmath>

#include "engine/core/math/MathUtil.h"

// A point or direction of two single-precision floats. A plain value: copies are bitwise.
class TavVector2D {
public:
  float x, y;

  constexpr TavVector2D() : x(0.0f), y(0.0f) {}
  constexpr TavVector2D(float vx, float vy) : x(vx), y(vy) {}

  void set(float vx, float vy) { x = vx; y = vy; }
  void clear() { x = 0.0f; y = 0.0f; }

  float lengthSquared() const { return x * x + y * y; }
  float length() const { return std::sqrt(x * x + y * y); }
  float dot(const TavVector2D& o) const { return x * o.x + y * o.y; }

  // No zero test: a zero vector yields not-a-number components.
  TavVector2D normalised() const {
    float l = length();
    return TavVector2D(x / l, y / l);
  }
  void normalise() {
    float l = length();
    x /= l;
    y /= l;
  }
  void fastNormalise() {
    float k = fastInverseSqrt(dot(*this));
    x *= k;
    y *= k;
  }

  // With null: this vector's own angle atan2(y, x). Otherwise the angle between the two
  // directions, in [0, pi]; the dot product is not clamped.
  float angleTo(const TavVector2D* other) const;
  // In place, counter-clockwise by the angle in radians.
  void rotate(float angle);

  TavVector2D operator-() const { return TavVector2D(-x, -y); }
  TavVector2D operator+(const TavVector2D& o) const { return TavVector2D(x + o.x, y + o.y); }
  TavVector2D operator-(const TavVector2D& o) const { return TavVector2D(x - o.x, y - o.y); }
  TavVector2D operator*(float s) const { return TavVector2D(x * s, y * s); }
  TavVector2D operator/(float s) const { return TavVector2D(x / s, y / s); }
  TavVector2D& operator+=(const TavVector2D& o) { x += o.x; y += o.y; return *this; }
  TavVector2D& operator-=(const TavVector2D& o) { x -= o.x; y -= o.y; return *this; }
  TavVector2D& operator*=(float s) { x *= s; y *= s; return *this; }
  TavVector2D& operator/=(float s) { x /= s; y /= s; return *this; }
  // Exact comparison, no tolerance.
  bool operator==(const TavVector2D& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TavVector2D& o) const { return !(*this == o); }
};

inline TavVector2D operator*(float s, const TavVector2D& v) { return v * s; }
