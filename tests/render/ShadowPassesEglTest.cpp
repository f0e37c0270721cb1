// Stencil shadows on a real Mesa context: a box floating over a ground plane, lit from one
// side. After the two volume passes the stencil under the box's shadow is not 128 and is
// 128 everywhere else; the darkening step makes exactly those pixels darker.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "EglContext.h"
#include "ShadowTestSupport.h"
#include "render/RenderQueue.h"
#include "render/ShadowPasses.h"
#include "render/ShadowVolume.h"
#include "xt/FileSystem.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"

namespace {

using xt::GraphicsDeviceGLES2;

constexpr int kWidth = 480;
constexpr int kHeight = 320;

class ShadowEgl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = EglContext::shared(kWidth, kHeight, &error);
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
    GraphicsDeviceGLES2::defaultWidth = kWidth;
    GraphicsDeviceGLES2::defaultHeight = kHeight;
    GraphicsDeviceGLES2::init();
    GraphicsDeviceGLES2::setViewport({0, 0, kWidth, kHeight});
    // Looking down -z: larger z is nearer.
    xt::Mat4::ortho(projection, 0, kWidth, 0, kHeight, -100, 100);
    GraphicsDeviceGLES2::setProjectionMatrix(projection);

    resources = std::make_unique<xt::ResourceManager>(&xt::IOSFileSystem::instance(), xt::String(RV_RESOURCES_DIR));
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
    const float corners[12] = {0, 0, -50, kWidth, 0, -50, kWidth, kHeight, -50, 0, kHeight, -50};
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
    volume.draw(*queue, nullptr, boxMatrix);
    queue->flushAll();
    beginSecondVolumePass();
    volume.draw(*queue, nullptr, boxMatrix);
    queue->flush(true);
    endVolumePasses();
  }

  std::vector<uint8_t> readStencil() const {
    std::vector<uint8_t> s(size_t(kWidth) * kHeight);
    xt::gl.glFinish();
    xt::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    xt::gl.glReadPixels(0, 0, kWidth, kHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, s.data());
    return s;
  }

  static void savePng(const std::string& name, const std::vector<uint8_t>& bottomUp) {
    std::filesystem::create_directories(RV_TEST_OUTPUT_DIR);
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = size_t(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(&bottomUp[size_t(kHeight - 1 - y) * row], row, &topDown[size_t(y) * row]);
    stbi_write_png((std::string(RV_TEST_OUTPUT_DIR "/") + name).c_str(), kWidth, kHeight, 4, topDown.data(), int(row));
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
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t s = stencil[size_t(y) * kWidth + size_t(x)];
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
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const size_t at = (size_t(y) * kWidth + size_t(x)) * 4;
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
  EXPECT_EQ(final[(size_t(10) * kWidth + 10) * 4], 255);
}

TEST_F(ShadowEgl, VolumesThroughTheFarPlaneCountTheSameClampedOrClipped) {
  // Ground on the left, sky at the far end on the right: the box's volume runs behind the
  // ground, over the sky and out through the far plane. Drawn whole with depth clamped, as
  // the passes do where the driver can, it must leave the very stencil and picture that the
  // clipped volume leaves.
  auto frame = [&](bool clamped, std::vector<uint8_t>& stencil) {
    const float clearColour[4] = {0.45f, 0.7f, 0.95f, 1};
    GraphicsDeviceGLES2::clear(1, clearColour, true, 1.0f, true, kShadowStencilClear);
    const float ground[4] = {0.8f, 0.7f, 0.5f, 1.0f};
    queue->beginFlatQuads();
    queue->setMode(RenderMode::Opaque);
    const float left[12] = {0, 0, -50, 240, 0, -50, 240, kHeight, -50, 0, kHeight, -50};
    queue->addSprite(left, 4, nullptr, xt::Mat4::identity, ground, nullptr);
    const float sky[12] = {240, 0, -99.999f, kWidth, 0, -99.999f, kWidth, kHeight, -99.999f, 240, kHeight, -99.999f};
    queue->addSprite(sky, 4, nullptr, xt::Mat4::identity, clearColour, nullptr);
    queue->endFlatQuads();
    queue->setMode(RenderMode::Opaque);
    queue->drawMesh(boxMesh.geometries[0].get(), nullptr, boxMatrix);
    queue->flushAll();
    const float light[3] = {1.0f, 0.0f, -0.6f};
    volume.update(0, light, boxMatrix);
    beginFirstVolumePass(*queue);
    GLint on = -1;
    xt::gl.glGetIntegerv(0x864F, &on);
    EXPECT_EQ(on, 1) << "llvmpipe offers depth clamping";
    if (!clamped) xt::gl.glDisable(0x864F);
    volume.draw(*queue, nullptr, boxMatrix);
    queue->flushAll();
    beginSecondVolumePass();
    volume.draw(*queue, nullptr, boxMatrix);
    queue->flush(true);
    endVolumePasses();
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
  EXPECT_NE(clampedStencil[size_t(130) * kWidth + 300], kShadowStencilClear);
  EXPECT_NE(clampedStencil[size_t(130) * kWidth + 200], kShadowStencilClear);
}

TEST_F(ShadowEgl, TheSkyIsNeverDarkened) {
  // The left half is scene, the right half sky at the far end of the range; the stencil says
  // "inside a volume" everywhere, as it does where a volume runs out through the far plane.
  const float clearColour[4] = {0.5f, 0.5f, 0.5f, 1};
  GraphicsDeviceGLES2::clear(1, clearColour, true, 1.0f, true, kShadowStencilClear + 1);
  const float ground[4] = {0.8f, 0.7f, 0.5f, 1.0f};
  queue->beginFlatQuads();
  queue->setMode(RenderMode::Opaque);
  const float left[12] = {0, 0, -50, 240, 0, -50, 240, kHeight, -50, 0, kHeight, -50};
  queue->addSprite(left, 4, nullptr, xt::Mat4::identity, ground, nullptr);
  const float sky[12] = {240, 0, -99.999f, kWidth, 0, -99.999f, kWidth, kHeight, -99.999f, 240, kHeight, -99.999f};
  queue->addSprite(sky, 4, nullptr, xt::Mat4::identity, clearColour, nullptr);
  queue->endFlatQuads();
  const std::vector<uint8_t> before = context->readPixels();
  xt::gl.glEnable(GL_STENCIL_TEST);
  darkenShadowedPixels(*queue);
  endStencilShadows();
  const std::vector<uint8_t> after = context->readPixels();
  const size_t scene = (size_t(160) * kWidth + 100) * 4, skyPixel = (size_t(160) * kWidth + 400) * 4;
  EXPECT_LT(after[scene], before[scene] - 40);
  EXPECT_EQ(after[skyPixel], before[skyPixel]);
  EXPECT_EQ(after[skyPixel + 2], before[skyPixel + 2]);
}

}  // namespace
