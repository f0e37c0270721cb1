#pragma once
// The race's transitions that change many fields at once, named and kept in one place so
// that the hot keys and the race screens' buttons do exactly the same thing. Each leaves
// game_state as its name says; none plays the press click of the key or button that asked
// for it (pausing and resuming play their own release click, as the buttons do).
class GameData;
struct GameTick;
struct WorldServices;

// Small pieces the transitions share with the keys: the riding controls released, the
// editor's selection dropped, the debug overlays closed.
// The impact and pick-up flags the contact listener raised during the last step.
void clearContactFlags(GameData& gd);
void releaseRidingControls(GameData& gd);
void clearEditorSelection(GameData& gd);
void closeDebugOverlays(GameData& gd);

// Once more from the last checked checkpoint (a retry counted); riding.
void retryRace(GameData& gd, const WorldServices& world);
// The race stops under the pause screen (`click`: with the release click); the engine
// winds down.
void pauseRace(GameData& gd, const WorldServices& world, bool click);
// Back to the race from the pause screen (`click`: with the release click); a race under
// way waits for a new key before it goes on.
void resumeRace(GameData& gd, const WorldServices& world, bool click);
// The finished level again from its start, its counters and checkpoints cleared.
void rideFinishedRaceAgain(GameData& gd, const WorldServices& world);
// The race again from its start (from the pause screen, or the crashed rider's restart
// button): frames, retries, coins and pumpkins cleared; riding.
void restartRaceFromStart(GameData& gd, const WorldServices& world);
// The next level of the list after the one ridden (or the first of its difficulty): when it
// is unlocked the race is torn down and the level loads behind the fade; a locked one is
// bought with a star from the bank (and ridden on the next press), with no star nothing
// happens. `savePrefs`: the bought star is written to the preferences at once.
void goToNextLevel(GameData& gd, const WorldServices& world, bool savePrefs);
// Off the race to the level list behind the fade; a test ride goes back to the player's own
// levels instead.
void leaveRaceToLevelList(GameData& gd, GameTick& tick);
// A test ride (or the player's own level) back into the level editor, through the editor's
// store.
void leaveRaceForEditor(GameData& gd, GameTick& tick);
// The end of a test ride: back to the player's own levels, the edited level restored and
// saved, the list scrolled to its slot.
void leaveTestRideToUserLevels(GameData& gd, GameTick& tick);
