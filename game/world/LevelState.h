#pragma once
// The snapshot a restart, a test ride and the suspended-race save return to: a deep copy
// of the element store in GameData's `elements_saved` table.
#include "game/state/GameData.h"

// Replaces the snapshot with copies of every stored element (uids kept, no bodies).
void saveLevelState(GameData& gd);
// Empties the store (clearElements) and fills it with copies of the snapshot, counting
// each in its palette entry. The snapshot stays, so a test ride can be restarted from it
// any number of times. Restored elements have no body until their fixtures are built.
void restoreLevelState(GameData& gd);
