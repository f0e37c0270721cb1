/*
 * Draws the in-race HUD onto an overlay canvas each frame, and provides the small calculations it
 * rests on. hudFade turns the game's fade timer into a hide/vis byte pair, which drawHud uses as
 * the alpha of most of what it draws. meterProgress, meterOffset and riderLevelX place the rider
 * and checkpoint icons along the progress meter, and hudRaceTime picks the time shown. drawHud
 * draws in a fixed order and sets the canvas's text scale, font and colour before each text. It
 * reuses the metrics' scratchText buffer for every string, so each string is written just before
 * it is drawn. Button rectangles come from hudButtons, the same source the press tests use.
 */
#include "screens/Hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/state/GameData.h"
#include "game/update/HudCorners.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/HudMessages.h"
#include "game/world/physics/BodyPosition.h"
#include "screens/Controls.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/TutorialScreens.h"
#include "screens/UiMetrics.h"
#include "xt/gl/TextureAtlas.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::int32_t kZadodizCheckpoint = 58;

float spriteW(const xt::Sprite* s) { return static_cast<float>(s->width); }
float spriteH(const xt::Sprite* s) { return static_cast<float>(s->height); }

OverlayColour white(float alpha) { return {1.0f, 1.0f, 1.0f, alpha}; }

// Clamps to 0..255 and truncates, and the negated test also sends NaN to 0: 127.9 gives 127, -3
// gives 0, 300 gives 255.
std::int32_t toByte(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : static_cast<std::int32_t>(v);
}

}  // namespace

// Worked: timer 0 gives (0 + 1) x 255 = 255 hidden; timer 5 gives 0.5 x 255 = 127.5, truncated to
// 127, so vis 128; timer 10 and above give hide 0; timer -5 gives 382, clamped to 255.
HudFade hudFade(const GameData& gd) {
  HudFade f;
  if (gd.isFinished()) {
    f.hide = 255;
  } else {
    const std::int32_t t = gd.game_fade_timer();
    // A timer below 0 (never set by a run) counts as the start, not as more than opaque.
    f.hide = t < 10 ? toByte((static_cast<float>(t) / -10.0f + 1.0f) * 255.0f) : 0;
  }
  f.vis = 255 - f.hide;
  return f;
}

// Example: start 0, finish 200, rider 50 and width 100 give 0.25 x 100 = 25; rider 250 gives a
// share of 1.25, held at 100; rider -10 gives -5, raised to 0 by the final max.
float meterProgress(float riderX, float startX, float finishX, float meterWidth) {
  const float span = finishX - startX;
  float f = span != 0.0f ? (riderX - startX) / span : 0.0f;
  // An infinite or NaN share, from the rider's x or from the division, keeps the rider at the
  // start.
  if (!std::isfinite(f)) f = 0.0f;
  const float prog = f > 1.0f ? meterWidth : f * meterWidth;
  return std::max(0.0f, prog);
}

// Unlike meterProgress the result is not clamped, so a checkpoint before the start or past the
// finish lands beyond the meter's ends.
float meterOffset(float x, float startX, float finishX, float meterWidth) {
  const float span = finishX - startX;
  const float f = span != 0.0f ? (x - startX) / span * meterWidth : 0.0f;
  return std::isfinite(f) ? f : 0.0f;
}

float riderLevelX(const GameData& gd) {
  const b2Body* body = gd.mainBody();
  // The ragdoll is used only when all three hold; otherwise the main body is kept, and no body at
  // all gives 0.
  if (gd.isCrashed() && gd.driverCreated() && gd.ragdollBody()) body = gd.ragdollBody();
  return body ? -physics::bodyPosition(body).y : 0.0f;
}

const char* riderIconSprite(std::int32_t character) {
  static const char* const kIcons[6] = {"Minimap-Character-YoungTolvar.tga", "Minimap-Character-Rallyvane.tga",
                                        "Minimap-Character-Zadodiz.tga",     "Minimap-Character-Santa.tga",
                                        "Minimap-Character-Vazivadu.tga",    "Minimap-Character-MrCool.tga"};
  return character >= 0 && character < 6 ? kIcons[character] : kIcons[1];
}

float hudRaceTime(const GameData& gd) {
  if (gd.isCrashed() || gd.isFinished()) return gd.race_finished_time();
  const std::int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
  // Frames are turned into milliseconds at 30 a second: frame 45 gives 45 / 30 x 1000 = 1500.
  // Without an animator the clock reads 0.
  return static_cast<float>(frame) / 30.0f * 1000.0f;
}

void drawHud(GameData& gd, OverlayCanvas& canvas) {
  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, s = m.uiScale, F = m.baseFontSize;
  const HudFade fade = hudFade(gd);
  const float vis = static_cast<float>(fade.vis) / 255.0f;
  const float hide = static_cast<float>(fade.hide) / 255.0f;

  canvas.setTextScale(F);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
  drawPlainQuad(canvas, 0.0f, 0.5f * H, W, 0.5f * H, canvas.sprite("vignette01bottom.png"), white(1.0f), 4.8f);
  canvas.setFont(1);

  // The front message rises and fades once over its 30-tick life.
  const std::int32_t life = isHudMessage(gd);
  if (life != 0 && !gd.isCrashed() && !gd.isFinished()) {
    setOverlayText(m.scratchText, getHudMessage(gd).c_str());
    canvas.setTextScale(1.3f * F);
    // life 15 gives sin(0.5 pi) = 1, so alpha 255; life 3 gives sin(0.1 pi) of about 0.309, so
    // alpha 78.
    const std::int32_t alpha = toByte(std::sin(static_cast<float>(life) / 30.0f * kPi) * 255.0f);
    m.textAlpha = static_cast<std::uint8_t>(alpha);
    canvas.setTextColor(1.0f, 1.0f, 1.0f, static_cast<float>(alpha) / 255.0f);
    drawTextInBox(canvas, m.scratchText.c_str(), centredLineBox(0.5f * W, 0.85f * H, 0.96f * W, 1.3f * F), 1.3f * F);
    // Restored so text drawn later is not left at the message's alpha.
    m.textAlpha = 255;
  }

  // All 100 bubble slots are scanned, and inactive ones are skipped.
  for (std::int32_t i = 0; i < 100; ++i) {
    const bubble b = getBubble(gd, i);
    if (!b.active) continue;
    canvas.setTextScale(gd.iPad() ? 0.8f * F : F);
    canvas.setTextShadowOffset(1.0f, -1.0f);
    canvas.setTextColor(b.c_r / 255.0f, b.c_g / 255.0f, b.c_b / 255.0f, 0.85f);
    const float k = canvas.textScale();
    // Centred on the bubble's place, and shrunk rather than leave the screen at its edge.
    const float room = 2.0f * std::clamp(std::min(b.position.x, W - b.position.x), 0.0f, 0.5f * W);
    // Each bubble's two lines sit a third of the text scale above and below its y. Example: x 50
    // on a width of 800 gives a room of 100.
    setOverlayText(m.scratchText, b.line1.c_str());
    drawTextInBox(canvas, m.scratchText.c_str(), centredLineBox(b.position.x, b.position.y + k / 3.0f, room, k), k);
    setOverlayText(m.scratchText, b.line2.c_str());
    drawTextInBox(canvas, m.scratchText.c_str(), centredLineBox(b.position.x, b.position.y - k / 3.0f, room, k), k);
  }
  canvas.setFont(0);

  const xt::Sprite* meter = canvas.sprite("button_meter.tga");
  const float mw = spriteW(meter) * s * 1.2f;
  const float mh = spriteH(meter) * s * 1.2f;
  const float left = (W - mw) * 0.5f;
  const float startX = gd.level_start().x;
  const float finishX = gd.level_finish().x;
  const float prog = meterProgress(riderLevelX(gd), startX, finishX, mw);

  const xt::Sprite* red = canvas.sprite("Minimap-Checkpoint-Red.tga");
  const xt::Sprite* yellow = canvas.sprite("Minimap-Checkpoint-Yellow.tga");
  const float iw = spriteW(red) * s * 0.8f * 0.5f;
  const float ih = spriteH(red) * s * 0.8f * 0.5f;
  // The count is capped at checkpoints_capacity, so the loop never asks getCheckpoint past it.
  const std::int32_t checkpoints = std::min(gd.checkpoint_count(), static_cast<std::int32_t>(gd.checkpoints_capacity));
  for (std::int32_t i = 0; i < checkpoints; ++i) {
    const checkpoint cp = getCheckpoint(gd, i);
    // Unchecked checkpoints hold alpha 150/255 once hide drops below 105, which first happens at
    // timer 6 (hide 102). Before that, after the finish, and for checked ones, they follow vis.
    const float alpha = !cp.checked && fade.hide < 105 ? 150.0f / 255.0f : vis;
    const float at = meterOffset(cp.position.x, startX, finishX, mw);
    drawPlainQuad(canvas, left + at - iw / 1.5f, 0.95f * H + 0.5f * ih, iw, ih,
                  cp.type == kZadodizCheckpoint ? yellow : red, white(alpha), 7.2f);
  }

  const xt::Sprite* icon = canvas.sprite(riderIconSprite(gd.player_character()));
  const float cw = spriteW(icon) * s * 0.75f * 0.5f;
  const float ch = spriteH(icon) * s * 0.75f * 0.5f;
  drawPlainQuad(canvas, left + prog - 0.5f * cw, 0.95f * H + 0.5f * ch, cw, ch, icon, white(vis), 7.8f);
  drawPlainQuad(canvas, left, 0.99f * H, mw, mh, meter, white(vis), 6.8f);

  // The buttons where their controls answer (Layout.h, Controls.h).
  const HudButtons buttons = hudButtons(m, canvas);
  const auto drawButtonQuad = [&](const OverlayRect& r, const char* picture, float alpha, float z) {
    drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(picture), white(alpha), z);
  };
  drawButtonQuad(buttons.retry.drawn, kHudRetryPicture, vis, 6.8f);
  // The pause button ignores the fade and is always opaque.
  drawButtonQuad(buttons.pause.drawn, kHudPausePicture, 1.0f, 6.8f);
  if (gd.isCrashed()) drawButtonQuad(buttons.crashRestart.drawn, kHudCrashRestartPicture, vis, 8.0f);
  if (gd.le_can_edit()) {
    // The edit button shows its pressed picture and rectangle while the riding controls report the
    // race editor control under the pointer; the two rectangles may differ in size.
    const bool pressed = isControl(ridingControls(gd, m, canvas).underPointer(gd, m), ControlId::RaceEditor);
    drawButtonQuad(pressed ? buttons.edit.pressed : buttons.edit.drawn,
                   pressed ? kHudEditPressedPicture : kHudEditPicture, 1.0f, 6.0f);
  }

  setOverlayText(m.scratchText, gd.intToTime(hudRaceTime(gd)).c_str());
  canvas.setTextScale(gd.iPad() ? 1.25f * F : 1.35f * F);
  canvas.setFont(1);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, static_cast<float>(fade.vis) * 0.95f / 255.0f);
  // Placed by a fixed sample's width so the time stands still while its digits change.
  const float tw = canvas.textWidth("44:44:444");
  drawTextInBox(canvas, m.scratchText.c_str(), lineBox(0.5f * W - 0.5f * tw, 0.92f * H, 1.2f * tw, canvas.textScale()),
                canvas.textScale(), TextAlign::Left);

  // Its alpha is `hide`, so the restart count shows before the run moves off and after the finish,
  // and fades out as the HUD fades in.
  if (gd.race_retry_count() > 0) {
    canvas.setTextScale(0.9f * F);
    setOverlayText(m.scratchText, gd.ordinalNumberFormat(gd.race_retry_count()).c_str());
    appendOverlayText(m.scratchText, " RESTART");
    canvas.setTextColor(1.0f, 1.0f, 1.0f, hide);
    drawTextInBox(canvas, m.scratchText.c_str(), lineBox(0.01f * W, 0.99f * H, 0.45f * W, 0.9f * F), 0.9f * F,
                  TextAlign::Left);
  }

  // The plate is centred on the origin, and the matrix built from the translation and
  // overlayRotationZ(5) carries it to 0.5 W, 0.7 H.
  if (!gd.isFinished() && gd.isCrashed() && !gd.camera_mode()) {
    const xt::Sprite* plate = canvas.sprite("Plate-Crashed-Mac.tga");
    const float w = spriteW(plate) * s, h = spriteH(plate) * s;
    xt::Mat4 transform;
    xt::Mat4::multiply(transform, overlayTranslation(0.5f * W, 0.7f * H, 0.0f), overlayRotationZ(5.0f));
    drawQuad(canvas, -0.5f * w, 0.5f * h, w, h, plate, white(1.0f), 110.0f, transform);
  }

  // Drawn last, over the rest, and given the fade's hide value.
  drawTutorialScreens(gd, canvas, fade.hide);
}
