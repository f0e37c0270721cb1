// The toolkit's older-header PVR loader reaching GL through the engine's dispatch table
// (recording fake), connected by the drawing layer's bridge.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeGL.h"
#include "render/ToolGLBridge.h"
#include "scene/ToolTexture.h"

namespace {

// Builds a legacy PVR file. It writes headerSize / 4 of the 13 little-endian words in the order
// header size, height, width, mip count, flags, data size, and so on, with the alpha mask at word
// 10, the tag at word 11 and the surface count at word 12. pixelBytes bytes of 0x11 follow the
// header.
std::vector<std::uint8_t> pvrFile(std::uint32_t headerSize, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t flags, std::uint32_t mipCount, std::size_t pixelBytes,
                                  std::uint32_t alphaMask = 0) {
  const std::uint32_t words[13] = {headerSize, height, width,     mipCount,   flags, std::uint32_t(pixelBytes), 0, 0,
                                   0,          0,      alphaMask, 0x21525650, 0};
  std::vector<std::uint8_t> file;
  // A 44-byte header stops after the alpha mask and has no tag or surface count; 48 bytes stops
  // before the surface count.
  for (std::uint32_t i = 0; i < headerSize / 4; ++i)
    for (int k = 0; k < 4; ++k) file.push_back(std::uint8_t(words[i] >> (8 * k)));
  file.resize(file.size() + pixelBytes, 0x11);
  return file;
}

class ToolTextureLoaderTest : public ::testing::Test {
 protected:
  fake::FakeGL gl;
  // Routes the loader's GL calls to the fake before each test.
  void SetUp() override { connectToolGL(); }

  // Returns the loader's result (0 loaded, 1 refused) and puts everything it printed to stderr
  // into messages.
  std::uint32_t load(const std::vector<std::uint8_t>& file, std::string& messages, std::uint32_t skip = 0,
                     bool decompress = true, std::uint32_t* name = nullptr, PvrLegacyHeader* header = nullptr) {
    // Starts at 99, so a reset to 0 or a new name can be seen.
    std::uint32_t local = 99;
    testing::internal::CaptureStderr();
    const std::uint32_t result =
        ToolTextureLoadPartialFromPointer(file.data(), file.size(), name ? name : &local, header, decompress, skip);
    messages = testing::internal::GetCapturedStderr();
    return result;
  }
};

TEST_F(ToolTextureLoaderTest, OldHeaderLoadsWithWarning) {
  std::string messages;
  std::uint32_t name = 0;
  PvrLegacyHeader header;
  ASSERT_EQ(load(pvrFile(44, 2, 2, 18, 0, 16), messages, 0, true, &name, &header), 0u);
  EXPECT_EQ(messages,
            "ToolTextureLoadPartialFromPointer warning: this is an old pvr - you can use a texture tool to update its "
            "header.\n");
  EXPECT_NE(name, 0u);
  // The surface count reads 1 even though the 44-byte header has no such word.
  EXPECT_EQ(header.surfaceCount, 1u);
  EXPECT_EQ(header.tag, 0x21525650u);
  const auto uploads = gl.callsTo("glTexImage2D");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].i(3), 2);
  EXPECT_EQ(uploads[0].i(6), GL_RGBA);
  EXPECT_EQ(uploads[0].i(7), GL_UNSIGNED_BYTE);
  // The first unpack-alignment setting is 1.
  EXPECT_EQ(gl.callsTo("glPixelStorei").at(0).i(1), 1);
}

TEST_F(ToolTextureLoaderTest, RefusalsHaveTheirMessages) {
  struct Case {
    std::vector<std::uint8_t> file;
    const char* message;
  };
  // In the mip-chain case, 2 x 2 plus five 1 x 1 levels needs 16 + 5 x 4 = 36 bytes, but the file
  // holds only 20.
  const Case cases[] = {
      {pvrFile(48, 2, 2, 18, 0, 16), "ToolTextureLoadPartialFromPointer failed: not a valid pvr.\n"},
      {pvrFile(52, 2, 2, 20, 0, 8),
       "ToolTextureLoadPartialFromPointer failed: pixel type OGL_RGB_555 not supported.\n"},
      {pvrFile(52, 2, 2, 18 | 0x200, 0, 16),
       "ToolTextureLoadPartialFromPointer failed: texture should be untwiddled.\n"},
      {pvrFile(52, 2, 2, 99, 0, 16), "ToolTextureLoadPartialFromPointer failed: pixel type not supported.\n"},
      {pvrFile(52, 2, 2, 26, 0, 16),
       "ToolTextureLoadPartialFromPointer failed: Unable to load GL_BGRA texture as extension "
       "GL_IMG_texture_format_BGRA8888 is unsupported.\n"},
      // Truncated: a 4 x 4 RGBA level needs 64 bytes.
      {pvrFile(52, 4, 4, 18, 0, 60), "ToolTextureLoadPartialFromPointer failed: not a valid pvr.\n"},
      // The mip chain asks for more levels than the file holds.
      {pvrFile(52, 2, 2, 18 | 0x100, 5, 20), "ToolTextureLoadPartialFromPointer failed: not a valid pvr.\n"},
  };
  for (const Case& c : cases) {
    std::string messages;
    std::uint32_t name = 99;
    EXPECT_EQ(load(c.file, messages, 0, true, &name), 1u);
    EXPECT_EQ(messages, c.message);
    // Every refusal leaves the name at 0, not at the 99 it started with.
    EXPECT_EQ(name, 0u);
  }
  // Texture names made for the truncated loads were deleted again.
  EXPECT_EQ(gl.count("glDeleteTextures"), 2);

  std::string messages;
  // Cleared so that the cube map's deletion is counted on its own.
  gl.clearCalls();
  // Six 2 x 2 RGBA faces of 16 bytes each.
  EXPECT_EQ(load(pvrFile(52, 2, 2, 18 | 0x1000, 0, 16 * 6), messages), 1u);
  EXPECT_EQ(messages, "ToolTextureLoadPartialFromPointer failed: cube map textures are not available in OGLES1.x.\n");
  EXPECT_EQ(gl.count("glDeleteTextures"), 1);

  // With decompression off and no PVRTC extension, the load fails with an error instead of falling
  // back.
  EXPECT_EQ(load(pvrFile(52, 8, 8, 25, 0, 32), messages, 0, false), 1u);
  EXPECT_EQ(messages, "ToolTextureLoadPartialFromPointer error: PVRTC4 not supported.\n");
}

TEST_F(ToolTextureLoaderTest, PvrtcLevelSizes) {
  gl.extensions = "GL_EXT_other GL_IMG_texture_compression_pvrtc";
  std::string messages;
  // 4-bit 4 x 4: 32 bytes (8 x 8 x 4 / 8); 2-bit 8 x 8: 32 bytes (16 x 8 x 2 / 8).
  ASSERT_EQ(load(pvrFile(52, 4, 4, 25, 0, 32, 0xFF), messages), 0u);
  // With no alpha mask, the 2-bit upload gets a different format value from the 4-bit, masked one.
  ASSERT_EQ(load(pvrFile(52, 8, 8, 24, 0, 32), messages), 0u);
  const auto uploads = gl.callsTo("glCompressedTexImage2D");
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].i(2), 0x8C02);  // RGBA: the alpha mask is set
  EXPECT_EQ(uploads[0].i(6), 32);
  EXPECT_EQ(uploads[1].i(2), 0x8C01);
  EXPECT_EQ(uploads[1].i(6), 32);
  // 31 bytes is one short of the 32 a 4 x 4 4-bit level needs, so the load is refused.
  EXPECT_EQ(load(pvrFile(52, 4, 4, 25, 0, 31), messages), 1u);  // one byte short
}

TEST_F(ToolTextureLoaderTest, DecompressesWithoutTheExtension) {
  std::string messages;
  // No extension list is set, so the loader decompresses and uploads RGBA through glTexImage2D.
  ASSERT_EQ(load(pvrFile(52, 4, 4, 13, 0, 32), messages), 0u);
  EXPECT_EQ(messages,
            "ToolTextureLoadPartialFromPointer warning: PVRTC4 not supported. Converting to RGBA8888 instead.\n");
  const auto uploads = gl.callsTo("glTexImage2D");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].i(6), GL_RGBA);
}

TEST_F(ToolTextureLoaderTest, SkippedLevelsAndOneByOneChains) {
  // 8 x 8 RGBA with 3 mip levels (8, 4, 2, 1): skip 2 uploads 2 x 2 and 1 x 1 as 0 and 1.
  std::string messages;
  // (64 + 16 + 4 + 1) x 4 = 340 bytes. Skipping 2 drops the 8 x 8 and 4 x 4 levels, and the rest
  // are renumbered from 0.
  ASSERT_EQ(load(pvrFile(52, 8, 8, 18 | 0x100, 3, (64 + 16 + 4 + 1) * 4), messages, 2), 0u);
  auto uploads = gl.callsTo("glTexImage2D");
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].i(1), 0);
  EXPECT_EQ(uploads[0].i(3), 2);
  EXPECT_EQ(uploads[1].i(1), 1);
  EXPECT_EQ(uploads[1].i(3), 1);
  // A 1 x 1 level is followed by another 1 x 1 level when the count asks for it.
  gl.clearCalls();
  // Three 1 x 1 RGBA levels need 3 x 4 = 12 bytes and give three uploads.
  ASSERT_EQ(load(pvrFile(52, 1, 1, 18 | 0x100, 2, 12), messages), 0u);
  uploads = gl.callsTo("glTexImage2D");
  ASSERT_EQ(uploads.size(), 3u);
  EXPECT_EQ(uploads[2].i(3), 1);
  // A GL error after an upload fails the load and deletes the texture.
  gl.clearCalls();
  // The fake reports this error after the upload.
  gl.pendingError = GL_INVALID_VALUE;
  EXPECT_EQ(load(pvrFile(52, 2, 2, 18, 0, 16), messages), 1u);
  EXPECT_EQ(messages, "ToolTextureLoadPartialFromPointer failed: glBindTexture() failed.\n");
  EXPECT_EQ(gl.count("glDeleteTextures"), 1);
}

TEST_F(ToolTextureLoaderTest, ExtensionsAreWholeWords) {
  gl.extensions = "GL_EXT_foobar GL_ARB_x";
  // Matching is by whole space-separated words, so a prefix of a longer name does not match.
  EXPECT_FALSE(hasGLExtension("GL_EXT_foo"));
  EXPECT_TRUE(hasGLExtension("GL_ARB_x"));
  EXPECT_TRUE(hasGLExtension("GL_EXT_foobar"));
  EXPECT_FALSE(hasGLExtension(""));
  EXPECT_FALSE(hasGLExtension("GL_EXT_foobar GL_ARB_x"));
  gl.extensions = "GL_EXT_foobar GL_EXT_foo";
  EXPECT_TRUE(hasGLExtension("GL_EXT_foo"));  // a later occurrence is tried
  gl.extensions = nullptr;
  EXPECT_FALSE(hasGLExtension("GL_EXT_foo"));
}

}  // namespace
