/*
 * Tests turning model geometry into collision outlines and level elements. buildModelOutline takes
 * vertex positions in centimetres and triangle indices, merges coinciding vertices and chains the
 * boundary sides into a loop. It returns four floats per segment (x0, y0, x1, y1), in metres with
 * y flipped. Broken input gives no outline or only the first closed loop, with a logged reason.
 * loadPodToElement reads a scene, built here by makeScene or read from the resource folder, and
 * takes the outline from lee_ or edge nodes and the visible part from prefix-matched nodes. The
 * part-name lookups map node names to bike, driver and tile indices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/world/ElementStore.h"
#include "game/world/ModelOutline.h"
#include "game/world/ModelPartNames.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "platform/Paths.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

// ---- Outlines from vertex and index arrays ------------------------------------------------

// Corners of a 1 m square in model units (centimetres), counter-clockwise.
const std::vector<float> kSquare = {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0};
// The square's outline in metres with y flipped, from corner 0 round.
const std::vector<float> kSquareLoop = {0, 0, 1, 0, 1, 0, 1, -1, 1, -1, 0, -1, 0, -1, 0, 0};

TEST(ModelOutline, TwoTrianglesSharingADiagonalGiveAClosedLoopOfFour) {
  LogCapture log;
  const std::vector<float> outline = buildModelOutline(kSquare, {0, 1, 2, 0, 2, 3});
  EXPECT_EQ(outline, kSquareLoop);
  EXPECT_TRUE(log.contains("[INFO] Optimized number of points from 4 to 4."));
  // Four distinct points stay four, and the two triangles' six sides give four segments once the
  // shared diagonal drops out.
  EXPECT_TRUE(log.contains("this_edge_count: 4, new_element.edge_count: 6"));
}

TEST(ModelOutline, SplitVerticesAreMergedFirst) {
  LogCapture log;
  // The same square exported with each triangle's corners of its own.
  const std::vector<float> split = {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 0, 0, 100, 100, 0, 0, 100, 0};
  // Vertices 3 and 4 repeat the positions of 0 and 2, so six points merge to four and the loop
  // equals the shared-index square's.
  EXPECT_EQ(buildModelOutline(split, {0, 1, 2, 3, 4, 5}), kSquareLoop);
  EXPECT_TRUE(log.contains("[INFO] Optimized number of points from 6 to 4."));
}

TEST(ModelOutline, ChainFollowsTheBoundaryWhateverTheTriangleOrder) {
  // A fan of four triangles round the centre of the square: the boundary segments come
  // out of order and the chain puts them in order from the first one.
  const std::vector<float> positions = {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0, 50, 50, 0};
  // Triangle 4,2,3 comes first, so its boundary side 2 -> 3, from (100,100) to (0,100) cm, becomes
  // (1,-1) to (0,-1) m and starts the chain.
  const std::vector<float> outline = buildModelOutline(positions, {4, 2, 3, 4, 0, 1, 4, 3, 0, 4, 1, 2});
  ASSERT_EQ(outline.size(), 16u);
  // Each segment's end must equal the next one's start, with the fourth segment wrapping back to
  // the first.
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t next = (k + 1) % 4;
    EXPECT_EQ(outline[4 * k + 2], outline[4 * next]);
    EXPECT_EQ(outline[4 * k + 3], outline[4 * next + 1]);
  }
  EXPECT_EQ(outline[0], 1.0f);  // starts with the first boundary edge found: 2 -> 3
  EXPECT_EQ(outline[1], -1.0f);
}

TEST(ModelOutline, BrokenOutlinesGiveNoneOrTheirFirstLoop) {
  struct Case {
    const char* what;
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;
    std::size_t segments;
    const char* logged;
  };
  // Triangles 0,1,2 and 2,3,4 meet only at vertex 2 at (50,50), so the boundary forms two separate
  // three-sided loops.
  const std::vector<float> bowTie = {0, 0, 0, 100, 0, 0, 50, 50, 0, 100, 100, 0, 0, 100, 0};
  const Case cases[] = {
      // The second triangle runs the other way round: the chain cannot go on from corner 2.
      {"open",
       kSquare,
       {0, 1, 2, 0, 3, 2},
       0,
       "[ERROR] Outline of lee_test does not close after 2 of 4 segments; the model gets no outline."},
      // Two triangles touching at one corner: the first closed loop stands.
      {"two loops",
       bowTie,
       {0, 1, 2, 2, 3, 4},
       3,
       "[INFO] Outline of lee_test keeps its first closed loop: 3 of 6 segments."},
      {"index outside",
       kSquare,
       {0, 1, 4},
       0,
       "[ERROR] Outline of lee_test names vertex 4 of 4; the model gets no outline."},
      {"no triangles", kSquare, {}, 0, "this_edge_count: 0, new_element.edge_count: 0"},
      // A collapsed triangle has no sides.
      {"collapsed", kSquare, {0, 0, 0}, 0, "this_edge_count: 0, new_element.edge_count: 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    // Four floats per segment, so an outline of n segments has 4n values.
    EXPECT_EQ(buildModelOutline(c.positions, c.triangles, "lee_test").size(), 4 * c.segments);
    EXPECT_TRUE(log.contains(c.logged));
  }
}

// ---- Models ------------------------------------------------------------------------------

template <typename T>
T* allocate(std::size_t count) {
  // calloc zeroes every field, and a zero count is rounded up to one element so even an empty
  // array gets a block.
  return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

struct NodeSpec {
  std::string name;
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<std::uint16_t> indices;
  float translation[3] = {0, 0, 0};
  std::int32_t material = -1;
};

void floatAttribute(CPODData& d, std::uint32_t n, const void* values, std::size_t bytes) {
  d = CPODData{};
  d.eType = PodDataType::Float32;
  d.n = n;
  // The stride is in bytes: n floats of four bytes, so 12 for x, y, z.
  d.nStride = n * 4;
  d.pData = allocate<std::uint8_t>(bytes);
  std::memcpy(d.pData, values, bytes);
  d.nDataSize = static_cast<std::uint32_t>(bytes);
}

// A scene of mesh nodes (one mesh each) and one material, as a model file holds them.
std::shared_ptr<PodScene> makeScene(const std::vector<NodeSpec>& specs) {
  auto scene = std::make_shared<PodScene>();
  const auto count = static_cast<std::uint32_t>(specs.size());
  scene->meshCount = scene->nodeCount = scene->meshNodeCount = count;
  scene->meshes = allocate<SPODMesh>(count);
  scene->nodes = allocate<PodNode>(count);
  scene->materialCount = 1;
  scene->materials = allocate<PodMaterial>(1);
  scene->materials[0].textureIndex = -1;
  scene->materials[0].opacity = 0.5f;
  for (std::uint32_t i = 0; i < count; ++i) {
    const NodeSpec& s = specs[i];
    SPODMesh& m = scene->meshes[i];
    for (CPODData* d : {&m.sVertex, &m.sNormals, &m.sTangents, &m.sBinormals, &m.sVtxColours, &m.sBoneIdx,
                        &m.sBoneWeight, &m.sFaces}) {
      // Every attribute is reset first; only vertices and faces are filled in after.
      CPODData::reset(*d);
    }
    m.nNumVertex = static_cast<std::uint32_t>(s.positions.size() / 3);
    floatAttribute(m.sVertex, 3, s.positions.data(), s.positions.size() * 4);
    m.sFaces.eType = PodDataType::UInt16;
    m.sFaces.n = 1;
    m.sFaces.nStride = 2;
    m.sFaces.pData = allocate<std::uint8_t>(s.indices.size() * 2);
    std::memcpy(m.sFaces.pData, s.indices.data(), s.indices.size() * 2);
    m.sFaces.nDataSize = static_cast<std::uint32_t>(s.indices.size() * 2);
    // Three 16-bit indices per triangle, so six indices give two faces.
    m.nNumFaces = static_cast<std::uint32_t>(s.indices.size() / 3);
    matrixIdentity(m.mUnpackMatrix);

    PodNode& node = scene->nodes[i];
    node.objectIndex = static_cast<std::int32_t>(i);
    node.name = allocate<char>(s.name.size() + 1);
    std::memcpy(node.name, s.name.c_str(), s.name.size() + 1);
    node.materialIndex = s.material;
    node.parentIndex = -1;
    node.positions = allocate<float>(3);
    std::memcpy(node.positions, s.translation, sizeof s.translation);
    node.rotations = allocate<float>(4);
    // Identity rotation with the fourth component set to one; the others stay zero from calloc.
    node.rotations[3] = 1.0f;
    node.scales = allocate<float>(7);
    node.scales[0] = node.scales[1] = node.scales[2] = 1.0f;
  }
  scene->initFrameCache();
  return scene;
}

// A box 2 m wide and 1 m high round its centre, 40 cm deep.
NodeSpec visibleBox(const std::string& name, float z = 0.0f) {
  NodeSpec s;
  s.name = name;
  // The front corners sit at z - 20 and the back ones at z + 20, giving the 40 cm depth.
  s.positions = {-100, -50, -20 + z, 100, -50, -20 + z, 100, 50, 20 + z, -100, 50, 20 + z};
  s.indices = {0, 1, 2, 0, 2, 3};
  s.material = 0;
  return s;
}

// The 1 m square at a single depth z, used as a collision or edge node.
NodeSpec outlineNode(const std::string& name, float z) {
  NodeSpec s;
  s.name = name;
  for (std::size_t i = 0; i < kSquare.size(); i += 3)
    s.positions.insert(s.positions.end(), {kSquare[i], kSquare[i + 1], z});
  s.indices = {0, 1, 2, 0, 2, 3};
  return s;
}

TEST(ModelOutline, ModelWithCollisionNodeGivesOutlineAndVisiblePart) {
  auto gd = newStore();
  LogCapture log;
  NodeSpec outline = outlineNode("lee_box", 3.0f);
  outline.translation[2] = 2.0f;
  NodeSpec box = visibleBox("le_box");
  box.translation[0] = 10.0f;
  box.translation[2] = 30.0f;
  addElement(*gd, makeElement(40));  // loading a model empties the store
  auto e = loadPodToElement(*gd, makeScene({outline, visibleBox("Shadow"), box}), "", true);
  ASSERT_TRUE(e);
  EXPECT_EQ(gd->propCount(), 0);
  EXPECT_EQ(e->edge_count, 4);
  EXPECT_EQ(e->edge, kSquareLoop);
  EXPECT_EQ(e->name, "le_box");  // "Shadow" is not a "le_" node
  // Moved back by the collision node's depth: its first vertex's z plus its own z.
  EXPECT_EQ(e->translation, (GameVec3{10.0f, 0.0f, 25.0f}));
  EXPECT_EQ(e->local_transform.f[12], 10.0f);
  EXPECT_EQ(e->bs_center, (GameVec3{0.0f, 0.0f, 0.0f}));
  // Half the box diagonal: sqrt(200² + 100² + 40²) / 2, about 113.6 cm.
  EXPECT_FLOAT_EQ(e->bs_radius, 0.5f * std::sqrt(200.0f * 200.0f + 100.0f * 100.0f + 40.0f * 40.0f));
  EXPECT_EQ(e->width, 200.0f);
  EXPECT_EQ(e->height, 100.0f);
  EXPECT_EQ(e->tri_count, 2);
  EXPECT_EQ(e->material_id, 0);
  EXPECT_EQ(e->material.opacity, 0.5f);
  // The vertex count comes from the visible box, not from the collision node.
  EXPECT_EQ(e->mesh.nNumVertex, 4u);
  EXPECT_FALSE(e->dynamic);
  EXPECT_EQ(e->vbo_index, 0u);
}

TEST(ModelOutline, ModelsWithoutCollisionNodesOrOutlineBuilding) {
  auto gd = newStore();
  {
    SCOPED_TRACE("no lee_ or edge node");
    auto e = loadPodToElement(*gd, makeScene({visibleBox("le_a"), visibleBox("rock")}), "", true);
    EXPECT_EQ(e->edge_count, 0);
    EXPECT_TRUE(e->edge.empty());
    EXPECT_EQ(e->name, "rock");  // every node is visible, the last one stands
  }
  {
    SCOPED_TRACE("edge node: outline, but it does not restrict the visible nodes");
    auto e = loadPodToElement(*gd, makeScene({outlineNode("edge01", 0.0f), visibleBox("rock")}), "", true);
    EXPECT_EQ(e->edge_count, 4);
    EXPECT_EQ(e->name, "rock");
  }
  {
    SCOPED_TRACE("outline building off");
    auto e = loadPodToElement(*gd, makeScene({outlineNode("lee_x", 0.0f), visibleBox("le_x")}), "", false);
    EXPECT_EQ(e->edge_count, 0);
    EXPECT_EQ(e->name, "le_x");
  }
  {
    SCOPED_TRACE("prefix picks the nodes");
    // With prefix bike_ only bike_body qualifies, so it stands although le_x and other come later.
    auto e = loadPodToElement(*gd, makeScene({visibleBox("bike_body"), visibleBox("le_x"), visibleBox("other")}),
                              "bike_", false);
    EXPECT_EQ(e->name, "bike_body");
  }
}

TEST(ModelOutline, LoadsFromTheResourceFolder) {
  WorldResources resources;
  const WorldServices services{nullptr, &resources};
  TempFolders folders;
  // Resource lookups go to the temporary folder until the override is cleared at the end of the
  // test.
  platform::setResourcesDirOverride(folders.root);
  std::filesystem::create_directories(folders.root + "/myResources/Constant");
  auto scene = makeScene({outlineNode("lee_box", 0.0f), visibleBox("le_box")});
  // Zero is the success result here, as with readFromFile below.
  ASSERT_EQ(scene->writeToFile((folders.root + "/myResources/Constant/box.pod").c_str()), 0u);

  auto gd = newStore();
  LogCapture log;
  auto e = loadPodToElement(*gd, services.resources().dataPath(), "Constant/box.pod");
  EXPECT_TRUE(log.contains("[MODEL] Loading pod file Constant/box.pod"));
  EXPECT_EQ(e->edge, kSquareLoop);
  EXPECT_EQ(e->name, "le_box");

  // A missing file still yields an element, with no outline and an empty name; the failure shows
  // only in the log.
  auto missing = loadPodToElement(*gd, services.resources().dataPath(), "Constant/none.pod", "le_", true);
  EXPECT_TRUE(log.contains("[MODEL] Loading element le_ from pod file Constant/none.pod"));
  EXPECT_TRUE(log.contains("[MODEL] could not load file."));
  EXPECT_EQ(missing->edge_count, 0);
  EXPECT_EQ(missing->name, "");
  platform::setResourcesDirOverride("");
}

#ifdef RV_RESOURCES_DIR
TEST(ModelOutline, GeneratedCrateHasAClosedOutline) {
  WorldResources resources;
  const WorldServices services{nullptr, &resources};
  const std::string dir = RV_RESOURCES_DIR;
  ASSERT_TRUE(std::filesystem::exists(dir + "/myResources/Constant/le_box_01.pod")) << "the build wrote no crate model";
  platform::setResourcesDirOverride(dir);
  auto gd = newStore();
  auto e = loadPodToElement(*gd, services.resources().dataPath(), "Constant/le_box_01.pod");
  // Cleared before the assertions, so an early return from ASSERT_EQ cannot leave the override
  // set.
  platform::setResourcesDirOverride("");
  // A 1 m crate: four sides, each 1 m long, chained.
  ASSERT_EQ(e->edge_count, 4);
  for (std::int32_t k = 0; k < 4; ++k) {
    const float* s = &e->edge[4 * static_cast<std::size_t>(k)];
    // Each side must be 1 m long once model centimetres are scaled by 0.01.
    EXPECT_NEAR(std::hypot(s[2] - s[0], s[3] - s[1]), 1.0f, 1e-5f);
    const float* n = &e->edge[4 * static_cast<std::size_t>((k + 1) % 4)];
    // Exact equality: chained segments share the same end points.
    EXPECT_EQ(s[2], n[0]);
    EXPECT_EQ(s[3], n[1]);
  }
  EXPECT_EQ(e->name, "le_box_01");
}
TEST(ModelOutline, EveryGeneratedModelWithACollisionNodeGetsAClosedOutline) {
  const std::string dir = RV_RESOURCES_DIR;
  ASSERT_TRUE(std::filesystem::exists(dir + "/myResources")) << "the build wrote no resource tree";
  platform::setResourcesDirOverride(dir);
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir + "/myResources")) {
    if (entry.path().extension() != ".pod") continue;
    PodScene probe;
    ASSERT_EQ(probe.readFromFile(entry.path().c_str()), 0u) << entry.path();
    bool collision = false;
    for (std::uint32_t i = 0; i < probe.meshNodeCount; ++i) {
      // A model is checked only if some mesh node's name starts with lee_; edge-named nodes are
      // not looked for here.
      collision = collision || std::strncmp(probe.nodes[i].name, "lee_", 4) == 0;
    }
    if (!collision) continue;
    auto gd = newStore();
    LogCapture log;
    const std::string file = std::filesystem::relative(entry.path(), dir + "/myResources").string();
    auto e = loadPodToElement(*gd, WorldResources().dataPath(), file);
    SCOPED_TRACE(file);
    EXPECT_GE(e->edge_count, 3);
    EXPECT_EQ(e->edge.size(), 4 * static_cast<std::size_t>(e->edge_count));
    // Any line containing Outline of means the outline was open, indexed outside the vertices or
    // split into loops, as in the broken cases above.
    for (const std::string& line : log.lines) EXPECT_EQ(line.find("Outline of"), std::string::npos) << line;
    ++checked;
  }
  platform::setResourcesDirOverride("");
  // More than ten collision models must have been checked, so a nearly empty resource tree does
  // not pass.
  EXPECT_GT(checked, 10);
}

#endif

// ---- Part names --------------------------------------------------------------------------

TEST(ModelPartNames, LaterEntriesWinAndUnknownNamesMapToNone) {
  struct Case {
    std::int32_t (*lookup)(const char*);
    const char* name;
    std::int32_t expected;
  };
  // Names match anywhere in the string, as the prefixed and suffixed names show; where two entries
  // match, as bike_front_wheel inside bike_front_wheel_spikes, the later one gives the index.
  const Case cases[] = {
      {bikePartIndexFromName, "bike_front_wheel_spikes", 5},
      {bikePartIndexFromName, "bike_front_wheel", 1},
      {bikePartIndexFromName, "x_bike_back_wheel_spikes_01", 6},
      {bikePartIndexFromName, "bike_body_none", kBikePartNone},
      {bikePartIndexFromName, "wheel", kBikePartNone},
      {bikePartIndexFromName, nullptr, kBikePartNone},
      {driverPartIndexFromName, "pellino_driver_head_mesh", 1},
      {driverPartIndexFromName, "driver_leg_left_s2", 9},
      {driverPartIndexFromName, "driver_arm_right_s1", 2},
      {driverPartIndexFromName, "hat", kDriverPartNone},
      {tileLayerIndexFromName, "TrackTile_G2", 1},
      {tileLayerIndexFromName, "BackgroundTile-4th", 5},
      {tileLayerIndexFromName, "Sky", kTileLayerNone},
      {tileGroupIndexFromName, "TrackTile_G2", 1},
      {tileGroupIndexFromName, "ForegroundTile-1st_G5", 4},
      {tileGroupIndexFromName, "G7", kTileGroupNone},
  };
  for (const Case& c : cases) {
    // A null name is printed as (null) in a failure message.
    EXPECT_EQ(c.lookup(c.name), c.expected) << (c.name ? c.name : "(null)");
  }
}

}  // namespace
