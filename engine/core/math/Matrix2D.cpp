/*
 * Composes and inverts 2D affine transforms. Scaling, translating and rotating build a small
 * matrix and pass it to multiply, the one place that fixes the order of products.
 */
#include "engine/core/math/Matrix2D.h"

#include <cmath>

#include "engine/core/math/Matrix3D.h"

void TavMatrix2D::multiply(const TavMatrix2D& o) {
  float na = o.a * a + o.b * c;
  float nb = o.a * b + o.b * d;
  float nc = a * o.c + c * o.d;
  float nd = b * o.c + d * o.d;
  float ntx = a * o.tx + c * o.ty + tx;
  float nty = b * o.tx + d * o.ty + ty;
  // The new values wait in locals because o may be this very matrix (m *= m), and every sum needs
  // the old ones.
  a = na;
  b = nb;
  c = nc;
  d = nd;
  tx = ntx;
  ty = nty;
}

void TavMatrix2D::scale(float sx, float sy) {
  multiply(TavMatrix2D(sx, 0.0f, 0.0f, sy, 0.0f, 0.0f));
}

void TavMatrix2D::translate(float x, float y) {
  multiply(TavMatrix2D(1.0f, 0.0f, 0.0f, 1.0f, x, y));
}

void TavMatrix2D::rotate(float angle) { rotate(std::sin(angle), std::cos(angle)); }

void TavMatrix2D::rotate(float sine, float cosine) {
  multiply(TavMatrix2D(cosine, sine, -sine, cosine, 0.0f, 0.0f));
}

void TavMatrix2D::rotateAbout(const TavVector2D& point, float angle) {
  translate(point.x, point.y);
  rotate(angle);
  translate(-point.x, -point.y);
}

void TavMatrix2D::transposeLinear() {
  float t = b;
  b = c;
  c = t;
  tx = 0.0f;
  ty = 0.0f;
}

TavMatrix2D TavMatrix2D::inverse() const {
  float g = d * a - b * c;
  // The new translation is the old one put through the inverted linear part and negated: scale 2
  // with tx = 6 gives a = 0.5 and tx = -3.
  return TavMatrix2D(d / g, -(b / g), -(c / g), a / g, (c * ty - d * tx) / g, (b * tx - a * ty) / g);
}

TavMatrix3D TavMatrix2D::toMatrix3D() const {
  return TavMatrix3D(a, b, 0.0f, 0.0f,
                     c, d, 0.0f, 0.0f,
                     0.0f, 0.0f, 0.0f, 0.0f,
                     tx, ty, 0.0f, 1.0f);
}
