// PNG textures streamed into GL a band of rows at a time must arrive as the same pixels the
// whole-image decoder gives, whatever the band boundaries and row widths.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "FakeDevice.h"
#include "TextureFixtures.h"
#include "xt/FileSystem.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/Texture.h"
#include "xt/gl/TextureLoader.h"

namespace {

using texfix::Bytes;

// What GL was handed: the level-0 picture assembled from every sub-image call.
struct Received {
  int width = 0;
  int height = 0;
  int channels = 0;
  Bytes pixels;
  int bands = 0;
};
Received received;
GLint unpackAlignment = 4;

void KHRONOS_APIENTRY recordStorage(GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum format, GLenum,
                                    const void* pixels) {
  received = Received{};
  received.width = w;
  received.height = h;
  received.channels = format == GL_RGBA ? 4 : 3;
  received.pixels.assign(size_t(w) * size_t(h) * size_t(received.channels), 0);
  // A whole image handed over at once is a picture too.
  if (pixels) {
    const auto* p = static_cast<const uint8_t*>(pixels);
    received.pixels.assign(p, p + received.pixels.size());
  }
}

void KHRONOS_APIENTRY recordRows(GLenum, GLint, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum,
                                 const void* pixels) {
  ASSERT_EQ(x, 0);
  ASSERT_EQ(w, received.width);
  ASSERT_EQ(format == GL_RGBA ? 4 : 3, received.channels);
  // Packed rows: the loader must have asked for an alignment of one.
  ASSERT_EQ(unpackAlignment, 1);
  const size_t stride = size_t(w) * size_t(received.channels);
  const auto* p = static_cast<const uint8_t*>(pixels);
  std::copy(p, p + stride * size_t(h), received.pixels.begin() + std::ptrdiff_t(stride * size_t(y)));
  ++received.bands;
}

void KHRONOS_APIENTRY recordAlignment(GLenum name, GLint value) {
  if (name == GL_UNPACK_ALIGNMENT) unpackAlignment = value;
}

class PngStream : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    ASSERT_TRUE(dir.ok());
    xt::gl.glTexImage2D = recordStorage;
    xt::gl.glTexSubImage2D = recordRows;
    xt::gl.glPixelStorei = recordAlignment;
    unpackAlignment = 4;
    received = Received{};
  }

  // Writes a w x h PNG of `channels` channels with a pattern that differs per row and
  // column, and gives its pixels as GL should see them.
  Bytes writePng(const char* name, int w, int h, int channels) const {
    Bytes pixels(size_t(w) * size_t(h) * size_t(channels));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + i / size_t(w * channels) * 13);
    Bytes file;
    stbi_write_png_to_func(&texfix::appendBytes, &file, w, h, channels, pixels.data(), w * channels);
    dir.write(name, file);
    return pixels;
  }

  texfix::TempDir dir;
  xt::IOSFileSystem files;
  xt::TextureLoader loader{&files};
};

TEST_F(PngStream, RowsArriveAsTheFileHoldsThem) {
  struct Case {
    int width, height, channels, bands;
  };
  // One band, a band and a bit, exact bands; odd widths so RGB rows are not 4-byte multiples.
  const Case cases[] = {{4, 4, 4, 1}, {3, 130, 4, 3}, {5, 70, 3, 2}, {7, 128, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.channels);
    const Bytes pixels = writePng("atlas.png", c.width, c.height, c.channels);
    std::unique_ptr<xt::Texture2D_GLES2> texture(xt::GraphicsDeviceGLES2::createTexture2D());
    loader.load2D(*texture, xt::String(dir.path("atlas").c_str()), xt::TextureLoadOptions{});
    EXPECT_EQ(texture->width, c.width);
    EXPECT_EQ(texture->height, c.height);
    EXPECT_EQ(texture->format, c.channels == 4 ? xt::PF_R8G8B8A8 : xt::PF_R8G8B8);
    EXPECT_EQ(received.bands, c.bands);
    EXPECT_EQ(received.pixels, pixels);
    EXPECT_EQ(unpackAlignment, 4) << "the default alignment is put back";
  }
}

TEST_F(PngStream, GreyFilesGoUpWholeAsBefore) {
  // Grey PNGs are left to the whole-image decoder: one full upload, no bands.
  writePng("grey.png", 4, 3, 1);
  std::unique_ptr<xt::Texture2D_GLES2> texture(xt::GraphicsDeviceGLES2::createTexture2D());
  loader.load2D(*texture, xt::String(dir.path("grey").c_str()), xt::TextureLoadOptions{});
  EXPECT_EQ(received.bands, 0);
  EXPECT_EQ(texture->width, 4);
  EXPECT_EQ(texture->format, xt::PF_R8G8B8);
}

TEST_F(PngStream, ADamagedFileIsStillRefused) {
  writePng("broken.png", 16, 100, 4);
  // Cut the file inside its image data: the header streams, the rows do not.
  std::ifstream in(dir.path("broken.png"), std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  file.resize(file.size() / 2);
  dir.write("broken.png", file);
  std::unique_ptr<xt::Texture2D_GLES2> texture(xt::GraphicsDeviceGLES2::createTexture2D());
  EXPECT_ANY_THROW(loader.load2D(*texture, xt::String(dir.path("broken").c_str()), xt::TextureLoadOptions{}));
  EXPECT_EQ(unpackAlignment, 4);
}

}  // namespace
