/*
 * Reshapes one mesh's vertex and index data in place: converting an attribute to another type,
 * quantizing positions with an unpack matrix that undoes it, swizzling components, reordering
 * triangle corners, moving attributes into and out of one interleaved block, de-indexing, and
 * turning triangle lists into strips and back. Most functions check every buffer they read against
 * the vertex or index count first and return with the mesh unchanged when a check or an allocation
 * fails. Most face work reads 16-bit indices only; de-indexing also reads 32-bit ones. The
 * per-vertex transform and the bone-weight packer serve callers that build or move skinned meshes.
 */
#include "scene/PodMeshTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/ToolResource.h"

namespace {

// Types whose value is a single component, so `n` is the component count; the other known types
// pack several components into one unit (see podDataTypeComponents).
bool isCounted(PodDataType type) {
  const int t = int(type);
  return t == 1 || t == 2 || t == 3 || (t >= 9 && t <= 16);
}

// Bytes one vertex of the attribute takes: the type's size times `n`.
std::uint32_t attributeSize(const CPODData& data) { return podDataTypeSize(data.eType) * data.n; }

// True when the attribute's own buffer holds `vertexCount` vertices at its stride.
bool ownBufferHolds(const CPODData& data, std::uint32_t vertexCount, std::uint32_t bytesPerVertex) {
  // Interleaved data lives in the mesh's block, not in pData, so it never counts as an own buffer
  // here. The last vertex needs only bytesPerVertex, not a full stride: 10 vertices at stride 12
  // with 12 bytes each need 9 * 12 + 12 = 120 bytes.
  if (data.pData == nullptr || data.bInterleaved) return false;
  if (vertexCount == 0) return true;
  return std::uint64_t(vertexCount - 1) * data.nStride + bytesPerVertex <= data.nDataSize;
}

// The attributes in the order the separating pass visits them.
std::vector<CPODData*> attributesInOrder(SPODMesh& mesh) {
  // toggleInterleaved's way back keeps one buffer slot per entry of this list, so its order ties
  // the two passes together.
  std::vector<CPODData*> list{&mesh.sVertex, &mesh.sNormals, &mesh.sTangents, &mesh.sBinormals};
  for (std::uint32_t i = 0; i < mesh.nNumUVW && mesh.psUVW != nullptr; ++i) list.push_back(&mesh.psUVW[i]);
  list.push_back(&mesh.sVtxColours);
  list.push_back(&mesh.sBoneIdx);
  list.push_back(&mesh.sBoneWeight);
  return list;
}

// 16-bit face indices of a mesh whose face buffer holds them all; null otherwise.
std::uint8_t* faceIndices(const SPODMesh& mesh, std::uint64_t count) {
  // An interleaved face attribute has no own size to test, so only its address is checked; each
  // 16-bit index takes 2 bytes.
  if (mesh.sFaces.eType != PodDataType::UInt16) return nullptr;
  std::uint8_t* faces = mesh.dataOf(mesh.sFaces);
  if (faces == nullptr || (!mesh.sFaces.bInterleaved && count * 2 > mesh.sFaces.nDataSize)) return nullptr;
  return faces;
}

// Reads index i of a 16-bit index buffer, at byte 2 * i.
std::uint16_t loadIndex(const std::uint8_t* faces, std::uint64_t i) {
  std::uint32_t v = 0;
  readVertexIndex(&v, faces + 2 * i, PodDataType::UInt16);
  return std::uint16_t(v);
}

}  // namespace

// Components one unit of the type holds: a counted type with n = 3 gives 3 in all, a packed type
// gives 4 (or 3) per unit, and 0 marks a type the callers refuse.
std::uint32_t podDataTypeComponents(PodDataType type) {
  const int t = int(type);
  if (isCounted(type)) return 1;
  if (t >= 4 && t <= 7) return 4;
  if (t == 8) return 3;
  return 0;
}

// Reads each vertex as floats and writes it back in the new type. The old component count must lie
// in 1..4, since values are read into a four-float array. On any refusal the attribute is left as
// it was.
void convertDataType(CPODData& data, std::uint32_t vertexCount, PodDataType newType) {
  if (data.pData == nullptr || data.eType == newType || podDataTypeComponents(newType) == 0) return;
  const std::uint32_t oldComponents = podDataTypeComponents(data.eType) * data.n;
  if (oldComponents == 0 || oldComponents > 4) return;
  if (!ownBufferHolds(data, vertexCount, std::uint32_t(podAttributeBytes(data.eType, data.n)))) return;
  // A counted type keeps one value per component; a packed type needs one unit, so n becomes 1.
  const std::uint32_t newN = isCounted(newType) ? oldComponents : 1;
  const std::uint32_t newStride = podDataTypeSize(newType) * newN;
  const int writeCount = int(podDataTypeComponents(newType) * newN);
  std::uint8_t* target = data.pData;
  // With an unchanged stride the buffer is rewritten in place: each vertex is read before its own
  // bytes are overwritten, and no other vertex shares them.
  if (newStride != data.nStride) {
    target = static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(std::size_t(vertexCount) * newStride, 1), 1));
    if (target == nullptr) return;
  }
  for (std::uint32_t v = 0; v < vertexCount; ++v) {
    float value[4];
    readVertexValue(value, data.pData + std::size_t(v) * data.nStride, data.eType, int(data.n));
    writeVertexValue(target + std::size_t(v) * newStride, newType, writeCount > 4 ? 4 : writeCount, value);
  }
  if (target != data.pData) {
    std::free(data.pData);
    data.pData = target;
    data.nDataSize = vertexCount * newStride;
  }
  data.eType = newType;
  data.n = newN;
  data.nStride = newStride;
}

// Returns 0 on success or when there are no vertices, 1 when the mesh is refused. The unpack
// matrix is set to identity before any check, so a refused mesh also ends with identity.
std::uint32_t quantizePositions(SPODMesh& mesh, PodDataType newType) {
  matrixIdentity(mesh.mUnpackMatrix);
  if (mesh.nNumVertex == 0) return 0;
  if (mesh.pInterleaved != nullptr || mesh.sVertex.bInterleaved) return 1;
  const int t = int(newType);
  // Type numbers outside 2..16 are refused, which also keeps the index into kRanges in bounds.
  if (t < 2 || t > 16) return 1;
  CPODData& positions = mesh.sVertex;
  const std::uint32_t n = positions.n < 3 ? positions.n : 3;
  if (n == 0 ||
      !ownBufferHolds(positions, mesh.nNumVertex, std::uint32_t(podAttributeBytes(positions.eType, positions.n))))
    return 1;
  // Indexed by type number: the [lo, hi] range positions are mapped onto. Rows 0 and 1 are never
  // read because those types are refused above.
  static const float kRanges[17][2] = {{0, 0},          {0, 0},      {-1073741824.0f, 1073741824.0f},
                                       {0, 65535},      {0, 1},      {0, 1},
                                       {0, 1},          {0, 255},    {-511, 511},
                                       {-32767, 32767}, {0, 255},    {-32767, 32767},
                                       {-1, 1},         {-127, 127}, {-1, 1},
                                       {-1, 1},         {-1, 1}};
  const float lo = kRanges[t][0], hi = kRanges[t][1];
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (std::uint32_t v = 0; v < mesh.nNumVertex; ++v) {
    float p[4];
    readVertexValue(p, positions.pData + std::size_t(v) * positions.nStride, positions.eType, int(positions.n));
    for (std::uint32_t k = 0; k < n; ++k) {
      // The first vertex seeds the box, so positions that are all negative still give the right
      // minimum.
      if (v == 0 || p[k] < low[k]) low[k] = p[k];
      if (v == 0 || p[k] > high[k]) high[k] = p[k];
    }
  }
  // Each axis of the bounding box onto [lo, hi]; the unpack matrix scales back and moves.
  float scale[3] = {1, 1, 1}, move[3] = {0, 0, 0};
  for (std::uint32_t k = 0; k < n; ++k) {
    const float extent = high[k] - low[k];
    // Example: x from -2 to 6 onto [0, 255] gives scale 8/255 and move -2, so x = 6 maps to (6 +
    // 2) / (8/255) = 255. A flat axis keeps scale 1 and is only shifted so its value lands on lo.
    scale[k] = extent > 0.0f ? extent / (hi - lo) : 1.0f;
    move[k] = low[k] - lo * scale[k];
  }
  for (std::uint32_t v = 0; v < mesh.nNumVertex; ++v) {
    std::uint8_t* at = positions.pData + std::size_t(v) * positions.nStride;
    float p[4];
    readVertexValue(p, at, positions.eType, int(positions.n));
    // The mapped values are written in the old type, with only the first n components touched; the
    // type changes afterwards in convertDataType.
    for (std::uint32_t k = 0; k < n; ++k) p[k] = (p[k] - move[k]) / scale[k];
    writeVertexValue(at, positions.eType, int(n), p);
  }
  ToolMATRIXf scaling, translation;
  matrixScaling(scaling, scale[0], scale[1], scale[2]);
  matrixTranslation(translation, move[0], move[1], move[2]);
  // Scaling and translation together undo the mapping above, q * scale + move, so users can
  // recover the original positions.
  matrixMultiply(mesh.mUnpackMatrix, scaling, translation);
  convertDataType(positions, mesh.nNumVertex, newType);
  return 0;
}

// Entries of `map` are 'x', 'y', 'z' or 'w', negated to flip the sign, and a 0 ends the list.
// Example: {'z', 'x', -'y', 0} turns (x, y, z) into (z, x, -y). An empty map drops the attribute's
// data altogether.
void swizzleComponents(CPODData& data, std::uint32_t vertexCount, const int map[4]) {
  if (data.pData == nullptr) return;
  int entries = 0;
  while (entries < 4 && map[entries] != 0) ++entries;
  if (entries == 0) {
    data.freeBuffer();
    data.n = 0;
    data.nStride = 0;
    return;
  }
  // A map longer than the attribute is cut to its n components.
  if (std::uint32_t(entries) > data.n) entries = int(data.n);
  if (!ownBufferHolds(data, vertexCount, std::uint32_t(podAttributeBytes(data.eType, data.n)))) return;
  const std::uint32_t newStride = podDataTypeSize(data.eType) * std::uint32_t(entries);
  // The buffer is always rebuilt at the new stride, tightly packed.
  auto* target =
      static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(std::size_t(vertexCount) * newStride, 1), 1));
  if (target == nullptr) return;
  for (std::uint32_t v = 0; v < vertexCount; ++v) {
    float in[4], out[4] = {0, 0, 0, 0};
    readVertexValue(in, data.pData + std::size_t(v) * data.nStride, data.eType, int(data.n));
    for (int i = 0; i < entries; ++i) {
      const int code = map[i] < 0 ? -map[i] : map[i];
      const int component = code == 'x' ? 0 : code == 'y' ? 1 : code == 'z' ? 2 : code == 'w' ? 3 : -1;
      if (component < 0) continue;  // an unknown letter gives 0
      out[i] = map[i] < 0 ? -in[component] : in[component];
    }
    writeVertexValue(target + std::size_t(v) * newStride, data.eType, entries, out);
  }
  std::free(data.pData);
  data.pData = target;
  data.nDataSize = vertexCount * newStride;
  data.n = std::uint32_t(entries);
  data.nStride = newStride;
}

// Corner a of each triangle goes first, b second and c third: (0, 2, 1) swaps the last two and so
// flips the winding. The faces are read as a plain triangle list of nNumFaces triangles, with all
// three corners loaded before any is overwritten.
void reorderTriangleCorners(SPODMesh& mesh, int a, int b, int c) {
  if (a < 0 || a > 2 || b < 0 || b > 2 || c < 0 || c > 2) return;
  std::uint8_t* faces = faceIndices(mesh, 3ull * mesh.nNumFaces);
  if (faces == nullptr) return;
  for (std::uint64_t t = 0; t < mesh.nNumFaces; ++t) {
    const std::uint16_t i[3] = {loadIndex(faces, 3 * t), loadIndex(faces, 3 * t + 1), loadIndex(faces, 3 * t + 2)};
    writeVertexIndex(faces + 6 * t, PodDataType::UInt16, i[a]);
    writeVertexIndex(faces + 6 * t + 2, PodDataType::UInt16, i[b]);
    writeVertexIndex(faces + 6 * t + 4, PodDataType::UInt16, i[c]);
  }
}

// The direction depends on whether the mesh already has an interleaved block.
void toggleInterleaved(SPODMesh& mesh, std::uint32_t align) {
  std::vector<CPODData*> attributes = attributesInOrder(mesh);
  if (mesh.pInterleaved == nullptr) {
    std::uint64_t size = 0;
    for (CPODData* a : attributes) {
      if (a->pData == nullptr || attributeSize(*a) == 0) continue;
      if (!ownBufferHolds(*a, mesh.nNumVertex, attributeSize(*a))) return;  // a buffer too short: leave the mesh
      size += attributeSize(*a);
    }
    if (size == 0) return;
    // Per-vertex size rounded up to `align`: attributes of 12 and 8 bytes give 20, which becomes
    // 32 with align 16.
    if (align >= 2) size = (size + align - 1) / align * align;
    const std::uint64_t total = size * mesh.nNumVertex;
    // The block's size must fit nInterleavedSize's 32 bits.
    if (total > 0xFFFFFFFFull) return;
    auto* block = static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(std::size_t(total), 1), 1));
    if (block == nullptr) return;
    // Four-byte components first, then two, then one, so each stays aligned.
    std::vector<CPODData*> placing{&mesh.sVertex, &mesh.sNormals, &mesh.sTangents, &mesh.sBinormals, &mesh.sVtxColours};
    for (std::uint32_t i = 0; i < mesh.nNumUVW && mesh.psUVW != nullptr; ++i) placing.push_back(&mesh.psUVW[i]);
    placing.push_back(&mesh.sBoneIdx);
    placing.push_back(&mesh.sBoneWeight);
    std::uint32_t offset = 0;
    // Larger components go first, so with a vertex size that is a multiple of 4 every attribute
    // starts on a multiple of its component size.
    for (std::uint32_t componentSize : {4u, 2u, 1u}) {
      for (CPODData* a : placing) {
        if (a->pData == nullptr || attributeSize(*a) == 0 || podDataTypeSize(a->eType) != componentSize) continue;
        const std::uint32_t bytes = attributeSize(*a);
        for (std::uint32_t v = 0; v < mesh.nNumVertex; ++v)
          std::memcpy(block + std::size_t(v) * size + offset, a->pData + std::size_t(v) * a->nStride, bytes);
        // The attribute now lives at `offset` in each padded vertex of the block, and its own
        // buffer is freed.
        a->freeBuffer();
        a->nStride = std::uint32_t(size);
        a->nOffset = offset;
        a->bInterleaved = true;
        offset += bytes;
      }
    }
    mesh.pInterleaved = block;
    mesh.nInterleavedSize = std::uint32_t(total);
    return;
  }
  // Back to separate buffers; all or nothing.
  std::vector<std::uint8_t*> buffers;
  for (CPODData* a : attributes) {
    std::uint8_t* buffer = nullptr;
    if (a->nStride != 0 && a->bInterleaved && attributeSize(*a) != 0) {
      const std::uint32_t bytes = attributeSize(*a);
      const bool fits =
          mesh.nNumVertex == 0 ||
          std::uint64_t(a->nOffset) + std::uint64_t(mesh.nNumVertex - 1) * a->nStride + bytes <= mesh.nInterleavedSize;
      buffer =
          fits ? static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(std::size_t(mesh.nNumVertex) * bytes, 1)))
               : nullptr;
      if (buffer == nullptr) {
        for (std::uint8_t* b : buffers) std::free(b);
        return;
      }
      for (std::uint32_t v = 0; v < mesh.nNumVertex; ++v)
        std::memcpy(buffer + std::size_t(v) * bytes, mesh.pInterleaved + a->nOffset + std::size_t(v) * a->nStride,
                    bytes);
    }
    buffers.push_back(buffer);
  }
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    CPODData* a = attributes[i];
    // A null slot is an attribute that was not in the block, and it is left alone.
    if (buffers[i] == nullptr) continue;
    a->pData = buffers[i];
    // Separated buffers are tightly packed: stride equals the attribute's size.
    a->nDataSize = mesh.nNumVertex * attributeSize(*a);
    a->nStride = attributeSize(*a);
    a->nOffset = 0;
    a->bInterleaved = false;
  }
  std::free(mesh.pInterleaved);
  mesh.pInterleaved = nullptr;
  mesh.nInterleavedSize = 0;
}

// Each index becomes a vertex of its own: 4 vertices with 6 indices (two triangles sharing an
// edge) become 6 vertices, and the face buffer goes away. The whole vertex is copied at the
// position attribute's stride, taken as the stride of the block.
void deindexInterleaved(SPODMesh& mesh) {
  if (mesh.pInterleaved == nullptr || mesh.sFaces.pData == nullptr) return;
  const std::uint32_t stride = mesh.sVertex.nStride;
  if (stride == 0 || std::uint64_t(stride) * mesh.nNumVertex > mesh.nInterleavedSize) return;
  const std::uint64_t count = mesh.indexCount();
  const bool sixteen = mesh.sFaces.eType == PodDataType::UInt16;
  if (count * (sixteen ? 2 : 4) > mesh.sFaces.nDataSize || count * stride > 0xFFFFFFFFull) return;
  auto* block = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(std::size_t(count * stride), 1)));
  if (block == nullptr) return;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint32_t index;
    if (sixteen) {
      index = loadIndex(mesh.sFaces.pData, i);
    } else {
      const std::uint8_t* p = mesh.sFaces.pData + 4 * i;
      // 32-bit indices are read little-endian, byte by byte.
      index = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    if (index >= mesh.nNumVertex) {  // an index past the vertices: leave the mesh as it is
      std::free(block);
      return;
    }
    std::memcpy(block + i * stride, mesh.pInterleaved + std::size_t(index) * stride, stride);
  }
  std::free(mesh.pInterleaved);
  mesh.pInterleaved = block;
  mesh.nInterleavedSize = std::uint32_t(count * stride);
  mesh.nNumVertex = std::uint32_t(count);
  mesh.sFaces.freeBuffer();
  mesh.sFaces.n = 0;
  mesh.sFaces.nStride = 0;
}

// Meshes with strips go back to a triangle list; meshes without get strips built from their
// triangle order.
void toggleStrips(SPODMesh& mesh) {
  if (mesh.sFaces.bInterleaved || mesh.sFaces.pData == nullptr || mesh.sFaces.eType != PodDataType::UInt16) return;
  if (mesh.nNumStrips != 0 && mesh.pnStripLength != nullptr) {
    // Strips back into triangles: odd triangles of a strip swap their first two corners.
    const std::uint64_t count = mesh.indexCount();
    if (count * 2 > mesh.sFaces.nDataSize) return;
    std::uint64_t triangles = 0;
    // A strip of L triangles takes L + 2 indices, which is why `base` moves by that much.
    for (std::uint32_t s = 0; s < mesh.nNumStrips; ++s) triangles += mesh.pnStripLength[s];
    std::vector<std::uint16_t> out;
    out.reserve(std::size_t(triangles) * 3);
    std::uint64_t base = 0;
    for (std::uint32_t s = 0; s < mesh.nNumStrips; ++s) {
      for (std::uint32_t k = 0; k < mesh.pnStripLength[s]; ++k) {
        const std::uint16_t a = loadIndex(mesh.sFaces.pData, base + k), b = loadIndex(mesh.sFaces.pData, base + k + 1);
        out.push_back(k % 2 == 1 ? b : a);
        out.push_back(k % 2 == 1 ? a : b);
        out.push_back(loadIndex(mesh.sFaces.pData, base + k + 2));
      }
      base += std::uint64_t(mesh.pnStripLength[s]) + 2;
    }
    auto* faces = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(out.size() * 2, 1)));
    if (faces == nullptr) return;
    for (std::size_t i = 0; i < out.size(); ++i) writeVertexIndex(faces + 2 * i, PodDataType::UInt16, out[i]);
    mesh.sFaces.freeBuffer();
    mesh.sFaces.pData = faces;
    mesh.sFaces.nDataSize = std::uint32_t(out.size() * 2);
    mesh.nNumFaces = std::uint32_t(triangles);
    std::free(mesh.pnStripLength);
    mesh.pnStripLength = nullptr;
    mesh.nNumStrips = 0;
    return;
  }

  const std::uint64_t count = 3ull * mesh.nNumFaces;
  if (count * 2 > mesh.sFaces.nDataSize || mesh.nNumFaces == 0) return;
  // Batch boundaries, in triangles; strips never cross them.
  std::vector<std::uint32_t> cuts;
  const CToolBoneBatches& batches = mesh.sBoneBatches;
  if (batches.nBatchCnt > 0 && batches.pnBatchOffset != nullptr) {
    std::uint32_t previous = 0;
    for (std::int32_t b = 1; b < batches.nBatchCnt; ++b) {
      const std::int32_t at = batches.pnBatchOffset[b];
      if (at < std::int32_t(previous) || std::uint32_t(at) > mesh.nNumFaces) break;
      cuts.push_back(std::uint32_t(at));
      previous = std::uint32_t(at);
    }
  }
  std::vector<std::uint16_t> stripIndices;
  std::vector<std::uint32_t> lengths;
  std::size_t nextCut = 0;
  for (std::uint32_t t = 0; t < mesh.nNumFaces; ++t) {
    const std::uint16_t a = loadIndex(mesh.sFaces.pData, 3ull * t), b = loadIndex(mesh.sFaces.pData, 3ull * t + 1),
                        c = loadIndex(mesh.sFaces.pData, 3ull * t + 2);
    bool startsBatch = false;
    while (nextCut < cuts.size() && cuts[nextCut] == t) {
      startsBatch = true;
      ++nextCut;
    }
    bool continues = false;
    if (!lengths.empty() && !startsBatch) {
      const std::size_t n = stripIndices.size();
      const std::uint16_t secondLast = stripIndices[n - 2], last = stripIndices[n - 1];
      // The expansion swaps the first two corners of every odd triangle of a strip.
      continues = lengths.back() % 2 == 1 ? (a == last && b == secondLast) : (a == secondLast && b == last);
    }
    if (continues) {
      stripIndices.push_back(c);
      ++lengths.back();
    } else {
      stripIndices.insert(stripIndices.end(), {a, b, c});
      lengths.push_back(1);
    }
  }
  // At least one triangle exists here, so neither allocation is of zero bytes. nNumFaces stays
  // valid because each triangle adds one to some strip length.
  auto* faces = static_cast<std::uint8_t*>(std::malloc(stripIndices.size() * 2));
  auto* stripLengths = static_cast<std::uint32_t*>(std::malloc(lengths.size() * sizeof(std::uint32_t)));
  if (faces == nullptr || stripLengths == nullptr) {
    std::free(faces);
    std::free(stripLengths);
    return;
  }
  for (std::size_t i = 0; i < stripIndices.size(); ++i)
    writeVertexIndex(faces + 2 * i, PodDataType::UInt16, stripIndices[i]);
  std::memcpy(stripLengths, lengths.data(), lengths.size() * sizeof(std::uint32_t));
  mesh.sFaces.freeBuffer();
  mesh.sFaces.pData = faces;
  mesh.sFaces.nDataSize = std::uint32_t(stripIndices.size() * 2);
  std::free(mesh.pnStripLength);
  mesh.pnStripLength = stripLengths;
  mesh.nNumStrips = std::uint32_t(lengths.size());
}

// Multiplies the vertex as a row vector by a 4x4 matrix, v[i] times f[4i + c]. With bones, the
// result is the weighted sum over the bone matrices picked by truncated boneIndices; the caller
// must keep those indices inside `matrices`. Without bones, matrices[0] alone is used. `normalise`
// rescales x, y and z to unit length.
void transformVertexData(const CPODData& source, CPODData& target, std::uint32_t vertex, const ToolMATRIXf* matrices,
                         const float* boneIndices, const float* boneWeights, int boneCount, bool normalise) {
  if (source.pData == nullptr || target.pData == nullptr) return;
  float v[4];
  readVertexValue(v, source.pData + std::size_t(vertex) * source.nStride, source.eType, int(source.n));
  auto times = [&](const ToolMATRIXf& m, float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = v[0] * m.f[c] + v[1] * m.f[4 + c] + v[2] * m.f[8 + c] + v[3] * m.f[12 + c];
  };
  float result[4] = {0, 0, 0, 0};
  if (boneCount > 0) {
    for (int k = 0; k < boneCount; ++k) {
      float p[4];
      times(matrices[truncateToInt32(boneIndices[k])], p);
      for (int c = 0; c < 4; ++c) result[c] += p[c] * boneWeights[k];
    }
  } else {
    times(matrices[0], result);
  }
  if (normalise) {
    const float length = std::sqrt(result[0] * result[0] + result[1] * result[1] + result[2] * result[2]);
    if (length > 0.0f)  // a zero vector has no direction to keep
      for (int c = 0; c < 3; ++c) result[c] /= length;
  }
  // At most four components are written, as many as the source holds.
  writeVertexValue(target.pData + std::size_t(vertex) * target.nStride, target.eType, int(source.n > 4 ? 4 : source.n),
                   result);
}

// Turns up to four float weights into bytes that sum to 255. Returns 1 for a bone index of 256 or
// more, or when nonzero weights all truncate to zero; otherwise 0.
std::uint32_t packBoneWeights(std::uint8_t weightsOut[4], int count, const int* boneIndices, const float* weights) {
  std::memset(weightsOut, 0, 4);
  if (count < 0) count = 0;
  if (count > 4) count = 4;
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    if (boneIndices[i] >= 256) {
      debugOutput("Too many bones (highest index is 255).\n");
      return 1;
    }
    const float scaled = weights[i] * 255.0f;
    // NaN and negative weights give 0, and weights of 1 or more give 255.
    const int byte = !(scaled > 0.0f) ? 0 : (scaled >= 255.0f ? 255 : int(scaled));
    weightsOut[i] = std::uint8_t(byte);
    sum += byte;
  }
  if (sum == 0) return count != 0 ? 1 : 0;
  // Truncation loses a little: hand it back one unit at a time to the weights in use.
  for (int slot = 0; sum < 255; slot = (slot + 1) % 4) {
    if (weightsOut[slot] != 0 && weightsOut[slot] < 255) {
      ++weightsOut[slot];
      ++sum;
    }
  }
  return 0;
}
