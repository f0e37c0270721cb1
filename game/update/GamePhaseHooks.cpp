// The phases and cases of the game tick that are not written yet. Each does nothing; the
// file that writes one takes its empty body out of here.
#include "game/update/GamePhases.h"

void handleTouchBegan(GameData&, GameTick&) {}
void handleTouchMoved(GameData&, GameTick&) {}
void handleTouchEnded(GameData&, GameTick&) {}
