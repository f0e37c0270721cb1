#pragma once
// A body's position as plain floats, for the drawing, which keeps away from the physics
// library itself.
#include "game/state/GameRecords.h"

class b2Body;

namespace physics {

// The body's origin in physics metres; (0, 0) for no body.
GamePoint bodyPosition(const b2Body* body);
// The body's angle in radians, read from its rotation (not the unbounded sweep); 0 for no
// body.
float bodyRotation(const b2Body* body);

}  // namespace physics
