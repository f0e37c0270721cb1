#pragma once
// The toolkit's maths a second time in signed 16.16 fixed point (1.0 = 0x10000), for hosts
// without fast floating point. Same layouts and conventions as scene/ToolMaths.h: row
// vectors, element f[4r + c], translation in f[12..14], A x B applies A first.
//
// Products truncate toward zero; sine, cosine and tangent come from 1,024-entry tables.
// Where the float maths would divide by zero (singular matrices, zero-length vectors,
// degenerate projections) the output is left as it was, as in the float twins.
#include <cstdint>

using ToolFixed = std::int32_t;

struct ToolMATRIXx {
  ToolFixed f[16];
};

struct ToolVec3x {
  ToolFixed x, y, z;
};

struct ToolQuaternionx {
  ToolFixed x, y, z, w;
};

inline constexpr ToolFixed kFixedOne = 0x10000;
inline constexpr ToolFixed kFixedTwoPi = 411774;
inline constexpr ToolFixed kFixedPi = 205887;
inline constexpr ToolFixed kFixedHalfPi = 102943;

// a x b, the 64-bit product shifted by 16, truncated toward zero.
ToolFixed fixedMul(ToolFixed a, ToolFixed b);
// a / b in 64 bits, truncated toward zero and saturated to 32 bits; 0 for b = 0.
ToolFixed fixedDiv(ToolFixed a, ToolFixed b);
ToolFixed fixedCos(ToolFixed angle);
ToolFixed fixedSin(ToolFixed angle);
ToolFixed fixedTan(ToolFixed angle);

void matrixIdentityFixed(ToolMATRIXx& out);
void matrixMultiplyFixed(ToolMATRIXx& out, const ToolMATRIXx& a, const ToolMATRIXx& b);
void matrixTranslationFixed(ToolMATRIXx& out, ToolFixed x, ToolFixed y, ToolFixed z);
void matrixScalingFixed(ToolMATRIXx& out, ToolFixed x, ToolFixed y, ToolFixed z);
void matrixRotationXFixed(ToolMATRIXx& out, ToolFixed angle);
void matrixRotationYFixed(ToolMATRIXx& out, ToolFixed angle);
void matrixRotationZFixed(ToolMATRIXx& out, ToolFixed angle);
void matrixTransposeFixed(ToolMATRIXx& out, const ToolMATRIXx& in);
// Affine inverse; out untouched when the determinant is exactly 0.
void matrixInverseFixed(ToolMATRIXx& out, const ToolMATRIXx& in);
// Full inverse by the solver; out untouched when singular.
void matrixInverseExFixed(ToolMATRIXx& out, const ToolMATRIXx& in);
// n rows of n + 1 values (right-hand side first), worked in place; false on a zero pivot.
bool solveLinearFixed(ToolFixed* x, ToolFixed** rows, int n);
void matrixLookAtAFixed(ToolMATRIXx& out, const ToolVec3x& eye, const ToolVec3x& at, const ToolVec3x& up);
void matrixLookAtBFixed(ToolMATRIXx& out, const ToolVec3x& eye, const ToolVec3x& at, const ToolVec3x& up);
void matrixPerspectiveAFixed(ToolMATRIXx& out, ToolFixed fovY, ToolFixed aspect, ToolFixed nearPlane,
                             ToolFixed farPlane, bool rotate);
void matrixPerspectiveBFixed(ToolMATRIXx& out, ToolFixed fovY, ToolFixed aspect, ToolFixed nearPlane,
                             ToolFixed farPlane, bool rotate);
void matrixOrthoAFixed(ToolMATRIXx& out, ToolFixed width, ToolFixed height, ToolFixed nearPlane, ToolFixed farPlane,
                       bool rotate);
void matrixOrthoBFixed(ToolMATRIXx& out, ToolFixed width, ToolFixed height, ToolFixed nearPlane, ToolFixed farPlane,
                       bool rotate);

void vecLerpFixed(ToolVec3x& out, const ToolVec3x& a, const ToolVec3x& b, ToolFixed t);
ToolFixed vecDotFixed(const ToolVec3x& a, const ToolVec3x& b);
void vecCrossFixed(ToolVec3x& out, const ToolVec3x& a, const ToolVec3x& b);
// A zero vector normalises to itself.
void vecNormalizeFixed(ToolVec3x& out, const ToolVec3x& v);
ToolFixed vecLengthFixed(const ToolVec3x& v);

void quatIdentityFixed(ToolQuaternionx& out);
void quatRotationAxisFixed(ToolQuaternionx& out, const ToolVec3x& axis, ToolFixed angle);
void quatNormalizeFixed(ToolQuaternionx& q);
void quatToAxisAngleFixed(const ToolQuaternionx& q, ToolVec3x& axis, ToolFixed& angle);
void quatSlerpFixed(ToolQuaternionx& out, const ToolQuaternionx& a, const ToolQuaternionx& b, ToolFixed t);
void quatToMatrixFixed(ToolMATRIXx& out, const ToolQuaternionx& q);
void quatMultiplyFixed(ToolQuaternionx& out, const ToolQuaternionx& a, const ToolQuaternionx& b);
