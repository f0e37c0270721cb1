// The drawing the world pass calls that is not written yet. Each draws nothing; the file
// that writes one takes its empty body out of here.
#include "render/WorldPass.h"

void drawPhysicsDebug(GameData&) {}
