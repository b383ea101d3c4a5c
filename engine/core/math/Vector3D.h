/*
 * Inline arithmetic on three floats: sums, scaling, dot and cross products, length and
 * normalisation. Methods that return a vector leave their operands unchanged, while set, clear,
 * normalise and the compound assignments write in place. Lengths are worked out from the
 * components at each call, so x, y and z can be written directly with nothing else to update.
 */
#pragma once
#include <cmath>

#include "engine/core/math/Vector2D.h"

// Three single-precision floats. A plain value: copies are bitwise.
class TavVector3D {
public:
  float x, y, z;

  constexpr TavVector3D() : x(0.0f), y(0.0f), z(0.0f) {}
  constexpr TavVector3D(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
  // Explicit, so a 2D vector never becomes a 3D one silently.
  constexpr explicit TavVector3D(const TavVector2D& v) : x(v.x), y(v.y), z(0.0f) {}

  void set(float vx, float vy, float vz) { x = vx; y = vy; z = vz; }
  void clear() { x = 0.0f; y = 0.0f; z = 0.0f; }

  float lengthSquared() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(lengthSquared()); }
  float dot(const TavVector3D& o) const { return x * o.x + y * o.y + z * o.z; }
  TavVector3D cross(const TavVector3D& o) const {
    // The order of the operands matters: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1), and swapping
    // them flips the sign.
    return TavVector3D(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
  }
  // No zero test: a zero vector yields non-finite components.
  TavVector3D normalised() const {
    float l = length();
    return TavVector3D(x / l, y / l, z / l);
  }
  void normalise() {
    // Taken once, before the writes: a length read after x changed would scale y and z wrongly.
    float l = length();
    x /= l;
    y /= l;
    z /= l;
  }
  TavVector3D negated() const { return TavVector3D(-x, -y, -z); }
  TavVector3D multiplyComponents(const TavVector3D& o) const {
    return TavVector3D(x * o.x, y * o.y, z * o.z);
  }
  // Drops y and stores z as the 2D y: (1, 2, 3) gives (1, 3). This does not undo the constructor
  // from TavVector2D, which fills x and y.
  TavVector2D toVector2DXZ() const { return TavVector2D(x, z); }

  TavVector3D operator-() const { return negated(); }
  TavVector3D operator+(const TavVector3D& o) const { return TavVector3D(x + o.x, y + o.y, z + o.z); }
  TavVector3D operator-(const TavVector3D& o) const { return TavVector3D(x - o.x, y - o.y, z - o.z); }
  TavVector3D operator*(float s) const { return TavVector3D(x * s, y * s, z * s); }
  TavVector3D operator/(float s) const { return TavVector3D(x / s, y / s, z / s); }
  TavVector3D& operator+=(const TavVector3D& o) { x += o.x; y += o.y; z += o.z; return *this; }
  TavVector3D& operator-=(const TavVector3D& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  TavVector3D& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  TavVector3D& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  // Exact comparison.
  bool operator==(const TavVector3D& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const TavVector3D& o) const { return !(*this == o); }
};

inline TavVector3D operator*(float s, const TavVector3D& v) { return v * s; }
