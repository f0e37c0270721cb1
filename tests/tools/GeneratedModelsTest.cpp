// The level-object models that the resource generator writes, checked for what the
// game's code relies on in them.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "render/MaterialFlags.h"
#include "scene/PodScene.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(RV_RESOURCES_DIR) + "/myResources/";
const std::string kConstant = kData + "Constant/";

// Every level-object file the editor palette and the element catalogue name, with both
// names of the animal and both stool files.
const std::vector<std::string> kPropFiles = {"le_box_02.pod",
                                             "le_box_01.pod",
                                             "le_box_03.pod",
                                             "le_box_04.pod",
                                             "le_plank_01.pod",
                                             "le_plank_02.pod",
                                             "le_ramp_01.pod",
                                             "le_ramp_04.pod",
                                             "le_triangle_01.pod",
                                             "le_corner_01.pod",
                                             "le_ramp_03.pod",
                                             "le_backwall_01.pod",
                                             "le_box_11.pod",
                                             "le_plank_10.pod",
                                             "le_plank_11.pod",
                                             "le_box_10.pod",
                                             "le_box_12.pod",
                                             "le_box_13.pod",
                                             "le_ramp_10.pod",
                                             "le_ramp_11.pod",
                                             "le_ramp_12.pod",
                                             "le_ramp_13.pod",
                                             "le_ramp_02.pod",
                                             "le_triangle_10.pod",
                                             "le_corner_10.pod",
                                             "le_tavern_n.pod",
                                             "le_barrel_01.pod",
                                             "le_bomb_01.pod",
                                             "le_bomb_01_low.pod",
                                             "le_pumpkin_01.pod",
                                             "le_pumpkin_01_lowpoly.pod",
                                             "le_bombkin_01.pod",
                                             "le_bombkin_01_lowpoly.pod",
                                             "le_tarvik_01.pod",
                                             "le_tarvik_01_lowpoly.pod",
                                             "le_sheep_01.pod",
                                             "le_sheep_01_lowpoly.pod",
                                             "le_moose.pod",
                                             "le_checkpoint_animated_01.pod",
                                             "le_checkpoint_animated_02.pod",
                                             "le_coin_gold_lowpoly.pod",
                                             "le_jetpack_01.pod",
                                             "le_sign.pod",
                                             "le_pillar_01.pod",
                                             "le_backwall_10.pod",
                                             "le_stool_01_n.pod",
                                             "le_stool_01_lowpoly_n.pod",
                                             "le_goldenpellino.pod",
                                             "le_giantpumpkin_01.pod",
                                             "le_tube_01_n.pod"};
// Models without a collision node: the start and finish markers and the debris pieces.
const std::vector<std::string> kPlainFiles = {"le_start.pod",
                                              "le_finish_02.pod",
                                              "le_pumpkin_piece_01.pod",
                                              "le_pumpkin_piece_02.pod",
                                              "le_pumpkin_piece_03.pod",
                                              "le_ice_piece_01.pod",
                                              "le_ice_piece_02.pod",
                                              "le_ice_piece_03.pod"};

// Returns false for a null name instead of reading it, and compares only the prefix's length, so
// "le_" and "lee_" never both match one name: the third characters differ.
bool startsWith(const char* name, const char* prefix) {
  return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// Only x and y are kept, so a collision mesh is read as flat; equality is exact, so outlineLoop
// merges only vertices whose coordinates compare equal, not ones that are merely close.
struct Point {
  float x, y;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// Takes the first three floats at each vertex's stride, copied with memcpy so the bytes need no
// float alignment; an absent vertex block gives an empty result. It relies on the Float32,
// three-component layout the first test checks.
std::vector<float> positions(const SPODMesh& mesh) {
  std::vector<float> out;
  const std::uint8_t* p = mesh.dataOf(mesh.sVertex);
  for (std::uint32_t v = 0; v < mesh.nNumVertex && p; ++v) {
    float xyz[3];
    std::memcpy(xyz, p + v * mesh.sVertex.nStride, sizeof xyz);
    out.insert(out.end(), xyz, xyz + 3);
  }
  return out;
}

// Reads one 16-bit index per entry, two bytes apart, matching the UInt16 face type the first test
// requires; the result is flat, three entries per triangle.
std::vector<std::uint32_t> faces(const SPODMesh& mesh) {
  std::vector<std::uint32_t> out(mesh.indexCount());
  for (std::size_t i = 0; i < out.size(); ++i)
    readVertexIndex(&out[i], mesh.dataOf(mesh.sFaces) + 2 * i, PodDataType::UInt16);
  return out;
}

// The outline of a collision mesh as the game derives it: duplicate positions merged,
// the edges that no other triangle shares, chained end to start. Empty when those edges
// do not form one closed loop.
std::vector<Point> outlineLoop(const SPODMesh& mesh) {
  const std::vector<float> xyz = positions(mesh);
  std::vector<Point> points;
  std::vector<std::uint32_t> merged;
  // Each vertex maps to the first earlier point equal to it, so for vertices (0,0), (1,0), (0,0)
  // points holds two entries and merged is {0, 1, 0}. The search is linear, so the pass is
  // quadratic in the vertex count.
  for (std::size_t v = 0; v < xyz.size() / 3; ++v) {
    const Point p{xyz[3 * v], xyz[3 * v + 1]};
    auto it = std::find(points.begin(), points.end(), p);
    merged.push_back(static_cast<std::uint32_t>(it - points.begin()));
    if (it == points.end()) points.push_back(p);
  }
  std::vector<std::uint32_t> tri = faces(mesh);
  // Triangles are renumbered onto merged points, so two triangles that touch through duplicated
  // vertices (split for UVs or normals) still share an edge.
  for (std::uint32_t& i : tri) i = merged[i];
  // Each edge is counted under its unordered key, so an edge met once in each direction by two
  // neighbouring triangles counts 2; a count of 1 marks a boundary edge.
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> shared;
  for (std::size_t t = 0; t + 2 < tri.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = tri[t + e], b = tri[t + (e + 1) % 3];
      ++shared[{std::min(a, b), std::max(a, b)}];
    }
  std::map<std::uint32_t, std::uint32_t> next;  // boundary edge from -> to
  // The second pass keeps each boundary edge in its triangle's own direction, so the loop follows
  // the triangles' winding and its signed area shows which way they face.
  for (std::size_t t = 0; t + 2 < tri.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = tri[t + e], b = tri[t + (e + 1) % 3];
      if (shared[{std::min(a, b), std::max(a, b)}] != 1) continue;
      if (!next.emplace(a, b).second) return {};  // two boundary edges leave one corner
    }
  // A mesh with no boundary edges, such as a closed surface or one with no triangles, has no
  // outline.
  if (next.empty()) return {};
  std::vector<Point> loop;
  // The walk starts at the smallest point index that has a boundary edge leaving it.
  std::uint32_t at = next.begin()->first;
  do {
    loop.push_back(points[at]);
    auto it = next.find(at);
    // A missing outgoing edge means the chain is open; the length bound stops the walk when it
    // enters a cycle that never returns to the start, which can happen because a corner may have
    // two boundary edges arriving.
    if (it == next.end() || loop.size() > next.size()) return {};
    at = it->second;
  } while (at != next.begin()->first);
  // A shorter walk leaves boundary edges unvisited, as with a hole or a second separate piece.
  if (loop.size() != next.size()) return {};  // more than one loop
  return loop;
}

// Shoelace formula, positive when the loop runs counter-clockwise in the x-y plane: the square
// (0,0), (1,0), (1,1), (0,1) sums 0+1+1+0 = 2 and gives 1.
double signedArea(const std::vector<Point>& loop) {
  double a = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Point &p = loop[i], &q = loop[(i + 1) % loop.size()];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return a / 2;
}

// Twice the signed area of triangle abc: positive when c lies left of the line from a to b, zero
// when the three are collinear.
double orient(const Point& a, const Point& b, const Point& c) {
  return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// A proper crossing needs each segment's ends strictly on opposite sides of the other; failing
// that, the segments meet only if an end lies exactly on the other segment, tested by exact zero
// orientation inside its bounding box.
bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto onSegment = [](const Point& p, const Point& q, const Point& r) {
    return orient(p, q, r) == 0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) &&
           std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
  };
  return onSegment(c, d, a) || onSegment(c, d, b) || onSegment(a, b, c) || onSegment(a, b, d);
}

// Compares every pair of edges, edge i running from loop[i] to the next corner; with three corners
// every pair is adjacent, so a triangle always counts as simple.
bool isSimple(const std::vector<Point>& loop) {
  const std::size_t n = loop.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a corner
      if (segmentsMeet(loop[i], loop[(i + 1) % n], loop[j], loop[(j + 1) % n])) return false;
    }
  return true;
}

class GeneratedModel : public ::testing::Test {
 protected:
  // Uses EXPECT, not ASSERT, so a failed read is recorded and the caller still gets the scene to
  // inspect.
  static PodScene& load(PodScene& scene, const std::string& file) {
    EXPECT_EQ(scene.readFromFile((kConstant + file).c_str()), 0u) << file;
    return scene;
  }
  // Returns the first node of any kind with exactly this name, skipping unnamed nodes; null when
  // there is none.
  static const PodNode* node(const PodScene& scene, const char* name) {
    for (std::uint32_t i = 0; i < scene.nodeCount; ++i)
      if (scene.nodes[i].name && std::strcmp(scene.nodes[i].name, name) == 0) return &scene.nodes[i];
    return nullptr;
  }
  // The node the game takes an element's mesh and bounding sphere from: the last "le_".
  static const PodNode* mainNode(const PodScene& scene) {
    // Only the first meshNodeCount nodes are scanned, and each later match replaces the earlier
    // one.
    const PodNode* found = nullptr;
    for (std::uint32_t i = 0; i < scene.meshNodeCount; ++i)
      if (startsWith(scene.nodes[i].name, "le_")) found = &scene.nodes[i];
    return found;
  }
  // The node's objectIndex selects its mesh in the scene's mesh table.
  static const SPODMesh& meshOf(const PodScene& scene, const PodNode& n) { return scene.meshes[n.objectIndex]; }
  // Radius of the sphere around a mesh's box, as the game computes bounding spheres.
  static float boundingRadius(const SPODMesh& mesh) {
    // The box is axis-aligned over x, y and z, and the radius is half its diagonal: a 2 by 2 by 1
    // box has diagonal 3 and radius 1.5. It reads p[0], so the mesh needs at least one vertex.
    const std::vector<float> p = positions(mesh);
    float lo[3] = {p[0], p[1], p[2]}, hi[3] = {p[0], p[1], p[2]};
    for (std::size_t i = 0; i < p.size(); ++i) {
      lo[i % 3] = std::min(lo[i % 3], p[i]);
      hi[i % 3] = std::max(hi[i % 3], p[i]);
    }
    return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     (hi[2] - lo[2]) * (hi[2] - lo[2])) /
           2;
  }
  // Loads the file again and takes the first "lee_" mesh node; empty when there is none or its
  // boundary is not one closed loop.
  static std::vector<Point> outlineOf(const std::string& file) {
    PodScene scene;
    load(scene, file);
    for (std::uint32_t i = 0; i < scene.meshNodeCount; ++i)
      if (startsWith(scene.nodes[i].name, "lee_")) return outlineLoop(meshOf(scene, scene.nodes[i]));
    return {};
  }
};

TEST_F(GeneratedModel, EveryNamedModelLoadsWithItsPartsAndTextures) {
  std::vector<std::string> all = kPropFiles;
  all.insert(all.end(), kPlainFiles.begin(), kPlainFiles.end());
  // Exactly these files, so that every generated model meets the checks below.
  std::vector<std::string> generated;
  // The Constant folder must hold exactly the listed files, so a file the generator adds or stops
  // writing fails here.
  for (const auto& e : fs::directory_iterator(kConstant)) generated.push_back(e.path().filename().string());
  std::vector<std::string> expected = all;
  std::sort(generated.begin(), generated.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(generated, expected);
  for (const std::string& file : all) {
    SCOPED_TRACE(file);
    PodScene scene;
    load(scene, file);
    // An ASSERT ends the whole test, so files after one without a main node go unchecked.
    ASSERT_NE(mainNode(scene), nullptr);
    for (std::uint32_t i = 0; i < scene.nodeCount; ++i) {
      const PodNode& n = scene.nodes[i];
      EXPECT_TRUE(startsWith(n.name, "le_") || startsWith(n.name, "lee_")) << n.name;
      const SPODMesh& m = meshOf(scene, n);
      // Positions are floats at the start of each vertex, indices 16-bit: the outline,
      // pick and shadow code read them so.
      EXPECT_EQ(m.sVertex.eType, PodDataType::Float32);
      EXPECT_EQ(m.sVertex.n, 3u);
      EXPECT_EQ(m.sFaces.eType, PodDataType::UInt16);
      // Collision nodes stop here: material, texture, volume and UV checks apply only to visible
      // "le_" nodes.
      if (!startsWith(n.name, "le_")) continue;
      ASSERT_GE(n.materialIndex, 0) << n.name;
      const PodMaterial& mat = scene.materials[n.materialIndex];
      ASSERT_GE(mat.textureIndex, 0);
      // Texture names are paths relative to the resources folder.
      EXPECT_TRUE(fs::exists(kData + scene.textures[mat.textureIndex].name)) << scene.textures[mat.textureIndex].name;
      // Closed and wound counter-clockwise from outside, as the shadow volumes expect:
      // the signed volume enclosed is positive.
      const std::vector<float> p = positions(m);
      const std::vector<std::uint32_t> tri = faces(m);
      // Each triangle adds the signed volume of the tetrahedron it forms with the origin, its
      // determinant over 6; over a closed mesh the sum is the enclosed volume wherever the origin
      // lies, and it turns negative if the faces are wound inward.
      double volume = 0;
      for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
        const float *a = &p[3 * tri[t]], *b = &p[3 * tri[t + 1]], *c = &p[3 * tri[t + 2]];
        volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                   double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                   double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                  6;
      }
      EXPECT_GT(volume, 0.0) << n.name;
      // Textures end up in atlases, which cannot repeat.
      ASSERT_EQ(m.nNumUVW, 1u);
      const std::uint8_t* uv = m.dataOf(m.psUVW[0]);
      // The first vertex with a coordinate outside [0, 1] ends the test.
      for (std::uint32_t v = 0; v < m.nNumVertex; ++v) {
        float t[2];
        std::memcpy(t, uv + v * m.psUVW[0].nStride, sizeof t);
        ASSERT_TRUE(t[0] >= 0 && t[0] <= 1 && t[1] >= 0 && t[1] <= 1) << n.name << " vertex " << v;
      }
    }
  }
}

TEST_F(GeneratedModel, CollisionOutlinesAreClosedSimpleLoops) {
  for (const std::string& file : kPropFiles) {
    SCOPED_TRACE(file);
    PodScene scene;
    load(scene, file);
    int collisionNodes = 0;
    // Only mesh nodes are searched for collision nodes here, unlike the plain-file check below,
    // which looks at every node.
    for (std::uint32_t i = 0; i < scene.meshNodeCount; ++i) {
      if (!startsWith(scene.nodes[i].name, "lee_")) continue;
      ++collisionNodes;
      const SPODMesh& mesh = meshOf(scene, scene.nodes[i]);
      const std::vector<float> p = positions(mesh);
      // Flat at z = 0, where the bike rides, so the element keeps its model depth.
      for (std::size_t k = 2; k < p.size(); k += 3) EXPECT_EQ(p[k], 0.0f);
      const std::vector<Point> loop = outlineLoop(mesh);
      // outlineLoop returns an empty loop on every failure, so fewer than three corners means it
      // found no single loop.
      ASSERT_GE(loop.size(), 3u) << "the boundary is not one closed loop";
      EXPECT_TRUE(isSimple(loop));
      // The loop follows the triangles' winding, so positive area means they are wound
      // counter-clockwise seen from +z.
      EXPECT_GT(signedArea(loop), 0.0);
      // The physics welds corners closer than a quarter of a unit.
      for (std::size_t k = 0; k < loop.size(); ++k) {
        const Point &a = loop[k], &b = loop[(k + 1) % loop.size()];
        // Each edge must be at least 1 unit, four times the weld distance, so no two corners get
        // welded.
        EXPECT_GE(std::hypot(b.x - a.x, b.y - a.y), 1.0f) << "corner " << k;
      }
    }
    // Each prop has exactly one collision node; none, or a second, fails.
    EXPECT_EQ(collisionNodes, 1);
  }
  for (const std::string& file : kPlainFiles) {
    PodScene scene;
    load(scene, file);
    // Every node is checked, not only mesh nodes.
    for (std::uint32_t i = 0; i < scene.nodeCount; ++i) EXPECT_FALSE(startsWith(scene.nodes[i].name, "lee_")) << file;
  }
}

TEST_F(GeneratedModel, CheckpointBarriersLiftOverSixteenFrames) {
  for (const char* file : {"le_checkpoint_animated_01.pod", "le_checkpoint_animated_02.pod"}) {
    SCOPED_TRACE(file);
    PodScene scene;
    load(scene, file);
    // At least 16 frames, so frames 0 through 14 all exist.
    EXPECT_GE(scene.frameCount, 16u);
    EXPECT_NE(node(scene, "le_checkpoint_active_light_01"), nullptr);
    EXPECT_NE(node(scene, "le_checkpoint_active_light_02"), nullptr);
    const PodNode* handle = node(scene, "le_checkpoint_active_handle_01");
    ASSERT_NE(handle, nullptr);
    // The far end of the barrier, in the model, at rest and at the last frame the
    // game shows (14).
    const std::vector<float> p = positions(meshOf(scene, *handle));
    // The vertex with the largest model x counts as the barrier's far end; on a tie the first such
    // vertex is kept.
    std::size_t far = 0;
    for (std::size_t v = 0; v < p.size() / 3; ++v)
      if (p[3 * v] > p[3 * far]) far = v;
    // setFrame changes the scene, so each call poses it before reading; f[1], f[5], f[9] and f[13]
    // take the world y of the point, with the translation in f[12..14].
    auto tipHeight = [&](float frame) {
      scene.setFrame(frame);
      const ToolMATRIXf w = scene.worldMatrix(*handle);
      return p[3 * far] * w.f[1] + p[3 * far + 1] * w.f[5] + p[3 * far + 2] * w.f[9] + w.f[13];
    };
    // The far end must rise more than 80 units between rest and frame 14.
    EXPECT_GT(tipHeight(14) - tipHeight(0), 80.0f);
  }
}

TEST_F(GeneratedModel, RoundPropsRollOnTheirBoundingSpheres) {
  // The bomb rolls as a circle of half its bounding radius, the giant pumpkin of that
  // radius over 1.75: both should match the outline the model is drawn with.
  struct Round {
    const char* file;
    float divisor;
  } const cases[] = {{"le_bomb_01.pod", 2.0f}, {"le_bomb_01_low.pod", 2.0f}, {"le_giantpumpkin_01.pod", 1.75f}};
  for (const Round& c : cases) {
    SCOPED_TRACE(c.file);
    PodScene scene;
    load(scene, c.file);
    // A bounding radius of 2 gives the bomb a rolling radius of 1 and the giant pumpkin about
    // 1.14.
    const float rolling = boundingRadius(meshOf(scene, *mainNode(scene))) / c.divisor;
    const std::vector<Point> loop = outlineOf(c.file);
    ASSERT_FALSE(loop.empty());
    double drawn = 0;
    // The drawn radius is the corners' mean distance from the origin, so the outline is taken as
    // centred there.
    for (const Point& q : loop) drawn += std::hypot(q.x, q.y) / loop.size();
    // Tolerance is 6 percent of the drawn radius.
    EXPECT_NEAR(rolling, drawn, 0.06 * drawn);
  }
}

TEST_F(GeneratedModel, SizesSuitTheBike) {
  auto extent = [](const std::vector<Point>& loop, float& w, float& h) {
    // An empty outline leaves w and h at -2e9, which fails every check below.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const Point& q : loop) {
      lo[0] = std::min(lo[0], q.x), hi[0] = std::max(hi[0], q.x);
      lo[1] = std::min(lo[1], q.y), hi[1] = std::max(hi[1], q.y);
    }
    w = hi[0] - lo[0];
    h = hi[1] - lo[1];
  };
  float w, h;
  extent(outlineOf("le_box_01.pod"), w, h);  // a small box is about a metre
  // 100 units is a metre, the same scale as the 112 texels a metre used below.
  EXPECT_NEAR(w, 100, 15);
  EXPECT_NEAR(h, 100, 15);
  extent(outlineOf("le_plank_10.pod"), w, h);  // a long plank, several metres
  EXPECT_GE(w, 300);
  EXPECT_LE(h, 30);
  extent(outlineOf("le_ramp_10.pod"), w, h);  // the 22.5 degree ramp, long enough to ride
  EXPECT_GE(w, 300);
  // The slope is read from the outline's box: w = 400 with h = 165.7 gives atan2 of 0.414, which
  // is 22.5 degrees.
  EXPECT_NEAR(std::atan2(h, w) * 180 / 3.14159265, 22.5, 0.5);
}

TEST_F(GeneratedModel, NodesTheGameLooksUpByName) {
  struct Named {
    const char* file;
    std::vector<const char*> nodes;
  } const cases[] = {
      {"le_jetpack_01.pod", {"le_jetpack_01-submesh1", "le_jetpack_01"}},
      {"le_sign.pod", {"le_sign_wood_01", "le_sign_board_01"}},
      {"le_coin_gold_lowpoly.pod", {"le_gold_coin_01"}},
      {"le_start.pod", {"le_start_01"}},
      {"le_tavern_n.pod", {"le_Tavern-Hat", "le_Tavern-Counter", "le_Tavern-Mug", "le_Tavern-Stool-05"}},
      {"le_goldenpellino.pod", {"le_goldenpellino_Glow"}},
  };
  for (const Named& c : cases) {
    PodScene scene;
    load(scene, c.file);
    // Every node of the file is searched, mesh or not.
    for (const char* name : c.nodes) EXPECT_NE(node(scene, name), nullptr) << c.file << ": " << name;
  }
}

// Flames, lamps, sparks and halos shine by themselves: their material says so, and the
// body they belong to does not (it is shaded and casts the shadow).
TEST_F(GeneratedModel, GlowingPartsHaveUnlitMaterials) {
  struct Glow {
    const char* file;
    const char* glowing;
    const char* body;
  } const cases[] = {
      {"le_jetpack_01.pod", "le_jetpack_01-submesh1", "le_jetpack_01"},
      {"le_bomb_01.pod", "le_bomb_01-spark", "le_bomb_01"},
      {"le_bombkin_01.pod", "le_bombkin_01-spark", "le_bombkin_01"},
      {"le_checkpoint_animated_01.pod", "le_checkpoint_active_light_01", "le_checkpoint_frame_01"},
      {"le_checkpoint_animated_02.pod", "le_checkpoint_active_light_02", "le_checkpoint_frame_01"},
      {"le_goldenpellino.pod", "le_goldenpellino_Glow", "le_goldenpellino_01"},
  };
  for (const Glow& c : cases) {
    PodScene scene;
    load(scene, c.file);
    auto flags = [&](const char* name) -> std::uint32_t {
      const PodNode* n = node(scene, name);
      // The all-ones value stands for a missing node or material, matching neither expected value,
      // so either check then fails.
      if (!n || n->materialIndex < 0) return 0xFFFFFFFFu;
      return scene.materials[n->materialIndex].flags;
    };
    // The glowing part's flags must be exactly kUnlit, with no other flag set.
    EXPECT_EQ(flags(c.glowing), rv::material::kUnlit) << c.file << ": " << c.glowing;
    EXPECT_EQ(flags(c.body), 0u) << c.file << ": " << c.body;
    // The body must also be the node mainNode picks, the last "le_" mesh node, since that node
    // supplies the element's mesh and bounding sphere.
    EXPECT_EQ(mainNode(scene), node(scene, c.body)) << c.file;
  }
}

// Curved props and the tavern take their textures at one size in the world (112 texels a
// metre) rather than one picture stretched over each part: nearly all of their surface
// shows the texture within a factor of two of that density. The tavern's painted front is
// a picture and is left out.
TEST_F(GeneratedModel, CurvedPropsAreTexturedAtTheSizeOfTheWorld) {
  struct Textured {
    const char* file;
    const char* node;
    bool skipsFront;  // triangles in the sheet's top-left quarter (the tavern front) do not count
  } const cases[] = {
      {"le_barrel_01.pod", "le_barrel_01", false},
      {"le_tube_01_n.pod", "le_tube_01", false},
      {"le_pillar_01.pod", "le_pillar_01", false},
      {"le_tavern_n.pod", "le_Tavern-House", true},
  };
  // UVs are scaled to a 256-pixel sheet; the target is squared because areas are compared: 1.12
  // texels a unit along each axis is 1.2544 texels per square unit.
  constexpr double kSheetPixels = 256, kTarget = (112.0 / 100.0) * (112.0 / 100.0);
  for (const Textured& c : cases) {
    PodScene scene;
    load(scene, c.file);
    const PodNode* n = node(scene, c.node);
    ASSERT_NE(n, nullptr) << c.file;
    const SPODMesh& mesh = meshOf(scene, *n);
    const std::vector<float> p = positions(mesh);
    const std::vector<std::uint32_t> f = faces(mesh);
    // Only the first UV set is measured.
    const std::uint8_t* uvBase = mesh.dataOf(mesh.psUVW[0]);
    ASSERT_NE(uvBase, nullptr) << c.file;
    auto uvOf = [&](std::uint32_t v, double* out) {
      float uv[2];
      std::memcpy(uv, uvBase + v * mesh.psUVW[0].nStride, sizeof uv);
      out[0] = uv[0] * kSheetPixels, out[1] = uv[1] * kSheetPixels;
    };
    double total = 0, inBand = 0;
    for (std::size_t t = 0; t + 2 < f.size(); t += 3) {
      double a[3][3], uv[3][2];
      for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) a[k][i] = p[3 * f[t + k] + i];
        uvOf(f[t + k], uv[k]);
      }
      // Only the triangle's first corner is tested against the front quarter.
      if (c.skipsFront && uv[0][0] < kSheetPixels / 2 && uv[0][1] < kSheetPixels / 2) continue;
      const double e1[3] = {a[1][0] - a[0][0], a[1][1] - a[0][1], a[1][2] - a[0][2]};
      const double e2[3] = {a[2][0] - a[0][0], a[2][1] - a[0][1], a[2][2] - a[0][2]};
      const double cx = e1[1] * e2[2] - e1[2] * e2[1], cy = e1[2] * e2[0] - e1[0] * e2[2],
                   cz = e1[0] * e2[1] - e1[1] * e2[0];
      // World area is half the length of the cross product of two edges.
      const double area = std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
      // Texel area is half the 2D cross product of the UV edges, taken unsigned so mirrored UVs
      // count too.
      const double texels =
          std::abs((uv[1][0] - uv[0][0]) * (uv[2][1] - uv[0][1]) - (uv[2][0] - uv[0][0]) * (uv[1][1] - uv[0][1])) / 2;
      // Degenerate triangles count toward neither sum.
      if (area < 1e-6) continue;
      total += area;
      // A triangle of 100 square units covering 125.44 texels has ratio 1; the band keeps ratios
      // strictly between 0.5 and 2.
      const double ratio = texels / area / kTarget;
      if (ratio > 0.5 && ratio < 2.0) inBand += area;
    }
    ASSERT_GT(total, 0) << c.file;
    // Measured by area, so small triangles far off the density weigh little.
    EXPECT_GT(inBand / total, 0.85) << c.file << ": " << inBand / total << " of the surface at the world's size";
  }
}

// The collision outlines are what the physics and the built-in levels were laid out
// against: whatever the visible models become, every "lee_" node keeps its exact
// corners and triangles, as recorded in "level_object_outlines.txt".
TEST_F(GeneratedModel, CollisionOutlinesStayAsTheLevelsWereBuiltOn) {
  std::map<std::string, std::string> recorded;
  std::ifstream in(std::string(RV_TEST_DATA) + "/level_object_outlines.txt");
  ASSERT_TRUE(in) << "the recorded outlines are missing";
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') recorded[line.substr(0, line.find(' '))] = line;
  auto describe = [](const std::string& file, const PodScene& scene, const PodNode& n) {
    const SPODMesh& mesh = scene.meshes[n.objectIndex];
    // The text reads "file node points x y z ... triangles i j k ...", and %.9g prints each float
    // with enough digits to tell any two apart, so any moved corner changes it.
    std::string out = file + " " + n.name + " points";
    char number[32];
    const std::vector<float> p = positions(mesh);
    for (float f : p) {
      std::snprintf(number, sizeof number, " %.9g", double(f));
      out += number;
    }
    out += " triangles";
    for (std::uint32_t i : faces(mesh)) {
      out += " ";
      out += std::to_string(i);
    }
    return out;
  };
  std::size_t seen = 0;
  for (const std::string& file : kPropFiles) {
    PodScene scene;
    load(scene, file);
    for (std::uint32_t i = 0; i < scene.meshNodeCount; ++i) {
      if (!startsWith(scene.nodes[i].name, "lee_")) continue;
      ++seen;
      // A file missing from the record gets an empty entry through operator[], so the comparison
      // fails; the key is the file alone, so every collision node of one file is compared against
      // the same line.
      EXPECT_EQ(describe(file, scene, scene.nodes[i]), recorded[file]);
    }
  }
  // Catches recorded lines that no prop's collision node matched.
  EXPECT_EQ(seen, recorded.size());
}

TEST(GeneratedTree, AFreshRunWritesTheSameBytes) {
  TempFolder temp("assetgen");
  const fs::path fresh = temp.path();
  // The generator writes a complete tree into the temporary folder; paths are quoted so spaces
  // survive, and its standard output is discarded.
  const std::string command = std::string("\"") + RV_ASSETGEN + "\" \"" + fresh.string() + "\" > /dev/null";
  // A nonzero exit status ends the test before any comparison.
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto slurp = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // Lists every entry, directories included, as a path relative to the root, sorted so the two
  // trees compare in order; the prefix test drops everything under myResources/Levels.
  auto files = [](const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      // The built-in levels are the level generator's, not this generator's.
      const std::string name = fs::relative(e.path(), root).string();
      if (name.rfind("myResources/Levels", 0) != 0) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const fs::path built = RV_RESOURCES_DIR;
  const std::vector<std::string> names = files(fresh);
  EXPECT_EQ(names, files(built));
  for (const std::string& name : names) {
    // Directories are in the name lists but only regular files are compared byte for byte.
    if (fs::is_regular_file(fresh / name)) {
      EXPECT_EQ(slurp(fresh / name), slurp(built / name)) << name;
    }
  }
  // The twin names of one model are one model.
  EXPECT_EQ(slurp(fresh / "myResources/Constant/le_tarvik_01.pod"),
            slurp(fresh / "myResources/Constant/le_sheep_01.pod"));
}

}  // namespace
