// The texture store over the recording GL: texture lists, whole textures from files, the
// combined colour-and-alpha image, removal by GL name, and its fatal table errors.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "render/TextureSystem.h"
#include "tests/render/LogCapture.h"
#include "xt/FileSystem.h"
#include "xt/base/Log.h"

namespace {

// The pixels of the last upload, copied as the fake GL sees them.
std::vector<uint8_t> g_uploaded;
// The GL format of that last upload, read after a load to see which format the image's channel
// count led to.
GLenum g_uploadFormat = 0;

// Each test gets its own temporary folder that the store reads from, and a GL upload hook that
// keeps a copy of every uploaded image for the checks.
class TextureSystemTest : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    // The process id in the folder name keeps separate test processes out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("rv_texsys_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The trailing "/" is what lets bare names be appended; the logged paths checked below are the
    // folder, "/", then the name.
    store.basePath.assign((dir.string() + "/").c_str());
    // The unary + turns the capture-less lambda into a plain function pointer for the GL table,
    // which is also why the results go to file-scope globals.
    xt::gl.glTexImage2D =
        +[](GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum format, GLenum, const void* pixels) {
          // Any format other than these three counts one byte per pixel. For example, a 1 x 2
          // GL_RGBA upload copies 1 x 2 x 4 = 8 bytes.
          const size_t channels = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_LUMINANCE_ALPHA ? 2 : 1;
          const auto* p = static_cast<const uint8_t*>(pixels);
          // The pixels are copied, so the tests can read them after the call returns.
          g_uploaded.assign(p, p + size_t(w) * size_t(h) * channels);
          g_uploadFormat = format;
        };
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    FakeDevice::TearDown();
  }
  // Writes rows tightly packed (stride w x channels) and returns the bare name, which the store
  // resolves against basePath.
  std::string png(const std::string& name, int w, int h, int channels, std::vector<uint8_t> pixels) {
    const std::string path = (dir / name).string();
    stbi_write_png(path.c_str(), w, h, channels, pixels.data(), w * channels);
    return name;
  }

  LogCapture log;
  std::filesystem::path dir;
  xt::IOSFileSystem files;
  // Members are built in declaration order, so files exists before the store that takes it.
  TextureSystem store{files};
};

TEST_F(TextureSystemTest, ListsSkipLeadingCommentsAndGivePixelSizes) {
  const std::string text =
      "# made by the atlas tool\n"
      "#second comment\n"
      "Sign-01.tga\tSignsAtlas.dds, 0, 0, 0.25, 0.5, 0, 0.125, 0.0625\n"
      "Sign-02.tga, SignsAtlas.dds.dds 0 0 0.5 0.5 0 0.5 0.5\r\n"
      "\n";
  // 9 is the GL name given to the atlas and 1024 x 512 its pixel size; the two "#" lines, the tab
  // and comma separators, the CRLF and the blank last line all pass, giving 2 entries.
  EXPECT_EQ(store.loadListText(text.data(), text.size(), "signs.txt", 9, 1024, 512), 2);
  const SubTextureRecord* a = store.findSubTexture("Sign-01.tga");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->atlasFile.c_str(), "SignsAtlas.png");
  // 0.125 x 1024 = 128, plus 1.5 = 129.5, truncated to 129.
  EXPECT_EQ(a->pixelWidth, 129);  // int(0.125 x 1024 + 1.5)
  EXPECT_EQ(a->pixelHeight, 33);  // int(0.0625 x 512 + 1.5)
  EXPECT_EQ(a->atlasName, 9u);
  // The entry's third and fourth numbers become the translation (m[12], m[13]); its last two
  // become the scale on the diagonal.
  const float matrix[16] = {0.125f, 0, 0, 0, 0, 0.0625f, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1};
  EXPECT_EQ(0, std::memcmp(a->matrix, matrix, sizeof matrix));
  const SubTextureRecord* b = store.findSubTexture("Sign-02.tga");
  ASSERT_NE(b, nullptr);
  // ".dds.dds" becomes ".png.dds".
  EXPECT_STREQ(b->atlasFile.c_str(), "SignsAtlas.png.dds");  // only the first ".dds"

  uint32_t name = 0;
  float m[16];
  TextureInfo info;
  // A sub-texture name resolves to its atlas's GL name and its own matrix and size.
  ASSERT_TRUE(store.getTexture("Sign-01.tga", &name, m, &info));
  EXPECT_EQ(name, 9u);
  EXPECT_EQ(info.width, 129);
  EXPECT_EQ(0, std::memcmp(info.matrix, matrix, sizeof matrix));
}

TEST_F(TextureSystemTest, AnEntryCutShortOrOutOfRangeEndsTheList) {
  for (const char* bad :
       {"c.tga a.png 0 0 0.1 0.1 0 0.1\nd.tga a.png 0 0 0 0 0 0.1 0.1\n", "c.tga a.png 0 0 nan 0.1 0 0.1 0.1\n",
        "c.tga a.png 0 0 0.1 0.1 0 1e30 0.1\n", "c.tga a.png 0 0 0.1 -0.5 0 0.1 0.1\n"}) {
    SCOPED_TRACE(bad);
    // A fresh store for each case, so counts do not carry over.
    TextureSystem s{files};
    // One valid entry first; the bad text must stop loading without losing it, so the count stays
    // 1 even where a valid line follows the bad one.
    const std::string text = std::string("b.tga a.png 0 0 0 0 0 1 1\n") + bad;
    EXPECT_EQ(s.loadListText(text.data(), text.size(), "bad.txt", 1, 64, 64), 1);
    EXPECT_TRUE(log.has("TextureSystem: Syntax error in bad.txt!"));
    EXPECT_EQ(s.subTextureCount(), 1);
  }
}

TEST_F(TextureSystemTest, MissingListIsReported) {
  EXPECT_EQ(store.loadList("nothing.txt", 1, 64, 64), -1);
  EXPECT_TRUE(log.has("TextureSystem: " + dir.string() + "/nothing.txt could not be found!"));
}

TEST_F(TextureSystemTest, TexturesLoadOnceAndGoByTheirGLName) {
  png("white.png", 2, 2, 3, std::vector<uint8_t>(12, 255));
  uint32_t first = 0, again = 0;
  ASSERT_TRUE(store.getTexture("white.png", &first, nullptr, nullptr));
  ASSERT_TRUE(store.getTexture("white.png", &again, nullptr, nullptr));
  EXPECT_EQ(first, again);
  EXPECT_EQ(store.textureCount(), 1);
  EXPECT_EQ(g_uploadFormat, GLenum(GL_RGB));
  ASSERT_NE(store.findByTextureName(first), nullptr);
  const std::string list = "s.tga white.png 0 0 0 0 0 1 1\n";
  // Ties a sub-texture to that GL name, so the removal below can be seen to take it too.
  store.loadListText(list.data(), list.size(), "l", first, 2, 2);

  store.removeById(first + 100);  // no record carries it: nothing changes
  EXPECT_EQ(store.textureCount(), 1);
  EXPECT_EQ(store.subTextureCount(), 1);
  // Cleared so that the count checked afterwards covers only the removal.
  fake.clearCalls();
  store.removeById(first);
  EXPECT_EQ(store.textureCount(), 0);
  EXPECT_EQ(store.subTextureCount(), 0);
  EXPECT_EQ(fake.count("glDeleteTextures"), 1);
  EXPECT_EQ(store.findByTextureName(first), nullptr);

  // Null output pointers are accepted; a missing file logs, returns false and adds no record.
  EXPECT_FALSE(store.getTexture("absent.png", nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.has("TextureSystem: " + dir.string() + "/absent.png could not be loaded!"));
  EXPECT_EQ(store.textureCount(), 0);
}

TEST_F(TextureSystemTest, CombinedImagesTakeAlphaFromTheirSecondImage) {
  png("colour.png", 1, 2, 3, {10, 20, 30, 40, 50, 60});
  struct Case {
    int channels;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> alpha;
  };
  // The expected alpha bytes fit these rules: with one channel the byte itself, with two the first
  // byte, and with three or four the truncated mean of the first three, e.g. (30+60+91)/3 = 60 and
  // (255+255+254)/3 = 254.
  for (const Case& c : {Case{1, {7, 9}, {7, 9}}, Case{2, {100, 1, 200, 2}, {100, 200}},
                        Case{3, {30, 60, 91, 0, 0, 3}, {60, 1}}, Case{4, {3, 3, 3, 0, 255, 255, 254, 0}, {3, 254}}}) {
    SCOPED_TRACE(c.channels);
    TextureSystem s{files};
    // A second store needs the same basePath to find the files written here.
    s.basePath.assign(store.basePath.c_str());
    png("alpha" + std::to_string(c.channels) + ".png", 1, 2, c.channels, c.pixels);
    ASSERT_TRUE(s.getTexture2("colour.png", ("alpha" + std::to_string(c.channels) + ".png").c_str(), nullptr, nullptr,
                              nullptr));
    // A 1 x 2 RGBA result is 8 bytes.
    ASSERT_EQ(g_uploaded.size(), 8u);
    EXPECT_EQ(g_uploadFormat, GLenum(GL_RGBA));
    EXPECT_EQ((std::vector<uint8_t>{g_uploaded[0], g_uploaded[1], g_uploaded[2]}), (std::vector<uint8_t>{10, 20, 30}));
    EXPECT_EQ((std::vector<uint8_t>{g_uploaded[3], g_uploaded[7]}), c.alpha);
  }
  EXPECT_TRUE(log.has("[INFO] Loading texture2 colour.png"));
}

TEST_F(TextureSystemTest, CombinedImagesRefuseWhatCannotBeCombined) {
  png("grey.png", 1, 1, 1, {5});
  png("rgb.png", 1, 1, 3, {1, 2, 3});
  png("big.png", 2, 1, 1, {1, 2});
  GLImage image;
  image.files = &files;
  // Every refusal returns 0. The numbers (1) and (2) in the messages tell which of the two files
  // failed to load.
  EXPECT_EQ(image.createCombined((dir / "grey.png").c_str(), (dir / "rgb.png").c_str(), true), 0u);
  EXPECT_TRUE(log.has("because the former is not RGB or RGBA"));
  EXPECT_EQ(image.createCombined((dir / "rgb.png").c_str(), (dir / "big.png").c_str(), true), 0u);
  EXPECT_TRUE(log.has("(1x1) and '" + (dir / "big.png").string() + "' (2x1) cannot be combined because of different"));
  EXPECT_EQ(image.createCombined((dir / "none.png").c_str(), (dir / "rgb.png").c_str(), true), 0u);
  EXPECT_TRUE(log.has("GLImage::create (1) Could not load file"));
  EXPECT_EQ(image.createCombined((dir / "rgb.png").c_str(), (dir / "none.png").c_str(), true), 0u);
  EXPECT_TRUE(log.has("GLImage::create (2) Could not load file"));
}

TEST(GLImageTest, FormatsFollowTheChannelCount) {
  EXPECT_EQ(GLImage::glFormat(1), uint32_t(GL_LUMINANCE));
  EXPECT_EQ(GLImage::glFormat(2), uint32_t(GL_LUMINANCE_ALPHA));
  EXPECT_EQ(GLImage::glFormat(3), uint32_t(GL_RGB));
  EXPECT_EQ(GLImage::glFormat(4), uint32_t(GL_RGBA));
  // Any other channel count falls back to GL_RGB.
  EXPECT_EQ(GLImage::glFormat(7), uint32_t(GL_RGB));
}

// The call fails with "allocated twice", so the tables must already have been allocated when the
// store was built. The process then exits with code 1.
TEST(TextureSystemDeathTest, AllocatingTheTablesTwiceEndsTheProcess) {
  EXPECT_EXIT(
      {
        xt::IOSFileSystem files;
        TextureSystem s{files};
        s.allocateTables();
      },
      ::testing::ExitedWithCode(1), "Classes/xHashtable.*'TextureSystem::hashtable': allocated twice");
}

}  // namespace
