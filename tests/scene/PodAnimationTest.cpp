#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PodTestWriter.h"
#include "scene/PodScene.h"

namespace {

constexpr float kHalfSqrt2 = 0.70710678f;

void expectTranslation(const ToolMATRIXf& m, float x, float y, float z) {
  EXPECT_NEAR(m.f[12], x, 1e-5f);
  EXPECT_NEAR(m.f[13], y, 1e-5f);
  EXPECT_NEAR(m.f[14], z, 1e-5f);
}

// Ten frames: node 0 slides along x and turns a quarter about z between frames 0 and 1
// (then stays), node 1 is a child of node 0 offset by (1, 0, 0), node 2 has matrix keys
// beside position keys, node 3 is a root translated by (0, 5, 0) with a child, node 4.
class AnimatedScene : public testing::Test {
 protected:
  void SetUp() override {
    PodTestWriter w;
    w.version().open(pod::kScene).counts(0, 0, 0, 5, 0, 0, 0, 10);
    // Keys are shared through index arrays: frames 1..9 all use the second key.
    w.open(pod::kSceneNode)
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, -1)
        .u32(pod::kNodeAnimationFlags, 1 | 2);
    w.floats(pod::kNodePositionKeys, {0, 0, 0, 10, 0, 0})
        .words(pod::kNodePositionIndices, {0, 3, 3, 3, 3, 3, 3, 3, 3, 3});
    w.floats(pod::kNodeRotationKeys, {0, 0, 0, 1, 0, 0, kHalfSqrt2, kHalfSqrt2})
        .words(pod::kNodeRotationIndices, {0, 4, 4, 4, 4, 4, 4, 4, 4, 4});
    w.close(pod::kSceneNode);
    w.open(pod::kSceneNode)
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, 0)
        .floats(pod::kNodePosition, {1, 0, 0})
        .close(pod::kSceneNode);
    w.open(pod::kSceneNode)
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, -1)
        .floats(pod::kNodePosition, {100, 100, 100})
        .u32(pod::kNodeAnimationFlags, 8)
        .words(pod::kNodeMatrixIndices, {0, 16, 16, 16, 16, 16, 16, 16, 16, 16});
    w.floats(pod::kNodeMatrixKeys,
             {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -7, -8, -9, 1});
    w.close(pod::kSceneNode);
    w.open(pod::kSceneNode)
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, -1)
        .floats(pod::kNodePosition, {0, 5, 0})
        .close(pod::kSceneNode);
    w.open(pod::kSceneNode)
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, 3)
        .floats(pod::kNodePosition, {1, 0, 0})
        .close(pod::kSceneNode);
    w.close(pod::kScene);
    ASSERT_EQ(readPod(scene, w.bytes), 0u);
  }
  PodScene scene;
};

TEST_F(AnimatedScene, SetFrameSplitsIntoFrameAndBlend) {
  scene.setFrame(2.25f);
  EXPECT_EQ(scene.frameCache->intFrame, 2);
  EXPECT_EQ(scene.frameCache->blend, 0.25f);
  scene.setFrame(-0.5f);
  EXPECT_EQ(scene.frameCache->intFrame, 0);
  EXPECT_EQ(scene.frameCache->blend, -0.5f);
  scene.setFrame(NAN);  // never an undefined conversion
  EXPECT_EQ(scene.frameCache->intFrame, 0);
  EXPECT_EQ(scene.frameCache->blend, 0.0f);

  PodTestWriter w;
  w.version().open(pod::kScene).counts(0, 0, 0, 0, 0, 0, 0, 0).close(pod::kScene);
  PodScene still;
  ASSERT_EQ(readPod(still, w.bytes), 0u);
  still.setFrame(2.25f);
  EXPECT_EQ(still.frameCache->intFrame, 0);
  EXPECT_EQ(still.frameCache->blend, 0.0f);
  EXPECT_EQ(still.frameCache->frame, 2.25f);
}

TEST_F(AnimatedScene, PositionsLerpAndRotationsSlerp) {
  scene.setFrame(0.25f);
  ToolVec3 p{-1, -1, -1};
  scene.positionVector(p, scene.nodes[0]);
  EXPECT_FLOAT_EQ(p.x, 2.5f);
  expectTranslation(scene.translationMatrix(scene.nodes[0]), 2.5f, 0, 0);

  // Halfway through a quarter turn is an eighth turn, not the normalised linear mix.
  scene.setFrame(0.5f);
  const ToolMATRIXf r = scene.rotationMatrix(scene.nodes[0]);
  EXPECT_NEAR(r.f[0], std::cos(0.3926991f * 2.0f), 1e-5f);
  EXPECT_NEAR(std::atan2(r.f[4], r.f[0]), 0.7853982f, 1e-5f);
}

TEST_F(AnimatedScene, ChildrenComposeWithTheirParents) {
  // Frame 1: the parent stands at (10, 0, 0), turned a quarter, so the child's (1, 0, 0)
  // turns to (0, -1, 0) (row vectors) before the parent's translation.
  scene.setFrame(1.0f);
  expectTranslation(scene.worldMatrix(scene.nodes[1]), 10.0f, -1.0f, 0.0f);
  expectTranslation(scene.worldMatrix(scene.nodes[4]), 1.0f, 5.0f, 0.0f);
}

TEST_F(AnimatedScene, MatrixKeysReplaceTheOtherKinds) {
  expectTranslation(scene.worldMatrix(scene.nodes[2]), 7, 8, 9);
  scene.setFrame(3.0f);
  expectTranslation(scene.worldMatrix(scene.nodes[2]), -7, -8, -9);
}

TEST_F(AnimatedScene, BlendingAtAndPastTheLastFrameUsesTheLastKey) {
  for (float frame : {9.0f, 9.5f, 12.0f, 3.0e9f}) {
    scene.setFrame(frame);
    expectTranslation(scene.worldMatrix(scene.nodes[0]), 10, 0, 0);
    const ToolMATRIXf r = scene.rotationMatrix(scene.nodes[0]);
    EXPECT_NEAR(r.f[4], 1.0f, 1e-5f) << frame;  // the quarter turn, not the identity
  }
}

TEST_F(AnimatedScene, WorldMatricesAreCachedPerFrame) {
  // Changing a key behind the cache's back shows when a matrix is recomputed.
  float& x = scene.nodes[3].positions[0];
  x = 50.0f;
  expectTranslation(scene.worldMatrix(scene.nodes[3]), 0, 5, 0);  // frame 0: built with the scene
  scene.setFrame(1.0f);
  expectTranslation(scene.worldMatrix(scene.nodes[3]), 50, 5, 0);
  x = 60.0f;
  expectTranslation(scene.worldMatrix(scene.nodes[3]), 50, 5, 0);  // same frame: cached
  scene.setFrame(2.0f);
  expectTranslation(scene.worldMatrix(scene.nodes[3]), 60, 5, 0);
  scene.setFrame(0.0f);
  expectTranslation(scene.worldMatrix(scene.nodes[3]), 0, 5, 0);
  // The uncached form always reads the keys.
  expectTranslation(scene.computeWorldMatrix(scene.nodes[3]), 60, 5, 0);
}

TEST_F(AnimatedScene, BoneMatrixRelatesTheBoneToFrameZeroAndRestoresTheFrame) {
  scene.setFrame(1.0f);
  const ToolMATRIXf bone = scene.boneMatrix(scene.nodes[3], scene.nodes[0]);
  EXPECT_EQ(scene.frameCache->frame, 1.0f);
  // The bone rests at the origin, so the mesh node's (0, 5, 0) follows the bone's turn
  // to (5, 0, 0) and its move to (10, 0, 0).
  expectTranslation(bone, 15.0f, 0.0f, 0.0f);
}

TEST(PodSceneQueries, CamerasAndLightsFollowTheirNodes) {
  PodTestWriter w;
  w.version().open(pod::kScene).counts(1, 1, 0, 3, 0, 0, 0, 2);
  w.open(pod::kSceneCamera)
      .i32(pod::kCameraTarget, 2)
      .floats(pod::kCameraFieldOfView, {9})
      .floats(pod::kCameraFieldOfViewKeys, {1.0f, 3.0f})
      .close(pod::kSceneCamera);
  w.open(pod::kSceneLight).i32(pod::kLightTarget, 0).close(pod::kSceneLight);
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .floats(pod::kNodePosition, {0, 0, 4})
      .close(pod::kSceneNode);  // light
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .floats(pod::kNodePosition, {1, 2, 3})
      .close(pod::kSceneNode);  // camera
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .floats(pod::kNodePosition, {0, 7, 0})
      .close(pod::kSceneNode);  // target
  w.close(pod::kScene);
  PodScene scene;
  ASSERT_EQ(readPod(scene, w.bytes), 0u);
  scene.setFrame(0.5f);
  ToolVec3 position{}, target{};
  EXPECT_FLOAT_EQ(scene.cameraQuery(position, target, 0), 2.0f);
  EXPECT_EQ(position.z, 3.0f);
  EXPECT_EQ(target.y, 7.0f);
  ToolVec3 direction{};
  scene.cameraQueryDirection(position, direction, 0);
  EXPECT_EQ(direction.y, 1.0f);  // position minus the second row (0, 1, 0)
  EXPECT_EQ(scene.lightPosition(0).z, 4.0f);
  EXPECT_EQ(scene.lightDirection(0).y, -1.0f);
  // Indices outside the scene answer 0 and touch nothing.
  target = ToolVec3{5, 5, 5};
  EXPECT_EQ(scene.cameraQuery(position, target, 1), 0.0f);
  EXPECT_EQ(target.x, 5.0f);
}

}  // namespace
