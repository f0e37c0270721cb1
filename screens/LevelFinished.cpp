#include "screens/LevelFinished.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "game/world/WorldServices.h"
#include "screens/GoalList.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/RaceStats.h"
#include "screens/ScreenServices.h"
#include "screens/StarAward.h"
#include "screens/UiMetrics.h"
#include "xt/gl/TextureAtlas.h"

namespace {

constexpr float kDimmed = 100.0f / 255.0f;
constexpr OverlayColour kRecordTimeColour{0.56f, 1.0f, 0.42f, 1.0f};
// The widest the record time may be, in plate widths (inside the plate's 0.72 wide slot),
// and the slot's height under the plate's middle, in plate heights.
constexpr float kRecordTimeWidth = 0.66f;
constexpr float kRecordTimeHeight = 0.3f;

// A sprite's pixel size; a sprite that is not loaded (-1 x -1) has none, so nothing of the
// layout turns inside out.
float spriteWidth(const xt::Sprite* s) { return s ? std::max(0.0f, static_cast<float>(s->width)) : 0.0f; }
float spriteHeight(const xt::Sprite* s) { return s ? std::max(0.0f, static_cast<float>(s->height)) : 0.0f; }

// Draws the text centred on x with its top at y in the current font, shrunk from `scale` to
// fit `allowed`.
void drawCentredFit(OverlayCanvas& canvas, const char* text, float centre, float y, float scale, float allowed) {
  drawTextInBox(canvas, text, centredLineBox(centre, y, allowed, scale), scale);
}

void drawBackdrop(OverlayCanvas& canvas, float a) {
  const UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight;
  canvas.setMode(9);
  const xt::Sprite* side = canvas.sprite("Tutorial-Gradient-01.tga");
  const float sideWidth = W * 0.5f - 0.4f * H;
  drawPlainQuad(canvas, 0.0f, H, sideWidth, H, side, {1.0f, 1.0f, 1.0f, 0.82f * a}, -40.0f);
  drawPlainQuad(canvas, W * 0.5f + 0.4f * H, H, sideWidth, H, side, {1.0f, 1.0f, 1.0f, 0.82f * a}, -40.0f);
  drawPlainQuad(canvas, W * 0.5f - 0.4f * H, H, 0.8f * H, H, canvas.sprite("Tutorial-Gradient-02.tga"),
                {0.2f, 0.2f, 0.2f, a}, -40.0f);
}

void drawHeadings(const GameData& gd, OverlayCanvas& canvas, float a) {
  const UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, F = m.baseFontSize;
  OverlayText& text = canvas.metrics().scratchText;

  composeLevelFinishedTitle(gd, text);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, a);
  drawCentredFit(canvas, text.text, W * 0.5f, H * 0.98f, F * 1.1f, kRaceBandTextWidth * H);

  // 0.65 of the centre panel's 0.8 x H. Our font's capitals stand taller in their line than
  // a thin title font's, so the word starts a little lower than 0.94 H, clear of the title's
  // descenders.
  drawCentredFit(canvas, praiseWord(gd.random_number()), W * 0.5f, kPraiseWordHeight * H, F * 2.5f, 0.52f * H);

  // Our dots are wide: at full size the row would run past the panel's edges (and under the
  // record plate), so it keeps to 0.9 of the panel.
  drawCentredFit(canvas, kLeaderLine, W * 0.5f, H * 0.86f, F * 1.35f, kLeaderLineWidth * H);
}

void drawNewRecordPlate(const GameData& gd, OverlayCanvas& canvas, float a) {
  const float runTime = levelFinishedRunTime(gd);
  if (!showsNewRecord(gd, runTime)) return;
  const UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, S = m.uiScale, F = m.baseFontSize;

  const xt::Sprite* plate = canvas.sprite(kNewRecordPlate);
  const float w = spriteWidth(plate) * S, h = spriteHeight(plate) * S;
  xt::Mat4 turn;
  xt::Mat4::multiply(turn, overlayTranslation(W * 0.5f + H * 0.5f, H * 0.75f, 0.0f), overlayRotationZ(15.0f));
  drawQuad(canvas, -w / 2.0f, h / 2.0f, w, h, plate, {1.0f, 1.0f, 1.0f, a}, 10.0f, turn);
  // The time is drawn at once with its own turn: what is queued must go first, under it.
  canvas.flushAll();

  // The time goes into the plate's dark slot (0.72 of its width, from its middle down to 0.3
  // of its height below), centred on it and turned with it: at F x 1.2 a time is wider and
  // taller than the slot, and turned about its own corner it would climb over the plate's
  // title. Drawn in the plate's own frame.
  OverlayText& text = canvas.metrics().scratchText;
  setOverlayText(text, gd.intToTime(runTime).c_str());
  canvas.setTextColor(kRecordTimeColour.r, kRecordTimeColour.g, kRecordTimeColour.b, a);
  drawTextInBox(canvas, text.text, {-0.5f * kRecordTimeWidth * w, 0.0f, kRecordTimeWidth * w, kRecordTimeHeight * h},
                F * 1.2f, TextAlign::Centre, nullptr, TextPlace::Middle);
  xt::Mat4 textTurn;
  xt::Mat4::multiply(textTurn, overlayTranslation(W * 0.5f + H * 0.5f, H * 0.75f, 7.0f), overlayRotationZ(15.0f));
  canvas.flushText(textTurn);
}

void drawButtonWithKey(const GameData& gd, OverlayCanvas& canvas, const FinishedButton& b, float a) {
  const UiMetrics& m = canvas.metrics();
  const float S = m.uiScale, F = m.baseFontSize;

  const LayoutButton button = menuRowButton(m, canvas, b.centreX, b.normal, b.pressed, b.tested);
  const bool pressed = pointerInRect(gd, m, button.area);
  const OverlayRect& r = pressed ? button.pressed : button.drawn;
  drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(pressed ? b.pressed : b.normal),
                {b.brightness, b.brightness, b.brightness, a}, 10.0f);

  canvas.setFont(1);
  canvas.setTextScale(F * 1.1f);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, a);
  const xt::Sprite* frame = canvas.sprite(kKeyFrameSprite);
  const float fw = spriteWidth(frame) * S * 0.22f, fh = spriteHeight(frame) * S * 0.22f;
  const float below = r.y - r.h;
  const OverlayRect cap{b.centreX - fw / 2.0f, below - 0.02f * fh, fw, fh};
  drawPlainQuad(canvas, cap.x, cap.y, cap.w, cap.h, frame, {1.0f, 1.0f, 1.0f, a}, 7.0f);
  const float ah = spriteHeight(canvas.sprite(kKeyArrowSprite)) * S * 0.22f;
  drawKeyHint(canvas, b.key, {b.centreX, below - 0.17f * fh - ah / 2.0f}, 0.22f, a, cap);
}

}  // namespace

void composeLevelFinishedTitle(const GameData& gd, OverlayText& out) {
  // The level's name is the player's own text for an editor level: it is shown as it is,
  // never read as a format, and cut at the text's size rather than overrun it.
  setOverlayText(out, levelTitleName(gd.actual_level_name()).c_str());
  appendOverlayText(out, " completed");
}

float levelFinishedFade(std::int32_t t) {
  if (t <= 10) return 0.0f;
  if (t > 15) return 1.0f;
  return static_cast<float>(t - 10) / 5.0f;
}

const char* praiseWord(float randomNumber) {
  // Checked before the conversion: a number past the integers' range (or no number at all)
  // has no defined integer, let alone a word.
  const double index = std::floor(static_cast<double>(randomNumber) * 36.0);
  if (!(index >= 0.0 && index < static_cast<double>(kPraiseWords.size()))) return kPraiseWords[5];
  return kPraiseWords[static_cast<std::size_t>(index)];
}

float levelFinishedRunTime(const GameData& gd) {
  if (gd.isCrashed() || gd.isFinished()) return gd.race_finished_time();
  const std::int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
  return static_cast<float>(frame) / 30.0f * 1000.0f;
}

bool showsNewRecord(const GameData& gd, float runTime) {
  float best = 0.0f;
  if (gd.le_can_edit()) {
    const save_slot_info* slot = gd.save_slots_at(gd.actual_les());
    if (!slot) return false;
    best = static_cast<float>(slot->creator_best_time);
  } else {
    const std::int32_t row = gd.player_checkpoints();
    if (row < 0 || row > 2) return false;
    // Read without appending a record: the screen changes no game state.
    best = static_cast<float>(gd.getLevelInfo(gd.actual_luid()).best_time[row][0]);
  }
  return best >= runTime;  // false for a time that is not a number
}

std::int32_t levelFinishedButtons(const GameData& gd, const UiMetrics& m, std::array<FinishedButton, 3>& out) {
  const float W = m.screenWidth, H = m.screenHeight;
  const FinishedButton levelList{
      kLevelListButton, kLevelListButton, kLevelListButtonPressed, 0.0f, gd.key_lean_backward(), 1.0f};
  const FinishedButton playAgain{
      kPlayAgainButton, kPlayAgainButton, kPlayAgainButtonPressed, 0.0f, gd.key_accelerate(), 1.0f};
  if (gd.online_level() != 0) {
    out[0] = levelList;
    out[0].centreX = W * 0.5f - 0.25f * H;
    out[1] = playAgain;
    out[1].centreX = W * 0.5f + 0.25f * H;
    return 2;
  }

  FinishedButton& first = out[0];
  first.centreX = W * 0.5f + 0.35f * H;
  first.key = gd.key_lean_forward();
  if (gd.le_can_edit()) {
    first.tested = kEditLevelButton;
    first.normal = kEditLevelButton;
    first.pressed = kEditLevelButtonPressed;
    first.brightness = 1.0f;
  } else {
    std::int32_t next = 0, difficulty = 0;
    bool unlocked = false;
    const std::int32_t tab = gd.menu_levels_tab();
    bool found = findNextLevel(gd, gd.actual_luid(), tab, &next, &difficulty, &unlocked, true);
    // From the start of the tab; a tab that is no difficulty has no start (and its x 100
    // must not overflow).
    if (!found && tab >= 0 && tab <= 3) found = findNextLevel(gd, tab * 100, tab, &next, &difficulty, &unlocked, true);
    const bool locked = found && !unlocked;
    const bool unlocking = found && unlocked && gd.animate_level_unlock() && gd.level_unlock_timer() <= 15;
    first.tested = kNextLevelButton;
    first.normal = locked || unlocking ? kUnlockNextButton : kNextLevelButton;
    first.pressed = locked ? kUnlockNextButtonPressed : kNextLevelButtonPressed;
    first.brightness = !found || (locked && gd.stars_bank() <= 0) ? kDimmed : 1.0f;
  }
  out[1] = levelList;
  out[1].centreX = W * 0.5f - 0.35f * H;
  out[2] = playAgain;
  out[2].centreX = W * 0.5f;
  return 3;
}

void drawLevelFinished(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models, SoundSink& sound,
                       award_sound_latch& latch) {
  const float a = levelFinishedFade(gd.game_finished_timer());

  drawBackdrop(canvas, a);
  canvas.setMode(8);
  canvas.setFont(1);
  drawHeadings(gd, canvas, a);
  drawNewRecordPlate(gd, canvas, a);

  // Downloaded levels and test rides have no goals to award and no bank to spend.
  const level_info info = gd.getLevelInfo(gd.actual_luid());
  drawStarAward(gd, canvas, models, info, a, sound, latch);
  if (gd.online_level() == 0 && !gd.le_can_edit()) drawStarCounter(gd, canvas, models, a);
  if (gd.animate_level_unlock()) drawUnlockFlight(gd, canvas, models);

  std::array<FinishedButton, 3> buttons;
  const std::int32_t count = levelFinishedButtons(gd, canvas.metrics(), buttons);
  for (std::int32_t i = 0; i < count; ++i) drawButtonWithKey(gd, canvas, buttons[static_cast<std::size_t>(i)], a);

  drawRaceStats(gd, canvas, a);
  canvas.setFont(0);
}

void drawLevelFinished(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services) {
  drawLevelFinished(gd, canvas, services.overlay(), services.sound(), gd.star_award_sound);
}
