/*
 * Unit tests for fixed-point maths helpers and float bounding helpers. The fixed-point side covers
 * rotations, multiply and divide, vector length and normalisation, inverses and quaternions. The
 * float side covers boxes, view visibility, mesh bounds, skybox generation, line-plane
 * intersection, singular solves and the matrix and vector value classes. Each test builds tiny
 * inputs by hand and checks exact or near outputs. Degenerate inputs such as zero divisors, zero
 * vectors and singular matrices must give zero or leave the output as it was. The tests share no
 * state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/ToolBounds.h"
#include "scene/ToolMathsFixed.h"

namespace {

// Both zero and a full turn must give the identity matrix bit for bit for Z and X rotations;
// memcmp compares raw fixed words, so any rounding in the table lookup fails.
TEST(FixedMathsTest, RotationIdentityAndWrap) {
  ToolMATRIXx identity, m;
  matrixIdentityFixed(identity);
  for (ToolFixed angle : {0, kFixedTwoPi}) {
    matrixRotationZFixed(m, angle);
    EXPECT_EQ(std::memcmp(m.f, identity.f, sizeof m.f), 0) << angle;
    matrixRotationXFixed(m, angle);
    EXPECT_EQ(std::memcmp(m.f, identity.f, sizeof m.f), 0) << angle;
  }
  // The quarter-turn entries are pinned to the exact fixed words the table gives, so changing the
  // sine table or its lookup changes them; the last check requires sine to be odd.
  matrixRotationZFixed(m, kFixedHalfPi);
  EXPECT_EQ(m.f[0], 301);
  EXPECT_EQ(m.f[4], 65535);
  EXPECT_EQ(fixedSin(-kFixedHalfPi), -fixedSin(kFixedHalfPi));
}

TEST(FixedMathsTest, ArithmeticAndVectors) {
  // Exact products stay exact; inexact negative ones truncate toward zero, not down.
  EXPECT_EQ(fixedMul(-kFixedOne, 1), -1);
  EXPECT_EQ(fixedMul(-1, 1), 0);
  // Worked case: -3 raw times one half is -1.5 raw, which truncates to -1.
  EXPECT_EQ(fixedMul(-3, kFixedOne / 2), -1);
  EXPECT_EQ(fixedMul(3 * kFixedOne, kFixedOne / 2), 3 * kFixedOne / 2);
  EXPECT_EQ(fixedDiv(kFixedOne, 4 * kFixedOne), kFixedOne / 4);
  // Division by zero returns 0 instead of trapping.
  EXPECT_EQ(fixedDiv(kFixedOne, 0), 0);
  EXPECT_EQ(vecLengthFixed(ToolVec3x{3 * kFixedOne, 4 * kFixedOne, 0}), 327680);
  ToolVec3x n{1, 2, 3};
  // Normalising a zero vector writes zeros over the earlier 1 and 3.
  vecNormalizeFixed(n, ToolVec3x{0, 0, 0});
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.z, 0);
  vecNormalizeFixed(n, ToolVec3x{0, 5 * kFixedOne, 0});
  EXPECT_EQ(n.y, kFixedOne);

  // A zero 3x3 part leaves the inverse's output as it was; a scaling inverts.
  ToolMATRIXx zero{}, out;
  matrixIdentityFixed(out);
  out.f[1] = 77;
  matrixInverseFixed(out, zero);
  EXPECT_EQ(out.f[1], 77);
  ToolMATRIXx scale;
  matrixScalingFixed(scale, 2 * kFixedOne, 4 * kFixedOne, kFixedOne);
  matrixInverseFixed(out, scale);
  EXPECT_EQ(out.f[0], kFixedOne / 2);
  EXPECT_EQ(out.f[5], kFixedOne / 4);
  ToolMATRIXx singular{};
  matrixInverseExFixed(out, singular);  // zero pivots: untouched, no division by zero
  EXPECT_EQ(out.f[0], kFixedOne / 2);

  ToolQuaternionx q;
  quatIdentityFixed(q);
  ToolVec3x axis;
  ToolFixed angle;
  quatToAxisAngleFixed(q, axis, angle);
  EXPECT_NEAR(angle, kFixedTwoPi, 8);  // w = 1 reads the table's first entry, twice pi
  ToolQuaternionx s;
  // Slerp between two identical quaternions must come back exactly at w one rather than NaN from a
  // zero angle.
  quatSlerpFixed(s, q, q, kFixedOne / 2);
  EXPECT_EQ(s.w, kFixedOne);
}

TEST(BoundsTest, BoxesAndVisibility) {
  const float point[3] = {1, 2, 3};
  float corners[8][3];
  // With a single point, all eight corners collapse onto it.
  computeBoundingBox(corners, point, 1);
  for (auto& c : corners) EXPECT_EQ(c[1], 2.0f);

  const float points[6] = {-1, -1, 1, 1, 1, 3};
  // Points (-1,-1,1) and (1,1,3): corner 0 holds the minimum z and corner 4 the maximum x, so each
  // corner index picks min or max per axis.
  computeBoundingBox(corners, points, 2);
  EXPECT_EQ(corners[0][2], 1.0f);
  EXPECT_EQ(corners[1][2], 3.0f);  // (min, min, max)
  EXPECT_EQ(corners[4][0], 1.0f);  // (max, min, min)

  ToolMATRIXf identity;
  matrixIdentity(identity);
  // clip starts true so the test sees isBoxVisible write false for a culled box.
  bool clip = true;
  // Entirely left of the view: x < -w at every corner.
  const float left[6] = {-5, -0.5f, 0.5f, -3, 0.5f, 0.8f};
  computeBoundingBox(corners, left, 2);
  EXPECT_FALSE(isBoxVisible(corners, identity, &clip));
  EXPECT_FALSE(clip);
  // Crossing z = 0: visible, needs clipping.
  const float crossing[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  computeBoundingBox(corners, crossing, 2);
  EXPECT_TRUE(isBoxVisible(corners, identity, &clip));
  EXPECT_TRUE(clip);
}

TEST(BoundsTest, MeshBoundsOnlyForFloatPositions) {
  // Positions (1,5,-2) and (-3,0,4): the minimum x is -3, the maximum z is 4, and the sphere
  // centre x of -1 is the middle of the x range.
  float positions[6] = {1, 5, -2, -3, 0, 4};
  SPODMesh mesh{};
  mesh.nNumVertex = 2;
  mesh.sVertex.eType = PodDataType::Float32;
  mesh.sVertex.n = 3;
  mesh.sVertex.nStride = 12;
  mesh.sVertex.nDataSize = sizeof positions;
  mesh.sVertex.pData = reinterpret_cast<std::uint8_t*>(positions);
  float low[3] = {9, 9, 9}, high[3] = {9, 9, 9};
  meshBoundsBox(mesh, low, high);
  EXPECT_EQ(low[0], -3.0f);
  EXPECT_EQ(high[2], 4.0f);
  float centre[3], radius;
  meshBoundingSphere(mesh, centre, radius);
  EXPECT_EQ(centre[0], -1.0f);
  EXPECT_GT(radius, 0.0f);

  // Only Float32 positions are read; with UInt16 the outputs keep their 7s.
  mesh.sVertex.eType = PodDataType::UInt16;
  float untouched[3] = {7, 7, 7}, untouched2[3] = {7, 7, 7};
  meshBoundsBox(mesh, untouched, untouched2);
  EXPECT_EQ(untouched[0], 7.0f);
  EXPECT_EQ(untouched2[2], 7.0f);
}

TEST(BoundsTest, SkyboxAndPlanes) {
  float* vertices = nullptr;
  float* uvs = nullptr;
  // With the flag true, the UVs are pulled in from 0 and 1 by the same amount, while false gives
  // exactly 0 and 1; vertex coordinates span minus to plus the size.
  createSkybox(10.0f, true, 256, &vertices, &uvs);
  EXPECT_EQ(uvs[0], 0.015625f);
  EXPECT_EQ(uvs[1], 0.984375f);
  EXPECT_EQ(vertices[0], -10.0f);
  EXPECT_EQ(vertices[71], 10.0f);
  // Each createSkybox is paired with destroySkybox to free both arrays.
  destroySkybox(vertices, uvs);
  createSkybox(1.0f, false, 256, &vertices, &uvs);
  EXPECT_EQ(uvs[0], 0.0f);
  EXPECT_EQ(uvs[1], 1.0f);
  destroySkybox(vertices, uvs);

  const float plane[4] = {0, 0, 1, 0};
  const float p0[3] = {0, 0, -1}, p1[3] = {0, 0, 1};
  float out[3] = {9, 9, 9};
  // The segment from z -1 to z 1 meets the plane z = 0 at the origin.
  EXPECT_TRUE(linePlaneIntersection(out, plane, p0, p1));
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
  const float q0[3] = {0, 0, 1}, q1[3] = {1, 0, 1};  // parallel to the plane
  // A segment parallel to the plane returns false, and the output must still hold finite numbers.
  EXPECT_FALSE(linePlaneIntersection(out, plane, q0, q1));
  EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[2]));

  // A singular solve leaves the output alone.
  ToolMATRIXf zero{};
  float x[4] = {1, 2, 3, 4};
  const float v[4] = {1, 1, 1, 1};
  EXPECT_FALSE(solveVec4ByMatrix(x, v, zero));
  EXPECT_EQ(x[1], 2.0f);
}

TEST(BoundsTest, ValueClasses) {
  // The value class must match the free function bit for bit.
  const ToolMat4 rz = ToolMat4::rotationZ(0.5f);
  ToolMATRIXf m;
  matrixRotationZ(m, 0.5f);
  EXPECT_EQ(std::memcmp(rz.f, m.f, sizeof m.f), 0);
  // The 3x3 built from a 4x4 keeps its upper-left block, so 3x3 element 4 equals 4x4 element 5.
  const ToolMat3 r3(rz);
  EXPECT_EQ(r3.f[4], rz.f[5]);
  ToolMat4 inverse;
  ASSERT_TRUE(rz.inverse(inverse));
  const ToolMat4 product = rz * inverse;
  // i % 5 == 0 picks 0, 5, 10 and 15, the diagonal of the 4x4.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.f[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-6f);
  ToolMat4 zero{};
  EXPECT_FALSE(zero.inverse(inverse));
  const ToolVec3 v = ToolVec3{1, 0, 0} * ToolMat3::rotationZ(0.0f);
  EXPECT_EQ(v.x, 1.0f);
  const float raw[2] = {3, 4};
  EXPECT_EQ(ToolVec2(raw).y, 4.0f);
}

}  // namespace
