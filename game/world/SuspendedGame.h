#pragma once
// The suspended race: a race (paused or just finished) or a visit to the editor's level
// menu, carried across a quit of the game. `saveGameState` writes it at quit as signed
// entries in the user defaults (GameData::prefs), one flat key per value;
// `loadGameState` reads it once at the next start and rebuilds the world from it. The
// start is also where the game decides what the player sees first when there is nothing
// to resume: a downloaded level waiting to be played, the first level on the very first
// run, or the main menu.
//
// The record is offered once: every start writes "saved" = 0, whatever it found.
#include <cstdint>
#include <functional>

#include "game/world/WorldServices.h"

class GameData;

// Written only in game_state 6 (a paused or finished race) and 10 (the editor's level
// menu); any other state writes nothing. False (and logged) when there was something to keep
// and it could not be written: the next start will not find it.
[[nodiscard]] bool saveGameState(GameData& gd, const WorldServices& world);

// Plays a downloaded level by its online id (for editing or not); the menus own it.
using PlayOnlineLevel = std::function<void(std::int32_t onlineId, bool edit)>;

// Restores the record when "saved" is set and no online level waits, else starts the
// online level, the first level of a first run, or the main menu. A record that cannot be
// restored (an unknown state, a level that does not load) ends in the main menu too.
// Without `playOnlineLevel` a waiting online level cannot start: the main menu shows.
void loadGameState(GameData& gd, const WorldServices& world, const PlayOnlineLevel& playOnlineLevel = {});

// The main menu as a start without a race shows it: game_state 3, the menu's camera and
// music, and (with `loadScene`) its scene.
void showMainMenuAtStart(GameData& gd, WorldResources& resources, bool loadScene = true);
