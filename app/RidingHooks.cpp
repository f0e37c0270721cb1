// Riding phases still to come: each stays a no-op until its own file defines it (and the
// empty body here is deleted).
#include "app/RidingPhases.h"

bool handleFinishLine(GameData&) { return true; }

void processPickupContacts(GameData&) {}
void updateNitroFlame(GameData&) {}

void updateRemovedElements(GameData&) {}
void explodeAndSpawnDynamicProps(GameData&) {}
