/*
 * Checks the GLES2 texture and render-target code against FakeDevice, using the argument values
 * the fake recorded for each GL call. The tests cover level sizes and order for 2D and cube
 * uploads, the choice of filter parameters, refusal of pixel formats that cannot be uploaded,
 * framebuffer creation with viewport flipping, and refusal of bad buffer requests.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "FakeDevice.h"
#include "xt/Exception.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/RenderTarget.h"
#include "xt/gl/Texture.h"

namespace {

using xt::GraphicsDeviceGLES2;

using TextureUpload = FakeDevice;

TEST_F(TextureUpload, EveryMipLevelHalvesDownToOnePixel) {
  std::unique_ptr<xt::Texture2D_GLES2> texture(GraphicsDeviceGLES2::createTexture2D());
  std::vector<const void*> levels;
  // The level pointers are distinct made-up addresses, used only for comparison with the pixel
  // argument recorded by the fake.
  for (int i = 0; i < 9; ++i) levels.push_back(reinterpret_cast<const void*>(uintptr_t(0x1000 + i)));
  fake.clearCalls();
  texture->upload("ground", 256, 64, 9, xt::PF_R8G8B8A8, 2, levels.data());

  EXPECT_EQ(texture->name, "ground");
  EXPECT_EQ(texture->mipCount, 9);
  const std::vector<fake::Call> images = fake.callsTo("glTexImage2D");
  ASSERT_EQ(images.size(), 9u);
  // Widths halve from 256 to 1 over 8 steps. Heights reach 1 after 6 steps and stay at 1.
  const int widths[] = {256, 128, 64, 32, 16, 8, 4, 2, 1};
  const int heights[] = {64, 32, 16, 8, 4, 2, 1, 1, 1};
  for (int i = 0; i < 9; ++i) {
    // The arguments follow glTexImage2D's order: i(1) is the level, i(3) and i(4) the size, i(6)
    // and i(7) the format and type, and p(8) the pixels.
    EXPECT_EQ(images[i].i(1), i);
    EXPECT_EQ(images[i].i(3), widths[i]) << "level " << i;
    EXPECT_EQ(images[i].i(4), heights[i]) << "level " << i;
    EXPECT_EQ(images[i].i(6), GL_RGBA);
    EXPECT_EQ(images[i].i(7), GL_UNSIGNED_BYTE);
    EXPECT_EQ(images[i].p(8), levels[i]);
  }
  EXPECT_EQ(fake.callsTo("glBindTexture").at(0).i(1), texture->glName);
}

TEST_F(TextureUpload, FiltersFollowTheMipCountAndWrapRepeats) {
  struct Case {
    int filter, mips;
    GLenum minFilter, magFilter;
  };
  // Filter 0 is always nearest. With one level, filters 1 and 2 both give linear. With several
  // levels, filter 1 picks MIPMAP_NEAREST and filter 2 picks MIPMAP_LINEAR, while magnification
  // stays linear.
  const Case cases[] = {
      {0, 1, GL_NEAREST, GL_NEAREST},
      {1, 1, GL_LINEAR, GL_LINEAR},
      {2, 1, GL_LINEAR, GL_LINEAR},
      {0, 3, GL_NEAREST, GL_NEAREST},
      {1, 3, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
      {2, 3, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
  };
  const void* levels[3] = {};
  for (const Case& c : cases) {
    xt::Texture2D_GLES2 texture;
    fake.clearCalls();
    texture.upload("t", 4, 4, c.mips, xt::PF_L8, c.filter, levels);
    // If a parameter is set more than once, the map keeps the last value.
    std::map<int64_t, int64_t> params;
    for (const fake::Call& call : fake.callsTo("glTexParameteri")) {
      EXPECT_EQ(call.i(0), GL_TEXTURE_2D);
      params[call.i(1)] = call.i(2);
    }
    EXPECT_EQ(params[GL_TEXTURE_MIN_FILTER], c.minFilter) << "filter " << c.filter << ", " << c.mips << " mips";
    EXPECT_EQ(params[GL_TEXTURE_MAG_FILTER], c.magFilter) << "filter " << c.filter << ", " << c.mips << " mips";
    EXPECT_EQ(params[GL_TEXTURE_WRAP_S], GL_REPEAT);
    EXPECT_EQ(params[GL_TEXTURE_WRAP_T], GL_REPEAT);
  }
}

TEST_F(TextureUpload, CubeFacesGoToTheirTargetsFaceMajor) {
  xt::TextureCube_GLES2 cube;
  std::vector<const void*> levels(6 * xt::TextureCube::kMaxLevels);
  // Level pointers are indexed face × kMaxLevels + level, so each face has a fixed stride even
  // though only two levels are used.
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = reinterpret_cast<const void*>(uintptr_t(0x100 + i));
  fake.clearCalls();
  cube.upload("sky", 8, 2, xt::PF_R8G8B8, 1, levels.data());
  const std::vector<fake::Call> images = fake.callsTo("glTexImage2D");
  ASSERT_EQ(images.size(), 12u);
  for (int face = 0; face < 6; ++face) {
    for (int level = 0; level < 2; ++level) {
      const fake::Call& c = images[size_t(face * 2 + level)];
      // Faces go to consecutive targets starting at POSITIVE_X. Level 1 of the 8-pixel cube is 4
      // pixels wide.
      EXPECT_EQ(c.i(0), GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
      EXPECT_EQ(c.i(3), level == 0 ? 8 : 4);
      EXPECT_EQ(c.p(8), levels[size_t(face * xt::TextureCube::kMaxLevels + level)]);
    }
  }
}

TEST_F(TextureUpload, DataThisGLCannotTakeIsNeverHandedToIt) {
  xt::Texture2D_GLES2 texture;
  const uint8_t block[32] = {};
  const void* levels[1] = {block};
  fake.clearCalls();
  texture.upload("compressed", 8, 8, 1, xt::PF_PVRTC4_RGBA, 1, levels);
  // PVRTC4 data gets neither a plain nor a compressed upload call.
  EXPECT_EQ(fake.count("glTexImage2D"), 0);
  EXPECT_EQ(fake.count("glCompressedTexImage2D"), 0);
}

TEST_F(TextureUpload, RenderTargetsDrawIntoTheirColourAttachmentAndSizeTheViewport) {
  std::unique_ptr<xt::ColorBufferGLES2> color(GraphicsDeviceGLES2::createColorBuffer(128, 64, 2));
  EXPECT_EQ(color->texture()->format, xt::PF_R8G8B8A8);
  EXPECT_EQ(color->texture()->filter, 1);
  xt::ColorBuffer* colors[] = {color.get()};
  // The binding is preset to 5 so the test can see that creating the framebuffer restores it
  // afterwards.
  fake.framebufferBinding = 5;
  fake.clearCalls();
  std::unique_ptr<xt::FrameBufferGLES2> target(GraphicsDeviceGLES2::createFrameBuffer(1, colors, nullptr));
  EXPECT_EQ(target->width, 128);
  EXPECT_EQ(target->height, 64);
  ASSERT_EQ(fake.count("glDrawBuffer"), 1);
  EXPECT_EQ(fake.callsTo("glDrawBuffer")[0].i(0), GL_COLOR_ATTACHMENT0);
  EXPECT_EQ(fake.callsTo("glReadBuffer")[0].i(0), GL_COLOR_ATTACHMENT0);
  EXPECT_EQ(fake.framebufferBinding, 5);

  GraphicsDeviceGLES2::setFrameBuffer(target.get());
  EXPECT_EQ(fake.framebufferBinding, GLint(target->glName));
  fake.clearCalls();
  GraphicsDeviceGLES2::setViewport({0, 0, 100, 50});
  // setViewport flips y against the bound target's height, which is 64 here.
  EXPECT_EQ(fake.callsTo("glViewport").at(0).i(1), 14);  // 64 - 0 - 50
  GraphicsDeviceGLES2::setFrameBuffer(nullptr);
  // Going back to the default framebuffer restores its height, which is 600 with this fake.
  EXPECT_EQ(GraphicsDeviceGLES2::targetHeight, 600);
  EXPECT_EQ(uint32_t(fake.framebufferBinding), GraphicsDeviceGLES2::defaultFramebuffer);
}

TEST_F(TextureUpload, BuffersAndFrameBuffersWithoutSomethingToDrawIntoAreRefused) {
  fake.clearCalls();
  // Every one of these requests throws before any framebuffer is generated. Only the single valid
  // colour buffer reaches glGenTextures, which shows that the bad colour buffers are refused
  // before a texture is made.
  EXPECT_THROW(GraphicsDeviceGLES2::createColorBuffer(16, 16, 0), xt::Exception);
  EXPECT_THROW(GraphicsDeviceGLES2::createColorBuffer(16, 16, 1), xt::Exception);
  EXPECT_THROW(GraphicsDeviceGLES2::createColorBuffer(0, 16, 2), xt::Exception);
  EXPECT_THROW(GraphicsDeviceGLES2::createDepthStencilBuffer(16, 16, 1), xt::Exception);
  EXPECT_THROW(GraphicsDeviceGLES2::createFrameBuffer(0, nullptr, nullptr), xt::Exception);
  std::unique_ptr<xt::ColorBufferGLES2> color(GraphicsDeviceGLES2::createColorBuffer(16, 16, 2));
  xt::ColorBuffer* five[] = {color.get(), color.get(), color.get(), color.get(), color.get()};
  EXPECT_THROW(GraphicsDeviceGLES2::createFrameBuffer(5, five, nullptr), xt::Exception);
  xt::ColorBuffer* gap[] = {color.get(), nullptr};
  // A null colour buffer among the attachments is refused, and so are five colour buffers.
  EXPECT_THROW(GraphicsDeviceGLES2::createFrameBuffer(2, gap, nullptr), xt::Exception);
  EXPECT_EQ(fake.count("glGenFramebuffers"), 0);
  EXPECT_EQ(fake.count("glGenTextures"), 1);  // only the one good colour buffer
}

}  // namespace
