/*
 * Converts pointer positions between the window, touch and pointer forms by swapping axes and
 * reflecting them against touch_max_x and touch_max_y. It finds the world point under a touch by
 * casting a ray from the camera through the near plane onto a plane of constant z. The world
 * conversions read the unrotated view and projection matrices from GameData and give up when any
 * is missing. Button tests turn the first mouse click into pointer form for the flip-aware
 * rectangle test.
 */
#include "game/update/ScreenCoordinates.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "game/state/GameData.h"
#include "game/state/PointerHitTest.h"
#include "xt/Geometry.h"

namespace {

// The viewport of projecting and unprojecting: the screen as the touch space sees it.
void touchViewport(const GameData& gd, int viewport[4]) {
  // Width touch_max_y by height touch_max_x: touch x runs along the screen's height, so the two
  // maxima swap here.
  viewport[0] = 0;
  viewport[1] = 0;
  viewport[2] = gd.touch_max_y();
  viewport[3] = gd.touch_max_x();
}

}  // namespace

GamePoint windowToTouch(const GameData& gd, GamePoint window) {
  // With touch_max_x 768 and touch_max_y 1024, window (100, 200) becomes touch (568, 924), and
  // touchToWindow turns it back.
  return {static_cast<float>(gd.touch_max_x()) - window.y, static_cast<float>(gd.touch_max_y()) - window.x};
}

GamePoint touchToWindow(const GameData& gd, GamePoint touch) {
  return {static_cast<float>(gd.touch_max_y()) - touch.y, static_cast<float>(gd.touch_max_x()) - touch.x};
}

GamePoint windowToPointer(const GameData& gd, GamePoint window) {
  // The same window (100, 200) gives pointer (568, 100), as touchToPointer does from touch (568,
  // 924).
  return {static_cast<float>(gd.touch_max_x()) - window.y, window.x};
}

GamePoint touchToPointer(const GameData& gd, GamePoint touch) {
  return {touch.x, static_cast<float>(gd.touch_max_y()) - touch.y};
}

std::int32_t touchCoordinate(float value) {
  // NaN is caught first because std::clamp compares with < and would return it unchanged.
  if (std::isnan(value)) return 0;
  // Converting a float beyond the int range is undefined; the largest float below 2^31
  // and its negative keep clear of INT_MIN, the "no touch" mark.
  constexpr float kLimit = 2147483520.0f;
  // The cast cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
  return static_cast<std::int32_t>(std::clamp(value, -kLimit, kLimit));
}

TouchPoint windowToTouchPoint(const GameData& gd, GamePoint window) {
  const GamePoint touch = windowToTouch(gd, window);
  return {touchCoordinate(touch.x), touchCoordinate(touch.y)};
}

GamePoint screenToWorldPoint(const GameData& gd, GamePoint touch) {
  return tryScreenToWorldPoint(gd, touch).value_or(GamePoint{});
}

std::optional<GamePoint> tryScreenToWorldPoint(const GameData& gd, GamePoint touch, float depth) {
  const float* projection = gd.m_unrotated_plane_projection();
  const float* view = gd.m_unrotated_view();
  const float* viewUnscaled = gd.m_view_unscaled();
  if (!projection || !view || !viewUnscaled) return std::nullopt;

  int viewport[4];
  touchViewport(gd, viewport);
  // The touch's window point on the near plane, in the frame the unrotated matrices were
  // made for.
  float near[3];
  // The touch goes in as window x = touch.y and window y = touch_max_x - touch.x; window depth 0
  // is the near plane.
  if (!unproject(touch.y, static_cast<float>(gd.touch_max_x()) - touch.x, 0.0f, Matrix4(view), Matrix4(projection),
                 viewport, &near[0], &near[1], &near[2]))
    return std::nullopt;

  Matrix4 camera(viewUnscaled);
  if (!camera.inverseGeneral()) return std::nullopt;
  // The inverse of the unscaled view holds the camera's position in entries 12 to 14, which
  // becomes the ray's origin.
  const Vector3<float> origin(camera.m[12], camera.m[13], camera.m[14]);
  Vector3<float> direction = Vector3<float>(near[0], near[1], near[2]) - origin;
  normalize(direction);

  Plane ground{};
  const float up[3] = {0.0f, 0.0f, 1.0f};
  ground.makeFromNormalDistance(up, depth);
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  float t = 0.0f;
  if (!rayPlaneIntersection(o, d, ground, &t) || t < 0.0f) t = 100.0f;
  const GamePoint world{origin.x + t * direction.x, origin.y + t * direction.y};
  if (!std::isfinite(world.x) || !std::isfinite(world.y)) return std::nullopt;
  return world;
}

GamePoint worldToScreenPoint(const GameData& gd, const float world[3]) {
  const float* projection = gd.m_unrotated_plane_projection();
  const float* view = gd.m_unrotated_view();
  if (!projection || !view || !world) return {};
  int viewport[4];
  touchViewport(gd, viewport);
  float wx = 0.0f, wy = 0.0f, depth = 0.0f;
  if (!projectPoint(world[0], world[1], world[2], Matrix4(view), Matrix4(projection), viewport, &wx, &wy, &depth))
    return {};
  return {wy, wx};
}

bool segmentIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float* t) {
  const float dx12 = x2 - x1, dy12 = y2 - y1, dx34 = x4 - x3, dy34 = y4 - y3;
  // den is the cross product of the two directions; na / den and nb / den are the parameters along
  // the first and second segment.
  const float den = dx12 * dy34 - dy12 * dx34;
  const float na = dx34 * (y1 - y3) - dy34 * (x1 - x3);
  const float nb = dx12 * (y1 - y3) - dy12 * (x1 - x3);
  if (std::fabs(den) < 1e-6f) {
    // The == tests make a NaN numerator count as apart.
    if (!(na == 0.0f) || !(nb == 0.0f)) return false;  // parallel, apart (or not a number)
    if ((dx12 == 0.0f && dy12 == 0.0f) || (dx34 == 0.0f && dy34 == 0.0f)) {
      *t = 0.0f;
      return false;
    }
    // Collinear: where the first segment's ends lie along the second.
    float s0, s1;
    if (dx34 == 0.0f) {
      s1 = (y2 - y3) / dy34;
      s0 = (y1 - y3) / dy34;
    } else {
      s1 = (x2 - x3) / dx34;
      s0 = (x1 - x3) / dx34;
    }
    // Here t is measured along the second segment: (0,0)-(2,0) against (1,0)-(3,0) gives s0 = -0.5
    // and s1 = 0.5, an overlap, so t = 0.
    if (std::min(s0, s1) > 1.0f || std::max(s0, s1) < 0.0f) return false;
    *t = std::max(0.0f, std::min(s0, s1));
    return true;
  }
  const float ua = na / den;
  const float ub = nb / den;
  // Example: (0,0)-(2,2) against (0,2)-(2,0) gives den -8 and na = nb = -4, so ua = ub = 0.5 and t
  // = 0.5.
  if (ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f) {
    *t = ua;
    return true;
  }
  return false;
}

bool isPointInButton(const GameData& gd, GamePoint p, float x, float y, float w, float h) {
  return hitTestRectWithFlip(gd, p.x, p.y, x, y, w, h);
}

bool isRectTouched2(const GameData& gd, float x, float y, float w, float h) {
  // Only mouse_clicks[0] is tested; any further clicks are ignored.
  if (gd.mouse_click_count() < 1) return false;
  // The mouse in the pointer form every other button test uses (from the top, from the left).
  return isPointInButton(gd, windowToPointer(gd, gd.mouse_clicks[0]), x, y, w, h);
}
