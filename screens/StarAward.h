#pragma once
// The moving parts of the level-finished screen: the award of the goals won in this race
// (each such star stands empty, then with its sound narrows to nothing, turns into the won
// star and widens again, its text turning from red to green), the star counter in the upper
// right corner with the number of stars in the bank, and the star that flies from the
// counter down to the next-level button when a level is bought from this screen.
//
// Everything follows two timers (`game_finished_timer` for the award, `level_unlock_timer`
// for the flight): a frame drawn at a given timer value always looks the same. The one
// thing remembered between frames is which tick last started a sound, so a screen drawn
// twice within a tick starts an award's sound once, not twice.
//
// Render thread only.
#include <cstdint>

#include "game/state/GameRecords.h"
#include "screens/GoalList.h"
#include "screens/OverlayCanvas.h"

class GameData;
class SoundSink;

// The three award sounds, for the first, second and third star won in a race.
inline constexpr std::int32_t kStarAwardSounds[3] = {59, 60, 61};
inline constexpr const char* kCounterStarModel = "star.pod";

// How a column looks at award tick `t`.
struct StarAwardLook {
  bool animating = false;  // false: the column's final state, as the record has it
  bool won = false;        // the star model and the text colour
  float width = 1.0f;      // the factor on the star's own x axis, 0 to 1
};

// The award's tick at which award `award` (0 for the leftmost goal won in this race) plays
// its sound: 16, 26, 36.
std::int32_t starAwardSoundTick(std::int32_t award);
// Whether the whole award of `newStars` stars is over at tick `t` (from 10 x newStars + 15).
bool starAwardOver(std::int32_t newStars, std::int32_t t);
// The look of award `award` of `newStars` at tick `t`. Past the award, or for an award that
// does not exist, the column is in its final state.
StarAwardLook starAwardLook(std::int32_t award, std::int32_t newStars, std::int32_t t);

// Which award tick last started its sound (game/state/GameRecords.h); the game's own is
// GameData's `star_award_sound`.
using StarAwardSoundLatch = award_sound_latch;

// The goal columns of the level-finished screen with the award, at opacity `alpha` (the
// screen's fade-in). Starts the sound of an award in the first frame drawn at its tick,
// through `sound` at the player's effect volume. Nothing when the goal list is not shown.
void drawStarAward(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models, const level_info& info,
                   float alpha, SoundSink& sound, StarAwardSoundLatch& latch);

// The star counter: the swinging star in the upper right corner and the bank's number left
// of it, at opacity `alpha`.
void drawStarCounter(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models, float alpha);

// Where the flying star is at unlock tick `u`: its centre, its uniform scale and opacity
// (the flight does not follow the screen's fade-in). A tick before the start counts as the
// start.
struct UnlockFlight {
  float x = 0.0f, y = 0.0f;
  float scale = 0.0f;
  float opacity = 0.0f;
};
UnlockFlight unlockFlightAt(const GameData& gd, const UiMetrics& m, std::int32_t u);
// The star of the unlock flight; nothing once it has faded out.
void drawUnlockFlight(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models);
