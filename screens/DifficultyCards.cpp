#include "screens/DifficultyCards.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <limits>

#include "game/state/GameData.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/UiMetrics.h"
#include "xt/gl/TextureAtlas.h"

namespace {

// The hidden joker levels of each difficulty are found by other means than the card's
// bubble, so they never add to it.
constexpr DifficultyCard kCards[kDifficultyCount] = {
    {"Menu-Item-Easy.tga", "Menu-Item-Easy-Pressed.tga", 144, 1, 48, {7, 14}, 0.36f},
    {"Menu-Item-Medium.tga", "Menu-Item-Medium-Pressed.tga", 135, 101, 145, {107, 115}, 0.37f},
    {"Menu-Item-Hard.tga", "Menu-Item-Hard-Pressed.tga", 108, 201, 236, {206, 212}, 0.39f},
    {"Menu-Item-Extreme.tga", "Menu-Item-Extreme-Pressed.tga", 30, 301, 310, {303, 0}, 0.36f},
};

// The widest difficulty's level range.
constexpr std::int32_t kMaxLevelsOfDifficulty = 48;

constexpr float kCardZ = 6.8f;
constexpr float kBubbleZ = 8.0f;
constexpr float kBarZ = 7.0f;

// A text with its drop shadow: the shadow in black with the text's own alpha, one offset
// away, then the text over it. The canvas draws plain text only, so the pair is drawn here.
constexpr float kShadowDx = 1.0f;
constexpr float kShadowDy = -1.0f;

// A card's face under its name and chevrons starts this share of its height down (its
// chevrons end 53 of its 150 pixels down); the percentage keeps this share of it clear
// above the bottom bar. At 0.4 and 0.02 the chevrons touched the top of "0%" and the bar
// its foot.
constexpr float kPercentTop = 0.373f;
constexpr float kPercentAboveBar = 0.05f;
// The count bubble's red face: its middle this share of the bubble down, and the square
// inside it this share of the bubble across.
constexpr float kBubbleFaceMiddle = 21.0f / 44.0f;
constexpr float kBubbleFaceSquare = 22.0f / 44.0f;

// `box` is what the text belongs to (its card, its bubble): the text stays inside it.
void drawShadowedText(OverlayCanvas& canvas, float x, float y, const char* text, float alpha, const OverlayRect& box) {
  canvas.setTextColor(0.0f, 0.0f, 0.0f, alpha);
  canvas.textBox(box.x + kShadowDx, box.y + kShadowDy, box.w, box.h);
  canvas.drawText(x + kShadowDx, y + kShadowDy, text);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, alpha);
  canvas.textBox(box.x, box.y, box.w, box.h);
  canvas.drawText(x, y, text);
}

// The same fitted into `box` (drawTextInBox, centred on the box's height), its shadow with it.
void drawShadowedTextInBox(OverlayCanvas& canvas, const char* text, const OverlayRect& box, float scale, float alpha) {
  canvas.setTextColor(0.0f, 0.0f, 0.0f, alpha);
  drawTextInBox(canvas, text, {box.x + kShadowDx, box.y + kShadowDy, box.w, box.h}, scale, TextAlign::Centre, nullptr,
                TextPlace::Middle);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, alpha);
  drawTextInBox(canvas, text, box, scale, TextAlign::Centre, nullptr, TextPlace::Middle);
}

bool isHidden(const DifficultyCard& card, std::int32_t level) {
  return level == card.hiddenLevels[0] || level == card.hiddenLevels[1];
}

}  // namespace

const DifficultyCard* difficultyCard(std::int32_t d) { return d >= 0 && d < kDifficultyCount ? &kCards[d] : nullptr; }

std::int32_t starPercent(std::int32_t stars, std::int32_t total) {
  if (total <= 0) return 0;
  // In integers, floored: the same as flooring stars / total x 100, with no rounding error
  // and no overflow however large the count.
  const std::int64_t scaled = static_cast<std::int64_t>(stars) * 100;
  std::int64_t p = scaled / total;
  if (scaled % total != 0 && scaled < 0) --p;
  if (p > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (p < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(p);
}

std::int32_t difficultyStarsWon(const GameData& gd, std::int32_t d) {
  switch (d) {
    case 0:
      return gd.stars_unlocked_easy();
    case 1:
      return gd.stars_unlocked_medium();
    case 2:
      return gd.stars_unlocked_hard();
    case 3:
      return gd.stars_unlocked_extreme();
    default:
      return 0;
  }
}

std::int32_t difficultyStarPercent(const GameData& gd, std::int32_t d) {
  const DifficultyCard* card = difficultyCard(d);
  return card ? starPercent(difficultyStarsWon(gd, d), card->starsTotal) : 0;
}

std::int32_t levelsToPlay(const GameData& gd, std::int32_t d) {
  const DifficultyCard* card = difficultyCard(d);
  if (!card) return 0;
  // One pass over the progress table instead of a search per level: this runs every frame
  // a menu shows the cards. As getLevelInfo does, the first record of a luid is the one
  // that counts; a level without a record reads as a fresh one (locked, not played), which
  // is still to be played.
  std::bitset<kMaxLevelsOfDifficulty> seen;
  std::bitset<kMaxLevelsOfDifficulty> done;
  for (std::int32_t i = 0; i < gd.levels_size(); ++i) {
    const level_info* info = gd.levels_at(i);
    if (!info || info->luid < card->firstLevel || info->luid > card->lastLevel) continue;
    const std::size_t k = static_cast<std::size_t>(info->luid - card->firstLevel);
    if (seen[k]) continue;
    seen[k] = true;
    done[k] = info->unlocked && info->played;
  }
  std::int32_t n = 0;
  for (std::int32_t level = card->firstLevel; level <= card->lastLevel; ++level) {
    if (isHidden(*card, level)) continue;
    if (!done[static_cast<std::size_t>(level - card->firstLevel)]) ++n;
  }
  return n;
}

void drawDifficultyCards(const GameData& gd, OverlayCanvas& canvas, bool levelSelect, float slide, float opacity) {
  UiMetrics& m = canvas.metrics();
  const float F = m.baseFontSize;
  const float textAlpha = opacity * static_cast<float>(m.textAlpha) / 255.0f;
  const OverlayColour colour{1.0f, 1.0f, 1.0f, opacity};
  const std::int32_t tab = gd.menu_levels_tab();
  const DifficultyCardsLayout layout = difficultyCardsLayout(gd, m, canvas, levelSelect, slide);

  canvas.setTextShadowOffset(kShadowDx, kShadowDy);

  const xt::Sprite* bubble = canvas.sprite(kNotificationBubbleSprite);

  for (std::int32_t d = 0; d < kDifficultyCount; ++d) {
    const DifficultyCard& card = kCards[d];
    const bool chosen = tab == d;
    const OverlayRect& r = layout.cards[static_cast<std::size_t>(d)];
    const char* spriteName = card.sprite;
    if (levelSelect) spriteName = chosen ? card.selectedSprite : (d == 0 ? kEasyCardBlueSprite : card.sprite);
    drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(spriteName), colour, kCardZ);

    // The percentage, larger on the chosen tab in both looks.
    setOverlayText(m.scratchText, "");
    appendInt(m.scratchText, difficultyStarPercent(gd, d));
    appendOverlayText(m.scratchText, "%");
    const float percentScale = chosen ? 1.6f * F : 1.25f * F;
    if (levelSelect) {
      // In the level selection the bar covers the card's lower part: the percentage keeps
      // to the face between the chevrons and the bar (it ran under the bar at every size).
      const float top = r.y - kPercentTop * r.h;
      const float bottom = layout.bar.y + kPercentAboveBar * r.h;
      const OverlayRect room{r.x + 0.05f * r.w, top, 0.9f * r.w, std::max(top - bottom, 0.0f)};
      drawShadowedTextInBox(canvas, m.scratchText.c_str(), room, percentScale, textAlpha);
    } else {
      canvas.setTextScale(percentScale);
      canvas.setTextScale(fitTextScale(canvas.textScale(), canvas.textWidth(m.scratchText.c_str()), 0.9f * r.w));
      const float percentWidth = canvas.textWidth(m.scratchText.c_str());
      drawShadowedText(canvas, r.x + (r.w - percentWidth) / 2.0f, r.y - 0.465f * r.h, m.scratchText.c_str(), textAlpha,
                       r);
    }

    const OverlayRect& face = layout.bubbles[static_cast<std::size_t>(d)];
    if (face.w > 0.0f) {
      const float b = face.w;
      const float c = face.h;
      drawPlainQuad(canvas, face.x, face.y, b, c, bubble, colour, kBubbleZ);
      setOverlayText(m.scratchText, "");
      appendInt(m.scratchText, layout.toPlay[static_cast<std::size_t>(d)]);
      // On the bubble's red face (centred 21 of its 44 pixels down, 16 across from there):
      // within the square inside it, shrunk if need be. Hung from near the bubble's top, two
      // digits of our font stood out of the face above.
      const float side = kBubbleFaceSquare * b;
      const OverlayRect onFace{r.x + r.w - card.bubbleTextFactor * b - 0.5f * side,
                               face.y - kBubbleFaceMiddle * c + 0.5f * side, side, side};
      drawShadowedTextInBox(canvas, m.scratchText.c_str(), onFace, 0.8f * F, textAlpha);
    }
  }

  const char* editorName = levelSelect && tab == kEditorTab ? kEditorCardPressedSprite : kEditorCardSprite;
  const OverlayRect& e = layout.editor;
  drawPlainQuad(canvas, e.x, e.y, e.w, e.h, canvas.sprite(editorName), colour, kCardZ);
  const OverlayRect& bar = layout.bar;
  drawPlainQuad(canvas, bar.x, bar.y, bar.w, bar.h, canvas.sprite(kBottomBarSprite), colour, kBarZ);
}
