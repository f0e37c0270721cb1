// The models at the top of the generated resource folder: every file the game loads
// there with every node it looks up and every texture it names; the bikes and riders
// against the bodies the physics gives them; closed shadow casters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "render/MaterialFlags.h"
#include "render/ResourceNames.h"
#include "render/ResourceTables.h"
#include "render/WorldPass.h"
#include "scene/PodScene.h"

namespace {

namespace fs = std::filesystem;

const std::string kRootData = std::string(RV_RESOURCES_DIR) + "/myResources/";

const std::vector<std::string> kDriverNodes = {
    "driver_body",        "driver_head_01",      "driver_arm_right_s1", "driver_arm_right_s2", "driver_arm_left_s1",
    "driver_arm_left_s2", "driver_leg_right_s1", "driver_leg_right_s2", "driver_leg_left_s1",  "driver_leg_left_s2"};
const std::vector<std::string> kBikeNodes = {"bike_body", "bike_front_wheel", "bike_back_wheel"};
const std::vector<std::string> kBikeFiles = {"bike_american.pod", "bike_red.pod",   "bike_yellow.pod",
                                             "bike_white.pod",    "bike_black.pod", "bike_cool.pod"};
const std::vector<std::string> kDriverFiles = {"driver_youngtolvar.pod", "driver_tolvar.pod",   "driver_zadodiz.pod",
                                               "driver_santa.pod",       "driver_vazivadu.pod", "driver_mrcool.pod"};
const std::vector<std::string> kThemes = {"greenhills", "coldmountains", "desert", "bluenight", "hardrocks", "moon"};
// Texts the background code finds the theme nodes by (substrings of node names).
const std::vector<std::string> kTileLayers = {"ForegroundTile-1st", "TrackTile", "BackgroundTile-1st",
                                              "BackgroundTile-2nd", "BackgroundTile-3rd"};
const std::vector<std::string> kTileGroups = {"G1", "G2", "G3", "G4", "G5"};
struct Loaded {
  PodScene scene;
  explicit Loaded(const std::string& file) { EXPECT_EQ(scene.readFromFile((kRootData + file).c_str()), 0u) << file; }
  const PodNode* node(const std::string& name) const {
    for (std::uint32_t i = 0; i < scene.meshNodeCount; ++i)
      if (scene.nodes[i].name && name == scene.nodes[i].name) return &scene.nodes[i];
    return nullptr;
  }
  bool hasNodeContaining(const std::string& text) const {
    for (std::uint32_t i = 0; i < scene.meshNodeCount; ++i)
      if (scene.nodes[i].name && std::strstr(scene.nodes[i].name, text.c_str())) return true;
    return false;
  }
  const SPODMesh& mesh(const PodNode& n) const { return scene.meshes[n.objectIndex]; }
};

struct P3 {
  float x, y, z;
};

std::vector<P3> rootPositions(const SPODMesh& m) {
  std::vector<P3> out(m.nNumVertex);
  const std::uint8_t* p = m.dataOf(m.sVertex);
  for (std::uint32_t v = 0; v < m.nNumVertex; ++v) std::memcpy(&out[v], p + v * m.sVertex.nStride, 12);
  return out;
}

std::vector<std::uint32_t> rootFaces(const SPODMesh& m) {
  std::vector<std::uint32_t> out(m.indexCount());
  for (std::size_t i = 0; i < out.size(); ++i)
    readVertexIndex(&out[i], m.dataOf(m.sFaces) + 2 * i, PodDataType::UInt16);
  return out;
}

// Where the line through `origin` along axis `axis` (0 x, 1 y) enters and leaves the
// mesh: the smallest and largest crossing with any triangle.
bool lineExtent(const SPODMesh& m, P3 origin, int axis, float& lo, float& hi) {
  const std::vector<P3> p = rootPositions(m);
  const std::vector<std::uint32_t> f = rootFaces(m);
  lo = 1e30f, hi = -1e30f;
  // Project the triangles onto the plane across the line; a crossing is where the line's
  // foot lies inside a projected triangle.
  auto across = [axis](const P3& q) { return axis == 0 ? std::pair{q.y, q.z} : std::pair{q.x, q.z}; };
  auto along = [axis](const P3& q) { return axis == 0 ? q.x : q.y; };
  // Just off the axis: exactly on it the line would only graze the poles of round ends.
  const auto o0 = across(origin);
  const std::pair<float, float> o = {o0.first + 0.01f, o0.second + 0.01f};
  for (std::size_t t = 0; t + 2 < f.size(); t += 3) {
    const P3 &a = p[f[t]], &b = p[f[t + 1]], &c = p[f[t + 2]];
    const auto A = across(a), B = across(b), C = across(c);
    const double d = (double(B.first) - A.first) * (double(C.second) - A.second) -
                     (double(C.first) - A.first) * (double(B.second) - A.second);
    if (std::abs(d) < 1e-12) continue;
    const double w1 = ((double(o.first) - A.first) * (double(C.second) - A.second) -
                       (double(C.first) - A.first) * (double(o.second) - A.second)) /
                      d;
    const double w2 = ((double(B.first) - A.first) * (double(o.second) - A.second) -
                       (double(o.first) - A.first) * (double(B.second) - A.second)) /
                      d;
    if (w1 < 0 || w2 < 0 || w1 + w2 > 1) continue;
    const float s = static_cast<float>(along(a) + w1 * (along(b) - along(a)) + w2 * (along(c) - along(a)));
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  return lo <= hi;
}

// A point of the side view covered by the mesh's projection.
bool covers(const SPODMesh& m, float x, float y) {
  const std::vector<P3> p = rootPositions(m);
  const std::vector<std::uint32_t> f = rootFaces(m);
  for (std::size_t t = 0; t + 2 < f.size(); t += 3) {
    const P3 &a = p[f[t]], &b = p[f[t + 1]], &c = p[f[t + 2]];
    const double d1 = (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
    const double d2 = (double(c.x) - b.x) * (y - b.y) - (double(c.y) - b.y) * (x - b.x);
    const double d3 = (double(a.x) - c.x) * (y - c.y) - (double(a.y) - c.y) * (x - c.x);
    if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
  }
  return false;
}

// Every edge is met by another triangle running it the other way, comparing positions
// to a hundred-thousandth of a unit as the shadow volumes join edges.
bool closed(const SPODMesh& m, std::string& why) {
  const std::vector<P3> p = rootPositions(m);
  const std::vector<std::uint32_t> f = rootFaces(m);
  using Key = std::tuple<long, long, long>;
  auto key = [&](std::uint32_t i) {
    return Key{std::lround(p[i].x * 1e4), std::lround(p[i].y * 1e4), std::lround(p[i].z * 1e4)};
  };
  std::map<std::pair<Key, Key>, int> edges;
  for (std::size_t t = 0; t + 2 < f.size(); t += 3)
    for (int e = 0; e < 3; ++e) ++edges[{key(f[t + e]), key(f[t + (e + 1) % 3])}];
  for (const auto& [edge, count] : edges)
    if (!edges.count({edge.second, edge.first})) {
      why = "open edge at (" + std::to_string(std::get<0>(edge.first) / 1e4) + ", " +
            std::to_string(std::get<1>(edge.first) / 1e4) + ", " + std::to_string(std::get<2>(edge.first) / 1e4) + ")";
      return false;
    }
  return true;
}

std::vector<std::string> rootFiles() {
  std::vector<std::string> files = kBikeFiles;
  files.insert(files.end(), kDriverFiles.begin(), kDriverFiles.end());
  for (const char* f :
       {"pellino.pod", "YoungPellino.pod", "Skull.pod", "le_coin_gold.pod", "le_goldenpellino.pod", "star.pod",
        "star_silverborder.pod", "star_empty.pod", "star_silverborder_empty.pod", "main_menu_scene_normals.pod"})
    files.push_back(f);
  for (const std::string& t : kThemes) {
    files.push_back("level_base_" + t + ".pod");
    files.push_back("level_elements_" + t + ".pod");
  }
  return files;
}

TEST(RootModels, EveryModelTheGameLoadsHasItsNodesAndTextures) {
  for (const std::string& file : rootFiles()) {
    SCOPED_TRACE(file);
    Loaded m(file);
    ASSERT_GT(m.scene.meshNodeCount, 0u);
    for (std::uint32_t i = 0; i < m.scene.meshNodeCount; ++i) {
      const PodNode& n = m.scene.nodes[i];
      const SPODMesh& mesh = m.mesh(n);
      EXPECT_LE(mesh.nNumVertex, 65535u) << n.name;
      EXPECT_EQ(mesh.sVertex.eType, PodDataType::Float32);
      EXPECT_EQ(mesh.sVertex.n, 3u);
      if (n.materialIndex < 0) continue;
      const PodMaterial& mat = m.scene.materials[n.materialIndex];
      ASSERT_GE(mat.textureIndex, 0) << n.name;
      // The theme loaders read ".psd" names as ".png"; every other model names its PNG.
      std::string tex = m.scene.textures[mat.textureIndex].name;
      if (auto at = tex.find(".psd"); at != std::string::npos) tex.replace(at, 4, ".png");
      EXPECT_TRUE(fs::exists(kRootData + tex)) << n.name << ": " << tex;
    }
  }
  for (const std::string& file : kBikeFiles) {
    Loaded m(file);
    for (const std::string& n : kBikeNodes) EXPECT_NE(m.node(n), nullptr) << file << ": " << n;
    // Every node is a bike part: a node the part lookup cannot name would be drawn
    // nowhere sensible.
    for (std::uint32_t i = 0; i < m.scene.meshNodeCount; ++i)
      EXPECT_TRUE(std::strstr(m.scene.nodes[i].name, "bike_")) << file;
  }
  for (const std::string& file : kDriverFiles) {
    Loaded m(file);
    for (const std::string& n : kDriverNodes) EXPECT_NE(m.node(n), nullptr) << file << ": " << n;
    // Each part and the coarse stand-in its shadow is cast from.
    EXPECT_EQ(m.scene.meshNodeCount, 2 * kDriverNodes.size()) << file;
  }
  for (const auto& [file, node] : std::vector<std::pair<std::string, std::string>>{
           {"pellino.pod", "Pellino"}, {"YoungPellino.pod", "YoungPellino"}, {"Skull.pod", "Skull"}}) {
    Loaded m(file);
    EXPECT_NE(m.node(node), nullptr) << file;
  }
  for (const std::string& t : kThemes) {
    Loaded base("level_base_" + t + ".pod"), elements("level_elements_" + t + ".pod");
    EXPECT_TRUE(base.hasNodeContaining("edge")) << t;
    EXPECT_TRUE(elements.hasNodeContaining("edge")) << t;
    for (const std::string& layer : kTileLayers) EXPECT_TRUE(base.hasNodeContaining(layer)) << t << ": " << layer;
    int groups = 0;
    for (const std::string& g : kTileGroups) groups += elements.hasNodeContaining(g);
    EXPECT_GE(groups, 2) << t;
  }
  Loaded menu("main_menu_scene_normals.pod");
  // The texts the main-menu drawing looks for in its scene's node names.
  for (const char* n : kMenuBlendedNodes) EXPECT_TRUE(menu.hasNodeContaining(n)) << n;
  for (const MenuCharacterNode& c : kMenuCharacterNodes) EXPECT_TRUE(menu.hasNodeContaining(c.name)) << c.name;
}

TEST(RootModels, BikeWheelsRollWhereThePhysicsRollsThem) {
  // Tyre radii: the front 0.25 m, the back 0.23 m.
  for (const std::string& file : kBikeFiles) {
    Loaded m(file);
    for (const auto& [node, radius] :
         std::vector<std::pair<std::string, float>>{{"bike_front_wheel", 25.0f}, {"bike_back_wheel", 23.0f}}) {
      SCOPED_TRACE(file + " " + node);
      const PodNode* n = m.node(node);
      ASSERT_NE(n, nullptr);
      float far = 0;
      for (const P3& q : rootPositions(m.mesh(*n))) far = std::max(far, std::hypot(q.x, q.y));
      EXPECT_NEAR(far, radius, 0.01f * radius);
      float lo, hi;
      ASSERT_TRUE(lineExtent(m.mesh(*n), {0, 0, 0}, 0, lo, hi));
      EXPECT_NEAR(lo, -radius, 0.01f * radius);
      EXPECT_NEAR(hi, radius, 0.01f * radius);
    }
  }
}

TEST(RootModels, BikeBodiesCarryTheFramePiecesAndTheRider) {
  // The frame body's five pieces in metres (half width, half height, centre, angle), as
  // the model sees them: a body point (x, y) is the model point (-100 y, 100 x). A bike
  // is no solid block, so the drawn body must hold each piece's middle, and fill the
  // engine and tank pieces (their corners pulled in by a third, which rounding may
  // take off), the grips where the rider's hands are held, the foot pegs and the seat.
  struct Box {
    double hx, hy, cx, cy, degrees;
    bool filled;
  } const boxes[] = {{0.1, 0.5, -0.02, 0, 0, false},
                     {0.05, 0.133, -0.1, -0.38, -60, false},
                     {0.05, 0.133, -0.15, 0.25, -150, false},
                     {0.1, 0.15, 0.12, -0.1, 30, true}};
  std::vector<std::pair<float, float>> points;
  auto model = [&](double x, double y) {
    points.push_back({static_cast<float>(-100 * y), static_cast<float>(100 * x)});
  };
  for (const Box& b : boxes) {
    const double a = b.degrees * 3.14159265358979 / 180;
    model(b.cx, b.cy);
    if (!b.filled) continue;
    for (const auto& [u, v] : {std::pair{-0.67, -0.67}, {0.67, -0.67}, {0.67, 0.67}, {-0.67, 0.67}})
      model(b.cx + u * b.hx * std::cos(a) - v * b.hy * std::sin(a),
            b.cy + u * b.hx * std::sin(a) + v * b.hy * std::cos(a));
  }
  // The engine piece, a quadrilateral, its middle and its corners pulled in by a third.
  const double quad[4][2] = {{-0.1, 0.25}, {-0.2, 0.2}, {-0.2, -0.2}, {-0.1, -0.25}};
  model(-0.15, 0);
  for (const auto& q : quad) model(-0.15 + 0.67 * (q[0] + 0.15), 0.67 * q[1]);
  model(0.32, -0.16);    // the grips
  model(-0.232, 0.106);  // the foot pegs under a rider sitting upright
  model(0.1, 0.3);       // the seat under the rider's hips
  for (const std::string& file : kBikeFiles) {
    Loaded m(file);
    const PodNode* body = m.node("bike_body");
    ASSERT_NE(body, nullptr);
    for (const auto& [x, y] : points) EXPECT_TRUE(covers(m.mesh(*body), x, y)) << file << " (" << x << ", " << y << ")";
  }
}

TEST(RootModels, RiderPartsMatchTheRagdollAndThePose) {
  // Each part in the frame it is drawn in. Torso and head fill their ragdoll boxes
  // (torso 0.2 x 0.46 m; head 0.2 x 0.3 m centred 0.1 m above the neck). Limbs run
  // along x, as thick as their bodies (0.1 m) and as long as their bones (arm 0.32 m,
  // thigh 0.41 m, shin 0.38 m) with round ends of that thickness centred on the joints.
  struct Line {
    const char* node;
    P3 origin;
    int axis;
    float lo, hi;
  } const lines[] = {
      {"driver_body", {0, 0, 0}, 1, -23, 23},        {"driver_body", {0, 0, 0}, 0, -10, 10},
      {"driver_head_01", {0, 12, 0}, 0, -10, 10},    {"driver_arm_right_s1", {0, 0, 0}, 0, -21, 21},
      {"driver_arm_right_s1", {0, 0, 0}, 1, -5, 5},  {"driver_arm_right_s2", {0, 0, 0}, 0, -21, 21},
      {"driver_arm_right_s2", {0, 0, 0}, 1, -5, 5},  {"driver_leg_right_s1", {0, 0, 0}, 0, -25.5f, 25.5f},
      {"driver_leg_right_s1", {0, 0, 0}, 1, -5, 5},  {"driver_leg_right_s2", {0, 0, 0}, 0, -24, 24},
      {"driver_leg_right_s2", {0, 0, 0}, 1, -5, 5},  {"driver_arm_left_s1", {0, 0, 0}, 0, -21, 21},
      {"driver_arm_left_s2", {0, 0, 0}, 0, -21, 21}, {"driver_leg_left_s1", {0, 0, 0}, 0, -25.5f, 25.5f},
      {"driver_leg_left_s2", {0, 0, 0}, 0, -24, 24},
  };
  for (const std::string& file : kDriverFiles) {
    Loaded m(file);
    for (const Line& l : lines) {
      SCOPED_TRACE(file + " " + l.node + (l.axis ? " across y" : " along x"));
      const PodNode* n = m.node(l.node);
      ASSERT_NE(n, nullptr);
      float lo, hi;
      ASSERT_TRUE(lineExtent(m.mesh(*n), l.origin, l.axis, lo, hi));
      const float tolerance = 0.01f * (l.hi - l.lo);
      EXPECT_NEAR(lo, l.lo, tolerance);
      EXPECT_NEAR(hi, l.hi, tolerance);
    }
    // The head reaches the top of its box and down to the collar; the torso carries the
    // shoulder joint (0.2, 0.05) and the hip joint (-0.2, 0.03) of the ragdoll.
    float lo, hi;
    ASSERT_TRUE(lineExtent(m.mesh(*m.node("driver_head_01")), {0, 0, 0}, 1, lo, hi));
    EXPECT_GE(hi, 25 * 0.99f) << file;
    EXPECT_LE(lo, -5) << file;
    EXPECT_TRUE(covers(m.mesh(*m.node("driver_body")), -5, 20)) << file;
    EXPECT_TRUE(covers(m.mesh(*m.node("driver_body")), -3, -20)) << file;
  }
}

// (file, node) of every rider part, bike caster and carried figure.
std::vector<std::pair<std::string, std::string>> riderBikeAndFigureCasters() {
  std::vector<std::pair<std::string, std::string>> casters;
  for (const std::string& f : kDriverFiles)
    for (const std::string& n : kDriverNodes) casters.push_back({f, n});
  for (const std::string& f : kBikeFiles)
    for (const std::string& n : kBikeNodes) casters.push_back({f, n});
  casters.insert(casters.end(),
                 {{"pellino.pod", "Pellino"}, {"YoungPellino.pod", "YoungPellino"}, {"Skull.pod", "Skull"}});
  return casters;
}

TEST(RootModels, ShadowCastersAreClosed) {
  // Every node a shadow volume is built from: rider and bike parts, the figures, and
  // every prop node that is not on the no-shadow list.
  std::vector<std::pair<std::string, std::string>> casters = riderBikeAndFigureCasters();
  for (const auto& e : fs::directory_iterator(kRootData + "Constant")) {
    const std::string file = "Constant/" + e.path().filename().string();
    Loaded m(file);
    for (std::uint32_t i = 0; i < m.scene.meshNodeCount; ++i) {
      const std::string name = m.scene.nodes[i].name;
      if (std::none_of(kNoShadowNames.begin(), kNoShadowNames.end(),
                       [&](const char* s) { return name.find(s) != std::string::npos; }))
        casters.push_back({file, name});
    }
  }
  for (const auto& [file, node] : casters) {
    Loaded m(file);
    const PodNode* n = m.node(node);
    ASSERT_NE(n, nullptr) << file << ": " << node;
    std::string why;
    EXPECT_TRUE(closed(m.mesh(*n), why)) << file << ": " << node << ": " << why;
  }
}

double signedVolume(const SPODMesh& m);

TEST(RootModels, RiderBikeAndFigureCastThroughClosedStandIns) {
  // The volumes of the riders, bikes and figures are built from a coarse stand-in beside
  // each caster node: closed, wound outwards, with few faces, and after every drawn node.
  std::vector<std::pair<std::string, std::string>> casters = riderBikeAndFigureCasters();
  for (const auto& [file, node] : casters) {
    SCOPED_TRACE(file + ": " + node);
    Loaded m(file);
    const std::string standInName = node + rv::names::kShadowCasterSuffix;
    const PodNode* full = m.node(node);
    const PodNode* standIn = m.node(standInName);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(standIn, nullptr);
    std::string why;
    EXPECT_TRUE(closed(m.mesh(*standIn), why)) << why;
    EXPECT_GT(signedVolume(m.mesh(*standIn)), 0.0);
    EXPECT_LT(m.mesh(*standIn).nNumFaces * 2, m.mesh(*full).nNumFaces);
    bool standInSeen = false;
    for (std::uint32_t i = 0; i < m.scene.meshNodeCount; ++i) {
      const std::string name = m.scene.nodes[i].name, suffix = rv::names::kShadowCasterSuffix;
      const bool isStandIn =
          name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
      EXPECT_TRUE(isStandIn || !standInSeen) << name << " follows a stand-in";
      standInSeen = standInSeen || isStandIn;
    }
  }
}

double signedVolume(const SPODMesh& m) {
  const std::vector<P3> p = rootPositions(m);
  const std::vector<std::uint32_t> f = rootFaces(m);
  double v = 0;
  for (std::size_t t = 0; t + 2 < f.size(); t += 3) {
    const P3 &a = p[f[t]], &b = p[f[t + 1]], &c = p[f[t + 2]];
    v +=
        (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
         double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
        6;
  }
  return v;
}

TEST(RootModels, ThemeSceneryIsClosedAndWoundOutwards) {
  // Rocks, trees and lamps are built from many pieces; an inside-out piece would be culled
  // away or lit from behind.
  for (const std::string& t : kThemes)
    for (const std::string& file : {"level_base_" + t + ".pod", "level_elements_" + t + ".pod"}) {
      Loaded m(file);
      for (std::uint32_t i = 0; i < m.scene.meshNodeCount; ++i) {
        const PodNode& n = m.scene.nodes[i];
        std::string why;
        EXPECT_TRUE(closed(m.mesh(n), why)) << file << ": " << n.name << ": " << why;
        EXPECT_GT(signedVolume(m.mesh(n)), 0.0) << file << ": " << n.name;
      }
    }
}

TEST(RootModels, RangesBehindTheTrackStandNoDeeperThanACameraSees) {
  // The ranges behind the track are seen only above the track and the nearer ranges: deeper
  // slabs only cost the rasteriser pixels that fail the depth test, once per range. The
  // ground and the foreground in front keep their full depth, so nothing under them shows.
  for (const std::string& t : kThemes) {
    Loaded m("level_base_" + t + ".pod");
    for (std::uint32_t i = 0; i < m.scene.meshNodeCount; ++i) {
      const PodNode& n = m.scene.nodes[i];
      const std::string name = n.name ? n.name : "";
      float lowest = 0;
      for (const P3& q : rootPositions(m.mesh(n))) lowest = std::min(lowest, q.y);
      if (name.rfind("BackgroundTile-", 0) == 0) {
        EXPECT_GT(lowest, -1200.0f) << t << ": " << name;
        EXPECT_LT(lowest, -600.0f) << t << ": " << name;
      } else if (name == "TrackTile" || name == "ForegroundTile-1st") {
        EXPECT_LE(lowest, -2400.0f) << t << ": " << name;
      }
    }
  }
}

TEST(RootModels, FarCloudsAndBushesKeepTheirTriangleBudget) {
  // Seen from the front, a few hundred pixels across, they cost the rasteriser per
  // triangle: a group past its budget is set up again on every tile of every frame.
  const std::map<std::string, std::uint32_t> budget = {{"G5_sky", 2000}, {"G2_bushes", 1600}};
  for (const std::string& t : kThemes) {
    Loaded m("level_elements_" + t + ".pod");
    for (const auto& [name, most] : budget) {
      if (const PodNode* n = m.node(name)) {
        EXPECT_LE(m.mesh(*n).indexCount() / 3, most) << t << ": " << name;
      }
    }
  }
}

TEST(RootModels, OnlyTheNightSceneryGlowsAndItsLightsStandStill) {
  // Every node sways on a phase of its own, and every group but G4 sways: a lantern's glass
  // (a node of its own, drawn unlit) and its frame must both stand in G4 or they part.
  const std::map<std::string, bool> glows = {{"greenhills", false}, {"coldmountains", false}, {"desert", false},
                                             {"bluenight", true},   {"hardrocks", false},     {"moon", false}};
  for (const auto& [t, expected] : glows) {
    Loaded m("level_elements_" + t + ".pod");
    int unlit = 0;
    for (std::uint32_t i = 0; i < m.scene.meshNodeCount; ++i) {
      const PodNode& n = m.scene.nodes[i];
      if (n.materialIndex < 0 || !(m.scene.materials[n.materialIndex].flags & rv::material::kUnlit)) continue;
      ++unlit;
      EXPECT_TRUE(std::strstr(n.name, "G4")) << t << ": " << n.name;
    }
    EXPECT_EQ(unlit > 0, expected) << t;
  }
}

}  // namespace

namespace {

struct Box3 {
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
};

Box3 boxOf(const SPODMesh& m) {
  Box3 b;
  for (const P3& p : rootPositions(m)) {
    const float v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) b.lo[k] = std::min(b.lo[k], v[k]), b.hi[k] = std::max(b.hi[k], v[k]);
  }
  return b;
}

std::uint32_t drawnTriangles(const Loaded& m) {
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < m.scene.meshNodeCount; ++i) {
    const std::string name = m.scene.nodes[i].name;
    if (name.find(rv::names::kShadowCasterSuffix) == std::string::npos)
      sum += m.mesh(m.scene.nodes[i]).indexCount() / 3;
  }
  return sum;
}

}  // namespace

TEST(RootModels, RideMeshesKeepTheirTriangleBudget) {
  // The ride shows a bike, its rider and the figure a hundred-odd pixels across; every
  // triangle past what that size shows is set up again on every tile it touches.
  struct Budget {
    std::vector<std::string> files;
    std::uint32_t most;
  };
  const std::vector<Budget> budgets = {
      {kBikeFiles, 10000}, {kDriverFiles, 5000}, {{"pellino.pod", "YoungPellino.pod", "Skull.pod"}, 1600}};
  for (const Budget& b : budgets)
    for (const std::string& file : b.files) {
      Loaded m(file);
      EXPECT_LE(drawnTriangles(m), b.most) << file;
    }
}

TEST(RootModels, RideMeshesFillTheShapesTheirShadowsComeFrom) {
  // The drawn meshes are coarser than the full ones the shadow stand-ins are made from:
  // in the side view each stand-in must stay within its drawn mesh's extent, give or take
  // a unit (a pixel at riding size), or the shadow would reach past the picture.
  for (const auto& [file, node] : riderBikeAndFigureCasters()) {
    Loaded m(file);
    const PodNode* drawn = m.node(node);
    const PodNode* standIn = m.node(node + rv::names::kShadowCasterSuffix);
    ASSERT_NE(drawn, nullptr) << file << ": " << node;
    ASSERT_NE(standIn, nullptr) << file << ": " << node;
    const Box3 a = boxOf(m.mesh(*drawn)), b = boxOf(m.mesh(*standIn));
    for (int k = 0; k < 2; ++k) {  // the side view: x and y
      EXPECT_GE(b.lo[k], a.lo[k] - 1.0f) << file << ": " << node << " axis " << k;
      EXPECT_LE(b.hi[k], a.hi[k] + 1.0f) << file << ": " << node << " axis " << k;
    }
  }
}
