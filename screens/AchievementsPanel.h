#pragma once
// The achievements and leaderboards panels, in the settings panel's frame without its
// version line: the five achievements with their pictures, texts and state while
// `achievements_on`, else (with `gc_leaderboards_on`) the rank, name and score rows of the
// board `leaderboard_checkpoints`. It only draws, from what the game service left in
// GameData; with nobody signed in the board is empty and shows its title and icon alone.
#include <cstdint>
#include <string>

#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

class GameData;

void drawAchievementsPanel(GameData& gd, OverlayCanvas& canvas);

// The display texts of one achievement.
struct AchievementText {
  const char* suffix;
  const char* picture;
  const char* title;
  const char* lockedLine1;
  const char* lockedLine2;
  const char* lockedStatus;  // null: the progress in per cent
  const char* achievedLine1;
  const char* achievedLine2;
};

// The entry of an identifier, "achievement.mac.<suffix>" or "achievement.<suffix>"; null
// for any other identifier.
const AchievementText* achievementText(const std::string& identifier);

// The coins entry's progress, "12.50%": a per cent held to 0..100 (0 for a value that is
// not a number).
std::string achievementProgressText(float percent);

// The rows' pitch and text scale for `count` entries: 0.04 H and 0.7 x the base font while
// they fit above the panel's bottom edge, both shrunk alike for more.
struct LeaderboardRowLayout {
  float pitch = 0.0f;
  float scale = 0.0f;
};
LeaderboardRowLayout leaderboardRowLayout(std::int32_t count, float screenHeight, float baseFontSize);
