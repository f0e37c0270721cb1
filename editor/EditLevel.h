#pragma once
// Opening a save slot in the level editor: the slot's level read into the element store, or
// a new level (a start gate and a finish, a fresh file number) written at once; then the
// editor's working state, the level's goals and checkpoints cleared and game state 9.
#include <cstdint>

class GameData;
struct WorldServices;

namespace editor {

// Where a new level's start gate and finish stand (level units), 15 m apart.
inline constexpr float kNewLevelStartX = 0.0f;
inline constexpr float kNewLevelFinishX = 1500.0f;
inline constexpr float kNewLevelGateY = 100.0f;

// Opens save slot `slotNumber` (counted from 1) in the editor. A used slot with a file
// number is read from its "level_save_N.dat"; any other number at most one past the used
// slots (0 and below included: the new-level card) makes a new level in the next free slot.
// Answers 0 when the editor is open, or the level reader's negative code (-1 unreadable,
// -2 newer format) for processLevelFileError, with the game state unchanged, actual_les
// set and the element store emptied.
// Also 0, with nothing changed, when there is nothing to open: a new level when every slot
// or file number is taken (an alert tells the player), or a slot number past the first free
// one (logged).
std::int32_t editLevel(GameData& gd, const WorldServices& world, std::int32_t slotNumber);

// The checkpoint list rebuilt from the elements: every gate (types 11 and 58) still in
// play, in element order, at its translation in metres. Gates past the table's 200 are
// left out with one log line.
void addCheckpointsOfElements(GameData& gd);

}  // namespace editor
