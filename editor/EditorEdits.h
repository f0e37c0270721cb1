#pragma once
// The level editor's edits (game state 9): what a press, a held drag and a release do to
// the level being built. The touch blocks (EditorTouches.cpp for the press and the release,
// EditorDrags.cpp for the held pointer) share these pieces; EditorPick.cpp finds the element
// under a press. Every edit leaves the slot unapproved and the level saved at once, so a
// crash or a quit never loses more than the drag under way.
#include <cstdint>
#include <vector>

#include "game/state/GameRecords.h"
#include "screens/Pointer.h"

class GameData;
class PodScene;
struct GameTick;

namespace editor {

// ---- Texture, angle and the outline ----

// The texture after `texture` for an element of kind `type`: the textured boxes, planks and
// ramps (40 to 51) cycle 0, 1, 2, 3, 4 (4 the movable variant), the sign 0, 1, 2, 5, 6 ...
// 24, every other kind 0, 1, 2.
std::int32_t nextTextureId(std::int32_t type, std::int32_t texture);
// Whether an element of that kind with that texture moves under physics.
inline bool texturedKindMoves(std::int32_t type, std::int32_t texture) { return type != 16 && texture == 4; }
// The multiple of the angle step (22.5 degrees) at or below `angle`.
float snappedAngle(float angle);
inline constexpr float kAngleSnapStep = 22.5f;

// Outline point `segment` (the first end of that segment) of an element, in world metres.
GamePoint outlinePointInWorld(const myElement& e, std::int32_t segment);
// The snap of the element at `index` while it is moved, in level units (subtracted from its
// translation on the release): onto the ground line when an outline point lies within
// 0.15 m of it, onto another element's outline point within 0.25 m (which wins over the
// ground). (0, 0) when nothing is near.
GamePoint elementSnapOffset(const GameData& gd, std::int32_t index);

// ---- Picking ----

// The pick triangles of an element kind's model: every triangle of the nodes whose names
// hold "lee_" (the flat shapes drawn round the element's solid side), nodes from the last
// to the first, nine floats a triangle (three corners of x, y, z in model units). A mesh
// without float positions or 16-bit indices gives none; indices past the vertices are
// skipped.
std::vector<float> pickTriangles(const PodScene& model);
// The element a press at `press` (touch form, from the top and from the left, already
// turned with the screen) lands on: an exact hit on a pick triangle beats a near one (within
// 14 touch units, 28 on Retina); among exact hits the higher priority wins (checkpoints,
// back walls and the sign lie under the other objects), among near ones the nearest; ties
// go to the earlier element. -1 when none.
std::int32_t findPickCandidate(const GameData& gd, GamePoint press);

// ---- Between the blocks ----

// A world point (metres) placed back into touch space, doubled on Retina.
GamePoint touchOfWorldPoint(const GameData& gd, float x, float y, float z);
// The world point (metres) under a touch, on the plane `depth` metres in front of the
// level's; not a number when the camera gives none.
GamePoint worldOfTouch(const GameData& gd, GamePoint touch, float depth = 0.0f);
// The press, drag or release turned with the screen.
GamePoint turnedTouch(const GameData& gd, const TouchAt& at);
// The level's start and finish, or the element's checkpoint, moved and turned with it.
void followPlacedElement(GameData& gd, const myElement& e);
// The after-edit step: checkpoints' ground points (when `recalculate`), the slot not
// approved any more (its level code and creator time go with it), the level saved.
void afterEdit(GameData& gd, GameTick& tick, bool recalculate);
// The slot not approved any more, without a save (a drag saves on its release).
void unapprove(GameData& gd, GameTick& tick);
// The palette strip along the left edge.
bool inPaletteStrip(const GameData& gd, const TouchAt& at);
// The slot of the strip under a touch `d` units from the top (turned with the screen).
std::int32_t paletteSlotAt(const GameData& gd, const TouchAt& at);
// Logs the selection after an edit: which element, of what kind, where (metres), its angle
// and the height of its lowest outline point (what the ground snap reads), then where it
// lies on the screen. "none" when nothing is selected.
void logSelection(GameData& gd);
// Keeps le_dash_off where some of the strip stays on the screen.
void clampPaletteScroll(GameData& gd, const TouchAt& at);

}  // namespace editor
