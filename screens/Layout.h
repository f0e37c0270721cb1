#pragma once
// Where the screens put what can be pressed: the buttons and cards of every screen as
// rectangles, worked out from the screen's metrics, the sprites' sizes and the game's
// fields alone. The drawing places its quads with these and the click handlers test the
// pointer against the same rectangles, so what is seen and what is pressed cannot drift
// apart. Where the game presses a button on another area than the one drawn, `area` says so.
//
// A rectangle is in overlay pixels (origin bottom left, y up), placed by its top-left
// corner: it covers x to x + w and y - h to y, as `drawQuad` draws it and `hitTestRect`
// tests it.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "screens/OverlayCanvas.h"
#include "screens/OverlayToolkit.h"
#include "screens/UiMetrics.h"

class GameData;
struct LevelSelectRow;

// The smallest rectangle holding both; an empty one (no width or height) adds nothing.
OverlayRect unionOf(const OverlayRect& a, const OverlayRect& b);

// A sprite button: its quad at rest, the quad of its pressed sprite, and the area the
// pointer presses it on.
struct LayoutButton {
  OverlayRect drawn;
  OverlayRect pressed;
  OverlayRect area;
};

// Whether the frame's pointer (the metrics' pointer) lies inside the rectangle, the screen
// turned when the game says so.
bool pointerInRect(const GameData& gd, const UiMetrics& m, const OverlayRect& r);

// ---- The alert box ------------------------------------------------------------------------
// Its buttons: both titles give two buttons (ok left, cancel right); one title gives one
// centred button, labelled with whichever title there is.
struct AlertButtons {
  std::int32_t count = 0;
  std::array<OverlayRect, 2> rects{};
  std::array<const std::string*, 2> titles{};
  std::array<bool, 2> ok{};  // the ok title's button, else the cancel title's
};
AlertButtons alertButtons(const GameData& gd, const UiMetrics& m);

// ---- The row of the level-finished and pause screens ----------------------------------------
// A button of the row centred on `centreX`, its top at 0.2 H, at its sprite's size x 1.13 of
// the ui scale (a sprite that is not loaded takes no room). `tested` is the sprite whose size
// the pointer is tested on.
LayoutButton menuRowButton(const UiMetrics& m, SpriteSizes& sizes, float centreX, const char* normal,
                           const char* pressed, const char* tested);

// ---- The race HUD and the pause screen ------------------------------------------------------
// Their buttons: the corners (retry, pause, and the pause screen's resume in the pause's
// place) as game/update/HudCorners.h lays them out for the tick too, the crashed rider's
// restart beside the progress meter (pressed on an area reaching above it) and a test
// ride's edit button (its pressed picture may be another size).
struct HudButtons {
  LayoutButton retry, pause, resume, crashRestart, edit;
};
inline constexpr const char* kHudCrashRestartPicture = "button_retry.tga";
inline constexpr const char* kHudEditPicture = "Level-Editor-Item-EditLevel.tga";
inline constexpr const char* kHudEditPressedPicture = "Level-Editor-Item-EditLevel-Pressed.tga";
inline constexpr const char* kHudMeterPicture = "button_meter.tga";
HudButtons hudButtons(const UiMetrics& m, SpriteSizes& sizes);
// The progress meter's width: its picture at 1.2 of the ui scale.
float hudMeterWidth(const UiMetrics& m, SpriteSizes& sizes);

// ---- The difficulty cards -------------------------------------------------------------------
// The four cards (the chosen tab raised in the level selection's look), the editor card and
// the bottom bar under them; `slide` as drawDifficultyCards takes it.
struct DifficultyCardsLayout {
  std::array<OverlayRect, 4> cards{};
  // The bubble on a card's top-right corner with the number of its levels still to play;
  // 0 x 0 while there are none.
  std::array<OverlayRect, 4> bubbles{};
  std::array<std::int32_t, 4> toPlay{};  // the bubbles' numbers
  OverlayRect editor;
  OverlayRect bar;
};
DifficultyCardsLayout difficultyCardsLayout(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                                            bool levelSelect, float slide);

// ---- The level selection --------------------------------------------------------------------
// The back button in the top-left corner.
LayoutButton levelSelectBackButton(const UiMetrics& m, SpriteSizes& sizes);
// Card `slot` of the row: the left edge of its slot (offset + slot x polaroid_width) and its
// centre (what it turns about).
float levelCardLeft(const GameData& gd, const LevelSelectRow& row, std::int32_t slot);
OverlayPoint levelCardCentre(const GameData& gd, const UiMetrics& m, const LevelSelectRow& row, std::int32_t slot);
// Card `slot` as drawn this frame: its centre, its tilt (radians: its resting tilt from the
// card angle table with the frame's wobble), and its face at rest (`face`, upright about
// the centre: the card is that rectangle turned by `angle`).
struct LevelCardPlace {
  OverlayPoint centre;
  float angle = 0.0f;
  OverlayRect face;
};
LevelCardPlace levelCardPlace(const GameData& gd, const UiMetrics& m, const LevelSelectRow& row,
                              std::span<const float> cardAngles, std::int32_t slot);
// Whether card `slot` reaches onto the screen: only those are drawn and pressed.
bool levelCardOnScreen(const GameData& gd, const UiMetrics& m, const LevelSelectRow& row, std::int32_t slot);
// A card's tilt for slot `slot` in frame `frame`; upright past the table or for a tilt that
// is not a number.
float cardTilt(std::span<const float> cardAngles, std::int32_t slot, std::int32_t frame);
// The face's size at rest, in card widths: a card under the pointer grows.
inline constexpr float kLevelCardScale = 1.03f;
inline constexpr float kLevelCardPressedScale = 1.133f;

// ---- The main menu ---------------------------------------------------------------------------
// The buttons of the menu's face. The achievements and leaderboards buttons are shown only
// while the game service is available. Options is pressed on a rectangle centred on the
// counters' column and anywhere in the top-left fifth of the screen, exit anywhere in the
// top-right fifth.
inline constexpr const char* kAchievementsButton = "Menu-Item-Achievements.tga";
inline constexpr const char* kLeaderboardsButton = "Menu-Item-Leaderboards.tga";
inline constexpr const char* kOptionsButton = "Menu-Item-Options.tga";
inline constexpr const char* kExitButton = "Menu-Item-Exit-Mac.tga";
// The back button of the panels and the character panel.
inline constexpr const char* kBackButton = "Menu-Item-Back.tga";
struct MainMenuButtons {
  LayoutButton achievements, leaderboards, options, exit;
};
MainMenuButtons mainMenuButtons(const UiMetrics& m, SpriteSizes& sizes);

// The character panel's back and "SELECT" buttons, and where the ring of portraits is centred.
// Back is pressed on itself and anywhere in the lower left of the screen, "SELECT" on its bar
// and the lower right beside it.
struct CharacterPanelButtons {
  LayoutButton back;
  OverlayRect select;
  OverlayRect selectArea;
  float centreX = 0.0f;
};
CharacterPanelButtons characterPanelButtons(const UiMetrics& m, SpriteSizes& sizes);

// ---- The checkpoint-setting bars --------------------------------------------------------------
// The bar of the three checkpoint settings: the main menu's (`checkpointSwitch`, under the
// rider from 0.33 H down) and the leaderboard panel's tabs (`boardModeBar`, from 0.82 H). Each
// is 1.2 times its picture (every setting's picture has the one size), centred across; the
// main menu's is narrower, its height alike, where it would reach within a hundredth of H of
// the top lists' panel at W - 0.45 H: at 4:3 it touched it.
inline constexpr const char* kCheckpointSwitchSprite = "Menu-Item-Checkpoints-01-Extra.tga";
inline constexpr float kCheckpointBarTop = 0.33f;
inline constexpr float kBoardTabsTop = 0.82f;
OverlayRect checkpointSwitch(const UiMetrics& m, SpriteSizes& sizes);
OverlayRect boardModeBar(const UiMetrics& m, SpriteSizes& sizes);
// The left edge of the top lists' panel beside the main menu's bar.
float topListsLeft(const UiMetrics& m);
// What a bar shows: the picture of the setting chosen (0 some, 1 extra, 2 none) over the
// whole bar; a setting outside the three shows none (`picture` null, `drawn` 0 x 0).
struct ModeBarPicture {
  const char* picture = nullptr;
  OverlayRect drawn;
};
ModeBarPicture modeBarPicture(std::int32_t setting, const OverlayRect& bar);

// ---- The panels ------------------------------------------------------------------------------
// The back button of the settings, achievements and leaderboard panels: drawn in the
// top-left corner, pressed anywhere in the top-left fifth of the screen and on itself.
LayoutButton panelBackButton(const UiMetrics& m, SpriteSizes& sizes);

// The settings page, slid by `slide` pixels (settings_pos_y): the four slider bars (sfx,
// music, crowd, controls position), the six text buttons (controls set-up, reset progress,
// ghost, statistics, shadows, about) and the three link icons.
struct SettingsPageLayout {
  std::array<OverlayRect, 4> sliders{};
  std::array<OverlayRect, 6> buttons{};
  std::array<OverlayRect, 3> links{};
};
SettingsPageLayout settingsPageLayout(const UiMetrics& m, SpriteSizes& sizes, float slide);
// Slider `slider` (0 effects, 1 music, 2 crowd, 3 controls position) of the settings page
// slid by `slide`: its knob as drawn at the slider's value, and the area that grabs it (two
// knob widths around the value's place on the track, and the knob as drawn).
struct SliderKnob {
  OverlayRect drawn;
  OverlayRect grab;
};
SliderKnob settingsSliderKnob(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes, std::int32_t slider,
                              float slide);
// The key set-up page's five key buttons (accelerate, brake, lean forward, lean backward,
// reset), slid alike.
std::array<OverlayRect, 5> keySetupButtons(const UiMetrics& m, SpriteSizes& sizes, float slide);
