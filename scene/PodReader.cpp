// The POD file reader. A POD file is a tree of tagged blocks: each block starts with its
// id and payload length (two little-endian words); a parent's children follow it
// directly and the parent ends with its id | 0x80000000. Unknown blocks are skipped by
// their length.
//
// Every file is treated as hostile: every leaf consumes exactly its payload, so the
// stream never falls out of step with the blocks; no allocation is larger than the bytes
// left in the file; records are counted before they are stored; and a finished scene is
// checked whole (indices, parent chains, key arrays, vertex buffers) before anyone may
// use it. Any failure frees everything read so far.
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/PodBlocks.h"
#include "scene/PodChecks.h"
#include "scene/PodScene.h"
#include "scene/ToolResource.h"

namespace {

using namespace pod;

constexpr char kVersionText[] = "AB.POD.2.0";

std::uint32_t decode32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// length / sizeof(T) little-endian values in a new array; nothing below one value. A
// partial value at the end is skipped so that the stream stays in step with the blocks.
template <typename T>
bool readUnits(CSourceStream& stream, T*& array, std::uint32_t length) {
  array = nullptr;
  const std::uint32_t count = length / sizeof(T);
  if (length > stream.remaining()) return false;
  if (count > 0) {
    auto* values = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!values) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint8_t bytes[sizeof(T)];
      if (!stream.read(bytes, sizeof bytes)) {
        std::free(values);
        return false;
      }
      T value = 0;
      for (std::size_t b = 0; b < sizeof(T); ++b) value = static_cast<T>(value | static_cast<T>(bytes[b]) << (8 * b));
      values[i] = value;
    }
    array = values;
  }
  return stream.skip(length - count * static_cast<std::uint32_t>(sizeof(T)));
}

// `count` words of a block whose payload is `length` bytes: a shorter payload fails, a
// longer one has its rest skipped.
bool readWords(CSourceStream& stream, std::uint32_t length, std::uint32_t* out, std::uint32_t count) {
  if (length < 4u * count) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!readPodWord(stream, out[i])) return false;
  return stream.skip(length - 4u * count);
}

bool readFloats(CSourceStream& stream, std::uint32_t length, float* out, std::uint32_t count) {
  std::uint32_t words[16];
  if (!readWords(stream, length, words, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) out[i] = std::bit_cast<float>(words[i]);
  return true;
}

bool readU32(CSourceStream& stream, std::uint32_t length, std::uint32_t& out) {
  return readWords(stream, length, &out, 1);
}

bool readI32(CSourceStream& stream, std::uint32_t length, std::int32_t& out) {
  std::uint32_t word;
  if (!readWords(stream, length, &word, 1)) return false;
  out = static_cast<std::int32_t>(word);
  return true;
}

// A text payload, always NUL-terminated even when the file forgot the NUL.
bool readText(CSourceStream& stream, std::uint32_t length, char*& out) {
  if (length > stream.remaining()) return false;
  auto* text = static_cast<char*>(std::calloc(static_cast<std::size_t>(length) + 1, 1));
  if (!text || !stream.read(text, length)) {
    std::free(text);
    return false;
  }
  std::free(out);  // a repeated block replaces the earlier one
  out = text;
  return true;
}

// A word array that replaces whatever the field held; `count` gets its element count.
// Floats arrive as their bit patterns and are stored as they are.
template <typename T>
bool readWordArray(CSourceStream& stream, std::uint32_t length, T*& out, std::uint32_t& count) {
  static_assert(sizeof(T) == 4);
  std::uint32_t* words = nullptr;
  if (!readPodArray(stream, words, length)) return false;
  std::free(out);
  out = reinterpret_cast<T*>(words);
  count = words ? length / 4 : 0;
  return true;
}

enum Kind { kCameras, kLights, kMeshes, kNodes, kTextures, kMaterials };

// Allocates a zero-filled record array for a count block. Each record takes at least one
// block marker in the file, which bounds the count by the bytes left.
template <typename T>
bool allocateRecords(CSourceStream& stream, std::uint32_t length, SceneCounts& counts, Kind kind, std::uint32_t& count,
                     T*& records) {
  std::uint32_t n;
  if (counts.seen[kind] || !readU32(stream, length, n)) return false;  // a second count would orphan records
  counts.seen[kind] = true;
  if (n > stream.remaining() / 8) return false;
  count = n;
  if (n == 0) return true;
  records = static_cast<T*>(std::calloc(n, sizeof(T)));
  return records != nullptr;
}

// Which record comes next; refuses a record beyond its count (or before its count block).
bool nextRecord(SceneCounts& counts, Kind kind, std::uint32_t count, std::uint32_t& index) {
  if (counts.read[kind] >= count) return false;
  index = counts.read[kind]++;
  return true;
}

// Reads the children of a block up to its end marker, handing each (id, payload
// length) to `child`, which reads or skips exactly its payload. False when the data ends
// first or a child fails.
template <typename Child>
bool readChildren(CSourceStream& stream, std::uint32_t parent, Child&& child) {
  for (;;) {
    std::uint32_t id, length;
    if (!readPodBlockMarker(stream, id, length)) return false;
    if (id == (parent | kEndBit)) return stream.skip(length);
    if (!child(id, length)) return false;
  }
}

bool readCamera(CSourceStream& stream, PodCamera& camera, std::uint32_t& keyCount) {
  camera.fieldOfViewKeys = nullptr;
  return readChildren(stream, kSceneCamera, [&](std::uint32_t id, std::uint32_t length) {
    switch (id) {
      case kCameraTarget:
        return readI32(stream, length, camera.targetIndex);
      case kCameraFieldOfView:
        return readFloats(stream, length, &camera.fieldOfView, 1);
      case kCameraFarClip:
        return readFloats(stream, length, &camera.farClip, 1);
      case kCameraNearClip:
        return readFloats(stream, length, &camera.nearClip, 1);
      case kCameraFieldOfViewKeys:
        return readWordArray(stream, length, camera.fieldOfViewKeys, keyCount);
      default:
        return stream.skip(length);
    }
  });
}

bool readLight(CSourceStream& stream, PodLight& light) {
  return readChildren(stream, kSceneLight, [&](std::uint32_t id, std::uint32_t length) {
    if (id >= kLightConstantAttenuation && id <= kLightFalloffExponent)
      return readFloats(stream, length, &light.falloff[id - kLightConstantAttenuation], 1);
    switch (id) {
      case kLightTarget:
        return readI32(stream, length, light.targetIndex);
      case kLightColour:
        return readFloats(stream, length, light.colour, 3);
      case kLightType:
        return readU32(stream, length, light.lightType);
      default:
        return stream.skip(length);
    }
  });
}

bool readTexture(CSourceStream& stream, PodTexture& texture) {
  return readChildren(stream, kSceneTexture, [&](std::uint32_t id, std::uint32_t length) {
    return id == kTextureName ? readText(stream, length, texture.name) : stream.skip(length);
  });
}

bool readMaterial(CSourceStream& stream, PodMaterial& m) {
  m.textureIndex = -1;
  for (std::int32_t& index : m.mapTextureIndices) index = -1;
  m.blendSrcRGB = m.blendSrcAlpha = 1;     // GL_ONE
  m.blendDstRGB = m.blendDstAlpha = 0;     // GL_ZERO
  m.blendOpRGB = m.blendOpAlpha = 0x8006;  // GL_FUNC_ADD
  for (float& v : m.blendColour) v = 0.0f;
  for (float& v : m.blendFactor) v = 0.0f;
  m.flags = 0;
  return readChildren(stream, kSceneMaterial, [&](std::uint32_t id, std::uint32_t length) {
    if (id >= kMaterialMapTextureFirst && id <= kMaterialMapTextureLast)
      return readI32(stream, length, m.mapTextureIndices[id - kMaterialMapTextureFirst]);
    switch (id) {
      case kMaterialName:
        return readText(stream, length, m.name);
      case kMaterialTextureIndex:
        return readI32(stream, length, m.textureIndex);
      case kMaterialOpacity:
        return readFloats(stream, length, &m.opacity, 1);
      case kMaterialAmbientColour:
        return readFloats(stream, length, m.ambientColour, 3);
      case kMaterialDiffuseColour:
        return readFloats(stream, length, m.diffuseColour, 3);
      case kMaterialSpecularColour:
        return readFloats(stream, length, m.specularColour, 3);
      case kMaterialShininess:
        return readFloats(stream, length, &m.shininess, 1);
      case kMaterialEffectFile:
        return readText(stream, length, m.effectFile);
      case kMaterialEffectName:
        return readText(stream, length, m.effectName);
      case kMaterialBlendSrcRGB:
        return readU32(stream, length, m.blendSrcRGB);
      case kMaterialBlendSrcAlpha:
        return readU32(stream, length, m.blendSrcAlpha);
      case kMaterialBlendDstRGB:
        return readU32(stream, length, m.blendDstRGB);
      case kMaterialBlendDstAlpha:
        return readU32(stream, length, m.blendDstAlpha);
      case kMaterialBlendOpRGB:
        return readU32(stream, length, m.blendOpRGB);
      case kMaterialBlendOpAlpha:
        return readU32(stream, length, m.blendOpAlpha);
      case kMaterialBlendColour:
        return readFloats(stream, length, m.blendColour, 4);
      case kMaterialBlendFactor:
        return readFloats(stream, length, m.blendFactor, 4);
      case kMaterialFlags:
        return readU32(stream, length, m.flags);
      default:
        return stream.skip(length);
    }
  });
}

bool readNode(CSourceStream& stream, PodNode& node, NodeArrayCounts& counts) {
  // The static values a node stores when its kinds are not animated.
  float position[3] = {0.0f, 0.0f, 0.0f};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float scale[7] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  std::uint32_t staticBlocks = 0;  // animation-flag bits of the static blocks read
  const bool read = readChildren(stream, kSceneNode, [&](std::uint32_t id, std::uint32_t length) {
    switch (id) {
      case kNodeObjectIndex:
        return readI32(stream, length, node.objectIndex);
      case kNodeName:
        return readText(stream, length, node.name);
      case kNodeMaterialIndex:
        return readI32(stream, length, node.materialIndex);
      case kNodeParentIndex:
        return readI32(stream, length, node.parentIndex);
      case kNodePosition:
        staticBlocks |= kPodAnimPosition;
        return readFloats(stream, length, position, 3);
      case kNodeRotation:
        staticBlocks |= kPodAnimRotation;
        return readFloats(stream, length, rotation, 4);
      case kNodeScale:
        staticBlocks |= kPodAnimScale;
        return readFloats(stream, length, scale, 7);
      case kNodePositionKeys:
        return readWordArray(stream, length, node.positions, counts.positions);
      case kNodeRotationKeys:
        return readWordArray(stream, length, node.rotations, counts.rotations);
      case kNodeScaleKeys:
        return readWordArray(stream, length, node.scales, counts.scales);
      case kNodeMatrixKeys:
        return readWordArray(stream, length, node.matrices, counts.matrices);
      case kNodeAnimationFlags:
        return readU32(stream, length, node.animationFlags);
      case kNodePositionIndices:
        return readWordArray(stream, length, node.positionIndices, counts.positionIndices);
      case kNodeRotationIndices:
        return readWordArray(stream, length, node.rotationIndices, counts.rotationIndices);
      case kNodeScaleIndices:
        return readWordArray(stream, length, node.scaleIndices, counts.scaleIndices);
      case kNodeMatrixIndices:
        return readWordArray(stream, length, node.matrixIndices, counts.matrixIndices);
      default:
        return stream.skip(length);  // 5010 and anything unknown
    }
  });
  if (!read) return false;
  if (!staticBlocks) return true;
  // Kinds without keys get one key holding the static value; kinds with keys are animated.
  struct StaticKind {
    float*& keys;
    std::uint32_t& count;
    const float* value;
    std::uint32_t floats;
    std::uint32_t flag;
  } kinds[3] = {{node.positions, counts.positions, position, 3, kPodAnimPosition},
                {node.rotations, counts.rotations, rotation, 4, kPodAnimRotation},
                {node.scales, counts.scales, scale, 7, kPodAnimScale}};
  for (StaticKind& kind : kinds) {
    if (kind.keys) {
      node.animationFlags |= kind.flag;
      continue;
    }
    kind.keys = static_cast<float*>(std::malloc(sizeof(float) * kind.floats));
    if (!kind.keys) return false;
    std::memcpy(kind.keys, kind.value, sizeof(float) * kind.floats);
    kind.count = kind.floats;
    if (!(staticBlocks & kind.flag)) counts.defaulted |= kind.flag;
  }
  return true;
}

bool readMesh(CSourceStream& stream, SPODMesh& mesh) {
  matrixIdentity(mesh.mUnpackMatrix);
  MeshArrayCounts counts;
  std::uint32_t uvwRead = 0;
  bool uvwCounted = false;
  const bool read = readChildren(stream, kSceneMesh, [&](std::uint32_t id, std::uint32_t length) {
    // Vertex data is read as values until the interleaved block has been met, and as
    // offsets into that block afterwards.
    const bool values = mesh.pInterleaved == nullptr;
    switch (id) {
      case kMeshVertexCount:
        return readU32(stream, length, mesh.nNumVertex);
      case kMeshFaceCount:
        return readU32(stream, length, mesh.nNumFaces);
      case kMeshUVWCount: {
        std::uint32_t n;
        // A second count would orphan the channels already read.
        if (uvwCounted || !readU32(stream, length, n) || n > stream.remaining() / 8) return false;
        uvwCounted = true;
        if (n == 0) return true;
        mesh.psUVW = static_cast<CPODData*>(std::calloc(n, sizeof(CPODData)));
        mesh.nNumUVW = mesh.psUVW ? n : 0;
        return mesh.psUVW != nullptr;
      }
      case kMeshFaces:
        return readPodDataBlock(mesh.sFaces, stream, id, true);
      case kMeshStripLengths:
        return readWordArray(stream, length, mesh.pnStripLength, counts.strips);
      case kMeshStripCount:
        return readU32(stream, length, mesh.nNumStrips);
      case kMeshVertices:
        return readPodDataBlock(mesh.sVertex, stream, id, values);
      case kMeshNormals:
        return readPodDataBlock(mesh.sNormals, stream, id, values);
      case kMeshTangents:
        return readPodDataBlock(mesh.sTangents, stream, id, values);
      case kMeshBinormals:
        return readPodDataBlock(mesh.sBinormals, stream, id, values);
      case kMeshUVW:
        // A channel beyond the count (or before it) has nowhere to go.
        return uvwRead < mesh.nNumUVW && readPodDataBlock(mesh.psUVW[uvwRead++], stream, id, values);
      case kMeshColours:
        return readPodDataBlock(mesh.sVtxColours, stream, id, values);
      case kMeshBoneIndices:
        return readPodDataBlock(mesh.sBoneIdx, stream, id, values);
      case kMeshBoneWeights:
        return readPodDataBlock(mesh.sBoneWeight, stream, id, values);
      case kMeshInterleaved: {
        void* bytes = nullptr;
        if (!readPodBytes(stream, bytes, length)) return false;
        std::free(mesh.pInterleaved);
        mesh.pInterleaved = static_cast<std::uint8_t*>(bytes);
        mesh.nInterleavedSize = bytes ? length : 0;
        return true;
      }
      case kMeshBatches:
        return readWordArray(stream, length, mesh.sBoneBatches.pnBatches, counts.batches);
      case kMeshBatchBoneCounts:
        return readWordArray(stream, length, mesh.sBoneBatches.pnBatchBoneCnt, counts.batchBoneCounts);
      case kMeshBatchOffsets:
        return readWordArray(stream, length, mesh.sBoneBatches.pnBatchOffset, counts.batchOffsets);
      case kMeshBatchBoneMax:
        return readI32(stream, length, mesh.sBoneBatches.nBatchBoneMax);
      case kMeshBatchCount:
        return readI32(stream, length, mesh.sBoneBatches.nBatchCnt);
      case kMeshUnpackMatrix:
        return readFloats(stream, length, mesh.mUnpackMatrix.f, 16);
      default:
        return stream.skip(length);
    }
  });
  if (!read || uvwRead != mesh.nNumUVW || !meshIsConsistent(mesh, counts)) return false;
  byteSwapMeshData(mesh);
  return true;
}

bool readScene(CSourceStream& stream, PodScene& scene) {
  SceneCounts counts;
  const bool read = readChildren(stream, kScene, [&](std::uint32_t id, std::uint32_t length) {
    std::uint32_t k = 0;
    switch (id) {
      case kSceneBackgroundColour:
        return readFloats(stream, length, scene.backgroundColour, 3);
      case kSceneAmbientColour:
        return readFloats(stream, length, scene.ambientColour, 3);
      case kSceneCameraCount:
        if (!allocateRecords(stream, length, counts, kCameras, scene.cameraCount, scene.cameras)) return false;
        counts.cameraKeys.assign(scene.cameraCount, 0);
        return true;
      case kSceneLightCount:
        return allocateRecords(stream, length, counts, kLights, scene.lightCount, scene.lights);
      case kSceneMeshCount:
        return allocateRecords(stream, length, counts, kMeshes, scene.meshCount, scene.meshes);
      case kSceneNodeCount:
        if (!allocateRecords(stream, length, counts, kNodes, scene.nodeCount, scene.nodes)) return false;
        counts.nodeArrays.assign(scene.nodeCount, NodeArrayCounts{});
        return true;
      case kSceneMeshNodeCount:
        return readU32(stream, length, scene.meshNodeCount);
      case kSceneTextureCount:
        return allocateRecords(stream, length, counts, kTextures, scene.textureCount, scene.textures);
      case kSceneMaterialCount:
        return allocateRecords(stream, length, counts, kMaterials, scene.materialCount, scene.materials);
      case kSceneFrameCount:
        return readU32(stream, length, scene.frameCount);
      case kSceneFlags:
        return readU32(stream, length, scene.flags);
      case kSceneCamera:
        return nextRecord(counts, kCameras, scene.cameraCount, k) &&
               readCamera(stream, scene.cameras[k], counts.cameraKeys[k]);
      case kSceneLight:
        return nextRecord(counts, kLights, scene.lightCount, k) && readLight(stream, scene.lights[k]);
      case kSceneMesh:
        return nextRecord(counts, kMeshes, scene.meshCount, k) && readMesh(stream, scene.meshes[k]);
      case kSceneNode:
        return nextRecord(counts, kNodes, scene.nodeCount, k) && readNode(stream, scene.nodes[k], counts.nodeArrays[k]);
      case kSceneTexture:
        return nextRecord(counts, kTextures, scene.textureCount, k) && readTexture(stream, scene.textures[k]);
      case kSceneMaterial:
        return nextRecord(counts, kMaterials, scene.materialCount, k) && readMaterial(stream, scene.materials[k]);
      default:
        return stream.skip(length);
    }
  });
  if (!read || counts.read[kCameras] != scene.cameraCount || counts.read[kLights] != scene.lightCount ||
      counts.read[kMaterials] != scene.materialCount || counts.read[kMeshes] != scene.meshCount ||
      counts.read[kTextures] != scene.textureCount || counts.read[kNodes] != scene.nodeCount ||
      !sceneIsConsistent(scene, counts))
    return false;
  if (scene.flags & 1u) defaultsToFixed(scene, counts);
  return true;
}

}  // namespace

bool readPodBlockMarker(CSourceStream& stream, std::uint32_t& id, std::uint32_t& length) {
  std::uint8_t bytes[8];
  if (!stream.read(bytes, sizeof bytes)) return false;
  id = decode32(bytes);
  length = decode32(bytes + 4);
  return true;
}

bool readPodWord(CSourceStream& stream, std::uint32_t& out) {
  std::uint8_t bytes[4];
  if (!stream.read(bytes, sizeof bytes)) return false;
  out = decode32(bytes);
  return true;
}

bool readPodBytes(CSourceStream& stream, void*& buffer, std::uint32_t length) {
  buffer = nullptr;
  if (length == 0) return true;
  if (length > stream.remaining()) return false;
  void* bytes = std::calloc(length, 1);
  if (!bytes || !stream.read(bytes, length)) {
    std::free(bytes);
    return false;
  }
  buffer = bytes;
  return true;
}

bool readPodArray(CSourceStream& stream, std::uint32_t*& array, std::uint32_t length) {
  return readUnits(stream, array, length);
}

bool readPodArray(CSourceStream& stream, std::uint16_t*& array, std::uint32_t length) {
  return readUnits(stream, array, length);
}

bool readPodDataBlock(CPODData& data, CSourceStream& stream, std::uint32_t blockId, bool values) {
  const bool read = readChildren(stream, blockId, [&](std::uint32_t id, std::uint32_t length) {
    switch (id) {
      case kDataType: {
        std::int32_t type;
        if (!readI32(stream, length, type)) return false;
        data.eType = static_cast<PodDataType>(type);
        return true;
      }
      case kDataComponents:
        return readU32(stream, length, data.n);
      case kDataStride:
        return readU32(stream, length, data.nStride);
      case kDataValues:
        break;
      default:
        return stream.skip(length);
    }
    if (!values) {
      std::uint32_t offset;
      if (!readU32(stream, length, offset)) return false;
      data.freeBuffer();
      data.nOffset = offset;
      data.bInterleaved = true;
      return true;
    }
    // The unit of the values comes from the type read before them. A type without a
    // unit has no values to read: its payload is skipped whole.
    const std::uint32_t size = podDataTypeSize(data.eType);
    std::uint8_t* buffer = nullptr;
    bool ok = true;
    if (size == 4) {
      std::uint32_t* words = nullptr;
      ok = readPodArray(stream, words, length);
      buffer = reinterpret_cast<std::uint8_t*>(words);
    } else if (size == 2) {
      std::uint16_t* halves = nullptr;
      ok = readPodArray(stream, halves, length);
      buffer = reinterpret_cast<std::uint8_t*>(halves);
    } else if (size == 1) {
      void* bytes = nullptr;
      ok = readPodBytes(stream, bytes, length);
      buffer = static_cast<std::uint8_t*>(bytes);
    } else {
      ok = stream.skip(length);
    }
    if (!ok) return false;
    data.freeBuffer();
    data.pData = buffer;
    data.nDataSize = buffer ? length / size * size : 0;
    data.nOffset = 0;
    data.bInterleaved = false;
    return true;
  });
  // Values whose type was changed afterwards to one without a unit cannot be read, or
  // written back: the attribute has none.
  if (podDataTypeSize(data.eType) == 0) data.freeBuffer();
  return read;
}

void byteSwapMeshData(SPODMesh& mesh) {
  // The arrays were decoded value by value into host order; only the interleaved block
  // is a raw copy of the file's little-endian bytes.
  static const bool bigEndianHost = std::endian::native == std::endian::big;
  if (!bigEndianHost || !mesh.pInterleaved) return;
  auto swapChannel = [&mesh](const CPODData& data) {
    const std::uint32_t size = podDataTypeSize(data.eType);
    std::uint8_t* base = mesh.dataOf(data);
    if (!base || (size != 2 && size != 4)) return;
    for (std::uint32_t v = 0; v < mesh.nNumVertex; ++v) {
      std::uint8_t* p = base + static_cast<std::size_t>(v) * data.nStride;
      for (std::uint32_t c = 0; c < data.n; ++c, p += size) {
        for (std::uint32_t i = 0; i < size / 2; ++i) {
          const std::uint8_t t = p[i];
          p[i] = p[size - 1 - i];
          p[size - 1 - i] = t;
        }
      }
    }
  };
  const CPODData* channels[] = {&mesh.sVertex,     &mesh.sNormals, &mesh.sTangents,  &mesh.sBinormals,
                                &mesh.sVtxColours, &mesh.sBoneIdx, &mesh.sBoneWeight};
  for (const CPODData* c : channels)
    if (c->bInterleaved) swapChannel(*c);
  for (std::uint32_t i = 0; i < mesh.nNumUVW; ++i)
    if (mesh.psUVW[i].bInterleaved) swapChannel(mesh.psUVW[i]);
}

std::uint32_t ReadPOD(PodScene& scene, CSourceStream& stream, char* optionsBuffer, std::uint32_t optionsSize,
                      char* historyBuffer, std::uint32_t historySize) {
  scene.destroy();  // whatever the scene held before is freed, not leaked
  const bool textMode = optionsBuffer || historyBuffer;
  bool want1002 = optionsBuffer != nullptr;
  bool want1003 = historyBuffer != nullptr;
  bool versionSeen = false;
  bool sceneComplete = false;
  auto fail = [&scene]() -> std::uint32_t {
    scene.destroy();
    return 1;
  };
  auto finish = [&scene]() -> std::uint32_t {
    if (scene.initFrameCache() != 0) {
      scene.destroy();
      return 1;
    }
    return 0;
  };
  auto finishScene = [&]() -> std::uint32_t {
    if (!sceneComplete || !versionSeen) return fail();
    if (scene.flags & 1u) PodScene::convertFixedToFloat(scene);
    return finish();
  };

  for (;;) {
    std::uint32_t id, length;
    if (!readPodBlockMarker(stream, id, length)) break;
    std::uint32_t left = length;  // what remains of the block to skip
    switch (id) {
      case kVersion: {
        char text[sizeof kVersionText + 1] = {};
        if (length != sizeof kVersionText || !stream.read(text, length) || std::strcmp(text, kVersionText) != 0)
          return fail();
        versionSeen = true;
        continue;
      }
      case kVersionSwapped:
        debugOutput("Error: Endianness mismatch between the .pod file and the platform.\n");
        return fail();
      case kScene:
        if (!textMode) {
          // A file holds one scene; a second would be read over the first one's arrays.
          if (sceneComplete || !readScene(stream, scene)) return fail();
          sceneComplete = true;
        }
        continue;  // with text buffers the scene's children are met here one by one
      case kScene | kEndBit:
        // Only met here when the scene was not parsed, or as a stray marker after it.
        return finishScene();
      case kExportOptions:
      case kHistory: {
        bool& wanted = id == kExportOptions ? want1002 : want1003;
        if (wanted) {
          char* buffer = id == kExportOptions ? optionsBuffer : historyBuffer;
          const std::uint32_t size = id == kExportOptions ? optionsSize : historySize;
          const std::uint32_t n = length < size ? length : size;
          if (!stream.read(buffer, n)) return fail();
          left = length - n;
          wanted = false;
        }
        break;
      }
      default:
        break;
    }
    if (textMode && !want1002 && !want1003) return finish();  // every text asked for is in
    if (!stream.skip(left)) return fail();
  }
  if (textMode) return finish();
  return finishScene();
}
