#pragma once
// Small POD scenes built in memory for the shadow volume tests: mesh nodes with their own
// float positions and 16-bit triangle lists.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scene/PodScene.h"

struct TestMeshNode {
  std::string name;
  std::vector<float> positions;  // 3 floats per vertex
  std::vector<uint16_t> indices;
};

inline void fillTestScene(PodScene& scene, const std::vector<TestMeshNode>& nodes) {
  scene.destroy();
  const uint32_t n = uint32_t(nodes.size());
  scene.meshCount = n;
  scene.nodeCount = n;
  scene.meshNodeCount = n;
  scene.meshes = static_cast<SPODMesh*>(std::calloc(n ? n : 1, sizeof(SPODMesh)));
  scene.nodes = static_cast<PodNode*>(std::calloc(n ? n : 1, sizeof(PodNode)));
  for (uint32_t i = 0; i < n; ++i) {
    const TestMeshNode& in = nodes[i];
    PodNode& node = scene.nodes[i];
    node.objectIndex = int32_t(i);
    node.materialIndex = -1;
    node.parentIndex = -1;
    node.name = static_cast<char*>(std::malloc(in.name.size() + 1));
    std::memcpy(node.name, in.name.c_str(), in.name.size() + 1);
    SPODMesh& mesh = scene.meshes[i];
    mesh.nNumVertex = uint32_t(in.positions.size() / 3);
    mesh.nNumFaces = uint32_t(in.indices.size() / 3);
    mesh.sVertex.eType = PodDataType::Float32;
    mesh.sVertex.n = 3;
    mesh.sVertex.nStride = 12;
    mesh.sVertex.nDataSize = uint32_t(in.positions.size() * 4);
    mesh.sVertex.pData = static_cast<uint8_t*>(std::malloc(mesh.sVertex.nDataSize + 4));
    std::memcpy(mesh.sVertex.pData, in.positions.data(), mesh.sVertex.nDataSize);
    mesh.sFaces.eType = PodDataType::UInt16;
    mesh.sFaces.n = 1;
    mesh.sFaces.nStride = 2;
    mesh.sFaces.nDataSize = uint32_t(in.indices.size() * 2);
    mesh.sFaces.pData = static_cast<uint8_t*>(std::malloc(mesh.sFaces.nDataSize + 4));
    std::memcpy(mesh.sFaces.pData, in.indices.data(), mesh.sFaces.nDataSize);
  }
}

// An axis-aligned box from (x0, y0, z0) to (x1, y1, z1), closed, outward-facing triangles
// (counter-clockwise seen from outside), eight shared corners.
inline TestMeshNode testBox(const std::string& name, float x0, float y0, float z0, float x1, float y1, float z1) {
  TestMeshNode node;
  node.name = name;
  node.positions = {x0, y0, z0, x1, y0, z0, x1, y1, z0, x0, y1, z0, x0, y0, z1, x1, y0, z1, x1, y1, z1, x0, y1, z1};
  node.indices = {0, 2, 1, 0, 3, 2,   // z0 (faces -z)
                  4, 5, 6, 4, 6, 7,   // z1 (+z)
                  0, 1, 5, 0, 5, 4,   // y0 (-y)
                  3, 7, 6, 3, 6, 2,   // y1 (+y)
                  0, 4, 7, 0, 7, 3,   // x0 (-x)
                  1, 2, 6, 1, 6, 5};  // x1 (+x)
  return node;
}
