#pragma once
// The arithmetic shared by the game's Matrix4 and the engine's Mat4. Both are 16 floats,
// column-major (row r, column c at 4c + r), translation in elements 12-14, so the same
// float[16] routines serve both while the two types stay apart and never convert into
// each other. Each caller keeps its own rules (its singularity test, its range checks).

namespace xt {

// pi / 180 and pi / 360 as the game has always rounded them.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kDegreesToHalfRadians = 0.008726646f;

void setIdentity4x4(float m[16]);
void transpose4x4(float m[16]);
// out = a x b (b acts on a point first); out may be a or b.
void multiply4x4(float out[16], const float a[16], const float b[16]);

// (x, y) through the 2D affine part, in place.
void transformAffine2(const float m[16], float point[2]);
// (x, y, z, 1) through the matrix, in place, without dividing by w.
void transformAffine3(const float m[16], float point[3]);

// Projections. A range of zero width would divide by zero, so it gives the identity.
void orthoMatrix(float m[16], float left, float right, float bottom, float top, float near, float far);
void frustumMatrix(float m[16], float left, float right, float bottom, float top, float near, float far);
// The symmetric frustum of a vertical field of view in degrees, its horizontal bounds
// scaled by sx and its vertical ones by sy.
void perspectiveMatrix(float m[16], float fovy, float aspect, float near, float far, float sx, float sy);

// The identity with its 3x3 part the rotation about axis (taken as given, not normalised).
void rotationMatrix(float m[16], const float axis[3], float degrees);
// A view from eye towards target; the side axis (view direction x up) is normalised only
// when unitSide is set. A direction that cannot be normalised stays zero, never NaN.
void lookAtMatrix(float m[16], const float eye[3], const float target[3], const float up[3], bool unitSide);
// A model matrix putting an object at position with its z axis along direction.
void placeFacingMatrix(float m[16], const float position[3], const float direction[3], const float up[3]);

// Writes the adjugate of m divided by its determinant into out (column-major) and answers
// the determinant, worked in double precision; when the determinant is 0, out is left
// untouched.
double invert4x4(const float m[16], double out[16]);

}  // namespace xt
