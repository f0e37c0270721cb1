/*
 * Handles screenshot and replay-capture files in the user's Documents folder.
 * makeVideoFromScreenshots picks a time-named folder under ReplaySaves, stores it in
 * replay_save_dir, creates it and logs how many recorded sounds fall within the run.
 * saveReplayCaptureFrame then writes each captured frame into that folder as a binary PPM image.
 * It must therefore come after makeVideoFromScreenshots, since it refuses while replay_save_dir is
 * empty.
 */
#include "game/world/Screenshots.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/state/GameData.h"
#include "game/world/WorldResources.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "xt/base/FileIO.h"
#include "xt/base/Log.h"

void loadScreenshot(GameData& /*gd*/, WorldResources& resources) {
  // The hook builds its names against the data path, so it points at Documents for the call.
  const std::string saved = resources.dataPath();
  const std::string documents = platform::documentsDir() + "/";
  resources.setDataPath(documents);
  resources.loadScreenshotTexture((documents + "screenshot.jpg").c_str());
  resources.setDataPath(saved);
}

std::string replayCaptureFolderName(std::time_t now) {
  // Month names are fixed English abbreviations: folder names must not change with the
  // user's locale.
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  // When local time cannot be computed, a fixed name is used instead of a partly filled tm.
  if (!localtime_r(&now, &t)) return "Jan_01_1970__00_00_00";
  char name[64];
  // The format is Month_DD_YYYY__HH_MM_SS with zero-padded fields, so an hour of 9 reads "09". The
  // % 12 keeps the month index inside kMonths.
  std::snprintf(name, sizeof name, "%s_%02d_%04d__%02d_%02d_%02d", kMonths[t.tm_mon % 12], t.tm_mday, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

// The overload taking `now` lets a caller fix the folder name; this one uses the current time.
void makeVideoFromScreenshots(GameData& gd) { makeVideoFromScreenshots(gd, std::time(nullptr)); }

void makeVideoFromScreenshots(GameData& gd, std::time_t now) {
  gameLog("makeVideoFromScreenshots");
  const std::string dir = platform::documentsDir() + "/ReplaySaves/" + replayCaptureFolderName(now) + "/";
  gd.setReplay_save_dir(dir);
  std::error_code ec;
  // Errors are ignored here; if the folder is missing, saveReplayCaptureFrame's write fails
  // instead.
  if (!std::filesystem::is_directory(dir, ec)) std::filesystem::create_directories(dir, ec);
  gameLog("[INFO] Saving replay into %s", dir.c_str());

  // Sound events from frame 0 up to (not including) the last position frame's time.
  const std::int32_t positions = gd.replay_position_size();
  // With no positions, end is 0 and no sound is counted.
  const std::int32_t end = positions > 0 ? gd.replay_position_at(positions - 1)->frame_time : 0;
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < gd.replay_sfx_size(); ++i) {
    const std::int32_t t = gd.replay_sfx_at(i)->frame_time;
    // Example: end 300 and sound times 0, 150 and 300 give total 2; the event at 300 is excluded.
    if (t >= 0 && t < end) ++total;
  }
  gameLog("total_sounds: %d", total);
}

bool saveReplayCaptureFrame(GameData& gd, std::int32_t index, const FrameCapture& capture) {
  const std::string dir = gd.replay_save_dir();
  if (dir.empty() || !capture || index < 0) return false;
  CapturedFrame frame;
  if (!capture(frame)) return false;
  // The pixel data must be exactly 3 bytes per pixel: a 2×2 frame needs 12 bytes.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgb.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 3u)
    return false;
  char name[32];
  // Index 42 gives frame_00042.ppm; zero-padding keeps the files in name order up to 99999.
  std::snprintf(name, sizeof name, "frame_%05d.ppm", index);
  char header[48];
  // For 640×480 the header is "P6\n640 480\n255\n": binary RGB with 8-bit channels.
  const int headerBytes = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", frame.width, frame.height);
  std::vector<std::uint8_t> bytes(header, header + headerBytes);
  bytes.insert(bytes.end(), frame.rgb.begin(), frame.rgb.end());
  return writeFileAtomic(dir + name, bytes.data(), bytes.size());
}
