/*
 * Builds, combines, applies and inverts 4x4 transforms for column vectors. Rotation goes through
 * the general product, while scale and translate update only the columns that such a product would
 * change. The projection and view setters overwrite all 16 elements, so they must come before any
 * scale, rotate or translate meant to act on points ahead of them. The determinant and the inverse
 * share one cofactor routine. Element-wise operators without assignment copy the matrix and apply
 * the compound form to the copy.
 */
#include "engine/core/math/Matrix3D.h"

#include <cmath>
#include <cstring>

#include "engine/core/object/Assert.h"

TavMatrix3D::TavMatrix3D(float m0, float m1, float m2, float m3, float m4, float m5, float m6,
                         float m7, float m8, float m9, float m10, float m11, float m12, float m13,
                         float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

// The pointer must lead to 16 readable floats, already in storage order.
TavMatrix3D::TavMatrix3D(const float values[16]) { std::memcpy(m, values, sizeof(m)); }

void TavMatrix3D::setIdentity() {
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Each column of the result is this matrix applied to the same column of o, so o's column 3, its
// translation, is carried through this transform as well.
void TavMatrix3D::multiply(const TavMatrix3D& o) {
  float r[16];
  for (int col = 0; col < 4; ++col) {
    const float* oc = &o.m[col * 4];
    for (int row = 0; row < 4; ++row) {
      r[col * 4 + row] =
          m[row] * oc[0] + m[4 + row] * oc[1] + m[8 + row] * oc[2] + m[12 + row] * oc[3];
    }
  }
  // Copied back only at the end: o may be this matrix, and its columns are read until the last
  // pass.
  std::memcpy(m, r, sizeof(m));
}

TavMatrix3D TavMatrix3D::operator*(const TavMatrix3D& other) const {
  TavMatrix3D r(*this);
  r.multiply(other);
  return r;
}

// Equals a product with diag(v.x, v.y, v.z, 1): the first three columns are multiplied and the
// translation column stays as it was.
void TavMatrix3D::scale(const TavVector3D& v) {
  for (int row = 0; row < 4; ++row) {
    m[row] *= v.x;
    m[4 + row] *= v.y;
    m[8 + row] *= v.z;
  }
}

void TavMatrix3D::rotate(float angle, const TavVector3D& axis) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  float d = 1.0f - c;
  float x = axis.x, y = axis.y, z = axis.z;
  // The axis-angle rotation matrix, written one column per line. A quarter turn about (0, 0, 1)
  // has c = 0, s = 1, so the first column is (0, 1, 0) and x turns to y. With an axis not of
  // length 1 the squares no longer sum to 1 and the matrix also distorts.
  TavMatrix3D r(c + x * x * d, x * y * d + z * s, x * z * d - y * s, 0.0f,
                x * y * d - z * s, c + y * y * d, y * z * d + x * s, 0.0f,
                x * z * d + y * s, y * z * d - x * s, c + z * z * d, 0.0f,
                0.0f, 0.0f, 0.0f, 1.0f);
  multiply(r);
}

// Only the last column changes, because the offset passes through the existing columns first:
// after a scale by 2, moving x by 3 adds 6 to element 12.
void TavMatrix3D::translate(const TavVector3D& v) {
  for (int row = 0; row < 4; ++row) {
    m[12 + row] += m[row] * v.x + m[4 + row] * v.y + m[8 + row] * v.z;
  }
}

void TavMatrix3D::transpose() {
  for (int col = 0; col < 4; ++col) {
    // Starts past the diagonal so that each pair is swapped once; a full loop would swap it back.
    for (int row = col + 1; row < 4; ++row) {
      float t = m[col * 4 + row];
      m[col * 4 + row] = m[row * 4 + col];
      m[row * 4 + col] = t;
    }
  }
}

void TavMatrix3D::transform(float& x, float& y, float& z, float& w) const {
  float nx = x * m[0] + y * m[4] + z * m[8] + w * m[12];
  float ny = x * m[1] + y * m[5] + z * m[9] + w * m[13];
  float nz = x * m[2] + y * m[6] + z * m[10] + w * m[14];
  float nw = x * m[3] + y * m[7] + z * m[11] + w * m[15];
  // The arguments are input and output at once, so they are written only after all four sums have
  // read them.
  x = nx;
  y = ny;
  z = nz;
  w = nw;
}

TavVector3D TavMatrix3D::transformPoint(const TavVector3D& p) const {
  float x = p.x, y = p.y, z = p.z, w = 1.0f;
  transform(x, y, z, w);
  // Affine matrices leave w at exactly 1 and skip the divisions. A projection with w = 0 gives
  // infinities or not-a-number here.
  if (w != 1.0f) {
    x /= w;
    y /= w;
    z /= w;
  }
  return TavVector3D(x, y, z);
}

TavVector3D TavMatrix3D::transformVector(const TavVector3D& v) const {
  return TavVector3D(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                     v.x * m[2] + v.y * m[6] + v.z * m[10]);
}

namespace {

// Cofactors of a 4x4 matrix in storage order; inv[i] is the (transposed) cofactor, so
// inverse = inv / det and det = m0*inv0 + m1*inv4 + m2*inv8 + m3*inv12.
void adjugate(const float* a, float* inv) {
  // These four entries use none of a[0] to a[3], which is why multiplying them by those four and
  // adding up gives the determinant.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
           a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
           a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
           a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
           a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
            a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
           a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
           a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
            a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
            a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
           a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
           a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
            a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
            a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
}

}  // namespace

float TavMatrix3D::determinant() const {
  float inv[16];
  adjugate(m, inv);
  return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

TavMatrix3D TavMatrix3D::inverse() const {
  float inv[16];
  adjugate(m, inv);
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // A singular matrix makes k infinite, so a caller that may hold one must check determinant()
  // first.
  float k = 1.0f / det;
  TavMatrix3D r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * k;
  return r;
}

// fovy is the full vertical angle in radians and aspect is width over height. Visible points have
// negative z. With near 1 and far 3, m10 = -2 and m14 = -3: z = -1 gives depth -1 / 1 = -1, and z
// = -3 gives 3 / 3 = 1.
void TavMatrix3D::setPerspective(float fovy, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fovy * 0.5f);
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (zFar + zNear) / (zNear - zFar);
  // Puts -z into w, so the later division by w shrinks distant points.
  m[11] = -1.0f;
  m[14] = 2.0f * zFar * zNear / (zNear - zFar);
}

void TavMatrix3D::setFrustum(float l, float r, float b, float t, float n, float f) {
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  m[0] = 2.0f * n / (r - l);
  m[5] = 2.0f * n / (t - b);
  // Both offsets are 0 for a symmetric window, and the result then matches setPerspective with t =
  // n * tan(fovy / 2) and r = t * aspect.
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = (f + n) / (n - f);
  m[11] = -1.0f;
  m[14] = 2.0f * f * n / (n - f);
}

void TavMatrix3D::setOrtho(float l, float r, float b, float t, float n, float f) {
  // The three differences are divisors below, and a zero one would fill the matrix with non-finite
  // values. Reversed bounds pass and mirror that axis.
  TAV_ASSERT_MSG(r != l, "Invalid Value: left == right");
  TAV_ASSERT_MSG(t != b, "Invalid Value: bottom == top");
  TAV_ASSERT_MSG(f != n, "Invalid Value: near == far");
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  m[0] = 2.0f / (r - l);
  m[5] = 2.0f / (t - b);
  // With near 1 and far 3, m10 = 1 and m14 = -2, so z = 1 maps to -1 and z = 3 to 1. The sign is
  // the opposite of setPerspective, where visible z is negative.
  m[10] = 2.0f / (f - n);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(f + n) / (f - n);
  m[15] = 1.0f;
}

void TavMatrix3D::setLookAt(const TavVector3D& eye, const TavVector3D& centre,
                            const TavVector3D& up) {
  // The eye must differ from centre, and up must not be parallel to the line between them, or
  // there is no direction to normalise.
  TavVector3D f = (centre - eye).normalised();
  TavVector3D u0 = up.normalised();
  // The side vector is normalised: with an up vector not at right angles to the view direction
  // the cross product is shorter than 1, and the view would squeeze x.
  TavVector3D s = f.cross(u0).normalised();
  TavVector3D u = s.cross(f);
  // The side, up and backward vectors fill rows, not columns: this is the inverse of the camera's
  // own rotation, and a transpose inverts a rotation.
  m[0] = s.x;
  m[4] = s.y;
  m[8] = s.z;
  m[1] = u.x;
  m[5] = u.y;
  m[9] = u.z;
  m[2] = -f.x;
  m[6] = -f.y;
  m[10] = -f.z;
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
  // Moves the eye to the origin. From (0, 0, 5) looking at the origin with up (0, 1, 0), m14 = -5,
  // so the origin lands 5 units ahead on negative z.
  m[12] = -s.dot(eye);
  m[13] = -u.dot(eye);
  m[14] = f.dot(eye);
}

TavMatrix3D TavMatrix3D::multiply3x3(const TavMatrix3D& o) const {
  TavMatrix3D r;
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) {
      r.m[col * 4 + row] =
          m[row] * o.m[col * 4] + m[4 + row] * o.m[col * 4 + 1] + m[8 + row] * o.m[col * 4 + 2];
    }
  }
  r.m[3] = r.m[7] = r.m[11] = r.m[12] = r.m[13] = r.m[14] = 0.0f;
  r.m[15] = 1.0f;
  return r;
}

// Compares exactly, without tolerance; a matrix holding not-a-number is unequal even to itself.
bool TavMatrix3D::operator==(const TavMatrix3D& o) const {
  for (int i = 0; i < 16; ++i) {
    if (m[i] != o.m[i]) return false;
  }
  return true;
}

// Element 15 is negated too, so transformPoint divides an affine result by w = -1 and returns the
// same point as before.
TavMatrix3D TavMatrix3D::operator-() const { return *this * -1.0f; }

TavMatrix3D TavMatrix3D::operator+(const TavMatrix3D& o) const { TavMatrix3D r(*this); return r += o; }
TavMatrix3D TavMatrix3D::operator-(const TavMatrix3D& o) const { TavMatrix3D r(*this); return r -= o; }
TavMatrix3D TavMatrix3D::operator+(float s) const { TavMatrix3D r(*this); return r += s; }
TavMatrix3D TavMatrix3D::operator-(float s) const { TavMatrix3D r(*this); return r -= s; }
TavMatrix3D TavMatrix3D::operator*(float s) const { TavMatrix3D r(*this); return r *= s; }

TavMatrix3D& TavMatrix3D::operator+=(const TavMatrix3D& o) {
  for (int i = 0; i < 16; ++i) m[i] += o.m[i];
  return *this;
}
TavMatrix3D& TavMatrix3D::operator-=(const TavMatrix3D& o) {
  for (int i = 0; i < 16; ++i) m[i] -= o.m[i];
  return *this;
}
TavMatrix3D& TavMatrix3D::operator+=(float s) {
  for (int i = 0; i < 16; ++i) m[i] += s;
  return *this;
}
TavMatrix3D& TavMatrix3D::operator-=(float s) {
  for (int i = 0; i < 16; ++i) m[i] -= s;
  return *this;
}
TavMatrix3D& TavMatrix3D::operator*=(float s) {
  for (int i = 0; i < 16; ++i) m[i] *= s;
  return *this;
}
