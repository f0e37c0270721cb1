/*
 * Runs one game tick as a fixed sequence of phases over the shared GameData and the tick's scratch
 * GameTick: clocks, then input (mouse clicks turned into touches, editor camera panning, key
 * handling), then effects gated by the game state (particles, timers, camera, checkpoints), then
 * the current state's own case, the fades, and a closing step that refreshes visible elements and
 * clears contacts. Each gate reads the state again, so a phase that changes the state changes
 * which later phases run in the same tick. Every phase run through RV_RUN_PHASE adds its name to
 * the tick's trace when one is attached.
 */
#include "app/GameUpdate.h"

#include <climits>
#include <cstdlib>

#include "app/InputRecording.h"
#include "app/ScreenCoordinates.h"
#include "game/state/GameData.h"
#include "game/world/ElementStore.h"
#include "game/world/Particles.h"

namespace {

// Does nothing when the tick carries no trace list.
void traced(GameTick& tick, const char* name) {
  if (tick.trace) tick.trace->push_back(name);
}

// Calls a phase, recording its name when the tick is traced.
#define RV_RUN_PHASE(fn, gd, tick) \
  do {                             \
    traced(tick, #fn);             \
    fn(gd, tick);                  \
  } while (false)

// Linear membership test; an empty list never matches.
bool stateIn(std::int32_t state, std::initializer_list<std::int32_t> states) {
  for (const std::int32_t s : states)
    if (s == state) return true;
  return false;
}

// The lowest height of the editor camera for its type (a desktop screen counts as a large
// tablet's, so the tablet heights apply).
float lowestEditorCameraHeight(const GameData& gd) {
  // Type 2 on an iPad gives 7.0 and off one 2.5; every type other than 1 and 2 (including 3) takes
  // the default heights.
  switch (gd.le_cam_type()) {
    case 2:
      return gd.iPad() ? 7.0f : 2.5f;
    case 1:
      return gd.iPad() ? 2.5f : 1.0f;
    default:
      return gd.iPad() ? 1.0f : 0.0f;
  }
}

// Only the height is clamped; the horizontal position is left as it is.
void keepEditorCameraAboveLowest(GameData& gd) {
  const float lowest = lowestEditorCameraHeight(gd);
  GamePoint cam = gd.le_cam_pos();
  if (cam.y < lowest) {
    cam.y = lowest;
    gd.setLe_cam_pos(cam);
  }
}

bool editorDragHeld(const GameData& gd) { return gd.le_drag_down() || gd.le_move_down() || gd.le_rotate_down(); }

}  // namespace

void beginGameTick(const GameData& gd, GameTick& tick) {
  tick.screenMaxX = static_cast<float>(gd.screen_max_x());
  tick.screenMaxY = static_cast<float>(gd.screen_max_y());
  // Menus are scaled against a 768-point height: a screen 1536 high gives a uiScale of 2.0.
  tick.uiScale = tick.screenMaxY / 768.0f;
  tick.touchBegan = false;
  tick.touchEnded = false;
}

void emulateTouchFromMouse(GameData& gd, GameTick& tick) {
  tick.touchBegan = false;
  tick.touchEnded = false;
  if (gd.mouse_click_count() > 0) {
    const TouchPoint touch = windowToTouchPoint(gd, gd.mouse_clicks[0]);
    // INT_MIN in the start coordinates means no touch is under way, so only the first tick of a
    // held click begins one; finishInputTick puts the sentinel back once no click is held.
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
  // The double-tap check runs only on the tick a touch begins; every other tick clears the flag.
  if (tick.touchBegan) {
    gd.setDouble_tap(isMouseDoubleclick(gd, 0));
    RV_RUN_PHASE(handleTouchBegan, gd, tick);
  }
}

void panEditorCamera(GameData& gd, GameTick&) {
  keepEditorCameraAboveLowest(gd);
  if (gd.mouse_click_count() != 1 || editorDragHeld(gd)) return;

  const GamePoint touch = windowToTouch(gd, gd.mouse_clicks[0]);
  float factor = 1.0f;
  if (gd.le_cam_type() == 3) factor = 0.5882353f;
  if (gd.le_cam_type() == 2) factor = 1.6470588f;
  // Off an iPad with camera type 0 the speed is 0.05, so a 20-point drag moves the camera 1.0;
  // type 2 multiplies that by about 1.65.
  const float speed = (gd.iPad() ? 0.0234375f : 0.05f) * factor;
  const GamePoint prev = gd.le_2fingers_prev();
  float dY = (touch.x - prev.x) * speed;
  float dX = (touch.y - prev.y) * speed;
  if (gd.flip_screen()) {
    dY = -dY;
    dX = -dX;
  }
  // A jump of several metres in one tick is a new press far from the last one, not a drag.
  const bool plausible = (dY != 0.0f && std::abs(dY) < 5.5f) || (dX != 0.0f && std::abs(dX) < 5.5f);
  // A negative prev coordinate means no earlier point to measure from. A move above 0.15 on either
  // axis sets the flag that makes the editor ignore the coming touch end.
  if (prev.x >= 0.0f && prev.y >= 0.0f && plausible) {
    const GamePoint cam = gd.le_cam_pos();
    gd.setLe_cam_pos({cam.x + dX, cam.y + dY});
    keepEditorCameraAboveLowest(gd);
    if (std::abs(dY) > 0.15f || std::abs(dX) > 0.15f) gd.setLe_ignore_touch_ended(true);
  }
  // Stored even when the move was rejected, so the next tick measures from this point rather than
  // from the stale one.
  gd.setLe_2fingers_prev(touch);
  if (!gd.le_keep_element_selected()) {
    gd.setLe_selected_element(-1);
    gd.setElement_selected_timer(0);
  }
}

void dispatchTouchMovedEnded(GameData& gd, GameTick& tick) {
  // Moves reach the handler only while a click is held and either an editor drag mode or the
  // settings panel's drag is on.
  if (gd.mouse_click_count() > 0 && (editorDragHeld(gd) || gd.settings_menu_drag_on() != 0))
    RV_RUN_PHASE(handleTouchMoved, gd, tick);
  if (tick.touchEnded) RV_RUN_PHASE(handleTouchEnded, gd, tick);
}

void finishInputTick(GameData& gd, GameTick&) {
  // Past the finish line the bike rolls on by itself.
  if (gd.game_state() == 5 && !gd.controls_enabled() && gd.isFinished() && !gd.isCrashed()) gd.setAcc_down(true);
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
    case 3:
      RV_RUN_PHASE(slideDifficultyButtons, gd, tick);
      break;
    case 4:
      RV_RUN_PHASE(animateLevelList, gd, tick);
      break;
    case 5:
      RV_RUN_PHASE(updateRidingTick, gd, tick);
      break;
    case 7:
      RV_RUN_PHASE(playReplayTick, gd, tick);
      break;
    case 9:
      RV_RUN_PHASE(addEditorTime, gd, tick);
      break;
    case 11:
      RV_RUN_PHASE(shareLevelTick, gd, tick);
      break;
    case 12:
      RV_RUN_PHASE(slideUserLevelLists, gd, tick);
      break;
    default:
      break;  // paused, the editor's level menu, start-up and unknown states have no case
  }
}

void closeGameTick(GameData& gd, GameTick& tick) {
  // While quitting the world may already be going away: leave its elements and contacts be.
  if (gd.shutting_down()) return;
  // Runs last so that every earlier phase of the tick still sees this tick's contacts before they
  // are cleared.
  traced(tick, "updateVisibleElements");
  updateVisibleElements(gd);
  traced(tick, "clearContacts");
  gd.clearContacts();
}

void runGameUpdate(GameData& gd, GameTick& tick) {
  RV_RUN_PHASE(advanceGameClocks, gd, tick);
  RV_RUN_PHASE(emulateTouchFromMouse, gd, tick);
  if (gd.game_state() == 9) RV_RUN_PHASE(panEditorCamera, gd, tick);
  RV_RUN_PHASE(dispatchTouchMovedEnded, gd, tick);

  RV_RUN_PHASE(handleStartAndTextKeys, gd, tick);
  if (gd.game_state() == 5 && gd.controls_enabled() && !gd.camera_mode()) RV_RUN_PHASE(applyRidingKeys, gd, tick);
  if (gd.key_down_count() > 0) RV_RUN_PHASE(handleHotKeys, gd, tick);
  if (gd.game_state() == 3 && gd.configuration_on() && gd.configuration_capture_key() != 0 && gd.key_down_count() > 0)
    RV_RUN_PHASE(captureConfiguredKey, gd, tick);
  if (gd.game_state() == 9 && gd.le_selected_element() >= 0 && gd.was_key_down() && gd.key_down_count() > 0)
    RV_RUN_PHASE(handleEditorDeleteKey, gd, tick);
  RV_RUN_PHASE(finishInputTick, gd, tick);

  RV_RUN_PHASE(updateDashboardAndPushCamera, gd, tick);
  // States 3 and 12 get no emitters; state 3 still advances existing particles below.
  if (stateIn(gd.game_state(), {5, 6, 7, 9, 10})) {
    RV_RUN_PHASE(emitElementParticles, gd, tick);
    RV_RUN_PHASE(emitBikeParticles, gd, tick);
  }
  if (stateIn(gd.game_state(), {3, 5, 6, 7, 9, 10})) {
    traced(tick, "updateParticles");
    updateParticles(gd);
  }
  RV_RUN_PHASE(updateMenuTimersAndMusic, gd, tick);
  RV_RUN_PHASE(updateRaceTimers, gd, tick);
  if (gd.game_state() == 5) RV_RUN_PHASE(trackAirTimeAndFlips, gd, tick);
  if (stateIn(gd.game_state(), {3, 5, 6, 7, 9, 10, 12})) RV_RUN_PHASE(updateCamera, gd, tick);
  if (stateIn(gd.game_state(), {5, 6, 7, 9, 10, 11})) RV_RUN_PHASE(updateCheckpointsAndCounters, gd, tick);

  RV_RUN_PHASE(runStateCase, gd, tick);
  RV_RUN_PHASE(runFades, gd, tick);
  RV_RUN_PHASE(closeGameTick, gd, tick);
}
