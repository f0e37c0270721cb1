#include "game/update/Camera.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/Animations.h"
#include "game/world/EditorHandles.h"
#include "game/world/ElementStore.h"
#include "game/world/Player.h"
#include "game/world/Replay.h"
#include "game/world/myElement.h"
#include "game/world/physics/BodyPosition.h"
#include "xt/Mat4.h"
#include "xt/base/Log.h"

namespace {

constexpr float kMenuFov = 55.0f;
constexpr float kPanelFov = 30.0f;
constexpr float kCloseFov = 55.0f;
constexpr float kFarFov = 20.0f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 550.0f;
constexpr float kEase = 2.5f;         // the followed point closes 1/2.5 of the gap a tick
constexpr float kSideShift = 2.3f;    // the rider sits left of centre, the road ahead shows
constexpr float kSwayAmount = 0.04f;  // the camera breathes while riding
constexpr float kDistance = 4.75f;    // eye distance factor on a large screen
constexpr float kSmallDistance = 3.0f;
constexpr float kViewScale = 0.01f;    // the world is drawn in units of 1/100 metre
constexpr float kLightOffset = 10.0f;  // the light stands up and to the right of the eye

using Vec3 = std::array<float, 3>;

struct Row {
  Vec3 eye, eyeStart, target, targetStart;
};

constexpr Row kMenuRow{{0.02f, 0.77f, 0.6f}, {1.6f, 0.77f, -0.5f}, {-0.06f, 0.7f, 0.0f}, {1.6f, 0.73f, -1.1f}};
constexpr Row kPanelRow{{1.6f, 0.77f, -0.5f}, {0.02f, 0.77f, 0.6f}, {1.6f, 0.73f, -1.1f}, {-0.06f, 0.7f, 0.0f}};
constexpr Row kCrashedRow{{0.18f, 0.8f, 1.0f}, {1.75f, 1.0f, 1.95f}, {0.25f, 0.25f, 0.0f}, {2.75f, 0.2f, 0.0f}};
constexpr Row kTypeRows[4] = {
    {{1.75f, 1.0f, 1.95f}, {1.75f, 1.0f, 1.95f}, {2.75f, 0.2f, 0.0f}, {2.75f, 0.2f, 0.0f}},
    {{3.5f, 1.0f, 8.5f}, {3.5f, 1.0f, 5.0f}, {3.5f, 0.6f, 0.0f}, {3.5f, 0.6f, 0.0f}},
    {{3.5f, 1.0f, 14.0f}, {3.5f, 1.0f, 8.5f}, {3.5f, 0.6f, 0.0f}, {3.5f, 0.6f, 0.0f}},
    {{3.5f, 1.0f, 5.0f}, {3.5f, 1.0f, 14.0f}, {3.5f, 0.6f, 0.0f}, {3.5f, 0.6f, 0.0f}},
};

// A camera type from a save made anywhere may lie outside 0..3: it gets the close camera.
std::int32_t cameraType(const GameData& gd) {
  const std::int32_t t = gd.le_cam_type();
  return t >= 0 && t <= 3 ? t : 0;
}

Vec3 eased(const Vec3& resting, const Vec3& start, float k) {
  Vec3 out;
  for (std::size_t i = 0; i < 3; ++i) out[i] = resting[i] + (start[i] - resting[i]) * k;
  return out;
}

GamePoint easedToward(GamePoint from, GamePoint to) {
  return {from.x + (to.x - from.x) / kEase, from.y + (to.y - from.y) / kEase};
}

xt::Mat4 scaling(float s) {
  xt::Mat4 m = xt::Mat4::identity;
  m.m[0] = m.m[5] = m.m[10] = s;
  return m;
}

void store(float* destination, const xt::Mat4& m) {
  if (destination) std::copy(m.m, m.m + 16, destination);
}

// A point that is not a number would poison every later tick's easing.
bool finite(GamePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Closer than this to where it is going, the editor's camera has arrived: the easing closes
// the gap geometrically and would take a long while to reach it exactly.
constexpr float kAtRestGap = 0.002f;
// The log tells each start and end of the editor camera's moves once, and where the camera
// is on entering the editor: the whole-game tests wait on it before pointing at the level.
// What it last said is kept in `editor_camera_logged`.
void logEditorCameraMoves(GameData& gd, GamePoint at) {
  constexpr std::int32_t kNothingYet = 0, kAtRest = 1, kMoving = 2;
  if (gd.game_state() != kStateEditor) {
    gd.setEditor_camera_logged(kNothingYet);
    return;
  }
  const GamePoint to = gd.le_cam_pos();
  const bool moving =
      gd.le_cam_change_timer() > 0.0f || std::abs(to.x - at.x) > kAtRestGap || std::abs(to.y - at.y) > kAtRestGap;
  const std::int32_t now = moving ? kMoving : kAtRest;
  if (now == gd.editor_camera_logged()) return;
  gd.setEditor_camera_logged(now);
  if (moving) {
    gameLog("[INFO] Editor camera moving");
    gd.setEditor_camera_moves(gd.editor_camera_moves() + 1);
  } else {
    // Where the selection now lies on the screen comes first: a test that sees the camera
    // at rest reads it at once.
    logEditorSelectionOnScreen(gd);
    gameLog("[INFO] Editor camera at rest at (%.2f, %.2f), view %d", at.x, at.y, gd.le_cam_type());
    gd.setEditor_camera_rests(gd.editor_camera_rests() + 1);
  }
}

}  // namespace

void logEditorSelectionOnScreen(const GameData& gd) {
  const std::shared_ptr<myElement> e = getElement(gd, gd.le_selected_element());
  if (gd.le_selected_element() < 0 || !e) {
    gameLog("[INFO] Editor selection on the screen: none");
    return;
  }
  // The handles are drawn and grabbed in front of the element, so that is where they are placed.
  const float depth = editorHandleDepth(e->translation.z);
  const auto onScreen = [&gd, depth](float x, float y) {
    const float world[3] = {x, y, depth};
    const GamePoint s = worldToScreenPoint(gd, world);
    return GamePoint{s.y, static_cast<float>(gd.touch_max_x()) - s.x};
  };
  const float mx = e->translation.x / 100.0f, my = e->translation.y / 100.0f;
  const float R = editorRingRadius(e->bs_radius, editorZoomFactor(gd.le_cam_type()));
  const GamePoint at = onScreen(mx, my);
  const GamePoint turning =
      onScreen((e->translation.x + e->bs_center.x) / 100.0f, (e->translation.y + e->bs_center.z) / 100.0f);
  const GamePoint ring = onScreen(mx + R, my);
  const GamePoint right = onScreen(mx + 1.0f, my), up = onScreen(mx, my + 1.0f);
  gameLog(
      "[INFO] Editor selection on the screen: at (%.1f, %.1f), turning about (%.1f, %.1f), ring's right (%.1f, %.1f), "
      "a metre (%.2f, %.2f) points",
      at.x, at.y, turning.x, turning.y, ring.x, ring.y, right.x - at.x, at.y - up.y);
}

float editorViewBottom(const GameData& gd, std::int32_t camType, float followedY) {
  const Row& row = kTypeRows[camType >= 0 && camType <= 3 ? camType : 0];
  const float distance = gd.iPad() ? kDistance : kSmallDistance;
  const float fov = camType == 0 ? kCloseFov : kFarFov;
  // In the plane of y (up) and z (toward the viewer): the eye and the point it looks at.
  const float targetY = followedY + row.target[1];
  const float eyeY = targetY + (row.eye[1] - row.target[1]) * distance;
  const float eyeZ = row.target[2] + (row.eye[2] - row.target[2]) * distance;
  const float pitch = std::atan2(targetY - eyeY, eyeZ - row.target[2]);
  const float lower = pitch - fov / 2.0f * std::numbers::pi_v<float> / 180.0f;
  return eyeY + eyeZ * std::tan(lower);
}

void changeEditorCameraType(GameData& gd, std::int32_t camType) {
  // The view's lower edge stays where it was: the ground seen at the bottom of the wide
  // view is still seen after zooming in, and zooming out opens the sky above it.
  GamePoint cam = gd.le_cam_pos();
  const float bottom = editorViewBottom(gd, gd.le_cam_type(), cam.y);
  const float moved = bottom - editorViewBottom(gd, camType, cam.y);
  gd.setLe_cam_type(camType);
  if (std::isfinite(moved)) cam.y += moved;
  gd.setLe_cam_pos(cam);
  keepEditorCameraAboveLowest(gd);
}

float cameraChangeFactor(float timer, float duration) {
  if (!(timer > 0.0f) || !(duration > 0.0f)) return 0.0f;
  const float pi = std::numbers::pi_v<float>;
  const float k = (std::sin(pi * timer / duration - pi / 2.0f) + 1.0f) / 2.0f;
  return std::clamp(k, 0.0f, 1.0f);
}

float cameraFieldOfView(const GameData& gd, float k) {
  if (gd.game_state() == kStateMainMenu) {
    const bool open = gd.character_menu_on();
    if (gd.character_menu_fading() != 0) return open ? kPanelFov + 25.0f * k : kMenuFov - 25.0f * k;
    return open ? kPanelFov : kMenuFov;
  }
  if (gd.isCrashed()) return kCloseFov;
  return cameraType(gd) == 0 ? kCloseFov : kFarFov;
}

CameraPose cameraOffsets(const GameData& gd, float k) {
  const std::int32_t state = gd.game_state();
  Row row;
  if (state == kStateMainMenu) {
    row = gd.character_menu_on() ? kPanelRow : kMenuRow;
    if (gd.character_menu_fading() == 0) {
      row.eyeStart = row.eye;
      row.targetStart = row.target;
    }
  } else if (gd.isCrashed()) {
    row = kCrashedRow;
  } else {
    row = kTypeRows[cameraType(gd)];
  }
  CameraPose pose{eased(row.eye, row.eyeStart, k), eased(row.target, row.targetStart, k)};

  if (!gd.camera_mode() && gd.iPad() && state != kStateMainMenu && state != kStateUserLevels) {
    const float shift = gd.isCrashed() ? kSideShift * k : kSideShift;
    pose.eye[0] += shift;
    pose.target[0] += shift;
  }
  if (state == kStateRiding || state == kStatePaused) {
    const float f = gd.ianimator() ? static_cast<float>(gd.ianimator()->getFrame()) : 0.0f;
    const float sway = std::sin(f / 50.0f);
    pose.target[0] += kSwayAmount * 1.213f * sway;
    pose.target[1] += kSwayAmount * 0.932f * sway;
  }
  const float distance = gd.iPad() ? kDistance : kSmallDistance;
  for (std::size_t i = 0; i < 3; ++i) pose.eye[i] = pose.target[i] + (pose.eye[i] - pose.target[i]) * distance;
  return pose;
}

GamePoint cameraFollowedPoint(const GameData& gd) {
  const GamePoint actual = gd.actual_cam_pos();
  switch (gd.game_state()) {
    case kStateMainMenu:
    case kStateUserLevels:
      return gd.le_cam_pos();
    case kStateEditor:
    case kStateEditorMenu:
      return easedToward(actual, gd.le_cam_pos());
    case kStateReplay: {
      replay_position_frame frame;
      if (!getReplayFrame(gd, gd.game_frame_count(), frame)) return actual;
      return gd.game_frame_count() == 0 ? frame.bike_body_pos : easedToward(actual, frame.bike_body_pos);
    }
    case kStateRiding:
    case kStatePaused: {
      GamePoint target = actual;
      if (gd.isCrashed() && gd.driverCreated() && gd.ragdollBody()) {
        const GamePoint body = physics::bodyPosition(gd.ragdollBody());
        target = {-body.y, body.x};
      } else if (const auto& player = gd.player()) {
        target = {-player->pos_y, player->pos_x - 0.1f * gd.push_cam_timer()};
      }
      return easedToward(actual, target);
    }
    default:
      return actual;
  }
}

void updateCamera(GameData& gd, GameTick& tick) {
  const float k = cameraChangeFactor(gd.le_cam_change_timer(), gd.le_cam_change_duration());

  const float fov = cameraFieldOfView(gd, k);
  gd.setLe_view_angle(fov);
  // Before the first resize the screen has no size: a square stands in for it.
  const float aspect = gd.screen_max_x() > 0 && gd.screen_max_y() > 0
                           ? static_cast<float>(gd.screen_max_x()) / static_cast<float>(gd.screen_max_y())
                           : 1.0f;
  xt::Mat4 projection;
  xt::Mat4::perspectiveScaled(projection, fov, aspect, kNearPlane, kFarPlane, 1.0f, 1.0f);
  store(gd.m_unrotated_plane_projection(), projection);
  CameraView drawn;
  {
    // The screen's own rotation is none on this platform.
    const float zAxis[3] = {0.0f, 0.0f, 1.0f};
    xt::Mat4 rotation;
    xt::Mat4::makeRotation(rotation, zAxis, 0.0f);
    xt::Mat4::multiply(drawn.projection, projection, rotation);
  }

  GamePoint p = cameraFollowedPoint(gd);
  if (!finite(p)) p = finite(gd.actual_cam_pos()) ? gd.actual_cam_pos() : GamePoint{};
  gd.setActual_cam_pos(p);

  if (!gd.camera_mode() && gd.le_selected_element() >= 0) {
    float world[3] = {0.0f, 0.0f, 0.0f};
    if (const auto e = getElement(gd, gd.le_selected_element())) {
      world[0] = e->translation.x * 0.01f;
      world[1] = e->translation.y * 0.01f;
    }
    const GamePoint screen = worldToScreenPoint(gd, world);
    GamePoint position{static_cast<float>(gd.touch_max_x()) - screen.x, screen.y};
    if (gd.iRetina()) position = {position.x * 2.0f, position.y * 2.0f};
    gd.setLe_selected_element_position(position);
  }

  const CameraPose pose = cameraOffsets(gd, k);
  const float eye[3] = {p.x + pose.eye[0], p.y + pose.eye[1], pose.eye[2]};
  const float target[3] = {p.x + pose.target[0], p.y + pose.target[1], pose.target[2]};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  xt::Mat4 look;
  xt::Mat4::lookAt(look, eye, target, up);
  store(gd.m_unrotated_view(), look);
  store(gd.m_view_unscaled(), look);
  xt::Mat4 view;
  xt::Mat4::multiply(view, look, scaling(kViewScale));
  store(gd.m_view(), view);
  // After the view is stored: what the log says lies on the screen is what this frame shows.
  logEditorCameraMoves(gd, p);

  const float light[3] = {eye[0] + kLightOffset, eye[1] + kLightOffset, eye[2]};
  xt::Mat4 lightLook;
  xt::Mat4::lookAt(lightLook, light, target, up);
  xt::Mat4::multiply(drawn.lightView, lightLook, scaling(kViewScale));
  for (std::size_t i = 0; i < 3; ++i) {
    drawn.lightPosition[i] = light[i];
    drawn.lightDirection[i] = light[i] - target[i];
  }
  tick.services.tickShell().setCameraView(drawn);
}
