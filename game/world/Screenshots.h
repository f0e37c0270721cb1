#pragma once
// Hooks for still pictures and replay captures. The world draws and encodes nothing: the
// saved level screenshot is loaded by the resource side, and the pixels of a captured
// frame come from whoever owns the GL context, through a callback.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

class GameData;
class WorldResources;

// Hands the Documents folder's "screenshot.jpg" to the resources' screenshot-texture
// hook, with the data path pointed at Documents for the call; the data path is the same
// afterwards as before.
void loadScreenshot(GameData& gd, WorldResources& resources);

// Prepares a replay capture: replay_save_dir becomes
// Documents + "/ReplaySaves/<MMM_dd_yyyy__HH_mm_ss>/" (local time, English month names
// whatever the locale), the folder is created, and the replay's sound events before its
// last position frame are counted and logged ("total_sounds: %d"). The form with a time
// is for tests; the other takes the current time.
void makeVideoFromScreenshots(GameData& gd);
void makeVideoFromScreenshots(GameData& gd, std::time_t now);

// The folder name of a capture started at `now`: "MMM_dd_yyyy__HH_mm_ss" in local time.
std::string replayCaptureFolderName(std::time_t now);

// One drawn frame: 8-bit RGB, rows from the top, width x height x 3 bytes.
struct CapturedFrame {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgb;
};
// Fills the frame from the current drawing; false when there is nothing to capture.
using FrameCapture = std::function<bool(CapturedFrame&)>;

// Captures one frame of a replay into replay_save_dir as "frame_<index, 5 digits>.ppm"
// (binary PPM, which video encoders read directly). False when there is no capture folder,
// the callback has no pixels, their size is inconsistent, or the file cannot be written.
[[nodiscard]] bool saveReplayCaptureFrame(GameData& gd, std::int32_t index, const FrameCapture& capture);
