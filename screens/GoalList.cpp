/*
 * Builds and draws a level's three-column goal list. goalListShown decides whether the list
 * appears, and player_checkpoints picks which of the record's three goal rows it shows.
 * goalColumnOrder assigns goals to columns, and drawGoalColumn draws each column's two label lines
 * from goalLabels and then its star through drawOverlayModel and goalStarTransform. Each column
 * sets the canvas's text colour, text scale and render mode itself, so the columns do not depend
 * on the order they are drawn in. The level-finished screen passes the new stars so that goals won
 * in this race are grouped together.
 */
#include "screens/GoalList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "game/state/GameData.h"
#include "render/RenderQueue.h"
#include "screens/OverlayCanvas.h"
#include "screens/OverlayToolkit.h"
#include "xt/gl/TextureAtlas.h"

namespace {

// NaN fails every comparison, so clamp would let it through; it is turned into 0 first.
float unitAlpha(float alpha) { return std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f); }

// A goal value as the whole count the labels show: truncated, 0 for what is not a number,
// held at the ends of the 32-bit range.
std::int32_t wholeCount(float value) {
  if (std::isnan(value)) return 0;
  // A double holds every 32-bit integer exactly, so clamping in double keeps the cast in range:
  // 3.9e9 becomes INT32_MAX and -2.7 becomes -2.
  const double t = std::trunc(static_cast<double>(value));
  return static_cast<std::int32_t>(std::clamp(t, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// A label line in its column, its top at y, at the canvas's scale.
void drawCentred(OverlayCanvas& canvas, float centre, float y, float column, const OverlayText& line) {
  if (line.length == 0) return;
  const float scale = canvas.textScale();
  drawTextInBox(canvas, line.text, centredLineBox(centre, y, column, scale), scale);
}

}  // namespace

void drawOverlayModel(OverlayModels& models, const PodMeshList& list, const xt::Mat4& model, float opacity,
                      bool lastFirst) {
  // The three lists describe the same nodes; a list built short never indexes past another.
  const std::size_t count = std::min({list.geometries.size(), list.names.size(), list.textureNames.size()});
  // With lastFirst, k = 0 maps to the last index, so a count of 3 visits 2, 1, 0.
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = lastFirst ? count - 1 - k : k;
    if (list.names[i].find("lee_") != std::string::npos) continue;
    models.drawMesh(list, static_cast<std::int32_t>(i), models.meshSprite(list.textureNames[i].c_str()), model,
                    opacity);
  }
}

GoalLabels goalLabels(const GameData& gd, std::int32_t type, float value) {
  GoalLabels labels;
  const char* upper = "";
  const char* lower = "";
  switch (type) {
    case 1: {
      upper = "BEAT TIME";
      // The time in whole milliseconds; intToTime copes with values that are no number.
      const std::string time = gd.intToTime(std::trunc(value));
      setOverlayText(labels.upper, upper);
      setOverlayText(labels.lower, time.c_str());
      return labels;
    }
    case 2:
      upper = "PICK UP";
      lower = "ALL COINS";
      break;
    case 3:
    case 4:
      // A value of 3.7 gives "3x".
      appendInt(labels.upper, wholeCount(value));
      appendOverlayText(labels.upper, "x");
      setOverlayText(labels.lower, type == 3 ? "BACKFLIP" : "FRONTFLIP");
      return labels;
    case 5:
      upper = "NO CRASH";
      lower = "TILL FINISH";
      break;
    case 6:
      upper = "REACH";
      lower = "FINISH";
      break;
    // The upper line stays empty, so only "WHEELIE" is drawn.
    case 7:
      lower = "WHEELIE";
      break;
    case 8:
      upper = "DESTROY ALL";
      lower = "PUMPKINS";
      break;
    default:
      break;
  }
  setOverlayText(labels.upper, upper);
  setOverlayText(labels.lower, lower);
  return labels;
}

bool goalListShown(const GameData& gd, const level_info& info) {
  const std::int32_t row = gd.player_checkpoints();
  // The row indexes the record's goal arrays, so a setting outside 0 to 2 hides the list rather
  // than reading past them.
  return gd.online_level() == 0 && !gd.le_can_edit() && info.luid >= 0 && row >= 0 && row <= 2;
}

bool NewStars::contains(std::int32_t goal) const {
  // The `i < 3` bound keeps the lookup inside `ids` even when count was set directly above 3.
  for (std::int32_t i = 0; i < count && i < 3; ++i) {
    if (ids[static_cast<std::size_t>(i)] == goal) return true;
  }
  return false;
}

NewStars newStarsOf(const GameData& gd) {
  NewStars s;
  s.count = std::clamp(gd.new_stars(), 0, 3);
  s.ids = {gd.new_star1_id(), gd.new_star2_id(), gd.new_star3_id()};
  return s;
}

std::array<std::int32_t, 3> goalColumnOrder(const level_info& info, std::int32_t checkpoints,
                                            const NewStars* newStars) {
  // Clamped again here, so a caller that breaks the precondition still indexes a valid row.
  const std::int32_t row = std::clamp(checkpoints, 0, 2);
  // Without new stars, won goals are group 0 and open goals group 1. With them, a goal won in this
  // race is group 1 whatever its won flag says. Example: goal 0 won earlier, goal 2 new and goal 1
  // open give groups 0, 2, 1, so {2,1,0} sorts to {0,2,1}.
  auto group = [&](std::int32_t goal) {
    const bool won = info.goal_unlocked[row][goal];
    if (!newStars) return won ? 0 : 1;
    if (newStars->contains(goal)) return 1;
    return won ? 0 : 2;
  };
  std::array<std::int32_t, 3> order{2, 1, 0};
  // Stable, so each group keeps the goals from index 2 down to 0.
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return group(a) < group(b); });
  return order;
}

float goalColumnCentre(const UiMetrics& m, std::int32_t column) {
  // The middle column is centred on the screen and the outer ones sit 0.26 H to either side. For
  // 1024 x 768 the centres are 312.32, 512 and 711.68.
  return m.screenWidth * 0.5f - 0.26f * m.screenHeight + static_cast<float>(column) * 0.26f * m.screenHeight;
}

float goalStarDepth(const GameData& gd, bool won, GoalListScreen screen) {
  // Checked before the single-flag cases, because a Retina iPad has both flags set.
  if (gd.iRetina() && gd.iPad()) {
    if (!won) return 60.0f;
    return screen == GoalListScreen::kPause ? -30.0f : -20.0f;
  }
  if (gd.iRetina()) return won ? 30.0f : 100.0f;
  if (gd.iPad()) return 20.0f;
  return 60.0f;
}

xt::Mat4 goalStarTransform(const UiMetrics& m, std::int32_t column, float depth, float starWidth) {
  const float p = static_cast<float>(column);
  // `side` is 0 for the middle column and 1 for the outer ones, giving scales of 1.3 and 1.2 times
  // uiScale.
  const float side = std::fabs(p - 1.0f);
  const float scale = m.uiScale * (1.3f - side * 0.1f);

  xt::Mat4 s = xt::Mat4::identity;
  // Only the x diagonal takes starWidth, so the award can squeeze the star horizontally without
  // changing its height or depth.
  s.m[0] = scale * starWidth;
  s.m[5] = scale;
  s.m[10] = scale;
  // Applied to the model in this order: scale, tip about x, turn about y, tilt about z, move.
  xt::Mat4 out = overlayTranslation(goalColumnCentre(m, column), (0.62f - side * 0.03f) * m.screenHeight, depth);
  // Column 0 tilts +5 degrees about z and turns -5 degrees about y, column 2 does the opposite,
  // and the middle column gets no tilt or turn.
  out.multiply(overlayRotation(0.0f, 0.0f, 1.0f, (1.0f - p) * 5.0f));
  out.multiply(overlayRotation(0.0f, 1.0f, 0.0f, (p - 1.0f) * 5.0f));
  out.multiply(overlayRotation(1.0f, 0.0f, 0.0f, -3.0f));
  out.multiply(s);
  return out;
}

void drawGoalColumn(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models, const level_info& info,
                    std::int32_t column, std::int32_t goal, bool won, float alpha, GoalListScreen screen,
                    float starWidth) {
  const std::int32_t row = gd.player_checkpoints();
  // Checked before indexing the record's [row][goal] arrays.
  if (goal < 0 || goal > 2 || row < 0 || row > 2) return;
  const float a = unitAlpha(alpha);
  const UiMetrics& m = canvas.metrics();
  const float centre = goalColumnCentre(m, column);

  const OverlayColour& colour = won ? kGoalWonColour : kGoalOpenColour;
  canvas.setTextColor(colour.r, colour.g, colour.b, a);
  canvas.setTextScale(m.baseFontSize);
  const GoalLabels labels = goalLabels(gd, info.goal_type[row][goal], info.goal_value[row][goal]);
  // The columns stand 0.26 of the height apart: a label wider than its column would run into
  // the next one, so both lines shrink together until the wider fits.
  const float allowed = kGoalColumnTextWidth * m.screenHeight;
  // Both scales are fitted from the base size, and the smaller applies to both lines so they stay
  // the same size.
  const float fit = std::min(fitTextScale(m.baseFontSize, canvas.textWidth(labels.upper.text), allowed),
                             fitTextScale(m.baseFontSize, canvas.textWidth(labels.lower.text), allowed));
  canvas.setTextScale(fit);
  drawCentred(canvas, centre, 0.42f * m.screenHeight, allowed, labels.upper);
  canvas.setTextScale(fit);
  drawCentred(canvas, centre, 0.37f * m.screenHeight, allowed, labels.lower);

  canvas.setMode(7);
  canvas.setColor(1.0f, 1.0f, 1.0f, 1.0f);
  // With no star model loaded, the column shows only its labels.
  if (const PodMeshList* star = models.model(won ? kGoalWonStarModel : kGoalOpenStarModel)) {
    drawOverlayModel(models, *star,
                     goalStarTransform(canvas.metrics(), column, goalStarDepth(gd, won, screen), starWidth), a);
  }
  canvas.setMode(8);
}

void drawGoalList(const GameData& gd, OverlayCanvas& canvas, const level_info& info, float alpha, GoalListScreen screen,
                  OverlayModels& models) {
  if (!goalListShown(gd, info)) return;
  const std::int32_t row = gd.player_checkpoints();
  const NewStars fresh = newStarsOf(gd);
  const std::array<std::int32_t, 3> order =
      goalColumnOrder(info, row, screen == GoalListScreen::kLevelFinished ? &fresh : nullptr);
  for (std::int32_t p = 0; p < 3; ++p) {
    const std::int32_t goal = order[static_cast<std::size_t>(p)];
    // The won state comes from the record, so every star reflects the stored progress.
    drawGoalColumn(gd, canvas, models, info, p, goal, info.goal_unlocked[row][goal], alpha, screen);
  }
}
