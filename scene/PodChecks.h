#pragma once
// The POD reader's checks of what it read, before anyone may use it: each mesh's buffers
// against its vertex and index counts, and the whole scene's indices, parent chains and
// key arrays. The counts are what the reader saw of each array while reading.
#include <cstdint>
#include <vector>

#include "scene/PodScene.h"

namespace pod {

// Element counts of one node's arrays, kept only while reading, for the final check.
struct NodeArrayCounts {
  std::uint32_t positionIndices, positions;
  std::uint32_t rotationIndices, rotations;
  std::uint32_t scaleIndices, scales;
  std::uint32_t matrixIndices, matrices;
  std::uint32_t defaulted;  // animation-flag bits of the kinds given the built-in static value
};

struct SceneCounts {
  bool seen[6] = {};  // cameras, lights, meshes, nodes, textures, materials
  std::uint32_t read[6] = {};
  std::vector<NodeArrayCounts> nodeArrays;
  std::vector<std::uint32_t> cameraKeys;
};

// Element counts of one mesh's arrays, for the final check of the mesh.
struct MeshArrayCounts {
  std::uint32_t strips = 0, batches = 0, batchBoneCounts = 0, batchOffsets = 0;
};

// Does every attribute of the mesh hold its vertices, every index name one, and every bone
// batch its bones?
bool meshIsConsistent(const SPODMesh& mesh, const MeshArrayCounts& counts);

// The whole-scene check that makes every index and key lookup of the scene safe.
bool sceneIsConsistent(const PodScene& scene, const SceneCounts& counts);

// A fixed-point scene's built-in static values put in fixed point too.
void defaultsToFixed(PodScene& scene, const SceneCounts& counts);

}  // namespace pod
