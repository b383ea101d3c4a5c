/*
 * Trigonometric operations on 2D vectors: angle measurement and in-place rotation.
 */
#include "engine/core/math/Vector2D.h"

float TavVector2D::angleTo(const TavVector2D* other) const {
  if (!other) return std::atan2(y, x);
  TavVector2D a = *this;
  TavVector2D b = *other;
  a.fastNormalise();
  b.fastNormalise();
  return std::acos(a.dot(b));
}

void TavVector2D::rotate(float angle) {
  float s = std::sin(angle);
  float c = std::cos(angle);
  // Both results need the old x and y, so neither member is written until both are ready.
  float nx = c * x - s * y;
  float ny = s * x + c * y;
  x = nx;
  y = ny;
}
