#pragma once
// The leaderboards of the game service beyond what GameData declares: their identifiers,
// and the posting of already computed overall scores.
#include <cstdint>

class GameData;

// The leaderboard of a checkpoint mode; mode 0's for any mode but 1 and 2.
const char* leaderboardIdentifier(std::int32_t mode);

// Scores above this are no score a ride can earn: a store holding one is not posted.
inline constexpr std::int32_t kMaxPostedScore = 800000000;

// The second half of GameData::postOverallScore, given the overall scores of modes 0, 1
// and 2: nothing when any is above kMaxPostedScore or all three are equal; otherwise logs
// the last confirmed score of each mode and, when signed in, sends the new one.
void postOverallScores(GameData& data, const std::int32_t (&scores)[3]);
