#pragma once
// The in-race HUD (game state 5 while riding, and after the finish in camera mode): the
// vignette, the front HUD message, the speech bubbles, the progress meter with the
// checkpoint and rider icons, the restart and pause buttons, the race time, the restart
// count, the crashed plate, the button back to the editor and, last, the tutorial screens.
// It fades in over the first ten riding ticks of a run. It only draws.
#include <cstdint>

#include "screens/OverlayCanvas.h"

class GameData;

void drawHud(GameData& gd, OverlayCanvas& canvas);

// The HUD's fade: `hide` 255 before the rider moves off and once finished, falling to 0
// over riding ticks 0..9; `vis` = 255 - hide.
struct HudFade {
  std::int32_t hide = 255;
  std::int32_t vis = 0;
};
HudFade hudFade(const GameData& gd);

// Where the rider stands on a meter `meterWidth` wide, 0 at the start to the full width at
// the finish, held at both ends. A level whose start and finish share their x (no span)
// keeps the rider at the start.
float meterProgress(float riderX, float startX, float finishX, float meterWidth);
// A checkpoint's place on the meter: its share of the way from start to finish times the
// meter's width, not held at the ends; 0 for a level without a span.
float meterOffset(float x, float startX, float finishX, float meterWidth);
// The rider's x in the level (the negated physics y of the bike, or of the ragdoll once
// crashed); 0 without a bike.
float riderLevelX(const GameData& gd);
// The minimap icon of a rider; character 1's for a number outside 0..5.
const char* riderIconSprite(std::int32_t character);
// The race time shown: the time at the finish or crash once there is one, else the race
// clock's.
float hudRaceTime(const GameData& gd);
