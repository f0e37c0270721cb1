#pragma once
// The engine's matrices, handed to the graphics device. Column-major: element (row r,
// column c) is m[4c + r] (m[3c + r] for Mat3), translation in m[12..14]. Kept apart from
// the game's Matrix4 on purpose: no conversions between them.
//
// Vectors are passed as three floats.
#include <cstddef>

namespace xt {

struct alignas(16) Mat4 {
  float m[16];

  // The identity, ready before any code runs (constant-initialised).
  static const Mat4 identity;

  // General inverse by cofactors, in place; false and unchanged when |determinant| <= 1e-6.
  bool invert();
  // Copies other into this, then invert().
  bool invertFrom(const Mat4& other);
  void transpose();
  // this = this x other (other acts on a point first).
  void multiply(const Mat4& other);
  // out = a x b; out may be a or b.
  static void multiply(Mat4& out, const Mat4& a, const Mat4& b);

  // x, y through the 2D affine part, in place.
  static void transformPoint2(const Mat4& matrix, float point[2]);
  // (x, y, z, 1) through the matrix, then divided by w; false and unchanged when w is 0.
  static bool transformPointProjective(const Mat4& matrix, float point[3]);
  // count packed (x, y, z) points with w = 1, no division; destination may equal source.
  static void transformPoints3(const Mat4& matrix, int count, float* destination, const float* source);

  // Projections. A range of zero width would divide by zero, so it gives the identity.
  static void ortho(Mat4& out, float left, float right, float bottom, float top, float near, float far);
  static void frustum(Mat4& out, float left, float right, float bottom, float top, float near, float far);
  static void perspective(Mat4& out, float fovy, float aspect, float near, float far);
  static void perspectiveScaled(Mat4& out, float fovy, float aspect, float near, float far, float sx, float sy);

  // A direction that cannot be normalised (zero) stays zero rather than becoming NaN.
  static void lookAt(Mat4& out, const float eye[3], const float target[3], const float up[3]);
  static void placeFacing(Mat4& out, const float position[3], const float direction[3], const float up[3]);
  // The identity with its 3x3 part replaced by the rotation about a unit axis.
  static void makeRotation(Mat4& out, const float unitAxis[3], float degrees);
};

struct Mat3 {
  float m[9];

  // Values given row by row: the first three go to m[0], m[3], m[6].
  void set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8);
  int identity();  // answers 9
  void copy(const Mat3& other);
  void fromMat4(const Mat4& other);  // its upper-left 3x3
  void multiply(const Mat3& other);  // this = this x other
  static void multiply(Mat3& out, const Mat3& a, const Mat3& b);
  void multiplyScalar(float s);
  void add(const Mat3& other);
  bool equals(const Mat3& other) const;
};

// A block aligned to 16 bytes; throws std::bad_alloc when none is available.
void* alignedAlloc(std::size_t size);
void alignedFree(void* block);

}  // namespace xt
