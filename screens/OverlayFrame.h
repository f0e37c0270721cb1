#pragma once
// The overlay of one drawn frame: the projection in screen pixels, the shadow darkening,
// the pointer and the frame rate, the screens of the current game state and panel flags,
// then over everything the fade with the loading screen, the alert box and the debug line.
// Apart from the frame-rate fields (frames, time_now, last_time, fpsc) it changes no game
// state.
//
// Render thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "screens/OverlayCanvas.h"
#include "screens/ScreenServices.h"

class GameData;

using ScreenDrawer = void (*)(GameData&, OverlayCanvas&, const ScreenServices&);

// The screens the frame dispatches to; tests put their own in to see which are called.
struct OverlayScreens {
  ScreenDrawer mainMenu, levelSelect, hud, levelFinished, pauseMenu, editorHud, userLevels, levelShareMenu,
      settingsPanel, aboutPanel, achievementsPanel;
};
const OverlayScreens& gameScreens();

// Draws the overlay with the canvas's metrics, handing the services to the screens; nothing
// at all while the game shuts down. `nowSeconds` is the clock the frame rate is measured on.
void drawOverlay(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services, double nowSeconds,
                 const OverlayScreens& screens = gameScreens());

// ---- The pieces of the frame, each as it is drawn ----------------------------------------
inline constexpr std::int32_t kLoadingTipCount = 10;
struct LoadingTip {
  const char* first;
  const char* second;
};
extern const LoadingTip kLoadingTips[kLoadingTipCount];

// The fade's alpha 0..255 for the fade flags and timer (0 when neither flag is set).
std::int32_t fadeAlpha(bool fadeIn, bool fadeOut, std::int32_t fadeTimer);
// The loading picture for loading_pic: "Loading-01.tga" .. "Loading-05.tga", or null above 4.
const char* loadingPicture(std::int32_t loadingPic);
// The tip shown for the fade's random number; tip 0 for a number outside [0, 1).
std::int32_t loadingTipIndex(float randomNumber);

// The alert box's size for a screen height and ui scale: height (at most 300), width 1.8 x
// height and the factor k by which it was shrunk (1 when it was not).
struct AlertBoxSize {
  double height = 0.0, width = 0.0, k = 1.0;
};
AlertBoxSize alertBoxSize(float screenHeight, float uiScale);
// The alert message broken greedily into lines no wider than `limit` at the canvas's current
// text scale: words are runs between whitespace, joined by one space; a word wider than the
// limit stands alone. A line holds at most 256 bytes (a longer word is cut on a character
// boundary).
std::vector<std::string> wrapAlertMessage(OverlayCanvas& canvas, const char* message, float limit);

// The alert message as drawn: its lines, their text scale and the distance between them.
// Up to three lines keep the given scale and lie 0.11 box heights apart; a longer message
// is shrunk and re-wrapped until it fits in three lines' room (its lines then closer
// together), so it never runs over the buttons.
inline constexpr std::size_t kAlertMessageLines = 3;
struct AlertMessageLayout {
  std::vector<std::string> lines;
  float scale = 0.0f;
  float pitch = 0.0f;
};
AlertMessageLayout layoutAlertMessage(OverlayCanvas& canvas, const char* message, float scale, float limit,
                                      float boxHeight);
