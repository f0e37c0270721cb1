// The level editor's press and release (game state 9). A press tries the tool buttons,
// then the palette strip, then the selected element's handles, and otherwise picks the
// element under the pointer (and starts dragging it at once). The held pointer's work is in
// EditorDrags.cpp; the release applies the snap the drag found and saves the level.
#include <cmath>
#include <memory>

#include "editor/EditorEdits.h"
#include "editor/EditorTouches.h"
#include "editor/LevelTest.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/Camera.h"
#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/EditorHandles.h"
#include "game/world/ElementStore.h"
#include "game/world/WorldServices.h"
#include "screens/Controls.h"
#include "screens/EditorLayout.h"
#include "xt/base/Log.h"

namespace editor {

namespace {

constexpr float kPi = 3.14159265358979323846f;

bool isCheckpointKind(std::int32_t type) { return type == 11 || type == 58; }

void pressClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), true); }

std::shared_ptr<myElement> selectedElement(const GameData& gd) { return getElement(gd, gd.le_selected_element()); }

// What can be pressed on the editor, as drawn (screens/Controls.h).
ScreenControls controlsAt(const GameData& gd, const GameTick& tick, const TouchAt& at) {
  TickSpriteSizes sizes(tick);
  return editorControls(gd, touchMetrics(gd, at), sizes);
}

// ---- The tool buttons ----

void testRide(GameData& gd, const GameTick& tick) {
  recalculateCheckpointsEndPoints(gd, true);
  gd.setGame_fade_timer(0);
  gd.setGame_crash_timer(0);
  gd.setGame_finished_timer(0);
  startLevelTest(gd, tick.services.world);
}

void openLevelMenu(GameData& gd, SoundSink& sound) {
  gd.setGame_state(kStateEditorMenu);
  if (!gd.animator()) gd.setAnimator(std::make_shared<Animations>());
  gd.animator()->initAnimations();
  sound.stopEngineSound();
  sound.playEngineDownSound(false, gd.sfx_volume());
}

void deleteSelected(GameData& gd, GameTick& tick) {
  const std::shared_ptr<myElement> e = selectedElement(gd);
  // The start and the finish are never deleted: a level always has both.
  if (e && e->type != kElementStart && e->type != kElementFinish) {
    if (isCheckpointKind(e->type)) removeCheckpointByPropId(gd, e->uid);
    removeElement(gd, gd.le_selected_element());
    gd.setLe_selected_element(-1);
    gd.setElement_selected_timer(0);
  }
  gd.setLe_keep_element_selected(true);
  afterEdit(gd, tick, true);
}

void nextLocation(GameData& gd) {
  // The gates may have moved since the list was built: build it again from the elements.
  clearCheckpoints(gd);
  for (std::int32_t i = 0; i < gd.propCount(); ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || e->removed || !isCheckpointKind(e->type)) continue;
    addCheckpoint(gd, e->translation.x / 100.0f, e->translation.y / 100.0f, e->angle, e->uid, e->type);
  }
  orderCheckpoints(gd);
  const std::int32_t n = gd.checkpoint_count();
  std::int32_t L = gd.le_locations_counter();
  if (L <= 0) {
    gd.setLe_cam_pos(gd.level_start());
  } else if (L >= n + 1) {
    gd.setLe_cam_pos(gd.level_finish());
  } else {
    gd.setLe_cam_pos(getCheckpoint(gd, L - 1).position);
  }
  L = L + 1;
  if (L >= n + 2) L = 0;
  gd.setLe_locations_counter(L);
  recalculateCheckpointsEndPoints(gd, true);
}

void zoomStep(GameData& gd) {
  std::int32_t type = gd.le_cam_type() + 1;
  if (type >= 4 || type < 1) type = 1;
  changeEditorCameraType(gd, type);
  gd.setLe_prev_cam(type);
  gd.setLe_cam_change_duration(7.0f);
  gd.setLe_cam_change_timer(7.0f);
  gd.setLe_keep_element_selected(true);
}

void changeTexture(GameData& gd, GameTick& tick, myElement& e) {
  gameLog("changing texture");
  const std::int32_t t = nextTextureId(e.type, e.texture_id);
  e.texture_id = t;
  if (e.type != 16) gd.setLe_last_texture_id(t);
  e.dynamic = texturedKindMoves(e.type, t);
  setElement(gd, gd.le_selected_element(), selectedElement(gd));
  gd.setLe_keep_element_selected(true);
  afterEdit(gd, tick, false);
}

// The tool button under the press acts; true when one took it.
bool pressToolButton(GameData& gd, GameTick& tick, const ScreenControl* hit) {
  if (!hit) return false;
  switch (hit->id) {
    case ControlId::EditorTestRide:
      pressClick(gd, tick);
      testRide(gd, tick);
      return true;
    case ControlId::EditorMenu:
      pressClick(gd, tick);
      openLevelMenu(gd, tick.services.world.sound());
      return true;
    case ControlId::EditorDelete:
      pressClick(gd, tick);
      deleteSelected(gd, tick);
      return true;
    case ControlId::EditorSnap:
      pressClick(gd, tick);
      gd.setLe_snap_on(!gd.le_snap_on());
      gd.setLe_keep_element_selected(true);
      return true;
    case ControlId::EditorLocations:
      pressClick(gd, tick);
      nextLocation(gd);
      return true;
    case ControlId::EditorZoom:
      pressClick(gd, tick);
      zoomStep(gd);
      return true;
    default:
      return false;
  }
}

// ---- The handles of the selected element ----

// Starts a mirror, a turn or a move when the press lands on the selection's handles; true
// when the press was taken as an edit (a mirror).
bool pressHandles(GameData& gd, GameTick& tick, const TouchAt& at, myElement& e) {
  const GamePoint P{at.d, at.x};
  // The handles are grabbed on the plane they are drawn on, in front of the element.
  const GamePoint Q = worldOfTouch(gd, turnedTouch(gd, at), editorHandleDepth(e.translation.z));
  if (!std::isfinite(Q.x) || !std::isfinite(Q.y)) return false;
  const float mx = e.translation.x / 100.0f, my = e.translation.y / 100.0f;
  const float D = std::hypot(Q.x - mx, Q.y - my);
  const float zoom = editorZoomFactor(gd.le_cam_type());
  const float R = editorRingRadius(e.bs_radius, zoom);

  if (gd.double_tap() && D < R / 3.0f) {
    // Gates, coins, the sign and the tavern read the same either way round.
    const std::int32_t t = e.type;
    if (t != 7 && t != 8 && t != 11 && t != 15 && t != 16 && t != 29 && t != 58) e.mirrored = !e.mirrored;
    setElement(gd, gd.le_selected_element(), selectedElement(gd));
    gd.setLe_keep_element_selected(true);
    afterEdit(gd, tick, true);
    return true;
  }
  if (std::fabs(R - D) < editorRingHalfWidth(R)) {
    if (!gd.isCrashed() && editorKindTurns(e.type)) {
      pressClick(gd, tick);
      gd.setLe_rotate_down(true);
      gd.setLe_move_down(false);
      gd.setLe_drag_down(false);
      gd.setLe_rotate_prev(P);
      gd.setLe_rotate_start_angle(std::atan2(Q.y - my, Q.x - mx) * 180.0f / kPi);
    }
  } else if (D < R) {
    pressClick(gd, tick);
    gd.setLe_move_prev(P);
    gd.setLe_move_down(true);
    gd.setLe_rotate_down(false);
    gd.setLe_drag_down(false);
  }
  return false;
}

void pick(GameData& gd, const GameTick& tick, const TouchAt& at) {
  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
  const std::int32_t candidate = findPickCandidate(gd, turnedTouch(gd, at));
  if (candidate < 0 || inPaletteStrip(gd, at)) return;
  const std::shared_ptr<myElement> e = getElement(gd, candidate);
  if (!e) return;
  pressClick(gd, tick);
  gd.setLe_selected_element(candidate);
  gd.setElement_selected_timer(0);
  gd.setLe_selected_element_position(
      touchOfWorldPoint(gd, e->translation.x / 100.0f, e->translation.y / 100.0f, e->translation.z / 100.0f));
  gd.setLe_move_prev({at.d, at.x});
  gd.setLe_move_down(true);
  gd.setLe_rotate_down(false);
  gd.setLe_drag_down(false);
}

void beginPaletteDrag(GameData& gd, const TouchAt& at) {
  gameLog("le object from dashboard drag begin");
  gd.setPalette_drags(gd.palette_drags() + 1);
  gd.setLe_drag_down(true);
  gd.setLe_move_down(false);
  gd.setLe_rotate_down(false);
  gd.setLe_drag_prev({at.d, at.x});
  if (gd.flip_screen()) {
    gd.setLe_drag_start({static_cast<float>(gd.touch_max_x()) - at.d, static_cast<float>(gd.touch_max_y()) - at.x});
  } else {
    gd.setLe_drag_start({at.d, at.x});
  }
  const std::int32_t slot = paletteSlotAt(gd, at);
  gameLog("obj_slot: %d", slot);
  gd.setLe_object_type_to_add(slot);
}

}  // namespace

}  // namespace editor

void editorTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  using namespace editor;
  gd.setShow_le_help(false);
  gd.setLe_move_down(false);
  gd.setLe_rotate_down(false);
  gd.setLe_drag_down(false);
  gd.setLe_keep_element_selected(false);
  gd.setLe_ignore_touch_ended(false);

  const ScreenControls controls = controlsAt(gd, tick, at);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  bool handled = pressToolButton(gd, tick, hit);
  if (gd.game_state() != kStateEditor) return;  // a test ride or the level menu took over

  if (!handled) {
    gd.setLe_object_type_to_add(-1);
    if (inPaletteStrip(gd, at)) {
      beginPaletteDrag(gd, at);
      handled = true;
    }
  }
  if (!handled) {
    const std::shared_ptr<myElement> e = selectedElement(gd);
    if (e && hit && hit->is(ControlId::EditorTexture)) {
      pressClick(gd, tick);
      changeTexture(gd, tick, *e);
      handled = true;
    }
  }
  if (!handled && selectedElement(gd)) handled = pressHandles(gd, tick, at, *selectedElement(gd));
  if (!handled && !gd.le_rotate_down() && !gd.le_move_down()) pick(gd, tick, at);

  // A press that started nothing is the start of a camera pan, from where the mouse is.
  if (!gd.le_move_down() && !gd.le_drag_down() && !gd.le_rotate_down() && !gd.le_keep_element_selected() &&
      gd.mouse_click_count() > 0) {
    const GamePoint click = gd.mouse_clicks[0];
    gd.setLe_2fingers_prev({std::trunc(static_cast<float>(gd.touch_max_x()) - click.y),
                            std::trunc(static_cast<float>(gd.touch_max_y()) - click.x)});
  } else {
    gd.setLe_2fingers_prev({-100.0f, -100.0f});
  }
}

void editorTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  using namespace editor;
  gd.setElement_selected_timer(0);
  bool edited = false;
  if (gd.le_move_down() || gd.le_rotate_down()) {
    playMenuClick(tick, gd.sfx_volume(), false);
    edited = true;
  }
  if (gd.le_drag_down()) {
    // A drag that stayed in the palette strip scrolled it.
    gameLog("[INFO] Editor palette strip scrolled to %.1f, %.2f pixels a slot", static_cast<double>(gd.le_dash_off()),
            static_cast<double>(kPaletteSlotPitch * at.s));
    gd.setPalette_scrolls(gd.palette_scrolls() + 1);
  }
  gd.setLe_drag_down(false);
  gd.setLe_move_down(false);
  gd.setLe_rotate_down(false);
  gd.setLe_ignore_touch_ended(false);

  const std::shared_ptr<myElement> e = selectedElement(gd);
  if (e && e->translation.y < 0.0f) {
    // Nothing is placed under the ground line.
    e->translation.y = 0.0f;
    setElement(gd, gd.le_selected_element(), e);
    followPlacedElement(gd, *e);
    edited = true;
  }
  const GamePoint snap = gd.le_selected_element_snap_position();
  const float snapAngle = gd.le_selected_element_snap_angle();
  const bool snapped = e && gd.le_snap_on() && (snap.x != 0.0f || snap.y != 0.0f || snapAngle != 0.0f);
  if (snapped) {
    e->translation.x -= snap.x;
    e->translation.y -= snap.y;
    e->angle -= snapAngle;
    setElement(gd, gd.le_selected_element(), e);
    gd.setLe_selected_element_snap_position({0.0f, 0.0f});
    gd.setLe_selected_element_snap_angle(0.0f);
    followPlacedElement(gd, *e);
    if (isCheckpointKind(e->type)) recalculateCheckpointsEndPoints(gd, true);
  }
  // Where the selection settled, before the save: whoever waits for the save reads it then.
  logSelection(gd);
  if (snapped || edited) afterEdit(gd, tick, false);
}
