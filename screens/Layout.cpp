/*
 * Computes the rectangles of each screen's buttons, cards, bars and sliders from UiMetrics, sprite
 * sizes and GameData, and draws nothing. The drawing code and the pointer tests both call these
 * functions, so the same inputs give both the same rectangles. Many buttons come as LayoutButton
 * triples: rest and pressed rectangles sized from their two sprites, and a press area, often
 * widened with unionOf where presses reach beyond the picture. Some results build on others:
 * settingsSliderKnob recomputes settingsPageLayout for its track, checkpointSwitch takes its room
 * from topListsLeft, and hudButtons takes its corner buttons from hudCorners.
 */
#include "screens/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/state/GameData.h"
#include "game/state/PointerHitTest.h"
#include "game/update/HudCorners.h"
#include "game/world/Animations.h"
#include "screens/DifficultyCards.h"
#include "screens/LevelSelect.h"
#include "screens/OverlayFrame.h"
#include "screens/OverlayToolkit.h"
#include "screens/SettingsPanel.h"

namespace {

// The scales are applied in the order the drawing always has (sprite pixels x ui scale x
// factor), so a rectangle matches its quad to the last bit.
constexpr float kRowButtonScale = 1.13f;
constexpr float kCardScale = 1.065f;
constexpr float kMenuButtonScale = 1.2f;
constexpr float kExitButtonScale = 0.6f;
constexpr float kLinkIconScale = 1.5f;

// A button whose picture keeps its size when pressed and which is pressed exactly where it is
// drawn.
LayoutButton still(const OverlayRect& r) { return {r, r, r}; }

// Shared by the settings buttons and the key set-up rows, so both have the same row height.
float thickButtonHeight(const UiMetrics& m, SpriteSizes& sizes) {
  return sizes.spriteSize(kThickButton).h * m.uiScale * kRowButtonScale;
}

}  // namespace

// The negated tests also treat a NaN size as empty, and two empty rectangles give b. Example: {0,
// 10, 4, 4} (y 6..10) and {2, 12, 4, 4} (y 8..12) give left 0, right 6, top 12, bottom 6, so {0,
// 12, 6, 6}.
OverlayRect unionOf(const OverlayRect& a, const OverlayRect& b) {
  // An empty rectangle adds nothing.
  if (!(a.w > 0.0f && a.h > 0.0f)) return b;
  if (!(b.w > 0.0f && b.h > 0.0f)) return a;
  const float left = std::min(a.x, b.x);
  const float right = std::max(a.x + a.w, b.x + b.w);
  const float top = std::max(a.y, b.y);
  const float bottom = std::min(a.y - a.h, b.y - b.h);
  return {left, top, right - left, top - bottom};
}

bool pointerInRect(const GameData& gd, const UiMetrics& m, const OverlayRect& r) {
  // The pointer goes in as distances from the top and left edges, and flip_screen tells
  // hitTestRect to mirror the test.
  return hitTestRect(gd, m.pointerFromTop, m.pointerFromLeft, r.x, r.y, r.w, r.h, gd.flip_screen());
}

namespace {

OverlayRect overlayRect(const HudRect& r) { return {r.x, r.y, r.w, r.h}; }
// A corner button keeps its picture size when pressed, so pressed copies drawn; the press area is
// HudCorners' own area, which may differ from the drawn one.
LayoutButton cornerButton(const HudCornerButton& b) {
  const OverlayRect drawn = overlayRect(b.drawn);
  return {drawn, drawn, overlayRect(b.area)};
}

}  // namespace

float hudMeterWidth(const UiMetrics& m, SpriteSizes& sizes) {
  return sizes.spriteSize(kHudMeterPicture).w * m.uiScale * 1.2f;
}

HudButtons hudButtons(const UiMetrics& m, SpriteSizes& sizes) {
  const float W = m.screenWidth, H = m.screenHeight, s = m.uiScale;
  HudCornerPictures pictures;
  const OverlaySize retry = sizes.spriteSize(kHudRetryPicture);
  const OverlaySize pause = sizes.spriteSize(kHudPausePicture);
  const OverlaySize resume = sizes.spriteSize(kHudResumePicture);
  pictures.retryW = retry.w;
  pictures.retryH = retry.h;
  pictures.pauseW = pause.w;
  pictures.pauseH = pause.h;
  pictures.resumeW = resume.w;
  pictures.resumeH = resume.h;
  // Only these three sprite sizes and the screen metrics go into hudCorners, so any other caller
  // giving the same values gets the same corners.
  const HudCorners corners = hudCorners(W, H, s, pictures);
  HudButtons out;
  out.retry = cornerButton(corners.retry);
  out.pause = cornerButton(corners.pause);
  out.resume = cornerButton(corners.resume);

  // Left of the meter's middle, its top a quarter of its height above the meter's.
  const OverlaySize again = sizes.spriteSize(kHudCrashRestartPicture);
  const float w = s * again.w, h = s * again.h;
  // Example: W 1000, meter 400, w 100 give left (1000 - 400 - 93) / 2 = 253.5 and right 353.5,
  // overlapping the meter, which starts at 300, by 53.5.
  const float left = 0.5f * (W - hudMeterWidth(m, sizes) - 0.93f * w);
  out.crashRestart.drawn = {left, 0.99f * H - 0.75f * h, w, h};
  out.crashRestart.pressed = out.crashRestart.drawn;
  // The area's bottom, 0.99 H - 1.75 h, equals the drawn quad's bottom, so the area is the quad
  // plus 0.75 h above it up to 0.99 H.
  out.crashRestart.area = {left, 0.99f * H, w, 1.75f * h};

  const OverlaySize edit = sizes.spriteSize(kHudEditPicture);
  const OverlaySize editPressed = sizes.spriteSize(kHudEditPressedPicture);
  // Its top is the screen's top edge, at 0.7 W across; the pressed rectangle takes the pressed
  // sprite's own size.
  out.edit.drawn = {0.7f * W, H, s * edit.w, s * edit.h};
  out.edit.pressed = {0.7f * W, H, s * editPressed.w, s * editPressed.h};
  out.edit.area = out.edit.drawn;
  return out;
}

AlertButtons alertButtons(const GameData& gd, const UiMetrics& m) {
  const AlertBoxSize box = alertBoxSize(m.screenHeight, m.uiScale);
  const auto H = static_cast<float>(box.height);
  const auto W = static_cast<float>(box.width);
  const auto k = static_cast<float>(box.k);
  const float bw = 0.4f * W;
  // The button height scales with the screen height and ui scale, not with the box's height.
  const float bh = m.screenHeight * 0.1f * m.uiScale * k;
  const float top = m.screenHeight * 0.5f - 0.17f * H;
  const std::string& ok = gd.ui_alert_ok_button_title();
  const std::string& cancel = gd.ui_alert_cancel_button_title();
  AlertButtons out;
  auto add = [&](const std::string& title, bool isOk, float left) {
    // count doubles as the next index; at most two adds run, so it stays within the arrays of 2.
    const auto i = static_cast<std::size_t>(out.count++);
    out.rects[i] = {left, top, bw, bh};
    // Stores the address of the string gd returned by reference rather than a copy, so the pointer
    // is only good while that string lives.
    out.titles[i] = &title;
    out.ok[i] = isOk;
  };
  if (!ok.empty() && !cancel.empty()) {
    // Example with box width 500: two buttons 200 wide span from mid - 212.5 to mid - 12.5 and
    // from mid + 12.5 to mid + 212.5, leaving a centred gap of 25 (0.05 W).
    add(ok, true, (m.screenWidth - 0.85f * W) / 2.0f);
    add(cancel, false, (m.screenWidth + 0.05f * W) / 2.0f);
  } else if (!ok.empty() || !cancel.empty()) {
    // A lone cancel title is the one button's label: an unlabelled button would not say
    // what it does.
    add(ok.empty() ? cancel : ok, !ok.empty(), (m.screenWidth - 0.4f * W) / 2.0f);
  }
  return out;
}

LayoutButton menuRowButton(const UiMetrics& m, SpriteSizes& sizes, float centreX, const char* normal,
                           const char* pressed, const char* tested) {
  const float top = 0.2f * m.screenHeight;
  const float S = m.uiScale;
  auto centred = [&](const char* name) {
    const OverlaySize s = sizes.spriteSize(name);
    const float w = s.w * S * kRowButtonScale, h = s.h * S * kRowButtonScale;
    return OverlayRect{centreX - 0.5f * w, top, w, h};
  };
  return {centred(normal), centred(pressed), centred(tested)};
}

DifficultyCardsLayout difficultyCardsLayout(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes,
                                            bool levelSelect, float slide) {
  const float W = m.screenWidth;
  const float s = kCardScale * m.uiScale;
  auto scaled = [&](const char* name) {
    const OverlaySize size = sizes.spriteSize(name);
    return OverlaySize{s * size.w, s * size.h};
  };
  DifficultyCardsLayout out;
  const OverlaySize bar = scaled(kBottomBarSprite);
  const float barLeft = 0.5f * W - 0.5f * bar.w;
  const OverlaySize easy = scaled(difficultyCard(0)->sprite);
  // slide 0 puts the cards' tops at y 0, the screen's bottom edge, so they lie below it; slide 1
  // raises them by one easy-card height.
  const float top = easy.h * slide;

  float previousHeight = easy.h;
  float extremeHeight = 0.0f;
  for (std::int32_t d = 0; d < kDifficultyCount; ++d) {
    const OverlaySize size = scaled(difficultyCard(d)->sprite);  // every card sized by its plain sprite
    // The chosen tab stands a tenth of the card before it higher.
    const float y = levelSelect && gd.menu_levels_tab() == d ? top + 0.1f * previousHeight : top;
    float x = barLeft;
    // With equal widths 100 and s = 1, the lefts are bar + 7, + 104, + 201 and + 300, so
    // neighbouring cards overlap by 3, 3 and 1.
    switch (d) {
      case 0:
        x += 7.0f * s;
        break;
      case 1:
        x += 4.0f * s + size.w;
        break;
      case 2:
        x += s + 2.0f * size.w;
        break;
      default:
        x += 3.0f * size.w;
        break;
    }
    out.cards[static_cast<std::size_t>(d)] = {x, y, size.w, size.h};
    out.toPlay[static_cast<std::size_t>(d)] = levelsToPlay(gd, d);
    if (out.toPlay[static_cast<std::size_t>(d)] > 0) {
      // The ui scale: the bubble is not a card.
      const OverlaySize b = sizes.spriteSize(kNotificationBubbleSprite);
      const float bw = m.uiScale * b.w, bh = m.uiScale * b.h;
      // Standing on the card's top-right corner, above the tab's name: a third of the way
      // down, it covered the name's end ("EXTREME", "MEDIUM").
      out.bubbles[static_cast<std::size_t>(d)] = {x + size.w - 0.8f * bw, y + bh - 0.1f * size.h, bw, bh};
    }
    previousHeight = size.h;
    // Only the last card's height is kept, and it stays 0 if the loop never reaches that index.
    if (d == kDifficultyCount - 1) extremeHeight = size.h;
  }

  // The editor card keeps its place whatever the slide: right-aligned to the bar's end.
  const OverlaySize editor = scaled(kEditorCardSprite);
  out.editor = {0.5f * W + 0.5f * bar.w - editor.w, 0.95f * extremeHeight, editor.w, editor.h};
  // Its top at its own height puts the bar on the screen's bottom edge, covering y 0 to bar.h,
  // whatever the slide.
  out.bar = {0.5f * W - bar.w / 2.0f, bar.h, bar.w, bar.h};
  return out;
}

LayoutButton levelSelectBackButton(const UiMetrics& m, SpriteSizes& sizes) {
  const OverlaySize s = sizes.spriteSize(kLevelSelectBack);
  return still({0.05f * m.screenWidth, 0.99f * m.screenHeight, s.w * m.uiScale, s.h * m.uiScale});
}

float levelCardLeft(const GameData& gd, const LevelSelectRow& row, std::int32_t slot) {
  // Example: offset -50, polaroid width 200, slot 2 give -50 + 400 = 350.
  return row.offset + static_cast<float>(slot) * gd.polaroid_width();
}

OverlayPoint levelCardCentre(const GameData& gd, const UiMetrics& m, const LevelSelectRow& row, std::int32_t slot) {
  // The centre lies 0.55 of a polaroid width into its slot, not halfway.
  return {levelCardLeft(gd, row, slot) + 0.55f * gd.polaroid_width(), 0.83f * m.screenHeight - 0.5f * m.cardWidth};
}

bool levelCardOnScreen(const GameData& gd, const UiMetrics& m, const LevelSelectRow& row, std::int32_t slot) {
  const float x = levelCardLeft(gd, row, slot);
  // A card counts while its slot stretched to 1.2 polaroid widths crosses x 0: with width 200, a
  // left of -230 gives -230 + 240 = 10, which is still on screen.
  return x + 1.2f * gd.polaroid_width() > 0.0f && x < m.screenWidth;
}

float cardTilt(std::span<const float> cardAngles, std::int32_t slot, std::int32_t frame) {
  const float base = cardBaseTilt(cardAngles, slot);
  // The wobble is 0.01 at most, and its rate is scaled by the base tilt, so an upright card (base
  // 0) gives sin(0) = 0 and never wobbles.
  const float angle = base + 0.01f * std::sin(static_cast<float>(frame) * base / 10.0f);
  return std::isfinite(angle) ? angle : 0.0f;
}

LevelCardPlace levelCardPlace(const GameData& gd, const UiMetrics& m, const LevelSelectRow& row,
                              std::span<const float> cardAngles, std::int32_t slot) {
  LevelCardPlace out;
  out.centre = levelCardCentre(gd, m, row, slot);
  // Without an image animator frame 0 is used, the wobble term is 0 and the card rests at its base
  // tilt.
  const std::int32_t frame = gd.ianimator() ? gd.ianimator()->getFrame() : 0;
  out.angle = cardTilt(cardAngles, slot, frame);
  const float w = kLevelCardScale * gd.polaroid_width(), h = kLevelCardScale * m.cardWidth;
  // The face's top is half its height above the centre, following the top-left convention.
  out.face = {out.centre.x - 0.5f * w, out.centre.y + 0.5f * h, w, h};
  return out;
}

ModeBarPicture modeBarPicture(std::int32_t setting, const OverlayRect& bar) {
  static constexpr const char* kPictures[3] = {
      "Menu-Item-Checkpoints-02-Some.tga", "Menu-Item-Checkpoints-01-Extra.tga", "Menu-Item-Checkpoints-03-None.tga"};
  ModeBarPicture out;
  // A setting outside 0..2 returns the default: null picture and an empty rectangle.
  if (setting < 0 || setting > 2) return out;
  out.picture = kPictures[setting];
  out.drawn = bar;
  return out;
}

MainMenuButtons mainMenuButtons(const UiMetrics& m, SpriteSizes& sizes) {
  const float W = m.screenWidth, H = m.screenHeight, u = m.uiScale;
  auto scaled = [&](const char* name, float scale) {
    const OverlaySize s = sizes.spriteSize(name);
    return OverlaySize{scale * s.w, scale * s.h};
  };
  MainMenuButtons out;

  const OverlaySize a = scaled(kAchievementsButton, kMenuButtonScale * u);
  const OverlaySize ap = scaled("Menu-Item-Achievements-Pressed.tga", kMenuButtonScale * u);
  // Hangs left of the middle: its pressed sprite keeps its right edge there.
  out.achievements.drawn = {0.5f * W - a.w, H, a.w, a.h};
  out.achievements.pressed = {0.5f * W - ap.w, H, ap.w, ap.h};
  out.achievements.area = out.achievements.drawn;

  const OverlaySize l = scaled(kLeaderboardsButton, kMenuButtonScale * u);
  const OverlaySize lp = scaled("Menu-Item-Leaderboards-Pressed.tga", kMenuButtonScale * u);
  out.leaderboards.drawn = {0.5f * W, H, l.w, l.h};
  out.leaderboards.pressed = {0.5f * W, H, lp.w, lp.h};
  out.leaderboards.area = out.leaderboards.drawn;

  // Options uses the ui scale alone, without the 1.2 of the two buttons above.
  const OverlaySize o = scaled(kOptionsButton, u);
  out.options.drawn = {0.05f * W, 0.99f * H, o.w, o.h};
  out.options.pressed = out.options.drawn;
  // Pressed on a rectangle centred on the counters' column, and anywhere in the top-left
  // fifth of the screen, which holds what is drawn of it.
  out.options.area = unionOf({0.15f * H - o.w / 2.0f, 0.99f * H, o.w, o.h}, {0.0f, H, 0.2f * W, 0.2f * H});

  const OverlaySize e = scaled(kExitButton, kExitButtonScale * u);
  // Exit is centred 0.15 H from the right edge, mirroring the options column; its area is the
  // top-right fifth alone.
  out.exit.drawn = {W - 0.15f * H - e.w / 2.0f, 0.97f * H, e.w, e.h};
  out.exit.pressed = out.exit.drawn;
  out.exit.area = {0.8f * W, H, 0.2f * W, 0.2f * H};
  return out;
}

// Example: 1024 x 768 gives 1024 - 345.6 = 678.4.
float topListsLeft(const UiMetrics& m) { return m.screenWidth - 0.45f * m.screenHeight; }

namespace {

// A checkpoint-setting bar centred across with its top at `top` (a fraction of H), 1.2 times
// its picture, and no wider than `room`, its height shrunk alike.
OverlayRect modeBar(const UiMetrics& m, SpriteSizes& sizes, float top, float room) {
  const OverlaySize picture = sizes.spriteSize(kCheckpointSwitchSprite);
  float w = 1.2f * m.uiScale * picture.w, h = 1.2f * m.uiScale * picture.h;
  // Shrinks keeping the aspect: width 400, height 100, room 300 give 300 x 75. A negative room
  // gives 0 x 0, and the w > 0 test keeps a zero width out of the division.
  if (w > room && w > 0.0f) {
    h *= std::max(room, 0.0f) / w;
    w = std::max(room, 0.0f);
  }
  return {0.5f * m.screenWidth - 0.5f * w, top * m.screenHeight, w, h};
}

}  // namespace

OverlayRect checkpointSwitch(const UiMetrics& m, SpriteSizes& sizes) {
  // Twice the distance from the middle to the lists' edge less 0.01 H, since the bar is centred.
  // At 1024 x 768: 2 x (678.4 - 7.68 - 512) = 317.44.
  const float room = 2.0f * (topListsLeft(m) - 0.01f * m.screenHeight - 0.5f * m.screenWidth);
  return modeBar(m, sizes, kCheckpointBarTop, room);
}

OverlayRect boardModeBar(const UiMetrics& m, SpriteSizes& sizes) {
  // An infinite room never triggers the shrink.
  return modeBar(m, sizes, kBoardTabsTop, std::numeric_limits<float>::infinity());
}

CharacterPanelButtons characterPanelButtons(const UiMetrics& m, SpriteSizes& sizes) {
  const float W = m.screenWidth, H = m.screenHeight, u = m.uiScale;
  // P sets the ring's place: centreX is 1.45 P left of the right edge, and "SELECT" sits 0.75 P
  // right of it.
  const float P = 0.35f * H;
  CharacterPanelButtons out;
  out.centreX = W - 1.45f * P;
  const OverlaySize b = sizes.spriteSize(kBackButton);
  out.back = still({0.05f * W, 0.2f * H, u * b.w, u * b.h});
  // The added region covers x 0..0.3 W and y 0..0.3 H.
  out.back.area = unionOf(out.back.drawn, {0.0f, 0.3f * H, 0.3f * W, 0.3f * H});
  out.select = {out.centreX + 0.75f * P, 0.16f * H, 0.2f * H, 0.11f * H};
  // The added region starts 0.7 P right of the centre and covers y 0..0.2 H.
  out.selectArea = unionOf(out.select, {out.centreX + 0.7f * P, 0.2f * H, 0.3f * W, 0.2f * H});
  return out;
}

LayoutButton panelBackButton(const UiMetrics& m, SpriteSizes& sizes) {
  const float W = m.screenWidth, H = m.screenHeight;
  const OverlaySize b = sizes.spriteSize(kBackButton);
  const float w = b.w * m.uiScale, h = b.h * m.uiScale;
  LayoutButton out;
  out.drawn = {0.05f * W, 0.99f * H, w, h};
  out.pressed = out.drawn;
  // Pressed anywhere in the top-left fifth of the screen, and wherever it is drawn (on a
  // narrow screen it reaches out of that fifth).
  out.area = unionOf(out.drawn, {0.0f, H, 0.2f * W, 0.2f * H});
  return out;
}

SettingsPageLayout settingsPageLayout(const UiMetrics& m, SpriteSizes& sizes, float slide) {
  const float W = m.screenWidth, H = m.screenHeight, S = m.uiScale;
  SettingsPageLayout out;

  const OverlaySize bar = sizes.spriteSize("Settings-Slider.tga");
  const float bw = bar.w * S * kRowButtonScale, bh = bar.h * S * kRowButtonScale;
  // Dividing by 2.2 rather than 2 sets the tracks slightly right of centred.
  const float barX = 0.5f * W - bw / 2.2f;
  const float barY[4] = {0.81f, 0.7f, 0.59f, 0.48f};
  // The four tops are 0.11 H apart, and every rectangle on the page is lowered by `slide`.
  for (std::size_t i = 0; i < out.sliders.size(); ++i) out.sliders[i] = {barX, barY[i] * H - slide, bw, bh};

  const float wide = 0.47f * H, narrow = 0.33f * H;
  const float bth = thickButtonHeight(m, sizes);
  const float left = 0.5f * W - 0.6f * H, middle = 0.5f * W - narrow / 3.0f, right = 0.5f * W + narrow / 1.4f;
  const float upper = 0.35f * H - slide, lower = 0.21f * H - slide;
  // The order goes down each column before moving right: left column (0.47 H wide), then middle,
  // then right (0.33 H wide), each with its upper row at 0.35 H and its lower row at 0.21 H.
  out.buttons = {OverlayRect{left, upper, wide, bth},     OverlayRect{left, lower, wide, bth},
                 OverlayRect{middle, upper, narrow, bth}, OverlayRect{middle, lower, narrow, bth},
                 OverlayRect{right, upper, narrow, bth},  OverlayRect{right, lower, narrow, bth}};

  const char* linkSprites[3] = {"Settings-Twitter.tga", "Settings-Blogspot.tga", "Settings-Facebook.tga"};
  const float linkY[3] = {0.815f, 0.67f, 0.525f};
  for (std::size_t i = 0; i < out.links.size(); ++i) {
    const OverlaySize icon = sizes.spriteSize(linkSprites[i]);
    const float w = icon.w * S * kLinkIconScale, h = icon.h * S * kLinkIconScale;
    // Each link sits 3.5 of its own icon's widths right of the middle, so icons of different
    // widths start at different x.
    out.links[i] = {0.5f * W + 3.5f * w, linkY[i] * H - slide, w, h};
  }
  return out;
}

SliderKnob settingsSliderKnob(const GameData& gd, const UiMetrics& m, SpriteSizes& sizes, std::int32_t slider,
                              float slide) {
  constexpr float kKnobTops[4] = {0.815f, 0.705f, 0.595f, 0.485f};  // x H
  // Any slider number is clamped to 0..3, and each knob's top sits 0.005 H above its track's top.
  const std::size_t i = static_cast<std::size_t>(std::clamp(slider, 0, 3));
  const float values[4] = {gd.sfx_volume(), gd.music_volume(), gd.crowd_volume(), gd.controls_position()};
  // Recomputes the whole page only to take this track, so the knob follows the same slide and
  // sizes.
  const OverlayRect bar = settingsPageLayout(m, sizes, slide).sliders[i];
  const OverlaySize knob = sizes.spriteSize("Settings-Slider-Button.tga");
  const float kw = knob.w * m.uiScale * kRowButtonScale, kh = knob.h * m.uiScale * kRowButtonScale;
  const float top = kKnobTops[i] * m.screenHeight - slide;
  SliderKnob out;
  out.drawn = {sliderKnobLeft(values[i], bar.x, bar.w, kw), top, kw, kh};
  const float v = std::isnan(values[i]) ? 0.0f : std::clamp(values[i], 0.0f, 1.0f);
  // Example: track x 100, width 400, value 0.5, knob width 20 give a grab strip from 280 to 320,
  // merged with the drawn knob.
  out.grab = unionOf(out.drawn, {bar.x + v * bar.w - kw, top, 2.0f * kw, kh});
  return out;
}

std::array<OverlayRect, 5> keySetupButtons(const UiMetrics& m, SpriteSizes& sizes, float slide) {
  const float W = m.screenWidth, H = m.screenHeight;
  const float step = 0.125f * H;
  // x is 0.5 W plus about 0.208 H; each button is 0.35 H wide and as tall as a thick button.
  const float x = 0.5f * W + 1.25f * H / 6.0f;
  const float bh = thickButtonHeight(m, sizes);
  std::array<OverlayRect, 5> out{};
  for (std::size_t r = 0; r < out.size(); ++r)
    out[r] = {x, 0.81f * H - static_cast<float>(r) * step - slide, 0.35f * H, bh};
  return out;
}
