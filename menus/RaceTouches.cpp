// The pointer while a level is ridden (state 5) and on the pause screen (state 6). The race
// HUD acts on press; the level-finished screen and the pause menu act on release and only
// click on press. Every action is one of the race's named transitions, the ones the hot keys
// call, so a button and its key cannot drift apart.
#include <cstdint>

#include "game/state/GameData.h"
#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"
#include "game/update/RaceTransitions.h"
#include "game/update/ScreenCoordinates.h"
#include "menus/MenuTouches.h"
#include "menus/TouchBlocks.h"
#include "screens/Controls.h"

namespace {

// Ticks after the finish before the level-finished screen's buttons answer, and after a
// crash before a tap anywhere restarts from the checkpoint.
constexpr std::int32_t kFinishedButtonsFirstTick = 16;
constexpr std::int32_t kCrashTapFirstTick = 6;
// The free camera moves by the drag's distance from its press point over this, each tick.
// (The small-screen layout used half of it; every desktop screen takes the larger one.)
constexpr float kCameraPanDivisor = 20.0f;
constexpr float kCameraPanDepth = 60.0f;

void pressClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), true); }
void releaseClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), false); }

bool debugOverlayOn(const GameData& gd) { return gd.physics_debug_menu_on() || gd.ingame_debug_menu_on(); }

// What can be pressed on the race's screens, as drawn (screens/Controls.h).
template <typename Controls>
ScreenControls controlsOf(const GameData& gd, const GameTick& tick, const TouchAt& at, Controls controls) {
  const UiMetrics m = touchMetrics(gd, at);
  TickSpriteSizes sizes(tick);
  return controls(gd, m, sizes);
}

bool finishedScreenShown(const GameData& gd) {
  return gd.isFinished() && !gd.camera_mode() && gd.game_finished_timer() >= kFinishedButtonsFirstTick;
}

void finishedTouchBegan(GameData& gd, const GameTick& tick, const TouchAt& at) {
  if (controlsOf(gd, tick, at, finishedControls).at(gd, at.d, at.x)) pressClick(gd, tick);
}

void finishedTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  const ScreenControls controls = controlsOf(gd, tick, at, finishedControls);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (!hit) return;
  if (hit->is(ControlId::NextLevel)) {
    releaseClick(gd, tick);
    goToNextLevel(gd, tick.services.world, false);
  } else if (hit->is(ControlId::BackToEditor)) {
    releaseClick(gd, tick);
    leaveRaceForEditor(gd, tick);
  } else if (hit->is(ControlId::PlayAgain)) {
    releaseClick(gd, tick);
    rideFinishedRaceAgain(gd, tick.services.world);
  } else if (hit->is(ControlId::LevelList) && !debugOverlayOn(gd)) {
    releaseClick(gd, tick);
    leaveRaceToLevelList(gd, tick);
  }
}

// The HUD's control under the tick's first mouse click, of that id: the HUD's corner
// buttons act on the press itself.
bool clickedOn(const GameData& gd, const ScreenControls& controls, ControlId id) {
  const ScreenControl* c = controls.find(id);
  return c && isRectTouched2(gd, c->area.x, c->area.y, c->area.w, c->area.h);
}

}  // namespace

void ridingTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  // A race being covered by a fade is on its way out.
  if (!at.pressedHere) return;
  const float W = at.W, H = at.H;
  const ScreenControls hud = controlsOf(gd, tick, at, ridingControls);

  // The HUD's corner buttons take the tick's first mouse click.
  if (gd.controls_enabled() && !gd.isFinished() && clickedOn(gd, hud, ControlId::HudRetry)) {
    pressClick(gd, tick);
    releaseRidingControls(gd);
    retryRace(gd, tick.services.world);
    return;
  }
  if (!gd.isFinished() && clickedOn(gd, hud, ControlId::HudPause)) {
    pressClick(gd, tick);
    pauseRace(gd, tick.services.world, false);
    return;
  }
  const ScreenControl* hit = hud.at(gd, at.d, at.x);

  // The crashed rider's restart button, beside the progress meter as the HUD draws it.
  if (hit && hit->is(ControlId::CrashRestart) && !gd.isFinished() && !gd.camera_mode()) {
    pressClick(gd, tick);
    restartRaceFromStart(gd, tick.services.world);
    return;
  }
  // After a crash, once the wreck has had a moment to fall, a tap anywhere below the HUD
  // tries again from the checkpoint.
  if (gd.game_crash_timer() >= kCrashTapFirstTick && gd.isCrashed() && !gd.isFinished() && !gd.camera_mode() &&
      isPointInRect(gd, at, {0.0f, 0.8f * H, W, 0.8f * H})) {
    pressClick(gd, tick);
    retryRace(gd, tick.services.world);
    return;
  }
  if (gd.camera_mode() && isPointInRect(gd, at, {0.0f, 0.9f * H, W, 0.9f * H})) {
    pressClick(gd, tick);
    gd.setLe_drag_down(true);
    gd.setLe_drag_start(GamePoint{at.d, at.x});
    gd.setLe_drag_prev(GamePoint{at.d, at.x});
    return;
  }
  if (hit && hit->is(ControlId::RaceEditor)) {
    pressClick(gd, tick);
    leaveRaceForEditor(gd, tick);
    return;
  }
  if (finishedScreenShown(gd)) finishedTouchBegan(gd, tick, at);
}

void ridingTouchMoved(GameData& gd, GameTick&, const TouchAt& at) {
  if (!gd.camera_mode()) return;
  // Like a joystick: the press point stays where it was, so holding the pointer still off it
  // keeps the camera moving.
  const GamePoint prev = gd.le_drag_prev();
  float dFirst = at.d - prev.x;
  float dSecond = at.x - prev.y;
  if (gd.flip_screen()) {
    dFirst = -dFirst;
    dSecond = -dSecond;
  }
  gd.setLe_cam_from_off_x(gd.le_cam_from_off_x() - dSecond / kCameraPanDivisor);
  gd.setLe_cam_from_off_y(gd.le_cam_from_off_y() + dFirst / kCameraPanDivisor);
  gd.setLe_cam_from_off_z(kCameraPanDepth);
}

void ridingTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  // The camera drag ends with its release; a drag flag left on would hold the next screen's
  // list as if a finger were still on it.
  gd.setLe_drag_down(false);
  if (at.pressedHere && finishedScreenShown(gd)) finishedTouchEnded(gd, tick, at);
}

void pauseTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  const ScreenControls controls = controlsOf(gd, tick, at, pauseControls);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (!hit) return;
  pressClick(gd, tick);
  // The HUD's resume acts on the press, as the pause did.
  if (hit->is(ControlId::Resume, 0)) resumeRace(gd, tick.services.world, false);
}

void pauseTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  const ScreenControls controls = controlsOf(gd, tick, at, pauseControls);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (!hit) return;
  const bool overlay = debugOverlayOn(gd);
  switch (hit->id) {
    case ControlId::HudRetry:
      releaseClick(gd, tick);
      closeDebugOverlays(gd);
      retryRace(gd, tick.services.world);
      break;
    case ControlId::BackToEditor:
      if (overlay) break;
      releaseClick(gd, tick);
      leaveRaceForEditor(gd, tick);
      break;
    case ControlId::Resume:
      // The row's resume of a downloaded level.
      if (hit->index == 1 && !overlay) resumeRace(gd, tick.services.world, true);
      break;
    case ControlId::NextLevel:
      if (overlay) break;
      releaseClick(gd, tick);
      goToNextLevel(gd, tick.services.world, true);
      break;
    case ControlId::PlayAgain:
      if (overlay) break;
      releaseClick(gd, tick);
      restartRaceFromStart(gd, tick.services.world);
      break;
    case ControlId::LevelList:
      if (!gd.le_can_edit() && overlay) break;
      releaseClick(gd, tick);
      leaveRaceToLevelList(gd, tick);
      break;
    default:
      break;
  }
}
