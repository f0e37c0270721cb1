// The phases and cases of the game tick that are not written yet. Each does nothing; the
// file that writes one takes its empty body out of here.
#include "app/GamePhases.h"

void advanceGameClocks(GameData&, GameTick&) {}
void handleHotKeys(GameData&, GameTick&) {}
void updateDashboardAndPushCamera(GameData&, GameTick&) {}
void emitElementParticles(GameData&, GameTick&) {}
void emitBikeParticles(GameData&, GameTick&) {}
void updateMenuTimersAndMusic(GameData&, GameTick&) {}
void updateRaceTimers(GameData&, GameTick&) {}
void trackAirTimeAndFlips(GameData&, GameTick&) {}
void updateCheckpointsAndCounters(GameData&, GameTick&) {}
void runFades(GameData&, GameTick&) {}

void slideDifficultyButtons(GameData&, GameTick&) {}
void animateLevelList(GameData&, GameTick&) {}
void playReplayTick(GameData&, GameTick&) {}
void addEditorTime(GameData&, GameTick&) {}
void shareLevelTick(GameData&, GameTick&) {}
void slideUserLevelLists(GameData&, GameTick&) {}

void handleTouchBegan(GameData&, GameTick&) {}
void handleTouchMoved(GameData&, GameTick&) {}
void handleTouchEnded(GameData&, GameTick&) {}
