#pragma once
// The test ride: the level being edited saved and ridden from its start gate, the editor's
// elements kept aside for the way back (leaveRaceToEditor restores them).
class GameData;
struct WorldServices;

namespace editor {

// Saves the level and the preferences, snapshots the element store, rebuilds every body
// (the bike at the start pose, the ground, the props) and the checkpoints from the gates,
// and starts the race's countdown (game state 5) with `le_can_edit` set. `le_testing_level`
// is left as the caller set it: the level menu's Test sets it, so only that ride approves
// the level at the finish.
void startLevelTest(GameData& gd, const WorldServices& world);

}  // namespace editor
