#include "screens/UserLevelsLayout.h"

#include <algorithm>
#include <cmath>

#include "game/state/GameData.h"
#include "screens/LevelSelect.h"

namespace {

constexpr float kDegreesPerRadian = 57.29577951308232f;
// The tab of the levels fetched by their code.
constexpr std::int32_t kFetchedTab = 4;
// The label buttons of a level card: 0.75 of the card's drawn width, 0.285 of that high.
constexpr float kCardDrawnScale = 1.03f;
constexpr float kLabelWidth = 0.75f;
constexpr float kLabelHeight = 0.285f;
// The delete icon is pressed on a square half as large again as it is drawn.
constexpr float kDeleteAreaScale = 1.5f;

OverlaySize scaled(SpriteSizes& sizes, const char* name, float s) {
  const OverlaySize size = sizes.spriteSize(name);
  return {size.w * s, size.h * s};
}

// The w x h rectangle centred on the card-local point (ox, oy), in the card's upright frame.
OverlayRect onCard(const UserLevelCard& card, float ox, float oy, float w, float h) {
  return {card.centre.x + ox - 0.5f * w, card.centre.y + oy + 0.5f * h, w, h};
}

}  // namespace

bool hasLevelCode(const std::string& code) { return !code.empty() && code != "0" && code != "(null)"; }

SharingStep sharingStep(const GameData& gd, std::int32_t slot) {
  const save_slot_info* info = gd.save_slots_at(slot);
  if (info == nullptr || !info->approved) return SharingStep::TestFirst;
  return hasLevelCode(info->level_uid) ? SharingStep::Shared : SharingStep::ReadyToShare;
}

OverlayRect levelMenuButton(const UiMetrics& m, SpriteSizes& sizes) {
  const OverlaySize b = scaled(sizes, kLevelMenuButton, m.uiScale);
  return {m.screenWidth - b.w, m.screenHeight, b.w, b.h};
}

OverlayRect levelMenuPanel(const UiMetrics& m, SpriteSizes& sizes) {
  const float W = m.screenWidth, H = m.screenHeight;
  const float w = 1.2f * H, top = 0.95f * H, bottom = 0.05f * H;
  float left = 0.5f * (W - w);
  const OverlayRect button = levelMenuButton(m, sizes);
  // Only a button reaching down over the panel's top is in its way.
  if (button.y - button.h < top + 0.01f * H) left = std::min(left, std::max(button.x - 0.01f * H - w, 0.0f));
  return {left, top, w, top - bottom};
}

LevelMenuLayout levelMenuLayout(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  const float s = m.uiScale;
  // The columns are laid out in a width of 1.15 screen heights about the panel's middle.
  const float P = 1.15f * H;
  LevelMenuLayout out;
  out.menuButton = levelMenuButton(m, sizes);
  out.panel = levelMenuPanel(m, sizes);
  const float mid = out.panel.x + 0.5f * out.panel.w;

  const OverlaySize name = scaled(sizes, kLevelNameField, s);
  out.name = {mid - 0.5f * name.w, 0.89f * H, name.w, name.h};
  // The field's border and rounded corners take a twentieth of its width and a seventh of
  // its height on every side.
  out.nameText = {out.name.x + 0.05f * name.w, out.name.y - 0.14f * name.h, 0.9f * name.w, 0.72f * name.h};
  // Between the field and the theme row under it.
  const float fieldBottom = out.name.y - out.name.h;
  out.nameFull = {out.name.x, fieldBottom - 0.005f * H, out.name.w, std::max(fieldBottom - 0.76f * H, 0.0f)};
  float x = mid - 0.5f * P;
  for (std::size_t k = 0; k < out.themes.size(); ++k) {
    const OverlaySize icon = scaled(sizes, kThemeIcons[static_cast<std::size_t>(kLevelMenuThemes[k])], s);
    out.themes[k] = {x, 0.75f * H, 0.957f * icon.w, 0.957f * icon.h};
    x += out.themes[k].w;
  }
  const std::int32_t difficulty = gd.levelDifficulty();
  OverlaySize icon;
  if (difficulty >= 0 && difficulty < 4)
    icon = scaled(sizes, kDifficultyIcons[static_cast<std::size_t>(difficulty)], s);
  out.difficulty = {mid + 2.35f * P / 6.0f - 0.5f * icon.w, 0.87f * H, icon.w, icon.h};

  const float bw = 0.3f * H;
  const float bh = sizes.spriteSize(kThickButton).h * s;
  out.share = {mid + P / 3.0f - 0.5f * bw, 0.25f * H, bw, bh};
  // 2.1, not 2: the copy button sits a little right of the centre.
  out.copy = {mid - bw / 2.1f, 0.25f * H, bw, bh};
  out.quit = {mid - 0.5f * bw - bw, 0.25f * H, bw, bh};

  const OverlaySize back = scaled(sizes, kMenuBack, s);
  out.close = {0.025f * W, 0.95f * H, back.w, back.h};
  out.stepOne = mid - 0.85f * P / 3.0f;
  out.stepTwo = mid + 0.65f * P / 3.0f;
  const float thin = sizes.spriteSize(kThinButton).h * s;
  // The steps' buttons are drawn low in their column and released on a taller area above.
  const float testW = 0.4f * H;
  out.test.drawn = out.test.pressed = {out.stepOne - 0.5f * testW, 0.25f * H, testW, thin};
  out.test.area = {out.stepOne - 0.2f * H, 0.3f * H, 0.4f * H, 0.2f * H};
  const float uploadW = sharingStep(gd, gd.actual_les()) == SharingStep::Shared ? 0.35f * H : 0.4f * H;
  out.upload.drawn = out.upload.pressed = {out.stepTwo - 0.5f * uploadW, 0.25f * H, uploadW, thin};
  const float L = out.stepTwo - 0.2f * H;
  out.upload.area = {L, 0.3f * H, 0.4f * H, 0.2f * H};
  out.tweet = {L, 0.38f * H, 0.4f * H, 0.11f * H};
  out.mail = {L, 0.26f * H, 0.4f * H, 0.11f * H};
  return out;
}

std::int32_t fetchedLevelCount(const GameData& gd) {
  std::int32_t n = 0;
  for (const platform::PlistValue& entry : gd.downloaded_levels_entries())
    n += entry.objectForKey("difficulty").intValue() == kFetchedTab ? 1 : 0;
  return n;
}

std::int32_t userLevelCardCount(const GameData& gd) { return 1 + gd.save_slots_count() + fetchedLevelCount(gd); }

OverlayRect userLevelPictureWindow(const UserLevelCard& card) {
  const float w = kCardDrawnScale * card.P, h = kCardDrawnScale * card.C;
  constexpr float kSide = 18.0f / 276.0f, kTop = 18.0f / 400.0f, kBottom = 196.0f / 400.0f;
  return {(kSide - 0.5f) * w, (0.5f - kTop) * h, (1.0f - 2.0f * kSide) * w, (kBottom - kTop) * h};
}

UserLevelCard userLevelCard(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                            std::span<const float> cardAngles, std::int32_t k, std::int32_t frame) {
  UserLevelCard card;
  card.k = k;
  card.P = gd.polaroid_width();
  card.C = card.P / 0.69f;
  const float H = m.screenHeight;
  const float s = m.uiScale;
  card.centre = {gd.le_slots_offset() + card.P * (static_cast<float>(k) + 0.55f), 0.83f * H - 0.5f * card.C};
  card.angle = cardTilt(cardAngles, k, frame);
  card.transform = overlayTranslation(card.centre.x, card.centre.y, 0.0f);
  card.transform.multiply(overlayRotationZ(card.angle * kDegreesPerRadian));

  if (k == 0) {
    const OverlaySize create = scaled(sizes, kCreateButton, s);
    const OverlaySize createPressed = scaled(sizes, kCreateButtonPressed, s);
    const OverlaySize download = scaled(sizes, kDownloadButton, s);
    const OverlaySize downloadPressed = scaled(sizes, kDownloadButtonPressed, s);
    // Centred 0.53 of their height above and below the card's centre.
    card.create.drawn = card.create.area = onCard(card, 0.0f, 0.53f * create.h, create.w, create.h);
    card.create.pressed = onCard(card, 0.0f, 0.53f * createPressed.h, createPressed.w, createPressed.h);
    card.download.drawn = card.download.area = onCard(card, 0.0f, -0.53f * download.h, download.w, download.h);
    card.download.pressed = onCard(card, 0.0f, -0.53f * downloadPressed.h, downloadPressed.w, downloadPressed.h);
    return card;
  }

  card.bw = kLabelWidth * kCardDrawnScale * card.P;
  card.bh = kLabelHeight * card.bw;
  card.upper = onCard(card, 0.0f, -0.95f * card.bh, card.bw, card.bh);
  card.lower = onCard(card, 0.0f, -1.9f * card.bh, card.bw, card.bh);

  const float faceW = kCardDrawnScale * card.P, faceH = kCardDrawnScale * card.C;
  const OverlaySize tag = scaled(sizes, k <= gd.save_slots_count() ? kTagMyLevel : kTagDownloaded, s);
  card.tag = {card.centre.x + 0.02f * faceW, card.centre.y + 1.01f * 0.5f * faceH, tag.w, tag.h};
  // In the window's top-right corner, a hundredth of the face in from its right edge and
  // below the tag.
  const OverlayRect window = userLevelPictureWindow(card);
  const float x = sizes.spriteSize(kDeleteIcon).w * s;
  const float q = kDeleteAreaScale * x;
  const float ox = window.x + window.w - 0.01f * faceW - 0.5f * x;
  const float oy = std::min(card.tag.y - card.tag.h - card.centre.y, window.y) - 0.01f * faceH - 0.5f * x;
  // Pressed on a square half as large again around it.
  card.remove.drawn = card.remove.pressed = onCard(card, ox, oy, x, x);
  card.remove.area = onCard(card, ox, oy, q, q);

  const float e = sizes.spriteSize(kEditIcon).w * s;
  card.edit.drawn = card.edit.pressed = onCard(card, 0.0f, 0.515f * card.C - 0.2f * e, e, e);
  card.edit.area = onCard(card, 0.0f, 0.515f * card.C - 0.2f * card.bh, card.bw, card.bh);
  return card;
}

bool userLevelCardOnScreen(const GameData& gd, const UiMetrics& m, std::int32_t k) {
  const float P = gd.polaroid_width();
  const float offset = gd.le_slots_offset();
  const auto fk = static_cast<float>(k);
  return (fk + 1.2f) * P + offset > 0.0f && offset + fk * P < m.screenWidth;
}

OverlayRect codeFieldFace(const UiMetrics& m) {
  return {0.4f * m.screenWidth, 0.75f * m.screenHeight, 0.2f * m.screenWidth, 0.09f * m.screenHeight};
}

UserLevelPanels userLevelPanels(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes) {
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  const float s = m.uiScale;
  UserLevelPanels out;
  const OverlaySize back = scaled(sizes, kMenuBack, s);
  const OverlaySize backPressed = scaled(sizes, kMenuBackPressed, s);
  out.codeClose = {{0.18f * W, 0.93f * H, back.w, back.h},
                   {0.18f * W, 0.93f * H, backPressed.w, backPressed.h},
                   {0.18f * W, 0.93f * H, back.w, back.h}};
  out.shareClose = {{0.15f * W, 0.93f * H, back.w, back.h},
                    {0.15f * W, 0.93f * H, backPressed.w, backPressed.h},
                    {0.15f * W, 0.93f * H, back.w, back.h}};
  // Pressed where it is drawn.
  out.codeField = codeFieldFace(m);
  const OverlaySize ok = scaled(sizes, kCodeOkButton, s);
  const OverlaySize okPressed = scaled(sizes, kCodeOkButtonPressed, s);
  out.codeOk = {{0.5f * (W - ok.w), 0.65f * H, ok.w, ok.h},
                {0.5f * (W - okPressed.w), 0.65f * H, okPressed.w, okPressed.h},
                {0.5f * (W - ok.w), 0.65f * H, ok.w, ok.h}};
  const float mailW = 0.28f * W;
  const float thin = sizes.spriteSize(kThinButton).h * s;
  out.shareMail = gd.twitter_supported() ? OverlayRect{0.5f * W - 0.01f * W - mailW, 0.65f * H, mailW, thin}
                                         : OverlayRect{0.5f * (W - mailW), 0.65f * H, mailW, thin};
  out.shareTweet = {0.5f * W + 0.01f * W, 0.65f * H, mailW, thin};
  out.codePanel = {0.2f * W, 0.9f * H, 0.6f * W, 0.55f * H};
  // The share panel is wider: its address line is longer.
  out.sharePanel = {0.165f * W, 0.9f * H, 0.67f * W, 0.55f * H};
  return out;
}
