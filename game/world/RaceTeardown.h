#pragma once
// Taking the race's physics objects down. Every pointer GameData (and each level element)
// holds to a body or joint is cleared when the object is destroyed, so no pointer outlives
// its object; calling any of these twice is harmless.
class GameData;

// The wheel joints, both wheels, both rider probes and the frame.
void destroyBikeBodies(GameData& gd);
// The ten ragdoll bodies (their joints go with them) and the shoulder joint pointers.
void destroyRagdoll(GameData& gd);
// The golden figure.
void destroyPellino(GameData& gd);
// The level's boundary (edgeBody).
void destroyEdgeBody(GameData& gd);
// Everything of the race: the bike, the ragdoll, the golden figure, the boundary, every
// prop body and any other body left in the world; every element loses its body pointer.
void destroyRaceWorld(GameData& gd);
