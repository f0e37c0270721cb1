/*
 * Works out where a level element is drawn and turns that into a model matrix. elementPlace takes
 * the pose from the live physics body while riding or paused, from the recorded frame during a
 * replay, and otherwise from the placed translation and angle. It then subtracts the editor's snap
 * preview. elementTransform adds a depth offset only when that preview applied, and builds the
 * matrix through elementMatrix, which poseMatrix also uses.
 */
#include "render/ElementPose.h"

#include <cmath>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Replay.h"
#include "game/world/myElement.h"
#include "game/world/physics/BodyPosition.h"
#include "xt/base/Angles.h"

namespace {

using xt::kDegreesPerRadian;

// True only for the selected element, with snapping on, in the editor or its menu.
bool snapping(const GameData& gd, int32_t index) {
  const int32_t state = gd.game_state();
  return gd.le_snap_on() && gd.le_selected_element() == index && (state == kStateEditor || state == kStateEditorMenu);
}

}  // namespace

ElementPlace elementPlace(const GameData& gd, const myElement& e, int32_t index, bool* snapped) {
  ElementPlace p{e.translation.x, e.translation.y, e.translation.z, e.angle};
  const int32_t state = gd.game_state();
  // A mirrored prop is drawn turned over about y, so its body's turn shows the other way.
  const float sign = e.mirrored ? -1.0f : 1.0f;
  if (e.dynamic && (state == kStateRiding || state == kStatePaused) && e.bBody) {
    const GamePoint b = physics::bodyPosition(e.bBody);
    // Body units are scaled by 100 and turned a quarter: a body at (1, 2) lands at x = -200, y =
    // 100.
    p.x = -100.0f * b.y;
    p.y = 100.0f * b.x;
    p.angle = e.angle + sign * physics::bodyRotation(e.bBody) * kDegreesPerRadian;
  } else if (e.dynamic && state == kStateReplay) {
    replay_dynamic_frame f;
    // With no recorded frame for this uid, the placed pose stays.
    if (getDynamicReplayFrame(gd, gd.game_frame_count(), e.uid, f)) {
      p.x = -100.0f * f.position.y;
      p.y = 100.0f * f.position.x;
      p.angle = e.angle + sign * f.angle * kDegreesPerRadian;
    }
  }
  const bool snap = snapping(gd, index);
  if (snap) {
    const GamePoint s = gd.le_selected_element_snap_position();
    p.x -= s.x;
    p.y -= s.y;
    p.angle -= gd.le_selected_element_snap_angle();
  }
  if (snapped) *snapped = snap;
  return p;
}

// Repeats every 100 indices: 7 and 107 both get 0.21, and 99 gets 2.97.
float elementDepthOffset(int32_t index) { return float(index % 100) * 0.03f; }

xt::Mat4 elementMatrix(const ElementPlace& place, bool mirrored, bool skipSmallAngle) {
  xt::Mat4 m = xt::Mat4::identity;
  m.m[12] = place.x;
  m.m[13] = place.y;
  m.m[14] = place.z;
  if (mirrored) {
    // A half turn about y: x and z change sign.
    m.m[0] = -1.0f;
    m.m[10] = -1.0f;
  }
  // An unrotated element keeps only the translation and the mirror, with no trigonometry.
  if (skipSmallAngle && std::fabs(place.angle) <= 0.0001f) return m;
  const float a = place.angle / kDegreesPerRadian;
  const float c = std::cos(a), s = std::sin(a);
  xt::Mat4 r = xt::Mat4::identity;
  r.m[0] = c;
  r.m[1] = s;
  r.m[4] = -s;
  r.m[5] = c;
  m.multiply(r);
  return m;
}

void elementTransform(const GameData& gd, xt::Mat4& out, const myElement& e, int32_t index) {
  bool snapped = false;
  ElementPlace p = elementPlace(gd, e, index, &snapped);
  if (snapped) p.z += elementDepthOffset(index);
  out = elementMatrix(p, e.mirrored, true);
}

void poseMatrix(xt::Mat4& out, float x, float y, float z, float angle) {
  out = elementMatrix({x, y, z, angle}, false, false);
}
