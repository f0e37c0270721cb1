/*
 * Mat4 work is passed to the MatrixMath helpers on its float array, and the inverse is computed in
 * double and narrowed to float only on success. Mat3 arithmetic is written out here over its nine
 * column-major floats. alignedAlloc pairs posix_memalign with free to give 16-byte aligned blocks.
 */
#include "xt/Mat4.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "xt/MatrixMath.h"

namespace xt {

const Mat4 Mat4::identity = {
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};

bool Mat4::invert() {
  double out[16];
  double det = invert4x4(m, out);
  // The negated comparison makes a NaN determinant fail too, and m is overwritten only after this
  // check passes.
  if (!(std::fabs(det) > 1e-6)) {
    return false;
  }
  for (int i = 0; i < 16; ++i) {
    m[i] = static_cast<float>(out[i]);
  }
  return true;
}

bool Mat4::invertFrom(const Mat4& other) {
  *this = other;
  return invert();
}

void Mat4::transpose() { transpose4x4(m); }

void Mat4::multiply(const Mat4& other) { multiply(*this, *this, other); }

void Mat4::multiply(Mat4& out, const Mat4& a, const Mat4& b) { multiply4x4(out.m, a.m, b.m); }

void Mat4::transformPoint2(const Mat4& matrix, float point[2]) { transformAffine2(matrix.m, point); }

bool Mat4::transformPointProjective(const Mat4& matrix, float point[3]) {
  const float* m = matrix.m;
  float x = point[0], y = point[1], z = point[2];
  // w comes from the bottom row, m[3], m[7], m[11] and m[15], so for an affine matrix it is 1 and
  // the point passes through undivided.
  float w = m[3] * x + m[7] * y + m[11] * z + m[15];
  if (w == 0.0f) {
    return false;
  }
  float r = 1.0f / w;
  point[0] = (m[0] * x + m[4] * y + m[8] * z + m[12]) * r;
  point[1] = (m[1] * x + m[5] * y + m[9] * z + m[13]) * r;
  point[2] = (m[2] * x + m[6] * y + m[10] * z + m[14]) * r;
  return true;
}

void Mat4::transformPoints3(const Mat4& matrix, int count, float* destination, const float* source) {
  for (int i = 0; i < count; ++i) {
    // Each point is read whole into p before any coordinate is written, which is what lets
    // destination equal source.
    float p[3] = {source[3 * i], source[3 * i + 1], source[3 * i + 2]};
    transformAffine3(matrix.m, p);
    destination[3 * i] = p[0];
    destination[3 * i + 1] = p[1];
    destination[3 * i + 2] = p[2];
  }
}

void Mat4::ortho(Mat4& out, float left, float right, float bottom, float top, float near, float far) {
  orthoMatrix(out.m, left, right, bottom, top, near, far);
}

void Mat4::frustum(Mat4& out, float left, float right, float bottom, float top, float near, float far) {
  frustumMatrix(out.m, left, right, bottom, top, near, far);
}

void Mat4::perspective(Mat4& out, float fovy, float aspect, float near, float far) {
  perspectiveScaled(out, fovy, aspect, near, far, 1.0f, 1.0f);
}

void Mat4::perspectiveScaled(Mat4& out, float fovy, float aspect, float near, float far, float sx, float sy) {
  perspectiveMatrix(out.m, fovy, aspect, near, far, sx, sy);
}

void Mat4::lookAt(Mat4& out, const float eye[3], const float target[3], const float up[3]) {
  lookAtMatrix(out.m, eye, target, up, true);
}

void Mat4::placeFacing(Mat4& out, const float position[3], const float direction[3], const float up[3]) {
  placeFacingMatrix(out.m, position, direction, up);
}

void Mat4::makeRotation(Mat4& out, const float axis[3], float degrees) { rotationMatrix(out.m, axis, degrees); }

void Mat3::set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8) {
  const float rows[9] = {a0, a1, a2, a3, a4, a5, a6, a7, a8};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Input comes row by row and is stored column-major, so r = 0, c = 1 puts a1 (row 0, column
      // 1) at m[3].
      m[3 * c + r] = rows[3 * r + c];
    }
  }
}

int Mat3::identity() {
  static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::memcpy(m, kIdentity, sizeof m);
  return 9;
}

void Mat3::copy(const Mat3& other) { std::memcpy(m, other.m, sizeof m); }

void Mat3::fromMat4(const Mat4& other) {
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      // Column c keeps rows 0 to 2 of the Mat4's stride-4 column, so m[3] = other.m[4]; the
      // translation in m[12..14] is dropped.
      m[3 * c + r] = other.m[4 * c + r];
    }
  }
}

void Mat3::multiply(const Mat3& other) { multiply(*this, *this, other); }

void Mat3::multiply(Mat3& out, const Mat3& a, const Mat3& b) {
  // Summing into result and copying at the end keeps the answer right when out is a or b, as in
  // multiply(other).
  float result[9];
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) {
        sum += a.m[3 * k + r] * b.m[3 * c + k];
      }
      result[3 * c + r] = sum;
    }
  }
  std::memcpy(out.m, result, sizeof result);
}

void Mat3::multiplyScalar(float s) {
  for (float& e : m) {
    e *= s;
  }
}

void Mat3::add(const Mat3& other) {
  for (int i = 0; i < 9; ++i) {
    m[i] += other.m[i];
  }
}

bool Mat3::equals(const Mat3& other) const {
  for (int i = 0; i < 9; ++i) {
    // The comparison is exact: 0.0 equals -0.0, and a matrix holding NaN is not equal even to
    // itself.
    if (m[i] != other.m[i]) {
      return false;
    }
  }
  return true;
}

void* alignedAlloc(std::size_t size) {
  void* block = nullptr;
  // A zero size is raised to 16 so a real block is still returned, and the 16-byte alignment
  // matches Mat4's alignas(16).
  if (posix_memalign(&block, 16, size == 0 ? 16 : size) != 0) {
    throw std::bad_alloc();
  }
  return block;
}

void alignedFree(void* block) { std::free(block); }

}  // namespace xt
