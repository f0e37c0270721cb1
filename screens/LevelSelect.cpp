#include "screens/LevelSelect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/state/GameData.h"
#include "game/state/LevelCode.h"
#include "game/world/Animations.h"
#include "screens/Controls.h"
#include "screens/DifficultyCards.h"
#include "screens/GoalList.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/ScreenServices.h"
#include "xt/gl/TextureAtlas.h"

namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979f;
constexpr std::int32_t kTabCount = 4;

constexpr const char* kFaces[kTabCount] = {"Card-01-Easy.tga", "Card-02-Medium.tga", "Card-03-Hard.tga",
                                           "Card-04-Extreme.tga"};
constexpr const char* kLockedFaces[kTabCount] = {"Card-Locked-01-Easy.tga", "Card-Locked-02-Medium.tga",
                                                 "Card-Locked-03-Hard.tga", "Card-Locked-04-Extreme.tga"};

// The shadow picture is drawn larger than the card it lies under.
constexpr float kShadowFactor = 347.0f / 330.0f;
constexpr OverlayColour kPercentColour{1.0f, 0.945098f, 0.572549f, 1.0f};
constexpr float kButtonZ = 30.0f;

bool inRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

bool hasTime(std::int32_t t) { return t != kNoTime; }

std::int32_t goalsWon(const level_info& info, std::int32_t mode) {
  if (info.luid < 0 || mode < 0 || mode >= kCheckpointModeCount) return 0;
  return static_cast<std::int32_t>(info.goal_unlocked[mode][0]) + info.goal_unlocked[mode][1] +
         info.goal_unlocked[mode][2];
}

// A joker level shows what it is once it was opened, won or ridden in this setting.
bool jokerRevealed(const level_info& info, std::int32_t mode) {
  if (info.unlocked) return true;
  if (mode < 0 || mode >= kCheckpointModeCount) return false;
  return goalsWon(info, mode) > 0 || hasTime(info.best_time[mode][0]);
}

struct Vec2 {
  float x = 0.0f, y = 0.0f;
};

Vec2 rotated(Vec2 v, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float spriteWidth(const xt::Sprite* s) { return s && s->width > 0 ? static_cast<float>(s->width) : 0.0f; }
float spriteHeight(const xt::Sprite* s) { return s && s->height > 0 ? static_cast<float>(s->height) : 0.0f; }

// A text with its drop shadow: the canvas draws plain text only, so the black copy one
// pixel right and down is drawn first.
void drawShadowedText(OverlayCanvas& canvas, const char* text, const OverlayColour& colour) {
  canvas.setTextColor(0.0f, 0.0f, 0.0f, colour.a);
  canvas.drawText(1.0f, -1.0f, text);
  canvas.setTextColor(colour.r, colour.g, colour.b, colour.a);
  canvas.drawText(0.0f, 0.0f, text);
}

// The geometry every element of one card is placed by.
struct CardFrame {
  Vec2 centre;
  float angle = 0.0f;  // radians
  float pw = 0.0f, K = 0.0f, s = 1.0f;
  float z = 0.0f;
  xt::Mat4 transform;
  // A text drawn at (0, 0) and moved to the card's local point (dx, dy), turned with it.
  xt::Mat4 textMatrix(float dx, float dy) const {
    const Vec2 d = rotated({dx, dy}, angle);
    xt::Mat4 m = overlayTranslation(centre.x + d.x, centre.y + d.y, 0.0f);
    m.multiply(overlayRotationZ(angle * kDegreesPerRadian));
    return m;
  }
};

float lineLeft(float width, const CardFrame& f) { return cardLineLeft(width, f.pw * f.s); }

void drawCardTexts(OverlayCanvas& canvas, const LevelCard& card, const CardFrame& f) {
  UiMetrics& m = canvas.metrics();
  const float F = m.baseFontSize;
  canvas.setTextColor(0.0f, 0.0f, 0.0f, 1.0f);

  // The title, shrunk to the card's width when it is wider.
  const float allowed = kCardLineWidth * f.pw * f.s;
  canvas.setTextScale(F * f.s * 0.9f);
  float width = canvas.textWidth(card.title.c_str());
  canvas.setTextScale(fitTextScale(F * f.s * 0.9f, width, allowed));
  width = canvas.textWidth(card.title.c_str());
  canvas.drawText(0.0f, 0.0f, card.title.c_str());
  canvas.flushText(f.textMatrix(lineLeft(width, f), -0.38f * f.K * f.s));

  drawCardNumber(canvas, card.slot + 1, f.pw * f.s, f.K * f.s, F * f.s * 1.2f, f.transform);

  if (card.percentHidden) {
    // A text of its own, drawn after the number plate.
    OverlayText percent;
    appendInt(percent, card.percent);
    appendOverlayText(percent, "% UNLOCKED");
    // Shrunk onto the card like the title: in our font the line is wider than the card.
    canvas.setTextScale(F * f.s * 0.9f);
    canvas.setTextScale(fitTextScale(F * f.s * 0.9f, canvas.textWidth(percent.c_str()), allowed));
    const float w = canvas.textWidth(percent.c_str());
    drawShadowedText(canvas, percent.c_str(), kPercentColour);
    canvas.flushText(f.textMatrix(lineLeft(w, f), -0.05f * f.K * f.s));
  }
}

void drawCardStars(const GameData& gd, OverlayCanvas& canvas, LevelSelectModels& models, const LevelCard& card,
                   const CardFrame& f) {
  const float u = canvas.metrics().uiScale;
  const float depth = gd.iPad() && gd.iRetina() ? 40.0f : 30.0f;
  canvas.setMode(7);
  for (std::int32_t k = 2; k >= 0; --k) {
    const float kf = static_cast<float>(k);
    const Vec2 local{(kf - 0.73f) * 0.23f * f.pw * f.s, -0.097f * f.K * f.s};
    const Vec2 d = rotated(local, f.angle);
    xt::Mat4 model = overlayTranslation(f.centre.x + d.x, f.centre.y + d.y, depth);
    model.multiply(overlayRotationZ(f.angle * kDegreesPerRadian));
    model.multiply(overlayRotation(0.0f, 1.0f, 0.0f, 20.0f * kf - 20.0f));
    model.multiply(overlayRotation(1.0f, 0.0f, 0.0f, -20.0f));
    model.multiply(overlayScale(u * f.s * 0.4f));
    models.drawStar(k < card.starsWon ? kStarModel : kEmptyStarModel, model, 1.0f);
  }
  canvas.setMode(8);
}

void drawCard(const GameData& gd, OverlayCanvas& canvas, LevelSelectModels& models, const LevelCard& card,
              const CardFrame& f) {
  const float u = canvas.metrics().uiScale;
  const float w = f.pw * f.s;
  const float h = f.K * f.s;

  const float sw = w * kShadowFactor;
  const float sh = h * kShadowFactor;
  drawQuad(canvas, -sw / 2.0f, sh / 2.0f, sw, sh, canvas.sprite(kCardShadow), kOverlayWhite, f.z + 0.005f, f.transform);
  drawQuad(canvas, -w / 2.0f, h / 2.0f, w, h, canvas.sprite(card.face), kOverlayWhite, f.z + 0.0075f, f.transform);

  if (!card.locked && !card.more) {
    const std::int32_t n = card.golden ? 4 : 3;
    const xt::Sprite* empty = canvas.sprite(kIconEmpty);
    const float iw = spriteWidth(empty) * u * f.s;
    const float ih = spriteHeight(empty) * u * f.s;
    for (std::int32_t j = 0; j < n; ++j) {
      const char* name = j < 3 ? (card.modes[j] ? kModeIcons[j] : kIconEmpty) : kIconGolden;
      const float x = (static_cast<float>(j) - static_cast<float>(n) / 2.0f) * 0.9f * iw;
      drawQuad(canvas, x, -0.22f * h, iw, ih, canvas.sprite(name), kOverlayWhite, f.z + 0.0088f, f.transform);
    }
  }

  const char* tag = nullptr;
  if (!card.more) {
    if (!card.played) {
      // Only a level that can be played now is news: a locked one waits for its stars.
      tag = card.locked ? nullptr : kTagNewLevel;
    } else if (card.builtIn && !card.percentHidden) {
      tag = card.featured ? kTagFeatured : card.contest ? kTagContest : nullptr;
    }
  }
  if (tag) {
    const xt::Sprite* t = canvas.sprite(tag);
    drawQuad(canvas, 0.02f * w, 0.505f * h, spriteWidth(t) * u * f.s, spriteHeight(t) * u * f.s, t, kOverlayWhite,
             f.z + 0.0088f, f.transform);
  }

  canvas.flushAll();

  if (!card.more && (!card.locked || card.percentHidden)) drawCardTexts(canvas, card, f);
  if (card.builtIn && !card.locked) drawCardStars(gd, canvas, models, card, f);
}

}  // namespace

std::int32_t builtInLevelKind(std::int32_t tab, std::int32_t level) {
  if (level < 1 || level > levelCountOfDifficulty(tab)) return kLevelOrdinary;
  switch (tab) {
    case 0:
      if (level == 7) return kLevelJokerGolden;
      if (level == 14) return kLevelJokerHero;
      if (inRange(level, 19, 28) || inRange(level, 34, 41) || level == 47 || level == 48) return kLevelFeatured;
      return kLevelOrdinary;
    case 1:
      if (level == 7) return kLevelJokerGolden;
      if (level == 15) return kLevelJokerHero;
      if (inRange(level, 19, 22) || inRange(level, 41, 45)) return kLevelFeatured;
      return kLevelOrdinary;
    case 2:
      if (level == 6) return kLevelJokerGolden;
      if (level == 12) return kLevelJokerHero;
      if (inRange(level, 19, 21)) return kLevelContestWinner;
      if (inRange(level, 15, 18) || inRange(level, 34, 36)) return kLevelFeatured;
      return kLevelOrdinary;
    case 3:
      if (level == 3) return kLevelJokerHero;
      if (inRange(level, 4, 5) || inRange(level, 9, 10)) return kLevelFeatured;
      return kLevelOrdinary;
    default:
      return kLevelOrdinary;
  }
}

LevelSelectRow levelSelectRow(const GameData& gd) {
  LevelSelectRow row;
  const std::int32_t tab = gd.menu_levels_tab();
  if (tab < 0 || tab >= kTabCount) return row;
  row.tab = tab;
  row.builtIn = levelCountOfDifficulty(tab);
  row.offset = levelTabOffset(gd, tab);
  row.online = entriesInUse(gd.online_levels_count[tab + 1], gd.online_levels[tab + 1]);
  if (row.online == 0) {
    for (std::int32_t i = 0; i < gd.downloaded_levels_size(); ++i) {
      if (gd.downloaded_levels_at(i)->objectForKey("difficulty").intValue() == tab) ++row.downloaded;
    }
  }
  row.slots = row.builtIn + row.online + row.downloaded + 1;
  return row;
}

LevelCard levelCard(const GameData& gd, const LevelSelectRow& row, std::int32_t slot) {
  LevelCard card;
  card.slot = slot;
  const std::int32_t tab = row.tab;
  if (tab < 0 || tab >= kTabCount || slot < 0 || slot >= row.slots - 1) {
    card.more = true;  // past the row's cards there is only the "more" card
    return card;
  }
  const std::int32_t mode = gd.player_checkpoints();
  const std::int32_t N = row.builtIn;

  if (slot < N) {
    card.builtIn = true;
    const std::int32_t* order = levelMenuOrder(tab);
    card.level = order ? order[slot] : 0;
    card.kind = builtInLevelKind(tab, card.level);
    card.luid = 100 * tab + card.level;
    setOverlayText(card.title, builtInLevelTitle(tab, card.level).c_str());
    const level_info info = gd.getLevelInfo(card.luid);
    card.locked = !info.unlocked;
    card.played = info.played;
    if (info.unlocked) {
      card.modes[0] = hasTime(info.best_time[1][0]);
      card.modes[1] = hasTime(info.best_time[0][0]);
      card.modes[2] = hasTime(info.best_time[2][0]);
      card.golden = gd.isGoldenPellinoUnlocked(card.luid);
    }
    card.featured = card.kind == kLevelFeatured;
    card.contest = card.kind == kLevelContestWinner;
    if (card.kind == kLevelJokerGolden || card.kind == kLevelJokerHero) {
      card.played = true;
      card.locked = false;
      std::int32_t percent = 0;
      if (!jokerRevealed(info, mode) && !hiddenLevelStarsWon(gd, tab, card.level, &percent)) {
        card.percentHidden = true;
        card.locked = true;
        card.percent = std::clamp(percent, 0, 100);
      }
    }
    card.starsWon = goalsWon(info, mode);
  } else {
    // The tab's user levels: online entries when it has any, else its downloaded ones.
    const std::int32_t k = slot - N;
    platform::PlistValue entry;
    const char* idKey = "id";
    if (row.online > 0) {
      entry = gd.online_levels[tab + 1][k];
      idKey = "image";
    } else {
      entry = gd.getDownloadedLevel(tab, k);
    }
    // A damaged entry is no level and keeps an empty card; a level without a name is still one.
    if (entry.isDictionary())
      setOverlayText(card.title, levelTitleName(entry.objectForKey("name").stringValue()).c_str());
    card.luid = entry.objectForKey(idKey).intValue();
    // A downloaded level's records live under a luid of its own, never a built-in level's.
    card.played = gd.getLevelInfo(row.online > 0 ? card.luid : downloadedLevelLuid(card.luid)).played;
  }

  if (slot < 4 && tab == 0) {
    card.face = kCardTutorial;
  } else if (card.kind == kLevelJokerHero) {
    card.face = kCardJokerHero;
  } else if (card.kind == kLevelJokerGolden) {
    card.face = kCardJokerGolden;
  } else {
    card.face = card.locked ? kLockedFaces[tab] : kFaces[tab];
  }
  return card;
}

float cardLineLeft(float width, float cardWidth) {
  return std::min(-width / 2.0f + 0.05f * cardWidth, 0.5f * kCardLineWidth * cardWidth - width);
}

CardNumberPlate cardNumberPlate(float faceWidth, float faceHeight) {
  constexpr float kFaceW = 276.0f, kFaceH = 400.0f;
  CardNumberPlate plate;
  plate.x = (40.0f / kFaceW - 0.5f) * faceWidth;
  plate.y = (0.5f - 34.0f / kFaceH) * faceHeight;
  plate.radius = 26.0f / kFaceW * faceWidth;
  // A little inside the largest square the face's circle holds (26 x sqrt 2 across).
  plate.square = 36.0f / kFaceW * faceWidth;
  return plate;
}

void drawCardNumber(OverlayCanvas& canvas, std::int32_t number, float faceWidth, float faceHeight, float scale,
                    const xt::Mat4& faceTransform) {
  const CardNumberPlate plate = cardNumberPlate(faceWidth, faceHeight);
  const float side = plate.square;
  const std::string text = std::to_string(number);
  drawTextInBox(canvas, text.c_str(), {-0.5f * side, 0.5f * side, side, side}, scale, TextAlign::Centre, nullptr,
                TextPlace::Middle);
  xt::Mat4 at = faceTransform;
  at.multiply(overlayTranslation(plate.x, plate.y, 0.0f));
  canvas.flushText(at);
}

float cardBaseTilt(std::span<const float> angles, std::int32_t slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= angles.size()) return 0.0f;
  const float a = angles[static_cast<std::size_t>(slot)];
  return std::isfinite(a) ? a : 0.0f;
}

UnlockStar unlockStar(const GameData& gd, const UiMetrics& m, const LevelSelectRow& row, std::int32_t timer) {
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  const float pw = gd.polaroid_width();
  const float q = 0.25f * pw;
  const float sx = 0.96f * W - q / 2.0f;
  const float sy = 0.98f * H - q / 2.0f;
  const float gx = row.offset + static_cast<float>(gd.level_unlock_slot_id() - 1) * pw + 0.5f * pw;
  const float gy = 0.5f * H;
  const float t = static_cast<float>(std::clamp(timer, 0, 30));
  UnlockStar star;
  if (t <= 10.0f) {
    star.x = sx + (gx - sx) * t / 10.0f;
    star.y = sy + (gy - sy) * t / 10.0f;
    star.scale = m.uiScale * (0.4f + 0.015f * t);
  } else {
    star.x = gx;
    star.y = gy;
    star.scale = m.uiScale * (0.55f + 0.1f * (t - 10.0f));
    star.alpha = 1.0f - (t - 10.0f) / 20.0f;
  }
  return star;
}

namespace {

// The swing's reach, and how far the star's points stand off its axis once tilted towards
// the viewer: its points lie 64 model units from its centre and it is 14 deep; tilted by
// 20 degrees, they come up to 64 sin 20 + 7 cos 20 units nearer or further. Drawn at 0.4 of
// the ui scale.
constexpr float kBalanceSwingDegrees = 20.0f;
constexpr float kBalanceStarDepthReach = 28.5f;
constexpr float kBalanceStarScale = 0.4f;

// The turn (degrees) that moves the star's points at most half a pixel in the middle of
// the swing, where they move most for a turn.
float balanceSwingStepDegrees(float uiScale) {
  const float reach = kBalanceStarDepthReach * kBalanceStarScale * std::max(uiScale, 0.01f);
  return 0.5f / reach * kDegreesPerRadian;
}

}  // namespace

std::int32_t balanceStarSwingStep(std::int32_t frame, float uiScale) {
  const float swing = kBalanceSwingDegrees * std::sin(static_cast<float>(frame) / 10.0f);
  return static_cast<std::int32_t>(std::lround(swing / balanceSwingStepDegrees(uiScale)));
}

float balanceStarSwingDegrees(std::int32_t frame, float uiScale) {
  return static_cast<float>(balanceStarSwingStep(frame, uiScale)) * balanceSwingStepDegrees(uiScale);
}

void drawLevelSelect(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services) {
  drawLevelSelect(gd, canvas, services.levelSelect(), services.cardAngles);
}

void drawLevelSelect(const GameData& gd, OverlayCanvas& canvas, LevelSelectModels& models,
                     std::span<const float> cardAngles) {
  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  const float u = m.uiScale;
  const float pw = gd.polaroid_width();
  const float K = m.cardWidth;
  const std::int32_t frame = gd.ianimator() ? gd.ianimator()->getFrame() : 0;

  drawPlainQuad(canvas, 0.0f, H, W, H, canvas.sprite(kLevelSelectBackground), kOverlayWhite, 1.0f);

  const LayoutButton back = levelSelectBackButton(m, canvas);
  m.elementWidth = back.drawn.w;
  m.elementHeight = back.drawn.h;
  // The control the pointer would press: a card shows it by growing, the back button by its
  // pressed picture.
  const ScreenControls controls = levelListControls(gd, m, canvas, cardAngles);
  const ScreenControl* pointed = controls.underPointer(gd, m);
  const bool backPressed = isControl(pointed, ControlId::ListBack);

  canvas.setFont(0);
  canvas.setTextScale(m.baseFontSize);
  canvas.setTextColor(0.0f, 0.0f, 0.0f, 1.0f);

  const LevelSelectRow row = levelSelectRow(gd);
  // Each card is flushed with its texts before the next one, so depth cannot sort them: the
  // row is drawn from its far end, each card further back than the one before it, and a
  // card's title is never covered by the tilted edge of its right-hand neighbour.
  for (std::int32_t i = row.slots - 1; i >= 0; --i) {
    if (!levelCardOnScreen(gd, m, row, i)) continue;
    CardFrame f;
    const LevelCardPlace place = levelCardPlace(gd, m, row, cardAngles, i);
    f.centre = {place.centre.x, place.centre.y};
    f.pw = pw;
    f.K = K;
    f.z = 6.0f - static_cast<float>(i) / 100.0f;
    f.angle = place.angle;
    f.transform = overlayTranslation(f.centre.x, f.centre.y, 0.0f);
    f.transform.multiply(overlayRotationZ(f.angle * kDegreesPerRadian));
    f.s = isControl(pointed, ControlId::LevelCard, i) ? kLevelCardPressedScale : kLevelCardScale;
    drawCard(gd, canvas, models, levelCard(gd, row, i), f);
  }

  m.elementWidth = back.drawn.w;
  m.elementHeight = back.drawn.h;
  const OverlayRect& b = backPressed ? back.pressed : back.drawn;
  drawPlainQuad(canvas, b.x, b.y, b.w, b.h, canvas.sprite(backPressed ? kLevelSelectBackPressed : kLevelSelectBack),
                kOverlayWhite, kButtonZ);

  // The balance: a star swinging about its vertical axis beside the number.
  const float q = 0.25f * pw;
  canvas.setMode(7);
  xt::Mat4 balance = overlayTranslation(0.96f * W - q / 2.0f, 0.98f * H - q / 2.0f, kButtonZ);
  balance.multiply(overlayRotation(0.0f, 1.0f, 0.0f, balanceStarSwingDegrees(frame, u)));
  balance.multiply(overlayRotation(1.0f, 0.0f, 0.0f, -20.0f));
  balance.multiply(overlayScale(u * kBalanceStarScale));
  models.drawStar(kStarModel, balance, 1.0f);
  canvas.setMode(8);

  canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
  drawStarBankCount(canvas, gd.stars_bank(), q);

  if (gd.animate_level_unlock()) {
    const UnlockStar star = unlockStar(gd, m, row, gd.level_unlock_timer());
    canvas.setMode(7);
    xt::Mat4 model = overlayTranslation(star.x, star.y, kButtonZ);
    model.multiply(overlayRotation(1.0f, 0.0f, 0.0f, -20.0f));
    model.multiply(overlayScale(star.scale));
    models.drawStar(kStarModel, model, star.alpha);
    canvas.setMode(8);
  }

  drawDifficultyCards(gd, canvas, true, gd.level_difficulty_buttons_offset(), 1.0f);
}
