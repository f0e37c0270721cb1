// Stencil shadows on a real Mesa context: a box floating over a ground plane, lit from one
// side. After the two volume passes the stencil under the box's shadow is not 128 and is
// 128 everywhere else; the darkening step makes exactly those pixels darker. The casters'
// own pixels, marked in the stencil as they are drawn, are neither counted nor darkened, and
// the coarse stand-ins the generated bikes, riders and figures cast through leave nearly
// the stencil their full meshes leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "EglContext.h"
#include "ShadowTestSupport.h"
#include "render/RenderQueue.h"
#include "render/ResourceNames.h"
#include "render/ShadowPasses.h"
#include "render/ShadowVolume.h"
#include "xt/FileSystem.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"

namespace {

using xt::GraphicsDeviceGLES2;

constexpr int kShadowWidth = 480;
constexpr int kShadowHeight = 320;

class ShadowEgl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = EglContext::shared(kShadowWidth, kShadowHeight, &error);
    ASSERT_NE(context, nullptr) << "no OpenGL context through EGL: " << error;
    context->activate();
    for (GLuint i = 0; i < 8; ++i) xt::gl.glDisableVertexAttribArray(i);
    xt::gl.glUseProgram(0);
    xt::gl.glDepthMask(GL_TRUE);
    xt::gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    xt::gl.glDisable(GL_STENCIL_TEST);
    xt::gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    xt::gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    GraphicsDeviceGLES2::resetDevice();
    GraphicsDeviceGLES2::defaultWidth = kShadowWidth;
    GraphicsDeviceGLES2::defaultHeight = kShadowHeight;
    GraphicsDeviceGLES2::init();
    GraphicsDeviceGLES2::setViewport({0, 0, kShadowWidth, kShadowHeight});
    // Looking down -z: larger z is nearer.
    xt::Mat4::ortho(projection, 0, kShadowWidth, 0, kShadowHeight, -100, 100);
    GraphicsDeviceGLES2::setProjectionMatrix(projection);

    resources = std::make_unique<xt::ResourceManager>(&files, xt::String(RV_RESOURCES_DIR));
    queue = std::make_unique<RenderQueue>();
    ASSERT_EQ(queue->init(resources.get(), RV_RESOURCES_DIR), 0);

    fillTestScene(scene, {testBox("box", 0, 0, -20, 60, 60, 20)});
    boxMesh.build(scene);
    ASSERT_EQ(boxMesh.size(), 1);
    volume.initFromPod(scene, "box");
    ASSERT_TRUE(volume.initialised());
    boxMatrix = xt::Mat4::identity;
    boxMatrix.m[12] = 100.0f;
    boxMatrix.m[13] = 100.0f;
  }
  void TearDown() override {
    volume.releaseGeometry();
    boxMesh.clear();
    queue.reset();
    resources.reset();
    if (context) {
      xt::gl.glDisable(GL_STENCIL_TEST);
      GraphicsDeviceGLES2::resetDevice();
    }
  }

  // Ground at z = -50 over the whole screen, the box in front of it.
  void drawScene() {
    const float ground[4] = {0.8f, 0.7f, 0.5f, 1.0f};
    const float clearColour[4] = {0, 0, 0, 1};
    GraphicsDeviceGLES2::clear(1, clearColour, true, 1.0f, true, kShadowStencilClear);
    queue->beginFlatQuads();
    queue->setMode(RenderMode::Opaque);
    const float corners[12] = {0,   0, -50,           kShadowWidth, 0, -50, kShadowWidth, kShadowHeight,
                               -50, 0, kShadowHeight, -50};
    queue->addSprite(corners, 4, nullptr, xt::Mat4::identity, ground, nullptr);
    queue->endFlatQuads();
    queue->setMode(RenderMode::Opaque);
    queue->setColor(0.3f, 0.5f, 0.9f, 1.0f);
    queue->drawMesh(boxMesh.geometries[0].get(), nullptr, boxMatrix);
    queue->flushAll();
    queue->setColor(1, 1, 1, 1);
  }

  void countVolumes() {
    // Towards the ground and to the right.
    const float light[3] = {0.5f, 0.0f, -1.0f};
    volume.update(0, light, boxMatrix);
    beginFirstVolumePass(*queue);
    drawVolumeBothWays();
  }

  // The box's volume through the first pass (begun by the caller) and the second.
  void drawVolumeBothWays() {
    volume.draw(*queue, nullptr, boxMatrix);
    queue->flushAll();
    beginSecondVolumePass();
    volume.draw(*queue, nullptr, boxMatrix);
    queue->flush(true);
    endVolumePasses();
  }

  // Ground on the left half, sky (in the clear colour) at the far end of the range on the
  // right, over a stencil cleared to `stencil`.
  void drawGroundAndSky(const float (&clearColour)[4], int stencil) {
    GraphicsDeviceGLES2::clear(1, clearColour, true, 1.0f, true, stencil);
    const float ground[4] = {0.8f, 0.7f, 0.5f, 1.0f};
    queue->beginFlatQuads();
    queue->setMode(RenderMode::Opaque);
    const float left[12] = {0, 0, -50, 240, 0, -50, 240, kShadowHeight, -50, 0, kShadowHeight, -50};
    queue->addSprite(left, 4, nullptr, xt::Mat4::identity, ground, nullptr);
    const float sky[12] = {240,           0,        -99.999f, kShadowWidth,  0,       -99.999f, kShadowWidth,
                           kShadowHeight, -99.999f, 240,      kShadowHeight, -99.999f};
    queue->addSprite(sky, 4, nullptr, xt::Mat4::identity, clearColour, nullptr);
    queue->endFlatQuads();
  }

  // The ground and the sky, the box in front.
  void drawGroundSkyAndBox() {
    const float clearColour[4] = {0.45f, 0.7f, 0.95f, 1};
    drawGroundAndSky(clearColour, kShadowStencilClear);
    queue->setMode(RenderMode::Opaque);
    queue->drawMesh(boxMesh.geometries[0].get(), nullptr, boxMatrix);
    queue->flushAll();
  }

  std::vector<uint8_t> readStencil() const {
    std::vector<uint8_t> s(size_t(kShadowWidth) * kShadowHeight);
    xt::gl.glFinish();
    xt::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    xt::gl.glReadPixels(0, 0, kShadowWidth, kShadowHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, s.data());
    return s;
  }

  static void savePng(const std::string& name, const std::vector<uint8_t>& bottomUp) {
    std::filesystem::create_directories(RV_TEST_OUTPUT_DIR);
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = size_t(kShadowWidth) * 4;
    for (int y = 0; y < kShadowHeight; ++y)
      std::copy_n(&bottomUp[size_t(kShadowHeight - 1 - y) * row], row, &topDown[size_t(y) * row]);
    stbi_write_png((std::string(RV_TEST_OUTPUT_DIR "/") + name).c_str(), kShadowWidth, kShadowHeight, 4, topDown.data(),
                   int(row));
  }

  // The box covers x 100..160, y 100..160 on screen; its shadow falls 15 to 35 pixels
  // further right on the ground.
  static bool inShadow(int x, int y) { return x > 163 && x < 192 && y > 103 && y < 157; }
  static bool clearOfShadow(int x, int y) {
    const bool nearBox = x >= 95 && x <= 200 && y >= 95 && y <= 165;
    return !nearBox;
  }

  EglContext* context = nullptr;
  xt::Mat4 projection;
  xt::IOSFileSystem files;  // the disk, read by the resource manager
  std::unique_ptr<xt::ResourceManager> resources;
  std::unique_ptr<RenderQueue> queue;
  PodScene scene;
  PodMeshList boxMesh;
  ShadowVolume volume;
  xt::Mat4 boxMatrix;
};

TEST_F(ShadowEgl, ModelListKeepsTheBoxOfEachNode) {
  ASSERT_EQ(boxMesh.boxes.size(), 1u);
  const MeshBox& box = boxMesh.boxes[0];
  EXPECT_FALSE(box.empty);
  const float expectedMin[3] = {0, 0, -20}, expectedMax[3] = {60, 60, 20};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(box.min[k], expectedMin[k]);
    EXPECT_FLOAT_EQ(box.max[k], expectedMax[k]);
  }
  boxMesh.clear();
  EXPECT_TRUE(boxMesh.boxes.empty());
}

TEST_F(ShadowEgl, VolumePassesMarkTheShadowInTheStencil) {
  drawScene();
  const std::vector<uint8_t> before = context->readPixels();
  countVolumes();
  ASSERT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
  const std::vector<uint8_t> stencil = readStencil();
  const std::vector<uint8_t> after = context->readPixels();
  EXPECT_EQ(after, before) << "the volume passes write no colour";
  int shadowed = 0, shadowChecked = 0, stray = 0;
  for (int y = 0; y < kShadowHeight; ++y)
    for (int x = 0; x < kShadowWidth; ++x) {
      const uint8_t s = stencil[size_t(y) * kShadowWidth + size_t(x)];
      if (inShadow(x, y)) {
        ++shadowChecked;
        shadowed += s != kShadowStencilClear;
      } else if (clearOfShadow(x, y)) {
        stray += s != kShadowStencilClear;
      }
    }
  EXPECT_EQ(shadowed, shadowChecked);
  EXPECT_EQ(stray, 0);
  endStencilShadows();
}

TEST_F(ShadowEgl, DarkeningTouchesOnlyTheShadowedPixels) {
  drawScene();
  const std::vector<uint8_t> lit = context->readPixels();
  countVolumes();
  darkenShadowedPixels(*queue);
  endStencilShadows();
  ASSERT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
  const std::vector<uint8_t> shaded = context->readPixels();
  savePng("box_shadow.png", shaded);
  int darker = 0, shadowChecked = 0, changedOutside = 0;
  for (int y = 0; y < kShadowHeight; ++y)
    for (int x = 0; x < kShadowWidth; ++x) {
      const size_t at = (size_t(y) * kShadowWidth + size_t(x)) * 4;
      if (inShadow(x, y)) {
        ++shadowChecked;
        const bool dark = shaded[at] < lit[at] - 40 && shaded[at + 1] < lit[at + 1] - 40;
        darker += dark;
        // Tinted, not black: about 0.55 of red, a little more of blue.
        if (dark) {
          EXPECT_NEAR(shaded[at], lit[at] * 0.55, 3) << x << "," << y;
        }
      } else if (clearOfShadow(x, y)) {
        for (int k = 0; k < 3; ++k) changedOutside += shaded[at + size_t(k)] != lit[at + size_t(k)];
      }
    }
  EXPECT_EQ(darker, shadowChecked);
  EXPECT_EQ(changedOutside, 0);

  // Afterwards the state is back: an ordinary draw writes colour and depth again.
  const float white[4] = {1, 1, 1, 1};
  queue->beginFlatQuads();
  queue->setMode(RenderMode::Opaque);
  const float corners[12] = {0, 0, 90, 20, 0, 90, 20, 20, 90, 0, 20, 90};
  queue->addSprite(corners, 4, nullptr, xt::Mat4::identity, white, nullptr);
  queue->endFlatQuads();
  const std::vector<uint8_t> final = context->readPixels();
  EXPECT_EQ(final[(size_t(10) * kShadowWidth + 10) * 4], 255);
}

TEST_F(ShadowEgl, VolumesThroughTheFarPlaneCountTheSameClampedOrClipped) {
  // Ground on the left, sky at the far end on the right: the box's volume runs behind the
  // ground, over the sky and out through the far plane. Drawn whole with depth clamped, as
  // the passes do where the driver can, it must leave the very stencil and picture that the
  // clipped volume leaves.
  auto frame = [&](bool clamped, std::vector<uint8_t>& stencil) {
    drawGroundSkyAndBox();
    const float light[3] = {1.0f, 0.0f, -0.6f};
    volume.update(0, light, boxMatrix);
    beginFirstVolumePass(*queue);
    GLint on = -1;
    xt::gl.glGetIntegerv(0x864F, &on);
    EXPECT_EQ(on, 1) << "llvmpipe offers depth clamping";
    if (!clamped) xt::gl.glDisable(0x864F);
    drawVolumeBothWays();
    xt::gl.glGetIntegerv(0x864F, &on);
    EXPECT_EQ(on, 0) << "the passes leave depth clamping off";
    stencil = readStencil();
    darkenShadowedPixels(*queue);
    endStencilShadows();
    return context->readPixels();
  };
  std::vector<uint8_t> clippedStencil, clampedStencil;
  const std::vector<uint8_t> clipped = frame(false, clippedStencil);
  const std::vector<uint8_t> clamped = frame(true, clampedStencil);
  ASSERT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
  savePng("far_plane_shadow.png", clamped);
  EXPECT_TRUE(clampedStencil == clippedStencil);
  EXPECT_TRUE(clamped == clipped);
  // The volume did reach the sky, and the shadow the ground.
  EXPECT_NE(clampedStencil[size_t(130) * kShadowWidth + 300], kShadowStencilClear);
  EXPECT_NE(clampedStencil[size_t(130) * kShadowWidth + 200], kShadowStencilClear);
}

TEST_F(ShadowEgl, VolumeCutShortBehindTheGroundShadowsAsTheFarOne) {
  // Ground on the left, sky at the far end on the right, as above. Drawn out along the light
  // only to the plane across it behind the ground's farthest point, the volume must darken
  // the very pixels the far-reaching one darkens, count nothing over the sky beyond that
  // plane, and cover far less of the screen.
  const float light[3] = {1.0f, 0.0f, -0.6f};
  float unit[3] = {light[0], light[1], light[2]};
  ASSERT_TRUE(vec3NormalizeChecked(unit));
  // A little past it, as the game leaves a margin: the far end then lies over the sky.
  const float floor = 240.0f * unit[0] - 50.0f * unit[2] + 20.0f;
  auto frame = [&](bool cut, std::vector<uint8_t>& stencil, float reach[4]) {
    drawGroundSkyAndBox();
    if (cut) {
      volume.updateWithin(light, boxMatrix, floor);
    } else {
      volume.update(0, light, boxMatrix);
    }
    EXPECT_EQ(volume.builtWithinAt(boxMatrix), cut);
    clearVolumeReach(*queue);
    widenVolumeReach(queue->state().volumeReach, volume, projection, boxMatrix);
    std::copy_n(queue->state().volumeReach, 4, reach);
    beginFirstVolumePass(*queue);
    drawVolumeBothWays();
    stencil = readStencil();
    darkenShadowedPixels(*queue);
    endStencilShadows();
    return context->readPixels();
  };
  std::vector<uint8_t> farStencil, cutStencil;
  float farReach[4], cutReach[4];
  const std::vector<uint8_t> far = frame(false, farStencil, farReach);
  const std::vector<uint8_t> cut = frame(true, cutStencil, cutReach);
  ASSERT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
  savePng("cut_volume_shadow.png", cut);
  EXPECT_TRUE(cut == far);
  int differ = 0, shadowed = 0, countedSky = 0;
  for (int y = 0; y < kShadowHeight; ++y)
    for (int x = 0; x < kShadowWidth; ++x) {
      const size_t at = size_t(y) * kShadowWidth + size_t(x);
      if (x >= 240) {
        countedSky += cutStencil[at] != kShadowStencilClear;
        continue;
      }
      differ += (cutStencil[at] == kShadowStencilClear) != (farStencil[at] == kShadowStencilClear);
      shadowed += cutStencil[at] != kShadowStencilClear;
    }
  EXPECT_EQ(differ, 0) << "over the ground";
  EXPECT_GT(shadowed, 1000);
  EXPECT_NE(farStencil[size_t(130) * kShadowWidth + 300], kShadowStencilClear);
  // Its far end, over the sky, takes back what its sides counted there.
  EXPECT_EQ(countedSky, 0) << "the sky past the ground";
  EXPECT_EQ(farReach[2], 1.0f) << "the far volume runs to the screen's edge";
  EXPECT_LT(cutReach[2], 0.2f) << "the cut one stops a little past the ground";
}

TEST_F(ShadowEgl, TheSkyIsNeverDarkened) {
  // The left half is scene, the right half sky at the far end of the range; the stencil says
  // "inside a volume" everywhere, as it does where a volume runs out through the far plane.
  const float clearColour[4] = {0.5f, 0.5f, 0.5f, 1};
  drawGroundAndSky(clearColour, kShadowStencilClear + 1);
  const std::vector<uint8_t> before = context->readPixels();
  xt::gl.glEnable(GL_STENCIL_TEST);
  darkenShadowedPixels(*queue);
  endStencilShadows();
  const std::vector<uint8_t> after = context->readPixels();
  const size_t scene = (size_t(160) * kShadowWidth + 100) * 4, skyPixel = (size_t(160) * kShadowWidth + 400) * 4;
  EXPECT_LT(after[scene], before[scene] - 40);
  EXPECT_EQ(after[skyPixel], before[skyPixel]);
  EXPECT_EQ(after[skyPixel + 2], before[skyPixel + 2]);
}

TEST_F(ShadowEgl, CasterPixelsAreNeitherCountedNorDarkened) {
  const float clearColour[4] = {0, 0, 0, 1};
  GraphicsDeviceGLES2::clear(1, clearColour, true, 1.0f, true, kShadowStencilClear);
  const float ground[4] = {0.8f, 0.7f, 0.5f, 1.0f};
  queue->beginFlatQuads();
  queue->setMode(RenderMode::Opaque);
  const float corners[12] = {0, 0, -50, kShadowWidth, 0, -50, kShadowWidth, kShadowHeight, -50, 0, kShadowHeight, -50};
  queue->addSprite(corners, 4, nullptr, xt::Mat4::identity, ground, nullptr);
  queue->endFlatQuads();
  queue->state().markCasters = true;
  queue->setMode(RenderMode::Opaque);
  queue->setColor(0.3f, 0.5f, 0.9f, 1.0f);
  queue->drawMesh(boxMesh.geometries[0].get(), nullptr, boxMatrix);
  queue->state().markCasters = false;
  queue->flushAll();
  queue->setColor(1, 1, 1, 1);
  const std::vector<uint8_t> lit = context->readPixels();
  GLint stencilTest = -1;
  xt::gl.glGetIntegerv(GL_STENCIL_TEST, &stencilTest);
  EXPECT_EQ(stencilTest, 0) << "marking ends with the casters";

  // A volume face in front of everything: every pixel outside the casters counts one.
  beginFirstVolumePass(*queue);
  queue->beginFlatQuads();
  queue->setMode(RenderMode::DepthlessOpaque);
  const float nearQuad[12] = {0, 0, 90, kShadowWidth, 0, 90, kShadowWidth, kShadowHeight, 90, 0, kShadowHeight, 90};
  queue->addSprite(nearQuad, 4, nullptr, xt::Mat4::identity, ground, nullptr);
  queue->endFlatQuads();
  queue->flushAll();
  endVolumePasses();
  const std::vector<uint8_t> stencil = readStencil();
  EXPECT_EQ(stencil[size_t(130) * kShadowWidth + 130], kShadowStencilClear | kShadowCasterBit) << "the box";
  EXPECT_EQ(stencil[size_t(50) * kShadowWidth + 50], kShadowStencilClear + 1) << "the ground";

  darkenShadowedPixels(*queue);
  endStencilShadows();
  const std::vector<uint8_t> shaded = context->readPixels();
  const size_t box = (size_t(130) * kShadowWidth + 130) * 4, open = (size_t(50) * kShadowWidth + 50) * 4;
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(shaded[box + k], lit[box + k]);
  EXPECT_LT(shaded[open], lit[open] - 40);

  // The next frame's clear takes the marks away again.
  GraphicsDeviceGLES2::clear(1, clearColour, true, 1.0f, true, kShadowStencilClear);
  EXPECT_EQ(readStencil()[size_t(130) * kShadowWidth + 130], kShadowStencilClear);
}

// The stencil each generated caster leaves on a ground plane, counted through its full mesh
// and through its stand-in: the shadows must fall in nearly the same place, from far fewer
// faces.
TEST_F(ShadowEgl, StandInCastersShadowLikeTheirModels) {
  struct Caster {
    const char* file;
    const char* node;
  };
  const Caster casters[] = {
      {"bike_american.pod", "bike_body"},
      {"bike_american.pod", "bike_front_wheel"},
      {"bike_cool.pod", "bike_body"},
      {"bike_cool.pod", "bike_back_wheel"},
      {"driver_youngtolvar.pod", "driver_body"},
      {"driver_youngtolvar.pod", "driver_head_01"},
      {"driver_mrcool.pod", "driver_leg_left_s1"},
      {"pellino.pod", "Pellino"},
      {"Skull.pod", "Skull"},
  };
  const float light[3] = {0.45f, -0.3f, -1.0f};
  // The caster itself is drawn and marked, as the world pass does: what its volume counts
  // over its own pixels is never shown.
  auto shadowOf = [&](ShadowVolume& v, xt::GeometryBase* caster, const xt::Mat4& place) {
    const float clearColour[4] = {0, 0, 0, 1};
    GraphicsDeviceGLES2::clear(1, clearColour, true, 1.0f, true, kShadowStencilClear);
    const float ground[4] = {0.8f, 0.7f, 0.5f, 1.0f};
    queue->beginFlatQuads();
    queue->setMode(RenderMode::Opaque);
    const float corners[12] = {0,   0, -90,           kShadowWidth, 0, -90, kShadowWidth, kShadowHeight,
                               -90, 0, kShadowHeight, -90};
    queue->addSprite(corners, 4, nullptr, xt::Mat4::identity, ground, nullptr);
    queue->endFlatQuads();
    queue->state().markCasters = true;
    queue->drawMesh(caster, nullptr, place);
    queue->state().markCasters = false;
    queue->flushAll();
    v.update(0, light, place);
    beginFirstVolumePass(*queue);
    v.draw(*queue, nullptr, place);
    queue->flushAll();
    beginSecondVolumePass();
    v.draw(*queue, nullptr, place);
    queue->flush(true);
    endVolumePasses();
    endStencilShadows();
    return readStencil();
  };
  for (const Caster& c : casters) {
    SCOPED_TRACE(std::string(c.file) + " " + c.node);
    PodScene model;
    ASSERT_EQ(model.readFromFile((std::string(RV_RESOURCES_DIR "/") + c.file).c_str()), 0);
    PodMeshList drawn;
    drawn.build(model);
    for (const std::string& name : drawn.names) EXPECT_FALSE(isShadowCasterNode(name.c_str())) << "never drawn";
    ShadowVolume full, standIn;
    full.initFromPod(model, c.node);
    standIn.initFromPod(model, (std::string(c.node) + rv::names::kShadowCasterSuffix).c_str());
    ASSERT_TRUE(full.initialised());
    ASSERT_TRUE(standIn.initialised());
    EXPECT_LT(standIn.triangleCount() * 2, full.triangleCount()) << "half the faces or fewer";

    // Scaled so that the largest part fills much of the screen.
    xt::Mat4 place = xt::Mat4::identity;
    const float scale = std::string(c.node).rfind("bike", 0) == 0 ? 2.2f : 4.0f;
    place.m[0] = place.m[5] = place.m[10] = scale;
    place.m[12] = 200.0f;
    place.m[13] = 170.0f;
    int32_t node = -1;
    for (int32_t i = 0; i < drawn.size(); ++i)
      if (drawn.names[size_t(i)] == c.node) node = i;
    ASSERT_GE(node, 0);
    xt::GeometryBase* caster = drawn.geometries[size_t(node)].get();
    const std::vector<uint8_t> a = shadowOf(full, caster, place), b = shadowOf(standIn, caster, place);
    int inA = 0, differ = 0;
    // Red: the full mesh's shadow only; green: the stand-in's only; yellow: both.
    std::vector<uint8_t> picture(a.size() * 4, 255);
    for (size_t i = 0; i < a.size(); ++i) {
      picture[i * 4] = (a[i] & kShadowCountMask) != kShadowStencilClear ? 230 : 40;
      picture[i * 4 + 1] = (b[i] & kShadowCountMask) != kShadowStencilClear ? 200 : 40;
      picture[i * 4 + 2] = (a[i] & kShadowCasterBit) ? 160 : 40;
    }
    savePng(std::string("stand_in_") + c.node + "_" + c.file + ".png", picture);
    // A pixel differs when the other shadow has none within kNear pixels (about one pixel at
    // the game's own scale): the coarse shapes may move an edge, never a shadow.
    constexpr int kNear = 4;
    auto shadowNear = [&](const std::vector<uint8_t>& s, int x, int y) {
      for (int dy = -kNear; dy <= kNear; ++dy)
        for (int dx = -kNear; dx <= kNear; ++dx) {
          const int u = x + dx, v = y + dy;
          if (u >= 0 && v >= 0 && u < kShadowWidth && v < kShadowHeight &&
              (s[size_t(v) * kShadowWidth + size_t(u)] & kShadowCountMask) != kShadowStencilClear)
            return true;
        }
      return false;
    };
    for (int y = 0; y < kShadowHeight; ++y)
      for (int x = 0; x < kShadowWidth; ++x) {
        const size_t i = size_t(y) * kShadowWidth + size_t(x);
        const bool inFull = (a[i] & kShadowCountMask) != kShadowStencilClear;
        const bool inStandIn = (b[i] & kShadowCountMask) != kShadowStencilClear;
        inA += inFull;
        differ += (inFull && !shadowNear(b, x, y)) || (inStandIn && !shadowNear(a, x, y));
      }
    ASSERT_GT(inA, 500);
    std::printf("%s %s: %u -> %u faces, shadow %d pixels, %d differ\n", c.file, c.node, full.triangleCount(),
                standIn.triangleCount(), inA, differ);
    EXPECT_LT(differ, inA / 8) << "the stand-in's shadow differs in " << differ << " of " << inA << " pixels";
    full.releaseGeometry();
    standIn.releaseGeometry();
  }
}

// The darkening kept to the rectangle the queued volumes reach: the very picture the
// full-screen darkening gives, and nothing darkened when no volume was queued.
TEST_F(ShadowEgl, DarkeningKeptToTheVolumesReachLeavesThePictureAlone) {
  drawScene();
  countVolumes();
  darkenShadowedPixels(*queue);
  endStencilShadows();
  const std::vector<uint8_t> whole = context->readPixels();

  drawScene();
  countVolumes();
  clearVolumeReach(*queue);
  widenVolumeReach(queue->state().volumeReach, volume, projection, boxMatrix);
  const float* reach = queue->state().volumeReach;
  EXPECT_GT(reach[0], -0.7f) << "the screen left of the box is out of reach";
  EXPECT_GT(reach[1], -0.5f);
  EXPECT_LT(reach[3], 0.1f);
  darkenShadowedPixels(*queue);
  endStencilShadows();
  EXPECT_TRUE(context->readPixels() == whole);
  EXPECT_EQ(reach[0], -1.0f) << "the darkening leaves the reach at the whole screen";
  EXPECT_EQ(reach[2], 1.0f);

  // Every pixel reads "in a volume", but none was queued: nothing is darkened.
  drawScene();
  const std::vector<uint8_t> lit = context->readPixels();
  GraphicsDeviceGLES2::clear(0, nullptr, false, 1.0f, true, kShadowStencilClear + 1);
  xt::gl.glEnable(GL_STENCIL_TEST);
  clearVolumeReach(*queue);
  darkenShadowedPixels(*queue);
  endStencilShadows();
  EXPECT_TRUE(context->readPixels() == lit);
}

TEST_F(ShadowEgl, VolumeReachIsTheScreenBoxOfItsVertices) {
  xt::Mat4 perspective;
  xt::Mat4::perspective(perspective, 60.0f, float(kShadowWidth) / kShadowHeight, 1.0f, 1000.0f);
  auto at = [](float x, float y, float z) {
    xt::Mat4 m = xt::Mat4::identity;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
  };
  struct Case {
    const char* what;
    xt::Mat4 projection;
    xt::Mat4 place;
    float light[3];
    float reach[4];  // expected, within 0.02; left at right or beyond: nothing to darken
  };
  const Case cases[] = {
      // x 100..160 of 480 and y 100..160 of 320, the volume running off to the right.
      {"beside the box, out to the right", projection, boxMatrix, {0.5f, 0.0f, -1.0f}, {-0.594f, -0.385f, 1.0f, 0.01f}},
      {"wholly off the screen",
       projection,
       at(2000.0f, 100.0f, 0.0f),
       {0.5f, 0.0f, -1.0f},
       {1.0f, -0.385f, 1.0f, 0.01f}},
      // The light runs back towards the eye: the far apex lies behind it.
      {"reaching behind the eye", perspective, at(0.0f, 0.0f, -200.0f), {0.0f, 0.0f, 1.0f}, {-1.0f, -1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    volume.update(0, c.light, c.place);
    float reach[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    widenVolumeReach(reach, volume, c.projection, c.place);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(reach[k], c.reach[k], 0.02f) << k;
  }
}

}  // namespace
