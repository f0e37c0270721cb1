#include "game/update/HudCorners.h"

#include <algorithm>

#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"

namespace {

// The press areas reach a tenth beyond the picture's size, from the screen's corner: a
// hurried tap at the very corner still lands.
constexpr float kPressReach = 1.1f;
// The pictures stand in from the corner by these shares of the screen.
constexpr float kSideInset = 0.01f;
constexpr float kTopInset = 0.005f;

// The press area: the reach from the corner and, wherever the picture stands beyond it,
// the picture too: a button never ignores a press on what is drawn of it.
HudRect pressArea(const HudRect& drawn, const HudRect& reach) {
  if (!(drawn.w > 0.0f && drawn.h > 0.0f)) return reach;
  if (!(reach.w > 0.0f && reach.h > 0.0f)) return drawn;
  const float left = std::min(drawn.x, reach.x), right = std::max(drawn.x + drawn.w, reach.x + reach.w);
  const float top = std::max(drawn.y, reach.y), bottom = std::min(drawn.y - drawn.h, reach.y - reach.h);
  return {left, top, right - left, top - bottom};
}

}  // namespace

HudCorners hudCorners(float W, float H, float s, const HudCornerPictures& p) {
  HudCorners out;
  const float top = (1.0f - kTopInset) * H;
  out.retry.picture = kHudRetryPicture;
  out.retry.drawn = {kSideInset * W, top, s * p.retryW, s * p.retryH};
  out.retry.area = pressArea(out.retry.drawn, {0.0f, H, kPressReach * s * p.retryW, kPressReach * s * p.retryH});

  const float pw = s * p.pauseW, ph = s * p.pauseH;
  out.pause.picture = kHudPausePicture;
  out.pause.drawn = {(1.0f - kSideInset) * W - pw, top, pw, ph};
  out.pause.area = pressArea(out.pause.drawn, {W - pw, H, kPressReach * pw, kPressReach * ph});

  const float rw = s * p.resumeW, rh = s * p.resumeH;
  out.resume.picture = kHudResumePicture;
  out.resume.drawn = {(1.0f - kSideInset) * W - rw, top, rw, rh};
  out.resume.area = pressArea(out.resume.drawn, {W - pw, H, pw, ph});
  return out;
}

HudCorners hudCorners(const GameTick& tick) {
  HudCornerPictures p;
  interfaceSpriteSize(tick, kHudRetryPicture, p.retryW, p.retryH);
  interfaceSpriteSize(tick, kHudPausePicture, p.pauseW, p.pauseH);
  interfaceSpriteSize(tick, kHudResumePicture, p.resumeW, p.resumeH);
  return hudCorners(tick.screenMaxX, tick.screenMaxY, tick.uiScale, p);
}
