// The own levels' thumbnail cache: loaded once per version of the file, loaded again when
// the file changes, let go when the screen closes, and a missing or broken picture giving
// the plain face with one log line per version. The cache's rules run on a fake source;
// the file source decodes real pictures over the recording GL.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "platform/Paths.h"
#include "render/LevelThumbnails.h"
#include "tests/render/LogCapture.h"
#include "xt/base/Log.h"
#include "xt/gl/Texture.h"

namespace {

struct Counters {
  int loads = 0;
  int alive = 0;
};

class FakeTexture final : public xt::Texture2D {
 public:
  explicit FakeTexture(Counters& c) : counters_(c) { ++counters_.alive; }
  ~FakeTexture() override { --counters_.alive; }
  void upload(const char*, int32_t, int32_t, int32_t, xt::PixelFormat, int32_t, const void* const*) override {}

 private:
  Counters& counters_;
};

// Files by path: a stamp (none: no file) and whether the bytes are a picture.
struct FakeFile {
  std::optional<ThumbnailStamp> stamp;
  bool picture = true;
};

class FakeSource final : public ThumbnailSource {
 public:
  FakeSource(std::map<std::string, FakeFile>& files, Counters& counters) : files_(files), counters_(counters) {}
  std::optional<ThumbnailStamp> stamp(const std::string& path) override {
    auto f = files_.find(path);
    return f == files_.end() ? std::nullopt : f->second.stamp;
  }
  std::unique_ptr<xt::Texture2D> load(const std::string& path, std::int32_t& w, std::int32_t& h) override {
    ++counters_.loads;
    if (!files_.at(path).picture) return nullptr;
    w = 320;
    h = 240;
    return std::make_unique<FakeTexture>(counters_);
  }

 private:
  std::map<std::string, FakeFile>& files_;
  Counters& counters_;
};

class LevelThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDocumentsDirOverride("/nowhere/Documents"); }
  void TearDown() override { platform::setDocumentsDirOverride(""); }

  std::map<std::string, FakeFile> files;
  Counters counters;
  LogCapture log;
  LevelThumbnails cache{std::make_unique<FakeSource>(files, counters)};
};

TEST_F(LevelThumbnailsTest, PathIsTheSlotsJpegInDocuments) {
  EXPECT_EQ(levelThumbnailPath(7), "/nowhere/Documents/level_save_7.jpg");
  EXPECT_EQ(downloadedLevelThumbnailPath(1158), "/nowhere/Documents/downloaded/1158/1158.jpg");
}

TEST_F(LevelThumbnailsTest, ADownloadedLevelsThumbnailIsAPictureOfItsOwnBesideTheOwnLevels) {
  // Level 7 downloaded and own level 7 are two cards with two pictures.
  files["/nowhere/Documents/downloaded/7/7.jpg"] = {ThumbnailStamp{1, 10}, true};
  EXPECT_EQ(cache.sprite(7), nullptr);
  const xt::Sprite* fetched = cache.downloadedSprite(7);
  ASSERT_NE(fetched, nullptr);
  EXPECT_EQ(fetched->width, 320);
  files["/nowhere/Documents/level_save_7.jpg"] = {ThumbnailStamp{2, 20}, true};
  ASSERT_NE(cache.sprite(7), nullptr);
  EXPECT_NE(cache.sprite(7), cache.downloadedSprite(7));
  EXPECT_EQ(counters.loads, 2);  // each once
  EXPECT_EQ(cache.downloadedSprite(-1), nullptr);
  cache.release();
  EXPECT_EQ(counters.alive, 0);
}

// Each step: the file's state before the frame, then what the frame's lookup answers and
// how many loads, live textures and log lines there are after it.
TEST_F(LevelThumbnailsTest, FollowsTheFileFromFrameToFrame) {
  struct Step {
    const char* what;
    std::optional<ThumbnailStamp> stamp;
    bool picture;
    bool shown;
    int loads, alive, logLines;
  };
  const ThumbnailStamp first{100, 5000}, touched{200, 5000}, resized{200, 5100};
  const std::vector<Step> steps = {
      {"no file yet: the plain face, said once", std::nullopt, true, false, 0, 0, 1},
      {"still none: nothing more logged", std::nullopt, true, false, 0, 0, 1},
      {"the editor writes it: loaded", first, true, true, 1, 1, 1},
      {"the same version: kept, not loaded again", first, true, true, 1, 1, 1},
      {"saved again (newer time): loaded again, the old texture gone", touched, true, true, 2, 1, 1},
      {"same time, other size: loaded again", resized, true, true, 3, 1, 1},
      {"broken bytes: the plain face, said once", ThumbnailStamp{300, 10}, false, false, 4, 0, 2},
      {"the broken version again: no load, no line", ThumbnailStamp{300, 10}, false, false, 4, 0, 2},
      {"another broken version: said again", ThumbnailStamp{400, 10}, false, false, 5, 0, 3},
      {"mended: shown", ThumbnailStamp{500, 5000}, true, true, 6, 1, 3},
      {"deleted: the texture goes, the plain face", std::nullopt, true, false, 6, 0, 4},
  };
  const std::string path = levelThumbnailPath(3);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.stamp) {
      files[path] = {s.stamp, s.picture};
    } else {
      files.erase(path);
    }
    const xt::Sprite* sprite = cache.sprite(3);
    EXPECT_EQ(sprite != nullptr, s.shown);
    if (sprite) {
      EXPECT_NE(sprite->texture, nullptr);
      EXPECT_EQ(sprite->width, 320);
      EXPECT_EQ(sprite->height, 240);
    }
    EXPECT_EQ(counters.loads, s.loads);
    EXPECT_EQ(counters.alive, s.alive);
    EXPECT_EQ(static_cast<int>(log.lines.size()), s.logLines);
  }
  for (const std::string& line : log.lines) EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
}

TEST_F(LevelThumbnailsTest, ReleaseLetsEveryTextureGoAndTheNextLookupLoadsAgain) {
  files[levelThumbnailPath(0)] = {ThumbnailStamp{1, 1}, true};
  files[levelThumbnailPath(4)] = {ThumbnailStamp{2, 2}, true};
  ASSERT_NE(cache.sprite(0), nullptr);
  ASSERT_NE(cache.sprite(4), nullptr);
  EXPECT_EQ(counters.alive, 2);
  cache.release();
  EXPECT_EQ(counters.alive, 0);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_NE(cache.sprite(4), nullptr);
  EXPECT_EQ(counters.loads, 3);
  EXPECT_EQ(counters.alive, 1);
}

TEST_F(LevelThumbnailsTest, NumbersAreKeptApartAndANegativeOneIsNone) {
  files[levelThumbnailPath(1)] = {ThumbnailStamp{1, 1}, true};
  const xt::Sprite* one = cache.sprite(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(cache.sprite(2), nullptr);  // no file for 2
  EXPECT_EQ(cache.sprite(1), one);
  EXPECT_EQ(cache.sprite(-1), nullptr);
  EXPECT_EQ(counters.loads, 1);
}

// The game's own source over the recording GL: a real JPEG becomes a texture of its size,
// a file of other bytes and a missing file do not.
class FileThumbnailSourceTest : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    dir = std::filesystem::temp_directory_path() / ("rv_thumbs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    FakeDevice::TearDown();
  }
  std::filesystem::path dir;
};

TEST_F(FileThumbnailSourceTest, DecodesJpegsAndRefusesOtherBytes) {
  const std::string good = (dir / "good.jpg").string();
  std::vector<std::uint8_t> rgb(32 * 24 * 3, 128);
  ASSERT_NE(stbi_write_jpg(good.c_str(), 32, 24, 3, rgb.data(), 90), 0);
  const std::string bad = (dir / "bad.jpg").string();
  std::ofstream(bad) << "not a picture at all";

  auto source = fileThumbnailSource();
  ASSERT_TRUE(source->stamp(good).has_value());
  EXPECT_GT(source->stamp(good)->size, 0);
  std::int32_t w = 0, h = 0;
  std::unique_ptr<xt::Texture2D> texture = source->load(good, w, h);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 24);
  EXPECT_EQ(source->load(bad, w, h), nullptr);
  EXPECT_FALSE(source->stamp((dir / "none.jpg").string()).has_value());
  EXPECT_FALSE(source->stamp(dir.string()).has_value());  // a folder is no picture
}

}  // namespace
