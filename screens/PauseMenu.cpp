#include "screens/PauseMenu.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/state/GameData.h"
#include "game/update/HudCorners.h"
#include "screens/Controls.h"
#include "screens/GoalList.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/RaceStats.h"
#include "screens/ScreenServices.h"
#include "xt/gl/TextureAtlas.h"

namespace {

// Sprite sizes as the layout uses them: a sprite that is not loaded (size -1) takes no room
// rather than turning its neighbours' arithmetic inside out.
float spriteW(const xt::Sprite* s) { return static_cast<float>(std::max(s->width, 0)); }
float spriteH(const xt::Sprite* s) { return static_cast<float>(std::max(s->height, 0)); }

constexpr float kKeyScale = 0.22f;

// Draws `text` centred on the dark band with its top at y in the current font, shrunk from
// `scale` to keep inside the band.
void drawOnBand(OverlayCanvas& canvas, const char* text, float scale, float y) {
  const UiMetrics& m = canvas.metrics();
  drawTextInBox(canvas, text, centredLineBox(0.5f * m.screenWidth, y, kRaceBandTextWidth * m.screenHeight, scale),
                scale);
}

// The key frame under an icon or button and the key in it.
struct KeyFrame {
  const xt::Sprite* sprite;
  float w, h;
};

KeyFrame keyFrame(OverlayCanvas& canvas) {
  const UiMetrics& m = canvas.metrics();
  const xt::Sprite* frame = canvas.sprite(kPauseKeyFrame);
  return {frame, spriteW(frame) * m.uiScale * kKeyScale, spriteH(frame) * m.uiScale * kKeyScale};
}

void selectHintText(OverlayCanvas& canvas) {
  const UiMetrics& m = canvas.metrics();
  canvas.setFont(1);
  canvas.setTextScale(m.baseFontSize * 1.1f);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// One icon of the top row, where its control answers, with its key frame and key, the key
// shown as its character whatever it is.
void drawTopIcon(OverlayCanvas& canvas, const char* spriteName, const OverlayRect& r, const char* key,
                 const KeyFrame& frame) {
  drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(spriteName), kOverlayWhite, 6.8f);
  const float centre = r.x + 0.5f * r.w;
  const OverlayRect cap{centre - 0.5f * frame.w, r.y - r.h - 0.05f * frame.h, frame.w, frame.h};
  drawPlainQuad(canvas, cap.x, cap.y, cap.w, cap.h, frame.sprite, kOverlayWhite, 7.0f);
  drawOnKeyCap(canvas, key, cap);
}

// `pressed`: the row's control under the pointer is this button's.
void drawRowButton(OverlayCanvas& canvas, const PauseButton& b, bool pressed, const KeyFrame& frame) {
  const UiMetrics& m = canvas.metrics();
  const float S = m.uiScale;
  const LayoutButton button = menuRowButton(m, canvas, b.centreX, b.normal, b.pressed, b.hitArea);
  const OverlayRect& r = pressed ? button.pressed : button.drawn;
  drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(pressed ? b.pressed : b.normal), b.colour, 10.0f);

  const float drawnH =
      b.hintHeight ? menuRowButton(m, canvas, b.centreX, b.hintHeight, b.hintHeight, b.hintHeight).drawn.h : r.h;
  const float bottom = r.y - drawnH;
  const OverlayRect cap{b.centreX - 0.5f * frame.w, bottom - 0.02f * frame.h, frame.w, frame.h};
  drawPlainQuad(canvas, cap.x, cap.y, cap.w, cap.h, frame.sprite, kOverlayWhite, 7.0f);
  selectHintText(canvas);
  const float arrowH = spriteH(canvas.sprite(kKeyArrowSprite)) * S * kKeyScale;
  drawKeyHint(canvas, b.key, {b.centreX, bottom - 0.17f * frame.h - 0.5f * arrowH}, kKeyScale, 1.0f, cap);
}

}  // namespace

bool pauseShowsAuthors(const GameData& gd) { return gd.online_level() != 0 || gd.le_can_edit(); }

void composePauseTitle(const GameData& gd, OverlayText& out) {
  const std::string name = levelTitleName(gd.actual_level_name());
  if (pauseShowsAuthors(gd)) {
    setOverlayText(out, name.c_str());
    return;
  }
  setOverlayText(out, "#");
  appendInt(out, gd.menu_levels_slot_orderd());
  appendOverlayText(out, " ");
  appendOverlayText(out, name.c_str());
}

PauseNextButton pauseNextButton(const GameData& gd) {
  PauseNextButton b;
  const std::int32_t tab = gd.menu_levels_tab();
  std::int32_t next = 0, difficulty = 0;
  bool unlocked = false;
  b.found = findNextLevel(gd, gd.actual_luid(), tab, &next, &difficulty, &unlocked, true);
  // Then from the start of the tab. Only a tab of the four difficulties has a start: the
  // editor's tab (4) or a damaged value has none, and 100 x a large one would overflow.
  if (!b.found && tab >= 0 && tab <= 3)
    b.found = findNextLevel(gd, tab * 100, tab, &next, &difficulty, &unlocked, true);
  b.locked = b.found && !unlocked;

  // While a bought level's unlock plays out, its button still shows the lock for the first
  // half of the animation.
  const bool unlocking = gd.animate_level_unlock() && gd.level_unlock_timer() <= 15;
  b.normal = b.locked || (b.found && unlocking) ? kPauseUnlockNext : kPauseNextLevel;
  b.pressed = b.locked ? kPauseUnlockNextPressed : kPauseNextLevelPressed;
  b.grey = !b.found || (b.locked && gd.stars_bank() <= 0);
  return b;
}

std::array<PauseButton, 3> pauseMenuButtons(const GameData& gd, const UiMetrics& m) {
  const float W = m.screenWidth, H = m.screenHeight;
  PauseButton right{0.5f * W + 0.35f * H, nullptr, nullptr, nullptr, nullptr, kOverlayWhite, gd.key_lean_forward()};
  if (pauseShowsAuthors(gd)) {
    right.normal = gd.le_can_edit() ? kPauseEditLevel : kPauseResume;
    right.pressed = gd.le_can_edit() ? kPauseEditLevelPressed : kPauseResumePressed;
    right.hitArea = right.normal;
    // Edit and resume share one place for their key, whichever of the two shows.
    right.hintHeight = kPauseResume;
  } else {
    const PauseNextButton next = pauseNextButton(gd);
    right.normal = next.normal;
    right.pressed = next.pressed;
    // Locked or not, the pointer is tested against the one next-level rectangle.
    right.hitArea = kPauseNextLevel;
    right.colour = next.grey ? kPauseGrey : kOverlayWhite;
  }
  return {right,
          {0.5f * W - 0.35f * H, kPauseLevelList, kPauseLevelListPressed, kPauseLevelList, nullptr, kOverlayWhite,
           gd.key_lean_backward()},
          {0.5f * W, kPausePlayAgain, kPausePlayAgainPressed, kPausePlayAgain, nullptr, kOverlayWhite,
           gd.key_accelerate()}};
}

void drawPauseMenu(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services) {
  drawPauseMenu(gd, canvas, services.overlay());
}

void drawPauseMenu(GameData& gd, OverlayCanvas& canvas, OverlayModels& models) {
  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, F = m.baseFontSize;
  const float a = static_cast<float>(m.textAlpha) / 255.0f;
  const KeyFrame frame = keyFrame(canvas);

  // The HUD's top icons stay where the rider knows them, with the keys that work them here.
  selectHintText(canvas);
  char restartKey[4];
  keyText(gd.key_restart(), restartKey);
  const HudButtons corners = hudButtons(m, canvas);
  drawTopIcon(canvas, kHudRetryPicture, corners.retry.drawn, restartKey, frame);
  drawTopIcon(canvas, kHudResumePicture, corners.resume.drawn, "P", frame);

  // The frozen race darkened at the sides and more so behind the panel.
  canvas.setMode(9);
  const float left = std::max(0.5f * W - 0.4f * H, 0.0f);
  const OverlayColour side{1.0f, 1.0f, 1.0f, 0.82f};
  drawPlainQuad(canvas, 0.0f, H, left, H, canvas.sprite("Tutorial-Gradient-01.tga"), side, -40.0f);
  drawPlainQuad(canvas, left + 0.8f * H, H, left, H, canvas.sprite("Tutorial-Gradient-01.tga"), side, -40.0f);
  drawPlainQuad(canvas, left, H, 0.8f * H, H, canvas.sprite("Tutorial-Gradient-02.tga"), {0.2f, 0.2f, 0.2f, 1.0f},
                -40.0f);
  canvas.setMode(8);

  canvas.setFont(1);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, a);
  composePauseTitle(gd, m.scratchText);
  // The title, the heading and its dotted line keep to the band: at full size our font ran
  // "GAME PAUSED" and its dots past it at every size.
  drawOnBand(canvas, m.scratchText.c_str(), F * 1.1f, 0.98f * H);
  drawOnBand(canvas, "GAME PAUSED", 2.0f * F, kPauseHeadingHeight * H);
  drawOnBand(canvas, ". . . . . . . . . . . . . . . . . .", F * 1.35f, kPauseLeaderHeight * H);

  if (pauseShowsAuthors(gd)) {
    const std::string& creator = gd.editlevel_creator();
    const std::string& editor = gd.editlevel_editor();
    if (!creator.empty()) {
      drawOnBand(canvas, "Level Created By", F * 1.3f, 0.77f * H);
      setOverlayText(m.scratchText, creator.c_str());
      drawOnBand(canvas, m.scratchText.c_str(), F * 1.5f, 0.70f * H);
    }
    if (!editor.empty() && editor != creator) {
      drawOnBand(canvas, "Level Edited By", F * 1.3f, 0.57f * H);
      setOverlayText(m.scratchText, editor.c_str());
      drawOnBand(canvas, m.scratchText.c_str(), F * 1.5f, 0.50f * H);
    }
  } else {
    // Read, never appended: a level without a record shows fresh goals.
    drawGoalList(gd, canvas, gd.getLevelInfo(gd.actual_luid()), a, GoalListScreen::kPause, models);
  }

  canvas.setFont(0);
  // Each row button shows pressed while the pointer is on its control (Controls.h).
  const ScreenControls controls = pauseControls(gd, m, canvas);
  const ScreenControl* pointed = controls.underPointer(gd, m);
  for (const PauseButton& b : pauseMenuButtons(gd, m))
    drawRowButton(canvas, b, isControl(pointed, pauseRowControl(gd, b)), frame);

  drawRaceStats(gd, canvas, 1.0f);
}
