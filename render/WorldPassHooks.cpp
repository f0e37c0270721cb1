// The drawing the world pass calls that is not written yet. Each draws nothing; the file
// that writes one takes its empty body out of here.
#include "render/WorldPass.h"

void drawElements(GameData&, const SceneTint&) {}
void drawParticles(GameData&, const std::array<float, 8>&, const SceneTint&) {}
void drawBikeAndRider(GameData&, const SceneTint&, bool, bool) {}
void drawRiderParts(GameData&, std::int32_t, const SceneTint&, bool, bool) {}
void drawPhysicsDebug(GameData&) {}
