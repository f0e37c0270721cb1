// The world pass and the scenery over the recording fake GL: what each game state draws and
// in which order, the tint, the focus point, the GL state left behind, and the tiles and
// sway of the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/Camera.h"
#include "game/update/GamePhases.h"
#include "game/world/Animations.h"
#include "game/world/ElementStore.h"
#include "game/world/Player.h"
#include "game/world/WorldResources.h"
#include "render/MaterialFlags.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "render/SceneSlabs.h"
#include "render/ShadowPasses.h"
#include "render/WorldPass.h"
#include "xt/FileSystem.h"
#include "xt/gl/GeometryBuffers.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/TextureAtlas.h"

namespace {

class WorldPassTest : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    context = std::make_unique<ResourceContext>(files);
    services.resourceContext = context.get();
    init3dGlobals(pass);
    pass.trace = &trace;
    gd.setPlayer(std::make_shared<Player>());
    gd.setIanimator(std::make_shared<Animations>());
    gd.setScreen_max_x(800);
    gd.setScreen_max_y(600);
  }
  void TearDown() override {
    context.reset();
    FakeDevice::TearDown();
  }
  // The main menu's scene, with room for the camera's matrices the pass writes (GameData
  // keeps pointers to them: they live as long as the test).
  void showMainMenuScene() {
    gd.setM_view(menuView.data());
    gd.setM_view_unscaled(menuViewUnscaled.data());
    gd.setM_unrotated_view(menuUnrotatedView.data());
    gd.setM_unrotated_plane_projection(menuPlaneProjection.data());
    gd.setIPad(true);
    gd.setGame_state(kStateMainMenu);
  }
  std::array<float, 16> menuView{}, menuViewUnscaled{}, menuUnrotatedView{}, menuPlaneProjection{};

  void render(std::int32_t passMode = 0) {
    trace.clear();
    fake.clearCalls();
    renderScene(services, gd, xt::Mat4::identity, xt::Mat4::identity, passMode, xt::Mat4::identity);
  }
  std::string steps() const {
    std::string out;
    for (const std::string& s : trace) out += (out.empty() ? "" : " ") + s;
    return out;
  }

  // A mesh of one triangle, for the scenery lists.
  static std::unique_ptr<xt::StaticGeometryGLES2> triangle() { return oneTriangle(); }
  static void addPart(PodMeshList& list) {
    list.geometries.push_back(triangle());
    list.names.emplace_back("part");
    list.textureNames.emplace_back("");
    list.matrices.push_back({xt::Mat4::identity});
  }
  const std::vector<DrawCommand>& queued(std::int32_t bucket) const {
    return context->renderQueue->state().buckets[bucket].commands;
  }

  xt::IOSFileSystem files;
  std::unique_ptr<ResourceContext> context;
  WorldPassState pass;
  RenderServices services{nullptr, nullptr, &pass};
  GameData gd;
  std::vector<std::string> trace;
};

TEST_F(WorldPassTest, EachStateDrawsItsOwnContent) {
  struct Case {
    GameState state;
    const char* steps;
  };
  const Case cases[] = {
      {kStateMainMenu, "pass 0 mainMenu particles"},
      {kStateLevelSelect, "pass 0 particles"},
      {kStateUserLevels, "pass 0 particles"},
      {kStateRiding, "pass 0 sky background elements particles bikeAndRider riderParts"},
      {kStatePaused, "pass 0 sky background elements particles bikeAndRider riderParts"},
      {kStateReplay, "pass 0 sky background elements particles bikeAndRider riderParts"},
      {kStateEditor, "pass 0 sky background elements particles"},
      {kStateEditorMenu, "pass 0 sky background elements particles"},
      {kStateSharing, "pass 0 sky background elements particles"},
      {kStateLoading, "pass 0 particles"},
  };
  for (const Case& c : cases) {
    gd.setGame_state(c.state);
    render();
    EXPECT_EQ(steps(), c.steps) << "game_state " << c.state;
  }
}

TEST_F(WorldPassTest, DebugShapesOnlyAfterTheFirstRunAndWithAWorld) {
  gd.setGame_state(kStateLevelSelect);
  gd.setDebug_box2d_on(true);
  gd.setFirst_run(true);
  render();
  EXPECT_EQ(steps(), "pass 0 particles");  // no world, and the first run
  EXPECT_FALSE(gd.first_run());            // every pass ends the first run
}

TEST_F(WorldPassTest, CameraModeDrawsTheRiderFourTimes) {
  gd.setGame_state(kStateRiding);
  gd.setCamera_mode(true);
  render();
  EXPECT_EQ(steps(),
            "pass 0 sky background elements particles bikeAndRider riderParts riderParts riderParts riderParts");
}

TEST_F(WorldPassTest, StencilShadowsTakeTheShadowedOrderOutsideTheEditor) {
  context->stencilShadows = true;
  gd.setGame_state(kStateRiding);
  render();
  EXPECT_EQ(steps(),
            "pass 0 background elements bikeAndRider riderParts particles sky prepareShadowVolumes shadowVolumes "
            "shadowVolumes darkenShadows particles");
  // The stencil is cleared to 128, the outside of every volume.
  EXPECT_EQ(fake.callsTo("glClearStencil").at(0).i(0), 128);
  EXPECT_EQ(fake.callsTo("glStencilFunc").back().i(0), GL_NOTEQUAL);
  // Volumes and darkening go one sample per pixel; the ghost and the redrawn casters get
  // their smoothed edges back.
  auto firstCall = [&](const char* name, GLint arg) {
    for (std::size_t i = 0; i < fake.calls.size(); ++i)
      if (fake.calls[i].name == name && fake.calls[i].i(0) == arg) return i;
    return fake.calls.size();
  };
  const std::size_t singleSample = firstCall("glDisable", GL_MULTISAMPLE);
  const std::size_t countIn = firstCall("glStencilOp", GL_KEEP);
  // The volume passes test the casters' bit with GL_EQUAL as well; the lit-only pass compares
  // the counts with the cleared value.
  std::size_t litOnly = fake.calls.size();
  for (std::size_t i = 0; i < fake.calls.size() && litOnly == fake.calls.size(); ++i)
    if (fake.calls[i].name == "glStencilFunc" && fake.calls[i].i(0) == GL_EQUAL && fake.calls[i].i(1) == 128)
      litOnly = i;
  ASSERT_LT(litOnly, fake.calls.size());
  EXPECT_LT(singleSample, countIn);
  const std::size_t multiSample = firstCall("glEnable", GL_MULTISAMPLE);
  EXPECT_GT(multiSample, countIn);
  EXPECT_LT(multiSample, litOnly);

  for (GameState state : {kStateEditor, kStateEditorMenu}) {
    gd.setGame_state(state);
    render();
    EXPECT_EQ(steps(), "pass 0 sky background elements particles") << "game_state " << state;
  }
}

TEST_F(WorldPassTest, StencilAndDepthWritesAreRestoredAfterEveryOrder) {
  for (bool stencil : {false, true}) {
    for (GameState state : {kStateMainMenu, kStateLevelSelect, kStateRiding, kStateReplay, kStateEditor}) {
      context->stencilShadows = stencil;
      gd.setGame_state(state);
      render();
      const auto disables = fake.callsTo("glDisable");
      ASSERT_FALSE(disables.empty());
      EXPECT_EQ(disables.back().i(0), GL_STENCIL_TEST);
      const auto masks = fake.callsTo("glDepthMask");
      ASSERT_FALSE(masks.empty());
      EXPECT_EQ(masks.back().i(0), GL_TRUE) << "state " << state << (stencil ? " with" : " without") << " stencil";
      EXPECT_EQ(fake.calls.back().name, "glDepthMask");
    }
  }
}

TEST_F(WorldPassTest, ClearsFollowTheStencilFlagAndTheLightPass) {
  gd.setGame_state(kStateLevelSelect);
  render(RenderMode::ShadowMapOpaque);
  EXPECT_EQ(fake.count("glClear"), 0);  // the light's pass keeps what the shadow map holds
  render(RenderMode::Opaque);
  ASSERT_EQ(fake.count("glClear"), 1);
  EXPECT_EQ(fake.callsTo("glClear").at(0).i(0), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  context->stencilShadows = true;
  render(RenderMode::ShadowMapOpaque);
  ASSERT_EQ(fake.count("glClear"), 1);
  EXPECT_EQ(fake.callsTo("glClear").at(0).i(0), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

TEST_F(WorldPassTest, NothingIsTouchedWhileShuttingDown) {
  gd.setGame_state(kStateRiding);
  gd.setShutting_down(true);
  gd.setFirst_run(true);
  render();
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(gd.first_run());
}

TEST_F(WorldPassTest, NightTintExceptInTheEditor) {
  // By day everything is drawn white; a night level is tinted (50, 100, 150) wherever it
  // is shown except while it is edited, in the editor and its level menu.
  const SceneTint day{255, 255, 255}, night{50, 100, 150};
  const struct {
    GameState state;
    SceneTint atNight;
  } cases[] = {{kStateMainMenu, night}, {kStateLevelSelect, night}, {kStateRiding, night},
               {kStatePaused, night},   {kStateReplay, night},      {kStateEditor, day},
               {kStateEditorMenu, day}, {kStateSharing, night},     {kStateUserLevels, night}};
  for (const auto& c : cases) {
    gd.setGame_state(c.state);
    gd.setIs_night(false);
    EXPECT_EQ(sceneTint(gd), day) << c.state;
    gd.setIs_night(true);
    EXPECT_EQ(sceneTint(gd), c.atNight) << c.state;
  }
}

TEST_F(WorldPassTest, FocusPointPerState) {
  gd.setLe_cam_pos({3.0f, 4.0f});
  gd.setActual_cam_pos({0.5f, 1.5f});
  gd.player()->pos_x = 7.0f;
  gd.player()->pos_y = -2.0f;
  struct Case {
    GameState state;
    GamePoint focus;
  };
  // Editor: s = a + (t - a) / 2.5 = (0.5 + 1, 1.5 + 1); focus (s.y, -s.x).
  const Case cases[] = {{kStateMainMenu, {4.0f, -3.0f}},   {kStateLevelSelect, {4.0f, -3.0f}},
                        {kStateUserLevels, {4.0f, -3.0f}}, {kStateEditor, {2.5f, -1.5f}},
                        {kStateEditorMenu, {2.5f, -1.5f}}, {kStateSharing, {2.5f, -1.5f}},
                        {kStateRiding, {7.0f, -2.0f}},     {kStatePaused, {7.0f, -2.0f}}};
  for (const Case& c : cases) {
    gd.setGame_state(c.state);
    const GamePoint f = cameraFocusPoint(gd);
    EXPECT_FLOAT_EQ(f.x, c.focus.x) << c.state;
    EXPECT_FLOAT_EQ(f.y, c.focus.y) << c.state;
  }
}

TEST_F(WorldPassTest, ScreenCornersAreHandedOnInDrawingUnits) {
  gd.setScreen_tl({1.0f, 2.0f});
  gd.setScreen_bl({3.0f, 4.0f});
  gd.setScreen_br({5.0f, 6.0f});
  gd.setScreen_tr({7.0f, 8.0f});
  gd.setGame_state(kStateLevelSelect);
  render();
  const std::array<float, 8> expected = {100, 200, 300, 400, 500, 600, 700, 800};
  EXPECT_EQ(pass.screenCorners, expected);
}

TEST(Background, CameraTileMovesOneTilePerTileWidth) {
  const float w = 800.0f;
  // The camera stands at -100 x focus.y drawing units.
  EXPECT_EQ(cameraTile(0.0f, w), 0);
  EXPECT_EQ(cameraTile(-7.99f, w), 0);
  EXPECT_EQ(cameraTile(-8.0f, w), 1);
  EXPECT_EQ(cameraTile(0.01f, w), -1);
  for (float y : {-3.0f, 12.5f, -100.0f}) EXPECT_EQ(cameraTile(y - 8.0f, w), cameraTile(y, w) + 1) << y;
  // Nothing to divide by, or no position: the camera tile is 0 rather than anything undefined.
  EXPECT_EQ(cameraTile(5.0f, 0.0f), 0);
  EXPECT_EQ(cameraTile(NAN, w), 0);
  EXPECT_EQ(cameraTile(-1.0e30f, 1.0f), 100000000);
}

TEST(Background, RepeatCounts) {
  EXPECT_EQ(baseRepeatCount(0, 0), 3);
  EXPECT_EQ(baseRepeatCount(0, 1), 5);
  EXPECT_EQ(baseRepeatCount(3, 2), 4);
  EXPECT_EQ(baseRepeatCount(1, 5), 2);
  EXPECT_EQ(decorationRepeatCount(2, 4), 5);
  EXPECT_EQ(decorationRepeatCount(3, 3), 0);
  EXPECT_EQ(decorationRepeatCount(1, 3), 3);
  // A theme from a level file made anywhere.
  EXPECT_EQ(baseRepeatCount(6, 1), 0);
  EXPECT_EQ(decorationRepeatCount(-1, 0), 0);
}

TEST_F(WorldPassTest, BaseTilesSurroundTheCameraTile) {
  // Theme 0: part 0 is track (kind 1, 5 ahead), part 1 foreground (kind 0, 3 ahead), part 2
  // the fourth range (kind 5, none ahead), part 3 the edge (kind 6, never drawn).
  // Nothing to load from here: only the theme number stays, whatever the answer.
  static_cast<void>(context->loadThemeResources(0, 0));
  context->themeBaseMeshes.clear();
  for (int i = 0; i < 4; ++i) addPart(context->themeBaseMeshes);
  context->themeBaseLayer = {1, 0, 5, 6};
  context->themeBaseWidth = {1000.0f, 500.0f, 2000.0f, 20.0f};
  context->themeBaseDepth = 4.0f;
  gd.setGame_state(kStateRiding);
  const GamePoint focus{0.0f, -25.0f};  // 2500 units along: tiles 2, 5 and 1
  drawBackground(services, gd, focus, kDayTint);
  const auto& commands = queued(BucketKind::Opaque);
  // Nearest kind first: part 1 (j = -1 .. 4), part 0 (-1 .. 6), part 2 (-2 .. 1).
  ASSERT_EQ(commands.size(), 6u + 8u + 4u);
  EXPECT_FLOAT_EQ(commands[0].modelMatrix.m[12], (-1 + 5) * 500.0f);
  EXPECT_FLOAT_EQ(commands[6].modelMatrix.m[12], (-1 + 2) * 1000.0f);
  EXPECT_FLOAT_EQ(commands[13].modelMatrix.m[12], (6 + 2) * 1000.0f);
  EXPECT_FLOAT_EQ(commands[14].modelMatrix.m[12], (-2 + 1) * 2000.0f);
  EXPECT_FLOAT_EQ(commands[17].modelMatrix.m[12], (1 + 1) * 2000.0f);
  // Ten units apart in depth, behind the edge.
  EXPECT_FLOAT_EQ(commands[6].modelMatrix.m[14], -4.0f);
  EXPECT_FLOAT_EQ(commands[0].modelMatrix.m[14], 6.0f);
  EXPECT_FLOAT_EQ(commands[14].modelMatrix.m[14], 16.0f);
  // The slabs cull their hidden back faces in the camera's pass only; nothing queued after
  // the scenery inherits it.
  for (const DrawCommand& c : commands) EXPECT_TRUE(c.cullBackFaces);
  EXPECT_FALSE(context->renderQueue->state().cullBackFaces);
  context->renderQueue->state().buckets[BucketKind::Opaque].clear();
  pass.passMode = RenderMode::ShadowMapOpaque;
  drawBackground(services, gd, focus, kDayTint);
  ASSERT_EQ(queued(BucketKind::Opaque).size(), 18u);
  for (const DrawCommand& c : queued(BucketKind::Opaque)) EXPECT_FALSE(c.cullBackFaces);
  pass.passMode = RenderMode::Opaque;

  // After a crash one more tile behind the camera.
  context->renderQueue->state().buckets[BucketKind::Opaque].clear();
  gd.setIsCrashed(true);
  drawBackground(services, gd, focus, kNightTint);
  EXPECT_EQ(queued(BucketKind::Opaque).size(), 10u + 8u + 6u);
  EXPECT_FLOAT_EQ(queued(BucketKind::Opaque)[0].color[1], 100.0f / 255.0f);
}

TEST_F(WorldPassTest, ARangeIsCutBelowWhatTheTrackHidesOnlyWhereTheTrackReaches) {
  // A track tile and a range behind it, seen from above and in front as a ride sees them.
  static_cast<void>(context->loadThemeResources(0, 0));  // only the theme number matters here
  context->themeBaseMeshes.clear();
  for (int i = 0; i < 2; ++i) addPart(context->themeBaseMeshes);
  context->themeBaseLayer = {1, 2};
  context->themeBaseWidth = {1000.0f, 1400.0f};
  context->themeBaseDepth = 0.0f;
  auto slab = [](float foot, float top, float back, float front, float width) {
    SceneSlab s;
    s.foot = foot, s.lowestTop = s.top = top, s.back = back, s.front = front, s.right = width, s.valid = true;
    return s;
  };
  // In place the range stands 10 deeper than its node (its layer's offset).
  context->themeBaseSlabs = {slab(-2402.0f, 0.0f, -112.0f, 28.0f, 1000.0f),
                             slab(-857.0f, 5.0f, -312.0f, -252.0f, 1400.0f)};
  gd.setGame_state(kStateRiding);
  xt::Mat4::perspective(pass.projection, 40.0f, 4.0f / 3.0f, 10.0f, 10000.0f);
  auto look = [&](float x) {
    const float eye[3] = {x, 500.0f, 930.0f}, target[3] = {x, 100.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    xt::Mat4::lookAt(pass.view, eye, target, up);
    context->renderQueue->state().buckets[BucketKind::Opaque].clear();
    drawBackground(services, gd, {0.0f, 0.0f}, kDayTint);
  };
  // The side of the plane a world point lies on, as GL sees it in eye space.
  auto kept = [&](const DrawCommand& c, float x, float y, float z) {
    const float world[3] = {x, y, z};
    float e[3];
    xt::Mat4::transformPoints3(pass.view, 1, e, world);
    return c.clipPlane[0] * e[0] + c.clipPlane[1] * e[1] + c.clipPlane[2] * e[2] + c.clipPlane[3] >= 0.0f;
  };

  // Over the middle of the track's tiles: the range is cut between its foot and its top.
  look(2000.0f);
  int ranges = 0;
  for (const DrawCommand& c : queued(BucketKind::Opaque)) {
    if (c.mesh == context->themeBaseMeshes.geometries[0].get()) {
      EXPECT_FALSE(c.clipped) << "the track itself is drawn whole";
      continue;
    }
    ++ranges;
    ASSERT_TRUE(c.clipped);
    EXPECT_TRUE(kept(c, 2000.0f, 5.0f, -252.0f)) << "its lowest top";
    EXPECT_FALSE(kept(c, 2000.0f, -857.0f, -252.0f)) << "its foot";
  }
  EXPECT_GT(ranges, 0);
  EXPECT_FALSE(context->renderQueue->state().clipped) << "nothing queued after the scenery is cut";

  // Far past the last track tile the track hides nothing there, so the range stays whole.
  look(20000.0f);
  for (const DrawCommand& c : queued(BucketKind::Opaque)) EXPECT_FALSE(c.clipped);

  // The light's pass draws every range whole.
  look(2000.0f);
  context->renderQueue->state().buckets[BucketKind::Opaque].clear();
  pass.passMode = RenderMode::ShadowMapOpaque;
  drawBackground(services, gd, {0.0f, 0.0f}, kDayTint);
  for (const DrawCommand& c : queued(BucketKind::Opaque)) EXPECT_FALSE(c.clipped);
  pass.passMode = RenderMode::Opaque;
}

TEST(ViewCulling, BoxOutsideViewOnlyWhenWhollyPastOnePlane) {
  xt::Mat4 clip;
  xt::Mat4::ortho(clip, -100.0f, 100.0f, -50.0f, 50.0f, 1.0f, 500.0f);  // looking down -z
  auto box = [](float x0, float y0, float z0, float x1, float y1, float z1) {
    MeshBox b;
    b.min[0] = x0, b.min[1] = y0, b.min[2] = z0;
    b.max[0] = x1, b.max[1] = y1, b.max[2] = z1;
    b.empty = false;
    return b;
  };
  struct Case {
    const char* what;
    MeshBox box;
    bool outside;
  };
  const Case cases[] = {
      {"inside", box(-10, -10, -20, 10, 10, -10), false},
      {"straddling the left edge", box(-150, 0, -20, -90, 10, -10), false},
      {"touching the right edge", box(100, 0, -20, 120, 10, -10), false},
      {"wholly left", box(-300, 0, -20, -101, 10, -10), true},
      {"wholly above", box(0, 51, -20, 10, 80, -10), true},
      {"behind the far plane", box(0, 0, -900, 10, 10, -501), true},
      {"behind the eye", box(0, 0, 5, 10, 10, 20), true},
      // Past the left plane with some corners and the top plane with the others: still drawn.
      {"across a corner", box(-300, -10, -20, 10, 300, -10), false},
      {"no vertices", MeshBox(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(boxOutsideView(c.box, clip), c.outside) << c.what;
}

TEST_F(WorldPassTest, SceneryTilesOutsideTheViewAreNotQueued) {
  // One track layer (kind 1: tiles -1 .. 6 around the camera tile), each tile a strip 1000
  // wide, seen through a view 2000 wide centred on x = 0.
  static_cast<void>(context->loadThemeResources(0, 0));  // only the theme number matters here
  context->themeBaseMeshes.clear();
  addPart(context->themeBaseMeshes);
  MeshBox strip;
  strip.min[0] = 0.0f, strip.min[1] = -50.0f, strip.min[2] = -5.0f;
  strip.max[0] = 1000.0f, strip.max[1] = 50.0f, strip.max[2] = 5.0f;
  strip.empty = false;
  context->themeBaseMeshes.boxes = {strip};
  context->themeBaseLayer = {1};
  context->themeBaseWidth = {1000.0f};
  context->themeBaseDepth = 0.0f;
  gd.setGame_state(kStateRiding);
  xt::Mat4::ortho(pass.projection, -1000.0f, 1000.0f, -500.0f, 500.0f, -100.0f, 100.0f);
  drawBackground(services, gd, {0.0f, 0.0f}, kDayTint);
  const auto& commands = queued(BucketKind::Opaque);
  // Tiles -1 and 0 lie in the view and tile 1 touches its edge; 2 .. 6 lie beyond it.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_FLOAT_EQ(commands[0].modelMatrix.m[12], -1000.0f);
  EXPECT_FLOAT_EQ(commands[2].modelMatrix.m[12], 1000.0f);

  // A part without a box is drawn in every tile, as before.
  context->renderQueue->state().buckets[BucketKind::Opaque].clear();
  context->themeBaseMeshes.boxes = {MeshBox()};
  drawBackground(services, gd, {0.0f, 0.0f}, kDayTint);
  EXPECT_EQ(queued(BucketKind::Opaque).size(), 8u);
}

TEST_F(WorldPassTest, VolumePassesClampDepthOnlyWhereTheDriverCan) {
  for (const char* extensions : {"GL_ARB_depth_clamp", "GL_NV_depth_clamp", "GL_ARB_depth_clamp_x GL_EXT_other", ""}) {
    fake.extensions = extensions;
    xt::GraphicsDeviceGLES2::resetDevice();
    xt::GraphicsDeviceGLES2::init();
    const bool clamps =
        std::string(extensions) == "GL_ARB_depth_clamp" || std::string(extensions) == "GL_NV_depth_clamp";
    fake.clearCalls();
    beginFirstVolumePass(*context->renderQueue);
    beginSecondVolumePass();
    endVolumePasses();
    int enabled = 0, disabled = 0;
    for (const fake::Call& c : fake.callsTo("glEnable")) enabled += c.i(0) == 0x864F;
    for (const fake::Call& c : fake.callsTo("glDisable")) disabled += c.i(0) == 0x864F;
    EXPECT_EQ(enabled, clamps ? 1 : 0) << extensions;
    EXPECT_EQ(disabled, clamps ? 1 : 0) << extensions;
    darkenShadowedPixels(*context->renderQueue);
    endStencilShadows();
  }
}

TEST_F(WorldPassTest, DecorationsSwayOutOfPhaseWithTheirFeetInPlace) {
  static_cast<void>(context->loadThemeResources(0, 0));  // only the theme number matters here
  context->themeElementMeshes.clear();
  for (int i = 0; i < 3; ++i) addPart(context->themeElementMeshes);
  context->themeElementGroup = {0, 1, 3};  // tufts (blended, amplitude 1), bushes (0.9), fence (still)
  context->groupWidth = {900.0f, 1200.0f, 1600.0f, 1000.0f, 2700.0f, 0.0f};
  setSwayOffset(gd, 1, 0.0f);
  setSwayOffset(gd, 2, 1.0f);
  setSwayOffset(gd, 3, 2.0f);
  gd.ianimator()->setFrame(10);  // t = 1 + offset
  gd.setGame_state(kStateRiding);
  drawBackground(services, gd, {0.0f, 0.0f}, kDayTint);

  const auto& blended = queued(BucketKind::Blended);
  const auto& opaque = queued(BucketKind::Opaque);
  ASSERT_EQ(blended.size(), 6u);      // tufts: j = -1 .. 4 in mode 5
  ASSERT_EQ(opaque.size(), 7u + 6u);  // bushes -1 .. 5; fence -2 .. 3
  EXPECT_FLOAT_EQ(blended[0].modelMatrix.m[4], 0.1f * std::sin(1.0f));
  EXPECT_FLOAT_EQ(opaque[0].modelMatrix.m[4], 0.1f * 0.9f * std::sin(2.0f));
  EXPECT_FLOAT_EQ(opaque[7].modelMatrix.m[4], 0.0f);
  // The shear moves nothing at the feet (y = 0) and keeps the height.
  EXPECT_FLOAT_EQ(blended[0].modelMatrix.m[0], 1.0f);
  EXPECT_FLOAT_EQ(blended[0].modelMatrix.m[5], 1.0f);
  // The fence tiles are a hair narrower and start one tile earlier.
  EXPECT_FLOAT_EQ(opaque[7].modelMatrix.m[12], -2.0f * 1000.0f * 0.999f);
}

TEST_F(WorldPassTest, SceneryHonoursItsMaterials) {
  // One decoration at a time, in its layer's kind: where it lands and in which colour.
  struct Case {
    const char* what;
    std::int32_t kind;
    std::uint32_t flags;
    std::int32_t passMode;
    std::int32_t bucket;
    float green;  // of the colour, by night
  };
  const float tinted = 100.0f / 255.0f;
  const Case cases[] = {
      {"plain bushes", 1, 0, 0, BucketKind::Opaque, tinted},
      {"leafy bushes cut by their alpha", 1, rv::material::kAlphaCut, 0, BucketKind::AlphaTest, tinted},
      {"blended tufts stay blended", 0, rv::material::kAlphaCut, 0, BucketKind::Blended, tinted},
      {"leaves in the light's own pass", 1, rv::material::kAlphaCut, RenderMode::ShadowMapOpaque, BucketKind::Opaque,
       tinted},
      {"a moon shines by night", 4, rv::material::kUnlit, 0, BucketKind::Blended, 1.0f},
  };
  static_cast<void>(context->loadThemeResources(0, 0));  // only the theme number matters here
  context->groupWidth = {900.0f, 1200.0f, 1600.0f, 1000.0f, 2700.0f, 0.0f};
  gd.setGame_state(kStateRiding);
  for (const Case& c : cases) {
    context->themeElementMeshes.clear();
    addPart(context->themeElementMeshes);
    context->themeElementMeshes.materialFlags = {c.flags};
    context->themeElementGroup = {c.kind};
    pass.passMode = c.passMode;
    for (auto& b : context->renderQueue->state().buckets) b.clear();
    drawBackground(services, gd, {0.0f, 0.0f}, kNightTint);
    for (std::int32_t b = 0; b < BucketKind::Count; ++b) {
      if (b == BucketKind::Batch) continue;
      EXPECT_EQ(queued(b).empty(), b != c.bucket) << c.what << ", bucket " << b;
    }
    ASSERT_FALSE(queued(c.bucket).empty()) << c.what;
    EXPECT_FLOAT_EQ(queued(c.bucket)[0].color[1], c.green) << c.what;
  }
}

TEST_F(WorldPassTest, MainMenuShowsOnlyTheChosenCharacter) {
  PodMeshList& menu = context->menuSceneMeshes;
  for (const char* name : {"Floor", "YoungTolvarSelected-Body", "ZadodizSelected-Body", "Flame-01"}) {
    addPart(menu);
    menu.names.back() = name;
  }
  gd.setGame_state(kStateMainMenu);
  gd.setPlayer_character(2);
  render();
  // Nothing is left in the buckets after the pass: count the draws instead.
  EXPECT_EQ(fake.count("glDrawElements"), 0);  // no effects loaded: nothing reaches GL
  context->renderQueue->state().buckets[BucketKind::Opaque].clear();
  context->renderQueue->state().buckets[BucketKind::Blended].clear();
  drawMainMenuScene(gd, *context, pass);
  EXPECT_EQ(queued(BucketKind::Opaque).size(), 2u);   // the floor and Zadodiz
  EXPECT_EQ(queued(BucketKind::Blended).size(), 1u);  // the flame
  const float flicker = pass.flickerIntensity;
  EXPECT_GE(flicker, 0.5f);
  EXPECT_LE(flicker, 1.0f);
}

// The choose-player sign as the generator builds it: a board 100 x 50 on a post 90 high, its
// foot on the menu's ground (drawing units).
// A model's bounds as the generator writes them.
MeshBox boxBetween(std::array<float, 3> min, std::array<float, 3> max) {
  MeshBox box;
  box.empty = false;
  for (std::size_t i = 0; i < 3; ++i) {
    box.min[i] = min[i];
    box.max[i] = max[i];
  }
  return box;
}

MeshBox choosePlayerSignBox() {
  constexpr float ground = -35.980764f - 25.0f;
  return boxBetween({140.0f, ground, -70.0f}, {240.0f, ground + 135.0f, -57.0f});
}

// The sign's board drawn through the game's own menu camera lies whole on the screen in the main
// view and in the character panel's view, at the smallest window the game opens and at wide
// ones: at 4:3 it used to stand half off the right edge.
TEST_F(WorldPassTest, ChoosePlayerSignIsWholeOnScreenInBothMenuViews) {
  PodMeshList& menu = context->menuSceneMeshes;
  addPart(menu);
  menu.names.back() = "TolvarSelected-ChoosePlayer";
  menu.boxes.push_back(choosePlayerSignBox());
  showMainMenuScene();
  struct Keeper : TickShell {
    void setCameraView(const CameraView& v) override { kept = v; }
    CameraView kept;
  } keeper;
  const int sizes[][2] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 800}, {1920, 1080}, {2560, 1080}};
  for (const auto& size : sizes) {
    for (const bool panel : {false, true}) {
      SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + (panel ? " panel" : " main"));
      gd.setScreen_max_x(size[0]);
      gd.setScreen_max_y(size[1]);
      gd.setCharacter_menu_on(panel);
      gd.setMainMenuTimer(20.0f);  // the drift where the menu starts and the panel holds it
      GameTick tick;
      tick.services.shell = &keeper;
      updateCamera(gd, tick);
      std::copy(menuView.begin(), menuView.end(), pass.view.m);
      context->renderQueue->state().buckets[BucketKind::Blended].clear();
      drawMainMenuScene(gd, *context, pass);
      ASSERT_EQ(queued(BucketKind::Blended).size(), 1u);
      xt::Mat4 clip;
      xt::Mat4::multiply(clip, keeper.kept.projection, queued(BucketKind::Blended)[0].modelMatrix);
      // The board; its post may run out of the picture at the bottom.
      MeshBox box = choosePlayerSignBox();
      box.min[1] = box.max[1] - 50.0f;
      for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                            (corner & 4) ? box.max[2] : box.min[2]};
        float c[4];
        for (int r = 0; r < 4; ++r)
          c[r] = clip.m[r] * p[0] + clip.m[4 + r] * p[1] + clip.m[8 + r] * p[2] + clip.m[12 + r];
        ASSERT_GT(c[3], 0.0f) << corner;
        EXPECT_LE(std::abs(c[0] / c[3]), 0.98f) << "corner " << corner << " off the side";
        EXPECT_LE(std::abs(c[1] / c[3]), 0.98f) << "corner " << corner << " off the top or bottom";
      }
    }
  }
  gd.setM_view(nullptr);
  gd.setM_view_unscaled(nullptr);
  gd.setM_unrotated_view(nullptr);
  gd.setM_unrotated_plane_projection(nullptr);
}

// During a switch between the two views the sign goes from one spot to the other as the
// camera does; at rest it stands at the spot of the view shown.
TEST_F(WorldPassTest, ChoosePlayerSignMovesWithTheCameraBetweenViews) {
  PodMeshList& menu = context->menuSceneMeshes;
  addPart(menu);
  menu.names.back() = "ZadodizSelected-ChoosePlayer";
  menu.boxes.push_back(choosePlayerSignBox());
  gd.setGame_state(kStateMainMenu);
  gd.setPlayer_character(2);
  gd.setMainMenuTimer(20.0f);
  gd.setLe_cam_change_duration(20.0f);
  auto footX = [&](bool panel, std::int32_t fading, float timer) {
    gd.setCharacter_menu_on(panel);
    gd.setCharacter_menu_fading(fading);
    gd.setLe_cam_change_timer(timer);
    context->renderQueue->state().buckets[BucketKind::Blended].clear();
    drawMainMenuScene(gd, *context, pass);
    EXPECT_EQ(queued(BucketKind::Blended).size(), 1u);
    // The view is the identity: the foot's x less the drift.
    const xt::Mat4& m = queued(BucketKind::Blended)[0].modelMatrix;
    return m.m[0] * 190.0f + m.m[12] - pass.menuDrift[0];
  };
  const float main = footX(false, 0, 0.0f), shown = footX(true, 0, 0.0f);
  EXPECT_GT(std::abs(main - shown), 100.0f);
  EXPECT_NEAR(footX(true, 20, 20.0f), main, 0.01f);  // the panel's switch starts where the main view was
  EXPECT_NEAR(footX(true, 10, 10.0f), 0.5f * (main + shown), 0.01f);
  EXPECT_NEAR(footX(false, -20, 20.0f), shown, 0.01f);
  EXPECT_NEAR(footX(false, -1, 0.5f), main, 1.0f);
}

// The speech bubble as the generator builds it: an ellipse 120 x 56 about (85, 118) beside the
// rider's head, 4 thick, and its tail down to (59, 72) (drawing units).
MeshBox speechBubbleBox() { return boxBetween({25.0f, 72.0f, -2.0f}, {145.0f, 146.0f, 2.0f}); }

// Zadodiz's bubble drawn through the game's own menu camera: where its box lies on the screen
// (normalised device coordinates) in the main view and in the character panel, at the window
// sizes the game opens and all along the scene's drift. On the panel, whose camera looks past
// the rider at the back of the room, it used to stand half off the left edge, the word cut to
// "AAK!".
TEST_F(WorldPassTest, SpeechBubbleIsWholeOnScreenInBothMenuViewsThroughoutTheDrift) {
  PodMeshList& menu = context->menuSceneMeshes;
  addPart(menu);
  menu.names.back() = "ZadodizSelected-Speech";
  menu.boxes.push_back(speechBubbleBox());
  showMainMenuScene();
  gd.setPlayer_character(2);
  struct Keeper : TickShell {
    void setCameraView(const CameraView& v) override { kept = v; }
    CameraView kept;
  } keeper;
  const int sizes[][2] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 800}, {1920, 1080}, {2560, 1080}};
  // The drift's two ends (its x at 20 and -220), where the menu starts, and points between.
  const float timers[] = {0.0f, 10.47f, 20.0f, 5.0f, 15.0f, 25.0f};
  for (const auto& size : sizes) {
    for (const bool panel : {false, true}) {
      for (const float timer : timers) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + (panel ? " panel" : " main") +
                     " drift at " + std::to_string(timer));
        gd.setScreen_max_x(size[0]);
        gd.setScreen_max_y(size[1]);
        gd.setCharacter_menu_on(panel);
        gd.setMainMenuTimer(timer);
        GameTick tick;
        tick.services.shell = &keeper;
        updateCamera(gd, tick);
        std::copy(menuView.begin(), menuView.end(), pass.view.m);
        context->renderQueue->state().buckets[BucketKind::Blended].clear();
        drawMainMenuScene(gd, *context, pass);
        ASSERT_EQ(queued(BucketKind::Blended).size(), 1u);
        xt::Mat4 clip;
        xt::Mat4::multiply(clip, keeper.kept.projection, queued(BucketKind::Blended)[0].modelMatrix);
        const MeshBox box = speechBubbleBox();
        float lo[2] = {2.0f, 2.0f}, hi[2] = {-2.0f, -2.0f};
        for (int corner = 0; corner < 8; ++corner) {
          const float p[3] = {(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                              (corner & 4) ? box.max[2] : box.min[2]};
          float c[4];
          for (int r = 0; r < 4; ++r)
            c[r] = clip.m[r] * p[0] + clip.m[4 + r] * p[1] + clip.m[8 + r] * p[2] + clip.m[12 + r];
          ASSERT_GT(c[3], 0.0f) << corner;
          for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], c[a] / c[3]);
            hi[a] = std::max(hi[a], c[a] / c[3]);
          }
        }
        EXPECT_GE(lo[0], -0.98f) << "off the left edge";
        EXPECT_LE(hi[0], 0.98f) << "off the right edge";
        EXPECT_GE(lo[1], -0.98f) << "off the bottom";
        EXPECT_LE(hi[1], 0.98f) << "off the top";
        if (panel) {
          // Up in the left corner, clear of the title, the card and the rider beside it, which the
          // panel lays out from the screen's right edge: they keep 0.975 screen heights from it.
          EXPECT_LE(hi[0], 1.0f - 1.95f * static_cast<float>(size[1]) / static_cast<float>(size[0]));
          EXPECT_GE(lo[1], 0.45f);
        }
      }
    }
  }
  gd.setM_view(nullptr);
  gd.setM_view_unscaled(nullptr);
  gd.setM_unrotated_view(nullptr);
  gd.setM_unrotated_plane_projection(nullptr);
}

// The sky picture keeps its proportions on every screen: a picture pixel covers as many screen
// pixels across as down, so the sun painted round shows round, in the editor as in the ride
// (both draw the sky the same way), and the picture still fills the screen. Stretched over the
// whole screen it was a tall oval in the editor, whose view shows all of it.
TEST(SkyBackdrop, PictureKeepsItsProportionsAndFillsTheScreen) {
  xt::Sprite sky;
  sky.width = 1024;
  sky.height = 512;
  const int sizes[][2] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 800}, {1920, 1080}, {2560, 1080}, {3440, 1200}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    const float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
    const xt::Mat4 crop = skyPictureCrop(w, h, &sky);
    // Where the quad's corners (0, 0) and (1, 1) land on the sprite.
    float lo[2] = {0.0f, 0.0f}, hi[2] = {1.0f, 1.0f};
    xt::Mat4::transformPoint2(crop, lo);
    xt::Mat4::transformPoint2(crop, hi);
    const float acrossPixels = (hi[0] - lo[0]) * 1024.0f, downPixels = (hi[1] - lo[1]) * 512.0f;
    EXPECT_NEAR(w / acrossPixels, h / downPixels, 1e-3f * h / downPixels) << "stretched";
    for (int a = 0; a < 2; ++a) {
      EXPECT_GE(lo[a], 0.0f);
      EXPECT_LE(hi[a], 1.0f);
      EXPECT_NEAR(lo[a] + hi[a], 1.0f, 1e-5f) << "off the middle";
    }
    EXPECT_TRUE(lo[0] == 0.0f || lo[1] == 0.0f) << "cut more than the screen needs";
  }
  const xt::Mat4 none = skyPictureCrop(800.0f, 600.0f, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(none.m[i], xt::Mat4::identity.m[i]);
}
}  // namespace
