#include "screens/OverlayMotion.h"

#include <algorithm>
#include <cmath>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "screens/LevelSelect.h"
#include "screens/RaceStats.h"
#include "screens/SettingsPanel.h"

namespace {

std::int32_t frameOf(const std::shared_ptr<Animations>& clock) { return clock ? clock->getFrame() : 0; }

// The level cards (the level list's and the user levels') sway by at most 0.01 rad on
// tilts of at most 0.063 rad: their corners move under 0.02 pixels a tick, so a step of
// this many ticks stays under half a pixel.
constexpr std::int32_t kSwayStepTicks = 16;

// While riding and paused the camera breathes: its target sways by sin(frame / 50) x 0.04 m
// and the eye, 4.75 times as far out, the other way, turning the view by up to about 0.026
// rad: some 20 pixels each way on a screen 800 high. Counted in half-pixel steps of a
// 24-pixel swing (a little more than it moves) for the screen's height.
std::int64_t cameraSwayStep(std::int32_t frame, std::int32_t screenHeight) {
  const double pixels = 24.0 * std::max(screenHeight, 1) / 800.0;
  return std::lround(std::sin(static_cast<double>(frame) / 50.0) * pixels / 0.5);
}

}  // namespace

bool cursorShown(std::int32_t frame) { return frame % 15 <= 7; }

std::int64_t overlayMotion(const GameData& gd) {
  const std::int32_t ui = frameOf(gd.ianimator());
  // The credits scroll on the race clock.
  if (gd.settings_menu_on() && gd.about_on()) return frameOf(gd.animator());
  std::int64_t motion = 0;
  auto add = [&motion](std::int64_t part) { motion = motion * 1000003 + part; };
  if (gd.settings_menu_on() && gd.configuration_capture_key() != 0) add(captureBlinkOn(ui));
  switch (gd.game_state()) {
    case kStateMainMenu:
      // It moves on a timer of its own, which GameData holds.
      break;
    case kStatePaused:
      // The statistics line: which one, and its fade; and the race behind, which stands but
      // for the camera's sway.
      add(ui / kRaceStatFrames);
      add(std::lround(255.0f * raceStatFade(ui)));
      add(cameraSwayStep(ui, gd.screen_max_y()));
      break;
    case kStateLevelSelect:
      // The cards' sway, and the balance star's swing in its half-pixel steps.
      add(ui / kSwayStepTicks);
      add(balanceStarSwingStep(ui, static_cast<float>(gd.screen_max_y()) / 768.0f));
      break;
    case kStateUserLevels:
      add(ui / kSwayStepTicks);
      if (gd.le_download_menu_on()) add(cursorShown(ui));
      break;
    case kStateEditorMenu:
      if (!gd.le_sharing_menu_on()) add(cursorShown(ui));
      break;
    default:
      // A race (its clock, the HUD, the finish screen's award), the editor's turning
      // palette, and whatever else: a new picture every tick.
      return ui;
  }
  return motion;
}
