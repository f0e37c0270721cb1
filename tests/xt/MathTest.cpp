/*
 * Tests the column-major matrices xt::Mat3 and xt::Mat4, the 16-byte aligned allocator and the
 * seeded generator xt::Random. The matrices are built by static functions such as perspective,
 * frustum, lookAt and placeFacing and are compared element by element within a tolerance. The
 * generator checks cover known outputs for seed 1, repeatable sequences, range limits and a round
 * trip of its state through memory streams.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "xt/Mat4.h"
#include "xt/MemoryStream.h"
#include "xt/TinyMTRandom.h"

namespace {

void expectMatrixNear(const float* actual, const float* expected, int n, float tolerance) {
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
  }
}

// Writes values in storage order, which is column-major, so the last four values form the
// translation column; elements past the list stay zero.
xt::Mat4 fromElements(std::initializer_list<float> values) {
  xt::Mat4 m{};
  int i = 0;
  for (float v : values) {
    m.m[i++] = v;
  }
  return m;
}

TEST(Mat3Test, SetTakesRowsAndStoresColumns) {
  xt::Mat3 m;
  // Given rows 1 2 3 / 4 5 6 / 7 8 9, m[1] holds 4, the first element of the second row.
  m.set(1, 2, 3, 4, 5, 6, 7, 8, 9);
  const float expected[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
  expectMatrixNear(m.m, expected, 9, 0.0f);

  // (A x I) x 2 + A = 3A, and fromMat4 takes the upper-left block.
  xt::Mat3 identity;
  // identity() answers 9, as many as the elements of a Mat3.
  EXPECT_EQ(identity.identity(), 9);
  xt::Mat3 product;
  xt::Mat3::multiply(product, m, identity);
  EXPECT_TRUE(product.equals(m));
  product.multiplyScalar(2.0f);
  product.add(m);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(product.m[i], 3.0f * m.m[i]);
  }
  xt::Mat3 upper;
  upper.fromMat4(xt::Mat4::identity);
  EXPECT_TRUE(upper.equals(identity));
}

TEST(Mat4Test, IdentityIsReadyAndNeutral) {
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  expectMatrixNear(xt::Mat4::identity.m, expected, 16, 0.0f);
  // The shared identity must sit on a 16-byte boundary.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&xt::Mat4::identity) % 16, 0u);
}

TEST(Mat4Test, InvertGivesTheInverseOfAGeneralMatrix) {
  xt::Mat4 projection;
  xt::Mat4::perspective(projection, 55.0f, 1.5f, 1.0f, 550.0f);
  const float axis[3] = {0.0f, 0.6f, 0.8f};
  xt::Mat4 rotation;
  xt::Mat4::makeRotation(rotation, axis, 30.0f);
  rotation.m[12] = 3.0f;
  rotation.m[13] = -2.0f;
  rotation.m[14] = 7.0f;
  xt::Mat4 m;
  xt::Mat4::multiply(m, projection, rotation);

  xt::Mat4 inverse;
  // invertFrom writes the inverse of m into inverse; m times that result must give the identity
  // within 1e-5.
  ASSERT_TRUE(inverse.invertFrom(m));
  xt::Mat4 product;
  xt::Mat4::multiply(product, m, inverse);
  expectMatrixNear(product.m, xt::Mat4::identity.m, 16, 1e-5f);
}

TEST(Mat4Test, InvertOfANearlySingularMatrixFailsAndChangesNothing) {
  // Determinant 1e-7.
  xt::Mat4 m = fromElements({1e-7f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
  xt::Mat4 before = m;
  // A determinant this small counts as singular: invert answers false and leaves every bit of m as
  // it was.
  EXPECT_FALSE(m.invert());
  EXPECT_EQ(std::memcmp(m.m, before.m, sizeof m.m), 0);
}

TEST(Mat4Test, RotationAboutZTakesXToY) {
  const float axis[3] = {0.0f, 0.0f, 1.0f};
  xt::Mat4 m;
  // Angles are in degrees: a 90 degree turn about +z takes (1, 0, 0) to (0, 1, 0).
  xt::Mat4::makeRotation(m, axis, 90.0f);
  float p[3] = {1.0f, 0.0f, 0.0f};
  xt::Mat4::transformPoints3(m, 1, p, p);
  EXPECT_NEAR(p[0], 0.0f, 1e-6f);
  EXPECT_NEAR(p[1], 1.0f, 1e-6f);
  EXPECT_NEAR(p[2], 0.0f, 1e-6f);
  // The rotation adds no translation and keeps w at 1.
  EXPECT_EQ(m.m[15], 1.0f);
  EXPECT_EQ(m.m[12], 0.0f);
}

TEST(Mat4Test, OrthoAndFrustumElements) {
  const float l = -1, r = 3, b = -2, t = 2, n = 1, f = 5;
  xt::Mat4 ortho;
  xt::Mat4::ortho(ortho, l, r, b, t, n, f);
  const float expectedOrtho[16] = {
      2 / (r - l),        0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0, -(r + l) / (r - l), -(t + b) / (t - b),
      -(f + n) / (f - n), 1};
  expectMatrixNear(ortho.m, expectedOrtho, 16, 1e-6f);

  xt::Mat4 frustum;
  xt::Mat4::frustum(frustum, l, r, b, t, n, f);
  const float expectedFrustum[16] = {2 * n / (r - l),
                                     0,
                                     0,
                                     0,
                                     0,
                                     2 * n / (t - b),
                                     0,
                                     0,
                                     (r + l) / (r - l),
                                     (t + b) / (t - b),
                                     -(f + n) / (f - n),
                                     -1,
                                     0,
                                     0,
                                     -2 * f * n / (f - n),
                                     0};
  expectMatrixNear(frustum.m, expectedFrustum, 16, 1e-6f);

  // perspective is the symmetric frustum of its field of view.
  xt::Mat4 perspective;
  // With aspect 2 and scales 1 and 0.5 this must equal a frustum 2 × top wide each side and 0.5 ×
  // top high at near 1.
  xt::Mat4::perspectiveScaled(perspective, 90.0f, 2.0f, 1.0f, 10.0f, 1.0f, 0.5f);
  xt::Mat4 same;
  float top = std::tan(90.0f * 0.008726646f);
  xt::Mat4::frustum(same, -2 * top, 2 * top, -0.5f * top, 0.5f * top, 1.0f, 10.0f);
  expectMatrixNear(perspective.m, same.m, 16, 1e-6f);
}

TEST(Mat4Test, EmptyProjectionRangesGiveTheIdentityNotInfinity) {
  xt::Mat4 m;
  xt::Mat4::ortho(m, 0, 0, 0, 768, -500, 500);  // a window not yet sized
  expectMatrixNear(m.m, xt::Mat4::identity.m, 16, 0.0f);
  // Near equal to far also gives the identity.
  xt::Mat4::frustum(m, -1, 1, -1, 1, 2, 2);
  expectMatrixNear(m.m, xt::Mat4::identity.m, 16, 0.0f);
}

TEST(Mat4Test, PointTransforms) {
  xt::Mat4 m = xt::Mat4::identity;
  m.m[0] = 2.0f;
  m.m[12] = 1.0f;
  m.m[13] = -1.0f;
  float p2[2] = {3.0f, 4.0f};
  // x = 2 × 3 + 1 = 7 and y = 4 - 1 = 3.
  xt::Mat4::transformPoint2(m, p2);
  EXPECT_FLOAT_EQ(p2[0], 7.0f);
  EXPECT_FLOAT_EQ(p2[1], 3.0f);

  xt::Mat4 projection;
  xt::Mat4::frustum(projection, -1, 1, -1, 1, 1, 10);
  float p3[3] = {0.5f, 0.5f, -1.0f};  // on the near plane: depth -1, x and y unchanged
  ASSERT_TRUE(xt::Mat4::transformPointProjective(projection, p3));
  EXPECT_NEAR(p3[0], 0.5f, 1e-6f);
  EXPECT_NEAR(p3[1], 0.5f, 1e-6f);
  EXPECT_NEAR(p3[2], -1.0f, 1e-6f);

  float atEye[3] = {1.0f, 2.0f, 0.0f};  // w = 0
  // With w = 0 nothing can be divided: the call answers false and leaves the point as it was.
  EXPECT_FALSE(xt::Mat4::transformPointProjective(projection, atEye));
  EXPECT_EQ(atEye[0], 1.0f);
  EXPECT_EQ(atEye[1], 2.0f);
}

TEST(Mat4Test, LookAtAndPlaceFacing) {
  const float eye[3] = {0, 0, 5}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  xt::Mat4 view;
  xt::Mat4::lookAt(view, eye, target, up);
  float p[3] = {0, 0, 0};
  xt::Mat4::transformPoints3(view, 1, p, p);
  // With the eye at z = 5 looking at the origin, the origin ends up 5 units ahead, at view z = -5.
  EXPECT_NEAR(p[2], -5.0f, 1e-6f);

  // Looking straight along up has no sideways axis: the result must stay finite.
  const float above[3] = {0, 5, 0};
  xt::Mat4::lookAt(view, above, target, up);
  for (float e : view.m) {
    EXPECT_TRUE(std::isfinite(e));
  }

  const float position[3] = {1, 2, 3}, direction[3] = {2, 0, 0};
  xt::Mat4 model;
  // The model sits at position with its z axis along direction; the length-2 direction still moves
  // local (0, 0, 1) one unit along x from (1, 2, 3).
  xt::Mat4::placeFacing(model, position, direction, up);
  float forward[3] = {0, 0, 1};  // the model's z axis
  xt::Mat4::transformPoints3(model, 1, forward, forward);
  EXPECT_NEAR(forward[0], 2.0f, 1e-6f);
  EXPECT_NEAR(forward[1], 2.0f, 1e-6f);
  EXPECT_NEAR(forward[2], 3.0f, 1e-6f);
}

TEST(AlignedAllocTest, BlocksAreSixteenByteAligned) {
  for (std::size_t size : {1u, 16u, 100u, 4096u}) {
    void* block = xt::alignedAlloc(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    // Writing every byte shows the whole requested size is usable.
    std::memset(block, 0xAB, size);
    xt::alignedFree(block);
  }
}

TEST(RandomTest, FollowsTheTinyMt32Reference) {
  // The first outputs of the published reference generator for seed 1.
  xt::Random random;
  random.seed(1);
  const std::uint32_t expected[5] = {2545341989u, 981918433u, 3715302833u, 2387538352u, 3591001365u};
  for (std::uint32_t value : expected) {
    // peekU32 must repeat the value just drawn without advancing, since the following draw still
    // matches the next expected value.
    std::uint32_t next = random.nextU32();
    EXPECT_EQ(next, value);
    EXPECT_EQ(random.peekU32(), next);
  }
}

TEST(RandomTest, SameSeedSameSequence) {
  xt::Random a;
  xt::Random b;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(a.nextU32(), b.nextU32());  // both start from the default seed
  }
  a.seed(777);
  b.seed(777);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(a.nextFloat(), b.nextFloat());
    ASSERT_EQ(a.rangeInt(-5, 5), b.rangeInt(-5, 5));
  }
}

TEST(RandomTest, RangesStayInsideAndReachTheirBounds) {
  xt::Random random;
  random.seed(2024);
  bool seen[6] = {};
  for (int i = 0; i < 2000; ++i) {
    // The bounds come swapped and still yield 1 to 5 inclusive; 2000 draws must reach every one of
    // them.
    int v = random.rangeInt(5, 1);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 5);
    seen[v] = true;
    // Equal bounds give that bound.
    ASSERT_EQ(random.rangeInt(3, 3), 3);
    int m = random.rangeIntMod(-2, 2);
    ASSERT_GE(m, -2);
    ASSERT_LE(m, 2);
    float f = random.nextFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    float r = random.rangeFloat(2.0f, 4.0f);
    ASSERT_GE(r, 2.0f);
    ASSERT_LE(r, 4.0f);
  }
  for (int v = 1; v <= 5; ++v) {
    EXPECT_TRUE(seen[v]) << v;
  }
  // The whole 32-bit range has no modulus; it must not divide by zero.
  random.rangeIntMod(INT32_MIN, INT32_MAX);
}

TEST(RandomTest, SaveThenLoadReproducesTheSequence) {
  xt::Random random;
  random.seed(99);
  random.nextU32();
  xt::MemoryOutStream out;
  // Saved after one draw, so the restored generator continues mid-sequence.
  random.save(out);
  const xt::Array<std::uint8_t>& bytes = out.bytes();
  // The state is 16 bytes, written as four 32-bit words.
  ASSERT_EQ(bytes.count(), 16);
  // Little-endian words.
  EXPECT_EQ(bytes[0], random.status[0] & 0xFF);
  EXPECT_EQ(bytes[3], random.status[0] >> 24);

  std::uint32_t expected[10];
  for (std::uint32_t& v : expected) {
    v = random.nextU32();
  }
  xt::Random restored;
  // A fresh generator loaded from those bytes must repeat the next ten outputs of the original.
  xt::MemoryInStream in(bytes.data(), bytes.count());
  restored.load(in);
  for (std::uint32_t v : expected) {
    EXPECT_EQ(restored.nextU32(), v);
  }
}

}  // namespace
