#pragma once
// The race statistics line: one line of text centred across the screen at 0.29 of its
// height, just above the button row of the pause and level-finished screens. The
// statistics take turns in it, each for 50 frames of the interface clock with a short fade
// in and out: the time, the best time, the tries, the back flips, the front flips, then the
// coins and the pumpkins when the level has any. After the finish only the finish time and
// the best time alternate.
//
// The line keeps nothing between frames: what shows follows from the clocks and the race
// counts alone, so the rotation runs on wherever the interface clock stands.
//
// Render thread only.
#include <cstdint>

#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

class GameData;

// The statistics in the order they take turns. The sixth line is the coins when the level
// has coins, else the pumpkins.
enum class RaceStat : std::int32_t { kTime, kBestTime, kTries, kBackflips, kFrontflips, kCoins, kPumpkins };

// Interface frames each statistic stays up.
inline constexpr std::int32_t kRaceStatFrames = 50;

// The statistic shown at interface frame `frame`. Any frame gives one of the lines the
// level has, a negative one (a clock that wrapped) included.
RaceStat raceStatAt(const GameData& gd, std::int32_t frame);

// The line's own fade at interface frame `frame`: 0 on the first frame of a slot, rising by
// 0.2 a frame to 1 at its fifth, 1 up to its 45th, then falling by 0.2 a frame.
float raceStatFade(std::int32_t frame);

// The text of a statistic ("TRIES: 3", "BEST TIME: 01:05.432", ...) into `out`, which is
// cleared first. Counts are the committed count plus the queued one, held at the largest
// 32-bit value rather than wrapping.
void composeRaceStat(const GameData& gd, RaceStat stat, OverlayText& out);

// Draws the current line in the outlined font, white, with alpha = its fade x `opacity`
// (the pause screen passes 1, the level-finished screen its own fade-in), composed in
// the metrics' `scratchText`, which it overwrites. Leaves font 0 selected. An opacity that
// is not a number counts as 0 and one outside 0 to 1 is brought into it.
void drawRaceStats(const GameData& gd, OverlayCanvas& canvas, float opacity);
