#pragma once
// The settings panel over whatever screen lies below it, with its three pages: the
// statistics rows while `statistics_on`, else the key set-up page while `configuration_on`,
// else the settings page with its four sliders, six buttons and three link buttons. Its
// contents slide by `settings_pos_y`; the dimming, the version line, the panel and the back
// button stay. It only draws: buttons look pressed while the pointer is inside the
// rectangle the click handler tests.
#include <cstdint>
#include <string>

#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

class GameData;

void drawSettingsPanel(GameData& gd, OverlayCanvas& canvas);

// The game's version, shown as "ver: <version>" in the top-right corner.
const char* settingsVersionText();

// The knob's left edge for a slider value: its centre runs from 5 % of the bar (0) to 95 %
// (1). A value outside 0..1 (or not a number) is held at the nearer end (0 for NaN).
float sliderKnobLeft(float value, float barLeft, float barWidth, float knobWidth);

// A configured key as its button names it: the four arrows in words, a printable
// character as "<c> KEY" (as stored, not upper-cased), the keys with no glyph by their name
// or, failing that, their code.
std::string keyButtonName(std::uint16_t key);

// Whether the row waiting for a new key shows "PRESS KEY" at interface frame `frame`:
// 11 frames on, 9 off.
bool captureBlinkOn(std::int32_t frame);

// The key set-up page's two lines after a key the capture refused (`configuration_refusal`,
// a KeyCaptureRefusal), for the row still waiting (`configuration_capture_key`, 1..5):
// which key it cannot take and why, in place of the help. Both empty when the last key
// was taken.
struct KeySetupLines {
  std::string first, second;
};
KeySetupLines keyCaptureRefusalLines(std::int32_t refusal, std::int32_t captureRow);

// The statistics page's value of row 0..12 as shown; empty outside.
std::string statisticsValue(const GameData& gd, std::int32_t row);
