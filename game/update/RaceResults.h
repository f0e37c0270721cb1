#pragma once
// What the race settles as it goes: the finish line and what a finish is worth, the
// checkpoint gates and the counters they commit, flips counted at landing. The phases
// themselves are declared with the others (GamePhases.h, RidingPhases.h); these are the
// pieces they share and the few values that outlive a race.
#include <cstdint>

class GameData;
class SoundSink;

// A race time in whole milliseconds for the race clock `frame` (ticks of 1/30 s) and the
// bike's speed in m/s: a fast bike crossed the line during the tick, so up to one tick
// (at 20 m/s or more) is taken off, a slower one a proportional part. Never below 0.
float raceTimeMs(std::int32_t frame, float speed);

// The rider's lines are remembered across races in GameData::riderVoices.

// A draw of 0 .. range-1 other than `last` (range at least 2).
std::int32_t pickOtherThan(GameData& gd, std::int32_t range, std::int32_t last);
// Plays rider voice `voice` of the player's character at three times the effect volume and
// records it in the replay's sound track at the current race tick.
void sayRiderLine(GameData& gd, SoundSink& sound, std::int32_t voice);

// A checkpoint mode that indexes the level records' rows (0 to 2).
bool isCheckpointMode(std::int32_t mode);
