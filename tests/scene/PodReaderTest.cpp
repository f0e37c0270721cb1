/*
 * Exercises the POD scene reader: each test builds a byte stream with PodTestWriter, passes it to
 * readPod (or readFromFile), and checks either the loaded PodScene or that the read returns 1. The
 * reader is held to a strict contract on failure: a refused read, whether from a bad version,
 * mismatched counts, out-of-range indices or a truncated stream, must leave the scene with no
 * arrays and no frame cache, as expectEmpty checks. RichScene is the shared valid scene; its
 * fields are knobs that each break one consistency rule while the rest stays valid. Other tests
 * cover unknown blocks, static-to-key conversion, interleaved data, value units, fixed point and
 * the optional text buffers.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "PodTestWriter.h"
#include "scene/PodScene.h"
#include "tests/TempFolder.h"

namespace {

// A scene that uses every kind of record: two meshes (one with its own buffers, one
// interleaved), five nodes (two mesh nodes, a light, a camera and its target), a
// texture, a material and a two-frame position animation. The knobs break it in one
// place at a time.
struct RichScene {
  // Root by default; setting it to 1 makes "body" and "wheel" each other's parent, a cycle.
  std::int32_t node0Parent = -1;
  std::int32_t node1Parent = 0;
  // Start offsets into the six position-key floats, one per frame. {0, 3} picks the two keys; {0,
  // 4} fails because a key at 4 would need floats 4 to 6, and only 0 to 5 exist.
  std::vector<std::uint32_t> positionIndices = {0, 3};
  // Rotation indices on a node whose flags never enable rotation; their length is still checked
  // against the two frames.
  std::vector<std::uint32_t> stillRotationIndices = {0, 0};  // on a kind that is not animated
  // One field-of-view key per frame, so two are needed.
  std::vector<float> cameraKeys = {0.5f, 1.5f};
  // Against a single strip length, so 2 strips is more than the lengths can describe.
  std::uint32_t stripCount = 1;
  // Against batch arrays sized for exactly one batch; 2 and -1 are both refused.
  std::int32_t batchCount = 1;
  // Mesh index of node "body"; with two meshes, 2 and -1 are both out of range.
  std::int32_t meshNodeObject = 0;
  // The three vertices are 0 to 2, so a face index of 3 is past the last one.
  std::uint16_t lastFaceIndex = 2;
  // Three vertices at a 12-byte stride need 36 bytes; 32 falls short.
  std::uint32_t vertexBytes = 36;
  // Colour offset within the interleaved mesh's 16-byte vertex; 48 equals the whole block size, so
  // it points outside.
  std::uint32_t colourOffset = 12;
  // One texture, so only index 0 is valid.
  std::int32_t textureIndex = 0;
  // Node 4 is "target"; with five nodes, 5 is out of range.
  std::int32_t cameraTarget = 4;
  // Declared mesh-node count; 6 exceeds the five nodes.
  std::uint32_t meshNodeCount = 2;
  // One material, so only index 0 is valid.
  std::int32_t materialIndex = 0;

  std::vector<std::uint8_t> bytes() const {
    PodTestWriter w;
    // The eight counts are, in order: one camera, one light, two meshes, five nodes, the mesh-node
    // knob, one texture, one material and two frames.
    w.version()
        .open(pod::kScene)
        .counts(1, 1, 2, 5, meshNodeCount, 1, 1, 2)
        .floats(pod::kSceneBackgroundColour, {1, 2, 3})
        .u32(pod::kSceneFlags, 0);
    // The camera aims at node cameraTarget and carries one field-of-view key per frame.
    w.open(pod::kSceneCamera)
        .i32(pod::kCameraTarget, cameraTarget)
        .floats(pod::kCameraFieldOfView, {0.5f})
        .floats(pod::kCameraFieldOfViewKeys, cameraKeys)
        .close(pod::kSceneCamera);
    // The light's target is node 0.
    w.open(pod::kSceneLight)
        .i32(pod::kLightTarget, 0)
        .floats(pod::kLightColour, {1, 1, 1})
        .u32(pod::kLightType, 1)
        .close(pod::kSceneLight);
    // Opacity is the only material value given, so every other material field reads back as the
    // reader's default.
    w.open(pod::kSceneMaterial)
        .text(pod::kMaterialName, "paint")
        .i32(pod::kMaterialTextureIndex, textureIndex)
        .floats(pod::kMaterialOpacity, {0.25f})
        .close(pod::kSceneMaterial);
    // The only texture, so material textureIndex 0 refers to it.
    w.open(pod::kSceneTexture).text(pod::kTextureName, "bike.pvr").close(pod::kSceneTexture);

    // Three vertices in the xy plane, shared by both meshes.
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t faces[3] = {0, 1, lastFaceIndex};
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    // Mesh 0 keeps its attributes in separate arrays and has one strip of length 1, checked
    // against stripCount.
    w.open(pod::kSceneMesh)
        .u32(pod::kMeshVertexCount, 3)
        .u32(pod::kMeshFaceCount, 1)
        .u32(pod::kMeshUVWCount, 1)
        .words(pod::kMeshStripLengths, {1})
        .u32(pod::kMeshStripCount, stripCount);
    w.data(pod::kMeshFaces, PodDataType::UInt16, 1, 2, faces, sizeof faces);
    // The payload length comes from the vertexBytes knob, so shortening it truncates the vertex
    // array without touching the declared count.
    w.data(pod::kMeshVertices, PodDataType::Float32, 3, 12, positions, vertexBytes);
    w.data(pod::kMeshUVW, PodDataType::Float32, 2, 8, uvs, sizeof uvs);
    w.close(pod::kSceneMesh);

    // Three 16-byte vertices: a 12-byte position followed by one colour byte set at offset 12, the
    // rest zero.
    std::uint8_t interleaved[48] = {};
    for (int v = 0; v < 3; ++v) {
      std::memcpy(interleaved + 16 * v, positions + 3 * v, 12);
      interleaved[16 * v + 12] = 0xFF;
    }
    // The same triangle with its winding reversed, so mesh 1 is a distinct face set.
    const std::uint16_t faces1[3] = {2, 1, 0};
    w.open(pod::kSceneMesh)
        .u32(pod::kMeshVertexCount, 3)
        .u32(pod::kMeshFaceCount, 1)
        .data(pod::kMeshFaces, PodDataType::UInt16, 1, 2, faces1, sizeof faces1);
    // The block is written before the attributes, so these attributes are read as offsets into it
    // rather than as values.
    w.leaf(pod::kMeshInterleaved, interleaved, sizeof interleaved);
    w.dataOffset(pod::kMeshVertices, PodDataType::Float32, 3, 16, 0)
        .dataOffset(pod::kMeshColours, PodDataType::ColourRGBA8, 1, 16, colourOffset);
    // One batch of two bones (bones 0 and 1) starting at face offset 0; batchCount alone is
    // varied.
    w.i32(pod::kMeshBatchBoneMax, 2)
        .i32(pod::kMeshBatchCount, batchCount)
        .words(pod::kMeshBatches, {0, 1})
        .words(pod::kMeshBatchBoneCounts, {2})
        .words(pod::kMeshBatchOffsets, {0});
    w.close(pod::kSceneMesh);

    // Node 0, "body": a mesh node whose position moves from (0, 0, 0) to (4, 0, 0) over the two
    // frames.
    w.open(pod::kSceneNode)
        .i32(pod::kNodeObjectIndex, meshNodeObject)
        .text(pod::kNodeName, "body")
        .i32(pod::kNodeMaterialIndex, materialIndex)
        .i32(pod::kNodeParentIndex, node0Parent);
    w.u32(pod::kNodeAnimationFlags, 1)
        .floats(pod::kNodePositionKeys, {0, 0, 0, 4, 0, 0})
        .words(pod::kNodePositionIndices, positionIndices)
        .close(pod::kSceneNode);
    // Node 1, "wheel": mesh 1 at a static (2, 0, 0), parented by default to node 0.
    w.open(pod::kSceneNode)
        .i32(pod::kNodeObjectIndex, 1)
        .text(pod::kNodeName, "wheel")
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, node1Parent)
        .floats(pod::kNodePosition, {2, 0, 0});
    w.words(pod::kNodeRotationIndices, stillRotationIndices).close(pod::kSceneNode);
    // "lamp" is the light node, "eye" the camera node, and "target" the camera's aim.
    w.open(pod::kSceneNode)
        .i32(pod::kNodeObjectIndex, 0)
        .text(pod::kNodeName, "lamp")
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, -1)
        .close(pod::kSceneNode);
    w.open(pod::kSceneNode)
        .i32(pod::kNodeObjectIndex, 0)
        .text(pod::kNodeName, "eye")
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, -1)
        .floats(pod::kNodePosition, {0, 0, 10})
        .close(pod::kSceneNode);
    w.open(pod::kSceneNode)
        .i32(pod::kNodeObjectIndex, -1)
        .text(pod::kNodeName, "target")
        .i32(pod::kNodeMaterialIndex, -1)
        .i32(pod::kNodeParentIndex, -1)
        .floats(pod::kNodePosition, {0, 3, 0})
        .close(pod::kSceneNode);
    w.close(pod::kScene);
    return w.bytes;
  }
};

// The state every refused read must leave behind, including no frame cache, which a successful
// read always creates.
void expectEmpty(const PodScene& scene) {
  EXPECT_EQ(scene.nodeCount, 0u);
  EXPECT_EQ(scene.meshCount, 0u);
  EXPECT_EQ(scene.nodes, nullptr);
  EXPECT_EQ(scene.meshes, nullptr);
  EXPECT_EQ(scene.materials, nullptr);
  EXPECT_EQ(scene.frameCache, nullptr);
}

// A valid scene with nothing in it still gets a frame cache, positioned at frame 0.
TEST(PodReader, EmptySceneReadsWithAnEmptyFrameCache) {
  PodTestWriter w;
  w.version().open(pod::kScene).counts(0, 0, 0, 0, 0, 0, 0, 0).close(pod::kScene);
  PodScene scene;
  ASSERT_EQ(readPod(scene, w.bytes), 0u);
  EXPECT_EQ(scene.cameras, nullptr);
  EXPECT_EQ(scene.lights, nullptr);
  EXPECT_EQ(scene.meshes, nullptr);
  EXPECT_EQ(scene.nodes, nullptr);
  EXPECT_EQ(scene.textures, nullptr);
  EXPECT_EQ(scene.materials, nullptr);
  ASSERT_NE(scene.frameCache, nullptr);
  EXPECT_EQ(scene.frameCache->frame, 0.0f);
}

// The version leaf must have exactly the eleven-byte length and end in NUL; other contents,
// lengths or a missing terminator are all refused.
TEST(PodReader, VersionMustBeExactlyTheElevenByteText) {
  struct Case {
    const char* name;
    std::string payload;
  } cases[] = {
      {"other version", std::string("AB.POD.3.0", 11)},
      {"short", std::string("AB.POD.2.", 10)},
      {"long", std::string("AB.POD.2.0\0\0", 12)},
      {"no NUL", std::string("AB.POD.2.0X", 11)},
  };
  for (const Case& c : cases) {
    PodTestWriter w;
    w.leaf(pod::kVersion, c.payload.data(), static_cast<std::uint32_t>(c.payload.size()));
    w.open(pod::kScene).counts(0, 0, 0, 0, 0, 0, 0, 0).close(pod::kScene);
    PodScene scene;
    EXPECT_EQ(readPod(scene, w.bytes), 1u) << c.name;
  }
  // A stream lacking either the version or the scene block is refused as well.
  PodTestWriter noVersion, noScene;
  noVersion.open(pod::kScene).counts(0, 0, 0, 0, 0, 0, 0, 0).close(pod::kScene);
  noScene.version();
  PodScene scene;
  EXPECT_EQ(readPod(scene, noVersion.bytes), 1u);
  EXPECT_EQ(readPod(scene, noScene.bytes), 1u);
}

// The marker words are written with their bytes reversed (the length 11 appears as 0x0B000000), so
// the reader identifies the stream as byte-swapped and prints that exact diagnostic to stderr.
TEST(PodReader, ByteSwappedVersionReportsTheEndiannessMismatch) {
  PodTestWriter w;
  w.marker(0xE8030000u, 0x0B000000u).raw("AB.POD.2.0", 11);
  PodScene scene;
  testing::internal::CaptureStderr();
  EXPECT_EQ(readPod(scene, w.bytes), 1u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: Endianness mismatch between the .pod file and the platform.\n");
}

// Each case writes something inside an otherwise valid scene block, and every one must be refused
// with the scene left empty.
TEST(PodReader, RecordCountsMustMatchTheirBlocks) {
  struct Case {
    const char* name;
    std::function<void(PodTestWriter&)> scene;
  } cases[] = {
      {"two meshes declared, one block",
       [](PodTestWriter& w) { w.counts(0, 0, 2, 0, 0, 0, 0, 0).open(pod::kSceneMesh).close(pod::kSceneMesh); }},
      {"more blocks than declared",
       [](PodTestWriter& w) {
         // One texture is declared, but two texture blocks follow.
         w.counts(0, 0, 0, 0, 0, 1, 0, 0)
             .open(pod::kSceneTexture)
             .close(pod::kSceneTexture)
             .open(pod::kSceneTexture)
             .close(pod::kSceneTexture);
       }},
      {"record before its count",
       [](PodTestWriter& w) {
         // A record arriving before any count has sized its array is refused, not stored.
         w.open(pod::kSceneTexture)
             .text(pod::kTextureName, "a")
             .close(pod::kSceneTexture)
             .counts(0, 0, 0, 0, 0, 1, 0, 0);
       }},
      {"count given twice",
       [](PodTestWriter& w) {
         // A count set again after counts() is refused even though a matching block follows.
         w.counts(0, 0, 0, 0, 0, 1, 0, 0)
             .u32(pod::kSceneTextureCount, 2)
             .open(pod::kSceneTexture)
             .close(pod::kSceneTexture);
       }},
      {"count larger than the file", [](PodTestWriter& w) { w.u32(pod::kSceneNodeCount, 0x40000000u); }},
      {"UVW channel before its count",
       [](PodTestWriter& w) {
         // The UVW channel arrives before the mesh has declared its UVW count.
         const float uv[2] = {0, 0};
         w.counts(0, 0, 1, 0, 0, 0, 0, 0)
             .open(pod::kSceneMesh)
             .data(pod::kMeshUVW, PodDataType::Float32, 2, 8, uv, 8)
             .u32(pod::kMeshUVWCount, 1);
         w.close(pod::kSceneMesh);
       }},
      {"more UVW channels than the count",
       [](PodTestWriter& w) {
         // One channel is declared and two are given.
         const float uv[2] = {0, 0};
         w.counts(0, 0, 1, 0, 0, 0, 0, 0)
             .open(pod::kSceneMesh)
             .u32(pod::kMeshUVWCount, 1)
             .data(pod::kMeshUVW, PodDataType::Float32, 2, 8, uv, 8);
         w.data(pod::kMeshUVW, PodDataType::Float32, 2, 8, uv, 8).close(pod::kSceneMesh);
       }},
      {"a second scene block",
       [](PodTestWriter& w) {
         // A second scene block after the first one has closed.
         w.counts(0, 0, 0, 1, 0, 0, 0, 0)
             .open(pod::kSceneNode)
             .i32(pod::kNodeMaterialIndex, -1)
             .i32(pod::kNodeParentIndex, -1)
             .close(pod::kSceneNode);
         w.close(pod::kScene).open(pod::kScene).counts(0, 0, 0, 1, 0, 0, 0, 0);
       }},
      {"fewer UVW channels than the count",
       [](PodTestWriter& w) {
         // Two channels are declared but none are given.
         w.counts(0, 0, 1, 0, 0, 0, 0, 0).open(pod::kSceneMesh).u32(pod::kMeshUVWCount, 2).close(pod::kSceneMesh);
       }},
  };
  // Each case is wrapped in the version and scene blocks so that only its own content differs.
  for (const Case& c : cases) {
    PodTestWriter w;
    w.version().open(pod::kScene);
    c.scene(w);
    w.close(pod::kScene);
    PodScene scene;
    EXPECT_EQ(readPod(scene, w.bytes), 1u) << c.name;
    expectEmpty(scene);
  }
}

// The unmodified RichScene must load with every record in place.
TEST(PodReader, RichSceneReadsWithEveryRecord) {
  PodScene scene;
  ASSERT_EQ(readPod(scene, RichScene{}.bytes()), 0u);
  ASSERT_EQ(scene.nodeCount, 5u);
  EXPECT_STREQ(scene.nodes[1].name, "wheel");
  EXPECT_STREQ(scene.textures[0].name, "bike.pvr");
  EXPECT_STREQ(scene.materials[0].name, "paint");
  // These fields are absent from the stream, so the expected values are the reader's defaults.
  EXPECT_EQ(scene.materials[0].blendSrcRGB, 1u);
  EXPECT_EQ(scene.materials[0].blendOpAlpha, 0x8006u);
  EXPECT_EQ(scene.materials[0].mapTextureIndices[8], -1);
  EXPECT_FLOAT_EQ(scene.materials[0].opacity, 0.25f);
  EXPECT_FLOAT_EQ(scene.backgroundColour[2], 3.0f);

  const SPODMesh& own = scene.meshes[0];
  EXPECT_FALSE(own.sVertex.bInterleaved);
  float v[4];
  // The third vertex starts at stride × 2; its floats are (0, 1, 0), so v[1] is 1.
  readVertexValue(v, own.dataOf(own.sVertex) + own.sVertex.nStride * 2, own.sVertex.eType, 3);
  EXPECT_EQ(v[1], 1.0f);
  // Byte 8 starts the second UV pair, (1, 0).
  readVertexValue(v, own.dataOf(own.psUVW[0]) + 8, own.psUVW[0].eType, 2);
  EXPECT_EQ(v[0], 1.0f);
  std::uint32_t index = 99;
  // Byte 4 of the 16-bit face array holds the third index, which is lastFaceIndex, 2.
  readVertexIndex(&index, own.dataOf(own.sFaces) + 4, own.sFaces.eType);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(own.mUnpackMatrix.f[0], 1.0f);
  EXPECT_EQ(own.ePrimitiveType, 0);

  // The attributes of the interleaved mesh are offsets into its block, reached through
  // the same accessor.
  const SPODMesh& mixed = scene.meshes[1];
  // An interleaved attribute has no data of its own; dataOf resolves it to the block plus nOffset.
  ASSERT_TRUE(mixed.sVtxColours.bInterleaved);
  EXPECT_EQ(mixed.sVtxColours.nOffset, 12u);
  EXPECT_EQ(mixed.sVtxColours.pData, nullptr);
  EXPECT_EQ(mixed.dataOf(mixed.sVtxColours), mixed.pInterleaved + 12);
  // At stride 16, byte 16 is the second vertex, (1, 0, 0).
  readVertexValue(v, mixed.dataOf(mixed.sVertex) + 16, PodDataType::Float32, 3);
  EXPECT_EQ(v[0], 1.0f);
}

// Each case breaks exactly one RichScene knob, and every one must be refused with the scene left
// empty.
TEST(PodReader, InconsistentScenesAreRefusedAndFreed) {
  struct Case {
    const char* name;
    std::function<void(RichScene&)> breakIt;
  } cases[] = {
      {"key index beyond the key array",
       [](RichScene& s) {
         s.positionIndices = {0, 4};
       }},
      {"index array shorter than the frames", [](RichScene& s) { s.positionIndices = {0}; }},
      {"still kind's index array shorter than the frames", [](RichScene& s) { s.stillRotationIndices = {0}; }},
      {"camera keys shorter than the frames", [](RichScene& s) { s.cameraKeys = {0.5f}; }},
      {"more strips than strip lengths", [](RichScene& s) { s.stripCount = 2; }},
      {"more bone batches than their arrays", [](RichScene& s) { s.batchCount = 2; }},
      {"negative bone batch count", [](RichScene& s) { s.batchCount = -1; }},
      {"parent index out of range", [](RichScene& s) { s.node1Parent = 5; }},
      {"parent cycle", [](RichScene& s) { s.node0Parent = 1; }},
      {"node its own parent", [](RichScene& s) { s.node1Parent = 1; }},
      {"mesh node without a mesh", [](RichScene& s) { s.meshNodeObject = 2; }},
      {"negative mesh index", [](RichScene& s) { s.meshNodeObject = -1; }},
      {"more mesh nodes than nodes", [](RichScene& s) { s.meshNodeCount = 6; }},
      {"face index beyond the vertices", [](RichScene& s) { s.lastFaceIndex = 3; }},
      {"vertex data shorter than the vertices", [](RichScene& s) { s.vertexBytes = 32; }},
      {"interleaved offset outside the block", [](RichScene& s) { s.colourOffset = 48; }},
      {"material texture out of range", [](RichScene& s) { s.textureIndex = 1; }},
      {"node material out of range", [](RichScene& s) { s.materialIndex = 1; }},
      {"camera target out of range", [](RichScene& s) { s.cameraTarget = 5; }},
  };
  for (const Case& c : cases) {
    RichScene rich;
    c.breakIt(rich);
    PodScene scene;
    EXPECT_EQ(readPod(scene, rich.bytes()), 1u) << c.name;
    expectEmpty(scene);
  }
}

// Every prefix shorter than the full stream must be refused. One scene object is reused across all
// of them, so each failed read must leave it empty again.
TEST(PodReader, EveryTruncationFailsCleanly) {
  const std::vector<std::uint8_t> full = RichScene{}.bytes();
  PodScene scene;
  for (std::size_t n = 0; n < full.size(); ++n) {
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_EQ(readPod(scene, cut), 1u) << "cut at " << n;
    expectEmpty(scene);
  }
  // The full stream still reads afterwards, and reading it a second time into the now-loaded scene
  // must succeed.
  ASSERT_EQ(readPod(scene, full), 0u);
  // Reading again into a loaded scene frees what it held.
  ASSERT_EQ(readPod(scene, full), 0u);
}

// Unknown tags appear before the version, inside the scene, inside a node and after the scene; the
// read must still succeed and keep the known blocks.
TEST(PodReader, UnknownBlocksAreSkippedEverywhere) {
  PodTestWriter w;
  w.u32(77, 5).version().open(pod::kScene).words(2999, {1, 2, 3}).counts(0, 0, 0, 1, 0, 0, 0, 0);
  w.open(pod::kSceneNode)
      .i32(pod::kNodeObjectIndex, -1)
      .i32(pod::kNodeMaterialIndex, -1)
      .words(pod::kNodeIgnored, {9, 9})
      .u32(5999, 1)
      .text(pod::kNodeName, "n")
      .i32(pod::kNodeParentIndex, -1);
  // This end marker for a leaf that was never opened is skipped as an unknown block.
  w.close(pod::kNodeName).close(pod::kSceneNode);  // a leaf's own end marker is skipped like any block
  w.close(pod::kScene).u32(88, 1);
  PodScene scene;
  ASSERT_EQ(readPod(scene, w.bytes), 0u);
  EXPECT_STREQ(scene.nodes[0].name, "n");
  // The node has no position block at all, so no position array is created.
  EXPECT_EQ(scene.nodes[0].positions, nullptr);
}

// A node's static values are turned into one-key arrays, and their presence decides the animation
// flags.
TEST(PodReader, StaticValuesBecomeOneKeyArrays) {
  PodTestWriter w;
  w.version().open(pod::kScene).counts(0, 0, 0, 3, 0, 0, 0, 2);
  // Only a static position: rotation and scale get their defaults, no flag is set.
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .floats(pod::kNodePosition, {1, 2, 3})
      .close(pod::kSceneNode);
  // Animated position keys next to a static one: the keys win and the flag is set.
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .u32(pod::kNodeAnimationFlags, 8)
      .floats(pod::kNodePositionKeys, {0, 0, 0, 1, 1, 1})
      .floats(pod::kNodePosition, {7, 7, 7});
  // The matrix keys hold two identity matrices, matching the given flag 8.
  w.floats(pod::kNodeMatrixKeys,
           {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  w.close(pod::kSceneNode);
  // No static block at all: keys and flags exactly as read.
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .u32(pod::kNodeAnimationFlags, 2)
      .close(pod::kSceneNode);
  w.close(pod::kScene);
  PodScene scene;
  ASSERT_EQ(readPod(scene, w.bytes), 0u);
  const PodNode& a = scene.nodes[0];
  EXPECT_EQ(a.animationFlags, 0u);
  EXPECT_EQ(std::vector<float>(a.positions, a.positions + 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(std::vector<float>(a.rotations, a.rotations + 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(std::vector<float>(a.scales, a.scales + 7), (std::vector<float>{1, 1, 1, 0, 0, 0, 0}));
  // Flag 8 was given, and the position keys add flag 1, so the node ends with 9.
  EXPECT_EQ(scene.nodes[1].animationFlags, 8u | 1u);
  EXPECT_EQ(scene.nodes[1].positions[3], 1.0f);
  // Flag 2 alone brings no rotation keys, so rotations stays null.
  EXPECT_EQ(scene.nodes[2].animationFlags, 2u);
  EXPECT_EQ(scene.nodes[2].positions, nullptr);
  EXPECT_EQ(scene.nodes[2].rotations, nullptr);
}

// The order of blocks decides the form: mesh 0 has the block before its attribute and so gets an
// offset of 4, while mesh 1 has its attribute before the block and keeps its own values. Both
// forms must yield the same (1, 2, 3).
TEST(PodReader, InterleavedBlockDecidesBetweenOffsetsAndValues) {
  const float positions[3] = {1, 2, 3};
  std::uint8_t block[16] = {};
  std::memcpy(block + 4, positions, 12);
  PodTestWriter w;
  w.version().open(pod::kScene).counts(0, 0, 2, 0, 0, 0, 0, 0);
  w.open(pod::kSceneMesh)
      .u32(pod::kMeshVertexCount, 1)
      .leaf(pod::kMeshInterleaved, block, 16)
      .dataOffset(pod::kMeshVertices, PodDataType::Float32, 3, 16, 4)
      .close(pod::kSceneMesh);
  w.open(pod::kSceneMesh)
      .u32(pod::kMeshVertexCount, 1)
      .data(pod::kMeshVertices, PodDataType::Float32, 3, 12, positions, 12)
      .leaf(pod::kMeshInterleaved, block, 16);
  w.close(pod::kSceneMesh).close(pod::kScene);
  PodScene scene;
  ASSERT_EQ(readPod(scene, w.bytes), 0u);
  const SPODMesh& offsets = scene.meshes[0];
  EXPECT_TRUE(offsets.sVertex.bInterleaved);
  EXPECT_EQ(offsets.sVertex.nOffset, 4u);
  const SPODMesh& values = scene.meshes[1];
  EXPECT_FALSE(values.sVertex.bInterleaved);
  EXPECT_NE(values.sVertex.pData, nullptr);
  for (const SPODMesh* m : {&offsets, &values}) {
    float v[4];
    readVertexValue(v, m->dataOf(m->sVertex), PodDataType::Float32, 3);
    EXPECT_EQ(v[2], 3.0f);
  }
}

// UInt16 with 3 components gives 6 bytes per vertex; the little-endian pairs read as 1, 2 and 3.
TEST(PodReader, ValuesAreReadInTheUnitOfTheirType) {
  const std::uint8_t sixBytes[6] = {1, 0, 2, 0, 3, 0};
  const std::uint8_t sevenBytes[7] = {1, 0, 2, 0, 3, 0, 9};
  PodTestWriter w;
  w.version().open(pod::kScene).counts(0, 0, 4, 0, 0, 0, 0, 0);
  w.open(pod::kSceneMesh).data(pod::kMeshNormals, PodDataType::UInt16, 3, 6, sixBytes, 6).close(pod::kSceneMesh);
  // An odd tail is skipped with the block, keeping the next blocks in step.
  w.open(pod::kSceneMesh)
      .data(pod::kMeshNormals, PodDataType::UInt16, 3, 6, sevenBytes, 7)
      .u32(pod::kMeshFaceCount, 0)
      .close(pod::kSceneMesh);
  // A type without a unit has no values: its payload is skipped.
  w.open(pod::kSceneMesh)
      .data(pod::kMeshNormals, static_cast<PodDataType>(42), 1, 4, sevenBytes, 7)
      .close(pod::kSceneMesh);
  // Nor have values whose type is changed to such a type after them.
  w.open(pod::kSceneMesh)
      .open(pod::kMeshNormals)
      .i32(pod::kDataType, 1)
      .u32(pod::kDataComponents, 1)
      .leaf(pod::kDataValues, sixBytes, 4)
      .i32(pod::kDataType, 42)
      .close(pod::kMeshNormals)
      .close(pod::kSceneMesh);
  w.close(pod::kScene);
  PodScene scene;
  ASSERT_EQ(readPod(scene, w.bytes), 0u);
  // Meshes 0 and 1 both keep exactly 6 bytes, because the seventh byte of mesh 1 is dropped.
  for (int m = 0; m < 2; ++m) {
    const CPODData& d = scene.meshes[m].sNormals;
    EXPECT_EQ(d.nDataSize, 6u);
    float v[4];
    readVertexValue(v, d.pData, d.eType, 3);
    EXPECT_EQ(v[2], 3.0f);
  }
  // Type 42 has no unit, and mesh 3's type was changed to 42 after its values, so both end up with
  // no data.
  EXPECT_EQ(scene.meshes[2].sNormals.pData, nullptr);
  EXPECT_EQ(scene.meshes[3].sNormals.pData, nullptr);
}

// A three-byte name with no NUL must still read back as a terminated string.
TEST(PodReader, TextPayloadWithoutNulIsTerminated) {
  PodTestWriter w;
  w.version().open(pod::kScene).counts(0, 0, 0, 1, 0, 0, 0, 0);
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .leaf(pod::kNodeName, "abc", 3)
      .close(pod::kSceneNode)
      .close(pod::kScene);
  PodScene scene;
  ASSERT_EQ(readPod(scene, w.bytes), 0u);
  EXPECT_STREQ(scene.nodes[0].name, "abc");
}

// Scene flag 1 marks fixed point; the reader converts every fixed field it reads to float and
// clears the flag.
TEST(PodReader, FixedPointScenesAreConvertedAndTheFlagCleared) {
  PodTestWriter w;
  w.version()
      .open(pod::kScene)
      .counts(1, 1, 1, 3, 0, 0, 1, 0)
      .u32(pod::kSceneFlags, 1)
      .fixed(pod::kSceneBackgroundColour, {1.5f, -2.0f, 0.25f});
  w.open(pod::kSceneCamera)
      .i32(pod::kCameraTarget, -1)
      .fixed(pod::kCameraFieldOfView, {0.75f})
      .fixed(pod::kCameraFieldOfViewKeys, {-0.5f})
      .close(pod::kSceneCamera);
  w.open(pod::kSceneLight)
      .fixed(pod::kLightColour, {0.5f, 1, 2})
      .fixed(pod::kLightQuadraticAttenuation, {-8})
      .close(pod::kSceneLight);
  w.open(pod::kSceneMaterial)
      .fixed(pod::kMaterialOpacity, {3.0f})
      .fixed(pod::kMaterialAmbientColour, {1, 2, -3})
      .close(pod::kSceneMaterial);
  w.open(pod::kSceneMesh)
      .fixed(pod::kMeshUnpackMatrix, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1})
      .close(pod::kSceneMesh);
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .fixed(pod::kNodePosition, {-4.5f, 0, 1})
      .close(pod::kSceneNode);
  // A node with neither rotation nor scale blocks, used to check that the default values still
  // apply.
  w.open(pod::kSceneNode).i32(pod::kNodeMaterialIndex, -1).i32(pod::kNodeParentIndex, -1).close(pod::kSceneNode);
  // Animated keys in a scene without frames: frame 0's key is still read, so converted.
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .u32(pod::kNodeAnimationFlags, 1 | 8)
      .fixed(pod::kNodePositionKeys, {6, 0, 0});
  w.fixed(pod::kNodeMatrixKeys, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1}).close(pod::kSceneNode);
  w.close(pod::kScene);
  PodScene scene;
  ASSERT_EQ(readPod(scene, w.bytes), 0u);
  EXPECT_EQ(scene.flags & 1u, 0u);
  EXPECT_EQ(scene.backgroundColour[0], 1.5f);
  EXPECT_EQ(scene.backgroundColour[1], -2.0f);
  EXPECT_EQ(scene.cameras[0].fieldOfView, 0.75f);
  EXPECT_EQ(scene.cameras[0].fieldOfViewKeys[0], -0.5f);
  EXPECT_EQ(scene.lights[0].colour[2], 2.0f);
  EXPECT_EQ(scene.lights[0].falloff[2], -8.0f);
  EXPECT_EQ(scene.nodes[2].positions[0], 6.0f);
  EXPECT_EQ(scene.nodes[2].matrices[12], 7.0f);
  EXPECT_EQ(scene.worldMatrix(scene.nodes[2]).f[12], 7.0f);
  EXPECT_EQ(scene.materials[0].opacity, 3.0f);
  EXPECT_EQ(scene.materials[0].ambientColour[2], -3.0f);
  EXPECT_EQ(scene.meshes[0].mUnpackMatrix.f[5], 2.0f);
  EXPECT_EQ(scene.nodes[0].positions[0], -4.5f);
  // The defaults of a node without rotation or scale blocks mean the same in either form.
  EXPECT_EQ(scene.nodes[0].rotations[3], 1.0f);
  EXPECT_EQ(scene.nodes[0].scales[0], 1.0f);
  // And back: converting again returns to fixed point.
  PodScene::convertFixedToFloat(scene);
  EXPECT_EQ(scene.flags & 1u, 1u);
  std::int32_t bits;
  std::memcpy(&bits, &scene.backgroundColour[0], 4);
  EXPECT_EQ(bits, 0x18000);
}

// The optional text buffers take the export-options text first and the history text second, each
// with its own capacity.
TEST(PodReader, TextBuffersStopTheReadOnceFilled) {
  PodTestWriter w;
  const std::string twenty = "0123456789abcdefghij";
  w.version().leaf(pod::kExportOptions, twenty.data(), 20).open(pod::kScene).counts(0, 0, 0, 1, 0, 0, 0, 0);
  w.open(pod::kSceneNode)
      .i32(pod::kNodeMaterialIndex, -1)
      .i32(pod::kNodeParentIndex, -1)
      .close(pod::kSceneNode)
      .close(pod::kScene);
  char buffer[9] = {};
  PodScene scene;
  // With a capacity of 8, only "01234567" is copied. Filling the buffer ends the read with success
  // before the scene is parsed.
  ASSERT_EQ(readPod(scene, w.bytes, buffer, 8), 0u);
  EXPECT_STREQ(buffer, "01234567");
  EXPECT_EQ(scene.nodeCount, 0u);  // the scene was never parsed

  // A text block after the scene is never reached: the scene's end marker fails the read.
  PodTestWriter late;
  // The history leaf comes after the scene, so the read ends at the scene's end marker, returns 1
  // and leaves the buffer untouched.
  late.version().open(pod::kScene).counts(0, 0, 0, 0, 0, 0, 0, 0).close(pod::kScene).leaf(pod::kHistory, "xy", 3);
  char second[4] = {};
  EXPECT_EQ(readPod(scene, late.bytes, nullptr, 0, second, 4), 1u);
  EXPECT_STREQ(second, "");

  // Without the scene's end marker, the end of the data completes a text read.
  PodTestWriter both;
  // History is written first and options second; each still lands in its own buffer, with "ab" in
  // the first and "xy" in the second.
  both.version().leaf(pod::kHistory, "xy", 3).leaf(pod::kExportOptions, "ab", 3);
  char first[4] = {};
  EXPECT_EQ(readPod(scene, both.bytes, first, 4, second, 4), 0u);
  EXPECT_STREQ(first, "ab");
  EXPECT_STREQ(second, "xy");
}

// Writes RichScene to a temporary file and loads it by path.
TEST(PodReader, ReadFromFileOpensByPath) {
  TempFolder temp("pod");
  const std::string dir = temp.path();
  const std::string path = dir + "/rich.pod";
  const std::vector<std::uint8_t> bytes = RichScene{}.bytes();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);

  PodScene scene;
  ASSERT_EQ(scene.readFromFile(path.c_str()), 0u);
  EXPECT_EQ(scene.meshCount, 2u);
  // A missing file leaves the loaded scene as it was.
  EXPECT_EQ(scene.readFromFile((dir + "/missing.pod").c_str()), 1u);
  EXPECT_EQ(scene.meshCount, 2u);
  // destroy must release everything and leave the same empty state as a refused read.
  scene.destroy();
  expectEmpty(scene);
}

}  // namespace
