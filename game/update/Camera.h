#pragma once
// The camera of one tick: the field of view, the projection, the point it follows, the eye
// and the point it looks at, the view matrices and the light's view. The frame drawing and
// the screen/world conversions read what it stores. updateCamera itself is a phase of the
// tick (game/update/GamePhases.h); the pieces here are what it is made of.
#include <array>
#include <cstdint>

#include "game/state/GameRecords.h"

class GameData;

// How far a camera change has still to run: 1 when it starts, 0 when done (and when none
// runs). A duration that is not positive ends the change at once.
float cameraChangeFactor(float timer, float duration);
// The vertical field of view in degrees for the tick, k being cameraChangeFactor.
float cameraFieldOfView(const GameData& gd, float k);

struct CameraPose {
  std::array<float, 3> eye{};
  std::array<float, 3> target{};
};
// Eye and look-at offsets from the followed point (x and y added to it, z absolute) after
// the easing, the side shift, the sway and the distance factor.
CameraPose cameraOffsets(const GameData& gd, float k);

// The point the camera follows this tick, from the one it followed the tick before.
GamePoint cameraFollowedPoint(const GameData& gd);

// Where the lower edge of the editor's view meets the level's plane (metres up), for the
// camera of type `camType` at rest following a point at height `followedY`.
float editorViewBottom(const GameData& gd, std::int32_t camType, float followedY);
// Switches the editor's camera to `camType` keeping the level in frame: the lower edge of
// the view stays where it was, then the camera keeps above its lowest height.
void changeEditorCameraType(GameData& gd, std::int32_t camType);

// Logs where the editor's selection lies on the screen, in points from the top left corner
// (the pixels of a screen without Retina): its placing point (a press there moves it), the
// point it turns about, the right end of its turning ring, and how many points a metre of
// the level spans across and up. "none" when nothing is selected. The whole-game tests aim
// their presses at what it says rather than at where they expect the element to be.
void logEditorSelectionOnScreen(const GameData& gd);
