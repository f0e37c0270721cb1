/*
 * Tests for mesh data tools. They cover converting and swizzling vertex attribute buffers, packing
 * bone weights into bytes, reordering triangle corners, toggling strips and interleaving,
 * transforming and quantising positions, and splitting skinned triangles into bone batches.
 * floatData builds malloc'd Float32 buffers and floatsOf decodes any buffer through
 * readVertexValue, so checks compare plain floats whatever the stored type. MeshHolder frees every
 * attribute buffer, the interleaved block, strip lengths and bone batches when it goes out of
 * scope. BatchRun calls buildBoneBatches in its constructor and frees its results in its
 * destructor. Several tests require failing calls to return nonzero and leave inputs untouched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/BoneBatches.h"
#include "scene/PodMeshTools.h"

namespace {

// Values are packed tightly as n floats per vertex; the caller owns the malloc'd buffer and
// releases it with freeBuffer.
CPODData floatData(const std::vector<float>& values, std::uint32_t n) {
  CPODData d{};
  d.eType = PodDataType::Float32;
  d.n = n;
  d.nStride = 4 * n;
  d.nDataSize = std::uint32_t(values.size() * 4);
  d.pData = static_cast<std::uint8_t*>(std::malloc(d.nDataSize));
  std::memcpy(d.pData, values.data(), d.nDataSize);
  return d;
}

// Each vertex is read at its stride offset, keeping components per type times n values, capped at
// 4 to fit value; a packed colour with n 1 gives four floats.
std::vector<float> floatsOf(const CPODData& d, std::uint32_t vertexCount) {
  std::vector<float> out;
  for (std::uint32_t v = 0; v < vertexCount; ++v) {
    float value[4];
    readVertexValue(value, d.pData + v * d.nStride, d.eType, int(d.n));
    for (std::uint32_t k = 0; k < podDataTypeComponents(d.eType) * d.n && k < 4; ++k) out.push_back(value[k]);
  }
  return out;
}

struct MeshHolder {
  SPODMesh mesh{};
  // An identity unpack matrix means positions read back as stored until quantizePositions replaces
  // it.
  MeshHolder() { matrixIdentity(mesh.mUnpackMatrix); }
  ~MeshHolder() {
    for (CPODData* d : {&mesh.sFaces, &mesh.sVertex, &mesh.sNormals, &mesh.sTangents, &mesh.sBinormals,
                        &mesh.sVtxColours, &mesh.sBoneIdx, &mesh.sBoneWeight})
      d->freeBuffer();
    std::free(mesh.pInterleaved);
    std::free(mesh.pnStripLength);
    mesh.sBoneBatches.release();
  }
  // One 16-bit index per element; the face count is the index count divided by 3.
  void setFaces(const std::vector<std::uint16_t>& faces) {
    mesh.sFaces.eType = PodDataType::UInt16;
    mesh.sFaces.n = 1;
    mesh.sFaces.nStride = 2;
    mesh.sFaces.nDataSize = std::uint32_t(faces.size() * 2);
    mesh.sFaces.pData = static_cast<std::uint8_t*>(std::malloc(mesh.sFaces.nDataSize));
    std::memcpy(mesh.sFaces.pData, faces.data(), mesh.sFaces.nDataSize);
    mesh.nNumFaces = std::uint32_t(faces.size() / 3);
  }
  std::vector<std::uint16_t> faces() const {
    std::vector<std::uint16_t> out(mesh.sFaces.nDataSize / 2);
    std::memcpy(out.data(), mesh.sFaces.pData, out.size() * 2);
    return out;
  }
};

TEST(MeshToolsTest, ConvertDataType) {
  // Packed colour (n 1) to float: four components, stride 16.
  CPODData colour{};
  // ColourRGBA8 with n 1 packs four channels into one 4-byte word, so two vertices take 8 bytes.
  colour.eType = PodDataType::ColourRGBA8;
  colour.n = 1;
  colour.nStride = 4;
  colour.nDataSize = 8;
  colour.pData = static_cast<std::uint8_t*>(std::malloc(8));
  const float in[2][4] = {{1, 0, 0, 1}, {0, 1, 0, 0}};
  for (int v = 0; v < 2; ++v) writeVertexValue(colour.pData + 4 * v, colour.eType, 4, in[v]);
  // Widening to floats makes n 4 and the stride 16; values of 0 and 1 survive the round trip
  // exactly.
  convertDataType(colour, 2, PodDataType::Float32);
  EXPECT_EQ(colour.n, 4u);
  EXPECT_EQ(colour.nStride, 16u);
  EXPECT_EQ(floatsOf(colour, 2), (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 0}));
  // And back into one packed word per vertex.
  convertDataType(colour, 2, PodDataType::ColourARGB8);
  EXPECT_EQ(colour.n, 1u);
  EXPECT_EQ(colour.nStride, 4u);
  EXPECT_EQ(floatsOf(colour, 2), (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 0}));
  colour.freeBuffer();

  // Same stride: rewritten in place (float to 32-bit integers, truncated).
  CPODData d = floatData({1.5f, -2.7f, 3.0f}, 3);
  std::uint8_t* before = d.pData;
  // The stride stays 12, so the buffer is rewritten in place; -2.7 truncates to -2.
  convertDataType(d, 1, PodDataType::Int32);
  EXPECT_EQ(d.pData, before);
  EXPECT_EQ(floatsOf(d, 1), (std::vector<float>{1, -2, 3}));
  // A buffer shorter than the vertex count says is left alone.
  convertDataType(d, 5, PodDataType::Int16);
  EXPECT_EQ(d.eType, PodDataType::Int32);
  d.freeBuffer();
}

TEST(MeshToolsTest, SwizzleComponents) {
  CPODData d = floatData({1, 2, 3, 4, 5, 6}, 3);
  // Each entry names a source component by letter, a negated letter negates it and 0 ends the
  // list: (1,2,3) becomes (3,2,-1).
  const int map[4] = {'z', 'y', -'x', 0};
  swizzleComponents(d, 2, map);
  EXPECT_EQ(floatsOf(d, 2), (std::vector<float>{3, 2, -1, 6, 5, -4}));
  // Two entries shrink n to 2 and the stride to 8: (3,2,-1) becomes (2,3).
  const int two[4] = {'y', 'x', 0, 0};
  swizzleComponents(d, 2, two);
  EXPECT_EQ(d.n, 2u);
  EXPECT_EQ(d.nStride, 8u);
  EXPECT_EQ(floatsOf(d, 2), (std::vector<float>{2, 3, 5, 6}));
  const int none[4] = {0, 0, 0, 0};
  // An empty map leaves no components and a null buffer.
  swizzleComponents(d, 2, none);
  EXPECT_EQ(d.pData, nullptr);
}

TEST(MeshToolsTest, PackBoneWeights) {
  std::uint8_t out[4];
  const int bones[4] = {1, 2, 3, 4};
  const float half[2] = {0.5f, 0.5f};
  // Halves pack to 128 and 127, summing to 255, with unused slots zero; 0 means success.
  EXPECT_EQ(packBoneWeights(out, 2, bones, half), 0u);
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(out[1], 127);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);

  const float thirds[3] = {0.3333f, 0.3333f, 0.3333f};
  packBoneWeights(out, 3, bones, thirds);
  // Rounded thirds must still sum to exactly 255.
  EXPECT_EQ(out[0] + out[1] + out[2], 255);

  const float zero[2] = {0, 0};
  // A zero total weight fails with 1; a weight above one clamps to 255.
  EXPECT_EQ(packBoneWeights(out, 2, bones, zero), 1u);
  const float clamped[1] = {7.0f};
  EXPECT_EQ(packBoneWeights(out, 1, bones, clamped), 0u);
  EXPECT_EQ(out[0], 255);

  // Bone 300 does not fit in a byte, so the call fails and prints the message checked below.
  const int tooMany[2] = {1, 300};
  testing::internal::CaptureStderr();
  EXPECT_EQ(packBoneWeights(out, 2, tooMany, half), 1u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Too many bones (highest index is 255).\n");
}

TEST(MeshToolsTest, CornerOrderInterleavingAndStripsRoundTrip) {
  MeshHolder h;
  const std::vector<std::uint16_t> faces = {0, 1, 2, 2, 1, 3, 2, 3, 4, 5, 6, 7};
  h.setFaces(faces);
  // Swapping corners 1 and 2 puts index 2 in slot 1; doing it twice restores the faces.
  reorderTriangleCorners(h.mesh, 0, 2, 1);
  EXPECT_EQ(h.faces()[1], 2);
  reorderTriangleCorners(h.mesh, 0, 2, 1);
  EXPECT_EQ(h.faces(), faces);

  // Triangles (0,1,2), (2,1,3) and (2,3,4) chain into one 5-index strip and (5,6,7) stands alone
  // with 3, giving 8 indices; toggling again restores the exact list.
  toggleStrips(h.mesh);
  ASSERT_EQ(h.mesh.nNumStrips, 2u);
  EXPECT_EQ(h.mesh.pnStripLength[0], 3u);  // the first three triangles chain
  EXPECT_EQ(h.mesh.pnStripLength[1], 1u);
  EXPECT_EQ(h.mesh.indexCount(), 5u + 3u);
  toggleStrips(h.mesh);
  EXPECT_EQ(h.mesh.nNumStrips, 0u);
  EXPECT_EQ(h.faces(), faces);

  // Interleaving: float positions, 16-bit UVs and byte colours, then apart again.
  h.mesh.nNumVertex = 2;
  h.mesh.sVertex = floatData({1, 2, 3, 4, 5, 6}, 3);
  h.mesh.sVtxColours.eType = PodDataType::UInt8;
  h.mesh.sVtxColours.n = 2;
  h.mesh.sVtxColours.nStride = 2;
  h.mesh.sVtxColours.nDataSize = 4;
  h.mesh.sVtxColours.pData = static_cast<std::uint8_t*>(std::malloc(4));
  const std::uint8_t bytes[4] = {9, 8, 7, 6};
  std::memcpy(h.mesh.sVtxColours.pData, bytes, 4);
  // With alignment 4, positions take bytes 0 to 11 and colours 12 and 13, so 14 bytes round up to
  // a stride of 16; toggling back restores separate strides and the same bytes.
  toggleInterleaved(h.mesh, 4);
  ASSERT_NE(h.mesh.pInterleaved, nullptr);
  EXPECT_EQ(h.mesh.sVertex.nStride, 16u);  // 12 + 2 raised to a multiple of 4
  EXPECT_EQ(h.mesh.sVtxColours.nOffset, 12u);
  EXPECT_TRUE(h.mesh.sVertex.bInterleaved);
  toggleInterleaved(h.mesh, 4);
  EXPECT_EQ(h.mesh.pInterleaved, nullptr);
  EXPECT_EQ(h.mesh.sVertex.nStride, 12u);
  EXPECT_EQ(h.mesh.sVtxColours.nStride, 2u);
  EXPECT_EQ(floatsOf(h.mesh.sVertex, 2), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(std::memcmp(h.mesh.sVtxColours.pData, bytes, 4), 0);
}

TEST(MeshToolsTest, TransformAndQuantize) {
  CPODData source = floatData({0, 0, 0}, 3), target = floatData({9, 9, 9}, 3);
  ToolMATRIXf m;
  matrixTranslation(m, 1, 2, 3);
  // The final flag false applies the full translation, moving the origin to (1,2,3).
  transformVertexData(source, target, 0, &m, nullptr, nullptr, 0, false);
  EXPECT_EQ(floatsOf(target, 1), (std::vector<float>{1, 2, 3}));
  // A zero normal stays zero instead of becoming NaN.
  ToolMATRIXf zero;
  matrixScaling(zero, 0, 0, 0);
  transformVertexData(source, target, 0, &zero, nullptr, nullptr, 0, true);
  EXPECT_EQ(floatsOf(target, 1), (std::vector<float>{0, 0, 0}));
  // Two bones weighted.
  ToolMATRIXf bones[2];
  matrixTranslation(bones[0], 2, 0, 0);
  matrixTranslation(bones[1], 0, 4, 0);
  const float index[2] = {0, 1}, weight[2] = {0.5f, 0.5f};
  // Half of (2,0,0) plus half of (0,4,0) gives (1,2,0).
  transformVertexData(source, target, 0, bones, index, weight, 2, false);
  EXPECT_EQ(floatsOf(target, 1), (std::vector<float>{1, 2, 0}));
  source.freeBuffer();
  target.freeBuffer();

  MeshHolder h;
  h.mesh.nNumVertex = 2;
  h.mesh.sVertex = floatData({-2, 0, 10, 6, 1, 10}, 3);
  // Quantising to Float32 is refused with 1; Int16 succeeds and stores an unpack matrix.
  EXPECT_EQ(quantizePositions(h.mesh, PodDataType::Float32), 1u);
  EXPECT_EQ(quantizePositions(h.mesh, PodDataType::Int16), 0u);
  EXPECT_EQ(h.mesh.sVertex.eType, PodDataType::Int16);
  for (std::uint32_t v = 0; v < 2; ++v) {
    float q[4];
    readVertexValue(q, h.mesh.sVertex.pData + v * h.mesh.sVertex.nStride, PodDataType::Int16, 3);
    float p[3];
    // Each position is rebuilt as the quantised row vector times the unpack matrix and must land
    // within 1e-3 of the originals.
    for (int c = 0; c < 3; ++c)
      p[c] = q[0] * h.mesh.mUnpackMatrix.f[c] + q[1] * h.mesh.mUnpackMatrix.f[4 + c] +
             q[2] * h.mesh.mUnpackMatrix.f[8 + c] + h.mesh.mUnpackMatrix.f[12 + c];
    EXPECT_NEAR(p[0], v == 0 ? -2.0f : 6.0f, 1e-3f);
    EXPECT_NEAR(p[1], v == 0 ? 0.0f : 1.0f, 1e-3f);
    EXPECT_NEAR(p[2], 10.0f, 1e-3f);
  }
}

// Vertices of one float weight pair and one float bone index pair.
struct SkinVertex {
  // Weights take bytes 0 to 7 and bone indices bytes 8 to 15, matching the offsets 0 and 8 and the
  // stride passed below.
  float weights[2];
  float bones[2];
};

struct BatchRun {
  CToolBoneBatches batches{};
  int count = 0;
  std::uint8_t* data = nullptr;
  std::uint32_t result = 0;
  BatchRun(std::vector<std::uint16_t>& indices, const std::vector<SkinVertex>& vertices, int bonesPerBatch,
           int bonesPerVertex = 2) {
    // The index list is rewritten in place, and the batch table, the output vertex count and a new
    // vertex buffer are returned through batches, count and data.
    result = buildBoneBatches(batches, count, data, indices.data(), int(vertices.size()),
                              reinterpret_cast<const std::uint8_t*>(vertices.data()), sizeof(SkinVertex), 0,
                              PodDataType::Float32, 8, PodDataType::Float32, int(indices.size() / 3), bonesPerBatch,
                              bonesPerVertex);
  }
  ~BatchRun() {
    batches.release();
    std::free(data);
  }
  // Output vertices keep the SkinVertex layout, so they are read back by casting the new buffer.
  const SkinVertex& vertex(int i) const { return reinterpret_cast<const SkinVertex*>(data)[i]; }
};

TEST(BoneBatchTest, OneBatchWhenBonesAgree) {
  // Both triangles use only bones 5 and 7, which fit the limit of 3; vertex 3 is never indexed, so
  // the output holds 3 vertices.
  std::vector<SkinVertex> v = {{{1, 0}, {5, 0}}, {{0.5f, 0.5f}, {5, 7}}, {{1, 0}, {7, 0}}, {{1, 0}, {9, 0}}};
  std::vector<std::uint16_t> indices = {0, 1, 2, 1, 2, 0};
  BatchRun run(indices, v, 3);
  ASSERT_EQ(run.result, 0u);
  EXPECT_EQ(run.batches.nBatchCnt, 1);
  EXPECT_EQ(run.batches.pnBatchOffset[0], 0);
  EXPECT_EQ(run.batches.pnBatchBoneCnt[0], 2);
  EXPECT_EQ(run.count, 3);                  // vertex 3 unused, nothing duplicated
  EXPECT_EQ(run.vertex(1).bones[0], 0.0f);  // bone 5 is position 0
  EXPECT_EQ(run.vertex(1).bones[1], 1.0f);  // bone 7 position 1
  // A slot with zero weight gets batch position 0.
  EXPECT_EQ(run.vertex(0).bones[1], 0.0f);  // weight 0: position 0
}

TEST(BoneBatchTest, DifferentPositionsDuplicate) {
  std::vector<SkinVertex> v = {{{1, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{1, 0}, {1, 0}}, {{1, 0}, {3, 0}}};
  // A = (0, 1, 2): bones {1, 2}; B = (1, 3, 3): bones {2, 3}: vertex 1's bone 2 sits at
  // position 1 in A's list and position 0 in B's.
  std::vector<std::uint16_t> indices = {0, 1, 2, 1, 3, 3};
  BatchRun run(indices, v, 2);
  ASSERT_EQ(run.result, 0u);
  ASSERT_EQ(run.batches.nBatchCnt, 2);
  EXPECT_NE(indices[1], indices[3]);
  EXPECT_EQ(run.vertex(indices[1]).bones[0], 1.0f);
  EXPECT_EQ(run.vertex(indices[3]).bones[0], 0.0f);
  // Four vertices plus one copy of vertex 1 give 5.
  EXPECT_EQ(run.count, 5);
}

TEST(BoneBatchTest, FailuresLeaveIndicesUntouched) {
  std::vector<SkinVertex> v = {{{0.5f, 0.5f}, {1, 2}}, {{0.5f, 0.5f}, {3, 4}}, {{1, 0}, {5, 0}}};
  const std::vector<std::uint16_t> original = {0, 1, 2};
  // Zero and five bones per vertex are both rejected with 1 and leave the indices as they were.
  for (int perVertex : {0, 5}) {
    std::vector<std::uint16_t> indices = original;
    BatchRun run(indices, v, 8, perVertex);
    EXPECT_EQ(run.result, 1u);
    EXPECT_EQ(indices, original);
  }
  std::vector<std::uint16_t> indices = original;
  BatchRun tooMany(indices, v, 4);  // the triangle alone needs 5 bones
  EXPECT_EQ(tooMany.result, 1u);
  EXPECT_EQ(tooMany.batches.nBatchCnt, 0);
  EXPECT_EQ(tooMany.data, nullptr);
  EXPECT_EQ(indices, original);
  // Index 9 lies beyond the three vertices, so the call is refused.
  std::vector<std::uint16_t> outside = {0, 1, 9};
  BatchRun badIndex(outside, v, 8);
  EXPECT_EQ(badIndex.result, 1u);
}

TEST(BoneBatchTest, SixtyFiveThousandVerticesRefused) {
  // 65,535 vertices, all used, and vertex 0 (bone 1) is needed at two different positions
  // (in batches {1, 2} and {3, 1}): 65,536 output vertices, which 16-bit indices cannot name.
  std::vector<SkinVertex> v(65535, SkinVertex{{1, 0}, {2, 0}});
  v[0].bones[0] = 1;
  v[2].bones[0] = 3;
  // The first two triangles force vertex 0 to be copied; the loop's last triangle is
  // (65532,65533,65534), so every vertex is used.
  std::vector<std::uint16_t> indices = {0, 1, 1, 2, 0, 2};
  for (std::uint32_t i = 3; i + 2 < 65535; i += 3)
    indices.insert(indices.end(), {std::uint16_t(i), std::uint16_t(i + 1), std::uint16_t(i + 2)});
  const std::vector<std::uint16_t> original = indices;
  BatchRun run(indices, v, 2);
  // A result of 2 marks this overflow, unlike the 1 returned for the other failures.
  EXPECT_EQ(run.result, 2u);
  EXPECT_EQ(run.data, nullptr);
  EXPECT_EQ(run.count, 0);
  EXPECT_EQ(run.batches.nBatchCnt, 0);
  EXPECT_EQ(indices, original);
}

}  // namespace
