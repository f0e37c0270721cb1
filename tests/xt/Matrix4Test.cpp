/*
 * Tests the Matrix4 class with its member builders, inverses and strided point transforms, plus
 * Plane and Vector3 normalisation. Matrices store 16 floats column by column, so m[12] to m[14]
 * hold the translation. multiply appends on the right, so in m × s the scale acts on a point
 * first. Many checks compare raw bits through sameBits, because a refused or invalid operation
 * must leave exactly the identity or the original matrix, not something merely close.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "xt/Matrix4.h"

namespace {

// The identity, built as a uniform scale of 1.
Matrix4 identity() {
  Matrix4 m;
  m.setScale(1.0f);
  return m;
}

void expectMatrix4Near(const Matrix4& actual, const Matrix4& expected, float tolerance) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
  }
}

// Compares bit for bit, so -0 and 0 count as different.
bool sameBits(const Matrix4& a, const Matrix4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

TEST(Matrix4Test, SetTakesRowsAndStoresColumns) {
  Matrix4 m;
  m.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(m.m[0], 1.0f);
  EXPECT_EQ(m.m[4], 2.0f);
  EXPECT_EQ(m.m[12], 4.0f);
  EXPECT_EQ(m.m[1], 5.0f);
  EXPECT_EQ(m.m[15], 16.0f);
  Matrix4 copy;
  // copy reads 16 floats from a raw pointer and answers how many it took.
  EXPECT_EQ(copy.copy(m.ptr()), 16);
  EXPECT_TRUE(sameBits(copy, m));
  // Transposing brings the rows back: m[1] becomes 2 and m[12] becomes 13.
  copy.transpose();
  EXPECT_EQ(copy.m[1], 2.0f);
  EXPECT_EQ(copy.m[12], 13.0f);
}

TEST(Matrix4Test, FrustumElements) {
  const float l = -1, r = 3, b = -2, t = 2, n = 1, f = 5;
  Matrix4 m;
  m.frustum(l, r, b, t, n, f);
  Matrix4 expected{};
  expected.m[0] = 2 * n / (r - l);
  expected.m[5] = 2 * n / (t - b);
  expected.m[8] = (r + l) / (r - l);
  expected.m[9] = (t + b) / (t - b);
  expected.m[10] = -(f + n) / (f - n);
  expected.m[11] = -1.0f;
  expected.m[14] = -2 * f * n / (f - n);
  expectMatrix4Near(m, expected, 1e-6f);
  // A frustum puts -1 into m[11] and 0 into m[15], so the w it produces is -z.
  EXPECT_EQ(m.m[15], 0.0f);
  EXPECT_EQ(m.m[11], -1.0f);

  Matrix4 ortho;
  ortho.ortho(0, 4, 0, 2, -1, 1);
  float corner[3] = {4, 2, 0};
  // An ortho over x 0..4 and y 0..2 maps the corner (4, 2) to (1, 1).
  ortho.transformPoint3(corner);
  EXPECT_NEAR(corner[0], 1.0f, 1e-6f);
  EXPECT_NEAR(corner[1], 1.0f, 1e-6f);
}

TEST(Matrix4Test, PerspectiveIsTheScaledFrustumOfItsFieldOfView) {
  Matrix4 m;
  m.perspectiveScaled(60.0f, 1.5f, 1.0f, 550.0f, 2.0f, 0.5f);
  float top = 1.0f * std::tan(60.0f * 0.008726646f);
  Matrix4 expected;
  expected.frustum(-top * 1.5f * 2.0f, top * 1.5f * 2.0f, -top * 0.5f, top * 0.5f, 1.0f, 550.0f);
  expectMatrix4Near(m, expected, 1e-6f);
}

TEST(Matrix4Test, InvalidPerspectiveGivesTheIdentity) {
  struct Case {
    float fovy, aspect, near, far;
  };
  // Each row breaks one rule: a field of view of 180 or not positive, an aspect not positive, or
  // far not above near.
  const Case cases[] = {
      {180.0f, 1.0f, 1.0f, 100.0f}, {0.0f, 1.0f, 1.0f, 100.0f},   {-10.0f, 1.0f, 1.0f, 100.0f},
      {60.0f, 0.0f, 1.0f, 100.0f},  {60.0f, -1.0f, 1.0f, 100.0f}, {60.0f, 1.0f, 5.0f, 5.0f},
      {60.0f, 1.0f, 10.0f, 1.0f},
  };
  for (const Case& c : cases) {
    // Starting from all zeros makes sure the identity was written, not left behind.
    Matrix4 m{};
    m.perspective(c.fovy, c.aspect, c.near, c.far);
    EXPECT_TRUE(sameBits(m, identity())) << c.fovy << " " << c.aspect << " " << c.near;
    m = Matrix4{};
    m.perspectiveScaled(c.fovy, c.aspect, c.near, c.far, 1.0f, 1.0f);
    EXPECT_TRUE(sameBits(m, identity()));
  }
}

TEST(Matrix4Test, EmptyProjectionRangesGiveTheIdentityNotInfinity) {
  Matrix4 m{};
  m.ortho(0, 0, 0, 768, -500, 500);  // a window not yet sized
  EXPECT_TRUE(sameBits(m, identity()));
  m = Matrix4{};
  m.frustum(-1, 1, -1, 1, 2, 2);
  EXPECT_TRUE(sameBits(m, identity()));
}

TEST(Matrix4Test, AffineInverse) {
  Matrix4 m;
  m.setTranslation(1, 2, 3);
  // Inverting a pure translation negates it exactly, with zero tolerance.
  ASSERT_TRUE(m.inverse());
  Matrix4 expected;
  expected.setTranslation(-1, -2, -3);
  expectMatrix4Near(m, expected, 0.0f);

  // rotation x scale x translation, then back.
  Matrix4 composite;
  composite.setRotation(Vector3<float>(0.0f, 0.6f, 0.8f), 40.0f);
  Matrix4 scale;
  scale.setScale(Vector3<float>(2.0f, 0.5f, 3.0f));
  composite.multiply(scale);
  Matrix4 move;
  move.setTranslation(5, -4, 1);
  composite.multiply(move);
  Matrix4 inverse = composite;
  ASSERT_TRUE(inverse.inverse());
  composite.multiply(inverse);
  // The composite times its inverse must be the identity within 1e-5.
  expectMatrix4Near(composite, identity(), 1e-5f);
}

TEST(Matrix4Test, SingularMatricesAreRefusedUnchanged) {
  Matrix4 flat;
  flat.setScale(Vector3<float>(1.0f, 1.0f, 0.0f));  // squashes z
  flat.m[12] = 4.0f;
  Matrix4 zero{};
  zero.m[15] = 1.0f;
  zero.m[13] = 2.0f;
  // Neither inverse nor inverseGeneral accepts these, and each keeps every bit.
  for (Matrix4 m : {flat, zero}) {
    Matrix4 before = m;
    EXPECT_FALSE(m.inverse());
    EXPECT_TRUE(sameBits(m, before));
    EXPECT_FALSE(m.inverseGeneral());
    EXPECT_TRUE(sameBits(m, before));
  }
}

TEST(Matrix4Test, GeneralInverseUndoesAProjection) {
  Matrix4 view;
  view.lookAt(Vector3<float>(1.0f, 1.0f, 3.0f), Vector3<float>(0.0f, 0.0f, 0.0f), Vector3<float>(0.0f, 1.0f, 0.0f));
  Matrix4 scale;
  scale.setScale(0.01f);  // the game's world units
  view.multiply(scale);
  Matrix4 combined;
  combined.perspective(55.0f, 1.6f, 1.0f, 550.0f);
  combined.multiply(view);
  Matrix4 inverse = combined;
  ASSERT_TRUE(inverse.inverseGeneral());
  Matrix4 product = combined;
  product.multiply(inverse);
  // The projection's bottom row is not 0 0 0 1, yet the product must still be the identity within
  // 1e-4.
  expectMatrix4Near(product, identity(), 1e-4f);
}

TEST(Matrix4Test, TranslateTimesScaleScalesFirst) {
  Matrix4 m;
  m.setTranslation(Vector3<float>(1.0f, 2.0f, 3.0f));
  Matrix4 s;
  s.setScale(2.0f);
  m.multiply(s);
  float p[3] = {1.0f, 1.0f, 1.0f};
  m.transformPoint3(p);
  // The scale applies first: (1, 1, 1) doubles to (2, 2, 2), then moves by (1, 2, 3).
  EXPECT_FLOAT_EQ(p[0], 3.0f);
  EXPECT_FLOAT_EQ(p[1], 4.0f);
  EXPECT_FLOAT_EQ(p[2], 5.0f);
}

TEST(Matrix4Test, RotateLookAtAndPlaceFacing) {
  Matrix4 r;
  r.setRotation(Vector3<float>(0.0f, 0.0f, 1.0f), 90.0f);
  float p[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  r.transformVec4(p);
  EXPECT_NEAR(p[0], 0.0f, 1e-6f);
  EXPECT_NEAR(p[1], 1.0f, 1e-6f);
  EXPECT_NEAR(p[3], 1.0f, 0.0f);

  Matrix4 view;
  view.lookAt(Vector3<float>(0.0f, 0.0f, 5.0f), Vector3<float>(0.0f, 0.0f, 0.0f), Vector3<float>(0.0f, 1.0f, 0.0f));
  float target[3] = {0.0f, 0.0f, 0.0f};
  view.transformPoint3(target);
  EXPECT_NEAR(target[0], 0.0f, 1e-6f);
  EXPECT_NEAR(target[2], -5.0f, 1e-6f);
  // Eye on its target: no direction, but no NaN either.
  view.lookAt(Vector3<float>(1.0f, 1.0f, 1.0f), Vector3<float>(1.0f, 1.0f, 1.0f), Vector3<float>(0.0f, 1.0f, 0.0f));
  for (float e : view.m) {
    EXPECT_TRUE(std::isfinite(e));
  }

  Matrix4 model;
  // The model's z axis is turned to face direction; local (0, 0, 1) ends one unit along x from (1,
  // 2, 3) even though direction has length 3.
  model.placeFacing(Vector3<float>(1.0f, 2.0f, 3.0f), Vector3<float>(3.0f, 0.0f, 0.0f),
                    Vector3<float>(0.0f, 1.0f, 0.0f));
  float forward[3] = {0.0f, 0.0f, 1.0f};
  model.transformPoint3(forward);
  EXPECT_NEAR(forward[0], 2.0f, 1e-6f);
  EXPECT_NEAR(forward[1], 2.0f, 1e-6f);
  EXPECT_NEAR(forward[2], 3.0f, 1e-6f);
}

TEST(Matrix4Test, TransformPointsWithStridesInPlace) {
  struct Vertex {
    float x, y, z;
    int tag;
  };
  Vertex vertices[3] = {{1, 0, 0, 7}, {0, 1, 0, 8}, {0, 0, 1, 9}};
  Matrix4 m;
  m.setTranslation(10, 20, 30);
  // Input and output both use a stride of sizeof(Vertex), so the array is transformed in place and
  // tag is untouched; the 2D form touches only x and y.
  m.transformPoints2(3, sizeof(Vertex), vertices, sizeof(Vertex), vertices);
  EXPECT_EQ(vertices[1].x, 10.0f);
  EXPECT_EQ(vertices[1].y, 21.0f);
  EXPECT_EQ(vertices[1].z, 0.0f);  // 2D leaves z alone
  EXPECT_EQ(vertices[1].tag, 8);
  float packed[9];
  // Strided input, packed xyz output: the third vertex's z becomes 1 + 30 = 31.
  m.transformPoints3(3, sizeof(Vertex), vertices, 3 * sizeof(float), packed);
  EXPECT_EQ(packed[8], 31.0f);
}

TEST(PlaneTest, NormaliseRefusesTinyNormals) {
  struct Case {
    float normal[3];
    float d;
    bool ok;
    float expectedNormal[3];
    float expectedD;
  };
  // The first two normals are too short: normalize answers false and nothing changes. (0, 2, 0)
  // becomes unit length and d is divided by the same 2.
  const Case cases[] = {
      {{0, 0, 0}, 3.0f, false, {0, 0, 0}, 3.0f},
      {{0.00005f, 0, 0}, 3.0f, false, {0.00005f, 0, 0}, 3.0f},
      {{0, 2, 0}, 3.0f, true, {0, 1, 0}, 1.5f},
  };
  for (const Case& c : cases) {
    Plane plane;
    plane.makeFromNormalDistance(c.normal, -c.d);
    EXPECT_EQ(plane.normalize(), c.ok);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(plane.normal[k], c.expectedNormal[k]);
    }
    EXPECT_EQ(plane.d, c.expectedD);
  }
  Plane plane;
  const float point[3] = {0, 0, 2}, up[3] = {0, 0, 1}, above[3] = {5, 5, 3};
  // The plane through (0, 0, 2) facing +z puts (5, 5, 3) one unit above it.
  plane.makeFromPointNormal(point, up);
  EXPECT_FLOAT_EQ(plane.signedDistance(above), 1.0f);
}

TEST(Vector3Test, NormaliseLeavesAZeroVectorAlone) {
  Vector3<float> zero;
  // A zero vector cannot be normalised: the call answers false and the vector stays zero.
  EXPECT_FALSE(normalize(zero));
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  EXPECT_EQ(zero.z, 0.0f);
  Vector3<float> v(3.0f, 0.0f, 4.0f);
  // (3, 0, 4) has length 5, giving (0.6, 0, 0.8).
  EXPECT_TRUE(normalize(v));
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  EXPECT_FLOAT_EQ(length(v), 1.0f);
}

}  // namespace
