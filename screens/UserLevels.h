#pragma once
// The player's own levels (game state 12): the card row (the menu card with create and
// download, one card per save slot, one per level fetched by its code), the back button,
// the difficulty strip, and the reshare and code-entry panels over the row. Every
// pressable rectangle comes from UserLevelsLayout.h.
#include <array>
#include <cstdint>
#include <span>

#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

class GameData;
struct ScreenServices;

void drawUserLevels(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services);
void drawUserLevels(const GameData& gd, OverlayCanvas& canvas, const UiMetrics& m, std::span<const float> cardAngles);

// The code entry's two lines after a key the field refused (`level_code_refusal`, a
// CodeFieldRefusal): why it was refused; both null when the last key was taken.
std::array<const char*, 2> codeFieldRefusalLines(std::int32_t refusal);
