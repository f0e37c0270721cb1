// The level editor's held pointer (game state 9): moving the selected element (with the
// snap it would settle on shown but not yet applied), turning it by its ring, scrolling the
// palette strip and dragging a new object out of it. Also the small pieces the press and
// the release share with these.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "editor/EditorEdits.h"
#include "editor/EditorTouches.h"
#include "game/state/GameData.h"
#include "game/update/Camera.h"
#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/Checkpoints.h"
#include "game/world/EditorHandles.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelPalette.h"
#include "screens/EditorLayout.h"
#include "xt/base/Log.h"

namespace editor {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Snapping reaches this far (metres): onto the ground line, and onto another element's corner.
constexpr float kGroundSnap = 0.15f;
constexpr float kCornerSnap = 0.25f;
// The start gate stands this much (metres) above its model's centre: the bike needs room.
constexpr float kStartGateLift = 0.6f;
// The level's tables.
constexpr std::int32_t kElementCapacity = 4000;
constexpr std::int32_t kCheckpointCapacity = 200;

bool isCheckpointKind(std::int32_t type) { return type == 11 || type == 58; }
bool isTexturedKind(std::int32_t type) { return type >= 40 && type <= 51; }
bool finite(GamePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }
float retinaFactor(const GameData& gd) { return gd.iRetina() ? 2.0f : 1.0f; }

std::shared_ptr<myElement> selectedElement(const GameData& gd) { return getElement(gd, gd.le_selected_element()); }

// ---- Moving ----

// The camera follows a drag held near an edge: the further in the edge's tenth, the faster.
void scrollAtEdges(GameData& gd, const TouchAt& at) {
  // Touch x and d are doubled on Retina to compare with W and H, then mirrored on a flipped
  // screen. Each move event in the outer tenth shifts the camera by up to 0.5 m: at x = 0.95 W,
  // cam.x grows by 5 × 0.05 = 0.25.
  const float W = at.W, H = at.H, k = retinaFactor(gd);
  float x = at.x * k, d = at.d * k;
  if (gd.flip_screen()) {
    x = W - x;
    d = H - d;
  }
  GamePoint cam = gd.le_cam_pos();
  if (x > 0.9f * W) cam.x += 5.0f * (x - 0.9f * W) / W;
  if (x < 0.1f * W) cam.x -= 5.0f * (0.1f * W - x) / W;
  if (d < 0.1f * H) cam.y += 5.0f * (0.1f * H - d) / H;
  if (d > 0.9f * H) cam.y -= 5.0f * (d - 0.9f * H) / H;
  gd.setLe_cam_pos(cam);
  keepEditorCameraAboveLowest(gd);
}

void moveSelected(GameData& gd, GameTick& tick, const TouchAt& at, myElement& e) {
  gd.setElement_selected_timer(gd.element_selected_timer() + 1);
  // P is kept in the same (d, x) order that the press stored in le_move_prev, so the delta
  // compares like with like.
  const GamePoint P{at.d, at.x};
  const GamePoint prev = gd.le_move_prev();
  GamePoint delta{P.x - prev.x, P.y - prev.y};
  if (gd.flip_screen()) delta = {-delta.x, -delta.y};
  if (delta.x != 0.0f || delta.y != 0.0f) gd.setLe_ignore_touch_ended(true);

  // le_selected_element_position is kept in touch units times the Retina factor and divided back
  // before the world lookup: on Retina a delta of (3, -2) moves it by (6, -4).
  const float k = retinaFactor(gd);
  GamePoint position = gd.le_selected_element_position();
  position = {position.x + k * delta.x, position.y + k * delta.y};
  GamePoint Q = worldOfTouch(gd, {position.x / k, position.y / k});
  // le_move_prev moves on before the finiteness check, so the motion of an event with no world
  // point is dropped rather than added to the next one.
  gd.setLe_move_prev(P);
  if (!finite(Q)) {
    // A camera that cannot be inverted has no world point under the pointer: the element
    // stays where it is rather than vanishing to a point no one can reach.
    gameLog("[ERROR] Editor move: no world point under the pointer (%g, %g); the element stays", Q.x, Q.y);
    return;
  }
  gd.setLe_selected_element_position(position);

  // The lowest centre height allowed, in metres: with bs_center.z = 50 the start gate cannot go
  // below 1.1 m. The stored touch position is projected again from the raised point, so the next
  // delta starts where the element really is.
  const float floor = e.bs_center.z * 0.01f + (e.type == kElementStart ? kStartGateLift : 0.0f);
  if (floor > Q.y) {
    Q.y = floor;
    gd.setLe_selected_element_position(touchOfWorldPoint(gd, Q.x, floor, 0.0f));
  }
  // Metres back to level units (times 100).
  e.translation.x = 100.0f * Q.x;
  e.translation.y = 100.0f * Q.y;
  setElement(gd, gd.le_selected_element(), selectedElement(gd));
  followPlacedElement(gd, e);

  // The snap is only shown during the drag; editorTouchEnded subtracts it on the release. With
  // snap off it stays (0, 0).
  gd.setLe_selected_element_snap_position({0.0f, 0.0f});
  if (gd.le_snap_on()) gd.setLe_selected_element_snap_position(elementSnapOffset(gd, gd.le_selected_element()));
  recalculateCheckpointsEndPoints(gd, false);
  scrollAtEdges(gd, at);
  // Unapproved without a save; the save follows on the release.
  unapprove(gd, tick);
}

// ---- Turning ----

void turnSelected(GameData& gd, GameTick& tick, const TouchAt& at, myElement& e) {
  // The ring is held where it is drawn, in front of the element.
  const GamePoint Q = worldOfTouch(gd, turnedTouch(gd, at), editorHandleDepth(e.translation.z));
  if (!finite(Q)) return;  // no world point: no direction to turn towards
  // The turn is measured about the bounding sphere's centre, with its z taken as the height, as in
  // the floor of moveSelected.
  const float cx = (e.translation.x + e.bs_center.x) / 100.0f;
  const float cy = (e.translation.y + e.bs_center.z) / 100.0f;
  const float g = std::atan2(Q.y - cy, Q.x - cx) * 180.0f / kPi;
  // r is the sweep since the last event: start angle 30 and pointer now at 40 give r = -10, so an
  // unmirrored element turns to angle + 10 and a mirrored one to angle - 10.
  const float r = gd.le_rotate_start_angle() - g;
  e.angle = e.mirrored ? e.angle + r : e.angle - r;
  followPlacedElement(gd, e);
  if (r != 0.0f) gd.setLe_ignore_touch_ended(true);
  // The start angle moves with the pointer, so each event adds only its own sweep.
  gd.setLe_rotate_start_angle(g);
  gd.setLe_last_angle(e.angle);
  gd.setLe_selected_element_snap_angle(0.0f);
  // The start gate keeps the angle it is given: the bike starts on whatever slope it stands.
  if (gd.le_snap_on() && e.type != kElementStart) {
    // Angle 50 snaps to 45, leaving 5 to subtract on the release, and le_last_angle takes the 45
    // that the next object from the strip starts with.
    const float snapped = snappedAngle(e.angle);
    gd.setLe_selected_element_snap_angle(e.angle - snapped);
    gd.setLe_last_angle(snapped);
  }
  setElement(gd, gd.le_selected_element(), selectedElement(gd));
  gd.setLe_rotate_prev({at.d, at.x});
  recalculateCheckpointsEndPoints(gd, false);
  unapprove(gd, tick);
}

// ---- The palette strip ----

bool leftTheStrip(const GameData& gd, const TouchAt& at) {
  // The strip is the left tenth of the width, or the right tenth on a flipped screen. The touch is
  // truncated and doubled on Retina before the comparison.
  const float q = retinaFactor(gd) * std::trunc(at.x);
  return gd.flip_screen() ? q < 0.9f * at.W : q > 0.1f * at.W;
}

// Whether the level has room for one more element of that kind; one log line when not.
bool roomFor(const GameData& gd, std::int32_t type) {
  // Every kind counts against the element table; only gates count against the checkpoint table.
  if (gd.propCount() >= kElementCapacity) {
    gameLog("[ERROR] The level holds %d elements already; nothing more is added", gd.propCount());
    return false;
  }
  if (isCheckpointKind(type) && gd.checkpoint_count() >= kCheckpointCapacity) {
    gameLog("[ERROR] The level holds %d checkpoints already; no checkpoint is added", gd.checkpoint_count());
    return false;
  }
  return true;
}

void createFromStrip(GameData& gd, GameTick& tick, const TouchAt& at) {
  gd.setLe_ignore_touch_ended(true);
  gameLog("adding drag object");
  // The slot found at the press wins; the slot under the pointer now is read only when that one is
  // negative, and it can itself be -1.
  const std::int32_t slot = gd.le_object_type_to_add() >= 0 ? gd.le_object_type_to_add() : paletteSlotAt(gd, at);
  gameLog("obj_slot: %d", slot);
  const le_object entry = getVisibleLeObject(gd, slot);
  const GamePoint Q = worldOfTouch(gd, turnedTouch(gd, at));
  // A missing template or a kind at its limit adds nothing (max_count 0 means no limit).
  // dragPalette still ends the drag.
  if (!entry.element || (entry.max_count > 0 && entry.current_count >= entry.max_count)) return;
  if (!finite(Q) || !roomFor(gd, entry.uid)) return;

  const std::int32_t uid = entry.uid;
  // Gates and kinds 15 and 17 start upright instead of at the last angle used.
  if (uid == 11 || uid == 15 || uid == 17 || uid == 58) gd.setLe_last_angle(0.0f);
  // Looks 3 and 4 exist only on the textured kinds, so the remembered look falls back to 0 for any
  // other kind.
  if ((gd.le_last_texture_id() == 3 || gd.le_last_texture_id() == 4) && !isTexturedKind(uid))
    gd.setLe_last_texture_id(0);

  const myElement& T = *entry.element;
  std::shared_ptr<myElement> e = copyOfTemplate(T, 100.0f * Q.x, 100.0f * Q.y);
  e->mirrored = false;
  e->type = uid;
  e->texture_id = gd.le_last_texture_id();
  e->angle = gd.le_last_angle();
  // Texture 4 is the movable variant of a textured kind.
  e->dynamic = T.dynamic || (e->texture_id == 4 && isTexturedKind(uid));
  e->user_data = getLeObjectUDataByUid(gd, uid);
  if (uid == kElementFinish) gd.setLevel_finish({Q.x, Q.y});
  if (uid == kElementStart) gd.setLevel_start({Q.x, Q.y});

  gameLog("uid: %d", gd.propCount());
  // A negative uid means the element was not added: no checkpoint, no selection.
  const std::int32_t newUid = addElement(gd, e);
  if (newUid < 0) return;
  if (isCheckpointKind(uid)) addCheckpoint(gd, Q.x, Q.y, e->angle, newUid, uid);

  // The new element is dragged on from here, as if it had been picked.
  gd.setLe_move_down(true);
  gd.setLe_selected_element_position(touchOfWorldPoint(gd, Q.x, Q.y, e->translation.z / 100.0f));
  gd.setLe_move_prev({at.d, at.x});
  // The new element is taken to be the last in the store.
  gd.setLe_selected_element(gd.propCount() - 1);
  gd.setElement_selected_timer(0);
  unapprove(gd, tick);
}

void dragPalette(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!leftTheStrip(gd, at)) {
    float delta = at.d - gd.le_drag_prev().x;
    if (gd.flip_screen()) delta = -delta;
    gd.setLe_dash_off(gd.le_dash_off() + retinaFactor(gd) * delta);
    clampPaletteScroll(gd, at);
    gd.setLe_drag_prev({at.d, at.x});
    return;
  }
  // Leaving the strip creates the object once and ends the drag. The move flag set here makes the
  // next event move it.
  createFromStrip(gd, tick, at);
  gd.setLe_drag_down(false);
}

}  // namespace

// ---- Shared pieces ----

std::int32_t nextTextureId(std::int32_t type, std::int32_t texture) {
  std::int32_t t = texture;
  // Traced: textured kinds go 0, 1, 2, 3, 4, then 5 becomes 0. Plain kinds jump from 2 to 5, which
  // becomes 0. The sign (16) goes 2, 5, 6 … 24, then 25 becomes 0.
  if (t != 2 && t != 3) {
    t += 1;
  } else if (isTexturedKind(type)) {
    t += 1;
  } else {
    t = 5;  // the plain kinds have three looks; the sign's further faces start at 5
  }
  if (type == 16) return t >= 25 ? 0 : t;
  return t >= 5 ? 0 : t;
}

// Flooring sends negative angles down: -10 snaps to -22.5.
float snappedAngle(float angle) { return kAngleSnapStep * std::floor(angle / kAngleSnapStep); }

GamePoint outlinePointInWorld(const myElement& e, std::int32_t segment) {
  // Each segment takes four edge floats, the first two being its first end. They are turned by the
  // angle, the across term is negated when mirrored, and the result is added unscaled to the metre
  // translation.
  const float ex = e.getEdge(4 * segment), ey = e.getEdge(4 * segment + 1);
  const float a = e.angle * kPi / 180.0f;
  const float m = e.mirrored ? -1.0f : 1.0f;
  return {e.translation.x / 100.0f - m * (ex * std::sin(a) + ey * std::cos(a)),
          e.translation.y / 100.0f + ex * std::cos(a) - ey * std::sin(a)};
}

GamePoint elementSnapOffset(const GameData& gd, std::int32_t index) {
  const std::shared_ptr<myElement> A = getElement(gd, index);
  if (!A) return {};
  GamePoint offset;
  // A sentinel larger than any distance that can pass the snap checks.
  float bestGround = 2147483648.0f;
  for (std::int32_t i = 0; i < A->edge_count; ++i) {
    const float y = outlinePointInWorld(*A, i).y;
    // Among the outline points within 0.15 m of the ground line, the nearest wins: a point at 0.1
    // m gives (0, 10), and the release lowers the element by 0.1 m.
    if (std::fabs(y) < kGroundSnap && std::fabs(y) < bestGround) {
      bestGround = std::fabs(y);
      offset = {0.0f, 100.0f * y};
    }
  }
  float bestCorner = 2147483648.0f;
  for (std::int32_t j = 0; j < gd.propCount(); ++j) {
    if (j == index) continue;
    const std::shared_ptr<myElement> B = getElement(gd, j);
    if (!B || !B->visible || B->removed || B->edge_count <= 0) continue;
    for (std::int32_t i = 0; i < A->edge_count; ++i) {
      const GamePoint a = outlinePointInWorld(*A, i);
      for (std::int32_t k = 0; k < B->edge_count; ++k) {
        const GamePoint b = outlinePointInWorld(*B, k);
        const float D = std::hypot(a.x - b.x, a.y - b.y);
        // A corner match replaces any ground snap. A at (2.1, 1.0) against B at (2.0, 1.0) gives
        // (10, 0), which puts A's point onto B's.
        if (D < kCornerSnap && D < bestCorner) {
          bestCorner = D;
          offset = {100.0f * (a.x - b.x), 100.0f * (a.y - b.y)};
        }
      }
    }
  }
  return offset;
}

GamePoint touchOfWorldPoint(const GameData& gd, float x, float y, float z) {
  const float world[3] = {x, y, z};
  const GamePoint s = worldToScreenPoint(gd, world);
  const float k = retinaFactor(gd);
  // x is taken back from touch_max_x before the Retina doubling.
  return {k * (static_cast<float>(gd.touch_max_x()) - s.x), k * s.y};
}

GamePoint worldOfTouch(const GameData& gd, GamePoint touch, float depth) {
  constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
  // The NaN is caught by finite() or std::isfinite in every caller shown.
  return tryScreenToWorldPoint(gd, touch, depth).value_or(GamePoint{kNone, kNone});
}

GamePoint turnedTouch(const GameData& gd, const TouchAt& at) {
  // The result is in (d, x) order; a flipped screen takes both from the touch maxima.
  if (!gd.flip_screen()) return {at.d, at.x};
  return {static_cast<float>(gd.touch_max_x()) - at.d, static_cast<float>(gd.touch_max_y()) - at.x};
}

void followPlacedElement(GameData& gd, const myElement& e) {
  const GamePoint at{e.translation.x / 100.0f, e.translation.y / 100.0f};
  if (e.type == kElementStart) {
    gd.setLevel_start(at);
    gd.setLevel_start_angle(e.angle);
  } else if (e.type == kElementFinish) {
    gd.setLevel_finish(at);
    gd.setLevel_finish_angle(e.angle);
  } else if (isCheckpointKind(e.type)) {
    std::int32_t index = -1;
    checkpoint c = getCheckpointByPropUid(gd, e.uid, &index);
    // A gate with no checkpoint entry is left as it is.
    if (index < 0) return;
    c.position = at;
    c.angle = e.angle;
    setCheckpoint(gd, index, c);
  }
}

void afterEdit(GameData& gd, GameTick& tick, bool recalculate) {
  if (recalculate) recalculateCheckpointsEndPoints(gd, true);
  levelEditor(tick).saveChangedRide(gd, tick.services.world);
}

void unapprove(GameData& gd, GameTick& tick) { levelEditor(tick).setLevelApproved(gd, gd.actual_les(), false); }

bool inPaletteStrip(const GameData& gd, const TouchAt& at) {
  return isPointInButton(gd, at, 0.0f, at.H, 0.1f * at.W, at.H);
}

std::int32_t paletteSlotAt(const GameData& gd, const TouchAt& at) {
  const float d = gd.flip_screen() ? static_cast<float>(gd.touch_max_x()) - at.d : at.d;
  const float pitch = kPaletteSlotPitch * at.s;
  // With a pitch of 100, no scroll and no Retina: d = 250 gives ceil(1.5) = 2, d = 50 gives 0, and
  // d = 0 gives -1.
  const float slot = std::ceil((retinaFactor(gd) * std::trunc(d) - pitch - gd.le_dash_off()) / pitch);
  // NaN, infinite or out-of-range results become -1.
  if (!std::isfinite(slot) || slot < -1.0f || slot > 1.0e6f) return -1;
  return static_cast<std::int32_t>(slot);
}

void logSelection(GameData& gd) {
  const std::shared_ptr<myElement> e = selectedElement(gd);
  if (!e) {
    gameLog("[INFO] Editor selection: none");
  } else {
    float lowest = std::numeric_limits<float>::infinity();
    for (std::int32_t i = 0; i < e->edge_count; ++i) lowest = std::min(lowest, outlinePointInWorld(*e, i).y);
    // An element without an outline reports its centre height instead.
    if (e->edge_count <= 0) lowest = e->translation.y / 100.0f;
    gameLog(
        "[INFO] Editor selection: element %d, type %d, at (%.3f, %.3f) m, angle %.2f, lowest outline point at %.3f m",
        gd.le_selected_element(), e->type, static_cast<double>(e->translation.x / 100.0f),
        static_cast<double>(e->translation.y / 100.0f), static_cast<double>(e->angle), static_cast<double>(lowest));
  }
  logEditorSelectionOnScreen(gd);
  gd.setEditor_selection_logs(gd.editor_selection_logs() + 1);
}

void clampPaletteScroll(GameData& gd, const TouchAt& at) {
  // Scrolled no further than the first slot at the top and the last one at the bottom.
  const float length = kPaletteSlotPitch * at.s * static_cast<float>(getVisibleObjectsCount(gd));
  // With 30 slots of 100 on a 1000 high screen, the offset stays within [-2000, 0]. A strip
  // shorter than the screen cannot scroll at all.
  const float lowest = std::min(0.0f, at.H - length);
  gd.setLe_dash_off(std::clamp(gd.le_dash_off(), lowest, 0.0f));
}

}  // namespace editor

// Dragging from the strip runs last, so a move it starts only takes effect on the next event.
void editorTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at) {
  using namespace editor;
  const std::shared_ptr<myElement> e = selectedElement(gd);
  if (gd.le_move_down() && e) moveSelected(gd, tick, at, *e);
  if (gd.le_rotate_down() && e) turnSelected(gd, tick, at, *e);
  if (gd.le_drag_down()) dragPalette(gd, tick, at);
}
