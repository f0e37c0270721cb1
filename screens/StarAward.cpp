#include "screens/StarAward.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "game/world/WorldServices.h"
#include "screens/OverlayToolkit.h"
#include "screens/UiMetrics.h"

namespace {

float unitRange(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// The counter's star stands a quarter of a level card in from the corner.
float counterInset(const GameData& gd) {
  const float q = gd.polaroid_width() * 0.25f;
  return std::isfinite(q) ? q : 0.0f;
}

}  // namespace

std::int32_t starAwardSoundTick(std::int32_t award) { return 16 + 10 * award; }

bool starAwardOver(std::int32_t newStars, std::int32_t t) {
  // Counted in 64 bits: a timer near the end of its range must not wrap into a new award.
  return static_cast<std::int64_t>(t) >= 10 * static_cast<std::int64_t>(std::clamp(newStars, 0, 3)) + 15;
}

StarAwardLook starAwardLook(std::int32_t award, std::int32_t newStars, std::int32_t t) {
  StarAwardLook look;
  const std::int32_t count = std::clamp(newStars, 0, 3);
  if (award < 0 || award >= count || starAwardOver(count, t)) return look;
  look.animating = true;
  const std::int32_t base = 15 + 10 * award;
  if (t <= base) return look;  // still open, at full width
  const float ft = static_cast<float>(t);
  const float fb = static_cast<float>(base);
  // The first star swaps in the tick its width reaches 0; the later ones one tick after.
  const std::int32_t lastOpen = award == 0 ? base + 4 : base + 5;
  if (t <= lastOpen) {
    look.width = unitRange(1.0f - (ft - fb) / 5.0f);
    return look;
  }
  look.won = true;
  look.width = unitRange((ft - fb - 5.0f) / 5.0f);
  return look;
}

void drawStarAward(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models, const level_info& info,
                   float alpha, SoundSink& sound, StarAwardSoundLatch& latch) {
  if (!goalListShown(gd, info)) return;
  const std::int32_t row = gd.player_checkpoints();
  const std::int32_t t = gd.game_finished_timer();
  const bool firstFrame = latch.firstFrameAt(t);
  const NewStars fresh = newStarsOf(gd);
  const std::array<std::int32_t, 3> order = goalColumnOrder(info, row, &fresh);
  std::int32_t award = 0;
  for (std::int32_t p = 0; p < 3; ++p) {
    const std::int32_t goal = order[static_cast<std::size_t>(p)];
    bool won = info.goal_unlocked[row][goal];
    float width = 1.0f;
    if (fresh.contains(goal) && award < 3) {
      const StarAwardLook look = starAwardLook(award, fresh.count, t);
      if (look.animating) {
        won = look.won;
        width = look.width;
        if (firstFrame && t == starAwardSoundTick(award)) {
          sound.playSfx(kStarAwardSounds[award], gd.sfx_volume(), false);
        }
      }
      ++award;
    }
    drawGoalColumn(gd, canvas, models, info, p, goal, won, alpha, GoalListScreen::kLevelFinished, width);
  }
}

void drawStarCounter(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models, float alpha) {
  const UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight;
  const float q = counterInset(gd);
  const float a = unitRange(alpha);

  canvas.setMode(7);
  canvas.setColor(1.0f, 1.0f, 1.0f, 1.0f);
  if (const PodMeshList* star = models.model(kCounterStarModel)) {
    const float frame = static_cast<float>(gd.ianimator() ? gd.ianimator()->getFrame() : 0);
    const float swing = std::sin(frame / 10.0f) * 20.0f;
    const float z = gd.iRetina() && gd.iPad() ? 30.0f : 55.0f;
    // Applied to the star in this order: scale, tip back about x, swing about y, move.
    xt::Mat4 transform = overlayTranslation(W * 0.96f - q / 2.0f, H * 0.98f - q / 2.0f, z);
    transform.multiply(overlayRotation(0.0f, 1.0f, 0.0f, swing));
    transform.multiply(overlayRotation(1.0f, 0.0f, 0.0f, -20.0f));
    transform.multiply(overlayScale(m.uiScale * 0.4f));
    drawOverlayModel(models, *star, transform, a);
  }
  canvas.setMode(8);

  canvas.setTextColor(1.0f, 1.0f, 1.0f, a);
  drawStarBankCount(canvas, gd.stars_bank(), q);
}

UnlockFlight unlockFlightAt(const GameData& gd, const UiMetrics& m, std::int32_t u) {
  const float W = m.screenWidth, H = m.screenHeight;
  const float q = counterInset(gd);
  const float x0 = W * 0.96f - q / 2.0f, y0 = H * 0.98f - q / 2.0f;
  const float x1 = W * 0.75f, y1 = H * 0.15f;
  UnlockFlight f;
  // A timer before the start would put the star beyond the counter, off the screen's corner.
  const std::int32_t tick = std::max(u, 0);
  if (tick <= 10) {
    const float s = static_cast<float>(tick) / 10.0f;
    f.x = x0 + (x1 - x0) * s;
    f.y = y0 + (y1 - y0) * s;
    f.scale = m.uiScale * (0.4f + 0.015f * static_cast<float>(tick));
    f.opacity = 1.0f;
    return f;
  }
  f.x = x1;
  f.y = y1;
  // Past its fading the star is invisible; its growth stops there rather than run on with
  // the timer.
  const float grown = static_cast<float>(std::min(tick, 20) - 10);
  f.scale = m.uiScale * (0.55f + 0.1f * grown);
  f.opacity = std::max(0.0f, 1.0f - grown / 10.0f);
  return f;
}

void drawUnlockFlight(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models) {
  const UnlockFlight f = unlockFlightAt(gd, canvas.metrics(), gd.level_unlock_timer());
  if (!(f.opacity > 0.0f)) return;
  canvas.setMode(7);
  canvas.setColor(1.0f, 1.0f, 1.0f, 1.0f);
  if (const PodMeshList* star = models.model(kCounterStarModel)) {
    // Applied in this order: the shift along the star's own z, the scale, the tip, the move;
    // so the shift grows with the star and turns with it.
    xt::Mat4 transform = overlayTranslation(f.x, f.y, 0.0f);
    transform.multiply(overlayRotation(1.0f, 0.0f, 0.0f, -20.0f));
    transform.multiply(overlayScale(f.scale));
    transform.multiply(overlayTranslation(0.0f, 0.0f, 30.0f));
    drawOverlayModel(models, *star, transform, f.opacity);
  }
  canvas.setMode(8);
}
