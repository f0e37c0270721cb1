/*
 * Groups a skinned mesh's triangles into batches whose bone sets fit a limit, working on a
 * std::list of batches in three steps. A first pass puts each triangle in a batch that already
 * holds its bones, widens a batch whose bones it holds, or starts a new batch. A merge pass lets
 * each batch absorb the later batches that add the fewest bones. A second pass gives each triangle
 * to the first batch that holds its bones. The output renumbers bones within each batch and is
 * built in local vectors before it is copied out.
 */
#include "scene/BoneBatches.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

namespace {

// A bounded list of bone indices.
struct BoneSet {
  int capacity = 0;
  std::vector<int> bones;

  bool contains(int bone) const { return std::find(bones.begin(), bones.end(), bone) != bones.end(); }
  // Returns false for a negative bone, or when a new bone would pass capacity; a bone already
  // present succeeds without growing the set, so a bone shared by several corners counts once.
  bool add(int bone) {
    if (bone < 0) return false;
    if (contains(bone)) return true;
    if (int(bones.size()) >= capacity) return false;
    bones.push_back(bone);
    return true;
  }
  // An empty other is contained by any set, so a triangle whose weights are all zero joins the
  // first batch.
  bool containsAll(const BoneSet& other) const {
    return std::all_of(other.bones.begin(), other.bones.end(), [&](int b) { return contains(b); });
  }
};

struct Batch {
  BoneSet set;
  std::vector<int> triangles;
};

struct Reader {
  const std::uint8_t* data;
  std::uint32_t stride;
  std::uint32_t weightOffset, boneOffset;
  PodDataType weightType, boneType;
  int perVertex;

  void read(std::uint32_t vertex, float weights[4], float bones[4]) const {
    // The 64-bit product keeps vertex times stride from wrapping.
    const std::uint8_t* v = data + std::uint64_t(vertex) * stride;
    readVertexValue(weights, v + weightOffset, weightType, perVertex);
    readVertexValue(bones, v + boneOffset, boneType, perVertex);
  }

  // fits is combined after add, so every bone is still tried after a failure; false means more
  // than capacity bones or a negative bone, and the build then returns 1.
  bool triangleBones(const std::uint16_t* corners, BoneSet& set) const {
    set.bones.clear();
    bool fits = true;
    for (int c = 0; c < 3; ++c) {
      float weights[4], bones[4];
      read(corners[c], weights, bones);
      for (int k = 0; k < perVertex; ++k)
        if (weights[k] != 0.0f) fits = set.add(truncateToInt32(bones[k])) && fits;
    }
    return fits;
  }
};

}  // namespace

std::uint32_t buildBoneBatches(CToolBoneBatches& batches, int& newVertexCount, std::uint8_t*& newVertexData,
                               std::uint16_t* indices, int vertexCount, const std::uint8_t* vertexData,
                               std::uint32_t stride, std::uint32_t weightOffset, PodDataType weightType,
                               std::uint32_t boneIndexOffset, PodDataType boneIndexType, int triangleCount,
                               int bonesPerBatch, int bonesPerVertex) {
  // Cleared first, so every early return leaves batches zeroed and the count and pointer at
  // 0/null.
  std::memset(&batches, 0, sizeof batches);
  newVertexCount = 0;
  newVertexData = nullptr;
  if (bonesPerVertex < 1 || bonesPerVertex > 4) return 1;
  if (triangleCount < 0 || vertexCount < 0 || bonesPerBatch < 0) return 1;
  if (triangleCount > 0 && (indices == nullptr || vertexData == nullptr)) return 1;
  // Both attributes must lie inside a vertex.
  if (std::uint64_t(weightOffset) + podAttributeBytes(weightType, std::uint32_t(bonesPerVertex)) > stride ||
      std::uint64_t(boneIndexOffset) + podAttributeBytes(boneIndexType, std::uint32_t(bonesPerVertex)) > stride)
    return 1;
  // Every index is checked once here; the passes below read vertices by index without checking
  // again.
  for (std::int64_t i = 0; i < std::int64_t(triangleCount) * 3; ++i)
    if (indices[i] >= vertexCount) return 1;

  const Reader reader{vertexData, stride, weightOffset, boneIndexOffset, weightType, boneIndexType, bonesPerVertex};
  // With bonesPerBatch 0, any triangle that has a weighted bone fails.
  BoneSet triangleSet{bonesPerBatch, {}};

  // First pass: every triangle finds or widens a batch, or starts one.
  std::list<Batch> list;
  for (int t = 0; t < triangleCount; ++t) {
    if (!reader.triangleBones(indices + 3 * t, triangleSet)) return 1;
    bool placed = false;
    for (Batch& b : list) {
      // Example: batch {1,2,3} takes triangle {2,3} as it is, while triangle {1,2,3,4} replaces
      // batch {1,2}'s set. Only sets are kept here; triangles are assigned in the second pass.
      if (b.set.containsAll(triangleSet)) {
        placed = true;
      } else if (triangleSet.containsAll(b.set)) {
        b.set = triangleSet;
        placed = true;
      }
      if (placed) break;
    }
    if (!placed) list.push_back(Batch{triangleSet, {}});
  }

  // Merging: each batch swallows the later batches that cost it the fewest new bones.
  for (auto a = list.begin(); a != list.end(); ++a) {
    for (;;) {
      auto best = list.end();
      int bestMissing = 0;
      for (auto b = std::next(a); b != list.end(); ++b) {
        int missing = 0;
        for (int bone : b->set.bones) missing += a->set.contains(bone) ? 0 : 1;
        // Example with a limit of 4 and a = {1,2}: candidate {3,4,5} misses 3 bones and would make
        // 5, so it is skipped; {2,3} misses 1 and is taken. On a tie the earliest candidate stays.
        if (int(a->set.bones.size()) + missing > bonesPerBatch || missing >= bonesPerBatch) continue;
        if (best == list.end() || missing < bestMissing) {
          best = b;
          bestMissing = missing;
        }
      }
      if (best == list.end()) break;
      for (int bone : best->set.bones) a->set.add(bone);
      // best always lies after a, so erasing it leaves a and the outer loop valid.
      list.erase(best);
    }
  }

  // Second pass: each triangle goes to the first batch that holds its bones.
  for (int t = 0; t < triangleCount; ++t) {
    // Sets only grow or are absorbed by a batch that takes all their bones, so a triangle placed
    // in the first pass still has a batch that holds it, though perhaps an earlier one.
    if (!reader.triangleBones(indices + 3 * t, triangleSet)) return 1;
    auto b =
        std::find_if(list.begin(), list.end(), [&](const Batch& batch) { return batch.set.containsAll(triangleSet); });
    if (b == list.end()) return 1;
    b->triangles.push_back(t);
  }

  // Output, built aside so that a failure leaves the caller's data as it was.
  const int batchCount = int(list.size());
  // A flat table of batchCount rows of bonesPerBatch; the slots past a batch's bone count stay 0.
  std::vector<std::int32_t> bonesOut(std::size_t(batchCount) * std::size_t(bonesPerBatch), 0);
  std::vector<std::int32_t> boneCounts(std::size_t(batchCount), 0), offsets(std::size_t(batchCount), 0);
  std::vector<std::uint16_t> newIndices;
  newIndices.reserve(std::size_t(triangleCount) * 3);
  std::vector<std::uint8_t> vertices;
  struct Made {
    std::uint32_t number;
    float bones[4];
  };
  std::vector<std::vector<Made>> madeFrom(static_cast<std::size_t>(vertexCount));
  std::vector<std::uint8_t> scratch(stride);
  std::uint32_t outputCount = 0;
  int b = 0;
  for (const Batch& batch : list) {
    for (std::size_t k = 0; k < batch.set.bones.size(); ++k)
      bonesOut[std::size_t(b) * bonesPerBatch + k] = batch.set.bones[k];
    boneCounts[std::size_t(b)] = std::int32_t(batch.set.bones.size());
    // Counted in triangles: the batch's first triangle in the rewritten index list.
    offsets[std::size_t(b)] = std::int32_t(newIndices.size() / 3);
    for (int t : batch.triangles) {
      for (int c = 0; c < 3; ++c) {
        const std::uint16_t source = indices[3 * t + c];
        float weights[4], bones[4];
        reader.read(source, weights, bones);
        // Zero-weight slots get bone 0; a weighted bone becomes its position in the batch's list,
        // so bone 17 in {4,17,9} becomes 1.
        for (int k = 0; k < bonesPerVertex; ++k) {
          if (weights[k] == 0.0f) {
            bones[k] = 0.0f;
            continue;
          }
          const auto at = std::find(batch.set.bones.begin(), batch.set.bones.end(), truncateToInt32(bones[k]));
          if (at != batch.set.bones.end()) bones[k] = float(at - batch.set.bones.begin());
        }
        // What the vertex would hold once written, so that the comparison sees stored values.
        std::memcpy(scratch.data(), vertexData + std::uint64_t(source) * stride, stride);
        writeVertexValue(scratch.data() + boneIndexOffset, boneIndexType, bonesPerVertex, bones);
        float stored[4];
        readVertexValue(stored, scratch.data() + boneIndexOffset, boneIndexType, bonesPerVertex);
        std::uint32_t number = 0;
        bool found = false;
        // madeFrom[source] lists the copies already made of this source vertex with their stored
        // bones, so a vertex numbered alike by several triangles or batches is written once.
        for (const Made& made : madeFrom[source]) {
          if (std::memcmp(made.bones, stored, sizeof stored) == 0) {
            number = made.number;
            found = true;
            break;
          }
        }
        if (!found) {
          // A result of 65,536 vertices or more is refused before it is built.
          if (outputCount + 1 >= 65536) return 2;
          number = outputCount++;
          vertices.insert(vertices.end(), scratch.begin(), scratch.end());
          Made made{number, {}};
          std::memcpy(made.bones, stored, sizeof stored);
          madeFrom[source].push_back(made);
        }
        newIndices.push_back(std::uint16_t(number));
      }
    }
    ++b;
  }

  // At least one element is allocated, so an empty vector still gives a non-null pointer and null
  // means only a failed allocation.
  auto copyOut = [](const std::vector<std::int32_t>& v) {
    auto* p = static_cast<std::int32_t*>(std::malloc(std::max<std::size_t>(v.size(), 1) * sizeof(std::int32_t)));
    if (p != nullptr && !v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(std::int32_t));
    return p;
  };
  std::uint8_t* data = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(vertices.size(), 1)));
  CToolBoneBatches result{copyOut(bonesOut), copyOut(boneCounts), copyOut(offsets), bonesPerBatch, batchCount};
  // Any failed allocation frees the others and returns 1 before indices or the outputs are
  // written.
  if (data == nullptr || result.pnBatches == nullptr || result.pnBatchBoneCnt == nullptr ||
      result.pnBatchOffset == nullptr) {
    std::free(data);
    result.release();
    return 1;
  }
  if (!vertices.empty()) std::memcpy(data, vertices.data(), vertices.size());
  // The triangles now follow batch order, and each index refers to the new vertex data.
  if (!newIndices.empty()) std::memcpy(indices, newIndices.data(), newIndices.size() * sizeof(std::uint16_t));
  batches = result;
  newVertexCount = int(outputCount);
  newVertexData = data;
  return 0;
}
