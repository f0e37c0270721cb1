#pragma once
// Shared by the game's Matrix4 and the engine's Mat4 (both column-major 4x4 floats): the
// inverse by cofactors, worked in double precision. Each caller applies its own rule for
// "too close to singular".

namespace xt {

// Writes the adjugate of m divided by its determinant into out (column-major) and answers
// the determinant; when the determinant is 0, out is left untouched.
double invert4x4(const float m[16], double out[16]);

}  // namespace xt
