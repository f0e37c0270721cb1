#pragma once
// Riding a level from the level server by its id.
#include <cstdint>

class GameData;

// Fetches level `id` from the level server and rides it (or, with `edit`, opens it in the
// editor). Until sharing is in the game this only says what was asked.
void playOnlineLevel(GameData& gd, std::int32_t id, bool edit);
