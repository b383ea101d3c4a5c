#pragma once
#include <cstdint>

#include "engine/core/math/Vector3D.h"

// The 32-bit value with its four bytes in reverse order.
constexpr uint32_t swapBytes32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

// Four 8-bit channels, r, g, b, a in this order in memory. Arithmetic saturates instead of
// wrapping. A plain value: copies are bitwise.
class TavColour {
public:
  uint8_t r, g, b, a;

  constexpr TavColour() : r(0), g(0), b(0), a(0) {}
  // Each argument is taken as its low 8 bits.
  constexpr TavColour(uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ca)
      : r(static_cast<uint8_t>(cr)), g(static_cast<uint8_t>(cg)), b(static_cast<uint8_t>(cb)),
        a(static_cast<uint8_t>(ca)) {}

  // Channel-wise: add saturates at 255, subtract at 0; modulate is (c * o) >> 8; divide is
  // min(c * 256 / o, 255), and 255 when o is 0.
  TavColour operator+(const TavColour& o) const {
    return TavColour(add(r, o.r), add(g, o.g), add(b, o.b), add(a, o.a));
  }
  TavColour operator-(const TavColour& o) const {
    return TavColour(sub(r, o.r), sub(g, o.g), sub(b, o.b), sub(a, o.a));
  }
  TavColour operator*(const TavColour& o) const {
    return TavColour(mul(r, o.r), mul(g, o.g), mul(b, o.b), mul(a, o.a));
  }
  TavColour operator/(const TavColour& o) const {
    return TavColour(div(r, o.r), div(g, o.g), div(b, o.b), div(a, o.a));
  }
  TavColour& operator+=(const TavColour& o) { return *this = *this + o; }
  TavColour& operator-=(const TavColour& o) { return *this = *this - o; }
  TavColour& operator*=(const TavColour& o) { return *this = *this * o; }
  TavColour& operator/=(const TavColour& o) { return *this = *this / o; }

  bool operator==(const TavColour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const TavColour& o) const { return !(*this == o); }

  // r << 24 | g << 16 | b << 8 | a.
  uint32_t toRGBA() const {
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a);
  }
  uint32_t getRGBA() const { return toRGBA(); }
  // a << 24 | r << 16 | g << 8 | b.
  uint32_t toARGB() const {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
  }
  static TavColour fromRGBA(uint32_t v) { return TavColour(v >> 24, v >> 16, v >> 8, v); }
  static TavColour fromARGB(uint32_t v) { return TavColour(v >> 16, v >> 8, v, v >> 24); }

  // t is clamped to [0, 1]; each channel is the truncated t * (to - from) + from.
  static TavColour lerp(const TavColour& from, const TavColour& to, float t);

  // Each channel / 255.
  void toFloatRGBA(float out[4]) const;
  TavVector3D toVector3D() const;
  // Each channel is f * 255 truncated and clamped to 0..255 (not-a-number gives 0).
  static TavColour fromFloatRGBA(float fr, float fg, float fb, float fa);
  static TavColour fromFloatRGBA(const float in[4]) { return fromFloatRGBA(in[0], in[1], in[2], in[3]); }
  // r, g, b from x, y, z as above; alpha 255.
  static TavColour fromVector3D(const TavVector3D& v);

  static constexpr uint32_t add(uint32_t c, uint32_t o) { return c + o > 255 ? 255 : c + o; }
  static constexpr uint32_t sub(uint32_t c, uint32_t o) { return o < c ? c - o : 0; }
  static constexpr uint32_t mul(uint32_t c, uint32_t o) { return (c * o) >> 8; }
  static constexpr uint32_t div(uint32_t c, uint32_t o) {
    return o == 0 ? 255 : (c * 256 / o > 255 ? 255 : c * 256 / o);
  }
};

// Scalar forms, the byte first: s + c, s - c, (s * c) >> 8 and s * 256 / c per channel.
inline TavColour operator+(uint8_t s, const TavColour& c) {
  return TavColour(TavColour::add(s, c.r), TavColour::add(s, c.g), TavColour::add(s, c.b),
                   TavColour::add(s, c.a));
}
inline TavColour operator-(uint8_t s, const TavColour& c) {
  return TavColour(TavColour::sub(s, c.r), TavColour::sub(s, c.g), TavColour::sub(s, c.b),
                   TavColour::sub(s, c.a));
}
inline TavColour operator*(uint8_t s, const TavColour& c) {
  return TavColour(TavColour::mul(s, c.r), TavColour::mul(s, c.g), TavColour::mul(s, c.b),
                   TavColour::mul(s, c.a));
}
inline TavColour operator/(uint8_t s, const TavColour& c) {
  return TavColour(TavColour::div(s, c.r), TavColour::div(s, c.g), TavColour::div(s, c.b),
                   TavColour::div(s, c.a));
}

// Each component taken as a byte.
constexpr TavColour makeColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return TavColour(r, g, b, a);
}
constexpr TavColour makeOpaqueColour(uint32_t r, uint32_t g, uint32_t b) {
  return TavColour(r, g, b, 255);
}
