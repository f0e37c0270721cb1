// The POD file writer: the reader's format written back, block by block. Every block,
// leaf or parent, is its marker (id, byte length), its payload and its end marker
// (id | 0x80000000, length 0); parents carry length 0 so that a reader meets their
// children one by one. A leaf whose source is null (or an empty array) is left out,
// which is how absent arrays and texts stay absent. Values go out little-endian one at a time, so the file
// is the same whatever the host's byte order.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "scene/PodBlocks.h"
#include "scene/PodScene.h"

namespace {

using namespace pod;

class BlockWriter {
 public:
  explicit BlockWriter(std::FILE* file) : file_(file) {}

  bool good() const { return good_; }
  void fail() { good_ = false; }

  void bytes(const void* data, std::size_t n) {
    if (good_ && n && std::fwrite(data, 1, n, file_) != n) good_ = false;
  }
  void word(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    bytes(b, 4);
  }
  void half(std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    bytes(b, 2);
  }
  void marker(std::uint32_t id, std::uint32_t length) {
    word(id);
    word(length);
  }
  void open(std::uint32_t id) { marker(id, 0); }
  void end(std::uint32_t id) { marker(id | kEndBit, 0); }
  // A leaf's marker; false (and the writer failed) when the length does not fit a word.
  bool leaf(std::uint32_t id, std::uint64_t length) {
    if (length > UINT32_MAX) {
      good_ = false;
      return false;
    }
    marker(id, static_cast<std::uint32_t>(length));
    return good_;
  }

  void u32(std::uint32_t id, std::uint32_t v) {
    marker(id, 4);
    word(v);
    end(id);
  }
  void i32(std::uint32_t id, std::int32_t v) { u32(id, static_cast<std::uint32_t>(v)); }
  // An array of `count` words, the i-th given by `at(i)`. Left out when there is no array
  // or nothing in it: an empty array reads back as an absent one.
  template <typename At>
  void array(std::uint32_t id, bool present, std::uint64_t count, At at) {
    if (!present || count == 0 || !leaf(id, count * 4)) return;
    for (std::uint64_t i = 0; i < count && good_; ++i) word(at(i));
    end(id);
  }
  void floats(std::uint32_t id, const float* values, std::uint64_t count) {
    array(id, values != nullptr, count, [values](std::uint64_t i) { return std::bit_cast<std::uint32_t>(values[i]); });
  }
  template <typename T>
  void words(std::uint32_t id, const T* values, std::uint64_t count) {
    static_assert(sizeof(T) == 4);
    array(id, values != nullptr, count, [values](std::uint64_t i) { return static_cast<std::uint32_t>(values[i]); });
  }
  void text(std::uint32_t id, const char* s) {
    if (!s) return;
    const std::size_t length = std::strlen(s) + 1;  // with its NUL
    if (!leaf(id, length)) return;
    bytes(s, length);
    end(id);
  }

 private:
  std::FILE* file_;
  bool good_ = true;
};

std::uint32_t hostWord(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint16_t hostHalf(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// `bytes` bytes of host-order values in units of `size`, stored little-endian at `out`.
void putUnits(std::uint8_t* out, const std::uint8_t* src, std::uint64_t bytes, std::uint32_t size) {
  for (std::uint64_t b = 0; b + size <= bytes; b += size) {
    if (size == 4) {
      const std::uint32_t x = hostWord(src + b);
      for (int k = 0; k < 4; ++k) out[b + k] = static_cast<std::uint8_t>(x >> (8 * k));
    } else if (size == 2) {
      const std::uint16_t x = hostHalf(src + b);
      out[b] = static_cast<std::uint8_t>(x);
      out[b + 1] = static_cast<std::uint8_t>(x >> 8);
    } else {
      out[b] = src[b];
    }
  }
}

// The values of an attribute's own buffer for `count` vertices, little-endian: whole
// vertices of the stride, at least what the last vertex reaches, in whole units and never
// past the buffer. The triangle list holds `count` indices one after the other, whatever
// its stride says. Empty when there is nothing to write (an empty value block would read
// back as none, and an attribute without components has no values); false when the
// buffer is too short for what the scene claims.
bool ownValues(const CPODData& data, std::uint64_t count, bool indices, std::vector<std::uint8_t>& out) {
  out.clear();
  const std::uint64_t size = podDataTypeSize(data.eType);
  if (data.bInterleaved || !data.pData || size == 0) return true;
  const std::uint64_t stride = indices ? size : data.nStride;
  const std::uint64_t element = indices ? size : podAttributeBytes(data.eType, data.n);
  if (element == 0) return true;  // no components: nothing is ever read from it
  const std::uint64_t needed = count ? (count - 1) * stride + element : 0;
  const std::uint64_t wanted = std::max(count * stride, needed);
  const std::uint64_t bytes = std::min((wanted + size - 1) / size * size, data.nDataSize / size * size);
  if (bytes < needed) return false;
  out.resize(bytes);
  putUnits(out.data(), data.pData, bytes, static_cast<std::uint32_t>(size));
  return true;
}

// The vertex attributes of a mesh with the ids of their data blocks, in file order.
std::vector<std::pair<std::uint32_t, const CPODData*>> attributesOf(const SPODMesh& mesh) {
  std::vector<std::pair<std::uint32_t, const CPODData*>> out = {{kMeshVertices, &mesh.sVertex},
                                                                {kMeshNormals, &mesh.sNormals},
                                                                {kMeshTangents, &mesh.sTangents},
                                                                {kMeshBinormals, &mesh.sBinormals}};
  for (std::uint32_t i = 0; i < mesh.nNumUVW && mesh.psUVW; ++i) out.push_back({kMeshUVW, &mesh.psUVW[i]});
  out.insert(
      out.end(),
      {{kMeshColours, &mesh.sVtxColours}, {kMeshBoneIndices, &mesh.sBoneIdx}, {kMeshBoneWeights, &mesh.sBoneWeight}});
  return out;
}

// The bone batches and the unpack matrix, which follow the interleaved block.
void writeBatches(BlockWriter& w, const SPODMesh& mesh) {
  const CToolBoneBatches& b = mesh.sBoneBatches;
  w.i32(kMeshBatchBoneMax, b.nBatchBoneMax);
  w.i32(kMeshBatchCount, b.nBatchCnt);
  const std::uint64_t batches = b.nBatchCnt > 0 ? static_cast<std::uint64_t>(b.nBatchCnt) : 0;
  const std::uint64_t boneMax = b.nBatchBoneMax > 0 ? static_cast<std::uint64_t>(b.nBatchBoneMax) : 0;
  w.words(kMeshBatches, b.pnBatches, batches * boneMax);
  w.words(kMeshBatchBoneCounts, b.pnBatchBoneCnt, batches);
  w.words(kMeshBatchOffsets, b.pnBatchOffset, batches);
  w.floats(kMeshUnpackMatrix, mesh.mUnpackMatrix.f, 16);
}

// The start of a data block (6003, 6006..6013): its type, components and stride.
void openData(BlockWriter& w, std::uint32_t id, const CPODData& data) {
  w.open(id);
  w.i32(kDataType, static_cast<std::int32_t>(data.eType));
  w.u32(kDataComponents, data.n);
  w.u32(kDataStride, data.nStride);
}

// A data block holding the attribute's own values; one without values writes no 9003
// at all, so it reads back just as empty.
void writeValues(BlockWriter& w, std::uint32_t id, const CPODData& data, std::uint64_t count, bool indices) {
  openData(w, id, data);
  std::vector<std::uint8_t> values;
  // Refuse rather than read past the buffer: the scene does not hold what it claims.
  if (!ownValues(data, count, indices, values)) {
    w.fail();
    return;
  }
  if (!values.empty() && w.leaf(kDataValues, values.size())) {
    w.bytes(values.data(), values.size());
    w.end(kDataValues);
  }
  w.end(id);
}

// An interleaved mesh (6014 and its data blocks). The block keeps its size and layout:
// every attribute's vertices at their own offsets and strides, converted to
// little-endian unit by unit, zeros in the bytes no attribute covers. An attribute that
// has values of its own (its block came before the interleaved one) could not be read
// back as values after the block, so they join the end of the block and the attribute
// is written as an offset like the others.
void writeInterleaved(BlockWriter& w, const SPODMesh& mesh) {
  const auto attributes = attributesOf(mesh);
  std::vector<std::uint8_t> block(mesh.nInterleavedSize, 0);
  std::vector<std::int64_t> offsets;  // -1: the attribute has no data
  std::vector<std::uint8_t> values;
  for (const auto& [id, a] : attributes) {
    if (!ownValues(*a, mesh.nNumVertex, false, values)) {
      w.fail();
      return;
    }
    if (!values.empty()) {
      const std::uint64_t at = (block.size() + 3) / 4 * 4;
      if (at + values.size() > UINT32_MAX) {
        w.fail();
        return;
      }
      // Laid out as the block's own attributes are: the vertices' values, zeros between.
      block.resize(at + values.size(), 0);
      const std::uint64_t element = podAttributeBytes(a->eType, a->n);
      for (std::uint32_t v = 0; v < mesh.nNumVertex; ++v) {
        const std::uint64_t from = static_cast<std::uint64_t>(v) * a->nStride;
        std::memcpy(block.data() + at + from, values.data() + from, element);
      }
      offsets.push_back(static_cast<std::int64_t>(at));
      continue;
    }
    offsets.push_back(a->bInterleaved ? static_cast<std::int64_t>(a->nOffset) : -1);
    const std::uint32_t size = podDataTypeSize(a->eType);
    const std::uint64_t element = podAttributeBytes(a->eType, a->n);
    if (!a->bInterleaved || element == 0) continue;
    for (std::uint32_t v = 0; v < mesh.nNumVertex; ++v) {
      const std::uint64_t from = a->nOffset + static_cast<std::uint64_t>(v) * a->nStride;
      if (from + element > mesh.nInterleavedSize) {
        w.fail();
        return;
      }
      putUnits(block.data() + from, mesh.pInterleaved + from, element, size);
    }
  }
  if (!w.leaf(kMeshInterleaved, block.size())) return;
  w.bytes(block.data(), block.size());
  w.end(kMeshInterleaved);

  writeBatches(w, mesh);
  writeValues(w, kMeshFaces, mesh.sFaces, mesh.indexCount(), true);
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    openData(w, attributes[i].first, *attributes[i].second);
    if (offsets[i] >= 0) w.u32(kDataValues, static_cast<std::uint32_t>(offsets[i]));
    w.end(attributes[i].first);
  }
}

void writeMesh(BlockWriter& w, const SPODMesh& mesh) {
  w.open(kSceneMesh);
  w.u32(kMeshVertexCount, mesh.nNumVertex);
  w.u32(kMeshFaceCount, mesh.nNumFaces);
  w.u32(kMeshUVWCount, mesh.nNumUVW);
  w.words(kMeshStripLengths, mesh.pnStripLength, mesh.nNumStrips);
  w.u32(kMeshStripCount, mesh.nNumStrips);
  if (mesh.nNumUVW && !mesh.psUVW) w.fail();
  // An empty interleaved block would read back as none, and the offsets after it as values.
  if (mesh.pInterleaved && mesh.nInterleavedSize > 0) {
    writeInterleaved(w, mesh);
  } else {
    writeBatches(w, mesh);
    writeValues(w, kMeshFaces, mesh.sFaces, mesh.indexCount(), true);
    for (const auto& [id, a] : attributesOf(mesh)) writeValues(w, id, *a, mesh.nNumVertex, false);
  }
  w.end(kSceneMesh);
}

void writeNode(BlockWriter& w, const PodNode& node, std::uint32_t frames) {
  w.open(kSceneNode);
  w.i32(kNodeObjectIndex, node.objectIndex);
  w.text(kNodeName, node.name);
  w.i32(kNodeMaterialIndex, node.materialIndex);
  w.i32(kNodeParentIndex, node.parentIndex);
  w.u32(kNodeAnimationFlags, node.animationFlags);
  struct Kind {
    const std::uint32_t* indices;
    const float* keys;
    std::uint32_t flag, k, indexId, keyId;
  } const kinds[4] = {
      {node.positionIndices, node.positions, kPodAnimPosition, 3, kNodePositionIndices, kNodePositionKeys},
      {node.rotationIndices, node.rotations, kPodAnimRotation, 4, kNodeRotationIndices, kNodeRotationKeys},
      {node.scaleIndices, node.scales, kPodAnimScale, 7, kNodeScaleIndices, kNodeScaleKeys},
      {node.matrixIndices, node.matrices, kPodAnimMatrix, 16, kNodeMatrixIndices, kNodeMatrixKeys},
  };
  for (const Kind& kind : kinds) {
    w.words(kind.indexId, kind.indices, frames);
    w.floats(kind.keyId, kind.keys,
             podKeyFloatCount(kind.indices, (node.animationFlags & kind.flag) != 0, frames, kind.k));
  }
  w.end(kSceneNode);
}

void writeCamera(BlockWriter& w, const PodCamera& camera, std::uint32_t frames) {
  w.open(kSceneCamera);
  w.i32(kCameraTarget, camera.targetIndex);
  w.floats(kCameraFieldOfView, &camera.fieldOfView, 1);
  w.floats(kCameraFarClip, &camera.farClip, 1);
  w.floats(kCameraNearClip, &camera.nearClip, 1);
  w.floats(kCameraFieldOfViewKeys, camera.fieldOfViewKeys, frames);
  w.end(kSceneCamera);
}

void writeLight(BlockWriter& w, const PodLight& light) {
  w.open(kSceneLight);
  w.i32(kLightTarget, light.targetIndex);
  w.floats(kLightColour, light.colour, 3);
  w.u32(kLightType, light.lightType);
  // Kind 1 carries no parameters; kind 2 carries all five.
  if (light.lightType != 1)
    for (std::uint32_t i = 0; i < 3; ++i) w.floats(kLightConstantAttenuation + i, &light.falloff[i], 1);
  if (light.lightType == 2)
    for (std::uint32_t i = 3; i < 5; ++i) w.floats(kLightConstantAttenuation + i, &light.falloff[i], 1);
  w.end(kSceneLight);
}

void writeMaterial(BlockWriter& w, const PodMaterial& m) {
  w.open(kSceneMaterial);
  w.u32(kMaterialFlags, m.flags);
  w.text(kMaterialName, m.name);
  w.i32(kMaterialTextureIndex, m.textureIndex);
  for (std::uint32_t i = 0; i < 9; ++i) w.i32(kMaterialMapTextureFirst + i, m.mapTextureIndices[i]);
  w.floats(kMaterialOpacity, &m.opacity, 1);
  w.floats(kMaterialAmbientColour, m.ambientColour, 3);
  w.floats(kMaterialDiffuseColour, m.diffuseColour, 3);
  w.floats(kMaterialSpecularColour, m.specularColour, 3);
  w.floats(kMaterialShininess, &m.shininess, 1);
  w.text(kMaterialEffectFile, m.effectFile);
  w.text(kMaterialEffectName, m.effectName);
  w.u32(kMaterialBlendSrcRGB, m.blendSrcRGB);
  w.u32(kMaterialBlendSrcAlpha, m.blendSrcAlpha);
  w.u32(kMaterialBlendDstRGB, m.blendDstRGB);
  w.u32(kMaterialBlendDstAlpha, m.blendDstAlpha);
  w.u32(kMaterialBlendOpRGB, m.blendOpRGB);
  w.u32(kMaterialBlendOpAlpha, m.blendOpAlpha);
  w.floats(kMaterialBlendColour, m.blendColour, 4);
  w.floats(kMaterialBlendFactor, m.blendFactor, 4);
  w.end(kSceneMaterial);
}

void writeScene(BlockWriter& w, const PodScene& s, const char* optionsText, const char* historyText) {
  w.text(kVersion, "AB.POD.2.0");
  if (optionsText && *optionsText) w.text(kExportOptions, optionsText);
  if (historyText && *historyText) w.text(kHistory, historyText);

  // A count without its records would make a file the reader refuses.
  if ((s.cameraCount && !s.cameras) || (s.lightCount && !s.lights) || (s.meshCount && !s.meshes) ||
      (s.nodeCount && !s.nodes) || (s.textureCount && !s.textures) || (s.materialCount && !s.materials)) {
    w.fail();
    return;
  }
  // Frame 0 is read even when the scene is not animated, so its keys always go out.
  const std::uint32_t frames = s.frameCount ? s.frameCount : 1;

  w.open(kScene);
  w.floats(kSceneBackgroundColour, s.backgroundColour, 3);
  w.floats(kSceneAmbientColour, s.ambientColour, 3);
  w.u32(kSceneCameraCount, s.cameraCount);
  w.u32(kSceneLightCount, s.lightCount);
  w.u32(kSceneMeshCount, s.meshCount);
  w.u32(kSceneNodeCount, s.nodeCount);
  w.u32(kSceneMeshNodeCount, s.meshNodeCount);
  w.u32(kSceneTextureCount, s.textureCount);
  w.u32(kSceneMaterialCount, s.materialCount);
  w.u32(kSceneFrameCount, s.frameCount);
  w.u32(kSceneFlags, s.flags);
  for (std::uint32_t i = 0; i < s.cameraCount && w.good(); ++i) writeCamera(w, s.cameras[i], frames);
  for (std::uint32_t i = 0; i < s.lightCount && w.good(); ++i) writeLight(w, s.lights[i]);
  for (std::uint32_t i = 0; i < s.materialCount && w.good(); ++i) writeMaterial(w, s.materials[i]);
  for (std::uint32_t i = 0; i < s.meshCount && w.good(); ++i) writeMesh(w, s.meshes[i]);
  for (std::uint32_t i = 0; i < s.nodeCount && w.good(); ++i) writeNode(w, s.nodes[i], frames);
  for (std::uint32_t i = 0; i < s.textureCount && w.good(); ++i) {
    w.open(kSceneTexture);
    w.text(kTextureName, s.textures[i].name);
    w.end(kSceneTexture);
  }
  w.end(kScene);
}

}  // namespace

std::uint32_t PodScene::writeToFile(const char* path, const char* optionsText, const char* historyText) const {
  if (!path) return 1;
  std::FILE* file = std::fopen(path, "wb+");
  if (!file) return 1;
  BlockWriter writer(file);
  writeScene(writer, *this, optionsText, historyText);
  const bool closed = std::fclose(file) == 0;
  return writer.good() && closed ? 0 : 1;
}
