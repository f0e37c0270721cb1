// The screenshot and replay-capture hooks.
#include "game/world/Screenshots.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "tests/game/state/TestSupport.h"

namespace {

// Records the path the hook was given and the data path in force while it ran, so the test can
// check the path both during the call and after it.
class ScreenshotResources : public WorldResources {
 public:
  void loadScreenshotTexture(const char* path) override {
    asked = path;
    dataPathDuringCall = dataPath();
  }
  std::string asked;
  std::string dataPathDuringCall;
};

TEST(ScreenshotsTest, LoadScreenshotPointsTheHookAtDocumentsAndRestoresTheDataPath) {
  TempFolders folders;
  ScreenshotResources resources;
  // Runs once with an empty data path and once with a set one. In both cases the hook must see the
  // Documents folder, and the earlier path must come back afterwards.
  for (const std::string before : {"", "/somewhere/myResources/"}) {
    resources.setDataPath(before);
    const std::string shown = resources.dataPath();
    loadScreenshot(*newStore(), resources);
    EXPECT_EQ(resources.asked, folders.root + "/Documents/screenshot.jpg");
    EXPECT_EQ(resources.dataPathDuringCall, folders.root + "/Documents/");
    EXPECT_EQ(resources.dataPath(), shown);
  }
}

TEST(ScreenshotsTest, FolderNamesUseEnglishMonthsInAnyLocale) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  // tm_mon counts from zero, so 2 is March. tm_isdst of -1 lets mktime decide daylight saving
  // itself.
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 17;
  t.tm_min = 4;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // when installed; the name must not follow it
  EXPECT_EQ(replayCaptureFolderName(when), "Mar_05_2024__17_04_09");
  std::setlocale(LC_ALL, "C");
}

TEST(ScreenshotsTest, CaptureFolderIsCreatedAndSoundsBeforeTheLastPoseCounted) {
  TempFolders folders;
  auto gd = newStore();
  const std::time_t when = 1700000000;
  // The expected folder is built with the same name function, so it matches whatever local time
  // the clock gives for this instant.
  const std::string dir = folders.root + "/Documents/ReplaySaves/" + replayCaptureFolderName(when) + "/";
  {
    LogCapture log;
    makeVideoFromScreenshots(*gd, when);  // no poses: folder all the same, no sounds
    EXPECT_EQ(gd->replay_save_dir(), dir);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    // The folder is made and logged even when there is nothing to count.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"makeVideoFromScreenshots", "[INFO] Saving replay into " + dir,
                                                   "total_sounds: 0"}));
  }
  replay_position_frame last;
  last.frame_time = 10;
  gd->replay_position_append(replay_position_frame{});
  gd->replay_position_append(last);
  // The last pose has frame time 10, so the sounds at 0, 0, 4 and 9 count and those at 10 and 12
  // do not, which gives 4.
  for (int t : {0, 0, 4, 9, 10, 12}) gd->replay_sfx_append({t, 1, 1.0f, false});
  LogCapture log;
  makeVideoFromScreenshots(*gd, when);  // the folder exists already: fine
  EXPECT_TRUE(log.contains("total_sounds: 4"));
}

TEST(ScreenshotsTest, CapturedFramesAreWrittenAsPictures) {
  TempFolders folders;
  auto gd = newStore();
  const FrameCapture twoByOne = [](CapturedFrame& f) {
    f.width = 2;
    f.height = 1;
    // Two pixels of three bytes each, red and then blue, so the file's last byte is blue's 255.
    f.rgb = {255, 0, 0, 0, 0, 255};
    return true;
  };
  // Before makeVideoFromScreenshots there is no capture folder, so nothing is written.
  EXPECT_FALSE(saveReplayCaptureFrame(*gd, 0, twoByOne));  // no capture folder yet
  makeVideoFromScreenshots(*gd, 1700000000);
  ASSERT_TRUE(saveReplayCaptureFrame(*gd, 3, twoByOne));
  // The frame number is padded to five digits: 3 becomes 00003.
  const std::vector<std::uint8_t> file = readBytes(gd->replay_save_dir() + "frame_00003.ppm");
  const std::string header = "P6\n2 1\n255\n";
  // Six pixel bytes follow the header: 2 × 1 pixels × 3 channels.
  ASSERT_EQ(file.size(), header.size() + 6);
  EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<long>(header.size())), header);
  EXPECT_EQ(file.back(), 255);

  const FrameCapture shortPixels = [](CapturedFrame& f) {
    f.width = 4;
    f.height = 4;
    // A 4 × 4 frame needs 48 bytes, and this one gives 5, so it must be refused.
    f.rgb.assign(5, 0);
    return true;
  };
  EXPECT_FALSE(saveReplayCaptureFrame(*gd, 4, shortPixels));
  // A capture that reports failure writes nothing either.
  EXPECT_FALSE(saveReplayCaptureFrame(*gd, 5, [](CapturedFrame&) { return false; }));
  EXPECT_FALSE(std::filesystem::exists(gd->replay_save_dir() + "frame_00004.ppm"));
}

}  // namespace
