#pragma once
// Loading a level into the world: the previous level goes, the boundary body is built, the
// level file is read (built-in levels checked against their compiled-in hashes), theme,
// gravity and resources are chosen, the props get their bodies, the bike stands at the
// start, every race counter is reset, the level's ghost is read and the race waits for its
// countdown (game state 5).
#include <cstdint>
#include <string>

#include "game/world/Motorbike.h"  // createEdgeBody: the boundary a level is loaded into
#include "game/world/WorldServices.h"

class GameData;

// The level loader's answers besides those of the level file reader (-1 unreadable,
// -2 newer format).
inline constexpr std::int32_t kLevelLoaded = 0;
inline constexpr std::int32_t kLevelBuiltInAltered = -5;

// Loads the level at `path`. With `init_pos` the player starts at the level start (a new
// player; without one the existing player's position is kept, and one is made at the start
// when there is none). With `add_dynamic_elements` the moving props get bodies too.
// Answers 0 when the race is ready, else the code to hand to processLevelFileError; on a
// failure the world holds only the boundary body and game_state is unchanged.
std::int32_t loadLevel(GameData& gd, const WorldServices& world, const std::string& path, bool init_pos,
                       bool add_dynamic_elements);

// Loads the theme of the level in `gd` for its rider. A theme the resources refuse (a level
// file may name any number) gives way to the first, which the level then keeps: what is
// drawn and played, the level menu and the next save of the level agree.
void loadLevelTheme(GameData& gd, WorldResources& resources);

// The levels that show the riding tutorial and load its atlas: 1, 2, 3 and 29.
bool isTutorialLevel(std::int32_t luid);
