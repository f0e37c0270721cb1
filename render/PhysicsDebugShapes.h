#pragma once
// The physics world's shapes and joints drawn over the level when the debug switch is on
// (test rides of edited levels, the level lists with debug on): every line the world's
// debug drawing asks for becomes a thin flat quad in the level plane, in the colour the
// world gives it.
#include "render/SceneDrawing.h"

class b2Draw;
class b2World;

// Drawn lines are this wide, in drawing units (centimetres).
inline constexpr float kPhysicsDebugLineWidth = 3.0f;

// The quad of one line from (ax, ay) to (bx, by) (drawing units) `width` wide: four corners
// (x, y, 0) in `corners`, each side of the line in turn. False for a line of no length,
// which has no direction to be drawn in.
bool physicsDebugLineQuad(float ax, float ay, float bx, float by, float width, float corners[12]);

// Draws the world's shapes and joints through the queue of `rc` under the pass's view. The
// world cannot say which drawer it had, so `previous` (GameData's bDebug) is given back to
// it afterwards.
void drawPhysicsDebugShapes(ResourceContext& rc, b2World& world, b2Draw* previous, const ScenePass& pass);
