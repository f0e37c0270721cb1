#pragma once
// The model toolkit's single-precision maths. Its conventions are its own and must not be
// mixed with the game's or the engine's matrices: element f[4r + c] is row r, column c;
// vectors are rows multiplied on the left (v' = v x M), so the translation sits in
// f[12..14] and A x B applies A first.
//
// Every operation takes its output first and may write over one of its inputs.
// Degenerate input never yields NaN silently: singular matrices and degenerate
// projections leave the output as it was, and a zero vector normalises to zero.
#include <cstdint>

struct ToolMATRIXf {
  float f[16];
};

struct ToolVec3 {
  float x, y, z;
};

struct ToolVec4 {
  float x, y, z, w;
};

// (0, 0, 0, 1) is no rotation.
struct ToolQuaternion {
  float x, y, z, w;
};

void matrixIdentity(ToolMATRIXf& out);
void matrixMultiply(ToolMATRIXf& out, const ToolMATRIXf& a, const ToolMATRIXf& b);
void matrixTranslation(ToolMATRIXf& out, float x, float y, float z);
void matrixScaling(ToolMATRIXf& out, float x, float y, float z);
void matrixRotationX(ToolMATRIXf& out, float angle);
void matrixRotationY(ToolMATRIXf& out, float angle);
void matrixRotationZ(ToolMATRIXf& out, float angle);
void matrixTranspose(ToolMATRIXf& out, const ToolMATRIXf& in);
// Affine inverse (the fourth column is ignored); out untouched when singular.
void matrixInverse(ToolMATRIXf& out, const ToolMATRIXf& in);
// Full 4x4 inverse by the linear solver; out untouched when singular.
void matrixInverseEx(ToolMATRIXf& out, const ToolMATRIXf& in);
void matrixLookAtA(ToolMATRIXf& out, const ToolVec3& eye, const ToolVec3& at, const ToolVec3& up);
void matrixLookAtB(ToolMATRIXf& out, const ToolVec3& eye, const ToolVec3& at, const ToolVec3& up);
// Projections; out untouched when the parameters describe no volume (zero aspect, zero
// field of view, near equal to far, zero width or height).
void matrixPerspectiveA(ToolMATRIXf& out, float fovY, float aspect, float nearPlane, float farPlane, bool rotate);
void matrixPerspectiveB(ToolMATRIXf& out, float fovY, float aspect, float nearPlane, float farPlane, bool rotate);
void matrixOrthoA(ToolMATRIXf& out, float width, float height, float nearPlane, float farPlane, bool rotate);
void matrixOrthoB(ToolMATRIXf& out, float width, float height, float nearPlane, float farPlane, bool rotate);

// Solves n equations given as n rows of n + 1 floats: element 0 the right-hand side,
// elements 1..n the coefficients. The rows are worked in place. False (x untouched
// beyond what was solved) when the system has no usable pivot.
bool solveLinear(float* x, float** rows, int n);

void vecLerp(ToolVec3& out, const ToolVec3& a, const ToolVec3& b, float t);
float vecDot(const ToolVec3& a, const ToolVec3& b);
void vecCross(ToolVec3& out, const ToolVec3& a, const ToolVec3& b);
float vecLength(const ToolVec3& v);
void vecNormalize(ToolVec3& out, const ToolVec3& v);

void quatIdentity(ToolQuaternion& out);
void quatRotationAxis(ToolQuaternion& out, const ToolVec3& axis, float angle);
void quatNormalize(ToolQuaternion& q);
void quatToAxisAngle(const ToolQuaternion& q, ToolVec3& axis, float& angle);
void quatSlerp(ToolQuaternion& out, const ToolQuaternion& a, const ToolQuaternion& b, float t);
void quatToMatrix(ToolMATRIXf& out, const ToolQuaternion& q);
void quatMultiply(ToolQuaternion& out, const ToolQuaternion& a, const ToolQuaternion& b);

// Truncation toward zero into 32 bits. Values the integer cannot hold saturate and NaN
// gives 0, where a plain conversion would be undefined.
std::int32_t truncateToInt32(float v);
