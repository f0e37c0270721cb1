// The render queue on a real Mesa context over the generated resource tree: start-up,
// every render mode, a pass larger than the immediate batch, text in both fonts, and POD
// models as mesh lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "EglContext.h"
#include "render/RenderQueue.h"
#include "scene/PodScene.h"
#include "xt/FileSystem.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"

namespace {

using xt::GraphicsDeviceGLES2;

// Size of the EGL surface and viewport; pixel() and darkPixels() index rows of kWidth RGBA pixels
// with it.
constexpr int kWidth = 480;
constexpr int kHeight = 320;

class QueueEgl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = EglContext::shared(kWidth, kHeight, &error);
    ASSERT_NE(context, nullptr) << "no OpenGL context through EGL: " << error;
    context->activate();
    // The context comes from a shared getter and may carry GL state from an earlier test, so
    // attributes, program, masks and blending are put back to pass-through before the device is
    // reset and set up.
    for (GLuint i = 0; i < 8; ++i) xt::gl.glDisableVertexAttribArray(i);
    xt::gl.glUseProgram(0);
    xt::gl.glDepthMask(GL_TRUE);
    xt::gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    xt::gl.glClearColor(0, 0, 0, 1);
    xt::gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    xt::gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Reset comes first so that init() starts from the 480 x 320 defaults set on the next two
    // lines.
    GraphicsDeviceGLES2::resetDevice();
    GraphicsDeviceGLES2::defaultWidth = kWidth;
    GraphicsDeviceGLES2::defaultHeight = kHeight;
    GraphicsDeviceGLES2::init();
    GraphicsDeviceGLES2::setViewport({0, 0, kWidth, kHeight});
    xt::Mat4 ortho;
    // Maps x 0..480 and y 0..320 straight to pixels with y up, so quad coordinates are pixels
    // counted from the bottom-left corner.
    xt::Mat4::ortho(ortho, 0, kWidth, 0, kHeight, -100, 100);
    GraphicsDeviceGLES2::setProjectionMatrix(ortho);

    resources = std::make_unique<xt::ResourceManager>(&files, xt::String(RV_RESOURCES_DIR));
    queue = std::make_unique<RenderQueue>();
    // init() returns 0 on success; it reads the resource tree from disk through files.
    ASSERT_EQ(queue->init(resources.get(), RV_RESOURCES_DIR), 0);
    queue->setLight(&light);
  }
  void TearDown() override {
    // The queue is given resources.get() as a raw pointer, so it goes first. The device is reset
    // only if SetUp got a context before a failed assertion could return.
    queue.reset();
    resources.reset();
    if (context) GraphicsDeviceGLES2::resetDevice();
  }

  void clear(const float color[4]) { GraphicsDeviceGLES2::clear(1, color, true, 1.0f, false, 0); }

  std::array<int, 4> pixel(const std::vector<uint8_t>& pixels, int x, int y) const {
    // readPixels rows come bottom-up (see savePng), so y here counts from the bottom, like the
    // ortho projection.
    const uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  // A screen quad (overlay convention: top-left corner, hanging down) at depth z.
  void quad(float x, float y, float w, float h, float z, const float color[4]) {
    // Corners run bottom-left, bottom-right, top-right, top-left. For example, quad(100, 200, 200,
    // 100) spans x 100..300 and y 100..200.
    const float corners[12] = {x, y - h, z, x + w, y - h, z, x + w, y, z, x, y, z};
    queue->addSprite(corners, 4, nullptr, xt::Mat4::identity, color, nullptr);
  }

  static void savePng(const std::string& name, const std::vector<uint8_t>& bottomUp) {
    std::filesystem::create_directories(RV_TEST_OUTPUT_DIR);
    std::vector<uint8_t> topDown(bottomUp.size());
    // Flips the rows so the PNG is top-down: output row y takes input row kHeight - 1 - y.
    const size_t row = size_t(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(&bottomUp[size_t(kHeight - 1 - y) * row], row, &topDown[size_t(y) * row]);
    ASSERT_NE(stbi_write_png((std::string(RV_TEST_OUTPUT_DIR "/") + name).c_str(), kWidth, kHeight, 4, topDown.data(),
                             int(row)),
              0);
  }

  // Obtained from EglContext::shared and never deleted here.
  EglContext* context = nullptr;
  xt::IOSFileSystem files;  // the disk, read by the resource manager
  std::unique_ptr<xt::ResourceManager> resources;
  std::unique_ptr<RenderQueue> queue;
  // Handed to the queue by pointer in SetUp, so it must outlive the queue.
  LightRecord light;
};

TEST_F(QueueEgl, EveryModeDrawsWhatItsNameSays) {
  const float background[4] = {0.4f, 0.5f, 0.6f, 1.0f};
  const float tint[4] = {0.9f, 0.2f, 0.1f, 0.8f};
  // Gives the modes that read a shadow map a 64 x 64 map to bind.
  queue->createShadowMap(64, 64);
  // The background as bytes: 0.4·255 = 102, 0.5·255 ≈ 128, 0.6·255 = 153.
  const std::array<int, 4> clearPixel = {102, 128, 153, 255};
  for (int32_t mode = 0; mode < RenderMode::Count; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    clear(background);
    queue->beginFlatQuads();
    queue->setMode(mode);
    queue->setShadowMapUniforms(queue->getShadowMap());
    queue->setLightMatrix(xt::Mat4::identity);
    queue->setDepthRange(0.0f, 10.0f);
    quad(100, 200, 200, 100, 10.0f, tint);
    queue->endFlatQuads();
    ASSERT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
    auto pixels = context->readPixels();
    const auto inside = pixel(pixels, 200, 150);
    const auto outside = pixel(pixels, 20, 20);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(outside[k], clearPixel[size_t(k)], 1);
    // This mode writes depth only. The opaque quad then queued at z −10 fails the depth test
    // against what the z 10 quad left, so the pixel keeps the clear colour.
    if (mode == RenderMode::ShadowMapOpaque) {
      // Depth only: the colour stays, and a quad behind it is hidden.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(inside[k], clearPixel[size_t(k)], 1);
      queue->setMode(RenderMode::Opaque);
      quad(100, 200, 200, 100, -10.0f, tint);
      queue->flushAll();
      auto after = context->readPixels();
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel(after, 200, 150)[k], clearPixel[size_t(k)], 1);
    } else {
      int difference = 0;
      // Summed over RGB, each other mode must move the centre pixel more than 30 from the
      // background.
      for (int k = 0; k < 3; ++k) difference += std::abs(inside[k] - clearPixel[size_t(k)]);
      EXPECT_GT(difference, 30) << inside[0] << "," << inside[1] << "," << inside[2];
    }
  }
}

TEST_F(QueueEgl, ModesBlendAsNamed) {
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
  struct Case {
    int32_t mode;
    std::array<int, 3> expected;
  };
  // Grey clears to about 128 and red has alpha 0.5. For alpha blending, red is 0.5·255 + 0.5·128 ≈
  // 191 and green and blue are 0.5·128 = 64. For additive, red is 127.5 + 128, clamped to 255, and
  // green and blue are 128.
  for (Case c : {Case{RenderMode::Opaque, {255, 0, 0}}, Case{RenderMode::DepthlessAlphaBlendColorize, {191, 64, 64}},
                 Case{RenderMode::AdditiveAlphaTestAndBlendColorize, {255, 128, 128}},
                 Case{RenderMode::DepthlessMultiplyColorize, {128, 64, 64}}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    clear(grey);
    // Drops the light SetUp gave the queue; the expected values are blend arithmetic alone.
    queue->setLight(nullptr);
    queue->beginFlatQuads();
    queue->setMode(c.mode);
    quad(100, 200, 200, 100, 0.0f, red);
    queue->endFlatQuads();
    auto p = pixel(context->readPixels(), 200, 150);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.expected[size_t(k)], 2) << k;
  }
}

TEST_F(QueueEgl, ThreeThousandQuadsInOnePassAllReachTheScreen) {
  const float black[4] = {0, 0, 0, 1};
  const float white[4] = {1, 1, 1, 1};
  clear(black);
  queue->beginFlatQuads();
  queue->setMode(RenderMode::DepthlessAlphaBlendColorize);
  // Each cell is 480/60 = 8 by 320/50 = 6.4 pixels. Each quad is inset by 1 pixel on every side,
  // and its centre is sampled.
  const int columns = 60, rows = 50;  // 3000 quads of 8 x 6.4 pixels, with gaps
  const float w = float(kWidth) / columns, h = float(kHeight) / rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) quad(c * w + 1, (r + 1) * h - 1, w - 2, h - 2, 0.0f, white);
  queue->endFlatQuads();
  auto pixels = context->readPixels();
  int lit = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) lit += pixel(pixels, int((c + 0.5f) * w), int((r + 0.5f) * h))[0] == 255;
  // A full count shows that no quad was lost, even in a pass larger than one immediate batch.
  EXPECT_EQ(lit, rows * columns);
}

// Dark pixels inside and outside a rectangle (x0, y0)-(x1, y1), counted from the bottom.
struct Coverage {
  int inside = 0;
  int outside = 0;
};
Coverage darkPixels(const std::vector<uint8_t>& pixels, int x0, int y0, int x1, int y1) {
  Coverage c;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
      // A pixel counts as dark when R+G+B ≤ 240. The paper is about 237+232+219, so it never
      // counts. The orange text, about 255+158+31 = 444, counts only where its darker edge is.
      if (p[0] + p[1] + p[2] > 240) continue;
      (x >= x0 && x < x1 && y >= y0 && y < y1 ? c.inside : c.outside) += 1;
    }
  return c;
}

TEST_F(QueueEgl, TextInBothFontsIsDrawnWhereItWasPut) {
  const float paper[4] = {0.93f, 0.91f, 0.86f, 1.0f};
  const char* const files[2] = {"text_Aldo_0.png", "text_Aldo_outline_0.png"};
  for (int font = 0; font < 2; ++font) {
    SCOPED_TRACE(files[font]);
    clear(paper);
    queue->beginFlatQuads();
    queue->setMode(RenderMode::DepthlessAlphaBlendColorize);
    queue->setFont(font);
    queue->setTextScale(56.0f);
    if (font == 0)
      queue->setTextColor(0.12f, 0.12f, 0.16f, 1.0f);
    else
      queue->setTextColor(1.0f, 0.62f, 0.12f, 1.0f);
    const float x = 40.0f, y = 200.0f;
    // Measured at scale 56, before the scale changes for the small line.
    const float width = queue->textWidth("Rallyvane 0123");
    queue->drawText(x, y, "Rallyvane 0123");
    // A smaller line under it, for looking at.
    queue->setTextScale(30.0f);
    if (font == 0)
      queue->drawText(x, 110.0f, "Level completed! 1:23.45");
    else
      queue->drawTextShadowed(x, 110.0f, "Level completed! 1:23.45");
    queue->endFlatQuads();
    auto pixels = context->readPixels();
    savePng(files[font], pixels);

    ASSERT_GT(width, 300.0f);
    ASSERT_LT(x + width, float(kWidth));
    // The box runs from 56 pixels below y up to y, with a 6-pixel margin all round, so the big
    // line is expected to hang from its y downward.
    const Coverage c = darkPixels(pixels, int(x) - 6, int(y) - 56 - 6, int(x + width) + 6, int(y) + 6);
    EXPECT_GT(c.inside, 2000);
    // Only the small line lies outside the big line's box.
    const Coverage small = darkPixels(pixels, 0, 60, kWidth, 125);
    // The small line at y 110 and scale 30 lies in the full-width band 60..125, which is wholly
    // outside the big box (from y 138 up). Equality means there are no dark pixels anywhere else.
    EXPECT_EQ(c.outside, small.inside);
  }
}

TEST_F(QueueEgl, PodModelsBecomeMeshListsWithTheirFrames) {
  const std::string constant = RV_RESOURCES_DIR "Constant/";
  PodMeshList list;
  queue->loadPodModel((constant + "le_checkpoint_animated_01.pod").c_str(), list);
  PodScene scene;
  ASSERT_EQ(scene.readFromFile((constant + "le_checkpoint_animated_01.pod").c_str()), 0u);
  // The model has 16 frames. The list stores frameCount + 1 matrices per mesh (17 here, 2 for the
  // one-frame file), with the last set to the identity.
  ASSERT_EQ(scene.frameCount, 16u);
  ASSERT_EQ(list.size(), int32_t(scene.meshNodeCount));
  ASSERT_GT(list.size(), 0);
  bool moves = false;
  for (int32_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list.names[size_t(i)]);
    EXPECT_NE(list.geometries[size_t(i)], nullptr);
    // Entry i of the list is matched with node i of the scene, so the list follows the scene's
    // node order.
    EXPECT_STREQ(list.names[size_t(i)].c_str(), scene.nodes[i].name);
    const auto& m = list.matrices[size_t(i)];
    ASSERT_EQ(m.size(), 17u);
    // Frames 0, 7 and 14 must equal the scene's own world matrix at that frame; entries 15 and 16
    // are checked against the identity.
    for (uint32_t f : {0u, 7u, 14u}) {
      scene.setFrame(float(f));
      const ToolMATRIXf w = scene.worldMatrix(scene.nodes[i]);
      for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[f].m[k], w.f[k]) << f;
    }
    for (size_t f : {15u, 16u})
      for (int k = 0; k < 16; ++k) EXPECT_EQ(m[f].m[k], xt::Mat4::identity.m[k]);
    // Set once any element of frame 14 differs from frame 0 in any mesh.
    for (int k = 0; k < 16; ++k) moves = moves || m[14].m[k] != m[0].m[k];
  }
  EXPECT_TRUE(moves) << "the barrier should lift over the frames";

  // The same model saved as a one-frame animation: frame 0 and the identity.
  scene.frameCount = 1;
  const std::string oneFrame = std::string(RV_TEST_OUTPUT_DIR) + "/one_frame.pod";
  std::filesystem::create_directories(RV_TEST_OUTPUT_DIR);
  // Writes the same scene with frameCount overwritten to 1.
  ASSERT_EQ(scene.writeToFile(oneFrame.c_str()), 0u);
  queue->loadPodModel(oneFrame.c_str(), list);
  ASSERT_GT(list.size(), 0);
  scene.setFrame(0.0f);
  for (int32_t i = 0; i < list.size(); ++i) {
    ASSERT_EQ(list.matrices[size_t(i)].size(), 2u);
    const ToolMATRIXf w = scene.worldMatrix(scene.nodes[i]);
    for (int k = 0; k < 16; ++k) {
      EXPECT_FLOAT_EQ(list.matrices[size_t(i)][0].m[k], w.f[k]);
      EXPECT_EQ(list.matrices[size_t(i)][1].m[k], xt::Mat4::identity.m[k]);
    }
  }

  // A file that is not a model leaves the list empty.
  queue->loadPodModel((std::string(RV_RESOURCES_DIR) + "Fonts/Aldo_0.fnt").c_str(), list);
  // The list is reused across loads, and a file that is not a model leaves it at size 0.
  EXPECT_EQ(list.size(), 0);
}

TEST_F(QueueEgl, AMeshListDrawsItsTexturedModel) {
  PodMeshList list;
  queue->loadPodModel(RV_RESOURCES_DIR "Constant/le_checkpoint_animated_01.pod", list);
  ASSERT_GT(list.size(), 0);
  for (const std::string& texture : list.textureNames) {
    // Meshes with no texture name are skipped; ensureTexture returns 0 once the texture is loaded.
    if (texture.empty()) continue;
    EXPECT_EQ(queue->ensureTexture(texture.c_str()), 0);
  }
  const float sky[4] = {0.6f, 0.8f, 1.0f, 1.0f};
  clear(sky);
  queue->setMode(RenderMode::Opaque);
  for (int32_t i = 0; i < list.size(); ++i) {
    xt::Mat4 place = xt::Mat4::identity;
    // Moves the model to x 240, y 40 through the matrix's translation entries, then applies it on
    // top of each mesh's frame-0 matrix.
    place.m[12] = 240.0f;
    place.m[13] = 40.0f;
    xt::Mat4 model;
    xt::Mat4::multiply(model, place, list.matrices[size_t(i)][0]);
    std::string name = list.textureNames[size_t(i)];
    // The resource manager is asked for the name without its extension, so "x.png" becomes "x". If
    // it is not found, the mesh is drawn with no sprite.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    xt::Texture2D* texture = resources->getTexture(name.c_str());
    xt::Sprite sprite;
    sprite.texture = texture;
    queue->drawMesh(list.geometries[size_t(i)].get(), texture ? &sprite : nullptr, model);
  }
  queue->flushAll();
  ASSERT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
  auto pixels = context->readPixels();
  savePng("checkpoint_model.png", pixels);
  // Samples every fourth pixel both ways (120 × 80 samples). The sky's blue is 255, so blue below
  // 200 marks the model.
  int drawn = 0;
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4) drawn += pixel(pixels, x, y)[2] < 200;
  EXPECT_GT(drawn, 50);
}

TEST_F(QueueEgl, AClipPlaneCutsTheOpaqueDrawsQueuedUnderItAlone) {
  // A range of hills cut below what hides it: the opaque effect hands GL its eye-space
  // vertex, so the plane (here y >= 150, the view being the identity) keeps the top half of
  // the first quad; the second, queued after the plane is lifted, is drawn whole, and GL is
  // left without the plane.
  const float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f}, green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  clear(background);
  queue->beginFlatQuads();
  queue->setMode(RenderMode::Opaque);
  // The clip state is set on the queue state before the first quad is queued and cleared before
  // the second, so only the first is drawn under the plane.
  queue->state().clipped = true;
  // Keeps points where 0·x + 1·y + 0·z − 150 ≥ 0, i.e. y ≥ 150. The red quad spans y 100..200, so
  // (120, 175) stays red and (120, 125) is cut.
  const float keepAbove[4] = {0.0f, 1.0f, 0.0f, -150.0f};
  std::copy(keepAbove, keepAbove + 4, queue->state().clipPlane);
  quad(40, 200, 160, 100, 0.0f, red);
  queue->state().clipped = false;
  quad(280, 200, 160, 100, 0.0f, green);
  queue->endFlatQuads();
  ASSERT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
  const auto pixels = context->readPixels();
  EXPECT_GT(pixel(pixels, 120, 175)[0], 60) << "kept above the plane";
  EXPECT_EQ(pixel(pixels, 120, 125)[0], 0) << "cut below it";
  EXPECT_GT(pixel(pixels, 360, 125)[1], 60) << "the draw queued without it is whole";
  GLint stillOn = 1;
  // Querying GL_CLIP_PLANE0 as an integer gives its enabled flag, which must be 0 after the flush.
  xt::gl.glGetIntegerv(GL_CLIP_PLANE0, &stillOn);
  EXPECT_EQ(stillOn, 0);
}

}  // namespace
