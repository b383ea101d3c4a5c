#pragma once
#include "engine/core/math/Vector2D.h"

// An axis-aligned rectangle: position of its top-left corner, width and height.
class TavRect {
public:
  float x, y, width, height;

  constexpr TavRect() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
  constexpr TavRect(float rx, float ry, float w, float h) : x(rx), y(ry), width(w), height(h) {}

  void set(float rx, float ry, float w, float h) { x = rx; y = ry; width = w; height = h; }
  float right() const { return x + width; }
  float bottom() const { return y + height; }

  // Strict on all four sides: a point on an edge is outside, and an empty rectangle contains
  // nothing.
  bool contains(const TavVector2D& p) const { return contains(p.x, p.y); }
  bool contains(float px, float py) const {
    return x < px && px < x + width && y < py && py < y + height;
  }

  bool operator==(const TavRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  bool operator!=(const TavRect& o) const { return !(*this == o); }
};
