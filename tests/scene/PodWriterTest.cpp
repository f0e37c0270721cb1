/*
 * Tests the scene writer through round trips. A hand-built scene covering every record kind is
 * read into a fixture, written into a temporary folder, and read back from file and from memory.
 * The results are then compared field by field and byte by byte. parseBlocks turns a written file
 * back into a block tree, so tests can check block order, lengths and end markers directly. Other
 * tests cover failure results, own buffers joining an interleaved block, scenes with no frames,
 * and sharing versus deep copying of scenes.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PodTestWriter.h"
#include "scene/PodScene.h"
#include "tests/TempFolder.h"

namespace {

// Animated items of the rich scene hold this many keys, so several expected block lengths below
// scale with it.
constexpr std::uint32_t kFrames = 4;

// A scene with every kind of record the writer handles: cameras with and without value
// keys, a light of each kind, a full and a bare material, a mesh with its own buffers
// (two UVW channels and a strip), an interleaved mesh whose colour leaves a gap after the
// position, a mesh of 1- and 2-byte types, and nodes animated by packed keys, by an index
// array and by matrices.
std::vector<std::uint8_t> richScene() {
  PodTestWriter w;
  // The counts must agree with the blocks written below: 2 cameras, 3 lights, 3 meshes, 9 nodes, 2
  // textures and 2 materials, over 4 frames.
  w.version().open(pod::kScene).counts(2, 3, 3, 9, 3, 2, 2, kFrames);
  w.floats(pod::kSceneBackgroundColour, {0.1f, 0.2f, 0.3f})
      .floats(pod::kSceneAmbientColour, {0.4f, 0.5f, 0.6f})
      .u32(pod::kSceneFlags, 0);

  // Camera 0 targets index 8, the ninth node written below, which is the target node.
  w.open(pod::kSceneCamera)
      .i32(pod::kCameraTarget, 8)
      .floats(pod::kCameraFieldOfView, {0.75f})
      .floats(pod::kCameraFarClip, {1.0f})
      .floats(pod::kCameraNearClip, {100.0f});
  // One field-of-view key per frame; camera 1 has none, so the comparison also covers an absent
  // key array.
  w.floats(pod::kCameraFieldOfViewKeys, {0.5f, 0.6f, 0.7f, 0.8f}).close(pod::kSceneCamera);
  w.open(pod::kSceneCamera)
      .i32(pod::kCameraTarget, -1)
      .floats(pod::kCameraFieldOfView, {1.2f})
      .close(pod::kSceneCamera);

  // Light 0 adds three attenuations, light 1 nothing and light 2 all five parameters; the block
  // test expects their children to differ by exactly these counts.
  w.open(pod::kSceneLight)
      .i32(pod::kLightTarget, 0)
      .floats(pod::kLightColour, {1, 0.5f, 0.25f})
      .u32(pod::kLightType, 0);
  w.floats(pod::kLightConstantAttenuation, {1})
      .floats(pod::kLightLinearAttenuation, {2})
      .floats(pod::kLightQuadraticAttenuation, {3})
      .close(pod::kSceneLight);
  w.open(pod::kSceneLight)
      .i32(pod::kLightTarget, 1)
      .floats(pod::kLightColour, {0, 1, 0})
      .u32(pod::kLightType, 1)
      .close(pod::kSceneLight);
  w.open(pod::kSceneLight).i32(pod::kLightTarget, 2).floats(pod::kLightColour, {0, 0, 1}).u32(pod::kLightType, 2);
  w.floats(pod::kLightConstantAttenuation, {1})
      .floats(pod::kLightLinearAttenuation, {2})
      .floats(pod::kLightQuadraticAttenuation, {3})
      .floats(pod::kLightFalloffAngle, {4})
      .floats(pod::kLightFalloffExponent, {5})
      .close(pod::kSceneLight);

  // Material 0 sets every field, while material 1 below sets only a texture index; the block test
  // expects three fewer children for the bare one, since it has no texts.
  w.open(pod::kSceneMaterial)
      .text(pod::kMaterialName, "paint")
      .i32(pod::kMaterialTextureIndex, 0)
      .floats(pod::kMaterialOpacity, {0.5f})
      .floats(pod::kMaterialAmbientColour, {0.1f, 0.2f, 0.3f});
  w.floats(pod::kMaterialDiffuseColour, {0.4f, 0.5f, 0.6f})
      .floats(pod::kMaterialSpecularColour, {0.7f, 0.8f, 0.9f})
      .floats(pod::kMaterialShininess, {8})
      .text(pod::kMaterialEffectFile, "effect.pfx");
  w.text(pod::kMaterialEffectName, "technique")
      .i32(pod::kMaterialMapTextureFirst, 2)
      .i32(pod::kMaterialMapTextureLast, 1)
      .u32(pod::kMaterialBlendSrcRGB, 770)
      .u32(pod::kMaterialBlendSrcAlpha, 771)
      .u32(pod::kMaterialBlendDstRGB, 1)
      .u32(pod::kMaterialBlendDstAlpha, 0);
  w.u32(pod::kMaterialBlendOpRGB, 0x8006)
      .u32(pod::kMaterialBlendOpAlpha, 0x800A)
      .floats(pod::kMaterialBlendColour, {1, 2, 3, 4})
      .floats(pod::kMaterialBlendFactor, {5, 6, 7, 8})
      .u32(pod::kMaterialFlags, 7);
  w.close(pod::kSceneMaterial);
  w.open(pod::kSceneMaterial).i32(pod::kMaterialTextureIndex, 1).close(pod::kSceneMaterial);

  // Mesh 0: its own buffers; one strip of two triangles takes four indices.
  const std::uint16_t faces0[4] = {0, 1, 2, 3};
  const float positions0[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const float normals0[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uv0[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  const float uv1[8] = {0.5f, 0.5f, 0.25f, 0, 0, 0.25f, 1, 0.75f};
  w.open(pod::kSceneMesh)
      .u32(pod::kMeshVertexCount, 4)
      .u32(pod::kMeshFaceCount, 2)
      .u32(pod::kMeshUVWCount, 2)
      .words(pod::kMeshStripLengths, {2})
      .u32(pod::kMeshStripCount, 1);
  // Not an identity matrix, so the byte comparison shows the matrix is written as it was read.
  w.floats(pod::kMeshUnpackMatrix, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1});
  // A strip of two triangles needs 2 + 2 indices; with 16-bit indices that makes the 8-byte values
  // leaf the block test checks.
  w.data(pod::kMeshFaces, PodDataType::UInt16, 1, 2, faces0, sizeof faces0);
  w.data(pod::kMeshVertices, PodDataType::Float32, 3, 12, positions0, sizeof positions0);
  w.data(pod::kMeshNormals, PodDataType::Float32, 3, 12, normals0, sizeof normals0);
  // Two UVW blocks in a row fill the two channels that the UVW count declares.
  w.data(pod::kMeshUVW, PodDataType::Float32, 2, 8, uv0, sizeof uv0);
  w.data(pod::kMeshUVW, PodDataType::Float32, 2, 8, uv1, sizeof uv1);
  w.close(pod::kSceneMesh);

  // Mesh 1: interleaved, position at 0, colour at 16 (bytes 12..15 belong to nobody),
  // texture coordinates at 24, stride 32; with one bone batch.
  std::uint8_t interleaved[96];
  // The fill marks bytes that no attribute covers: 12..15 and 20..23 of each vertex. The
  // round-trip test expects byte 12 to come back as zero.
  std::memset(interleaved, 0xAB, sizeof interleaved);
  // Vertex v gets position (v, v*v, -1), colour bytes 10v to 10v+3 at 16 and coordinates (0.25v, 1
  // - 0.25v) at 24. For example, vertex 1's first colour byte is 10, at byte 32 + 16 = 48.
  for (int v = 0; v < 3; ++v) {
    const float p[3] = {float(v), float(v * v), -1.0f};
    const float t[2] = {0.25f * v, 1.0f - 0.25f * v};
    std::memcpy(interleaved + 32 * v, p, 12);
    for (int b = 0; b < 4; ++b) interleaved[32 * v + 16 + b] = static_cast<std::uint8_t>(10 * v + b);
    std::memcpy(interleaved + 32 * v + 24, t, 8);
  }
  const std::uint16_t faces1[3] = {2, 1, 0};
  w.open(pod::kSceneMesh)
      .u32(pod::kMeshVertexCount, 3)
      .u32(pod::kMeshFaceCount, 1)
      .u32(pod::kMeshUVWCount, 1)
      .data(pod::kMeshFaces, PodDataType::UInt16, 1, 2, faces1, 6);
  w.leaf(pod::kMeshInterleaved, interleaved, sizeof interleaved);
  // Offsets 0, 16 and 24 with stride 32 match where the loop above placed each attribute.
  w.dataOffset(pod::kMeshVertices, PodDataType::Float32, 3, 32, 0)
      .dataOffset(pod::kMeshColours, PodDataType::ColourRGBA8, 1, 32, 16);
  w.dataOffset(pod::kMeshUVW, PodDataType::Float32, 2, 32, 24);
  // One batch of at most two bones, holding bones 3 and 4. Mesh 0 has no batches, and its written
  // block carries none of these entries.
  w.i32(pod::kMeshBatchBoneMax, 2)
      .i32(pod::kMeshBatchCount, 1)
      .words(pod::kMeshBatches, {3, 4})
      .words(pod::kMeshBatchBoneCounts, {2})
      .words(pod::kMeshBatchOffsets, {0});
  w.close(pod::kSceneMesh);

  // Mesh 2: components of 2 and 1 bytes, no triangles.
  const std::int16_t shorts[6] = {-1, 2, -3, 400, -500, 600};
  const std::uint8_t colours[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::uint8_t bones[4] = {9, 8, 7, 6};
  const float weights[4] = {0.25f, 0.75f, 1, 0};
  w.open(pod::kSceneMesh).u32(pod::kMeshVertexCount, 2).u32(pod::kMeshFaceCount, 0);
  // Signed 16-bit positions and 8-bit colours and bone indices give element sizes other than four
  // bytes, which the per-vertex comparison must size correctly.
  w.data(pod::kMeshVertices, PodDataType::Int16, 3, 6, shorts, sizeof shorts);
  w.data(pod::kMeshColours, PodDataType::UInt8, 4, 4, colours, sizeof colours);
  w.data(pod::kMeshBoneIndices, PodDataType::UInt8, 2, 2, bones, sizeof bones);
  w.data(pod::kMeshBoneWeights, PodDataType::Float32, 2, 8, weights, sizeof weights);
  w.close(pod::kSceneMesh);

  // Node 0: positions packed per frame; node 1: rotations through an index array that
  // shares two keys between the four frames; node 2: matrices per frame.
  w.open(pod::kSceneNode)
      .i32(pod::kNodeObjectIndex, 0)
      .text(pod::kNodeName, "body")
      .i32(pod::kNodeMaterialIndex, 0)
      .i32(pod::kNodeParentIndex, -1)
      .u32(pod::kNodeAnimationFlags, 1);
  // Twelve floats give three components for each of the four frames. The x component counts the
  // frame, so the copy test later reads a world x of 3 at frame 3.
  w.floats(pod::kNodePositionKeys, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0})
      .floats(pod::kNodeRotation, {0, 0, 0, 1})
      .close(pod::kSceneNode);
  w.open(pod::kSceneNode)
      .i32(pod::kNodeObjectIndex, 1)
      .text(pod::kNodeName, "wheel")
      .i32(pod::kNodeMaterialIndex, 1)
      .i32(pod::kNodeParentIndex, 0)
      .u32(pod::kNodeAnimationFlags, 2);
  // Frames 0 and 3 use the key at float 0, frames 1 and 2 the key at float 4. The indices count
  // floats, so two four-float keys serve four frames and the key leaf is 32 bytes.
  w.words(pod::kNodeRotationIndices, {0, 4, 4, 0})
      .floats(pod::kNodeRotationKeys, {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f});
  w.floats(pod::kNodePosition, {1, 2, 3}).close(pod::kSceneNode);
  std::vector<std::uint32_t> matrixBits;
  w.open(pod::kSceneNode)
      .i32(pod::kNodeObjectIndex, 2)
      .text(pod::kNodeName, "plate")
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, 1)
      .u32(pod::kNodeAnimationFlags, 8);
  // The length is written by hand because the matrices go out word by word: 16 floats of 4 bytes
  // for each of 4 frames, 256 bytes.
  w.marker(pod::kNodeMatrixKeys, 4 * 16 * kFrames);
  for (std::uint32_t f = 0; f < kFrames; ++f) {
    for (int i = 0; i < 16; ++i) {
      // Indices 0, 5, 10 and 15 form the diagonal, so each key is an identity matrix except
      // element 12, which holds the frame number; frame 2 puts 2 there.
      float v = (i % 5 == 0) ? 1.0f : 0.0f;
      if (i == 12) v = float(f);
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      w.word(bits);
    }
  }
  w.close(pod::kSceneNode);
  const char* lamps[3] = {"lamp0", "lamp1", "lamp2"};
  for (int i = 0; i < 3; ++i)
    w.open(pod::kSceneNode)
        .i32(pod::kNodeObjectIndex, i)
        .text(pod::kNodeName, lamps[i])
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, -1)
        .floats(pod::kNodePosition, {0, 0, float(i)})
        .close(pod::kSceneNode);
  w.open(pod::kSceneNode)
      .i32(pod::kNodeObjectIndex, 0)
      .text(pod::kNodeName, "cam0")
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .floats(pod::kNodePosition, {0, 0, 10})
      .close(pod::kSceneNode);
  w.open(pod::kSceneNode)
      .i32(pod::kNodeObjectIndex, 1)
      .text(pod::kNodeName, "cam1")
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .floats(pod::kNodePosition, {5, 0, 10})
      .close(pod::kSceneNode);
  // The ninth node, index 8, with no object; camera 0 targets it.
  w.open(pod::kSceneNode)
      .i32(pod::kNodeObjectIndex, -1)
      .text(pod::kNodeName, "target")
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .floats(pod::kNodePosition, {0, 3, 0});
  // Scales take seven floats per key, the width the comparison uses for them; this node stores a
  // single static key.
  w.floats(pod::kNodeScale, {2, 2, 2, 0, 0, 0, 0}).close(pod::kSceneNode);

  w.open(pod::kSceneTexture).text(pod::kTextureName, "wood.png").close(pod::kSceneTexture);
  w.open(pod::kSceneTexture).text(pod::kTextureName, "metal.pvr").close(pod::kSceneTexture);
  w.close(pod::kScene);
  return w.bytes;
}

// Two nulls count as equal and one null does not, so an absent text differs from an empty one.
bool sameText(const char* a, const char* b) { return (!a && !b) || (a && b && std::strcmp(a, b) == 0); }

// A zero length compares equal even when a pointer is null, which lets callers pass 0 for absent
// arrays; otherwise both pointers must be non-null.
bool sameBytes(const void* a, const void* b, std::uint64_t n) {
  if (n == 0) return true;
  return a && b && std::memcmp(a, b, n) == 0;
}

// Compares one vertex attribute of two meshes; offsets are compared only when the data is
// interleaved.
void expectSameData(const SPODMesh& ma, const CPODData& a, const SPODMesh& mb, const CPODData& b) {
  EXPECT_EQ(a.eType, b.eType);
  EXPECT_EQ(a.n, b.n);
  EXPECT_EQ(a.nStride, b.nStride);
  EXPECT_EQ(a.bInterleaved, b.bInterleaved);
  if (a.bInterleaved) {
    EXPECT_EQ(a.nOffset, b.nOffset);
  }
  // Both sides must agree on having data before any bytes are read.
  EXPECT_EQ(ma.dataOf(a) == nullptr, mb.dataOf(b) == nullptr);
  if (!ma.dataOf(a) || a.n == 0) return;
  // Only podAttributeBytes for this type and count is compared at each vertex's stride step, so
  // any bytes of the stride beyond it, such as the gaps in the interleaved mesh, are ignored.
  const std::uint64_t element = podAttributeBytes(a.eType, a.n);
  for (std::uint32_t v = 0; v < ma.nNumVertex; ++v)
    EXPECT_TRUE(sameBytes(ma.dataOf(a) + v * a.nStride, mb.dataOf(b) + v * b.nStride, element)) << "vertex " << v;
}

void expectSameMesh(const SPODMesh& a, const SPODMesh& b) {
  EXPECT_EQ(a.nNumVertex, b.nNumVertex);
  EXPECT_EQ(a.nNumFaces, b.nNumFaces);
  EXPECT_EQ(a.nNumUVW, b.nNumUVW);
  EXPECT_EQ(a.nNumStrips, b.nNumStrips);
  // Strip lengths are compared as four bytes per strip.
  EXPECT_TRUE(sameBytes(a.pnStripLength, b.pnStripLength, 4ull * a.nNumStrips));
  EXPECT_EQ(a.ePrimitiveType, b.ePrimitiveType);
  EXPECT_TRUE(sameBytes(a.mUnpackMatrix.f, b.mUnpackMatrix.f, sizeof a.mUnpackMatrix.f));
  EXPECT_EQ(a.pInterleaved == nullptr, b.pInterleaved == nullptr);
  // Asserted so that the face bytes below are never compared over index arrays of different
  // lengths; the assertion returns from this helper only.
  ASSERT_EQ(a.indexCount(), b.indexCount());
  EXPECT_EQ(a.sFaces.eType, b.sFaces.eType);
  EXPECT_TRUE(sameBytes(a.dataOf(a.sFaces), b.dataOf(b.sFaces), a.indexCount() * podDataTypeSize(a.sFaces.eType)));
  expectSameData(a, a.sVertex, b, b.sVertex);
  expectSameData(a, a.sNormals, b, b.sNormals);
  expectSameData(a, a.sTangents, b, b.sTangents);
  expectSameData(a, a.sBinormals, b, b.sBinormals);
  // Only channels that both meshes have are walked; a differing nNumUVW is already reported above.
  for (std::uint32_t i = 0; i < a.nNumUVW && i < b.nNumUVW; ++i) expectSameData(a, a.psUVW[i], b, b.psUVW[i]);
  expectSameData(a, a.sVtxColours, b, b.sVtxColours);
  expectSameData(a, a.sBoneIdx, b, b.sBoneIdx);
  expectSameData(a, a.sBoneWeight, b, b.sBoneWeight);
  const CToolBoneBatches &ba = a.sBoneBatches, &bb = b.sBoneBatches;
  EXPECT_EQ(ba.nBatchCnt, bb.nBatchCnt);
  EXPECT_EQ(ba.nBatchBoneMax, bb.nBatchBoneMax);
  // The batch arrays are compared only when batches exist. pnBatches holds nBatchBoneMax entries
  // per batch, here 1 × 2 words for the bones 3 and 4.
  if (ba.nBatchCnt > 0) {
    EXPECT_TRUE(sameBytes(ba.pnBatches, bb.pnBatches, 4ull * ba.nBatchCnt * ba.nBatchBoneMax));
    EXPECT_TRUE(sameBytes(ba.pnBatchBoneCnt, bb.pnBatchBoneCnt, 4ull * ba.nBatchCnt));
    EXPECT_TRUE(sameBytes(ba.pnBatchOffset, bb.pnBatchOffset, 4ull * ba.nBatchCnt));
  }
}

void expectSameScene(const PodScene& a, const PodScene& b) {
  EXPECT_TRUE(sameBytes(a.backgroundColour, b.backgroundColour, sizeof a.backgroundColour));
  EXPECT_TRUE(sameBytes(a.ambientColour, b.ambientColour, sizeof a.ambientColour));
  EXPECT_EQ(a.frameCount, b.frameCount);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.meshNodeCount, b.meshNodeCount);
  // Counts are asserted so the loops below never index past the shorter array; other mismatches
  // are only recorded and the comparison goes on.
  ASSERT_EQ(a.cameraCount, b.cameraCount);
  ASSERT_EQ(a.lightCount, b.lightCount);
  ASSERT_EQ(a.meshCount, b.meshCount);
  ASSERT_EQ(a.nodeCount, b.nodeCount);
  ASSERT_EQ(a.textureCount, b.textureCount);
  ASSERT_EQ(a.materialCount, b.materialCount);
  // A scene with no frames still keeps one key per animated item, so at least one frame is
  // compared; the no-frames test relies on this.
  const std::uint32_t frames = a.frameCount ? a.frameCount : 1;
  for (std::uint32_t i = 0; i < a.cameraCount; ++i) {
    SCOPED_TRACE("camera " + std::to_string(i));
    const PodCamera &x = a.cameras[i], &y = b.cameras[i];
    EXPECT_EQ(x.targetIndex, y.targetIndex);
    EXPECT_EQ(x.fieldOfView, y.fieldOfView);
    EXPECT_EQ(x.farClip, y.farClip);
    EXPECT_EQ(x.nearClip, y.nearClip);
    EXPECT_EQ(x.fieldOfViewKeys == nullptr, y.fieldOfViewKeys == nullptr);
    // Four bytes of key per frame, 16 for the rich scene's camera.
    EXPECT_TRUE(sameBytes(x.fieldOfViewKeys, y.fieldOfViewKeys, x.fieldOfViewKeys ? 4ull * frames : 0));
  }
  for (std::uint32_t i = 0; i < a.lightCount; ++i) {
    SCOPED_TRACE("light " + std::to_string(i));
    const PodLight &x = a.lights[i], &y = b.lights[i];
    EXPECT_EQ(x.targetIndex, y.targetIndex);
    EXPECT_EQ(x.lightType, y.lightType);
    EXPECT_TRUE(sameBytes(x.colour, y.colour, sizeof x.colour));
    EXPECT_TRUE(sameBytes(x.falloff, y.falloff, sizeof x.falloff));
  }
  for (std::uint32_t i = 0; i < a.materialCount; ++i) {
    SCOPED_TRACE("material " + std::to_string(i));
    const PodMaterial &x = a.materials[i], &y = b.materials[i];
    EXPECT_TRUE(sameText(x.name, y.name));
    EXPECT_TRUE(sameText(x.effectFile, y.effectFile));
    EXPECT_TRUE(sameText(x.effectName, y.effectName));
    EXPECT_EQ(x.textureIndex, y.textureIndex);
    EXPECT_TRUE(sameBytes(x.mapTextureIndices, y.mapTextureIndices, sizeof x.mapTextureIndices));
    EXPECT_EQ(x.opacity, y.opacity);
    EXPECT_EQ(x.shininess, y.shininess);
    EXPECT_TRUE(sameBytes(x.ambientColour, y.ambientColour, sizeof x.ambientColour));
    EXPECT_TRUE(sameBytes(x.diffuseColour, y.diffuseColour, sizeof x.diffuseColour));
    EXPECT_TRUE(sameBytes(x.specularColour, y.specularColour, sizeof x.specularColour));
    EXPECT_EQ(x.blendSrcRGB, y.blendSrcRGB);
    EXPECT_EQ(x.blendSrcAlpha, y.blendSrcAlpha);
    EXPECT_EQ(x.blendDstRGB, y.blendDstRGB);
    EXPECT_EQ(x.blendDstAlpha, y.blendDstAlpha);
    EXPECT_EQ(x.blendOpRGB, y.blendOpRGB);
    EXPECT_EQ(x.blendOpAlpha, y.blendOpAlpha);
    EXPECT_TRUE(sameBytes(x.blendColour, y.blendColour, sizeof x.blendColour));
    EXPECT_TRUE(sameBytes(x.blendFactor, y.blendFactor, sizeof x.blendFactor));
    EXPECT_EQ(x.flags, y.flags);
  }
  for (std::uint32_t i = 0; i < a.textureCount; ++i) EXPECT_TRUE(sameText(a.textures[i].name, b.textures[i].name));
  for (std::uint32_t i = 0; i < a.meshCount; ++i) {
    SCOPED_TRACE("mesh " + std::to_string(i));
    expectSameMesh(a.meshes[i], b.meshes[i]);
  }
  for (std::uint32_t i = 0; i < a.nodeCount; ++i) {
    SCOPED_TRACE("node " + std::to_string(i));
    const PodNode &x = a.nodes[i], &y = b.nodes[i];
    EXPECT_TRUE(sameText(x.name, y.name));
    EXPECT_EQ(x.objectIndex, y.objectIndex);
    EXPECT_EQ(x.materialIndex, y.materialIndex);
    EXPECT_EQ(x.parentIndex, y.parentIndex);
    EXPECT_EQ(x.animationFlags, y.animationFlags);
    // Each row pairs an index array and a key array with its animation flag and its floats per
    // key: 3 for positions, 4 for rotations, 7 for scales and 16 for matrices.
    struct {
      const std::uint32_t *ia, *ib;
      const float *ka, *kb;
      std::uint32_t flag, k;
    } kinds[4] = {{x.positionIndices, y.positionIndices, x.positions, y.positions, kPodAnimPosition, 3},
                  {x.rotationIndices, y.rotationIndices, x.rotations, y.rotations, kPodAnimRotation, 4},
                  {x.scaleIndices, y.scaleIndices, x.scales, y.scales, kPodAnimScale, 7},
                  {x.matrixIndices, y.matrixIndices, x.matrices, y.matrices, kPodAnimMatrix, 16}};
    for (const auto& kind : kinds) {
      EXPECT_EQ(kind.ia == nullptr, kind.ib == nullptr);
      EXPECT_EQ(kind.ka == nullptr, kind.kb == nullptr);
      // An index array holds one word per frame.
      EXPECT_TRUE(sameBytes(kind.ia, kind.ib, kind.ia ? 4ull * frames : 0));
      // How many key floats to compare depends on the index array, whether the flag is set, the
      // frame count and the key width; x's values are used for both sides once the flags have been
      // compared equal.
      const std::uint64_t floats = podKeyFloatCount(kind.ia, x.animationFlags & kind.flag, frames, kind.k);
      EXPECT_TRUE(sameBytes(kind.ka, kind.kb, kind.ka ? 4 * floats : 0));
    }
  }
}

// One block of a written file: parents hold their children, leaves their payload.
struct Block {
  std::uint32_t id = 0;
  // The length read from the marker; always 0 for parents, whose content is in children.
  std::uint32_t length = 0;
  std::vector<std::uint8_t> payload;
  std::vector<Block> children;

  // Child ids in file order, the form most checks compare against.
  std::vector<std::uint32_t> ids() const {
    std::vector<std::uint32_t> out;
    for (const Block& c : children) out.push_back(c.id);
    return out;
  }
  // Returns pointers into children, which stay valid only while this block is left unchanged.
  std::vector<const Block*> all(std::uint32_t child) const {
    std::vector<const Block*> out;
    for (const Block& c : children)
      if (c.id == child) out.push_back(&c);
    return out;
  }
};

// Ids the parser treats as parents, opened with length 0 and closed by an end marker; every other
// id is read as a leaf with a payload.
bool isParent(std::uint32_t id) {
  return id == 1001 || (id >= 2010 && id <= 2015) || id == 6003 || (id >= 6006 && id <= 6013);
}

// Parses the writer's layout strictly: every parent has length 0 and is closed by its end
// marker, and every leaf is followed by its own end marker.
Block parseBlocks(const std::vector<std::uint8_t>& bytes) {
  std::size_t at = 0;
  bool broken = false;
  // Reads a little-endian word. Past the end it records a failure, marks the parse broken and
  // returns all ones, so the loop stops.
  auto word = [&]() {
    EXPECT_LE(at + 4, bytes.size());
    if (at + 4 > bytes.size()) {
      broken = true;
      return 0xFFFFFFFFu;
    }
    // The last byte is widened to uint32 before the shift by 24, so a high bit cannot land in
    // int's sign bit.
    const std::uint32_t v = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
    at += 4;
    return v;
  };
  Block root;
  // The open parents, innermost last; the root at the bottom is never popped.
  std::vector<Block*> stack{&root};
  while (at < bytes.size() && !broken) {
    const std::uint32_t id = word(), length = word();
    // An end marker must close the innermost open block; a mismatched id stops the parse after
    // popping.
    if (id & 0x80000000u) {
      EXPECT_EQ(length, 0u);
      EXPECT_GT(stack.size(), 1u);
      // Popping here would remove the root, so a stray end marker ends the parse.
      if (stack.size() < 2) break;
      EXPECT_EQ(id & 0x7FFFFFFFu, stack.back()->id) << "end marker closes another block";
      broken = (id & 0x7FFFFFFFu) != stack.back()->id;
      stack.pop_back();
      continue;
    }
    // Growing a parent's children can move its blocks, but the stack only ever points at the
    // newest child of each open parent. No sibling is added to a parent while its child is still
    // open, so those pointers stay valid.
    Block& b = stack.back()->children.emplace_back();
    b.id = id;
    b.length = length;
    if (isParent(id)) {
      EXPECT_EQ(length, 0u) << id;
      stack.push_back(&b);
      continue;
    }
    // A leaf whose length runs past the file is recorded as a failure and stops the parse before
    // any copying.
    EXPECT_LE(at + length, bytes.size());
    if (at + length > bytes.size()) break;
    b.payload.assign(bytes.begin() + at, bytes.begin() + at + length);
    at += length;
    // Strict on purpose: every leaf the writer emits must be followed by its own end marker of
    // length 0.
    EXPECT_EQ(word(), id | 0x80000000u) << "leaf " << id << " without its end marker";
    EXPECT_EQ(word(), 0u);
  }
  // Any parent left open at the end of the data leaves more than the root on the stack.
  EXPECT_EQ(stack.size(), 1u);
  return root;
}

// Both ends are included, so range(7000, 7002) gives three ids.
std::vector<std::uint32_t> range(std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t id = first; id <= last; ++id) out.push_back(id);
  return out;
}

std::vector<std::uint32_t> concat(std::initializer_list<std::vector<std::uint32_t>> parts) {
  std::vector<std::uint32_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class PodWriter : public ::testing::Test {
 protected:
  // Every test starts from the rich scene read through the reader, so the writer is always tested
  // on what the reader produced.
  void SetUp() override { ASSERT_EQ(readPod(source, richScene()), 0u); }

  std::string path(const char* name) const { return dir + "/" + name; }
  // Returns the whole file as bytes; a file that cannot be opened gives an empty vector.
  static std::vector<std::uint8_t> slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TempFolder temp{"podwriter"};
  // Built from temp, which works only because temp is declared first and members are initialized
  // in declaration order.
  std::string dir = temp.path();
  PodScene source;
};

TEST_F(PodWriter, WrittenScenesReadBackUnchanged) {
  ASSERT_EQ(source.writeToFile(path("a.pod").c_str()), 0u);
  PodScene fromFile;
  ASSERT_EQ(fromFile.readFromFile(path("a.pod").c_str()), 0u);
  expectSameScene(source, fromFile);

  // Reading the same bytes from memory gives the same scene, and writing what was read
  // gives the same bytes again.
  const std::vector<std::uint8_t> bytes = slurp(path("a.pod"));
  PodScene fromMemory;
  ASSERT_EQ(fromMemory.readFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0u);
  expectSameScene(fromFile, fromMemory);
  ASSERT_EQ(fromMemory.writeToFile(path("b.pod").c_str()), 0u);
  // Writing what was read reproduces the file byte for byte, so the writer's output depends only
  // on the scene.
  EXPECT_EQ(slurp(path("b.pod")), bytes);

  // The gap after the interleaved position is written as zeros, and nothing else moved.
  const SPODMesh& m = fromFile.meshes[1];
  // In the source this byte held the 0xAB fill.
  EXPECT_EQ(m.pInterleaved[12], 0);
  // Vertex 1's first colour byte, still at 32 + 16.
  EXPECT_EQ(m.pInterleaved[32 + 16], 10);

  // A 20-byte prefix cannot hold the scene, so the read fails, and the scene is left without the
  // nodes of the earlier read.
  EXPECT_NE(fromMemory.readFromMemory(bytes.data(), 20), 0u);
  EXPECT_EQ(fromMemory.nodeCount, 0u);
}

TEST_F(PodWriter, BlocksGoOutInTheirOrderEachWithItsEndMarker) {
  ASSERT_EQ(source.writeToFile(path("a.pod").c_str(), "first", "second"), 0u);
  const Block root = parseBlocks(slurp(path("a.pod")));
  ASSERT_FALSE(HasFailure());
  // The version leaf, the two optional texts and the scene block, in this order.
  ASSERT_EQ(root.ids(), (std::vector<std::uint32_t>{1000, 1002, 1003, 1001}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.children[0].payload.data())), "AB.POD.2.0");
  EXPECT_EQ(root.children[0].length, 11u);

  const Block& scene = root.children[3];
  // Scene values first, then 2 cameras, 3 lights, 2 materials, 3 meshes, 9 nodes and 2 textures,
  // group sizes matching the counts.
  std::vector<std::uint32_t> expected = concat({range(2000, 2009),
                                                {2016},
                                                {2010, 2010, 2011, 2011, 2011},
                                                {2015, 2015, 2012, 2012, 2012},
                                                std::vector<std::uint32_t>(9, 2013),
                                                {2014, 2014}});
  EXPECT_EQ(scene.ids(), expected);

  const auto materials = scene.all(2015);
  // The full material writes 26 children; the bare one lacks its three texts.
  EXPECT_EQ(materials[0]->ids(), concat({{3026, 3000, 3001}, range(3009, 3017), range(3002, 3008), range(3018, 3025)}));
  EXPECT_EQ(materials[1]->ids(), concat({{3026, 3001}, range(3009, 3017), range(3002, 3006), range(3018, 3025)}));

  // Light kind 0 has three parameters, kind 1 none, kind 2 all five.
  const auto lights = scene.all(2011);
  EXPECT_EQ(lights[0]->ids(), range(7000, 7005));
  EXPECT_EQ(lights[1]->ids(), range(7000, 7002));
  EXPECT_EQ(lights[2]->ids(), range(7000, 7007));

  const auto cameras = scene.all(2010);
  EXPECT_EQ(cameras[0]->ids(), range(8000, 8004));
  // Camera 0's fifth child holds its field-of-view keys, one 4-byte key per frame.
  EXPECT_EQ(cameras[0]->children[4].length, 4 * kFrames);
  EXPECT_EQ(cameras[1]->ids(), range(8000, 8003));

  const auto meshes = scene.all(2012);
  // Arrays a mesh does not have (strips, bone batches) are left out.
  EXPECT_EQ(meshes[0]->ids(), concat({{6000, 6001, 6002, 6004, 6005, 6018, 6019, 6020},
                                      {6003, 6006, 6007, 6008, 6009, 6010, 6010, 6011, 6012, 6013}}));
  EXPECT_EQ(meshes[1]->ids(), concat({{6000, 6001, 6002, 6005, 6014, 6018, 6019, 6015, 6016, 6017, 6020},
                                      {6003, 6006, 6007, 6008, 6009, 6010, 6011, 6012, 6013}}));
  // The interleaved leaf is 3 vertices × stride 32, only in mesh 1.
  EXPECT_EQ(meshes[1]->all(6014)[0]->length, 3u * 32u);
  // The strip's two triangles take four indices; attributes without data carry no 9003.
  EXPECT_EQ(meshes[0]->all(6003)[0]->children.back().length, 4u * 2u);
  EXPECT_EQ(meshes[0]->all(6008)[0]->ids(), (std::vector<std::uint32_t>{9000, 9001, 9002}));
  // An interleaved attribute is its offset.
  const Block& colour = *meshes[1]->all(6011)[0];
  ASSERT_EQ(colour.ids(), range(9000, 9003));
  EXPECT_EQ(colour.children[3].payload, (std::vector<std::uint8_t>{16, 0, 0, 0}));

  // A static rotation is one key; one read through an index array runs to the largest
  // index plus a key.
  const auto nodes = scene.all(2013);
  // The static rotation is one 16-byte key; the packed positions are 4 × 3 × 4 = 48 bytes; the
  // node has no 5013 child.
  EXPECT_EQ(nodes[0]->all(5008)[0]->length, 16u);
  EXPECT_EQ(nodes[0]->all(5007)[0]->length, 4u * 3u * kFrames);
  EXPECT_TRUE(nodes[0]->all(5013).empty());
  // Node 1's index array is one word per frame; its key leaf runs to the largest index 4 plus a
  // 4-float key, 8 floats or 32 bytes.
  EXPECT_EQ(nodes[1]->all(5014)[0]->length, 4u * kFrames);
  EXPECT_EQ(nodes[1]->all(5008)[0]->length, (4u + 4u) * 4u);
  // Node 2's matrices are 16 floats for each frame, 256 bytes.
  EXPECT_EQ(nodes[2]->all(5011)[0]->length, 16u * 4u * kFrames);
  EXPECT_EQ(nodes[0]->ids(), (std::vector<std::uint32_t>{5000, 5001, 5002, 5003, 5012, 5007, 5008, 5009}));
  EXPECT_EQ(scene.all(2014)[0]->ids(), (std::vector<std::uint32_t>{4000}));

  char first[16] = {}, second[16] = {};
  PodScene texts;
  // The two texts come back through these 16-byte buffers.
  EXPECT_EQ(texts.readFromFile(path("a.pod").c_str(), first, sizeof first, second, sizeof second), 0u);
  EXPECT_STREQ(first, "first");
  EXPECT_STREQ(second, "second");

  // Empty texts are left out like absent ones.
  ASSERT_EQ(source.writeToFile(path("b.pod").c_str(), "", nullptr), 0u);
  // Only the version and the scene remain.
  EXPECT_EQ(parseBlocks(slurp(path("b.pod"))).ids(), (std::vector<std::uint32_t>{1000, 1001}));
}

TEST_F(PodWriter, FailuresAnswerOne) {
  // The folder does not exist, so no file can be created.
  EXPECT_EQ(source.writeToFile((dir + "/missing/a.pod").c_str()), 1u);
  EXPECT_EQ(source.writeToFile(nullptr), 1u);
  // A mesh that claims more vertices than its buffers hold is refused, not overread.
  source.meshes[0].nNumVertex = 5;
  EXPECT_EQ(source.writeToFile(path("a.pod").c_str()), 1u);
  source.meshes[0].nNumVertex = 4;
  // Four vertices at stride 32 need 128 bytes from a 96-byte interleaved block.
  source.meshes[1].nNumVertex = 4;
  EXPECT_EQ(source.writeToFile(path("a.pod").c_str()), 1u);
  source.meshes[1].nNumVertex = 3;
  // With the counts restored the write succeeds, so the failed writes left the scene usable.
  EXPECT_EQ(source.writeToFile(path("a.pod").c_str()), 0u);
}

TEST_F(PodWriter, OwnBuffersOfAnInterleavedMeshJoinItsBlock) {
  // Normals read before the interleaved block keep a buffer of their own; after the
  // block every attribute reads back as an offset, so the normals travel in the block.
  CPODData& normals = source.meshes[1].sNormals;
  // Three vertices of three floats: 36 bytes, given to the mesh as a separate buffer.
  normals.eType = PodDataType::Float32;
  normals.n = 3;
  normals.nStride = 12;
  normals.nDataSize = 36;
  normals.pData = static_cast<std::uint8_t*>(std::calloc(36, 1));
  for (int i = 0; i < 9; ++i) reinterpret_cast<float*>(normals.pData)[i] = 0.5f * i;
  ASSERT_EQ(source.writeToFile(path("a.pod").c_str()), 0u);
  PodScene back;
  ASSERT_EQ(back.readFromFile(path("a.pod").c_str()), 0u);
  const SPODMesh& m = back.meshes[1];
  ASSERT_TRUE(m.sNormals.bInterleaved);
  EXPECT_EQ(m.sNormals.nOffset, 96u);  // after the 96 bytes of the original block
  // The block grows by the normals' 36 bytes to 132.
  EXPECT_EQ(m.nInterleavedSize, 96u + 36u);
  EXPECT_TRUE(sameBytes(m.dataOf(m.sNormals), normals.pData, 36));
  // The attributes already in the block keep their offsets and bytes.
  expectSameData(source.meshes[1], source.meshes[1].sVertex, m, m.sVertex);
  expectSameData(source.meshes[1], source.meshes[1].sVtxColours, m, m.sVtxColours);
}

TEST_F(PodWriter, SceneWithoutFramesKeepsTheKeysOfFrameZero) {
  PodTestWriter w;
  // A frame count of 0, one camera and two nodes.
  w.version().open(pod::kScene).counts(1, 0, 0, 2, 0, 0, 0, 0);
  w.open(pod::kSceneCamera)
      .i32(pod::kCameraTarget, -1)
      .floats(pod::kCameraFieldOfView, {1})
      .floats(pod::kCameraFieldOfViewKeys, {2.5f})
      .close(pod::kSceneCamera);
  w.open(pod::kSceneNode)
      .i32(pod::kNodeObjectIndex, -1)
      .text(pod::kNodeName, "moved")
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .u32(pod::kNodeAnimationFlags, 1);
  // One position key, {7, 8, 9}, for frame zero.
  w.floats(pod::kNodePositionKeys, {7, 8, 9}).close(pod::kSceneNode);
  // This node has no transform of its own and its parent is node 0, so its world matrix takes the
  // parent's position.
  w.open(pod::kSceneNode)
      .i32(pod::kNodeObjectIndex, 0)
      .text(pod::kNodeName, "camera")
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, 0)
      .close(pod::kSceneNode);
  w.close(pod::kScene);
  PodScene still;
  ASSERT_EQ(readPod(still, w.bytes), 0u);
  ASSERT_EQ(still.writeToFile(path("a.pod").c_str()), 0u);
  PodScene back;
  ASSERT_EQ(back.readFromFile(path("a.pod").c_str()), 0u);
  expectSameScene(still, back);
  ASSERT_NE(back.nodes[0].positions, nullptr);
  // Element 13 of the world matrix is the y from the parent's single key, 8.
  EXPECT_EQ(back.worldMatrix(back.nodes[1]).f[13], 8.0f);
  ASSERT_NE(back.cameras[0].fieldOfViewKeys, nullptr);
  EXPECT_EQ(back.cameras[0].fieldOfViewKeys[0], 2.5f);
}

TEST_F(PodWriter, SharedSceneLeavesTheSourceWhole) {
  PodScene* shared = new PodScene;
  // Sharing points at the source's arrays, and the shared scene's frame cache is marked as not
  // owning them.
  ASSERT_EQ(shared->shareFrom(source), 0u);
  EXPECT_EQ(shared->nodes, source.nodes);
  EXPECT_EQ(shared->meshes, source.meshes);
  ASSERT_NE(shared->frameCache, nullptr);
  EXPECT_NE(shared->frameCache->notOwned, 0);
  // Both scenes step to the same frame; node 2's matrix keys make the world matrix depend on it.
  shared->setFrame(2);
  source.setFrame(2);
  const ToolMATRIXf a = shared->worldMatrix(shared->nodes[2]);
  const ToolMATRIXf b = source.worldMatrix(source.nodes[2]);
  EXPECT_EQ(std::memcmp(a.f, b.f, sizeof a.f), 0);
  delete shared;  // frees its cache only

  PodScene fresh;
  // A fresh read serves as the reference for checking that the source was not changed by the
  // sharing.
  ASSERT_EQ(readPod(fresh, richScene()), 0u);
  expectSameScene(source, fresh);
  EXPECT_EQ(source.writeToFile(path("a.pod").c_str()), 0u);
  EXPECT_EQ(source.shareFrom(source), 0u);  // sharing with itself changes nothing
  expectSameScene(source, fresh);
}

TEST_F(PodWriter, CopiesAreDeepAndOutliveTheirSource) {
  PodScene* original = new PodScene;
  ASSERT_EQ(readPod(*original, richScene()), 0u);
  PodScene copy;
  // Copying duplicates every array, so no pointer below matches the original's and the cache owns
  // its data.
  copy.copyFrom(*original);
  expectSameScene(*original, copy);
  ASSERT_NE(copy.frameCache, nullptr);
  EXPECT_EQ(copy.frameCache->notOwned, 0);
  EXPECT_NE(copy.nodes, original->nodes);
  EXPECT_NE(copy.nodes[0].name, original->nodes[0].name);
  EXPECT_NE(copy.nodes[1].rotationIndices, original->nodes[1].rotationIndices);
  EXPECT_NE(copy.meshes[0].sVertex.pData, original->meshes[0].sVertex.pData);
  EXPECT_NE(copy.meshes[1].pInterleaved, original->meshes[1].pInterleaved);
  EXPECT_NE(copy.materials[0].effectFile, original->materials[0].effectFile);
  EXPECT_NE(copy.cameras[0].fieldOfViewKeys, original->cameras[0].fieldOfViewKeys);
  // Written before the original is deleted, so the copy can later be compared against its bytes.
  ASSERT_EQ(original->writeToFile(path("a.pod").c_str()), 0u);
  delete original;

  // The original is gone, so this reads only memory the copy owns.
  expectSameScene(source, copy);
  ASSERT_EQ(copy.writeToFile(path("b.pod").c_str()), 0u);
  EXPECT_EQ(slurp(path("a.pod")), slurp(path("b.pod")));
  copy.setFrame(3);
  // Node 0's packed positions hold x = 3 at frame 3.
  EXPECT_EQ(copy.worldMatrix(copy.nodes[0]).f[12], 3.0f);

  // Copying again replaces the earlier contents without leaking them.
  copy.copyFrom(source);
  expectSameScene(source, copy);
}

}  // namespace
