// Shadow volumes as geometry, over the recording fake GL: reading a node, the neighbour
// search with its weld distance, open edges, caps, the silhouette and its winding, singular
// poses, and meshes whose volume outgrows four vertices per mesh vertex.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "ShadowTestSupport.h"
#include "render/ShadowVolume.h"
#include "xt/gl/GeometryBuffers.h"

namespace {

class ShadowVolumeFake : public FakeDevice {
 protected:
  static xt::Mat4 translation(float x, float y, float z) {
    xt::Mat4 m = xt::Mat4::identity;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
  }
  std::array<float, 3> vertex(const ShadowVolume& v, int i) const {
    const float* p = &v.volumeVertices()[size_t(i) * 3];
    return {p[0], p[1], p[2]};
  }
  // Builds the volume cut short at `floor` and answers its triangles together with its near
  // end, the lit faces the passes leave out (the caster hides them), after checking that
  // they make a closed surface turned one way throughout: every edge met as often in each
  // direction, or the stencil counts of what lies beyond would not come back to zero.
  std::vector<std::array<float, 3>> closedVolume(ShadowVolume& v, const float light[3], const xt::Mat4& pose,
                                                 float floor) {
    v.update(1, light, pose);
    std::vector<std::array<float, 3>> nearCap;
    for (int t = 0; t < v.volumeTriangleCount(); ++t) {
      const uint16_t* tri = &v.volumeIndices()[size_t(t) * 3];
      if (tri[0] == 0 || tri[1] == 0 || tri[2] == 0) continue;
      for (int k = 0; k < 3; ++k) nearCap.push_back(vertex(v, tri[k]));
    }
    EXPECT_FALSE(nearCap.empty());
    v.updateWithin(light, pose, floor);
    EXPECT_TRUE(v.builtWithinAt(pose));
    EXPECT_GT(v.volumeTriangleCount(), 0);
    std::map<std::array<long, 6>, int> directed;
    auto key = [](const std::array<float, 3>& p) {
      return std::array<long, 3>{std::lround(p[0] * 1000), std::lround(p[1] * 1000), std::lround(p[2] * 1000)};
    };
    auto addTriangle = [&](const std::array<float, 3>* corner) {
      for (int k = 0; k < 3; ++k) {
        const auto a = key(corner[k]), b = key(corner[(k + 1) % 3]);
        ++directed[{a[0], a[1], a[2], b[0], b[1], b[2]}];
      }
    };
    for (size_t i = 0; i < nearCap.size(); i += 3) addTriangle(&nearCap[i]);
    std::vector<std::array<float, 3>> triangles;
    for (int t = 0; t < v.volumeTriangleCount(); ++t) {
      const uint16_t* tri = &v.volumeIndices()[size_t(t) * 3];
      const std::array<float, 3> corner[3] = {vertex(v, tri[0]), vertex(v, tri[1]), vertex(v, tri[2])};
      addTriangle(corner);
      triangles.insert(triangles.end(), corner, corner + 3);
    }
    triangles.insert(triangles.end(), nearCap.begin(), nearCap.end());
    int unmatched = 0;
    for (const auto& [edge, count] : directed) {
      const auto back = directed.find({edge[3], edge[4], edge[5], edge[0], edge[1], edge[2]});
      unmatched += !(back != directed.end() && back->second == count);
    }
    EXPECT_EQ(unmatched, 0);
    return triangles;
  }
  PodScene scene;
};

TEST(ShadowVectors, NormalizeCheckedLeavesShortVectorsAlone) {
  float v[3] = {3.0f, 4.0f, 0.0f};
  EXPECT_TRUE(vec3NormalizeChecked(v));
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  EXPECT_FLOAT_EQ(v[1], 0.8f);
  float s[3] = {0.002f, 0.001f, 0.0f};  // squared length 5e-6
  EXPECT_FALSE(vec3NormalizeChecked(s));
  EXPECT_EQ(s[0], 0.002f);
  EXPECT_EQ(s[1], 0.001f);
}

TEST_F(ShadowVolumeFake, SingleTriangleLitAgainstItsNormal) {
  fillTestScene(scene, {{"tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}}});
  ShadowVolume v;
  v.initFromPod(scene, "tri");
  ASSERT_TRUE(v.initialised());
  EXPECT_EQ(v.triangleCount(), 1u);
  EXPECT_EQ(v.openEdgeCount(), 3u);
  const float light[3] = {0.0f, 0.0f, -2.0f};  // travels against the +z normal

  v.update(1, light, xt::Mat4::identity);
  EXPECT_TRUE(v.geometryValid());
  EXPECT_EQ(v.volumeVertexCount(), 10);
  EXPECT_EQ(v.volumeTriangleCount(), 4);
  // The apex lies far along the (normalised) light.
  EXPECT_EQ(vertex(v, 0), (std::array<float, 3>{0.0f, 0.0f, -1e6f}));
  // The cap in corner order, then each open edge from -> to (its face is lit) to the apex.
  const std::vector<uint16_t> expected = {1, 2, 3, 4, 0, 5, 6, 0, 7, 8, 0, 9};
  EXPECT_EQ(std::vector<uint16_t>(v.volumeIndices().begin(), v.volumeIndices().begin() + 12), expected);
  EXPECT_EQ(vertex(v, 4), (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(vertex(v, 5), (std::array<float, 3>{1, 0, 0}));
  ASSERT_NE(v.geometry(), nullptr);
  EXPECT_EQ(v.geometry()->desc()->vertexCount, 10);
  EXPECT_EQ(v.geometry()->desc()->indexCount, 12);

  // No cap: the apex and the three extruded edges.
  v.update(0, light, xt::Mat4::identity);
  EXPECT_EQ(v.volumeVertexCount(), 7);
  EXPECT_EQ(v.volumeTriangleCount(), 3);

  // Lit from behind, the edges turn the other way round.
  const float behind[3] = {0.0f, 0.0f, 1.0f};
  v.update(1, behind, xt::Mat4::identity);
  EXPECT_EQ(v.volumeVertexCount(), 7);
  EXPECT_EQ(v.volumeTriangleCount(), 3);
  EXPECT_EQ(vertex(v, 1), (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(vertex(v, 2), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(ShadowVolumeFake, ClosedTetrahedronWritesOnlyItsSilhouette) {
  fillTestScene(scene, {{"tet", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}}});
  ShadowVolume v;
  v.initFromPod(scene, "tet");
  ASSERT_TRUE(v.initialised());
  EXPECT_EQ(v.openEdgeCount(), 0u);
  for (const ShadowEdge& e : v.edges()) EXPECT_LT(e.neighbour, 4u);
  const float light[3] = {0.3f, -1.0f, -0.2f};
  v.update(0, light, xt::Mat4::identity);
  ASSERT_GT(v.volumeTriangleCount(), 0);
  // Every triangle is an edge extruded to the apex; each silhouette edge is met from both
  // of its faces, and a tetrahedron's silhouette has three or four edges.
  std::set<std::pair<int, int>> silhouette;
  for (int t = 0; t < v.volumeTriangleCount(); ++t) {
    const uint16_t* tri = &v.volumeIndices()[size_t(t) * 3];
    EXPECT_EQ(tri[1], 0);
    const auto a = vertex(v, tri[0]), b = vertex(v, tri[2]);
    auto key = [](const std::array<float, 3>& p) { return int(p[0]) + 2 * int(p[1]) + 4 * int(p[2]); };
    silhouette.insert({std::min(key(a), key(b)), std::max(key(a), key(b))});
  }
  EXPECT_EQ(v.volumeTriangleCount(), int(silhouette.size()) * 2);
  EXPECT_GE(silhouette.size(), 3u);
  EXPECT_LE(silhouette.size(), 4u);
  EXPECT_EQ(v.volumeVertexCount(), 1 + 2 * v.volumeTriangleCount());
}

TEST_F(ShadowVolumeFake, VolumeCutShortAtTheReceiversIsClosed) {
  // A box, turned and moved: the volume cut short must still be a closed surface, turned
  // one way throughout (every edge met as often in each direction), or the stencil counts of
  // what lies beyond it would not come back to zero.
  // Also two boxes meeting along one edge, a seam four faces share, as the bike's frame and
  // wheels have: the neighbour search pairs those faces arbitrarily, yet the volume must
  // close.
  TestMeshNode seam = testBox("seam", -1, -2, -1, 2, 1, 3);
  const TestMeshNode second = testBox("", 2, 1, -1, 4, 3, 3);
  seam.positions.insert(seam.positions.end(), second.positions.begin(), second.positions.end());
  for (uint16_t i : second.indices) seam.indices.push_back(uint16_t(i + 8));
  xt::Mat4 pose = translation(10, 20, 30);
  const float kZAxis[3] = {0.0f, 0.0f, 1.0f};
  xt::Mat4 turn;
  xt::Mat4::makeRotation(turn, kZAxis, 30.0f);
  pose.multiply(turn);
  const float light[3] = {-0.44f, -0.99f, -0.73f};
  const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
  const float floor = 40.0f;
  for (const TestMeshNode& node : {testBox("box", -1, -2, -1, 2, 1, 3), seam}) {
    SCOPED_TRACE(node.name);
    fillTestScene(scene, {node});
    ShadowVolume v;
    v.initFromPod(scene, node.name.c_str());
    ASSERT_TRUE(v.closed());
    const std::vector<std::array<float, 3>> triangles = closedVolume(v, light, pose, floor);
    // Every vertex is a corner of the box or lies on the plane at the floor, out along the
    // light from one.
    int onFloor = 0;
    for (int i = 0; i < v.volumeVertexCount(); ++i) {
      const auto p = vertex(v, i);
      const float* m = pose.m;
      float w[3];
      for (int r = 0; r < 3; ++r) w[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
      const float depth = (w[0] * light[0] + w[1] * light[1] + w[2] * light[2]) / length;
      bool corner = false;
      for (size_t c = 0; c < node.positions.size(); c += 3)
        corner =
            corner || (p[0] == node.positions[c] && p[1] == node.positions[c + 1] && p[2] == node.positions[c + 2]);
      EXPECT_TRUE(corner || std::fabs(depth - floor) < 1e-3f) << i;
      onFloor += !corner;
    }
    EXPECT_GE(onFloor, 4);
    // Its faces point outwards: the enclosed volume is positive.
    double enclosed = 0.0;
    for (size_t i = 0; i < triangles.size(); i += 3) {
      const auto &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
      enclosed += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                   double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                   double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                  6.0;
    }
    EXPECT_GT(enclosed, 36.0) << "the box's own 3 x 3 x 4 and its shadow behind it";
  }

  // The same matrix and floor again build nothing new; an open mesh is drawn out as far as
  // ever.
  fillTestScene(scene, {testBox("box", -1, -2, -1, 2, 1, 3)});
  ShadowVolume v;
  v.initFromPod(scene, "box");
  v.updateWithin(light, pose, floor);
  const int32_t before = v.volumeTriangleCount();
  const std::vector<uint16_t> indices = v.volumeIndices();
  v.updateWithin(light, pose, floor);
  EXPECT_EQ(v.volumeTriangleCount(), before);
  EXPECT_TRUE(v.volumeIndices() == indices);
  fillTestScene(scene, {{"tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}}});
  ShadowVolume open;
  open.initFromPod(scene, "tri");
  EXPECT_FALSE(open.closed());
  open.updateWithin(light, pose, floor);
  EXPECT_FALSE(open.builtWithinAt(pose));
  EXPECT_EQ(open.volumeTriangleCount(), 3);
}

TEST_F(ShadowVolumeFake, VolumeCutShortClosesForEveryLight) {
  // The rim is counted per edge found by welded position once at load; whatever the light,
  // lit and unlit faces must meet along one closed rim. Lights along the axes leave faces
  // edge-on; the seam joins four faces along one edge; the split box has every triangle on
  // vertices of its own, joined only by the weld.
  TestMeshNode seam = testBox("seam", -1, -2, -1, 2, 1, 3);
  const TestMeshNode second = testBox("", 2, 1, -1, 4, 3, 3);
  seam.positions.insert(seam.positions.end(), second.positions.begin(), second.positions.end());
  for (uint16_t i : second.indices) seam.indices.push_back(uint16_t(i + 8));
  const TestMeshNode box = testBox("split", -1, -2, -1, 2, 1, 3);
  TestMeshNode split{"split", {}, {}};
  for (uint16_t i : box.indices) {
    split.positions.insert(split.positions.end(), &box.positions[size_t(i) * 3], &box.positions[size_t(i) * 3 + 3]);
    split.indices.push_back(uint16_t(split.indices.size()));
  }
  const xt::Mat4 pose = translation(10, 20, 30);
  for (const TestMeshNode& node : {seam, split}) {
    fillTestScene(scene, {node});
    ShadowVolume v;
    v.initFromPod(scene, node.name.c_str());
    ASSERT_TRUE(v.closed()) << node.name;
    for (int x = -1; x <= 1; ++x)
      for (int y = -1; y <= 1; ++y)
        for (int z = -1; z <= 1; ++z)
          for (const float skew : {0.0f, 0.3f}) {
            if (x == 0 && y == 0 && z == 0) continue;
            const float light[3] = {float(x) + skew, float(y) - skew * 0.5f, float(z)};
            SCOPED_TRACE(node.name + " light " + std::to_string(light[0]) + " " + std::to_string(light[1]) + " " +
                         std::to_string(light[2]));
            closedVolume(v, light, pose, 60.0f);
          }
  }
}

TEST_F(ShadowVolumeFake, SplitVerticesConnectWithinTheWeldDistance) {
  struct Case {
    float gap;
    uint32_t openEdges;
  };
  for (Case c : {Case{0.0f, 4u}, Case{0.000005f, 4u}, Case{0.00002f, 6u}}) {
    SCOPED_TRACE(c.gap);
    // Two triangles over the diagonal (1, 0)-(0, 1), the second with its own copies of it.
    fillTestScene(
        scene, {{"quad", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1 + c.gap, 0, 0, 1, 1, 0, 0, 1 + c.gap, 0}, {0, 1, 2, 3, 4, 5}}});
    ShadowVolume v;
    v.initFromPod(scene, "quad");
    EXPECT_EQ(v.openEdgeCount(), c.openEdges);
    EXPECT_EQ(v.trianglesShareEdge(v.edges()[1], 1), c.openEdges == 4u);
  }
}

TEST_F(ShadowVolumeFake, NamesLongerThanSixtyFourCharactersLeaveTheVolumeNameless) {
  const std::string name64(64, 'n');
  const std::string name65(65, 'n');
  const TestMeshNode tri{"", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}};
  TestMeshNode longNode = tri;
  longNode.name = name64;
  TestMeshNode tooLong = tri;
  tooLong.name = name65;

  fillTestScene(scene, {longNode, tooLong});
  ShadowVolume v;
  v.initFromPod(scene, name64.c_str());
  EXPECT_EQ(v.nameLength(), 64);
  EXPECT_TRUE(v.initialised());
  v.initFromPod(scene, name65.c_str());
  EXPECT_EQ(v.nameLength(), 0);
  EXPECT_STREQ(v.name(), "");
  EXPECT_FALSE(v.initialised()) << "a nameless volume matches only a node without a name";

  fillTestScene(scene, {tooLong, tri});
  v.initFromPod(scene, name65.c_str());
  EXPECT_TRUE(v.initialised());
  v.initFromPod(scene, "missing");
  EXPECT_FALSE(v.initialised());
  EXPECT_EQ(v.volumeTriangleCount(), 0);
}

TEST_F(ShadowVolumeFake, SingularPoseKeepsThePreviousVolume) {
  fillTestScene(scene, {testBox("box", 0, 0, 0, 1, 1, 1)});
  ShadowVolume v;
  v.initFromPod(scene, "box");
  const float light[3] = {-0.442525f, -0.990755f, -0.728824f};
  v.update(0, light, translation(5, 6, 7));
  const int triangles = v.volumeTriangleCount();
  const std::vector<float> vertices = v.volumeVertices();
  ASSERT_GT(triangles, 0);
  xt::Mat4 flat = xt::Mat4::identity;
  flat.m[10] = 0.0f;  // squashed onto a plane
  fake.clearCalls();
  v.update(0, light, flat);
  EXPECT_EQ(v.volumeTriangleCount(), triangles);
  EXPECT_EQ(v.volumeVertices(), vertices);
  EXPECT_EQ(fake.calls.size(), 0u) << "the geometry is not touched";

  // A tiny but regular scale still updates (the light is taken into model space).
  xt::Mat4 small = xt::Mat4::identity;
  small.m[0] = small.m[5] = small.m[10] = 0.001f;
  v.update(0, light, small);
  EXPECT_GT(v.volumeTriangleCount(), 0);
  EXPECT_NE(v.volumeVertices(), vertices);
}

TEST_F(ShadowVolumeFake, ModelMatrixTurnsTheLightIntoModelSpace) {
  fillTestScene(scene, {{"tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}}});
  ShadowVolume v;
  v.initFromPod(scene, "tri");
  // The node turned upside down about x: a light travelling down world z meets its back.
  xt::Mat4 flip = xt::Mat4::identity;
  flip.m[5] = -1.0f;
  flip.m[10] = -1.0f;
  flip.m[12] = 100.0f;  // translation plays no part in a direction
  const float light[3] = {0.0f, 0.0f, -1.0f};
  v.update(1, light, flip);
  EXPECT_EQ(vertex(v, 0), (std::array<float, 3>{0.0f, 0.0f, 1e6f}));
  EXPECT_EQ(v.volumeTriangleCount(), 3) << "no lit face, so no cap";
}

TEST_F(ShadowVolumeFake, FinelySplitOpenMeshesNeverOverrunTheVolume) {
  // Eight triangles over the same three vertices, turned alternately: four times as many
  // volume vertices as the mesh has would be 12, the lit caps and silhouette need 43.
  TestMeshNode node{"layers", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}};
  for (int t = 0; t < 8; ++t) {
    if (t % 2 == 0)
      node.indices.insert(node.indices.end(), {0, 1, 2});
    else
      node.indices.insert(node.indices.end(), {0, 2, 1});
  }
  fillTestScene(scene, {node});
  ShadowVolume v;
  v.initFromPod(scene, "layers");
  const float light[3] = {0.0f, 0.0f, -1.0f};
  v.update(1, light, xt::Mat4::identity);
  EXPECT_EQ(v.volumeVertexCount(), 43);
  EXPECT_EQ(v.volumeTriangleCount(), 19);
  for (int i = 0; i < v.volumeTriangleCount() * 3; ++i) EXPECT_LT(v.volumeIndices()[size_t(i)], 43);

  // Many separate triangles, every edge open: all caps and all edges fit.
  TestMeshNode scattered{"scattered", {}, {}};
  for (uint16_t t = 0; t < 300; ++t) {
    const float x = float(t) * 3.0f;
    scattered.positions.insert(scattered.positions.end(), {x, 0, 0, x + 1, 0, 0, x, 1, 0});
    scattered.indices.insert(scattered.indices.end(), {uint16_t(3 * t), uint16_t(3 * t + 1), uint16_t(3 * t + 2)});
  }
  fillTestScene(scene, {scattered});
  v.initFromPod(scene, "scattered");
  EXPECT_EQ(v.openEdgeCount(), 900u);
  v.update(1, light, xt::Mat4::identity);
  EXPECT_EQ(v.volumeVertexCount(), 1 + 900 + 1800);
  EXPECT_EQ(v.volumeTriangleCount(), 300 + 900);
}

TEST_F(ShadowVolumeFake, TrianglesPointingOutsideTheVerticesAreLeftOut) {
  fillTestScene(scene, {{"bad", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 1, 7}}});
  ShadowVolume v;
  v.initFromPod(scene, "bad");
  EXPECT_TRUE(v.initialised());
  EXPECT_EQ(v.triangleCount(), 1u);
  const float light[3] = {0.0f, 0.0f, -1.0f};
  v.update(1, light, xt::Mat4::identity);
  EXPECT_EQ(v.volumeTriangleCount(), 4);
}

TEST_F(ShadowVolumeFake, UpdatesReuseTheGeometry) {
  fillTestScene(scene, {testBox("box", 0, 0, 0, 1, 1, 1)});
  ShadowVolume v;
  v.initFromPod(scene, "box");
  const float light[3] = {-0.442525f, -0.990755f, -0.728824f};
  v.update(0, light, xt::Mat4::identity);
  const xt::StaticGeometryGLES2* first = v.geometry();
  ASSERT_NE(first, nullptr);
  v.update(0, light, translation(1, 2, 3));
  EXPECT_EQ(v.geometry(), first);
  EXPECT_EQ(fake.count("glGenBuffers"), 2) << "one index and one vertex buffer, refilled in place";
  v.releaseGeometry();
  EXPECT_EQ(v.geometry(), nullptr);
}

}  // namespace
