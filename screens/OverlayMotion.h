#pragma once
// What of the overlay moves by itself. Most of what the screens draw follows from GameData's
// fields, and a frame is drawn again when one of them changes; but several screens also
// move on the game's clocks (the interface clock that runs every tick, the race clock)
// without anything else changing: the level list's swinging star, the editor's turning
// palette, the credits' scroll, a blinking cursor, the pause screen's rotating statistics.
// This says how far that movement has got, at the grain a player can see, for the screens
// the overlay now shows (the same choice as the overlay's frame makes).
//
// Kept beside the screens it speaks for: a screen that starts to move on a clock says so
// here.
#include <cstdint>

class GameData;

// A value that changes whenever the clock-driven movement of the screens now shown changes
// the picture (by half a pixel or more), and stays the same while they stand still: the
// interface clock itself for a screen that moves every tick, a blink's phase for a blinking
// cursor, a slow sway counted in steps.
std::int64_t overlayMotion(const GameData& gd);

// Whether a typed field's cursor shows at interface clock `frame`: 8 ticks of 15 (the level
// name's, the level code's). The fields draw it by this and the motion above follows it.
bool cursorShown(std::int32_t frame);
