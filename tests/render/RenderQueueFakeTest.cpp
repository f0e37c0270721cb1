// What the render queue hands to GL, checked through the recording fake: bucket order,
// per-command uniforms, the immediate batch and its ranges, and the text placement.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "render/RenderQueue.h"
#include "tests/TempFolder.h"
#include "tests/render/LogCapture.h"
#include "xt/FileSystem.h"
#include "xt/base/Log.h"
#include "xt/gl/EffectFile.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/ResourceManager.h"
#include "xt/gl/Texture.h"

namespace {

// The uniforms every fake program reports, by location 100 + index.
enum Uniform { MV, MVP, COLOR, TEXTURE, SCALE_OFFSET, LIGHT_DIR, LIGHT_INTENSITY, ALPHA_REF };

// Fixture shared by the queue tests. Each program reports the eight uniforms below, and each
// effect slot gets a parsed effect of its own. The queue's batches and null texture exist before
// any test runs. The recorded calls are cleared at the end of set-up, so a test's searches of
// fake.calls see only what the test itself caused.
class QueueFake : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    // The order of this list must follow enum Uniform, because uploads() finds a uniform by the
    // location of its index; COLOR is therefore the third entry here.
    fake.uniforms = {{"u_mvMatrix", 1, GL_FLOAT_MAT4},        {"u_mvpMatrix", 1, GL_FLOAT_MAT4},
                     {"u_color", 1, GL_FLOAT_VEC4},           {"u_textureMain", 1, GL_SAMPLER_2D},
                     {"u_tex0ScaleOffset", 1, GL_FLOAT_VEC4}, {"u_lightDir", 1, GL_FLOAT_VEC3},
                     {"u_lightIntensity", 1, GL_FLOAT},       {"u_alphaRef", 1, GL_FLOAT}};
    // Each slot gets its own program (a different text), as the real files do.
    for (int32_t slot = 0; slot < EffectSlot::Count; ++slot) {
      // Only DepthlessOpaque's pass sets CullMode BACK, which the culling tests rely on; every
      // other slot culls nothing. The slot number inside Source makes each program text differ.
      std::string text = "Effect E" + std::to_string(slot) + R"( { RasterizerState R { CullMode = )" +
                         (slot == EffectSlot::DepthlessOpaque ? "BACK" : "NONE") +
                         R"( } Technique GLES2 { Pass P { RasterizerState = R Source = "// )" + std::to_string(slot) +
                         R"(" } } })";
      // The slot's file name is passed along with the text, and the parsed effect is held by that
      // slot in the queue's state.
      queue.state().effects[slot] = xt::parseEffectText(EffectSlot::fileName(slot), text.c_str());
    }
    // Both return 0 on success. ASSERT ends SetUp at the first failure, and derived fixtures
    // detect that with HasFatalFailure.
    ASSERT_EQ(queue.createBatches(), 0);
    ASSERT_EQ(queue.createNullTexture(), 0);
    // geometry takes ownership of the triangle; makeGeometry hands over the raw pointer.
    geometry.reset(makeGeometry());
    // Without this, the set-up's own GL calls would show up in every count a test makes.
    fake.clearCalls();
  }
  // Tear-down runs in reverse order: the geometry goes first, then the queue is shut down, and the
  // device is torn down last.
  void TearDown() override {
    geometry.reset();
    queue.shutdown();
    FakeDevice::TearDown();
  }

  // Takes the triangle out of oneTriangle's unique_ptr so geometry.reset() can adopt it.
  static xt::StaticGeometryGLES2* makeGeometry() { return oneTriangle().release(); }

  // An identity transform with element 14 set to z. The blended-bucket test sorts commands by this
  // value, so atDepth(-5) draws before atDepth(0).
  static xt::Mat4 atDepth(float z) {
    xt::Mat4 m = xt::Mat4::identity;
    m.m[14] = z;
    return m;
  }

  // The values uploaded to one uniform, oldest first.
  std::vector<std::vector<float>> uploads(Uniform u) const {
    std::vector<std::vector<float>> out;
    for (const fake::Call& c : fake.calls)
      if (c.name.rfind("glUniform", 0) == 0 && c.i(0) == fake::uniformLocation(size_t(u))) out.push_back(c.floats);
    return out;
  }

  // The four corners of an axis-aligned rectangle as twelve floats (x, y, z each), in the order
  // (x0,y0), (x1,y0), (x1,y1), (x0,y1), all at depth z.
  static std::array<float, 12> square(float x0, float y0, float x1, float y1, float z = 0.0f) {
    return {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
  }

  // The queue under test; tests read and write its state() directly.
  RenderQueue queue;
  // The one-triangle mesh that every drawMesh call in these tests uses.
  std::unique_ptr<xt::StaticGeometryGLES2> geometry;
};

// Three blended meshes are queued at z -5, 3 and 0, then one opaque mesh. The flush must draw the
// opaque mesh first, then the blended ones sorted by ascending z, each with its own colour upload.
TEST_F(QueueFake, BucketsDrawInFixedOrderAndBlendedCommandsBackToFront) {
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  const float depths[3] = {-5.0f, 3.0f, 0.0f};
  for (float z : depths) {
    queue.setColor(0.1f, 0.2f, (z + 10.0f) / 20.0f, 1.0f);  // blue tells the depth
    queue.drawMesh(geometry.get(), nullptr, atDepth(z));
  }
  // Queued last, drawn first: the opaque bucket always goes before the blended one.
  queue.setMode(RenderMode::Opaque);
  queue.setColor(0.9f, 0.9f, 0.9f, 1.0f);
  queue.drawMesh(geometry.get(), nullptr, atDepth(7.0f));
  queue.flushAll();

  // There is one colour upload per command, so the upload order is the draw order.
  auto colors = uploads(COLOR);
  ASSERT_EQ(colors.size(), 4u);
  EXPECT_FLOAT_EQ(colors[0][0], 0.9f);
  const float expected[3] = {-5.0f, 0.0f, 3.0f};
  // The blended uploads come out in z order, even though 3 was queued before 0: z -5 gives blue
  // (-5+10)/20 = 0.25, then 0 gives 0.5, then 3 gives 0.65.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(colors[size_t(i) + 1][2], (expected[i] + 10.0f) / 20.0f) << i;
  // One glDrawElements per queued command, four in all.
  EXPECT_EQ(fake.count("glDrawElements"), 4);
  // flushAll leaves every bucket empty, so nothing is drawn twice on the next flush.
  for (const CommandBucket& b : queue.state().buckets) EXPECT_TRUE(b.empty());
}

// The scenery queued behind the scene goes after the rest of its opaque or alpha-tested
// bucket, whichever flush draws it; blended scenery keeps its place back to front.
TEST_F(QueueFake, SceneryQueuedBehindTheSceneDrawsLastOfItsBucket) {
  // The same queue is checked twice. The first round uses flushOpaque, which draws the opaque and
  // alpha-tested buckets; the second uses flushAll with two blended meshes added.
  for (const bool opaqueOnly : {false, true}) {
    // Each round reads only its own colour uploads.
    fake.clearCalls();
    // red: queuing order; green 1: behind the scene
    auto queueOne = [&](std::int32_t mode, float order, bool behind, float z) {
      // drawMesh reads the flag when it queues the command, so the flag must be set before each
      // call.
      queue.state().behindScene = behind;
      queue.setMode(mode);
      queue.setColor(order / 10.0f, behind ? 1.0f : 0.0f, 0.0f, 1.0f);
      queue.drawMesh(geometry.get(), nullptr, atDepth(z));
    };
    queueOne(RenderMode::Opaque, 1, true, -50.0f);
    queueOne(RenderMode::Opaque, 2, false, 0.0f);
    queueOne(RenderMode::AlphaTest, 3, true, -40.0f);
    queueOne(RenderMode::Opaque, 4, true, -60.0f);
    queueOne(RenderMode::AlphaTest, 5, false, 0.0f);
    queueOne(RenderMode::Opaque, 6, false, 1.0f);
    // Cleared so that nothing queued afterwards is marked as behind the scene.
    queue.state().behindScene = false;
    if (opaqueOnly) {
      queue.flushOpaque();
    } else {
      queueOne(RenderMode::AlphaTestAndBlendColorize, 7, true, -70.0f);
      queueOne(RenderMode::AlphaTestAndBlendColorize, 8, false, -80.0f);
      queue.state().behindScene = false;
      queue.flushAll();
    }
    std::vector<float> drawn;
    // Red holds the queuing number divided by ten; rounding undoes float error, so 0.6f times 10
    // gives 6.
    for (const std::vector<float>& c : uploads(COLOR)) drawn.push_back(std::round(c[0] * 10.0f));
    // Traced: the opaque bucket draws 2 and 6 (in front, queue order), then 1 and 4 (behind, queue
    // order, although 4 is deeper at -60). The alpha-test bucket draws 5, then 3. The blended
    // bucket draws 8 at z -80 before 7 at -70, back to front regardless of the behind flag.
    const std::vector<float> expected =
        opaqueOnly ? std::vector<float>{2, 6, 1, 4, 5, 3} : std::vector<float>{2, 6, 1, 4, 5, 3, 8, 7};
    EXPECT_EQ(drawn, expected) << (opaqueOnly ? "flushOpaque" : "flushAll");
    // Empties whatever the round left queued, so the second round starts with empty buckets.
    queue.flushAll();
  }
}

// setMode switches effect and bucket as a pair. A mode the table does not hold must leave both as
// they were.
TEST_F(QueueFake, ModesOutsideTheTableChangeNothing) {
  queue.setMode(RenderMode::AlphaTest);
  RenderQueueState& s = queue.state();
  xt::Effect* effect = s.effect;
  CommandBucket* bucket = s.bucket;
  ASSERT_EQ(effect, s.effects[EffectSlot::AlphaTest].get());
  ASSERT_EQ(bucket, &s.buckets[BucketKind::AlphaTest]);
  // Values above the table, negative, and far out: none of them switches the effect or the bucket.
  for (int32_t mode : {13, -1, 1000}) {
    queue.setMode(mode);
    EXPECT_EQ(s.effect, effect) << mode;
    EXPECT_EQ(s.bucket, bucket) << mode;
  }
  // Every mode of the table pairs its effect with its bucket.
  queue.setMode(RenderMode::ShadowMapOpaque);
  EXPECT_EQ(s.effect, s.effects[EffectSlot::ShadowMapOpaque].get());
  EXPECT_EQ(s.bucket, &s.buckets[BucketKind::Opaque]);
  queue.setMode(RenderMode::AdditiveAlphaTestAndBlendColorize);
  EXPECT_EQ(s.bucket, &s.buckets[BucketKind::Blended]);
}

// Mesh commands ignore setColor's alpha of 0.5. drawMesh uploads alpha 1 and drawMeshWithTexture
// uploads the alpha passed to it, while red, green and blue come from setColor in both.
TEST_F(QueueFake, MeshCommandsTakeTheirAlphaFromTheCallNotTheColour) {
  queue.setMode(RenderMode::Opaque);
  queue.setColor(0.25f, 0.5f, 0.75f, 0.5f);
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);
  // Flushing after each call gives exactly one colour upload per command.
  queue.flushAll();
  queue.drawMeshWithTexture(geometry.get(), nullptr, xt::Mat4::identity, 0.3f);
  queue.flushAll();
  auto colors = uploads(COLOR);
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_EQ(colors[0], (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(colors[1], (std::vector<float>{0.25f, 0.5f, 0.75f, 0.3f}));
}

// The first command is queued with the default light and the second with none. Changing the
// direction after the first draw must not reach that command. The intensity set afterwards must
// reach it, because intensity is read at flush time.
TEST_F(QueueFake, LightDirectionIsTakenWhenQueuedAndIntensityWhenFlushed) {
  LightRecord light;
  queue.setMode(RenderMode::Opaque);
  queue.setLight(&light);  // direction (-1, -1, 0)
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);
  // Changed after queuing, yet the first command still uploads (-1, -1, 0).
  light.direction[0] = 5.0f;
  queue.setLight(&light);
  // Stored in the light record itself, as the last expectation checks.
  queue.setLightIntensity(0.25f);
  queue.setLight(nullptr);
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);  // no light: shown unshaded
  queue.flushAll();

  auto directions = uploads(LIGHT_DIR);
  auto intensities = uploads(LIGHT_INTENSITY);
  ASSERT_EQ(directions.size(), 2u);
  EXPECT_EQ(directions[0], (std::vector<float>{-1.0f, -1.0f, 0.0f}));
  // No light gives a zero direction and full intensity 1.
  EXPECT_EQ(directions[1], (std::vector<float>{0.0f, 0.0f, 0.0f}));
  ASSERT_EQ(intensities.size(), 2u);
  EXPECT_FLOAT_EQ(intensities[0][0], 0.25f);
  EXPECT_FLOAT_EQ(intensities[1][0], 1.0f);
  EXPECT_FLOAT_EQ(light.intensity, 0.25f);
}

// flush(true) draws with front faces culled. The next flush of the same back-culling pass must
// then issue glCullFace(GL_BACK) exactly once, which happens only if the GL state cache recorded
// GL_FRONT.
TEST_F(QueueFake, FrontFaceCullingFlushLeavesTheDeviceCacheTruthful) {
  queue.setMode(RenderMode::DepthlessOpaque);  // its pass culls back faces
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);
  queue.flush(true);
  auto culls = fake.callsTo("glCullFace");
  ASSERT_FALSE(culls.empty());
  // The last cull call of the volume flush selects front faces.
  EXPECT_EQ(culls.back().i(0), GL_FRONT);

  fake.clearCalls();
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);
  queue.flushAll();
  culls = fake.callsTo("glCullFace");
  ASSERT_EQ(culls.size(), 1u);
  EXPECT_EQ(culls[0].i(0), GL_BACK);
}

// Culling is decided per command from cullBackFaces at queue time. After the flush, the state
// cache must match the last draw's state.
TEST_F(QueueFake, BackFaceCullingIsKeptPerCommandAndTheCacheFollows) {
  // Opaque's pass culls nothing; the flag holds only for what was queued while it was set.
  queue.setMode(RenderMode::Opaque);
  queue.state().cullBackFaces = true;
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);
  queue.state().cullBackFaces = false;
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);
  queue.flushAll();
  // The state each draw call saw: culling on for the first two, off again for the third.
  std::vector<std::string> seen;
  // Replays the recorded calls as GL would apply them, starting with culling off and back faces
  // selected, and notes the state at each draw.
  bool culling = false;
  GLint face = GL_BACK;
  for (const fake::Call& c : fake.calls) {
    if (c.name == "glEnable" && c.i(0) == GL_CULL_FACE) culling = true;
    if (c.name == "glDisable" && c.i(0) == GL_CULL_FACE) culling = false;
    if (c.name == "glCullFace") face = c.i(0);
    if (c.name == "glDrawElements") seen.push_back(culling ? (face == GL_BACK ? "back" : "front") : "none");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"back", "back", "none"}));
  // The last draw ran without culling, and the cache reads NONE to match.
  EXPECT_EQ(xt::glStateCache.cullMode, xt::CullMode::NONE);

  // The volume pass's front-face flush wins over the flag.
  fake.clearCalls();
  // Queued with the flag on, but flushed with front-face culling.
  queue.state().cullBackFaces = true;
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);
  queue.state().cullBackFaces = false;
  queue.flush(true);
  const auto culls = fake.callsTo("glCullFace");
  ASSERT_FALSE(culls.empty());
  EXPECT_EQ(culls.back().i(0), GL_FRONT);
}

// Two sprites with different textures share immediate batch 0. The first takes indices 0 to 5 and
// the second 6 to 11, six indices per four-corner quad. Their UV scale and offset are written into
// the vertices rather than into the command.
TEST_F(QueueFake, SpritesShareTheImmediateBatchInConsecutiveRanges) {
  xt::Texture2D_GLES2 a, b;
  xt::Sprite first, second;
  first.texture = &a;
  second.texture = &b;
  second.uvScaleX = 0.5f;
  second.uvOffsetX = 0.25f;
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  auto corners = square(0, 0, 10, 10);
  // addSprite returns the number of quads added, one here.
  EXPECT_EQ(queue.addSprite(corners.data(), 4, &first, xt::Mat4::identity, nullptr, nullptr), 1);
  EXPECT_EQ(queue.addSprite(corners.data(), 4, &second, xt::Mat4::identity, nullptr, nullptr), 1);

  const CommandBucket& bucket = queue.state().buckets[BucketKind::Blended];
  ASSERT_EQ(bucket.commands.size(), 2u);
  const DrawCommand& c0 = bucket.commands[0];
  const DrawCommand& c1 = bucket.commands[1];
  // Both commands point at the same batch geometry, so one buffer serves both draws.
  EXPECT_EQ(c0.batch, queue.state().batches[0].geometry.get());
  EXPECT_EQ(c1.batch, c0.batch);
  EXPECT_EQ(c0.firstIndex, 0);
  EXPECT_EQ(c0.indexCount, 6);
  EXPECT_EQ(c1.firstIndex, 6);
  EXPECT_EQ(c1.indexCount, 6);
  EXPECT_EQ(c0.texture, &a);
  EXPECT_EQ(c1.texture, &b);
  // The coordinates are already in atlas space: the command's own transform is neutral.
  EXPECT_FLOAT_EQ(c1.textureScaleOffset[0], 1.0f);
  EXPECT_FLOAT_EQ(c1.textureScaleOffset[2], 0.0f);
  // Each sprite has four vertices, so the second sprite starts at v[4].
  const auto* v = reinterpret_cast<const QuadVertex*>(queue.state().batches[0].desc.vertices);
  EXPECT_FLOAT_EQ(v[4].texCoord[0], 0.25f);  // corner (0, 1) of the second sprite
  // At corner (1, 1), u = 0.25 + 0.5 × 1 = 0.75, and v keeps its full 1 because only X was scaled.
  EXPECT_FLOAT_EQ(v[5].texCoord[0], 0.75f);
  EXPECT_FLOAT_EQ(v[5].texCoord[1], 1.0f);
  // No colour was passed, so every vertex is opaque white.
  EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
}

// The quad's colour is packed into each vertex, and its alpha, quantised to a byte, also goes to
// the command. A null sprite falls back to the queue's null sprite texture.
TEST_F(QueueFake, QuadColourGoesToTheVerticesAndItsAlphaToTheCommand) {
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  auto corners = square(0, 0, 1, 1);
  const float color[4] = {1.0f, 0.0f, 0.0f, 0.5f};
  queue.addSprite(corners.data(), 4, nullptr, xt::Mat4::identity, color, nullptr);
  const DrawCommand& c = queue.state().buckets[BucketKind::Blended].commands[0];
  // 0.5 becomes byte 128, so the command's alpha is 128/255 rather than exactly 0.5.
  EXPECT_FLOAT_EQ(c.alpha, 128.0f / 255.0f);
  EXPECT_EQ(c.color[0], 1.0f);
  EXPECT_EQ(c.texture, queue.state().nullSprite.texture);
  const auto* v = reinterpret_cast<const QuadVertex*>(queue.state().batches[0].desc.vertices);
  // Packed with alpha in the top byte and red in the lowest: red 1 gives 0xFF, alpha 0.5 gives
  // 0x80, and green and blue are 0.
  EXPECT_EQ(v[3].color, 0x800000FFu);
}

// In lit mode, each quad's vertices carry the quad's face normal. Four collinear points have no
// face and get a zero normal. Flat mode gives (0, 0, 1) whatever the points.
TEST_F(QueueFake, LitQuadsGetTheirFaceNormal) {
  queue.beginLitQuads();
  queue.setMode(RenderMode::Opaque);
  const float color[4] = {1, 1, 1, 1};
  const float uv[16] = {};
  auto flat = square(0, 0, 1, 1);
  // Four points on the x axis, so every triangle made from them has zero area.
  const float degenerate[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  queue.addVertices(flat.data(), 4, nullptr, 0, color, 1, uv, 4, nullptr, xt::Mat4::identity);
  queue.addVertices(degenerate, 4, nullptr, 0, color, 1, uv, 4, nullptr, xt::Mat4::identity);
  const auto* v = reinterpret_cast<const QuadVertex*>(queue.state().batches[0].desc.vertices);
  for (int j = 0; j < 4; ++j) {
    // The flat square in the xy plane faces +z. The degenerate quad after it, at v[4] to v[7],
    // gets (0, 0, 0).
    EXPECT_EQ(std::vector<float>(v[j].normal, v[j].normal + 3), (std::vector<float>{0, 0, 1})) << j;
    EXPECT_EQ(std::vector<float>(v[4 + j].normal, v[4 + j].normal + 3), (std::vector<float>{0, 0, 0})) << j;
  }
  // Flat quads always face the viewer.
  queue.endLitQuads();
  queue.beginFlatQuads();
  queue.addVertices(degenerate, 4, nullptr, 0, color, 1, uv, 4, nullptr, xt::Mat4::identity);
  // Reads through the vertex pointer taken in lit mode; in flat mode even the degenerate points
  // give z = 1.
  EXPECT_EQ(v[0].normal[2], 1.0f);
}

// Quads beyond the immediate batch's capacity flush the full batch to GL and restart it at 0. This
// holds across many addSprite calls and within one addVertices call, and the summed index counts
// show that no quad is lost.
TEST_F(QueueFake, AFullImmediateBatchIsDrawnAndRefilledNeverOverwritten) {
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  auto corners = square(0, 0, 1, 1);
  // Two full batches of four-vertex quads, plus five more.
  const int quads = 2 * RenderQueue::kImmediateVertices / 4 + 5;
  for (int i = 0; i < quads; ++i) queue.addSprite(corners.data(), 4, nullptr, atDepth(float(i)), nullptr, nullptr);
  // Two full batches went to GL on the way; what is queued now starts again at 0.
  const CommandBucket& bucket = queue.state().buckets[BucketKind::Blended];
  // Only the five quads after the second full batch are still queued.
  ASSERT_EQ(bucket.commands.size(), 5u);
  EXPECT_EQ(bucket.commands[0].firstIndex, 0);
  // Five quads times four vertices gives 20 vertices in use.
  EXPECT_EQ(queue.state().batches[0].used, 20);
  queue.flushAll();

  int64_t indices = 0;
  // The second argument of each glDrawElements is its index count, six per quad.
  for (const fake::Call& c : fake.callsTo("glDrawElements")) indices += c.i(1);
  EXPECT_EQ(indices, int64_t(quads) * 6);

  // One call bigger than the batch is split the same way.
  fake.clearCalls();
  std::vector<float> many;
  // One batch's worth plus three quads, all in a single call.
  const int bigQuads = RenderQueue::kImmediateVertices / 4 + 3;
  for (int i = 0; i < bigQuads; ++i) many.insert(many.end(), corners.begin(), corners.end());
  const float color[4] = {1, 1, 1, 1};
  const float uv[16] = {};
  // The return value counts every quad of the call, including those placed after the split.
  EXPECT_EQ(queue.addVertices(many.data(), 4 * bigQuads, nullptr, 0, color, 1, uv, 4, nullptr, xt::Mat4::identity),
            bigQuads);
  queue.flushAll();
  indices = 0;
  for (const fake::Call& c : fake.callsTo("glDrawElements")) indices += c.i(1);
  EXPECT_EQ(indices, int64_t(bigQuads) * 6);
}

// A mesh without vertex colours must see a constant colour attribute of white; four components
// summing to 4 match (1, 1, 1, 1).
TEST_F(QueueFake, MeshesWithoutVertexColoursReadWhite) {
  queue.setMode(RenderMode::Opaque);
  queue.drawMesh(geometry.get(), nullptr, xt::Mat4::identity);
  queue.flushAll();
  auto constants = fake.callsTo("glVertexAttrib4f");
  ASSERT_FALSE(constants.empty());
  EXPECT_EQ(constants[0].i(0), xt::VertexAttrib::COLOR);
  EXPECT_EQ(constants[0].f(1) + constants[0].f(2) + constants[0].f(3) + constants[0].f(4), 4.0);
}

// --- text, over the generated fonts ---

class TextFake : public QueueFake {
 protected:
  // Loads the two fonts from the resource folder. The queue's state must hold the resource manager
  // before loadFonts runs.
  void SetUp() override {
    QueueFake::SetUp();
    // Stops here when the base set-up failed fatally, because its ASSERTs return only from
    // QueueFake::SetUp.
    if (HasFatalFailure()) return;
    resources = std::make_unique<xt::ResourceManager>(&files, xt::String(RV_RESOURCES_DIR));
    queue.state().resources = resources.get();
    // Returns 0 when both fonts and their pages load.
    ASSERT_EQ(queue.loadFonts(RV_RESOURCES_DIR "Fonts/"), 0);
  }
  // The queue is shut down while the resource manager still exists. QueueFake::TearDown calls
  // shutdown again, so a second call must do no harm.
  void TearDown() override {
    queue.shutdown();
    resources.reset();
    QueueFake::TearDown();
  }
  // The vertex array of a font's glyph batch. Each glyph takes four vertices, so glyph n starts at
  // index 4n.
  const xt::QuadBatchVertex* glyphVertices(int font) const {
    return reinterpret_cast<const xt::QuadBatchVertex*>(
        queue.state().fonts[size_t(font)].batch->geometry->desc()->vertices);
  }
  // The number of glyphs currently queued in the font's batch.
  int32_t glyphCount(int font) const { return queue.state().fonts[size_t(font)].batch->recordCount; }
  // Font 0's glyph for a code point. The find result is dereferenced, so the glyph must exist.
  const xt::Glyph& glyph(uint32_t c) const { return *queue.state().fonts[0].font->glyphs.find(c); }

  xt::IOSFileSystem files;  // the disk, read by the resource manager
  std::unique_ptr<xt::ResourceManager> resources;
};

// After loading there are two fonts in a fixed order, each with a page texture, a positive line
// height and the white-square glyph. Font 0 is current, the text scale is 1 and the shadow offset
// is 2. Measuring a null string gives width 0 and leaves the scale at 1.
TEST_F(TextFake, FontsLoadWithTheirPagesAndScaleOne) {
  const RenderQueueState& s = queue.state();
  ASSERT_EQ(s.fonts.size(), 2u);
  EXPECT_EQ(s.fonts[0].name, "Aldo_0");
  EXPECT_EQ(s.fonts[1].name, "Aldo_outline_0");
  for (const FontSlot& f : s.fonts) {
    EXPECT_NE(f.page->texture, nullptr);
    EXPECT_GT(f.font->lineHeight, 0.0f);
    EXPECT_NE(f.font->glyphs.find(xt::BitmapFont::kWhiteSquare), nullptr);
  }
  EXPECT_EQ(s.font, s.fonts[0].font.get());
  EXPECT_FLOAT_EQ(queue.getTextScale(), 1.0f);
  EXPECT_FLOAT_EQ(s.textShadowOffset[0], 2.0f);
  // Both outputs start at -1, which shows that measureText writes them even for a null string.
  float width = -1, scale = -1;
  queue.measureText(&width, &scale, nullptr);
  EXPECT_EQ(width, 0.0f);
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(queue.textWidth(nullptr), 0.0f);
}

// A 100-wide string is drawn at x = 50 under each flags value; the first glyph's left edge shows
// where the box starts.
TEST_F(TextFake, AlignmentFlagsPlaceTheTextBox) {
  // Scale the text so it is exactly 100 wide.
  queue.setTextScale(1.0f);
  const float unit = queue.textWidth("Rallyvane");
  ASSERT_GT(unit, 0.0f);
  // textWidth grows with the scale, so a scale of 100/unit makes the string 100 wide.
  const float scale = 100.0f / unit;
  queue.setTextScale(scale);
  ASSERT_NEAR(queue.textWidth("Rallyvane"), 100.0f, 1e-3f);
  // Text scale divided by line height converts page pixels to output units, and the first glyph's
  // xoffset is scaled by it.
  const float s = scale / queue.state().font->lineHeight;
  const float left = float(glyph('R').xoffset) * s;

  struct Case {
    int32_t flags;
    float start;
  };
  // Traced with x = 50 and width 100: flags 1 starts the box at 0, centred on x; flags 2 starts it
  // at -50, ending at x; flags 0 and 3 start it at 50.
  for (Case c : {Case{1, 0.0f}, Case{3, 50.0f}, Case{0, 50.0f}, Case{2, -50.0f}}) {
    queue.state().textStyle.flags = c.flags;
    queue.drawText(50.0f, 20.0f, "%s", "Rallyvane");
    EXPECT_NEAR(glyphVertices(0)[0].x, c.start + left, 1e-3f) << c.flags;
    // Flushing empties the font batch, so the next case's first glyph is again at vertex 0.
    queue.flushText(xt::Mat4::identity);
  }
}

// Kerning moves the second glyph of a pair and never the first. A character missing from the font
// is drawn and measured as the white square.
TEST_F(TextFake, KerningStartsAtTheSecondCharacterAndMissingGlyphsShowTheSquare) {
  const xt::BitmapFont& font = *queue.state().font;
  // A pair the display face kerns.
  const int32_t* amount = nullptr;
  // Zero-filled, so pair stays a terminated two-character string.
  char pair[3] = {};
  // Stops at the first pair found; if the face kerns none of these pairs, the ASSERT below ends
  // the test.
  for (char a : std::string("AVTWYLPF")) {
    for (char b : std::string("AVTWYoae")) {
      if ((amount = font.kernings.find(a, b))) {
        pair[0] = a;
        pair[1] = b;
        break;
      }
    }
    if (amount) break;
  }
  ASSERT_NE(amount, nullptr) << "the display face kerns none of the usual pairs";
  // With the scale equal to the line height, s = 1 and vertex positions are in page pixels.
  queue.setTextScale(font.lineHeight);  // s = 1: page pixels
  queue.drawText(0, 0, "%s", pair);
  const xt::QuadBatchVertex* v = glyphVertices(0);
  EXPECT_FLOAT_EQ(v[0].x, float(glyph(uint32_t(pair[0])).xoffset));
  // The second glyph sits at the first glyph's advance, plus the kerning amount, plus its own
  // xoffset.
  EXPECT_FLOAT_EQ(v[4].x, float(glyph(uint32_t(pair[0])).xadvance + *amount + glyph(uint32_t(pair[1])).xoffset));
  queue.flushText(xt::Mat4::identity);

  // A CJK character the fonts lack comes out as the white square.
  queue.drawText(0, 0, "\xE4\xB8\x80");
  // Exactly one glyph is queued for the missing character.
  ASSERT_EQ(glyphCount(0), 1);
  // Its width is the advance of code point 0x25A1, the glyph the font draws in its place.
  EXPECT_FLOAT_EQ(queue.textWidth("\xE4\xB8\x80"), float(glyph(0x25A1).xadvance));
}

// A shadowed string queues a black copy first and then the text, so the text draws over it. Both
// keep the text colour's alpha and sit 2 apart on each axis, from textShadowOffset.
TEST_F(TextFake, ShadowedTextQueuesABlackCopyFirst) {
  queue.setTextScale(30.0f);
  queue.setTextColor(1.0f, 0.0f, 0.0f, 0.5f);
  queue.drawTextShadowed(10.0f, 40.0f, "%d", 7);
  ASSERT_EQ(glyphCount(0), 2);
  const xt::QuadBatchVertex* v = glyphVertices(0);
  for (int i = 0; i < 4; ++i) {
    // Black, with alpha 0x80 taken from the text colour's 0.5.
    EXPECT_EQ(v[i].color, 0x80000000u) << i;
    // Red with the same alpha, packed as in the sprite test.
    EXPECT_EQ(v[4 + i].color, 0x800000FFu) << i;
    // Shadow minus text is +2 on both axes; the shadow's vertices come first.
    EXPECT_FLOAT_EQ(v[i].x - v[4 + i].x, 2.0f);
    EXPECT_FLOAT_EQ(v[i].y - v[4 + i].y, 2.0f);
  }
}

// After the buckets, each font with queued glyphs is drawn in one call: the sprite's 6 indices,
// then font 0's two glyphs, then font 1's three glyphs.
TEST_F(TextFake, TextPagesAreDrawnAfterTheBucketsOncePerFont) {
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  auto corners = square(0, 0, 1, 1);
  queue.addSprite(corners.data(), 4, nullptr, xt::Mat4::identity, nullptr, nullptr);
  queue.drawText(0, 0, "ab");
  queue.setFont(1);
  queue.drawText(0, 0, "cd");
  queue.setFont(7);  // no such font: the outline font stays
  queue.drawText(0, 0, "e");
  queue.flushAll();
  auto draws = fake.callsTo("glDrawElements");
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].i(1), 6);
  EXPECT_EQ(draws[1].i(1), 12);  // two glyphs of font 0
  EXPECT_EQ(draws[2].i(1), 18);  // three of font 1
}

// flushText draws only glyphs. It must not reset the immediate batch while a sprite still sits in
// it, or the second sprite's range would start at 0 over the first's.
TEST_F(TextFake, FlushingTextKeepsQueuedQuadsIntact) {
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  auto corners = square(0, 0, 1, 1);
  queue.addSprite(corners.data(), 4, nullptr, xt::Mat4::identity, nullptr, nullptr);
  queue.drawText(0, 0, "label");
  queue.flushText(xt::Mat4::identity);
  queue.addSprite(corners.data(), 4, nullptr, xt::Mat4::identity, nullptr, nullptr);
  const CommandBucket& bucket = queue.state().buckets[BucketKind::Blended];
  ASSERT_EQ(bucket.commands.size(), 2u);
  // Appended after the first sprite's six indices.
  EXPECT_EQ(bucket.commands[1].firstIndex, 6);
  // Once nothing is queued the batch starts again at 0.
  queue.flushAll();
  // Both flushes have run, and nothing is left queued.
  queue.flushText(xt::Mat4::identity);
  queue.addSprite(corners.data(), 4, nullptr, xt::Mat4::identity, nullptr, nullptr);
  // The same bucket object is read again after refilling.
  EXPECT_EQ(bucket.commands[0].firstIndex, 0);
}

// Three 400-glyph lines, 1200 glyphs in all, must reach GL in full: 6 indices each, 7200 indices
// summed over every draw.
TEST_F(TextFake, MoreGlyphsThanAFontBatchHoldsAreDrawnNotDropped) {
  std::string line(400, 'x');
  int64_t expected = 0;
  for (int i = 0; i < 3; ++i) {
    queue.drawText(0, 0, "%s", line.c_str());
    expected += 400 * 6;
  }
  queue.flushAll();
  int64_t indices = 0;
  for (const fake::Call& c : fake.callsTo("glDrawElements")) indices += c.i(1);
  EXPECT_EQ(indices, expected);
}

// A resource folder holding the real effects and atlas, with font files of our choosing.
class FontFolder : public QueueFake {
 protected:
  // Builds a temporary resource folder with copies of the effects and the font files, so a test
  // can edit or delete them before init reads them. The resource manager is rooted at this folder.
  void SetUp() override {
    QueueFake::SetUp();
    folder = std::make_unique<TempFolder>("render-fonts");
    // Ends in a slash, because file names are appended to it directly.
    dir = folder->path() + "/";
    namespace fs = std::filesystem;
    fs::copy(RV_RESOURCES_DIR "Effects", dir + "Effects");
    fs::create_directories(dir + "Fonts");
    for (const char* f : {"FontAtlas.png", "FontAtlas.atlas", "Aldo_0.fnt", "Aldo_outline_0.fnt"})
      fs::copy_file(std::string(RV_RESOURCES_DIR "Fonts/") + f, dir + "Fonts/" + f);
    resources = std::make_unique<xt::ResourceManager>(&files, xt::String(dir.c_str()));
  }
  // Teardown order: the queue first, then the resource manager, then the folder is deleted, then
  // the base fixture.
  void TearDown() override {
    queue.shutdown();
    resources.reset();
    folder.reset();
    QueueFake::TearDown();
  }
  std::unique_ptr<TempFolder> folder;
  std::string dir;
  xt::IOSFileSystem files;  // the disk, read by the resource manager
  std::unique_ptr<xt::ResourceManager> resources;
};

// init loads every effect and the fonts, returns 0, and leaves the queue in DepthlessOpaque with
// the Opaque bucket and no batch mode.
TEST_F(FontFolder, InitLoadsEverythingAndSetsTheStartMode) {
  ASSERT_EQ(queue.init(resources.get(), dir.c_str()), 0);
  const RenderQueueState& s = queue.state();
  for (int32_t slot = 0; slot < EffectSlot::Count; ++slot) EXPECT_NE(s.effects[slot].get(), nullptr) << slot;
  EXPECT_EQ(s.effect, s.effects[EffectSlot::DepthlessOpaque].get());
  EXPECT_EQ(s.bucket, &s.buckets[BucketKind::Opaque]);
  EXPECT_EQ(s.batchMode, BatchMode::None);
  // The alpha-test reference is the queue's own value.
  const xt::UniformList& u = *s.effects[EffectSlot::AlphaTest]->uniforms;
  const int32_t index = u.find("u_alphaRef");
  ASSERT_GE(index, 0);
  float ref = 0;
  // The value is read from the uniform list's raw value buffer at the entry's offset, as four
  // bytes making one float.
  std::memcpy(&ref, &u.values[size_t(u.entries[index].valueOffset)], 4);
  EXPECT_FLOAT_EQ(ref, 0.3f);
}

// A font whose lineHeight is 0 makes init fail with -2, log the font's name, and leave no fonts or
// batches behind.
TEST_F(FontFolder, AFontWithoutLineHeightStopsStartUp) {
  std::ifstream in(dir + "Fonts/Aldo_0.fnt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("lineHeight=");
  ASSERT_NE(at, std::string::npos);
  // Replaces everything from lineHeight= up to the next space, so only the value changes.
  text.replace(at, text.find(' ', at) - at, "lineHeight=0");
  // Overwrites the copy in the temporary folder; the source folder is untouched.
  std::ofstream(dir + "Fonts/Aldo_0.fnt") << text;

  LogCapture log;
  EXPECT_EQ(queue.init(resources.get(), dir.c_str()), -2);
  EXPECT_TRUE(log.has("[ERROR] font Aldo_0 could not be loaded")) << (log.lines.empty() ? "" : log.lines[0]);
  EXPECT_TRUE(queue.state().fonts.empty());
  EXPECT_TRUE(queue.state().batches.empty());
}

// A missing effect file makes init return -1, unlike the font failure's -2, and the log names the
// effect's path without its extension.
TEST_F(FontFolder, AMissingEffectStopsStartUp) {
  std::filesystem::remove(dir + "Effects/Shadow_mac.xtfx");
  LogCapture log;
  EXPECT_EQ(queue.init(resources.get(), dir.c_str()), -1);
  EXPECT_TRUE(log.has("[ERROR] could not load effect Effects/Shadow_mac"));
}

}  // namespace
