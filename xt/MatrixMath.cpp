/*
 * Implements the float[16] column-major arithmetic shared by both matrix types: identity,
 * transpose, product, affine point transforms, the projection, rotation, view and placement
 * builders, and a double-precision cofactor inverse. No routine keeps state; each works only on
 * the arrays it is given. The builders either write all sixteen elements or start from the
 * identity, so earlier contents never leak into a result, and the in-place routines copy their
 * inputs to locals before writing.
 */
#include "xt/MatrixMath.h"

#include <cmath>
#include <cstring>

namespace xt {

namespace {

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross3(float out[3], const float a[3], const float b[3]) {
  // Components go into locals first so out may be the same array as a or b.
  float x = a[1] * b[2] - a[2] * b[1];
  float y = a[2] * b[0] - a[0] * b[2];
  float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// Leaves a zero (or NaN-length) vector as it is.
void normalize3(float v[3]) {
  float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero or NaN length fails this test, so such a vector stays as it is instead of turning into
  // NaNs.
  if (len > 0.0f) {
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
  }
}

}  // namespace

void setIdentity4x4(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void transpose4x4(float m[16]) {
  for (int r = 0; r < 4; ++r) {
    // c starts above the diagonal so each off-diagonal pair is swapped exactly once.
    for (int c = r + 1; c < 4; ++c) {
      float tmp = m[4 * c + r];
      m[4 * c + r] = m[4 * r + c];
      m[4 * r + c] = tmp;
    }
  }
}

void multiply4x4(float out[16], const float a[16], const float b[16]) {
  float result[16];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        // Row r of a times column c of b, both read column-major; summing into result rather than
        // out lets out alias a or b.
        sum += a[4 * k + r] * b[4 * c + k];
      }
      result[4 * c + r] = sum;
    }
  }
  std::memcpy(out, result, sizeof result);
}

void transformAffine2(const float m[16], float point[2]) {
  float x = point[0];
  float y = point[1];
  // Only the x and y columns and the translation are used; the z column and the bottom row play no
  // part.
  point[0] = m[0] * x + m[4] * y + m[12];
  point[1] = m[1] * x + m[5] * y + m[13];
}

void transformAffine3(const float m[16], float point[3]) {
  float x = point[0];
  float y = point[1];
  float z = point[2];
  point[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
  point[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
  point[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

void orthoMatrix(float m[16], float left, float right, float bottom, float top, float near, float far) {
  setIdentity4x4(m);
  // The identity is written before this check, so a zero-width range returns it as is. With left
  // -1 and right 1, m[0] = 1 and m[12] = 0; eye-space z = -near maps to -1 and z = -far to +1.
  if (right == left || top == bottom || far == near) {
    return;
  }
  m[0] = 2.0f / (right - left);
  m[5] = 2.0f / (top - bottom);
  m[10] = -2.0f / (far - near);
  m[12] = -(right + left) / (right - left);
  m[13] = -(top + bottom) / (top - bottom);
  m[14] = -(far + near) / (far - near);
}

void frustumMatrix(float m[16], float left, float right, float bottom, float top, float near, float far) {
  if (right == left || top == bottom || far == near) {
    setIdentity4x4(m);
    return;
  }
  // Zeroing first matters because only seven elements are set below; m[15] stays 0 so that w comes
  // out as -z through m[11] = -1.
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = 2.0f * near / (right - left);
  m[5] = 2.0f * near / (top - bottom);
  m[8] = (right + left) / (right - left);
  m[9] = (top + bottom) / (top - bottom);
  m[10] = -(far + near) / (far - near);
  m[11] = -1.0f;
  m[14] = -2.0f * far * near / (far - near);
}

void perspectiveMatrix(float m[16], float fovy, float aspect, float near, float far, float sx, float sy) {
  // kDegreesToHalfRadians halves the angle while converting, so top is near * tan(fovy / 2); the
  // symmetric bounds then go to frustumMatrix.
  float top = near * std::tan(fovy * kDegreesToHalfRadians);
  float right = aspect * top * sx;
  top *= sy;
  frustumMatrix(m, -right, right, -top, top, near, far);
}

void rotationMatrix(float m[16], const float axis[3], float degrees) {
  setIdentity4x4(m);
  float a = degrees * kDegreesToRadians;
  float c = std::cos(a);
  float s = std::sin(a);
  float t = 1.0f - c;
  float x = axis[0], y = axis[1], z = axis[2];
  // Rotation about (x, y, z) in the x²t + c form, stored column-major so m[1] is row 1, column 0.
  // Axis (0, 0, 1) at 90 degrees gives m[0] about 0, m[1] = 1, m[4] = -1: the x axis turns onto y.
  m[0] = x * x * t + c;
  m[1] = x * y * t + z * s;
  m[2] = x * z * t - y * s;
  m[4] = x * y * t - z * s;
  m[5] = y * y * t + c;
  m[6] = y * z * t + x * s;
  m[8] = x * z * t + y * s;
  m[9] = y * z * t - x * s;
  m[10] = z * z * t + c;
}

void lookAtMatrix(float m[16], const float eye[3], const float target[3], const float up[3], bool unitSide) {
  float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  normalize3(f);
  float s[3];
  // side = forward x up; when unitSide is false its length is whatever the cross product gives.
  cross3(s, f, up);
  if (unitSide) {
    normalize3(s);
  }
  float u[3];
  cross3(u, s, f);
  // The rows are side, up and minus forward, so the camera looks down its own -z. Each translation
  // entry is minus its row dotted with eye, which sends eye to the origin.
  m[0] = s[0];
  m[4] = s[1];
  m[8] = s[2];
  m[12] = -dot3(s, eye);
  m[1] = u[0];
  m[5] = u[1];
  m[9] = u[2];
  m[13] = -dot3(u, eye);
  m[2] = -f[0];
  m[6] = -f[1];
  m[10] = -f[2];
  m[14] = dot3(f, eye);
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
}

void placeFacingMatrix(float m[16], const float position[3], const float direction[3], const float up[3]) {
  float f[3] = {direction[0], direction[1], direction[2]};
  normalize3(f);
  float r[3];
  // right = up x forward, then normalised; when up is parallel to direction it is zero and stays
  // zero, and so does the axis built from it.
  cross3(r, up, f);
  normalize3(r);
  float v[3];
  // forward x right already has unit length when both are unit and perpendicular, so it is not
  // normalised again.
  cross3(v, f, r);
  // The axes and position go into the columns, carrying object space into the world, the reverse
  // of lookAtMatrix's rows.
  m[0] = r[0];
  m[1] = r[1];
  m[2] = r[2];
  m[4] = v[0];
  m[5] = v[1];
  m[6] = v[2];
  m[8] = f[0];
  m[9] = f[1];
  m[10] = f[2];
  m[12] = position[0];
  m[13] = position[1];
  m[14] = position[2];
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
}

// Works in double precision: twelve 2x2 minors of the top and bottom row pairs give the
// determinant and all cofactors, and out receives the adjugate times 1/det in column-major order.
double invert4x4(const float m[16], double out[16]) {
  // a[r][c] is row r, column c.
  double a[4][4];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      a[r][c] = m[4 * c + r];
    }
  }
  // 2x2 minors of the top two rows (s) and of the bottom two rows (c).
  double s0 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  double s1 = a[0][0] * a[1][2] - a[0][2] * a[1][0];
  double s2 = a[0][0] * a[1][3] - a[0][3] * a[1][0];
  double s3 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  double s4 = a[0][1] * a[1][3] - a[0][3] * a[1][1];
  double s5 = a[0][2] * a[1][3] - a[0][3] * a[1][2];
  double c5 = a[2][2] * a[3][3] - a[2][3] * a[3][2];
  double c4 = a[2][1] * a[3][3] - a[2][3] * a[3][1];
  double c3 = a[2][1] * a[3][2] - a[2][2] * a[3][1];
  double c2 = a[2][0] * a[3][3] - a[2][3] * a[3][0];
  double c1 = a[2][0] * a[3][2] - a[2][2] * a[3][0];
  double c0 = a[2][0] * a[3][1] - a[2][1] * a[3][0];
  // Laplace expansion along the top two rows, each top minor paired with its complementary bottom
  // minor; the identity gives det 1 from s0 * c5.
  double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (det == 0.0) {
    return 0.0;
  }
  double inv[4][4];
  inv[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
  inv[0][1] = -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3;
  inv[0][2] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
  inv[0][3] = -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3;
  inv[1][0] = -a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1;
  inv[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
  inv[1][2] = -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1;
  inv[1][3] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
  inv[2][0] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
  inv[2][1] = -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0;
  inv[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
  inv[2][3] = -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0;
  inv[3][0] = -a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0;
  inv[3][1] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
  inv[3][2] = -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0;
  inv[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;
  double invDet = 1.0 / det;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      out[4 * c + r] = inv[r][c] * invDet;
    }
  }
  return det;
}

}  // namespace xt
