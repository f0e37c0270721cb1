// The level thumbnail of a known frame drawn into a real Mesa context: its size, its
// orientation and how close our Lanczos-3 comes to ImageMagick's of the same frame.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "EglContext.h"
#include "editor/LevelSave.h"
#include "editor/Thumbnail.h"
#include "levelpack/LevelPassword.h"
#include "levelpack/ZipArchive.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/levelpack/ZipTestSupport.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The frame as the player sees it, top row first: a red band along the top, a blue one
// along the bottom, gradients, discs with soft rims and a few hard-edged boxes between.
std::vector<std::uint8_t> knownFrame() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      double r = 40 + 150.0 * x / kWidth, g = 60 + 120.0 * y / kHeight, b = 90 + 60 * std::sin(x * 0.02 + y * 0.015);
      for (int d = 0; d < 3; ++d) {
        const double cx = 200 + 300 * d, cy = 300 + 80 * d, radius = 90 + 20 * d;
        const double dist = std::hypot(x - cx, y - cy);
        const double inside = std::clamp((radius - dist) / 12.0, 0.0, 1.0);
        r = r * (1 - inside) + (d == 0 ? 250 : 30) * inside;
        g = g * (1 - inside) + (d == 1 ? 240 : 50) * inside;
        b = b * (1 - inside) + (d == 2 ? 230 : 40) * inside;
      }
      if ((x / 96 + y / 96) % 5 == 0 && y > 100 && y < 600) r = 255, g = 220, b = 60;
      if (y < 48) r = 230, g = 20, b = 20;
      if (y >= kHeight - 48) r = 20, g = 30, b = 220;
      p[0] = static_cast<std::uint8_t>(r);
      p[1] = static_cast<std::uint8_t>(g);
      p[2] = static_cast<std::uint8_t>(b);
      p[3] = 255;
    }
  }
  return rgba;
}

double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t pixels, int channelsA, int channelsB) {
  double sum = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      const double d = double(a[i * channelsA + c]) - double(b[i * channelsB + c]);
      sum += d * d;
    }
  }
  const double mse = sum / (pixels * 3.0);
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Image loadImage(const std::string& path) {
  Image image;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
  if (data) {
    image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
  }
  return image;
}

class ThumbnailEgl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = EglContext::shared(kWidth, kHeight, &error);
    ASSERT_NE(context, nullptr) << "no OpenGL context through EGL: " << error;
    context->activate();
    // The frame goes into a texture of its own frame buffer: the read-back reads whatever
    // frame buffer is bound, as the game's reads the window's.
    const std::vector<std::uint8_t> frame = knownFrame();
    std::vector<std::uint8_t> bottomUp(frame.size());
    const std::size_t row = static_cast<std::size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y) {
      std::copy_n(&frame[static_cast<std::size_t>(kHeight - 1 - y) * row], row,
                  &bottomUp[static_cast<std::size_t>(y) * row]);
    }
    xt::gl.glGenTextures(1, &texture);
    xt::gl.glBindTexture(GL_TEXTURE_2D, texture);
    xt::gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    xt::gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    xt::gl.glGenFramebuffers(1, &framebuffer);
    xt::gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    xt::gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(xt::gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  }
  void TearDown() override {
    if (!context) return;
    xt::gl.glBindFramebuffer(GL_FRAMEBUFFER, context->framebuffer());
    xt::gl.glDeleteFramebuffers(1, &framebuffer);
    xt::gl.glDeleteTextures(1, &texture);
  }

  EglContext* context = nullptr;
  OwnWorldServices own;
  GLuint texture = 0;
  GLuint framebuffer = 0;
};

TEST_F(ThumbnailEgl, ThumbnailOfAKnownFrameMatchesImageMagick) {
  TempFolders folders;
  auto gd = editorStore();
  place(*gd, 7, 100.0f, 100.0f);
  place(*gd, 8, 900.0f, 100.0f);
  openSlot(*gd, 2);
  gd->setScreen_max_x(kWidth);
  gd->setScreen_max_y(kHeight);
  LogCapture log;
  ASSERT_TRUE(editor::saveLevel(*gd, own.services, true, true).ok());
  EXPECT_TRUE(log.contains("Saving image"));
  const std::string jpgPath = editor::levelSavePath(2, "jpg");
  // Only the level file goes into the archive; the thumbnail travels on its own.
  ZipArchive reader;
  ASSERT_TRUE(reader.UnzipOpenFile(editor::levelSavePath(2, "zip"), levelpack::kLevelZipPassword));
  EXPECT_EQ(reader.getZipFileContents(), std::vector<std::string>{"level_save_2.dat"});

  const Image jpeg = loadImage(jpgPath);
  ASSERT_EQ(jpeg.width, 320);
  ASSERT_EQ(jpeg.height, 240);

  // Right side up: red along the top, blue along the bottom.
  const auto at = [&](int x, int y) { return &jpeg.rgb[(static_cast<std::size_t>(y) * 320 + x) * 3]; };
  EXPECT_GT(at(160, 5)[0], 200);
  EXPECT_LT(at(160, 5)[2], 60);
  EXPECT_GT(at(160, 234)[2], 190);
  EXPECT_LT(at(160, 234)[0], 60);

  // ImageMagick's Lanczos of the same frame, as the reference.
  const std::filesystem::path out = std::filesystem::path(RV_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(out);
  const std::vector<std::uint8_t> frame = knownFrame();
  const std::string framePng = (out / "thumbnail_frame.png").string();
  const std::string referencePng = (out / "thumbnail_reference.png").string();
  ASSERT_NE(stbi_write_png(framePng.c_str(), kWidth, kHeight, 4, frame.data(), kWidth * 4), 0);
  ASSERT_EQ(runCommand("convert '" + framePng + "' -filter Lanczos -resize x240 '" + referencePng + "'"), 0);
  const Image reference = loadImage(referencePng);
  ASSERT_EQ(reference.width, 320);
  ASSERT_EQ(reference.height, 240);

  // Our scaled pixels before the JPEG encoder, and the JPEG file as written.
  std::vector<std::uint8_t> readBack;
  ASSERT_TRUE(editor::readFrame(kWidth, kHeight, readBack));
  const std::vector<std::uint8_t> scaled = editor::thumbnailPixels(readBack.data(), kWidth, kHeight);
  const double scaledPsnr = psnr(scaled.data(), reference.rgb.data(), 320 * 240, 3, 3);
  const double jpegPsnr = psnr(jpeg.rgb.data(), reference.rgb.data(), 320 * 240, 3, 3);
  std::printf("[INFO] thumbnail PSNR against ImageMagick: scaled %.1f dB, JPEG %.1f dB\n", scaledPsnr, jpegPsnr);
  // The scaling itself matches; the JPEG at quality 90 (chroma halved, as every encoder
  // does at that quality) adds its own loss around the hard edges of the frame.
  EXPECT_GE(scaledPsnr, 40.0);
  EXPECT_GE(jpegPsnr, 30.0);
  EXPECT_GE(psnr(jpeg.rgb.data(), scaled.data(), 320 * 240, 3, 3), 30.0);
  std::filesystem::copy_file(jpgPath, out / "thumbnail.jpg", std::filesystem::copy_options::overwrite_existing);
}

TEST(Thumbnail, ScalerKeepsFlatAreasAndTheAspect) {
  EXPECT_EQ(editor::thumbnailWidth(1024, 768), 320);
  EXPECT_EQ(editor::thumbnailWidth(1920, 1080), 427);
  EXPECT_EQ(editor::thumbnailWidth(2048, 1536), 320);
  EXPECT_EQ(editor::thumbnailWidth(0, 768), 0);
  // A flat frame stays flat (the weights sum to one), at the edges too.
  const std::vector<std::uint8_t> flat(64 * 48 * 4, 77);
  const editor::LanczosScaler scaler(64, 48, 20, 15);
  for (std::uint8_t v : scaler.scaleToRgb(flat.data(), 4, false)) ASSERT_EQ(v, 77);
  // Upscaling works as well as shrinking.
  const editor::LanczosScaler up(4, 3, 320, 240);
  const std::vector<std::uint8_t> tiny(4 * 3 * 4, 200);
  for (std::uint8_t v : up.scaleToRgb(tiny.data(), 4, true)) ASSERT_EQ(v, 200);
}

}  // namespace
