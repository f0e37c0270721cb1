#pragma once
// What the hot keys, the state cases and the fades ask of the menus, the level editor and
// level sharing, and the small race actions they share.
//
// The editor and sharing are not in the game yet. Their own operations (open a save slot,
// save it, upload it) go through the LevelEditorStore of the shell's services, whose null
// version logs what it leaves out; the counts the menus read are plain reads of GameData
// here, for the editor to take over when it comes.
#include <cstdint>

#include "game/update/GamePhases.h"

class GameData;
class SoundSink;
struct WorldServices;

// The editor store of the tick's services, or the null version when there is none (a test
// that drives a phase without the renderer).
LevelEditorStore& levelEditor(const GameTick& tick);

// The save slots of the editor: `seconds` more editing time for slot `slot`; the file id of
// a slot (the N of its level_save_N files), 0 for a slot that does not exist.
void addSaveSlotEditTime(GameData& gd, std::int32_t slot, float seconds);
std::int32_t getSaveSlotFileId(const GameData& gd, std::int32_t slot);
// Levels of online list `list` (0..4); 0 outside the lists.
std::int32_t getOnlineLevelsCount(const GameData& gd, std::int32_t list);
// Downloaded levels of a difficulty (4: the levels fetched by their level code).
std::int32_t getDownloadedLevelsCount(const GameData& gd, std::int32_t difficulty);

// The size in points of an interface sprite, from the resource singleton of the tick's
// services; false (and 0 x 0) when there is no such picture.
bool interfaceSpriteSize(const GameTick& tick, const char* name, float& width, float& height);

// After a restart the element shadow volumes are rebuilt, when stencil shadows are on.
void rebuildElementShadows(const WorldServices& world);

// The end of every race: takes the bike, the rider (ragdoll and golden figure) and the
// boundary out of the world, leaving the props; the engine winds down (the down sample with
// `engineDownSample`); the controls, the editor selection, the replay and the debug
// overlays are cleared.
void tearDownRider(GameData& gd, SoundSink& sound, bool engineDownSample);
// tearDownRider on the way to a menu: the particles go too and the camera goes back to the
// menu pod.
void tearDownRaceBodies(GameData& gd, SoundSink& sound, bool engineDownSample);
