/*
 * Tests the ToolMaths matrix, quaternion and vector helpers: multiplication order and aliasing,
 * inverses and what they do with singular input, slerp endpoints and degenerate quaternions,
 * quaternion composition, projection matrices and look-at. Each test builds its inputs with the
 * library's own constructors and compares element by element. memcmp is used wherever the output
 * must be bit-for-bit the same, such as an output left untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/ToolMaths.h"

namespace {

ToolMATRIXf sample() {
  ToolMATRIXf m;
  // The multiplier 7 is 2 modulo 5, so entries take values from -1.5 to 2.5. For i = 0, 5, 10 and
  // 15, (i*7)%5 is 0, so the +4 lifts every diagonal entry to 2.5, which gives the general inverse
  // a full matrix to undo.
  for (int i = 0; i < 16; ++i) m.f[i] = static_cast<float>((i * 7) % 5) - 1.5f + (i % 5 == 0 ? 4.0f : 0.0f);
  return m;
}

void expectNear(const ToolMATRIXf& a, const ToolMATRIXf& b, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.f[i], b.f[i], tolerance) << "element " << i;
}

TEST(ToolMaths, MultiplyAppliesTheLeftMatrixFirstAndMayAlias) {
  ToolMATRIXf t, s, ts;
  matrixTranslation(t, 1, 2, 3);
  matrixScaling(s, 2, 2, 2);
  matrixMultiply(ts, t, s);  // translate, then scale: the translation doubles
  // The translation sits in f[12..14]: (1, 2, 3) scaled by 2 gives 2 and 6.
  EXPECT_EQ(ts.f[12], 2.0f);
  EXPECT_EQ(ts.f[14], 6.0f);

  const ToolMATRIXf a = sample();
  ToolMATRIXf b;
  matrixRotationZ(b, 0.3f);
  ToolMATRIXf separate, left = a, right = b;
  matrixMultiply(separate, a, b);
  // Here the output aliases the left input, and on the next line the right input; both must still
  // match the separate product exactly.
  matrixMultiply(left, left, b);
  matrixMultiply(right, a, right);
  EXPECT_EQ(std::memcmp(&separate, &left, sizeof separate), 0);
  EXPECT_EQ(std::memcmp(&separate, &right, sizeof separate), 0);
}

TEST(ToolMaths, InversesAndSingularMatrices) {
  ToolMATRIXf t, inv;
  matrixTranslation(t, 1, 2, 3);
  matrixInverse(inv, t);
  ToolMATRIXf expected;
  matrixTranslation(expected, -1, -2, -3);
  expectNear(inv, expected, 0.0f);

  // The general inverse undoes a full matrix.
  const ToolMATRIXf a = sample();
  ToolMATRIXf ainv, product, identity;
  matrixInverseEx(ainv, a);
  matrixMultiply(product, a, ainv);
  matrixIdentity(identity);
  expectNear(product, identity, 1e-5f);

  // Singular input leaves the output exactly as it was, never NaN.
  ToolMATRIXf zero{}, marker;
  for (float& v : marker.f) v = 42.0f;
  inv = marker;
  // The all-zero matrix has no inverse, and the check expects every one of the 42.0 markers to
  // survive.
  matrixInverse(inv, zero);
  EXPECT_EQ(std::memcmp(&inv, &marker, sizeof inv), 0);
  ToolMATRIXf rankTwo = a;
  // Row 3 becomes a copy of row 2, so the determinant is zero and matrixInverseEx has nothing to
  // produce.
  for (int c = 0; c < 4; ++c) rankTwo.f[12 + c] = rankTwo.f[8 + c];  // two equal rows
  inv = marker;
  matrixInverseEx(inv, rankTwo);
  EXPECT_EQ(std::memcmp(&inv, &marker, sizeof inv), 0);
}

TEST(ToolMaths, SlerpEndpointsAndDegenerateQuaternions) {
  ToolQuaternion a, b, out;
  quatRotationAxis(a, ToolVec3{0, 0, 1}, 0.4f);
  quatRotationAxis(b, ToolVec3{0, 1, 0}, 1.2f);
  // With t = 1.5, beyond the [0, 1] range, the expected result is the identity quaternion (w = 1,
  // x = 0) rather than an extrapolation.
  quatSlerp(out, a, b, 1.5f);
  EXPECT_EQ(out.w, 1.0f);
  EXPECT_EQ(out.x, 0.0f);
  quatSlerp(out, a, a, 0.3f);
  EXPECT_EQ(std::memcmp(&out, &a, sizeof out), 0);
  quatSlerp(out, a, ToolQuaternion{-a.x, -a.y, -a.z, -a.w}, 0.7f);  // -a is the same rotation
  EXPECT_NEAR(out.z, a.z, 1e-6f);
  EXPECT_NEAR(out.w, a.w, 1e-6f);
  quatSlerp(out, a, b, 1.0f);
  EXPECT_NEAR(out.y, b.y, 1e-6f);
  EXPECT_NEAR(out.w, b.w, 1e-6f);

  ToolVec3 axis{9, 9, 9};
  float angle = 9;
  quatToAxisAngle(ToolQuaternion{0, 0, 0, 1}, axis, angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis.x, 0.0f);
  // A w just above 1 would push acos out of its domain.
  quatToAxisAngle(ToolQuaternion{0, 0, 0, 1.0000001f}, axis, angle);  // no NaN from acos
  EXPECT_FALSE(std::isnan(angle));
  quatRotationAxis(out, ToolVec3{0, 0, 0}, 0.0f);
  EXPECT_EQ(out.w, 1.0f);

  ToolVec3 n{5, 5, 5};
  vecNormalize(n, ToolVec3{0, 0, 0});
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_FALSE(std::isnan(n.y));
}

TEST(ToolMaths, QuaternionProductComposesTurns) {
  ToolQuaternion q, twice;
  quatRotationAxis(q, ToolVec3{0, 0, 1}, 0.5f);
  quatMultiply(twice, q, q);
  ToolMATRIXf m, expected;
  quatToMatrix(m, twice);
  matrixRotationZ(expected, 1.0f);
  expectNear(m, expected, 1e-6f);
}

TEST(ToolMaths, ProjectionsKeepTheSinglePrecisionQuarterTurn) {
  ToolMATRIXf p;
  matrixPerspectiveA(p, 1.0f, 1.5f, 1.0f, 100.0f, false);
  // With a field of view of 1 radian, f[5] is the cotangent of half of it.
  EXPECT_FLOAT_EQ(p.f[5], 1.0f / std::tan(0.5f));
  EXPECT_EQ(p.f[11], 1.0f);
  EXPECT_FLOAT_EQ(p.f[14], -100.0f / 99.0f);
  matrixPerspectiveA(p, 1.0f, 1.5f, 1.0f, 100.0f, true);
  // The rotated projection's f[0] comes from a single-precision quarter turn, so it is tiny but
  // not exactly zero.
  EXPECT_NE(p.f[0], 0.0f);
  EXPECT_LT(std::fabs(p.f[0]), 1e-6f);
  ToolMATRIXf o;
  matrixOrthoB(o, 4.0f, 2.0f, 1.0f, 3.0f, false);
  EXPECT_EQ(o.f[0], 0.5f);
  EXPECT_EQ(o.f[10], -0.5f);
  EXPECT_EQ(o.f[11], -0.5f);
  // No volume: the output stays as it was.
  ToolMATRIXf before = o;
  matrixPerspectiveB(o, 1.0f, 1.0f, 5.0f, 5.0f, false);
  matrixOrthoA(o, 0.0f, 2.0f, 1.0f, 3.0f, false);
  EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
}

TEST(ToolMaths, LookAtMovesTheEyeToTheOrigin) {
  ToolMATRIXf view;
  matrixLookAtB(view, ToolVec3{0, 0, 5}, ToolVec3{0, 0, 0}, ToolVec3{0, 1, 0});
  // The eye itself lands on the origin; the target lies along the view axis.
  const float eye[4] = {0, 0, 5, 1};
  float moved[4] = {};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) moved[c] += eye[r] * view.f[4 * r + c];
  EXPECT_NEAR(moved[0], 0.0f, 1e-6f);
  EXPECT_NEAR(moved[2], 0.0f, 1e-6f);
  // With the target at the origin and the eye at distance 5, the translation along the view axis
  // is -5 times that axis's z term.
  EXPECT_NEAR(view.f[14], -5.0f * view.f[10], 1e-6f);
}

}  // namespace
