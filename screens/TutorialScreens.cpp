#include "screens/TutorialScreens.h"

#include <algorithm>

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "game/world/LevelLoader.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/UiMetrics.h"
#include "xt/gl/TextureAtlas.h"

namespace {

constexpr const char* kGradient = "Tutorial-Gradient-01.tga";
constexpr const char* kScreenLeft = "Tutorial-Screen-01.tga";
constexpr const char* kScreenRight = "Tutorial-Screen-02.tga";
constexpr const char* kKeyFrame = "Tutorial-ButtonFrame-Mac.tga";

// The overlay's usual blend, and the multiply the gradient darkens the scene with.
constexpr std::int32_t kModeAlphaBlend = 8;
constexpr std::int32_t kModeMultiply = 9;

// A sprite that is not loaded has no size (-1): it takes no room instead of a mirrored one.
float spriteW(const xt::Sprite* s) { return static_cast<float>(std::max(s->width, 0)); }
float spriteH(const xt::Sprite* s) { return static_cast<float>(std::max(s->height, 0)); }

OverlayColour white(float alpha) { return {1.0f, 1.0f, 1.0f, alpha}; }

// The pictures show the keys the game starts with on their key caps (64 of their pixels
// square, at these corners). A cap whose key the player has bound to another is covered
// with a blank face and shows the bound key instead, as the control hints below do.
struct PictureKey {
  float x, y;             // the cap's top-left corner in the picture's pixels
  std::uint16_t printed;  // the key the picture shows
  std::uint16_t (GameData::*bound)() const;
};
constexpr float kPictureWidth = 380.0f, kPictureHeight = 240.0f, kCapSize = 64.0f;
constexpr PictureKey kDriveKeys[2] = {{30.0f, 66.0f, kKeyUp, &GameData::key_accelerate},
                                      {30.0f, 148.0f, kKeyDown, &GameData::key_brake}};
constexpr PictureKey kLeanKeys[2] = {{30.0f, 66.0f, kKeyLeft, &GameData::key_lean_backward},
                                     {30.0f, 148.0f, kKeyRight, &GameData::key_lean_forward}};
// The cap's face, and the ink its signs are printed in.
constexpr OverlayColour kCapFace{0.95f, 0.96f, 0.97f, 1.0f};
constexpr float kCapInk[3] = {0x15 / 255.0f, 0x20 / 255.0f, 0x2B / 255.0f};

void drawBoundKeys(const GameData& gd, OverlayCanvas& canvas, const PictureKey (&keys)[2], float left, float top,
                   float w, float h, float a) {
  const float kx = w / kPictureWidth, ky = h / kPictureHeight;
  for (const PictureKey& k : keys) {
    const std::uint16_t key = (gd.*k.bound)();
    if (key == k.printed || key == 0) continue;
    const float x = left + k.x * kx, y = top - k.y * ky, size = kCapSize * kx;
    drawPlainQuad(canvas, x + 0.1f * size, y - 0.08f * size, 0.8f * size, 0.7f * size, canvas.sprite("white01.png"),
                  {kCapFace.r, kCapFace.g, kCapFace.b, a}, 21.0f);
    const OverlayPoint centre{x + 0.5f * size, y - 0.44f * size};
    float degrees = 0.0f;
    if (keyArrowAngle(key, &degrees)) {
      const float side = 0.45f * size;
      xt::Mat4 turn;
      xt::Mat4::multiply(turn, overlayTranslation(centre.x, centre.y, 0.0f), overlayRotationZ(degrees));
      drawQuad(canvas, -0.5f * side, 0.5f * side, side, side, canvas.sprite(kKeyArrowSprite),
               {kCapInk[0], kCapInk[1], kCapInk[2], a}, 22.0f, turn);
      continue;
    }
    char text[4];
    keyText(key, text);
    canvas.flushAll();
    canvas.setFont(0);
    canvas.setTextColor(kCapInk[0], kCapInk[1], kCapInk[2], a);
    canvas.setTextScale(0.5f * size);
    canvas.setTextScale(fitTextScale(canvas.textScale(), canvas.textWidth(text), 0.7f * size));
    drawOnKeyCap(canvas, text, {x, y, size, size});
    canvas.flushAll();
  }
}

void drawTutorialPictures(GameData& gd, OverlayCanvas& canvas) {
  const std::int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
  const float a = tutorialScreenAlpha(frame);
  if (a <= 0.0f || !gd.right_handed() || !isTutorialLevel(gd.actual_luid())) return;

  const UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, s = m.uiScale;
  canvas.setMode(kModeMultiply);
  drawPlainQuad(canvas, 0.0f, H, W, H, canvas.sprite(kGradient), white(a), 5.0f);
  canvas.setMode(kModeAlphaBlend);

  // Either side of the centre line, each a twentieth of its own width away from it.
  const xt::Sprite* left = canvas.sprite(kScreenLeft);
  const float w1 = spriteW(left) * s, h1 = spriteH(left) * s;
  drawPlainQuad(canvas, 0.5f * W - 1.05f * w1, 0.95f * H, w1, h1, left, white(a), 20.0f);
  const xt::Sprite* right = canvas.sprite(kScreenRight);
  const float w2 = spriteW(right) * s, h2 = spriteH(right) * s;
  drawPlainQuad(canvas, 0.5f * W + 0.05f * w2, 0.95f * H, w2, h2, right, white(a), 20.0f);
  drawBoundKeys(gd, canvas, kDriveKeys, 0.5f * W - 1.05f * w1, 0.95f * H, w1, h1, a);
  drawBoundKeys(gd, canvas, kLeanKeys, 0.5f * W + 0.05f * w2, 0.95f * H, w2, h2, a);
}

void drawControlHints(GameData& gd, OverlayCanvas& canvas, std::int32_t hide) {
  if (hide <= 0) return;
  // The HUD's fade never leaves 0..255; held there all the same, so no hint is brighter
  // than opaque.
  const float ka = static_cast<float>(std::min(hide, 255)) / 255.0f;
  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, s = m.uiScale, F = m.baseFontSize;

  const xt::Sprite* frameSprite = canvas.sprite(kKeyFrame);
  const float fw = spriteW(frameSprite) * s * 0.5f;
  const float fh = spriteH(frameSprite) * s * 0.5f;

  // Brake and drive on the left, the lean pair from the right edge so it follows any width.
  struct ControlFrame {
    float left;
    float centre;
    const char* label;
    std::uint16_t key;
  };
  const ControlFrame brake{0.5f * fw, fw, "BRAKE", gd.key_brake()};
  const ControlFrame drive{2.0f * fw, 2.5f * fw, "DRIVE", gd.key_accelerate()};
  const ControlFrame leanRight{W - 1.5f * fw, W - fw, "RIGHT", gd.key_lean_forward()};
  const ControlFrame leanLeft{W - 3.0f * fw, W - 2.5f * fw, "LEFT", gd.key_lean_backward()};
  const ControlFrame* const framesInOrder[4] = {&brake, &drive, &leanRight, &leanLeft};

  for (const ControlFrame* f : framesInOrder)
    drawPlainQuad(canvas, f->left, 1.5f * fh, fw, fh, frameSprite, white(ka), 20.0f);

  // The labels share one scale, shrunk until the widest leaves a gap to its neighbour
  // (frame centres are 1.5 fw apart); the title shrinks until it stays a quarter frame clear
  // of the right edge. At full size a wide font runs "BRAKE" into "DRIVE" and the title off
  // the screen.
  const float textScale = 1.1f * F;
  canvas.setTextScale(textScale);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, ka);
  float labelScale = textScale;
  for (const ControlFrame* f : framesInOrder)
    labelScale = std::min(labelScale, fitTextScale(textScale, canvas.textWidth(f->label), 1.4f * fw));
  const char* const title = "LEAN CONTROLS:";
  const float titleScale = fitTextScale(textScale, canvas.textWidth(title), 3.0f * fw);
  // Each label under its frame, above the screen's bottom edge; the title over the lean
  // pair.
  for (const ControlFrame* f : framesInOrder) {
    OverlayRect room = centredLineBox(f->centre, 0.5f * fh, 1.4f * fw, labelScale);
    room.h = std::min(room.h, room.y);
    drawTextInBox(canvas, f->label, room, labelScale);
  }
  drawTextInBox(canvas, title, centredLineBox(W - 1.75f * fw, 2.0f * fh, 3.0f * fw, titleScale), titleScale);
  canvas.setTextScale(textScale);

  // "P" in a small frame hanging just under the pause button, where the HUD draws it.
  const OverlayRect pause = hudButtons(m, canvas).pause.drawn;
  const float pauseCentre = pause.x + 0.5f * pause.w;
  const OverlayRect pauseCap{pauseCentre - 0.22f * fw, pause.y - pause.h - 0.011f * fh, 0.44f * fw, 0.44f * fh};
  drawPlainQuad(canvas, pauseCap.x, pauseCap.y, pauseCap.w, pauseCap.h, frameSprite, white(ka), 20.0f);
  drawOnKeyCap(canvas, "P", pauseCap);

  canvas.setTextScale(2.0f * F);
  setOverlayText(m.scratchText, "");
  for (const ControlFrame* f : {&brake, &drive, &leanLeft, &leanRight}) {
    drawKeyHint(canvas, f->key, {f->centre, fh}, 0.4f, ka, {f->left, 1.5f * fh, fw, fh});
    setOverlayText(m.scratchText, "");
  }
}

}  // namespace

float tutorialScreenAlpha(std::int32_t frame) {
  if (frame > 4) return 0.0f;
  return frame < 0 ? 1.0f : static_cast<float>(frame) / -5.0f + 1.0f;
}

void drawTutorialScreens(GameData& gd, OverlayCanvas& canvas, std::int32_t hide) {
  drawTutorialPictures(gd, canvas);
  drawControlHints(gd, canvas, hide);
}
