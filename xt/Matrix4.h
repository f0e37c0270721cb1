#pragma once
// The game's own matrix and vector maths (not the engine's Mat4, nor the model toolkit's
// matrices: the three follow different conventions and never convert into each other).
//
// Matrix4 is column-major: element (row r, column c) is m[4c + r], the translation sits in
// m[12], m[13], m[14], and a point is a column vector multiplied from the right (M x v).

template <typename T>
struct Vector3 {
  T x, y, z;

  Vector3() : x(0), y(0), z(0) {}
  Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
};

template <typename T>
inline Vector3<T> operator+(const Vector3<T>& a, const Vector3<T>& b) {
  return Vector3<T>(a.x + b.x, a.y + b.y, a.z + b.z);
}
template <typename T>
inline Vector3<T> operator-(const Vector3<T>& a, const Vector3<T>& b) {
  return Vector3<T>(a.x - b.x, a.y - b.y, a.z - b.z);
}
template <typename T>
inline Vector3<T> operator*(const Vector3<T>& a, T s) {
  return Vector3<T>(a.x * s, a.y * s, a.z * s);
}
template <typename T>
inline T dot(const Vector3<T>& a, const Vector3<T>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <typename T>
inline Vector3<T> cross(const Vector3<T>& a, const Vector3<T>& b) {
  return Vector3<T>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float length(const Vector3<float>& v);
// Scales v to unit length; a zero vector has no direction, so it answers false and stays as it is.
bool normalize(Vector3<float>& v);

// normal . p + d = 0 on the plane; with a unit normal, normal . p + d is the signed distance.
struct Plane {
  float normal[3];
  float d;

  void makeFromNormalDistance(const float n[3], float distance);  // d = -distance
  void makeFromPointNormal(const float point[3], const float n[3]);
  float signedDistance(const float p[3]) const;
  // Divides normal and d by |normal|; false and unchanged when |normal| <= 0.0001.
  bool normalize();
};

class Matrix4 {
 public:
  float m[16];

  // Leaves the elements as they are (write Matrix4 x{} for zeros).
  Matrix4() = default;
  explicit Matrix4(const float values[16]);

  // Values given row by row: the first four go to m[0], m[4], m[8], m[12].
  void set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9,
           float a10, float a11, float a12, float a13, float a14, float a15);
  void copy(const Matrix4& from);
  int copy(const float from[16]);  // answers 16, the count copied
  float* ptr() { return m; }
  const float* ptr() const { return m; }

  void multiplyScalar(float s);
  void add(const Matrix4& other);
  // this = this x other: other acts on a point first.
  void multiply(const Matrix4& other);
  // Inverse of an affine matrix (the bottom row taken as 0, 0, 0, 1); false and unchanged
  // when the 3x3 part is singular.
  bool inverse();
  // Inverse of any 4x4 matrix, projections included; false and unchanged when singular.
  bool inverseGeneral();
  void transpose();

  void transformPoint2(float point[2]) const;  // x, y through the 2D affine part
  // count points, strides in bytes; source and destination may be the same memory.
  void transformPoints2(int count, int sourceStride, const void* source, int destinationStride,
                        void* destination) const;
  void transformPoint3(float point[3]) const;  // w taken as 1, no division
  void transformPoints3(int count, int sourceStride, const void* source, int destinationStride,
                        void* destination) const;
  void transformVec4(float v[4]) const;

  // Projections. A range of zero width (left = right, bottom = top or near = far) would
  // divide by zero, so it gives the identity instead.
  void ortho(float left, float right, float bottom, float top, float near, float far);
  void frustum(float left, float right, float bottom, float top, float near, float far);
  // Identity unless near < far, aspect > 0 and 0 < fovy < 180 (degrees).
  void perspective(float fovy, float aspect, float near, float far);
  void perspectiveScaled(float fovy, float aspect, float near, float far, float sx, float sy);

  // View matrix from eye to target; for an orthonormal result up must be a unit vector
  // perpendicular to the view direction.
  void lookAt(const Vector3<float>& eye, const Vector3<float>& target, const Vector3<float>& up);
  // Model matrix putting an object at position with its z axis along direction.
  void placeFacing(const Vector3<float>& position, const Vector3<float>& direction, const Vector3<float>& up);

  // Each of these replaces the whole matrix (it does not compose with what was there):
  // a rotation about a unit axis, a scaling, a translation.
  void setRotation(const Vector3<float>& unitAxis, float degrees);
  void setScale(float factor);
  void setScale(const Vector3<float>& factors);
  void setTranslation(const Vector3<float>& t);
  void setTranslation(float x, float y, float z);

 private:
  void setIdentity();
};
