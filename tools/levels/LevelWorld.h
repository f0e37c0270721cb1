#pragma once
// The built-in levels in the level world, for the tools and tests that check them without
// the game around them: the editor palette filled from the element catalogue with the
// generated models, and a plain ride that holds accelerate and nothing else.
#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

class GameData;

namespace levels {

// Fills the palette (le_objects) with every catalogue kind, each template read from its
// generated model under `dataPath` (the resources' data folder, ending in "/"), and the
// start and finish templates. Empties the element store, as the game's start-up does.
// False when a model is missing.
bool registerElementCatalogue(GameData& gd, const std::string& dataPath);

struct HoldRide {
  bool finished = false;
  bool crashed = false;
  std::int32_t ticks = 0;    // ticks ridden until the finish, the crash or the limit
  float furthest_x = 0.0f;   // metres, level frame, the frame's furthest point
  std::vector<b2Vec2> path;  // the frame's place (level frame, metres), one a tick
};

// Rides the loaded level with the throttle held from the first tick: the back wheel gets
// the accelerate torque of the riding tick (its push on the ground, a feeble one in the
// air, more for a wheel that already spins fast), the wheel contacts count down as the
// tick counts them, the rider's crash probe follows the frame, and the world steps at
// 1/30 s. Nothing else of the riding tick runs: no lean, no pick-ups, no checkpoints.
// The world must have the game's contact listener (myContactListener): it is what tells
// the wheels are down and the rider has crashed. Stops at the finish line (any bike body past the finish x), at a
// crash, or after `maxTicks`.
HoldRide rideHoldingAccelerate(GameData& gd, std::int32_t maxTicks);

}  // namespace levels
