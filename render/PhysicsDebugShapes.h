#pragma once
// The physics world's shapes and joints drawn over the level when the debug switch is on
// (test rides of edited levels, the level lists with debug on): every line the world's
// debug drawing asks for becomes a thin flat quad in the level plane, in the colour the
// world gives it.
#include <box2d/box2d.h>

#include "render/SceneDrawing.h"

// Drawn lines are this wide, in drawing units (centimetres).
inline constexpr float kPhysicsDebugLineWidth = 3.0f;

// The quads of one line from a to b (drawing units) `width` wide: four corners (x, y, 0)
// bottom-left, bottom-right, top-right, top-left, in `corners`. False for a line of no
// length, which has no direction to be drawn in.
bool physicsDebugLineQuad(const b2Vec2& a, const b2Vec2& b, float width, float corners[12]);

// Draws the world's shapes and joints through the queue of `rc` under the pass's view. The
// world cannot say which drawer it had, so `previous` (GameData's bDebug) is given back to
// it afterwards.
void drawPhysicsDebugShapes(ResourceContext& rc, b2World& world, b2Draw* previous, const ScenePass& pass);
