#include "screens/AchievementsPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/state/GameData.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/PanelFrame.h"
#include "xt/gl/TextureAtlas.h"

namespace {

constexpr const char* kDefaultPicture = "Achievement-GameCompleted.png";

// Our font's capitals stand about 0.7 of its scale tall: at the base size a title would touch
// the line 0.045 H below it, and lines at 0.8 x the base size the line 0.035 H below them
// (or the board's rows 0.04 H apart).
constexpr float kTitleFactor = 0.9f;
constexpr float kLineFactor = 0.7f;

const AchievementText kAchievementTexts[5] = {
    {"all_stars", "Achievement-GameCompleted.png", "Get All Stars",
     "Help Tolvar to complete his glorious star collection!", "Get All Stars for any checkpoint setting in the game!",
     "LOCKED", "Helped Tolvar to complete his star collection!", "It's... Marvelous!"},
    {"build_a_level", "Achievement-SharingIsCaring.png", "Secret No. 1", "Hint: sharing is caring!", "", "LOCKED",
     "Successfully created a level", "and shared it with your friends!"},
    {"collect_5000_coins", "Achievement-TavernDoor.png", "Tavern Door",
     "Collect 5000 coins to pay for the broken tavern door.", "", nullptr,
     "Collected 5000 coins and paid for the repair", "of Grogholm's door."},
    {"all_easy_stars", "Achievement-EasyStars.png", "Get All Stars On Easy Levels",
     "You can do it! Don't give up! Get All Stars on", "Easy Levels with Extra Checkpoints on!", "LOCKED",
     "Well done, you're awesome!", ""},
    {"zadodiz_restart", "Achievement-Vedaredoz.png", "Vedaredoz", "This could not get any easier,",
     "so we won't say anything more!", "LOCKED", "Zadodiz would be proud of you!", ""}};

// The board's column headings: the boards hold each player's overall score, counted in
// points.
constexpr const char* kBoardPlayerHeading = "PLAYER";
constexpr const char* kBoardScoreHeading = "SCORE (POINTS)";
// What an empty board shows: a line and what puts a score on it, with their tops (x H) and
// scales (x the base size).
struct LeaderboardNote {
  const char* text;
  float top, scale;
};
constexpr LeaderboardNote kEmptyBoardNote[2] = {{"NO SCORES YET", 0.6f, 1.0f},
                                                {"FINISH LEVELS TO SCORE POINTS", 0.54f, kLineFactor}};

void setDark(OverlayCanvas& canvas) {
  const OverlayColour d = panelTextColour(canvas.metrics());
  canvas.setTextColor(d.r, d.g, d.b, d.a);
}

// Draws a text left-aligned at x, shrunk (or cut) to end before `right`.
void drawFitted(OverlayCanvas& canvas, const std::string& text, float scale, float x, float y, float right,
                float minFactor) {
  UiMetrics& m = canvas.metrics();
  const std::string shown = fitPanelText(canvas, text, scale, right - x, minFactor);
  setOverlayText(m.scratchText, shown.c_str());
  // The line's room: from x to `right`, a line of the full scale high.
  const OverlayRect room = lineBox(x, y, right - x, scale);
  canvas.textBox(room.x, room.y, room.w, room.h);
  canvas.drawText(x, y, m.scratchText.c_str());
}

void drawAchievementsPage(GameData& gd, OverlayCanvas& canvas, float py) {
  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, S = m.uiScale, B = m.baseFontSize;
  drawPanelTitle(canvas, "ACHIEVEMENTS", 0.92f * H - py);
  const float xt_ = 0.5f * W - 1.25f * H / 4.3f;
  const float xp = 0.5f * W - 1.25f * H / 2.8f;
  // Lines end inside the panel's right edge, short of its rim.
  const float right = 0.5f * W + 0.6f * H;
  const xt::Sprite* sizing = canvas.sprite(kDefaultPicture);
  const float pw = static_cast<float>(sizing->width) * S * 0.4f;
  const float ph = static_cast<float>(sizing->height) * S * 0.4f;
  const OverlayColour dark = panelTextColour(canvas.metrics());

  float y = 0.8f * H;
  // Only the records the table holds (its size is bounded by its capacity, the count is not).
  const std::int32_t count = gd.achievements_size();
  for (std::int32_t i = 0; i < count; ++i) {
    const achievement a = gd.getAchievement(i);
    const AchievementText* t = achievementText(a.identifier);
    const bool unlocked = a.unlocked;
    const char* title = t ? t->title : "";
    const char* line1 = t ? (unlocked ? t->achievedLine1 : t->lockedLine1) : "";
    const char* line2 = t ? (unlocked ? t->achievedLine2 : t->lockedLine2) : "";
    std::string status;
    if (t && !unlocked) status = t->lockedStatus ? t->lockedStatus : achievementProgressText(a.percent);

    setDark(canvas);
    drawFitted(canvas, title, kTitleFactor * B, xt_, y - py, right, 0.6f);
    drawQuad(canvas, xp - 0.5f * pw, y - py, pw, ph, canvas.sprite(t ? t->picture : kDefaultPicture),
             {1.0f, 1.0f, 1.0f, unlocked ? 1.0f : 0.2f}, 101.0f, xt::Mat4::identity);
    y -= 0.045f * H;
    setDark(canvas);
    drawFitted(canvas, line1, kLineFactor * B, xt_, y - py, right, 0.6f);

    // The status keeps its size when the line beside it had to shrink.
    canvas.setFont(1);
    canvas.setTextScale(kLineFactor * B);
    canvas.setTextColor(1.0f, 1.0f, 1.0f, static_cast<float>(m.textAlpha) / 255.0f);
    setOverlayText(m.scratchText, status.c_str());
    // Under the picture, no wider than the column left of the titles.
    const OverlayRect statusRoom = centredLineBox(xp, y - py, 1.8f * (xt_ - xp), kLineFactor * B);
    canvas.setTextScale(fitTextScale(kLineFactor * B, canvas.textWidth(m.scratchText.c_str()), statusRoom.w));
    canvas.textBox(statusRoom.x, statusRoom.y, statusRoom.w, statusRoom.h);
    canvas.drawText(xp - 0.5f * canvas.textWidth(m.scratchText.c_str()), y - py, m.scratchText.c_str());
    canvas.setFont(0);

    y -= 0.035f * H;
    canvas.setTextColor(dark.r, dark.g, dark.b, dark.a);
    drawFitted(canvas, line2, kLineFactor * B, xt_, y - py, right, 0.6f);
    y -= 0.07f * H;
  }
}

void drawLeaderboardPage(GameData& gd, OverlayCanvas& canvas, float py) {
  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, B = m.baseFontSize;
  drawPanelTitle(canvas, "LEADERBOARDS", 0.92f * H - py);
  const std::int32_t board = gd.leaderboard_checkpoints();
  const float alpha = static_cast<float>(m.textAlpha) / 255.0f;
  const ModeBarPicture tabs = modeBarPicture(board, boardModeBar(m, canvas));
  if (tabs.picture) {
    const OverlayRect& r = tabs.drawn;
    drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(tabs.picture), {1.0f, 1.0f, 1.0f, alpha}, 101.0f);
  }
  const std::int32_t count = gd.getLeaderboardCount(board);
  canvas.setFont(0);
  const float leftX = 0.5f * W - 1.25f * H / 2.5f;
  const float rightX = 0.5f * W + 0.25f * 1.25f * H;
  const float gap = 0.02f * H;
  const float panelRight = 0.5f * W + 0.6f * H;
  if (count <= 0) {
    // An empty board says so, rather than leave the panel blank as if it were still loading.
    canvas.setTextColor(0.0f, 0.0f, 0.0f, alpha);
    for (const LeaderboardNote& note : kEmptyBoardNote) {
      const float y = note.top * H - py;
      const std::string shown = fitPanelText(canvas, note.text, note.scale * B, panelRight - leftX, 0.6f);
      setOverlayText(m.scratchText, shown.c_str());
      const float w = canvas.textWidth(m.scratchText.c_str());
      canvas.textBox(leftX, y, panelRight - leftX, note.scale * B);
      canvas.drawText(0.5f * (leftX + panelRight) - 0.5f * w, y, m.scratchText.c_str());
    }
    return;
  }
  // The heading takes the first row: what the columns hold and in what unit.
  const LeaderboardRowLayout rows = leaderboardRowLayout(count + 1, H, B);
  const float headingY = 0.72f * H - rows.pitch - py;
  canvas.setTextColor(0.35f, 0.35f, 0.35f, alpha);
  drawFitted(canvas, kBoardPlayerHeading, rows.scale, leftX, headingY, rightX - gap, 0.6f);
  drawFitted(canvas, kBoardScoreHeading, rows.scale, rightX, headingY, panelRight, 0.6f);
  for (std::int32_t e = 0; e < count; ++e) {
    const leaderboard_item item = gd.getLeaderboardEntry(board, e);
    const float y = 0.72f * H - static_cast<float>(e + 2) * rows.pitch - py;
    canvas.setTextColor(0.0f, 0.0f, 0.0f, alpha);
    OverlayText rank;
    appendInt(rank, item.rank);
    appendOverlayText(rank, ". ");
    // A player's name is theirs to choose: a long one is shrunk, then cut, before the score.
    drawFitted(canvas, std::string(rank.c_str()) + item.name, rows.scale, leftX, y, rightX - gap, 0.6f);
    drawFitted(canvas, item.score, rows.scale, rightX, y, panelRight, 0.6f);
  }
}

}  // namespace

const AchievementText* achievementText(const std::string& identifier) {
  for (const AchievementText& t : kAchievementTexts) {
    if (identifier == std::string("achievement.mac.") + t.suffix) return &t;
    if (identifier == std::string("achievement.") + t.suffix) return &t;
  }
  return nullptr;
}

std::string achievementProgressText(float percent) {
  const float p = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(p));
  return text;
}

LeaderboardRowLayout leaderboardRowLayout(std::int32_t count, float screenHeight, float baseFontSize) {
  LeaderboardRowLayout l{0.04f * screenHeight, kLineFactor * baseFontSize};
  // A row hangs down from its y by about its text scale; the last one stays above the panel's
  // bottom rim (at 0.025 H) with a margin: 0.72 H - k (n pitch + scale) >= 0.04 H.
  const float room = (0.72f - 0.04f) * screenHeight;
  const float needed = static_cast<float>(count) * l.pitch + l.scale;
  if (count > 0 && needed > room) {
    const float k = room / needed;
    l.pitch *= k;
    l.scale *= k;
  }
  return l;
}

void drawAchievementsPanel(GameData& gd, OverlayCanvas& canvas) {
  float py = gd.settings_pos_y();
  if (!std::isfinite(py)) py = 0.0f;
  drawPanelDimming(canvas);
  // The screen below may have left the outlined font on; the pages' texts are plain.
  canvas.setFont(0);
  drawPanelBox(gd, canvas);
  drawPanelBackButton(gd, canvas, 101.0f);
  if (gd.achievements_on())
    drawAchievementsPage(gd, canvas, py);
  else if (gd.gc_leaderboards_on())
    drawLeaderboardPage(gd, canvas, py);
}
