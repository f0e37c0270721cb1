#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PodTestWriter.h"
#include "scene/PodScene.h"
#include "tests/TempFolder.h"

namespace {

// Two frames. Mesh node "hull" (scaled by 2 along x, moved by 1 along x) hangs below
// "frame", which rises by 10 along y at frame 1. Mesh node "skin" is moved by the bones
// "boneA" (5 along x at frame 1) and "boneB" (7 along z at frame 1). "tip" hangs below
// "frame" at 1 along z. "frame" is also the camera's node.
std::vector<std::uint8_t> animatedScene(bool interleaveHull = false) {
  PodTestWriter w;
  w.version().open(pod::kScene).counts(1, 0, 2, 6, 2, 1, 1, 2);
  w.floats(pod::kSceneBackgroundColour, {0.1f, 0.2f, 0.3f})
      .floats(pod::kSceneAmbientColour, {0.4f, 0.5f, 0.6f})
      .u32(pod::kSceneFlags, 0);
  w.open(pod::kSceneCamera)
      .i32(pod::kCameraTarget, 5)
      .floats(pod::kCameraFieldOfView, {0.7f})
      .floats(pod::kCameraFieldOfViewKeys, {0.5f, 0.9f})
      .close(pod::kSceneCamera);
  w.open(pod::kSceneMaterial).text(pod::kMaterialName, "paint").i32(pod::kMaterialTextureIndex, 0);
  w.close(pod::kSceneMaterial);

  // Mesh 0: floats, 16-bit tangents and texture coordinates.
  const std::uint16_t faces0[3] = {0, 1, 2};
  const float positions0[9] = {1, 0, 0, 0, 1, 0, 0, 0, 2};
  const float normals0[9] = {1, 1, 0, 0, 0, 1, 1, 0, 0};
  const std::int16_t tangents0[9] = {0, 3, 0, 0, 3, 0, 0, 0, -4};
  const float uv0[6] = {0, 0, 1, 0, 0, 1};
  w.open(pod::kSceneMesh)
      .u32(pod::kMeshVertexCount, 3)
      .u32(pod::kMeshFaceCount, 1)
      .u32(pod::kMeshUVWCount, interleaveHull ? 0 : 1)
      .data(pod::kMeshFaces, PodDataType::UInt16, 1, 2, faces0, sizeof faces0);
  if (interleaveHull) {
    float block[9];
    std::memcpy(block, positions0, sizeof block);
    w.leaf(pod::kMeshInterleaved, block, sizeof block);
    w.dataOffset(pod::kMeshVertices, PodDataType::Float32, 3, 12, 0);
  } else {
    w.data(pod::kMeshVertices, PodDataType::Float32, 3, 12, positions0, sizeof positions0);
    w.data(pod::kMeshNormals, PodDataType::Float32, 3, 12, normals0, sizeof normals0);
    w.data(pod::kMeshTangents, PodDataType::Int16, 3, 6, tangents0, sizeof tangents0);
    w.data(pod::kMeshUVW, PodDataType::Float32, 2, 8, uv0, sizeof uv0);
  }
  w.close(pod::kSceneMesh);

  // Mesh 1: one bone batch over both triangles. Vertex 2 is shared half and half; vertex
  // 3 names a bone the batch does not have.
  const std::uint16_t faces1[6] = {0, 1, 2, 1, 2, 3};
  const float positions1[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const float normals1[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::uint8_t bones1[8] = {0, 0, 1, 0, 0, 1, 5, 0};
  const float weights1[8] = {1, 0, 1, 0, 0.5f, 0.5f, 1, 0};
  w.open(pod::kSceneMesh).u32(pod::kMeshVertexCount, 4).u32(pod::kMeshFaceCount, 2).u32(pod::kMeshUVWCount, 0);
  w.data(pod::kMeshFaces, PodDataType::UInt16, 1, 2, faces1, sizeof faces1);
  w.data(pod::kMeshVertices, PodDataType::Float32, 3, 12, positions1, sizeof positions1);
  w.data(pod::kMeshNormals, PodDataType::Float32, 3, 12, normals1, sizeof normals1);
  w.data(pod::kMeshBoneIndices, PodDataType::UInt8, 2, 2, bones1, sizeof bones1);
  w.data(pod::kMeshBoneWeights, PodDataType::Float32, 2, 8, weights1, sizeof weights1);
  w.i32(pod::kMeshBatchBoneMax, 2)
      .i32(pod::kMeshBatchCount, 1)
      .words(pod::kMeshBatches, {3, 4})
      .words(pod::kMeshBatchBoneCounts, {2})
      .words(pod::kMeshBatchOffsets, {0});
  w.close(pod::kSceneMesh);

  struct Node {
    const char* name;
    std::int32_t object, material, parent;
    std::uint32_t flags;
    std::vector<float> positions;
    std::vector<float> scale;
  };
  const Node nodes[6] = {
      {"hull", 0, 0, 2, 0, {1, 0, 0}, {2, 1, 1, 0, 0, 0, 0}},
      {"skin", 1, -1, -1, 0, {0, 0, 0}, {}},
      {"frame", 0, -1, -1, kPodAnimPosition, {0, 0, 0, 0, 10, 0}, {}},
      {"boneA", -1, -1, -1, kPodAnimPosition, {0, 0, 0, 5, 0, 0}, {}},
      {"boneB", -1, -1, -1, kPodAnimPosition, {0, 0, 0, 0, 0, 7}, {}},
      {"tip", -1, -1, 2, 0, {0, 0, 1}, {}},
  };
  for (const Node& n : nodes) {
    w.open(pod::kSceneNode)
        .i32(pod::kNodeObjectIndex, n.object)
        .text(pod::kNodeName, n.name)
        .i32(pod::kNodeMaterialIndex, n.material)
        .i32(pod::kNodeParentIndex, n.parent)
        .u32(pod::kNodeAnimationFlags, n.flags);
    w.floats(n.flags ? pod::kNodePositionKeys : pod::kNodePosition, n.positions);
    if (!n.scale.empty()) w.floats(pod::kNodeScale, n.scale);
    w.close(pod::kSceneNode);
  }
  w.open(pod::kSceneTexture).text(pod::kTextureName, "wood.png").close(pod::kSceneTexture);
  w.close(pod::kScene);
  return w.bytes;
}

std::vector<float> flattenedFloatsOf(const CPODData& data, std::uint32_t vertices) {
  EXPECT_EQ(data.eType, PodDataType::Float32);
  EXPECT_EQ(data.nStride, 4 * data.n);
  std::vector<float> values(std::size_t(vertices) * data.n);
  if (data.pData) std::memcpy(values.data(), data.pData, values.size() * 4);
  return values;
}

void expectFloatsNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " [" << i << "]";
}

ToolVec3 placeOf(PodScene& scene, std::uint32_t node) {
  const ToolMATRIXf m = scene.worldMatrix(scene.nodes[node]);
  return {m.f[12], m.f[13], m.f[14]};
}

class PodFlatten : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(readPod(source, animatedScene()), 0u);
    ASSERT_EQ(source.initFrameCache(), 0u);
    source.setFrame(1);
  }
  PodScene source;
};

TEST_F(PodFlatten, MeshesMoveIntoWorldSpaceAtTheCurrentFrame) {
  PodScene flat;
  ASSERT_EQ(source.flattenToStatic(flat), 0u);
  EXPECT_EQ(flat.frameCount, 0u);
  EXPECT_EQ(flat.ambientColour[2], 0.6f);
  EXPECT_EQ(flat.backgroundColour[0], 0.1f);
  ASSERT_EQ(flat.nodeCount, 6u);
  ASSERT_EQ(flat.meshNodeCount, 2u);
  ASSERT_EQ(flat.meshCount, 2u);

  // The hull: scaled, moved, then carried up by its parent. A direction goes through the
  // inverse transpose, so the slanted normal leans away from the stretched axis.
  const SPODMesh& hull = flat.meshes[0];
  expectFloatsNear(flattenedFloatsOf(hull.sVertex, 3), {3, 10, 0, 1, 11, 0, 1, 10, 2}, "hull positions");
  const float r5 = 1.0f / std::sqrt(5.0f);
  expectFloatsNear(flattenedFloatsOf(hull.sNormals, 3), {r5, 2 * r5, 0, 0, 0, 1, 1, 0, 0}, "hull normals");
  expectFloatsNear(flattenedFloatsOf(hull.sTangents, 3), {0, 1, 0, 0, 1, 0, 0, 0, -1}, "hull tangents, now floats");
  ASSERT_EQ(hull.nNumUVW, 1u);
  expectFloatsNear(flattenedFloatsOf(hull.psUVW[0], 3), {0, 0, 1, 0, 0, 1}, "texture coordinates untouched");
  EXPECT_NE(hull.sVertex.pData, source.meshes[0].sVertex.pData);

  // The skin: each vertex by its bones; the bone the batch lacks is left out, which leaves
  // that vertex to the node alone.
  const SPODMesh& skin = flat.meshes[1];
  expectFloatsNear(flattenedFloatsOf(skin.sVertex, 4), {5, 0, 0, 1, 0, 7, 2.5f, 1, 3.5f, 1, 1, 0}, "skin positions");
  expectFloatsNear(flattenedFloatsOf(skin.sNormals, 4), {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "skin normals");
  EXPECT_EQ(skin.sBoneBatches.nBatchCnt, 0);
  EXPECT_EQ(skin.sBoneBatches.pnBatches, nullptr);
  for (const CPODData* bones : {&skin.sBoneIdx, &skin.sBoneWeight}) {
    EXPECT_EQ(bones->eType, PodDataType::Float32);
    EXPECT_EQ(bones->n, 0u);
    EXPECT_EQ(bones->nStride, 0u);
    EXPECT_EQ(bones->pData, nullptr);
  }
  EXPECT_EQ(skin.nNumFaces, 2u);
}

TEST_F(PodFlatten, NodesKeepTheirWorldPlaceWithoutAnimation) {
  PodScene flat;
  ASSERT_EQ(source.flattenToStatic(flat), 0u);
  for (std::uint32_t i = 0; i < flat.nodeCount; ++i) {
    const PodNode& n = flat.nodes[i];
    EXPECT_STREQ(n.name, source.nodes[i].name);
    EXPECT_EQ(n.parentIndex, -1) << i;
    EXPECT_EQ(n.animationFlags, 0u) << i;
    for (const void* keys :
         {(const void*)n.positions, (const void*)n.rotations, (const void*)n.scales, (const void*)n.positionIndices,
          (const void*)n.rotationIndices, (const void*)n.scaleIndices, (const void*)n.matrixIndices})
      EXPECT_EQ(keys, nullptr) << i;
  }
  // Mesh nodes name their own mesh and stand at the origin: the vertices carry the place.
  EXPECT_EQ(flat.nodes[0].objectIndex, 0);
  EXPECT_EQ(flat.nodes[1].objectIndex, 1);
  EXPECT_EQ(flat.nodes[0].materialIndex, 0);
  EXPECT_EQ(flat.nodes[0].matrices, nullptr);
  // The others hold their world matrix; "tip" stays where its old parent had carried it.
  EXPECT_EQ(flat.nodes[2].objectIndex, 0);
  ASSERT_NE(flat.nodes[5].matrices, nullptr);
  const ToolVec3 tip = placeOf(flat, 5);
  EXPECT_EQ(tip.x, 0.0f);
  EXPECT_EQ(tip.y, 10.0f);
  EXPECT_EQ(tip.z, 1.0f);
  EXPECT_EQ(placeOf(flat, 3).x, 5.0f);
  flat.setFrame(1);
  EXPECT_EQ(placeOf(flat, 2).y, 10.0f);

  // The camera keeps the view of the current frame; the rest is copied.
  ASSERT_EQ(flat.cameraCount, 1u);
  EXPECT_NEAR(flat.cameras[0].fieldOfView, 0.9f, 1e-6f);
  EXPECT_EQ(flat.cameras[0].fieldOfViewKeys, nullptr);
  ASSERT_EQ(flat.materialCount, 1u);
  EXPECT_STREQ(flat.materials[0].name, "paint");
  EXPECT_NE(flat.materials[0].name, source.materials[0].name);
  ASSERT_EQ(flat.textureCount, 1u);
  EXPECT_STREQ(flat.textures[0].name, "wood.png");

  // The source is unchanged and still animated.
  EXPECT_EQ(source.frameCount, 2u);
  EXPECT_EQ(source.meshes[1].sBoneBatches.nBatchCnt, 1);
  EXPECT_EQ(placeOf(source, 2).y, 10.0f);
  source.setFrame(0);
  EXPECT_EQ(placeOf(source, 2).y, 0.0f);
}

TEST_F(PodFlatten, TheStaticSceneWritesAndReadsBack) {
  PodScene flat;
  ASSERT_EQ(source.flattenToStatic(flat), 0u);
  TempFolder folder("flatten");
  const std::string path = folder.path() + "/flat.pod";
  ASSERT_EQ(flat.writeToFile(path.c_str()), 0u);
  PodScene back;
  ASSERT_EQ(back.readFromFile(path.c_str()), 0u);
  ASSERT_EQ(back.meshCount, 2u);
  expectFloatsNear(flattenedFloatsOf(back.meshes[1].sVertex, 4), flattenedFloatsOf(flat.meshes[1].sVertex, 4),
                   "read back");
  ASSERT_EQ(back.initFrameCache(), 0u);
  EXPECT_EQ(placeOf(back, 5).y, 10.0f);
  EXPECT_EQ(placeOf(back, 0).y, 0.0f);
}

TEST_F(PodFlatten, AnInterleavedMeshOrItselfIsRefused) {
  PodScene interleaved;
  ASSERT_EQ(readPod(interleaved, animatedScene(true)), 0u);
  PodScene flat;
  ASSERT_EQ(source.flattenToStatic(flat), 0u);
  // What `flat` held before goes either way.
  EXPECT_EQ(interleaved.flattenToStatic(flat), 1u);
  EXPECT_EQ(flat.nodeCount, 0u);
  EXPECT_EQ(flat.meshCount, 0u);
  EXPECT_EQ(flat.nodes, nullptr);
  EXPECT_EQ(flat.meshes, nullptr);

  // Into itself the scene would be freed before it was read: refused, nothing lost.
  EXPECT_EQ(source.flattenToStatic(source), 1u);
  EXPECT_EQ(source.nodeCount, 6u);
  EXPECT_EQ(source.meshes[1].sBoneBatches.nBatchCnt, 1);
}

}  // namespace
