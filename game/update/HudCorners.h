#pragma once
// The race HUD's corner buttons, laid out in this one place: the HUD and the pause screen
// draw them by it, their controls answer by it (screens/Controls.h), and the riding keys'
// tick and the replay's playback test the tick's click against it. It sits this low so that
// the tick's own tests reach it too: what is drawn and what presses it cannot drift apart.
//
// Rectangles in overlay pixels (origin bottom left, y up), placed by their top-left corner,
// as `hitTestRect` and `isRectTouched2` take them.
struct GameTick;

struct HudRect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool operator==(const HudRect&) const = default;
};

// A corner button: its picture, where the picture is drawn (a hundredth of the width in
// from the side), and where the pointer presses it: flush in the screen's corner at a tenth
// more than the picture's size (the resume at the pause picture's own size), and wherever
// the picture stands beyond that.
struct HudCornerButton {
  const char* picture = nullptr;
  HudRect drawn;
  HudRect area;
};

// The pictures' sizes in their own pixels (0 x 0 for one not loaded: it takes no room and
// answers nowhere).
struct HudCornerPictures {
  float retryW = 0.0f, retryH = 0.0f;    // "button_restart.tga"
  float pauseW = 0.0f, pauseH = 0.0f;    // "button_pause.tga"
  float resumeW = 0.0f, resumeH = 0.0f;  // "button_resume.tga"
};

inline constexpr const char* kHudRetryPicture = "button_restart.tga";
inline constexpr const char* kHudPausePicture = "button_pause.tga";
inline constexpr const char* kHudResumePicture = "button_resume.tga";

struct HudCorners {
  // Top left, on the HUD and the pause screen alike: back to the last checkpoint.
  HudCornerButton retry;
  // Top right while riding: pauses.
  HudCornerButton pause;
  // Top right on the pause screen, where the pause button was: resumes. It answers on the
  // pause button's own size.
  HudCornerButton resume;
};

// On a screen of W x H pixels at the interface scale s (H / 768).
HudCorners hudCorners(float W, float H, float s, const HudCornerPictures& pictures);
// The tick's: its screen and scale, the pictures as the shell has them loaded.
HudCorners hudCorners(const GameTick& tick);
