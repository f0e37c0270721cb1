#include "game/update/GameUpdate.h"

#include <climits>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/InputRecording.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/EditorHandles.h"
#include "game/world/ElementStore.h"
#include "game/world/Particles.h"

namespace {

void traced(GameData& gd, GameTick& tick, const char* name) {
  if (tick.trace) tick.trace->push_back(name);
  if (tick.beforePhase) tick.beforePhase(name, gd);
}

// Calls a phase, letting a traced tick see it first.
void runPhase(const char* name, void (*phase)(GameData&, GameTick&), GameData& gd, GameTick& tick) {
  traced(gd, tick, name);
  phase(gd, tick);
}

bool stateIn(std::int32_t state, std::initializer_list<std::int32_t> states) {
  for (const std::int32_t s : states)
    if (s == state) return true;
  return false;
}

bool editorDragHeld(const GameData& gd) { return gd.le_drag_down() || gd.le_move_down() || gd.le_rotate_down(); }

}  // namespace

// The lowest height of the editor camera for its type (a desktop screen counts as a large
// tablet's, so the tablet heights apply).
float lowestEditorCameraHeight(const GameData& gd) {
  switch (gd.le_cam_type()) {
    case 2:
      return gd.iPad() ? 7.0f : 2.5f;
    case 1:
      return gd.iPad() ? 2.5f : 1.0f;
    default:
      return gd.iPad() ? 1.0f : 0.0f;
  }
}

void keepEditorCameraAboveLowest(GameData& gd) {
  const float lowest = lowestEditorCameraHeight(gd);
  GamePoint cam = gd.le_cam_pos();
  if (cam.y < lowest) {
    cam.y = lowest;
    gd.setLe_cam_pos(cam);
  }
}

void beginGameTick(const GameData& gd, GameTick& tick) {
  tick.screenMaxX = static_cast<float>(gd.screen_max_x());
  tick.screenMaxY = static_cast<float>(gd.screen_max_y());
  tick.uiScale = tick.screenMaxY / 768.0f;
  tick.touchBegan = false;
  tick.touchEnded = false;
}

void emulateTouchFromMouse(GameData& gd, GameTick& tick) {
  tick.touchBegan = false;
  tick.touchEnded = false;
  if (gd.mouse_click_count() > 0) {
    const TouchPoint touch = windowToTouchPoint(gd, gd.mouse_clicks[0]);
    if (gd.menu_touch_start_x() == INT_MIN) {
      gd.setMenu_touch_start_x(touch.x);
      gd.setMenu_touch_start_y(touch.y);
      tick.touchBegan = true;
    }
    gd.setMenu_touch_prev_x(touch.x);
    gd.setMenu_touch_prev_y(touch.y);
  } else if (gd.menu_touch_prev_x() != INT_MIN) {
    gd.setMenu_touch_end_x(gd.menu_touch_prev_x());
    gd.setMenu_touch_end_y(gd.menu_touch_prev_y());
    gd.setMenu_touch_prev_x(INT_MIN);
    gd.setMenu_touch_prev_y(INT_MIN);
    tick.touchEnded = true;
  }
  gd.setDouble_tap(false);
  if (tick.touchBegan) {
    gd.setDouble_tap(isMouseDoubleclick(gd, 0));
    runPhase("handleTouchBegan", handleTouchBegan, gd, tick);
  }
}

void panEditorCamera(GameData& gd, GameTick&) {
  keepEditorCameraAboveLowest(gd);
  if (gd.mouse_click_count() != 1 || editorDragHeld(gd)) return;

  const GamePoint touch = windowToTouch(gd, gd.mouse_clicks[0]);
  const GamePoint prev = gd.le_2fingers_prev();
  // The level point under the pointer stays under it: the camera moves by the distance
  // between the points under the last and the new pointer on the level's plane.
  const auto turned = [&gd](GamePoint p) {
    if (!gd.flip_screen()) return p;
    return GamePoint{static_cast<float>(gd.touch_max_x()) - p.x, static_cast<float>(gd.touch_max_y()) - p.y};
  };
  const std::optional<GamePoint> from = tryScreenToWorldPoint(gd, turned(prev));
  const std::optional<GamePoint> to = tryScreenToWorldPoint(gd, turned(touch));
  float dX = 0.0f, dY = 0.0f;
  if (from && to) {
    dX = from->x - to->x;
    dY = from->y - to->y;
  } else {
    // Without a camera to measure by, the tablet's pace.
    const float speed = (gd.iPad() ? 0.0234375f : 0.05f) * editorZoomFactor(gd.le_cam_type());
    dY = (touch.x - prev.x) * speed;
    dX = (touch.y - prev.y) * speed;
    if (gd.flip_screen()) {
      dY = -dY;
      dX = -dX;
    }
  }
  // A jump of a quarter of a tablet screen on both axes in one tick is a new press far from
  // the last one, not a drag; a few points are a shaky tap, still no pan.
  constexpr float kJump = 235.0f, kTapSlop = 6.4f;
  const float px = std::abs(touch.x - prev.x), py = std::abs(touch.y - prev.y);
  const bool plausible = (px != 0.0f && px < kJump) || (py != 0.0f && py < kJump);
  if (prev.x >= 0.0f && prev.y >= 0.0f && plausible && std::isfinite(dX) && std::isfinite(dY)) {
    const GamePoint cam = gd.le_cam_pos();
    gd.setLe_cam_pos({cam.x + dX, cam.y + dY});
    keepEditorCameraAboveLowest(gd);
    if (px > kTapSlop || py > kTapSlop) gd.setLe_ignore_touch_ended(true);
  }
  gd.setLe_2fingers_prev(touch);
  if (!gd.le_keep_element_selected()) {
    gd.setLe_selected_element(-1);
    gd.setElement_selected_timer(0);
  }
}

void dispatchTouchMovedEnded(GameData& gd, GameTick& tick) {
  if (gd.mouse_click_count() > 0 && (editorDragHeld(gd) || gd.settings_menu_drag_on() != 0))
    runPhase("handleTouchMoved", handleTouchMoved, gd, tick);
  if (tick.touchEnded) runPhase("handleTouchEnded", handleTouchEnded, gd, tick);
}

void finishInputTick(GameData& gd, GameTick&) {
  // Past the finish line the bike rolls on by itself.
  if (gd.game_state() == kStateRiding && !gd.controls_enabled() && gd.isFinished() && !gd.isCrashed())
    gd.setAcc_down(true);
  resetKeyDown(gd);
  resetKeyUp(gd);
  gd.setWas_key_down(false);
  // The next press begins a new touch.
  if (gd.mouse_click_count() == 0) {
    gd.setMenu_touch_start_x(INT_MIN);
    gd.setMenu_touch_start_y(INT_MIN);
  }
}

void runStateCase(GameData& gd, GameTick& tick) {
  // Read afresh: a state an input phase set in this tick gets its case in this tick.
  switch (gd.game_state()) {
    case kStateMainMenu:
      runPhase("slideDifficultyButtons", slideDifficultyButtons, gd, tick);
      break;
    case kStateLevelSelect:
      runPhase("animateLevelList", animateLevelList, gd, tick);
      break;
    case kStateRiding:
      runPhase("updateRidingTick", updateRidingTick, gd, tick);
      break;
    case kStateReplay:
      runPhase("playReplayTick", playReplayTick, gd, tick);
      break;
    case kStateEditor:
      runPhase("addEditorTime", addEditorTime, gd, tick);
      break;
    case kStateSharing:
      runPhase("shareLevelTick", shareLevelTick, gd, tick);
      break;
    case kStateUserLevels:
      runPhase("slideUserLevelLists", slideUserLevelLists, gd, tick);
      break;
    default:
      break;  // paused, the editor's level menu, start-up and unknown states have no case
  }
}

void closeGameTick(GameData& gd, GameTick& tick) {
  // While quitting the world may already be going away: leave its elements and contacts be.
  if (gd.shutting_down()) return;
  traced(gd, tick, "updateVisibleElements");
  updateVisibleElements(gd, tick.services.world.shadowLink());
  traced(gd, tick, "clearContacts");
  gd.clearContacts();
}

void runGameUpdate(GameData& gd, GameTick& tick) {
  runPhase("advanceGameClocks", advanceGameClocks, gd, tick);
  runPhase("emulateTouchFromMouse", emulateTouchFromMouse, gd, tick);
  if (gd.game_state() == kStateEditor) runPhase("panEditorCamera", panEditorCamera, gd, tick);
  runPhase("dispatchTouchMovedEnded", dispatchTouchMovedEnded, gd, tick);

  runPhase("handleStartAndTextKeys", handleStartAndTextKeys, gd, tick);
  if (gd.game_state() == kStateRiding && gd.controls_enabled() && !gd.camera_mode())
    runPhase("applyRidingKeys", applyRidingKeys, gd, tick);
  if (gd.key_down_count() > 0) runPhase("handleHotKeys", handleHotKeys, gd, tick);
  if (gd.game_state() == kStateMainMenu && gd.configuration_on() && gd.configuration_capture_key() != 0 &&
      gd.key_down_count() > 0)
    runPhase("captureConfiguredKey", captureConfiguredKey, gd, tick);
  if (gd.game_state() == kStateEditor && gd.le_selected_element() >= 0 && gd.was_key_down() && gd.key_down_count() > 0)
    runPhase("handleEditorDeleteKey", handleEditorDeleteKey, gd, tick);
  runPhase("finishInputTick", finishInputTick, gd, tick);

  runPhase("updateDashboardAndPushCamera", updateDashboardAndPushCamera, gd, tick);
  if (stateIn(gd.game_state(), {kStateRiding, kStatePaused, kStateReplay, kStateEditor, kStateEditorMenu})) {
    runPhase("emitElementParticles", emitElementParticles, gd, tick);
    runPhase("emitBikeParticles", emitBikeParticles, gd, tick);
  }
  if (stateIn(gd.game_state(),
              {kStateMainMenu, kStateRiding, kStatePaused, kStateReplay, kStateEditor, kStateEditorMenu})) {
    traced(gd, tick, "updateParticles");
    updateParticles(gd);
  }
  runPhase("updateMenuTimersAndMusic", updateMenuTimersAndMusic, gd, tick);
  runPhase("updateRaceTimers", updateRaceTimers, gd, tick);
  if (gd.game_state() == kStateRiding) runPhase("trackAirTimeAndFlips", trackAirTimeAndFlips, gd, tick);
  if (stateIn(gd.game_state(), {kStateMainMenu, kStateRiding, kStatePaused, kStateReplay, kStateEditor,
                                kStateEditorMenu, kStateUserLevels}))
    runPhase("updateCamera", updateCamera, gd, tick);
  if (stateIn(gd.game_state(),
              {kStateRiding, kStatePaused, kStateReplay, kStateEditor, kStateEditorMenu, kStateSharing}))
    runPhase("updateCheckpointsAndCounters", updateCheckpointsAndCounters, gd, tick);

  runPhase("runStateCase", runStateCase, gd, tick);
  runPhase("runFades", runFades, gd, tick);
  runPhase("closeGameTick", closeGameTick, gd, tick);
}

// The pointer's handlers live above the update; the tick reaches them through its services.
void handleTouchBegan(GameData& gd, GameTick& tick) { tick.services.touchHandlers().touchBegan(gd, tick); }
void handleTouchMoved(GameData& gd, GameTick& tick) { tick.services.touchHandlers().touchMoved(gd, tick); }
void handleTouchEnded(GameData& gd, GameTick& tick) { tick.services.touchHandlers().touchEnded(gd, tick); }
