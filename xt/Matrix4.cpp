/*
 * Implements the game's vector, plane and column-major 4x4 matrix operations, mostly by passing
 * the sixteen floats in m to the shared xt routines while keeping the caller-side rules here: the
 * relative singularity tests of both inverses, the argument check in perspectiveScaled, and the
 * scale and translation setters. Vector3 arguments are copied into float arrays before the shared
 * routines see them. Strided point batches go one point at a time through a small local buffer.
 * The builders and setters overwrite the whole matrix, so they come before any multiply that
 * composes onto it.
 */
#include "xt/Matrix4.h"

#include <cmath>
#include <cstring>

#include "xt/MatrixMath.h"

namespace {

// Vector3<float> lies out as three floats; the shared routines take such arrays.
void toArray(const Vector3<float>& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Each of count points (n floats at the start of every strided record) through transform,
// copied out first so that source and destination may be the same memory.
template <int n>
void transformStrided(const float* m, void (*transform)(const float*, float*), int count, int sourceStride,
                      const void* source, int destinationStride, void* destination) {
  const unsigned char* from = static_cast<const unsigned char*>(source);
  unsigned char* to = static_cast<unsigned char*>(destination);
  for (int i = 0; i < count; ++i) {
    float p[n];
    // Going through memcpy lets records sit at any byte alignment; the offset is formed in long
    // rather than int before multiplying by the stride.
    std::memcpy(p, from + static_cast<long>(i) * sourceStride, sizeof p);
    transform(m, p);
    std::memcpy(to + static_cast<long>(i) * destinationStride, p, sizeof p);
  }
}

}  // namespace

// Plain Euclidean norm: (3, 4, 0) gives 5.
float length(const Vector3<float>& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

bool normalize(Vector3<float>& v) {
  float len = length(v);
  // The negated test makes a NaN length answer false as well, leaving v unchanged.
  if (!(len > 0.0f)) {
    return false;
  }
  // Dividing (rather than multiplying by 1/len) keeps tiny vectors from overflowing.
  v.x /= len;
  v.y /= len;
  v.z /= len;
  return true;
}

void Plane::makeFromNormalDistance(const float n[3], float distance) {
  normal[0] = n[0];
  normal[1] = n[1];
  normal[2] = n[2];
  // With d = -distance a point p lies on the plane when normal . p = distance; normal (0, 1, 0)
  // and distance 5 give the plane y = 5.
  d = -distance;
}

void Plane::makeFromPointNormal(const float point[3], const float n[3]) {
  normal[0] = n[0];
  normal[1] = n[1];
  normal[2] = n[2];
  // Setting d = -(normal . point) makes signedDistance(point) exactly 0, so the plane passes
  // through point.
  d = -(n[0] * point[0] + n[1] * point[1] + n[2] * point[2]);
}

float Plane::signedDistance(const float p[3]) const {
  // A true distance only when normal has unit length; otherwise the result is scaled by |normal|.
  return normal[0] * p[0] + normal[1] * p[1] + normal[2] * p[2] + d;
}

bool Plane::normalize() {
  float len = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (!(len > 0.0001f)) {
    return false;
  }
  normal[0] /= len;
  normal[1] /= len;
  normal[2] /= len;
  // Dividing d by the same length keeps the same plane: normal (0, 0, 2), d = -4 becomes (0, 0,
  // 1), d = -2, still the plane z = 2.
  d /= len;
  return true;
}

Matrix4::Matrix4(const float values[16]) { std::memcpy(m, values, sizeof m); }

void Matrix4::set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9,
                  float a10, float a11, float a12, float a13, float a14, float a15) {
  // The arguments arrive row by row and are written transposed into the column-major array, so a3
  // (row 0, column 3) lands in m[12], the x translation.
  const float rows[16] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      m[4 * c + r] = rows[4 * r + c];
    }
  }
}

void Matrix4::copy(const Matrix4& from) { std::memcpy(m, from.m, sizeof m); }

int Matrix4::copy(const float from[16]) {
  std::memcpy(m, from, sizeof m);
  return 16;
}

void Matrix4::multiplyScalar(float s) {
  for (float& e : m) {
    e *= s;
  }
}

void Matrix4::add(const Matrix4& other) {
  for (int i = 0; i < 16; ++i) {
    m[i] += other.m[i];
  }
}

// multiply4x4 builds the product in its own buffer before copying, so m can be both the output and
// the left operand.
void Matrix4::multiply(const Matrix4& other) { xt::multiply4x4(m, m, other.m); }

bool Matrix4::inverse() {
  // a(r, c) of the upper 3x3 part.
  auto a = [this](int r, int c) { return static_cast<double>(m[4 * c + r]); };
  // The six products of the determinant, sorted by sign so that cancellation can be
  // measured against their size: a tiny determinant of large entries counts as singular.
  const double terms[6] = {
      a(0, 0) * a(1, 1) * a(2, 2),  a(0, 1) * a(1, 2) * a(2, 0),  a(0, 2) * a(1, 0) * a(2, 1),
      -a(0, 2) * a(1, 1) * a(2, 0), -a(0, 1) * a(1, 0) * a(2, 2), -a(0, 0) * a(1, 2) * a(2, 1),
  };
  // positive - negative below is the sum of the six terms' magnitudes, the scale against which
  // cancellation in the determinant is judged.
  double positive = 0.0;
  double negative = 0.0;
  for (double t : terms) {
    if (t >= 0.0) {
      positive += t;
    } else {
      negative += t;
    }
  }
  double det = positive + negative;
  // A relative test: the identity scaled by 1e-6 has det 1e-18 but ratio 1, so it inverts, while
  // entries near 1 whose terms cancel down to 1e-16 are refused.
  if (det == 0.0 || std::fabs(det / (positive - negative)) < 1e-15) {
    return false;
  }
  double inv[3][3];
  // Each entry is a cofactor of the transposed 3x3 (the adjugate) over det, giving the inverse of
  // the linear part directly in row-column order.
  inv[0][0] = (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) / det;
  inv[0][1] = -(a(0, 1) * a(2, 2) - a(0, 2) * a(2, 1)) / det;
  inv[0][2] = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) / det;
  inv[1][0] = -(a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) / det;
  inv[1][1] = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) / det;
  inv[1][2] = -(a(0, 0) * a(1, 2) - a(0, 2) * a(1, 0)) / det;
  inv[2][0] = (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0)) / det;
  inv[2][1] = -(a(0, 0) * a(2, 1) - a(0, 1) * a(2, 0)) / det;
  inv[2][2] = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) / det;
  // The old translation is saved first because the loop below overwrites m[12..14] while later
  // rows still need all three values.
  const double t[3] = {m[12], m[13], m[14]};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      m[4 * c + r] = static_cast<float>(inv[r][c]);
    }
    // The inverse of x -> A x + t is x -> A⁻¹ x - A⁻¹ t, so the new translation is -A⁻¹ t, row by
    // row.
    m[12 + r] = static_cast<float>(-(inv[r][0] * t[0] + inv[r][1] * t[1] + inv[r][2] * t[2]));
  }
  // The bottom row is set to 0, 0, 0, 1 whatever it held before.
  m[3] = 0.0f;
  m[7] = 0.0f;
  m[11] = 0.0f;
  m[15] = 1.0f;
  return true;
}

bool Matrix4::inverseGeneral() {
  double out[16];
  // out is copied into m only after both tests below pass, so an untouched out is never read.
  double det = xt::invert4x4(m, out);
  // Compare the determinant with the largest it could be for rows of these lengths, so that
  // the test does not depend on the matrix's overall scale.
  double bound = 1.0;
  for (int r = 0; r < 4; ++r) {
    double sum = 0.0;
    for (int c = 0; c < 4; ++c) {
      sum += static_cast<double>(m[4 * c + r]) * m[4 * c + r];
    }
    // The product of the row lengths bounds |det| (Hadamard's inequality), keeping the ratio
    // within 0..1: the identity scaled by 1000 has det 1e12 and bound 1e12, ratio 1.
    bound *= std::sqrt(sum);
  }
  // The negated comparison refuses a NaN ratio as well; det == 0 is tested first, so a zero row,
  // which makes both det and bound 0, never reaches the division.
  if (det == 0.0 || !(std::fabs(det) / bound >= 1e-15)) {
    return false;
  }
  for (int i = 0; i < 16; ++i) {
    m[i] = static_cast<float>(out[i]);
  }
  return true;
}

void Matrix4::transpose() { xt::transpose4x4(m); }

void Matrix4::transformPoint2(float point[2]) const { xt::transformAffine2(m, point); }

void Matrix4::transformPoints2(int count, int sourceStride, const void* source, int destinationStride,
                               void* destination) const {
  // Only the first two floats of each record are read and written; other bytes in the destination
  // records keep their values.
  transformStrided<2>(m, &xt::transformAffine2, count, sourceStride, source, destinationStride, destination);
}

void Matrix4::transformPoint3(float point[3]) const { xt::transformAffine3(m, point); }

void Matrix4::transformPoints3(int count, int sourceStride, const void* source, int destinationStride,
                               void* destination) const {
  transformStrided<3>(m, &xt::transformAffine3, count, sourceStride, source, destinationStride, destination);
}

void Matrix4::transformVec4(float v[4]) const {
  // The input is copied first so each output row can be written into v while later rows still read
  // the original components; w is kept, not divided out.
  float in[4] = {v[0], v[1], v[2], v[3]};
  for (int r = 0; r < 4; ++r) {
    v[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
  }
}

void Matrix4::setIdentity() { xt::setIdentity4x4(m); }

void Matrix4::ortho(float left, float right, float bottom, float top, float near, float far) {
  xt::orthoMatrix(m, left, right, bottom, top, near, far);
}

void Matrix4::frustum(float left, float right, float bottom, float top, float near, float far) {
  xt::frustumMatrix(m, left, right, bottom, top, near, far);
}

void Matrix4::perspective(float fovy, float aspect, float near, float far) {
  perspectiveScaled(fovy, aspect, near, far, 1.0f, 1.0f);
}

void Matrix4::perspectiveScaled(float fovy, float aspect, float near, float far, float sx, float sy) {
  // The negated conjunction sends NaN arguments to the identity too. Valid input such as fovy 90,
  // aspect 2, near 1 gives a top of 1 and a right of 2 with sx = sy = 1.
  if (!(near < far && aspect > 0.0f && fovy > 0.0f && fovy < 180.0f)) {
    setIdentity();
    return;
  }
  xt::perspectiveMatrix(m, fovy, aspect, near, far, sx, sy);
}

void Matrix4::lookAt(const Vector3<float>& eye, const Vector3<float>& target, const Vector3<float>& up) {
  float e[3], t[3], u[3];
  toArray(eye, e);
  toArray(target, t);
  toArray(up, u);
  // With unitSide false the side axis is the raw cross product of view direction and up, its
  // length |up| times the sine of their angle.
  xt::lookAtMatrix(m, e, t, u, false);
}

void Matrix4::placeFacing(const Vector3<float>& position, const Vector3<float>& direction, const Vector3<float>& up) {
  float p[3], d[3], u[3];
  toArray(position, p);
  toArray(direction, d);
  toArray(up, u);
  xt::placeFacingMatrix(m, p, d, u);
}

void Matrix4::setRotation(const Vector3<float>& axis, float degrees) {
  float a[3];
  toArray(axis, a);
  xt::rotationMatrix(m, a, degrees);
}

void Matrix4::setScale(float factor) {
  setIdentity();
  // Starting from the identity clears any old translation and off-diagonal terms; m[0], m[5] and
  // m[10] are the x, y and z scales.
  m[0] = m[5] = m[10] = factor;
}

void Matrix4::setScale(const Vector3<float>& factors) {
  setIdentity();
  m[0] = factors.x;
  m[5] = factors.y;
  m[10] = factors.z;
}

void Matrix4::setTranslation(const Vector3<float>& t) { setTranslation(t.x, t.y, t.z); }

void Matrix4::setTranslation(float x, float y, float z) {
  setIdentity();
  // The column-major layout keeps the translation in the last column, m[12], m[13], m[14].
  m[12] = x;
  m[13] = y;
  m[14] = z;
}
