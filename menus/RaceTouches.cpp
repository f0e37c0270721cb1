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
#include "screens/LevelFinished.h"

namespace {

// The pictures the race screens draw, whose sizes make the buttons' rectangles.
constexpr const char* kRetryIcon = "button_restart.tga";  // the HUD's top-left retry
constexpr const char* kPauseIcon = "button_pause.tga";
constexpr const char* kCrashRestart = "button_retry.tga";  // the crashed rider's restart
constexpr const char* kProgressMeter = "button_meter.tga";
constexpr const char* kRaceEditorIcon = "Level-Editor-Item-EditLevel.tga";

// Ticks after the finish before the level-finished screen's buttons answer, and after a
// crash before a tap anywhere restarts from the checkpoint.
constexpr std::int32_t kFinishedButtonsFirstTick = 16;
constexpr std::int32_t kCrashTapFirstTick = 6;
// The free camera moves by the drag's distance from its press point over this, each tick.
// (The small-screen layout used half of it; every desktop screen takes the larger one.)
constexpr float kCameraPanDivisor = 20.0f;
constexpr float kCameraPanDepth = 60.0f;

// A rectangle of a picture's size times `scale`, centred on `centre`, its top at `top`.
OverlayRect centred(float centre, float top, OverlaySize picture, float scale) {
  const float w = picture.w * scale, h = picture.h * scale;
  return {centre - 0.5f * w, top, w, h};
}

void pressClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), true); }
void releaseClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), false); }

bool debugOverlayOn(const GameData& gd) { return gd.physics_debug_menu_on() || gd.ingame_debug_menu_on(); }

// The pictures of the row of the level-finished and pause screens: next level, again, list.
struct RowSprites {
  OverlaySize next, again, list;
};
RowSprites rowSprites(const GameTick& tick) {
  TickSpriteSizes sizes(tick);
  return {sizes.spriteSize(kNextLevelButton), sizes.spriteSize(kPlayAgainButton), sizes.spriteSize(kLevelListButton)};
}

// ---- The level-finished screen's row ----
struct FinishedRow {
  bool next = false, editor = false, list = false;
  OverlayRect nextArea, nextPress, editorArea, editorPress, againArea, againPress, listArea, listPress;
};

FinishedRow finishedRow(const GameData& gd, const GameTick& tick, const TouchAt& at) {
  const float W = at.W, H = at.H, s = at.s, top = 0.2f * H;
  const auto [next, again, list] = rowSprites(tick);
  const bool online = gd.online_level() != 0;
  const bool own = gd.le_can_edit();
  FinishedRow row;
  row.next = !online && !own;
  row.editor = own;
  row.list = !online || !own;
  row.nextArea = centred(0.5f * W + 0.35f * H, top, next, 1.13f * s);
  row.nextPress = centred(0.75f * W, top, next, s);
  row.editorArea = centred(0.5f * W + 0.35f * H, top, list, s);
  row.editorPress = centred(0.75f * W, top, list, s);
  // A downloaded level has no next level: its two buttons close in on the centre.
  row.againArea = centred(online ? 0.5f * W + 0.25f * H : 0.5f * W, top, again, 1.13f * s);
  row.againPress = centred(online ? 0.65f * W : 0.5f * W, top, again, s);
  row.listArea = centred(online ? 0.5f * W - 0.25f * H : 0.5f * W - 0.35f * H, top, list, s);
  row.listPress = centred(online ? 0.35f * W : 0.25f * W, top, list, s);
  return row;
}

bool finishedScreenShown(const GameData& gd) {
  return gd.isFinished() && !gd.camera_mode() && gd.game_finished_timer() >= kFinishedButtonsFirstTick;
}

void finishedTouchBegan(GameData& gd, const GameTick& tick, const TouchAt& at) {
  const FinishedRow row = finishedRow(gd, tick, at);
  if ((row.next && isPointInRect(gd, at, row.nextPress)) || (row.editor && isPointInRect(gd, at, row.editorPress)) ||
      isPointInRect(gd, at, row.againPress) || (row.list && isPointInRect(gd, at, row.listPress))) {
    pressClick(gd, tick);
  }
}

void finishedTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  const FinishedRow row = finishedRow(gd, tick, at);
  if (row.next && isPointInRect(gd, at, row.nextArea)) {
    releaseClick(gd, tick);
    goToNextLevel(gd, tick.services.world, false);
  } else if (row.editor && isPointInRect(gd, at, row.editorArea)) {
    releaseClick(gd, tick);
    leaveRaceForEditor(gd, tick);
  } else if (isPointInRect(gd, at, row.againArea)) {
    releaseClick(gd, tick);
    rideFinishedRaceAgain(gd, tick.services.world);
  } else if (row.list && isPointInRect(gd, at, row.listArea) && !debugOverlayOn(gd)) {
    releaseClick(gd, tick);
    leaveRaceToLevelList(gd, tick);
  }
}

// ---- The pause screen's buttons ----
struct PauseRow {
  OverlayRect resume, retry, rightArea, rightPress, restartArea, restartPress, listArea, listPress;
};

PauseRow pauseRow(const GameData& gd, const GameTick& tick, const TouchAt& at) {
  const float W = at.W, H = at.H, s = at.s, top = 0.2f * H;
  const OverlaySize pause = TickSpriteSizes(tick).spriteSize(kPauseIcon);
  const OverlaySize retry = TickSpriteSizes(tick).spriteSize(kRetryIcon);
  const auto [next, again, list] = rowSprites(tick);
  PauseRow row;
  row.resume = {W - pause.w * s, H, pause.w * s, pause.h * s};
  row.retry = {0.0f, H, 1.1f * retry.w * s, 1.1f * retry.h * s};
  row.rightArea = centred(0.5f * W + 0.35f * H, top, next, 1.13f * s);
  row.rightPress = centred(0.75f * W, top, next, s);
  row.restartArea = centred(0.5f * W, top, again, 1.13f * s);
  row.restartPress = centred(0.5f * W, top, again, s);
  row.listArea = centred(0.5f * W - 0.35f * H, top, list, gd.le_can_edit() ? s : 1.13f * s);
  row.listPress = centred(0.25f * W, top, list, s);
  return row;
}

}  // namespace

void ridingTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  // A race being covered by a fade is on its way out.
  if (!at.pressedHere) return;
  const float W = at.W, H = at.H, s = at.s;

  // The HUD's corner buttons take the tick's first mouse click.
  const OverlaySize retry = TickSpriteSizes(tick).spriteSize(kRetryIcon);
  if (gd.controls_enabled() && !gd.isFinished() &&
      isRectTouched2(gd, 0.0f, H, 1.1f * retry.w * s, 1.1f * retry.h * s)) {
    pressClick(gd, tick);
    releaseRidingControls(gd);
    retryRace(gd, tick.services.world);
    return;
  }
  const OverlaySize pause = TickSpriteSizes(tick).spriteSize(kPauseIcon);
  if (!gd.isFinished() && isRectTouched2(gd, W - pause.w * s, H, 1.1f * pause.w * s, 1.1f * pause.h * s)) {
    pressClick(gd, tick);
    pauseRace(gd, tick.services.world, false);
    return;
  }

  // The crashed rider's restart button, beside the progress meter as the HUD draws it.
  if (gd.isCrashed()) {
    const OverlaySize again = TickSpriteSizes(tick).spriteSize(kCrashRestart);
    const OverlaySize meter = TickSpriteSizes(tick).spriteSize(kProgressMeter);
    const float meterWidth = 1.2f * meter.w * s;
    const OverlayRect restart{0.5f * (W - meterWidth - 0.93f * again.w * s), 0.99f * H, again.w * s,
                              1.75f * again.h * s};
    if (isPointInRect(gd, at, restart) && !gd.isFinished() && !gd.camera_mode()) {
      pressClick(gd, tick);
      restartRaceFromStart(gd, tick.services.world);
      return;
    }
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
  if (gd.le_can_edit()) {
    const OverlaySize edit = TickSpriteSizes(tick).spriteSize(kRaceEditorIcon);
    if (isPointInRect(gd, at, {0.7f * W, H, edit.w * s, edit.h * s})) {
      pressClick(gd, tick);
      leaveRaceForEditor(gd, tick);
      return;
    }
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
  const PauseRow row = pauseRow(gd, tick, at);
  if (isPointInRect(gd, at, row.resume)) {
    pressClick(gd, tick);
    resumeRace(gd, tick.services.world, false);
    return;
  }
  if (isPointInRect(gd, at, row.retry) || isPointInRect(gd, at, row.rightPress) ||
      isPointInRect(gd, at, row.restartPress) || isPointInRect(gd, at, row.listPress)) {
    pressClick(gd, tick);
  }
}

void pauseTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  const PauseRow row = pauseRow(gd, tick, at);
  const bool overlay = debugOverlayOn(gd);
  if (isPointInRect(gd, at, row.retry)) {
    releaseClick(gd, tick);
    closeDebugOverlays(gd);
    retryRace(gd, tick.services.world);
  } else if (isPointInRect(gd, at, row.rightArea) && !overlay) {
    if (gd.le_can_edit()) {
      releaseClick(gd, tick);
      leaveRaceForEditor(gd, tick);
    } else if (gd.online_level() != 0) {
      resumeRace(gd, tick.services.world, true);
    } else {
      releaseClick(gd, tick);
      goToNextLevel(gd, tick.services.world, true);
    }
  } else if (isPointInRect(gd, at, row.restartArea) && !overlay) {
    releaseClick(gd, tick);
    restartRaceFromStart(gd, tick.services.world);
  } else if (isPointInRect(gd, at, row.listArea) && (gd.le_can_edit() || !overlay)) {
    releaseClick(gd, tick);
    leaveRaceToLevelList(gd, tick);
  }
}
