/*
 * Checks 2D affine matrices, vectors, rectangles and the scalar helpers against hand-worked
 * values. A matrix maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty), and its building calls
 * multiply on the right, so the call made last acts first on a point. Results that pass through
 * trigonometry or inversion are compared with a tolerance; those that floats represent exactly are
 * compared with ==.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Matrix2D.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/math/TavRect.h"
#include "engine/core/math/Vector2D.h"

namespace {

void expectMatrix(const TavMatrix2D& m, float a, float b, float c, float d, float tx, float ty) {
  EXPECT_NEAR(m.a, a, 1e-5f);
  EXPECT_NEAR(m.b, b, 1e-5f);
  EXPECT_NEAR(m.c, c, 1e-5f);
  EXPECT_NEAR(m.d, d, 1e-5f);
  EXPECT_NEAR(m.tx, tx, 1e-5f);
  EXPECT_NEAR(m.ty, ty, 1e-5f);
}

void expectPoint(const TavVector2D& p, float x, float y) {
  EXPECT_NEAR(p.x, x, 1e-4f);
  EXPECT_NEAR(p.y, y, 1e-4f);
}

const float kHalfPi = kTavPi / 2;

}  // namespace

TEST(Math2D, IdentityIsNeutralForTheProduct) {
  TavMatrix2D m(1.5f, -2.0f, 0.25f, 3.0f, 7.0f, -9.0f);
  TavMatrix2D id;
  EXPECT_TRUE(id.isIdentity());
  // Exact equality holds because the product only multiplies by 1 and adds zeros, which loses no
  // bits.
  EXPECT_EQ(id * m, m);
  EXPECT_EQ(m * id, m);
}

TEST(Math2D, ProductAppliesTheRightFactorFirst) {
  // translate then rotate: the rotation acts first on the point.
  TavMatrix2D tr;
  // The point (1, 0) turns to (0, 1) and then shifts to (10, 1). In the second matrix it shifts to
  // (11, 0) first and turns to (0, 11).
  tr.translate(10, 0);
  tr.rotate(kHalfPi);
  expectPoint(tr.transformPoint(TavVector2D(1, 0)), 10, 1);

  TavMatrix2D rt;
  rt.rotate(kHalfPi);
  rt.translate(10, 0);
  expectPoint(rt.transformPoint(TavVector2D(1, 0)), 0, 11);

  // The product is the composition of the two maps, for a general pair of matrices.
  TavMatrix2D p(1.5f, -2.0f, 0.25f, 3.0f, 7.0f, -9.0f), q(0.5f, 1.0f, -1.0f, 2.0f, -3.0f, 4.0f);
  TavVector2D v(2.0f, -5.0f);
  TavVector2D viaProduct = (p * q).transformPoint(v);
  TavVector2D viaSteps = p.transformPoint(q.transformPoint(v));
  expectPoint(viaProduct, viaSteps.x, viaSteps.y);
}

TEST(Math2D, ScaleTranslateAndInverse) {
  TavMatrix2D m;
  m.scale(2, 4);
  m.translate(6, 8);
  // The translation is added in the already scaled frame: tx = 2 * 6 = 12 and ty = 4 * 8 = 32. The
  // inverse undoes this with -12 * 0.5 = -6 and -32 * 0.25 = -8.
  expectMatrix(m, 2, 0, 0, 4, 12, 32);
  expectPoint(m.transformPoint(TavVector2D(1, 2)), 14, 40);
  TavMatrix2D inv = m.inverse();
  expectMatrix(inv, 0.5f, 0, 0, 0.25f, -6, -8);
  expectPoint(inv.transformPoint(TavVector2D(14, 40)), 1, 2);

  TavMatrix2D g(1.5f, -2.0f, 0.25f, 3.0f, 7.0f, -9.0f);
  TavMatrix2D gi = g * g.inverse();
  EXPECT_TRUE(gi.isNearIdentity());
  // isNearIdentity ignores the translation, so tx and ty need their own checks.
  EXPECT_NEAR(gi.tx, 0, 1e-5f);
  EXPECT_NEAR(gi.ty, 0, 1e-5f);
  EXPECT_FLOAT_EQ(g.determinant(), 1.5f * 3.0f + 2.0f * 0.25f);
}

TEST(Math2D, RotateAboutKeepsThePointFixed) {
  TavMatrix2D m;
  m.rotateAbout(TavVector2D(5, 5), kHalfPi);
  expectPoint(m.transformPoint(TavVector2D(5, 5)), 5, 5);
  // Relative to the centre the point is (1, 0), which turns to (0, 1) and is shifted back to (5,
  // 6).
  expectPoint(m.transformPoint(TavVector2D(6, 5)), 5, 6);

  TavMatrix2D r;
  r.rotate(0.7f);
  TavMatrix2D t = r;
  t.transposeLinear();
  // The transpose of a pure rotation is its inverse; with scale or shear in the matrix this would
  // not hold.
  EXPECT_TRUE((r * t).isNearIdentity());
}

TEST(Math2D, ElementWiseFormsAndPredicates) {
  TavMatrix2D m(1, 2, 3, 4, 5, 6);
  expectMatrix(m * 2.0f, 2, 4, 6, 8, 10, 12);  // scalar product scales the translation too
  expectMatrix(m + 1.0f, 2, 3, 4, 5, 6, 7);
  expectMatrix(-m, -1, -2, -3, -4, -5, -6);
  TavMatrix2D n = m;
  n -= m;
  expectMatrix(n, 0, 0, 0, 0, 0, 0);
  EXPECT_NE(m, n);

  // The near test accepts errors of 0.0005 and any translation, here 100, while isIdentity is
  // exact. isAxisAligned puts no demand on the diagonal, so scales of 3 and 2 pass, but an
  // off-diagonal 0.002 is too much.
  EXPECT_TRUE(TavMatrix2D(1.0005f, 0.0005f, 0, 0.9995f, 100, 100).isNearIdentity());
  EXPECT_FALSE(TavMatrix2D(1.0005f, 0.0005f, 0, 0.9995f, 100, 100).isIdentity());
  EXPECT_TRUE(TavMatrix2D(3, 0.0005f, 0, 2, 0, 0).isAxisAligned());
  EXPECT_FALSE(TavMatrix2D(3, 0.002f, 0, 2, 0, 0).isAxisAligned());
}

TEST(Math2D, ToMatrix3DPlacesTheSixValues) {
  TavMatrix3D m = TavMatrix2D(1, 2, 3, 4, 5, 6).toMatrix3D();
  // Storage is column by column, so the translation lands in elements 12 and 13. The third column
  // is all zero, which means an input z has no effect on the result.
  const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 5, 6, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], expected[i]) << "element " << i;
}

TEST(Math2D, VectorOperations) {
  TavVector2D up(0, 1), right(1, 0);
  // A null argument measures the angle against the x axis.
  EXPECT_NEAR(up.angleTo(nullptr), kHalfPi, 1e-6f);
  EXPECT_NEAR(right.angleTo(&up), kHalfPi, 1e-3f);

  TavVector2D v(1, 0);
  v.rotate(kHalfPi);
  expectPoint(v, 0, 1);

  TavVector2D w(3, 4);
  EXPECT_FLOAT_EQ(w.length(), 5);
  EXPECT_FLOAT_EQ(w.lengthSquared(), 25);
  expectPoint(w.normalised(), 0.6f, 0.8f);
  TavVector2D f = w;
  f.fastNormalise();
  EXPECT_NEAR(f.length(), 1.0f, 0.002f);
  // A zero vector has no direction and normalises to not-a-number, so callers must rule out zero
  // length beforehand.
  EXPECT_TRUE(std::isnan(TavVector2D().normalised().x));

  TavVector2D s(2, 3);
  s += TavVector2D(1, 1);
  s *= 2;
  s /= 4;
  EXPECT_EQ(s, TavVector2D(1.5f, 2.0f));
  // Vector comparison is exact: a difference of 0.0001 already counts as unequal.
  EXPECT_NE(s, TavVector2D(1.5f, 2.0001f));
  EXPECT_EQ(-s + s * 2 - TavVector2D(1.5f, 2) / 1, TavVector2D());
}

TEST(Math2D, FloatHelpers) {
  // The fast form is approximate, so the allowed error is relative, 0.2 percent of the true value.
  EXPECT_NEAR(fastInverseSqrt(4.0f), 0.5f, 0.5f * 0.002f);
  EXPECT_NEAR(fastInverseSqrt(100.0f), 0.1f, 0.1f * 0.002f);
  EXPECT_TRUE(floatEquals(1.0f, 1.0009f));
  EXPECT_FALSE(floatEquals(1.0f, 1.001f));
  EXPECT_FALSE(floatEquals(1.0f, 0.998f));
}

TEST(Math2D, SaturatingConversions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A plain cast of an out-of-range or not-a-number double to an integer is undefined in C++, so
  // these cases fix the results. Fractions are cut towards zero (-1.7 gives -1), and 2147483648 is
  // one too many for int32_t but fits uint32_t.
  struct Case {
    double in;
    int32_t i32;
    uint32_t u32;
    uint8_t u8;
  } cases[] = {
      {0.0, 0, 0, 0},
      {-1.7, -1, 0, 0},
      {254.9, 254, 254, 254},
      {300.0, 300, 300, 255},
      {2147483648.0, INT32_MAX, 2147483648u, 255},
      {-3e9, INT32_MIN, 0, 0},
      {5e9, INT32_MAX, UINT32_MAX, 255},
      {nan, 0, 0, 0},
      {inf, INT32_MAX, UINT32_MAX, 255},
      {-inf, INT32_MIN, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(saturateToInt32(c.in), c.i32) << c.in;
    EXPECT_EQ(saturateToUInt32(c.in), c.u32) << c.in;
    EXPECT_EQ(saturateToByte(c.in), c.u8) << c.in;
  }
  EXPECT_EQ(saturateToInt64(1e30), INT64_MAX);
  EXPECT_EQ(saturateToInt64(nan), 0);
}

TEST(Math2D, RectContainsIsStrict) {
  // The arguments are position and size, so the inside runs from 10 to 40 in x and from 20 to 60
  // in y, edges excluded. An empty rectangle therefore contains nothing, not even its own corner.
  TavRect r(10, 20, 30, 40);
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {
      {25, 40, true},  {10, 40, false}, {40, 40, false}, {25, 20, false}, {25, 60, false},
      {10.01f, 20.01f, true}, {39.99f, 59.99f, true}, {5, 40, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.contains(TavVector2D(c.x, c.y)), c.inside) << c.x << "," << c.y;
  }
  EXPECT_FALSE(TavRect().contains(0, 0));
}
