#pragma once
// Level frame and physics frame. Level positions are units, 100 to the metre; the physics
// frame is the level frame turned by 90 degrees, so level "up" is physics -x, where the
// world's gravity points.
#include <box2d/box2d.h>

#include "game/state/GameRecords.h"

namespace physics {

// A physics point as the game's plain point (the same frame, metres) and back.
inline b2Vec2 toVec(const GamePoint& p) { return b2Vec2(p.x, p.y); }
inline GamePoint toPoint(const b2Vec2& v) { return GamePoint{v.x, v.y}; }

// Level point (x, y) in units -> physics point (0.01 y, -0.01 x) in metres.
inline b2Vec2 levelToPhysics(float x, float y) { return b2Vec2(0.01f * y, -0.01f * x); }
// Physics point (bx, by) in metres -> level point (-100 by, 100 bx) in units.
inline b2Vec2 physicsToLevel(const b2Vec2& p) { return b2Vec2(-100.0f * p.y, 100.0f * p.x); }

}  // namespace physics
