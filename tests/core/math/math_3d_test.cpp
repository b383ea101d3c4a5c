/*
 * Checks 4x4 matrices, 3D vectors and quaternions, largely by comparing two independent routes to
 * one result: a product against successive transforms, a quaternion against the axis-angle matrix,
 * a perspective against a frustum. Matrices are stored column by column, with the translation in
 * elements 12 to 14, and building calls multiply on the right, so the last call acts first. The
 * helpers compare with a tolerance, since trigonometry and inversion round; checks on whole
 * matrices with == are kept for results that must match bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3D.h"
#include "tests/support/AssertCapture.h"

namespace {

const float kQuarterTurn = kTavPi / 2;
const float kR = 0.70710678f;

void expectVec(const TavVector3D& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

void expectQuat(const TavQuaternion& q, float x, float y, float z, float w, float tol = 1e-4f) {
  EXPECT_NEAR(q.x, x, tol);
  EXPECT_NEAR(q.y, y, tol);
  EXPECT_NEAR(q.z, z, tol);
  EXPECT_NEAR(q.w, w, tol);
}

void expectNearMatrix(const TavMatrix3D& a, const TavMatrix3D& b, float tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// transform overwrites its four arguments, and taking them by value here keeps the caller's
// numbers intact. The check that w stays 1 limits this helper to matrices without a perspective
// part; use transformPoint where a division by w is needed.
TavVector3D apply(const TavMatrix3D& m, float x, float y, float z, float w = 1.0f) {
  m.transform(x, y, z, w);
  EXPECT_FLOAT_EQ(w, 1.0f);
  return TavVector3D(x, y, z);
}

// A general matrix with no special structure.
TavMatrix3D general() {
  // The fourth value of each column is nonzero, so w changes too and code that assumes a bottom
  // row of 0, 0, 0, 1 would fail.
  return TavMatrix3D(2, 1, 0.5f, 0.1f, -1, 3, 0.25f, 0.2f, 0.5f, -0.75f, 4, 0.3f, 7, -2, 3, 1.5f);
}

}  // namespace

TEST(Math3D, TranslateRotateOrder) {
  TavMatrix3D t;
  t.translate(TavVector3D(1, 2, 3));
  expectVec(apply(t, 0, 0, 0), 1, 2, 3);

  TavMatrix3D tr;
  tr.translate(TavVector3D(10, 0, 0));
  tr.rotate(kQuarterTurn, TavVector3D(0, 0, 1));
  expectVec(apply(tr, 1, 0, 0), 10, 1, 0);

  TavMatrix3D rt;
  rt.rotate(kQuarterTurn, TavVector3D(0, 0, 1));
  rt.translate(TavVector3D(10, 0, 0));
  expectVec(apply(rt, 1, 0, 0), 0, 11, 0);

  TavMatrix3D s;
  s.translate(TavVector3D(1, 1, 1));
  s.scale(TavVector3D(2, 3, 4));
  // Scaling acts first: (1, 1, 1) becomes (2, 3, 4), then the shift gives (3, 4, 5).
  expectVec(s.transformPoint(TavVector3D(1, 1, 1)), 3, 4, 5);
}

TEST(Math3D, ProductIsComposition) {
  TavMatrix3D a = general();
  TavMatrix3D b;
  b.rotate(0.3f, TavVector3D(0.6f, 0.8f, 0));
  b.translate(TavVector3D(1, -2, 5));
  float x = 0.5f, y = -1, z = 2, w = 1;
  // b goes first because it is the right factor. Both calls work in place, so the second one
  // receives the first one's output, including w.
  b.transform(x, y, z, w);
  a.transform(x, y, z, w);
  float px = 0.5f, py = -1, pz = 2, pw = 1;
  (a * b).transform(px, py, pz, pw);
  EXPECT_NEAR(px, x, 1e-4f);
  EXPECT_NEAR(py, y, 1e-4f);
  EXPECT_NEAR(pz, z, 1e-4f);
  EXPECT_NEAR(pw, w, 1e-4f);
}

TEST(Math3D, InverseTimesMatrixIsIdentity) {
  TavMatrix3D rigid;
  rigid.translate(TavVector3D(3, -4, 5));
  rigid.rotate(1.1f, TavVector3D(0, 0.6f, 0.8f));
  rigid.scale(TavVector3D(2, 0.5f, 3));
  // Both orders are checked, as each shows the inverse from one side only. The two matrices cover
  // a full bottom row and an affine matrix with uneven scale.
  for (const TavMatrix3D& m : {general(), rigid}) {
    expectNearMatrix(m.inverse() * m, TavMatrix3D(), 1e-5f);
    expectNearMatrix(m * m.inverse(), TavMatrix3D(), 1e-5f);
  }
  // det(A * B) = det(A) * det(B); a rotation has determinant 1, so rigid's is 2 * 0.5 * 3.
  TavMatrix3D a = general();
  EXPECT_NEAR((a * rigid).determinant(), a.determinant() * rigid.determinant(), 1e-3f);
  EXPECT_NEAR(rigid.determinant(), 3.0f, 1e-5f);
}

TEST(Math3D, TransposeAndMultiply3x3) {
  TavMatrix3D m = general();
  TavMatrix3D t = m;
  t.transpose();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(t.m[c * 4 + r], m.m[r * 4 + c]);

  TavMatrix3D p = m.multiply3x3(t);
  TavMatrix3D full = m * t;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      float expected = 0;
      // The sum stops at k = 2, leaving out the translation column. For element 0 that gives 4 + 1
      // + 0.25 = 5.25, where the full product adds 7 * 7 and reaches 54.25.
      for (int k = 0; k < 3; ++k) expected += m.m[k * 4 + r] * t.m[c * 4 + k];
      EXPECT_NEAR(p.m[c * 4 + r], expected, 1e-4f);
    }
  }
  // Everything outside the 3x3 block is reset to identity values and not copied from either
  // factor.
  for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(p.m[i], 0.0f);
  EXPECT_EQ(p.m[15], 1.0f);
  EXPECT_NE(p, full);
}

TEST(Math3D, TransformPointDividesByW) {
  TavMatrix3D p;
  // With a quarter-turn field of view and aspect 1, the near plane at distance 1 reaches from -1
  // to 1 both ways, because tan(45 degrees) is 1. That is why the frustum below must give the same
  // matrix, and why (1, 1, -1) is a corner that maps to (1, 1, -1).
  p.setPerspective(kQuarterTurn, 1.0f, 1.0f, 100.0f);
  // A point on the near plane lands at depth -1, on the far plane at +1.
  EXPECT_NEAR(p.transformPoint(TavVector3D(0, 0, -1)).z, -1.0f, 1e-5f);
  EXPECT_NEAR(p.transformPoint(TavVector3D(0, 0, -100)).z, 1.0f, 1e-4f);
  expectVec(p.transformPoint(TavVector3D(1, 1, -1)), 1, 1, -1);

  TavMatrix3D f;
  f.setFrustum(-1, 1, -1, 1, 1, 100);
  expectNearMatrix(f, p, 1e-5f);
}

TEST(Math3D, OrthoMapsTheScreen) {
  TavMatrix3D o;
  // The bottom is 768 and the top is 0, so y grows downwards: the origin maps to the upper left
  // (-1, 1) and (1024, 768) to the lower right (1, -1).
  o.setOrtho(0, 1024, 768, 0, -1, 1);
  float x = 0, y = 0, z = 0, w = 1;
  o.transform(x, y, z, w);
  expectVec(TavVector3D(x, y, z), -1, 1, 0);
  EXPECT_EQ(w, 1.0f);
  expectVec(apply(o, 1024, 768, 0), 1, -1, 0);
  // A positive z scale means depth grows with z, whereas in the perspective above depth grows as z
  // becomes more negative.
  EXPECT_GT(o.m[10], 0.0f);
}

TEST(Math3D, OrthoReportsDegenerateBoxes) {
  struct Case {
    float l, r, b, t, n, f;
    const char* message;
  } cases[] = {
      {5, 5, 0, 1, 0, 1, "Invalid Value: left == right"},
      {0, 1, 2, 2, 0, 1, "Invalid Value: bottom == top"},
      {0, 1, 0, 1, 3, 3, "Invalid Value: near == far"},
  };
  for (const Case& c : cases) {
    // A new capture for each case starts the count afresh. Just one pair of bounds is equal per
    // case, so exactly one report is expected and the two valid pairs must stay silent.
    AssertCapture capture;
    TavMatrix3D m;
    m.setOrtho(c.l, c.r, c.b, c.t, c.n, c.f);
    EXPECT_EQ(capture.count(), 1u);
    EXPECT_TRUE(capture.saw(c.message)) << c.message;
  }
}

TEST(Math3D, LookAt) {
  TavMatrix3D v;
  v.setLookAt(TavVector3D(0, 0, 5), TavVector3D(0, 0, 0), TavVector3D(0, 1, 0));
  // The target lies 5 units ahead of the eye, and ahead is negative z in view space.
  expectVec(v.transformPoint(TavVector3D(0, 0, 0)), 0, 0, -5);
  // Looking along +x from the origin: a point ahead is on the -z axis, up stays up.
  TavMatrix3D side;
  // The up vector has length 2, yet a point one unit above the eye must still map to y = 1, so its
  // length may not leak into the view.
  side.setLookAt(TavVector3D(1, 2, 3), TavVector3D(5, 2, 3), TavVector3D(0, 2, 0));
  expectVec(side.transformPoint(TavVector3D(3, 2, 3)), 0, 0, -2);
  expectVec(side.transformPoint(TavVector3D(1, 3, 3)), 0, 1, 0);
  expectVec(side.transformPoint(TavVector3D(1, 2, 4)), 1, 0, 0);
  // An up vector at a slant to the view direction still gives an orthonormal view: lengths stay.
  TavMatrix3D slant;
  slant.setLookAt(TavVector3D(0, 0, 0), TavVector3D(0, 0, -1), TavVector3D(0, 1, 1));
  expectVec(slant.transformPoint(TavVector3D(1, 0, 0)), 1, 0, 0);
  // The part of up that lies along the view direction is dropped, so (0, 1, 1) acts as (0, 1, 0).
  expectVec(slant.transformPoint(TavVector3D(0, 1, 0)), 0, 1, 0);
}

TEST(Math3D, ElementWiseForms) {
  TavMatrix3D a = general();
  TavMatrix3D z = a - a;
  for (float e : z.m) EXPECT_EQ(e, 0.0f);
  TavMatrix3D d = a + a;
  EXPECT_EQ(d, a * 2.0f);
  EXPECT_EQ(-a, a * -1.0f);
  TavMatrix3D b = a;
  b += 1.0f;
  EXPECT_EQ(b, a + 1.0f);
  EXPECT_EQ(b.m[0], 3.0f);
  b -= 1.0f;
  // Adding 1 to values such as 0.1 and taking it away again loses low bits, so this comparison
  // needs a tolerance.
  expectNearMatrix(b, a, 1e-6f);
  b = a;
  b *= 3.0f;
  EXPECT_EQ(b, a * 3.0f);
  b -= a;
  EXPECT_EQ(b, a * 3.0f - a);
  EXPECT_EQ(b.m[0], 4.0f);
  TavMatrix3D t = a;
  t.setTranslation(TavVector3D(9, 8, 7));
  expectVec(t.getTranslation(), 9, 8, 7);
  t.setTranslation(a.getTranslation());
  // Putting the old translation back restores exact equality, so setTranslation left the other
  // elements alone.
  EXPECT_EQ(t, a);
}

TEST(Math3D, VectorOperations) {
  TavVector3D a(1, 2, 3), b(4, 5, 6);
  EXPECT_FLOAT_EQ(a.dot(b), 32);
  // The first component is 2 * 6 - 3 * 5 = -3, and the order matters: swapping the operands flips
  // every sign.
  expectVec(a.cross(b), -3, 6, -3);
  expectVec(TavVector3D(1, 0, 0).cross(TavVector3D(0, 1, 0)), 0, 0, 1);
  expectVec(a.negated(), -1, -2, -3);
  expectVec(a.multiplyComponents(b), 4, 10, 18);
  TavVector3D c = a;
  c -= b;
  c *= 2;
  EXPECT_EQ(c, TavVector3D(-6, -6, -6));
  EXPECT_TRUE(c != a);
  EXPECT_FALSE(c != TavVector3D(-6, -6, -6));
  EXPECT_FLOAT_EQ(TavVector3D(2, 3, 6).length(), 7);
  EXPECT_EQ(TavVector3D(TavVector2D(1, 2)), TavVector3D(1, 2, 0));
  // The z component becomes the 2D y, and the 3D y is discarded.
  EXPECT_EQ(a.toVector2DXZ(), TavVector2D(1, 3));
  EXPECT_FALSE(std::isfinite(TavVector3D().normalised().x));
}

TEST(Math3D, QuaternionAxisAngle) {
  TavQuaternion q;
  // The axis has length 2 and is normalised by the call. A quaternion stores half the angle, so z
  // and w are the sine and cosine of 45 degrees.
  q.setAxisAngle(kQuarterTurn, TavVector3D(0, 0, 2));
  expectQuat(q, 0, 0, kR, kR);
  expectVec(apply(q.toMatrix(), 1, 0, 0), 0, 1, 0);
  expectVec(q.rotate(TavVector3D(1, 0, 0)), 0, 1, 0);

  TavQuaternion back;
  back.fromMatrix(q.toMatrix());
  // A round trip through the matrix flips the sign of the vector part; inverse() is needed to get
  // q back.
  expectQuat(back, 0, 0, -kR, kR);
  expectQuat(back.inverse(), 0, 0, kR, kR);

  float angle = 0;
  TavVector3D axis;
  q.toAxisAngle(angle, axis);
  EXPECT_NEAR(angle, kQuarterTurn, 1e-5f);
  expectVec(axis, 0, 0, 1);
}

TEST(Math3D, QuaternionMatrixMatchesTheRotation) {
  // For assorted axes and angles (including ones that take every branch of fromMatrix), the
  // quaternion's matrix equals the axis-angle rotation matrix, rotate() agrees with it, and
  // fromMatrix gives back the conjugate.
  struct Case {
    float angle;
    TavVector3D axis;
  } cases[] = {
      {0.4f, TavVector3D(1, 2, 3)},   {2.0f, TavVector3D(0, 1, 0)},  {3.1f, TavVector3D(1, 0, 0)},
      {3.1f, TavVector3D(0, 1, 0.1f)}, {3.1f, TavVector3D(0, 0.1f, 1)}, {-1.2f, TavVector3D(-1, 1, 0.5f)},
  };
  for (const Case& c : cases) {
    // A failure inside a helper is reported at the helper's own line, so the trace tells which
    // angle was running.
    SCOPED_TRACE(c.angle);
    // The matrix rotation is given the unit axis, while setAxisAngle gets the raw one and has to
    // normalise it to agree.
    TavVector3D n = c.axis.normalised();
    TavQuaternion q;
    q.setAxisAngle(c.angle, c.axis);
    TavMatrix3D r;
    r.rotate(c.angle, n);
    expectNearMatrix(q.toMatrix(), r, 1e-5f);
    TavVector3D v(0.3f, -2, 1.5f);
    TavVector3D byMatrix = r.transformPoint(v);
    TavVector3D byQuat = q.rotate(v);
    expectVec(byQuat, byMatrix.x, byMatrix.y, byMatrix.z, 1e-4f);

    TavQuaternion f;
    f.fromMatrix(r);
    TavQuaternion expected = q.inverse();
    // q and -q describe the same rotation, and near a half turn w is close to 0 (about 0.02 for
    // 3.1), so fromMatrix may return either sign. Comparing w alone would be too weak there, hence
    // the x term.
    if (f.w * expected.w + f.x * expected.x < 0) expected = expected * -1.0f;  // same rotation
    expectQuat(f, expected.x, expected.y, expected.z, expected.w);
  }
}

TEST(Math3D, QuaternionProductComposesRotations) {
  TavQuaternion a, b;
  a.setAxisAngle(0.7f, TavVector3D(1, 0, 0));
  b.setAxisAngle(-1.3f, TavVector3D(0.2f, 1, 0.4f));
  TavQuaternion ab = a * b;
  // Against the textbook Hamilton product.
  float x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  float y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  float z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  float w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
  expectQuat(ab, x, y, z, w, 1e-5f);
  // (a * b) rotates by b first, then a.
  TavVector3D v(1, 2, 3);
  TavVector3D step = a.rotate(b.rotate(v));
  expectVec(ab.rotate(v), step.x, step.y, step.z, 1e-4f);
  expectNearMatrix(ab.toMatrix(), a.toMatrix() * b.toMatrix(), 1e-5f);

  TavQuaternion c = a;
  c.rotateAxisAngle(-1.3f, TavVector3D(0.2f, 1, 0.4f));
  // rotateAxisAngle multiplies on the right, so the added rotation acts before the one already in
  // c.
  expectQuat(c, ab.x, ab.y, ab.z, ab.w, 1e-6f);
  expectQuat(a * a.inverse(), 0, 0, 0, 1, 1e-6f);
}

TEST(Math3D, Slerp) {
  TavQuaternion from(0, 0, 0, 1), to(0, 0, 1, 0);
  TavQuaternion unnormalised(0, 0, 0, 2);
  // Very close to either end, slerp returns that endpoint untouched. The length of 2 shows this:
  // the result is neither normalised nor blended.
  EXPECT_EQ(TavQuaternion::slerp(unnormalised, to, 0.00005f), unnormalised);
  EXPECT_EQ(TavQuaternion::slerp(from, unnormalised, 0.9995f), unnormalised);
  // The two are at right angles, so each weight is sin(45) / sin(90) = 0.7071.
  expectQuat(TavQuaternion::slerp(from, to, 0.5f), 0, 0, kR, kR);

  // Quarter of the way between identity and a 90 degree turn is a 22.5 degree turn.
  TavQuaternion quarter;
  quarter.setAxisAngle(kQuarterTurn, TavVector3D(0, 1, 0));
  TavQuaternion expected;
  // Slerp divides the angle evenly: the quaternions are 45 degrees apart, half the turn, and a
  // quarter of that is 11.25, the half angle of a 22.5 degree turn.
  expected.setAxisAngle(kQuarterTurn / 4, TavVector3D(0, 1, 0));
  TavQuaternion s = TavQuaternion::slerp(from, quarter, 0.25f);
  expectQuat(s, expected.x, expected.y, expected.z, expected.w);

  // A negative dot product negates the first weight: halfway from the identity to
  // (0, 0, 0.6, -0.8) (c = -0.8) is (0, 0, 0.3162, -0.9487).
  expectQuat(TavQuaternion::slerp(from, TavQuaternion(0, 0, 0.6f, -0.8f), 0.5f), 0, 0,
             0.31622777f, -0.9486833f);

  // Exactly opposite signs: no not-a-number.
  TavQuaternion opposite = TavQuaternion::slerp(from, TavQuaternion(0, 0, 0, -1), 0.5f);
  // The dot product is -1, so after the sign change the angle is 0 and dividing by its sine would
  // give 0 / 0. Either sign of w is accepted, since both mean no rotation.
  EXPECT_TRUE(std::isfinite(opposite.w));
  EXPECT_NEAR(std::fabs(opposite.w), 1.0f, 1e-5f);
}
