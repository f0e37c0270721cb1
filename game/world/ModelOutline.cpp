/*
 * Turns POD models into element templates, each with a visible mesh, a placement, a bounding
 * sphere and a collision outline. loadPodToElement takes two passes over the mesh nodes. The first
 * pass looks at the collision nodes ("lee_" or "edge" names): it finds the depth that the visible
 * parts are moved back by and, when asked, builds an outline from each node's float positions and
 * 16-bit triangles. buildModelOutline first merges vertices that share a place, then keeps the
 * triangle edges that only one triangle has. It scales those edges to metres and has chainSegments
 * link them into one closed loop. The second pass copies the chosen visible node's mesh, material
 * and box into the element, which keeps the scene alive.
 */
#include "game/world/ModelOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "game/world/ElementStore.h"
#include "scene/VertexData.h"
#include "xt/base/Log.h"

namespace {

// A float as a map key with exact equality: -0 and +0 are the same place.
std::uint32_t keyBits(float v) {
  // -0.0f == 0.0f is true, so this assignment turns -0 into +0. NaN compares unequal and keeps its
  // own bits.
  if (v == 0.0f) v = 0.0f;
  std::uint32_t bits = 0;
  // The float's bit pattern is copied out with memcpy so it can serve as an exact integer key.
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

using PointKey = std::array<std::uint32_t, 3>;
using Point2Key = std::pair<std::uint32_t, std::uint32_t>;

using VertexPair = std::pair<std::uint32_t, std::uint32_t>;
// Puts the smaller index first, so an edge is the same key whichever direction its triangle runs.
VertexPair orderedPair(std::uint32_t a, std::uint32_t b) { return a < b ? VertexPair{a, b} : VertexPair{b, a}; }

bool startsWith(const char* name, const char* prefix) {
  // A null name never matches, and the comparison covers only the prefix's length.
  return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// Every index replaced by the first vertex at exactly the same place. NaN is never equal
// to anything, so such a vertex stays on its own. Returns the number of distinct vertices.
std::size_t mergeDuplicates(const std::vector<float>& positions, std::vector<std::uint32_t>& triangles) {
  // Example: if vertex 3 sits exactly where vertex 0 does, canonical[3] is 0, and every triangle
  // index 3 is rewritten to 0.
  const std::size_t count = positions.size() / 3;
  std::vector<std::uint32_t> canonical(count);
  std::map<PointKey, std::uint32_t> first;
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float* p = &positions[3 * i];
    canonical[i] = static_cast<std::uint32_t>(i);
    if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) {
      ++distinct;
      continue;
    }
    const auto [it, added] =
        first.emplace(PointKey{keyBits(p[0]), keyBits(p[1]), keyBits(p[2])}, static_cast<std::uint32_t>(i));
    if (added) ++distinct;
    canonical[i] = it->second;
  }
  // The indices must already be below count; buildModelOutline checks that before calling.
  for (std::uint32_t& index : triangles) index = canonical[index];
  return distinct;
}

// Each triangle's vertex pairs, counted once per triangle that holds both vertices.
std::map<VertexPair, int> pairCounts(const std::vector<std::uint32_t>& triangles) {
  std::map<VertexPair, int> counts;
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    VertexPair pairs[3];
    int n = 0;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = triangles[t + k];
      const std::uint32_t b = triangles[t + (k + 1) % 3];
      // An edge whose two ends have merged into one vertex has no pair. Repeats inside one
      // triangle are counted once, so (0,1,0) adds 1 to (0,1) only. Two triangles (0,1,2) and
      // (2,1,3) give (1,2) a count of 2, which marks it as an inner edge.
      if (a == b) continue;
      const VertexPair pair = orderedPair(a, b);
      if (std::find(pairs, pairs + n, pair) == pairs + n) pairs[n++] = pair;
    }
    for (int k = 0; k < n; ++k) ++counts[pairs[k]];
  }
  return counts;
}

// The segments chained into one closed loop from the first one; empty when the chain
// breaks before it closes.
std::vector<float> chainSegments(const std::vector<float>& segments, const std::string& nodeName) {
  const std::size_t count = segments.size() / 4;
  if (count == 0) return {};
  // Segments by start point, in list order, so each place takes the first one unused.
  std::map<Point2Key, std::vector<std::size_t>> byStart;
  for (std::size_t i = 0; i < count; ++i) {
    byStart[{keyBits(segments[4 * i]), keyBits(segments[4 * i + 1])}].push_back(i);
  }
  std::vector<bool> used(count, false);
  std::vector<float> chain;
  chain.reserve(segments.size());
  std::size_t current = 0;
  // The loop counts as closed only when the chain's last end comes back to this first start point.
  const Point2Key start{keyBits(segments[0]), keyBits(segments[1])};
  for (;;) {
    used[current] = true;
    chain.insert(chain.end(), segments.begin() + static_cast<std::ptrdiff_t>(4 * current),
                 segments.begin() + static_cast<std::ptrdiff_t>(4 * current + 4));
    const Point2Key end{keyBits(segments[4 * current + 2]), keyBits(segments[4 * current + 3])};
    std::size_t next = count;
    // Among the segments starting where the current one ends, the first one not yet used is taken.
    // Since every pass marks a new segment used, the loop ends within count passes.
    if (const auto it = byStart.find(end); it != byStart.end()) {
      for (std::size_t candidate : it->second) {
        if (!used[candidate]) {
          next = candidate;
          break;
        }
      }
    }
    if (next < count) {
      current = next;
      continue;
    }
    const std::size_t placed = chain.size() / 4;
    // Example: a square's four segments lead back to the start and are returned. If the third
    // segment's end starts no unused segment and is not the start point, the chain is dropped.
    if (end != start) {
      // An open or branching outline has no polygon to give: better no body than a wrong one.
      gameLog("[ERROR] Outline of %s does not close after %zu of %zu segments; the model gets no outline.",
              nodeName.c_str(), placed, count);
      return {};
    }
    // Segments left over, such as a second separate loop, are dropped; only the first loop is
    // kept.
    if (placed < count) {
      gameLog("[INFO] Outline of %s keeps its first closed loop: %zu of %zu segments.", nodeName.c_str(), placed,
              count);
    }
    return chain;
  }
}

// Bounding box of a mesh's positions, whatever their encoding.
struct Box {
  float lo[3] = {0.0f, 0.0f, 0.0f};
  float hi[3] = {0.0f, 0.0f, 0.0f};
};
Box meshBox(const SPODMesh& mesh) {
  Box box;
  const std::uint8_t* data = mesh.dataOf(mesh.sVertex);
  // At most x, y and z are read. Axes that the mesh lacks keep 0 in the box.
  const int components = static_cast<int>(std::min<std::uint32_t>(mesh.sVertex.n, 3));
  if (!data || mesh.nNumVertex == 0 || components == 0) return box;
  // The stride is widened to 64 bits so that i * stride cannot overflow for large meshes.
  const std::uint64_t stride = mesh.sVertex.nStride;
  for (std::uint32_t i = 0; i < mesh.nNumVertex; ++i) {
    float v[4];
    readVertexValue(v, data + i * stride, mesh.sVertex.eType, components);
    for (int k = 0; k < components; ++k) {
      // The first vertex sets both bounds; after that each bound only grows outward.
      if (i == 0 || v[k] < box.lo[k]) box.lo[k] = v[k];
      if (i == 0 || v[k] > box.hi[k]) box.hi[k] = v[k];
    }
  }
  return box;
}

// z of the mesh's first vertex; 0 when it has none.
float firstVertexZ(const SPODMesh& mesh) {
  const std::uint8_t* data = mesh.dataOf(mesh.sVertex);
  // With fewer than three components there is no z to read, so 0 is returned.
  if (!data || mesh.nNumVertex == 0 || mesh.sVertex.n < 3) return 0.0f;
  float v[4];
  readVertexValue(v, data, mesh.sVertex.eType, 3);
  return v[2];
}

const SPODMesh* nodeMesh(const PodScene& scene, const PodNode& node) {
  // A negative or out-of-range object index means the node has no mesh.
  if (node.objectIndex < 0 || static_cast<std::uint32_t>(node.objectIndex) >= scene.meshCount) return nullptr;
  return &scene.meshes[node.objectIndex];
}

}  // namespace

// Positions (x, y, z per vertex) of a float, 3-component mesh.
std::vector<float> floatPositions(const SPODMesh& mesh) {
  std::vector<float> positions;
  const std::uint8_t* data = mesh.dataOf(mesh.sVertex);
  if (!data || mesh.nNumVertex == 0) return positions;
  const std::uint32_t stride = mesh.sVertex.nStride;
  // Only the first three floats at each stride are copied. Callers check that the mesh is Float32
  // with 3 components before relying on this.
  positions.resize(static_cast<std::size_t>(mesh.nNumVertex) * 3);
  for (std::uint32_t i = 0; i < mesh.nNumVertex; ++i) {
    std::memcpy(&positions[3 * static_cast<std::size_t>(i)], data + static_cast<std::size_t>(i) * stride,
                3 * sizeof(float));
  }
  return positions;
}

// The mesh's triangles as three indices each (strips unrolled, keeping each triangle's
// direction); empty when the indices are not 16-bit.
std::vector<std::uint32_t> triangleIndices(const SPODMesh& mesh) {
  std::vector<std::uint32_t> triangles;
  const std::uint8_t* data = mesh.dataOf(mesh.sFaces);
  // Only 16-bit indices are read, at two bytes each. Any other index type gives no triangles, and
  // with them no outline.
  if (!data || mesh.sFaces.eType != PodDataType::UInt16) return triangles;
  auto index = [&](std::uint64_t k) {
    std::uint32_t v = 0;
    readVertexIndex(&v, data + 2 * k, PodDataType::UInt16);
    return v;
  };
  if (mesh.nNumStrips == 0 || !mesh.pnStripLength) {
    triangles.reserve(3ull * mesh.nNumFaces);
    // In list form each face takes three consecutive indices.
    for (std::uint64_t k = 0; k < 3ull * mesh.nNumFaces; ++k) triangles.push_back(index(k));
    return triangles;
  }
  std::uint64_t base = 0;
  for (std::uint32_t s = 0; s < mesh.nNumStrips; ++s) {
    const std::uint32_t length = mesh.pnStripLength[s];
    for (std::uint32_t t = 0; t < length; ++t) {
      const std::uint32_t a = index(base + t);
      const std::uint32_t b = index(base + t + 1);
      const std::uint32_t c = index(base + t + 2);
      // A strip of length L has L triangles built from L + 2 indices. Every odd triangle swaps its
      // first two indices to keep the winding. Example: indices 0,1,2,3 give (0,1,2) and then
      // (2,1,3).
      if (t % 2 == 0) {
        triangles.insert(triangles.end(), {a, b, c});
      } else {
        triangles.insert(triangles.end(), {b, a, c});
      }
    }
    // The next strip begins right after this one's L + 2 indices.
    base += static_cast<std::uint64_t>(length) + 2;
  }
  return triangles;
}

std::vector<float> buildModelOutline(const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles,
                                     const std::string& nodeName) {
  const std::size_t vertexCount = positions.size() / 3;
  const std::size_t triangleCount = triangles.size() / 3;
  // Trailing indices that do not make up a whole triangle are ignored.
  std::vector<std::uint32_t> tris(triangles.begin(),
                                  triangles.begin() + static_cast<std::ptrdiff_t>(3 * triangleCount));
  for (std::uint32_t index : tris) {
    // Every index is checked before any lookup, because both merging and the segment pass index
    // positions directly.
    if (index >= vertexCount) {
      gameLog("[ERROR] Outline of %s names vertex %u of %zu; the model gets no outline.", nodeName.c_str(), index,
              vertexCount);
      return {};
    }
  }

  const std::size_t distinct = mergeDuplicates(positions, tris);
  gameLog("[INFO] Optimized number of points from %d to %d.", static_cast<int>(vertexCount),
          static_cast<int>(distinct));

  // Pairs are counted after the merge, so triangles exported with split but coincident vertices
  // still share their edges.
  const auto counts = pairCounts(tris);
  std::vector<float> segments;
  for (std::size_t t = 0; t < triangleCount; ++t) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = tris[3 * t + k];
      const std::uint32_t b = tris[3 * t + (k + 1) % 3];
      // A collapsed edge is a point, not a side of the outline.
      if (a == b || counts.at(orderedPair(a, b)) != 1) continue;
      // Only x and y are kept, scaled from centimetres to metres with y negated: a vertex at (150,
      // 200) gives (1.5, -2.0). Each segment follows its triangle's direction.
      segments.insert(segments.end(), {0.01f * positions[3 * a], -0.01f * positions[3 * a + 1],
                                       0.01f * positions[3 * b], -0.01f * positions[3 * b + 1]});
    }
  }
  gameLog("this_edge_count: %d, new_element.edge_count: %d", static_cast<int>(segments.size() / 4),
          static_cast<int>(3 * triangleCount));
  return chainSegments(segments, nodeName);
}

std::shared_ptr<myElement> loadPodToElement(GameData& gd, const std::string& dataPath, const std::string& file,
                                            const std::string& prefix, bool buildOutline) {
  if (!prefix.empty()) {
    gameLog("[MODEL] Loading element %s from pod file %s", prefix.c_str(), file.c_str());
  } else {
    gameLog("[MODEL] Loading pod file %s", file.c_str());
  }
  auto scene = std::make_shared<PodScene>();
  const std::string path = dataPath + file;
  // A failed read is only logged. The scene still goes to the second overload, which yields an
  // element without mesh or outline.
  if (scene->readFromFile(path.c_str()) != 0) gameLog("[MODEL] could not load file.");
  return loadPodToElement(gd, std::move(scene), prefix, buildOutline);
}

std::shared_ptr<myElement> loadPodToElement(GameData& gd, std::shared_ptr<PodScene> scene, const std::string& prefix,
                                            bool buildOutline) {
  auto element = std::make_shared<myElement>();
  // A null scene is replaced by an empty one, so every later access has something to read.
  if (!scene) scene = std::make_shared<PodScene>();
  PodScene& s = *scene;
  // The scene is set to frame 0 before any world matrix is read, so placements use the model's
  // first frame.
  s.setFrame(0.0f);
  // Nodes are walked only up to the smaller of the mesh-node and node counts.
  const std::uint32_t meshNodes = std::min(s.meshNodeCount, s.nodeCount);

  // Outline pass: the collision nodes give the outline and the depth the visible parts
  // are moved back by.
  float depth = 0.0f;
  bool hasCollisionNodes = false;
  for (std::uint32_t i = 0; i < meshNodes; ++i) {
    const PodNode& node = s.nodes[i];
    const bool lee = startsWith(node.name, "lee_");
    if (!lee && !startsWith(node.name, "edge")) continue;
    const SPODMesh* mesh = nodeMesh(s, node);
    const ToolMATRIXf world = s.worldMatrix(node);
    // Depth is the first vertex's z plus the node's world z translation. It is taken for every
    // collision node, even without an outline, and the last node wins.
    depth = (mesh ? firstVertexZ(*mesh) : 0.0f) + world.f[14];
    if (lee) hasCollisionNodes = true;
    if (!buildOutline || !mesh) continue;
    if (mesh->sVertex.eType != PodDataType::Float32) {
      gameLog("Unsupported vertex type while calculating bounding spheres!");
      gameLog("(mesh.sVertex.eType != EPODDataFloat)");
      continue;
    }
    if (mesh->sVertex.n != 3) {
      gameLog("Unsupported vertex type while calculating bounding spheres!");
      gameLog("(mesh.sVertex.n != 3) but is %i", static_cast<int>(mesh->sVertex.n));
      continue;
    }
    // With several collision nodes the last one's outline stands.
    element->edge = buildModelOutline(floatPositions(*mesh), triangleIndices(*mesh), node.name ? node.name : "");
    element->edge_count = static_cast<std::int32_t>(element->edge.size() / 4);
  }

  // The store is emptied here, between the two passes, as every palette model load does.
  clearElements(gd);

  // Visible pass: a later chosen node overwrites an earlier one.
  for (std::uint32_t i = 0; i < meshNodes; ++i) {
    const PodNode& node = s.nodes[i];
    // A prefix, when given, decides alone. Otherwise, once a "lee_" node has been seen, only "le_"
    // nodes are visible parts, and with neither every node is one.
    const bool chosen = !prefix.empty()     ? startsWith(node.name, prefix.c_str())
                        : hasCollisionNodes ? startsWith(node.name, "le_")
                                            : true;
    if (!chosen) continue;
    const ToolMATRIXf world = s.worldMatrix(node);
    element->local_transform = world;
    const SPODMesh* mesh = nodeMesh(s, node);
    element->mesh = mesh ? *mesh : SPODMesh{};
    element->material_id = node.materialIndex;
    element->material = node.materialIndex >= 0 && static_cast<std::uint32_t>(node.materialIndex) < s.materialCount
                            ? s.materials[node.materialIndex]
                            : SPODMaterial{};
    // z is moved back by the collision depth, which puts the visible part at the collision plane's
    // depth.
    element->setTranslation(world.f[12], world.f[13], world.f[14] - depth);
    element->name = node.name ? node.name : "";
    const Box box = mesh ? meshBox(*mesh) : Box{};
    element->setBsCenter(0.5f * (box.lo[0] + box.hi[0]), 0.5f * (box.lo[1] + box.hi[1]),
                         0.5f * (box.lo[2] + box.hi[2]));
    const float dx = box.hi[0] - box.lo[0];
    const float dy = box.hi[1] - box.lo[1];
    const float dz = box.hi[2] - box.lo[2];
    // The radius is half the box's diagonal. A 200 × 100 × 0 box gives about 111.8, centred at its
    // middle.
    element->bs_radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
    element->width = dx;
    element->height = dy;
    element->tri_count = mesh ? static_cast<std::int32_t>(mesh->nNumFaces) : 0;
  }

  element->vbo_index = 0;
  element->ibo_index = 0;
  element->dynamic = false;
  element->exploded = false;
  element->removed = false;
  element->to_remove = false;
  element->remove_timer = 0.0f;
  // The element keeps the scene, because its mesh and material records point into the scene's
  // data.
  element->model = std::move(scene);
  return element;
}
