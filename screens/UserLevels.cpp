// The player's own levels: the row of wobbling cards (the menu card with create and
// download, one card per save slot, one per level fetched by its code), the back button,
// and the two panels over the row (a level code shown for sharing again, a code typed in).
#include "screens/UserLevels.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/state/GameData.h"
#include "game/state/KeyRefusals.h"
#include "game/world/Animations.h"
#include "screens/Controls.h"
#include "screens/DifficultyCards.h"
#include "screens/LevelSelect.h"
#include "screens/OverlayMotion.h"
#include "screens/OverlayToolkit.h"
#include "screens/ScreenServices.h"
#include "screens/UserLevelsLayout.h"
#include "xt/gl/TextureAtlas.h"

namespace {

constexpr float kShadowScale = 1.08306f;
constexpr float kCardScale = 1.03f;
constexpr float kPanelDim = 0.78f;
constexpr float kFaded = 80.0f;
// Where the footers send the player for more codes.
constexpr const char* kCodesAddress = "THE RALLYVANE LEVEL SERVER";

// The plate's picture is 60 of the face's 276 pixels across: the plate and its ring (28
// from the centre) with a rim for their soft edge.
constexpr float kPlatePicture = 60.0f / 276.0f;

std::int32_t frameOf(const GameData& gd) { return gd.ianimator() ? gd.ianimator()->getFrame() : 0; }

// A sprite button at its drawn rectangle, or its pressed one while `on`.
void drawSpriteButton(OverlayCanvas& canvas, const LayoutButton& b, bool on, const char* normal, const char* down,
                      float z, const xt::Mat4& transform) {
  const OverlayRect& r = on ? b.pressed : b.drawn;
  drawQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(on ? down : normal), kOverlayWhite, z, transform);
}

// A rectangle of the card's upright frame in the card's own coordinates (its centre at the
// origin), as the card's transform places it.
OverlayRect onCardFace(const UserLevelCard& card, OverlayRect r) {
  r.x -= card.centre.x;
  r.y -= card.centre.y;
  return r;
}

// A text flushed at a card-local point, turned with the card.
void flushAtCardPoint(OverlayCanvas& canvas, const UserLevelCard& card, float lx, float ly) {
  xt::Mat4 at = card.transform;
  at.multiply(overlayTranslation(lx, ly, 0.0f));
  canvas.flushText(at);
}

std::string cardTitle(const GameData& gd, const UserLevelCard& card) {
  const std::int32_t slots = gd.save_slots_count();
  if (card.k <= slots) {
    const save_slot_info* info = gd.save_slots_at(card.k - 1);
    return info && info->used ? levelTitleName(info->level_name) : std::string();
  }
  const platform::PlistValue entry = gd.getDownloadedLevel(4, card.k - 1 - slots);
  return entry.isDictionary() ? levelTitleName(entry.objectForKey("name").stringValue()) : std::string();
}

void drawMenuCard(OverlayCanvas& canvas, const UiMetrics& m, const UserLevelCard& card, const ScreenControl* pointed,
                  float z) {
  const OverlaySize face = canvas.spriteSize(kCardUserMenu);
  const float w = face.w * m.uiScale;
  const float h = face.h * m.uiScale;
  drawQuad(canvas, -0.5f * w, 0.5f * kCardScale * card.P * 40.0f / 35.0f, w, h, canvas.sprite(kCardUserMenu),
           kOverlayWhite, z + 0.0075f, card.transform);
  // The two buttons turn with the card.
  auto local = [&](LayoutButton b) {
    b.drawn = onCardFace(card, b.drawn);
    b.pressed = onCardFace(card, b.pressed);
    return b;
  };
  drawSpriteButton(canvas, local(card.create), isControl(pointed, ControlId::CreateLevel), kCreateButton,
                   kCreateButtonPressed, z + 0.0085f, card.transform);
  drawSpriteButton(canvas, local(card.download), isControl(pointed, ControlId::DownloadCode), kDownloadButton,
                   kDownloadButtonPressed, z + 0.0085f, card.transform);
}

// The card's thumbnail in the face's window: an own level's (the picture the editor took
// when it last saved the level with one) or the one kept with a downloaded level; without
// one the face stays as it is. The picture keeps its shape: a wider one loses its sides, a
// taller one its top (mostly sky). Over it, the face's number plate again: the thumbnail
// fills the whole window, so the face's own picture (a blueprint) shows nowhere round it.
void drawThumbnail(const GameData& gd, OverlayCanvas& canvas, const UserLevelCard& card, float z) {
  const std::int32_t slots = gd.save_slots_count();
  const xt::Sprite* picture = nullptr;
  if (card.k <= slots) {
    const save_slot_info* info = gd.save_slots_at(card.k - 1);
    if (!info || !info->used || info->save_file_id < 0) return;
    picture = canvas.levelThumbnail(info->save_file_id);
  } else {
    const platform::PlistValue entry = gd.getDownloadedLevel(4, card.k - 1 - slots);
    if (!entry.isDictionary()) return;
    picture = canvas.downloadedLevelThumbnail(entry.objectForKey("id").intValue());
  }
  if (!picture) return;
  const OverlayRect window = userLevelPictureWindow(card);
  const float left = window.x, right = window.x + window.w;
  const float top = window.y, bottom = window.y - window.h;
  float shownU = 1.0f, shownV = 1.0f;
  if (picture->width > 0 && picture->height > 0 && window.h > 0.0f) {
    const float aspect = static_cast<float>(picture->width) / static_cast<float>(picture->height);
    const float windowAspect = window.w / window.h;
    if (aspect > windowAspect) {
      shownU = windowAspect / aspect;
    } else {
      shownV = aspect / windowAspect;
    }
  }
  const float u0 = (0.5f - 0.5f * shownU) * picture->uvScaleX + picture->uvOffsetX;
  const float u1 = (0.5f + 0.5f * shownU) * picture->uvScaleX + picture->uvOffsetX;
  const float v0 = (1.0f - shownV) * picture->uvScaleY + picture->uvOffsetY;
  const float v1 = picture->uvScaleY + picture->uvOffsetY;
  // bottom-left, bottom-right, top-right, top-left
  const float corners[12] = {left, bottom, 0.0f, right, bottom, 0.0f, right, top, 0.0f, left, top, 0.0f};
  const float uv[8] = {u0, v1, u1, v1, u1, v0, u0, v0};
  xt::Mat4 model = card.transform;
  model.multiply(overlayTranslation(0.0f, 0.0f, z + 0.008f));
  canvas.addQuad(corners, uv, picture, model, kOverlayWhite.data());

  const CardNumberPlate plate = cardNumberPlate(kCardScale * card.P, kCardScale * card.C);
  const float side = kPlatePicture * kCardScale * card.P;
  drawQuad(canvas, plate.x - 0.5f * side, plate.y + 0.5f * side, side, side, canvas.sprite(kCardNumberPlate),
           kOverlayWhite, z + 0.0082f, card.transform);
}

void drawLevelCard(const GameData& gd, OverlayCanvas& canvas, const UiMetrics& m, const UserLevelCard& card,
                   const ScreenControl* pointed, float z) {
  const float P = card.P;
  const float C = card.C;
  const bool own = card.k <= gd.save_slots_count();
  drawQuad(canvas, -0.5f * kShadowScale * P, 0.5f * kShadowScale * C, kShadowScale * P, kShadowScale * C,
           canvas.sprite(kCardShadow), kOverlayWhite, z + 0.005f, card.transform);
  drawQuad(canvas, -0.5f * kCardScale * P, 0.5f * kCardScale * C, kCardScale * P, kCardScale * C,
           canvas.sprite(kCardUser), kOverlayWhite, z + 0.0075f, card.transform);
  drawThumbnail(gd, canvas, card, z);

  const OverlayRect t = onCardFace(card, card.tag);
  drawQuad(canvas, t.x, t.y, t.w, t.h, canvas.sprite(own ? kTagMyLevel : kTagDownloaded), kOverlayWhite, z + 0.0085f,
           card.transform);
  const OverlayRect x = onCardFace(card, card.remove.drawn);
  drawQuad(canvas, x.x, x.y, x.w, x.h, canvas.sprite(kDeleteIcon), kOverlayWhite, z + 0.009f, card.transform);
  if (!own) {
    const OverlayRect e = onCardFace(card, card.edit.drawn);
    drawQuad(canvas, e.x, e.y, e.w, e.h, canvas.sprite(kEditIcon), kOverlayWhite, z + 0.05f, card.transform);
  }

  float lowerAlpha = 255.0f;
  if (own) {
    const std::int32_t slot = card.k - 1;
    lowerAlpha = sharingStep(gd, slot) == SharingStep::Shared ? 255.0f : kFaded;
  }
  const OverlayPoint pivot = card.centre;
  drawButton(canvas, own ? "PLAY/EDIT" : "PLAY", {-0.5f * card.bw, -0.45f * card.bh}, pivot, card.bw, card.bh,
             m.uiScale, 1, isControl(pointed, ControlId::CardUpper, card.k), card.angle, 255.0f, z + 0.0095f);
  drawButton(canvas, own ? "SHARE" : "RESHARE", {-0.5f * card.bw, -1.4f * card.bh}, pivot, card.bw, card.bh, m.uiScale,
             1, isControl(pointed, ControlId::CardLower, card.k), card.angle, lowerAlpha, z + 0.0095f);

  // The texts lie over the card's quads.
  canvas.flushAll();
  canvas.setTextColor(0.0f, 0.0f, 0.0f, 1.0f);
  // The title keeps to the card's middle, as a level card's does (kCardLineWidth): the
  // neighbouring tilted card covers the edge of this one, and a longer name ran under it.
  const std::string title = cardTitle(gd, card);
  const float B = m.baseFontSize;
  const float line = kCardLineWidth * kCardScale * P;
  drawTextInBox(canvas, title.c_str(), lineBox(-0.5f * line, 0.0f, line, 0.9f * B), 0.9f * B);
  flushAtCardPoint(canvas, card, 0.0f, -0.4f * C);

  drawCardNumber(canvas, card.k, kCardScale * P, kCardScale * C, 1.2f * B, card.transform);
}

void drawDimmedPanel(const GameData& gd, OverlayCanvas& canvas, const UiMetrics& m, const OverlayRect& panel,
                     const char* title, const OverlayRect& back) {
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  drawPlainQuad(canvas, 0.0f, H, W, H, canvas.sprite("black.png"), {1.0f, 1.0f, 1.0f, kPanelDim}, 9.9f);
  const float width = panel.w;
  drawNinePatch(canvas, {panel.x, panel.y}, width, panel.h, 0.3f * canvas.spriteSize(kLevelMenuPanel).w,
                canvas.sprite(kLevelMenuPanel), gd.iRetina(), 10.0f, kOverlayWhite);
  canvas.setTextScale(1.3f * m.baseFontSize);
  canvas.setTextColor(0.04f, 0.04f, 0.04f, 1.0f);
  // Centred between BACK and its mirror image: BACK covered the start of the title.
  const float room = std::min(0.9f * width, W - 2.0f * (back.x + back.w + 0.01f * W));
  drawTextInBox(canvas, title, centredLineBox(0.5f * W, 0.85f * H, room, 1.3f * m.baseFontSize), 1.3f * m.baseFontSize);
  const OverlayRect field = codeFieldFace(m);
  drawPlainQuad(canvas, field.x, field.y, field.w, field.h, canvas.sprite("white01.png"), {0.4f, 0.4f, 0.4f, 1.0f},
                10.5f);
}

// The panel's two lines under its buttons: where more codes are, or, on the code entry
// after a key it refused, why (in red): a key that does nothing and says nothing looks like
// a broken keyboard.
void drawFooter(OverlayCanvas& canvas, const UiMetrics& m, float width,
                std::array<const char*, 2> lines = {"GET MORE CODES AT", kCodesAddress}, bool warning = false) {
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  if (warning) {
    canvas.setTextColor(kRefusalInk.r, kRefusalInk.g, kRefusalInk.b, kRefusalInk.a);
  } else {
    canvas.setTextColor(0.58f, 0.58f, 0.58f, 1.0f);
  }
  // Both lines at one size, the wider within the panel.
  const float room = 0.9f * width;
  canvas.setTextScale(m.baseFontSize);
  const float widest = std::max(canvas.textWidth(lines[0]), canvas.textWidth(lines[1]));
  const float scale = fitTextScale(m.baseFontSize, widest, room);
  const float tops[2] = {0.5f, 0.45f};
  for (std::size_t i = 0; i < 2; ++i)
    drawTextInBox(canvas, lines[i], centredLineBox(0.5f * W, tops[i] * H, room, scale), scale);
}

// The code on its field, with its blinking cursor: the code itself centred on the field and
// standing still while the cursor after it blinks (the text with the cursor is moved right
// by half the cursor's width). Fitted so that the cursor's room fits on either side.
void drawCode(OverlayCanvas& canvas, const UiMetrics& m, const std::string& code, bool cursor) {
  const OverlayRect face = codeFieldFace(m);
  // A margin of a twentieth of the field's height all round.
  const float margin = 0.05f * face.h;
  const OverlayRect field{face.x + margin, face.y - margin, face.w - 2.0f * margin, face.h - 2.0f * margin};
  const std::string withCursor = code + "_";
  float scale =
      fittedTextScale(canvas, withCursor.c_str(), field, 1.55f * m.baseFontSize, kTypedLineHeight, TextPlace::Middle);
  canvas.setTextScale(scale);
  scale = fitTextScale(scale, canvas.textWidth(withCursor.c_str()) + canvas.textWidth("_"), field.w);
  canvas.setTextScale(scale);
  const float width = canvas.textWidth(withCursor.c_str());
  const float shift = 0.5f * canvas.textWidth("_");
  const float left = field.x + 0.5f * field.w - 0.5f * width + shift;
  canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
  drawTextInBox(canvas, cursor ? withCursor.c_str() : code.c_str(), {left, field.y, width, field.h}, scale,
                TextAlign::Left, kTypedLineHeight, TextPlace::Middle);
}

}  // namespace

std::array<const char*, 2> codeFieldRefusalLines(std::int32_t refusal) {
  switch (refusal) {
    case kCodeFieldFull:
      return {"A CODE HAS FOUR CHARACTERS:", "BACKSPACE TAKES ONE BACK"};
    case kCodeFieldNotInCodes:
      return {"CODES HAVE LETTERS AND 2 TO 9,", "BUT NO L, 0, 1, SPACE OR SIGN"};
    default:
      return {nullptr, nullptr};
  }
}

void drawUserLevels(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services) {
  drawUserLevels(gd, canvas, canvas.metrics(), services.cardAngles);
}

void drawUserLevels(const GameData& gd, OverlayCanvas& canvas, const UiMetrics& m, std::span<const float> cardAngles) {
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  drawPlainQuad(canvas, 0.0f, H, W, H, canvas.sprite(kLevelSelectBackground), kOverlayWhite, 1.0f);
  drawDifficultyCards(gd, canvas, true, gd.level_difficulty_buttons_offset(), 1.0f);
  canvas.setTextScale(m.baseFontSize);
  canvas.setTextColor(0.0f, 0.0f, 0.0f, 1.0f);

  const std::int32_t frame = frameOf(gd);
  const std::int32_t cards = userLevelCardCount(gd);
  SpriteSizes& sizes = canvas;
  // The control the pointer would press shows it; under a panel only the panel's can be.
  const ScreenControls controls = userLevelsControls(gd, m, sizes, cardAngles);
  const ScreenControl* pointed = controls.underPointer(gd, m);
  // From the row's far end: a card lies over the one after it, as the controls find them.
  for (std::int32_t k = cards - 1; k >= 0; --k) {
    if (!userLevelCardOnScreen(gd, m, k)) continue;
    const UserLevelCard card = userLevelCard(gd, m, sizes, cardAngles, k, frame);
    const float z = 6.0f - static_cast<float>(k) / 100.0f;
    if (k == 0) {
      drawMenuCard(canvas, m, card, pointed, z);
    } else {
      drawLevelCard(gd, canvas, m, card, pointed, z);
    }
  }
  canvas.flushAll();

  const LayoutButton back = levelSelectBackButton(m, sizes);
  drawPlainQuad(canvas, back.drawn.x, back.drawn.y, back.drawn.w, back.drawn.h,
                canvas.sprite(isControl(pointed, ControlId::ListBack) ? kLevelSelectBackPressed : kLevelSelectBack),
                kOverlayWhite, 9.8f);

  const UserLevelPanels panels = userLevelPanels(gd, m, sizes);
  if (gd.le_reshare_menu_on()) {
    drawDimmedPanel(gd, canvas, m, panels.sharePanel, "SHARE LEVEL CODE", panels.shareClose.drawn);
    drawSpriteButton(canvas, panels.shareClose, isControl(pointed, ControlId::PanelClose), kMenuBack, kMenuBackPressed,
                     10.5f, xt::Mat4::identity);
    drawCode(canvas, m, gd.le_reshare_code(), false);
    const OverlayRect& r = panels.shareMail;
    drawButton(canvas, "EMAIL FRIEND", {r.x, r.y}, {0.0f, 0.0f}, r.w, r.h, m.uiScale, 1,
               isControl(pointed, ControlId::ShareMail), 0.0f, 255.0f, 10.5f);
    drawFooter(canvas, m, panels.sharePanel.w);
  }
  if (gd.le_download_menu_on()) {
    drawDimmedPanel(gd, canvas, m, panels.codePanel, "ENTER LEVEL CODE", panels.codeClose.drawn);
    drawSpriteButton(canvas, panels.codeClose, isControl(pointed, ControlId::PanelClose), kMenuBack, kMenuBackPressed,
                     10.5f, xt::Mat4::identity);
    drawCode(canvas, m, gd.levelCodeDownload(), cursorShown(frame));
    drawSpriteButton(canvas, panels.codeOk, isControl(pointed, ControlId::CodeOk), kCodeOkButton, kCodeOkButtonPressed,
                     10.5f, xt::Mat4::identity);
    const std::array<const char*, 2> refusal = codeFieldRefusalLines(gd.level_code_refusal());
    if (refusal[0]) {
      drawFooter(canvas, m, panels.codePanel.w, refusal, true);
    } else {
      drawFooter(canvas, m, panels.codePanel.w);
    }
  }
}
