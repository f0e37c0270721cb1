#include "screens/MainMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/state/GameData.h"
#include "screens/Controls.h"
#include "screens/DifficultyCards.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/StoryCreditsTable.h"
#include "xt/gl/TextureAtlas.h"

namespace {

constexpr const char* kCharacterNames[kCharacterCount] = {"YOUNG ACE", "RALLYVANE", "ZADODIZ",
                                                          "SANTA",     "VAZIVADU",  "MR COOL"};
constexpr const char* kCheckpointLabels[3] = {"SOME CHECKPOINTS", "EXTRA CHECKPOINTS", "NO CHECKPOINTS"};

// The ring of portraits as it stands with no offset: slot -1 is the last rider, slot 0 the
// young ace on the centre line.
struct Portrait {
  std::int32_t slot;
  const char* sprite;
};
constexpr Portrait kPortraits[kCharacterCount] = {
    {-1, "Store-Selector-Character-MrCool.tga"},  {0, "Store-Selector-Character-YoungTolvar.tga"},
    {1, "Store-Selector-Character-Zadodiz.tga"},  {2, "Store-Selector-Character-Santa.tga"},
    {3, "Store-Selector-Character-Vazivadu.tga"}, {4, "Store-Selector-Character-Rallyvane.tga"},
};

constexpr float kShadowDx = 1.0f;
constexpr float kShadowDy = -1.0f;
constexpr std::int32_t kOverlayMode = 8;
constexpr std::int32_t kModelMode = 7;
// The rows of a top list are kept short: beyond this many characters the end gives way to "..".
constexpr std::size_t kRowLongest = 20;
constexpr std::size_t kRowKept = 18;

struct Size {
  float w = 0.0f, h = 0.0f;
};

Size spriteSize(const xt::Sprite* sprite, float scale) {
  if (!sprite) return {};
  return {scale * static_cast<float>(sprite->width), scale * static_cast<float>(sprite->height)};
}

OverlayColour white(float alpha) { return {1.0f, 1.0f, 1.0f, alpha}; }

// The canvas draws plain text only, so a shadowed text is a black copy one pixel right and
// down with the text's own alpha, then the text over it, each fitted to the box.
void drawShadowedText(OverlayCanvas& canvas, const char* text, const OverlayRect& box, float scale,
                      const float colour[4]) {
  canvas.setTextColor(0.0f, 0.0f, 0.0f, colour[3]);
  drawTextInBox(canvas, text, {box.x + kShadowDx, box.y + kShadowDy, box.w, box.h}, scale);
  canvas.setTextColor(colour[0], colour[1], colour[2], colour[3]);
  drawTextInBox(canvas, text, box, scale);
}

// A line of text from x with its top at y, shrunk to `allowed` (the font's own widths decide
// how wide a text runs, so a label must not be trusted to fit its box or the screen).
void drawFittedText(OverlayCanvas& canvas, float x, float y, const char* text, float scale, float allowed) {
  drawTextInBox(canvas, text, lineBox(x, y, allowed, scale), scale, TextAlign::Left);
}

// The menu's control under the frame's pointer (Controls.h): the one a press there acts on,
// so the one shown pressed.
const ScreenControl* pointedControl(const GameData& gd, const UiMetrics& m, const ScreenControls& controls) {
  return controls.underPointer(gd, m);
}

// A scissor value truncated to an integer, held inside the integer range so that a screen
// of absurd size cannot make the conversion undefined.
std::int32_t scissorValue(float v) {
  if (!(v > -2.0e9f)) return std::isnan(v) ? 0 : -2000000000;
  if (v > 2.0e9f) return 2000000000;
  return static_cast<std::int32_t>(v);
}

// The length in bytes of the UTF-8 character starting at text[i] (1 for a stray byte).
std::size_t utf8Length(const char* text, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t n = 1;
  if (c >= 0xF0 && c < 0xF8)
    n = 4;
  else if (c >= 0xE0)
    n = c < 0xF0 ? 3 : 1;
  else if (c >= 0xC0)
    n = 2;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char d = static_cast<unsigned char>(text[i + k]);
    if ((d & 0xC0) != 0x80) return 1;  // broken sequence: the lead byte stands alone
  }
  return n;
}

// ---- the character panel ----------------------------------------------------------------

void drawCharacterPanel(GameData& gd, OverlayCanvas& canvas, float a) {
  UiMetrics& m = canvas.metrics();
  const float H = m.screenHeight;
  const float u = m.uiScale;
  const float F = m.baseFontSize;
  const float k = canvas.atlasFactor();
  const float P = 0.35f * H;
  const CharacterPanelButtons buttons = characterPanelButtons(m, canvas);
  const float C = buttons.centreX;
  const OverlayColour faded = white(a);
  const ScreenControls controls = mainMenuControls(gd, m, canvas);
  const ScreenControl* pointed = pointedControl(gd, m, controls);

  {
    const bool pressed = isControl(pointed, ControlId::RiderBack);
    const OverlayRect& r = pressed ? buttons.back.pressed : buttons.back.drawn;
    drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(pressed ? "Menu-Item-Back-Pressed.tga" : kBackButton),
                  faded, 6.8f);
  }

  // Title and its plate. The title keeps full opacity; only its plate fades. The plate, a
  // tenth wider than the title, stays on the screen.
  const char* title = "CHOOSE CHARACTER";
  const float titleColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float titleRoom = 0.95f * 2.0f * std::min(m.screenWidth - C, C) / 1.1f;
  drawShadowedText(canvas, title, centredLineBox(C, 0.98f * H, titleRoom, 1.35f * F), 1.35f * F, titleColour);
  const float tw = canvas.textWidth(title);
  {
    const xt::Sprite* plate = canvas.sprite("Store-Selector-Title.tga");
    drawNinePatch(canvas, {C - 0.55f * tw, 0.985f * H}, 1.1f * tw, 0.1f * H, 0.3f * spriteSize(plate, 1.0f).w, plate,
                  gd.iRetina(), 6.9f, faded);
  }

  // The two backgrounds, sized by the frame.
  const Size frame = spriteSize(canvas.sprite("Store-Selector-Frame.tga"), 1.2f * k * u);
  {
    const float w = frame.w - 0.01f * H;
    const float h = frame.h - 0.07f * H;
    drawPlainQuad(canvas, C - w / 2.0f, 0.81f * H, w, h, canvas.sprite("Store-Selector-BackgroundBlue.tga"), faded,
                  6.1f);
  }
  {
    const float w = frame.w + 0.01f * H;
    const float h = frame.h - 0.01f * H;
    const xt::Sprite* brown = canvas.sprite("Store-Selector-BackgroundBrown.tga");
    drawNinePatch(canvas, {C - w / 2.0f, 0.88f * H}, w, h, 0.3f * spriteSize(brown, 1.0f).w, brown, gd.iRetina(), 6.0f,
                  faded);
  }

  // The carousel behind its clipping window; every portrait twice, so that the ring closes.
  const float s = C + carouselShift(gd.character_menu_offset(), P);
  canvas.flushAll();
  canvas.setScissor(true, scissorValue(C - 1.38f * P), 0, scissorValue(2.76f * P), scissorValue(H));
  for (const Portrait& p : kPortraits) {
    const xt::Sprite* sprite = canvas.sprite(p.sprite);
    const Size size = spriteSize(sprite, 0.55f * 1.35f * u);
    for (const std::int32_t j : {p.slot, p.slot - kCharacterCount}) {
      drawPlainQuad(canvas, s + static_cast<float>(j) * P - size.w / 2.0f, 0.75f * H, size.w, size.h, sprite, faded,
                    6.2f);
    }
  }
  canvas.flushAll();
  canvas.setScissor(false, 0, 0, 0, 0);

  // The story plate and the chosen rider's four lines.
  {
    const xt::Sprite* plate = canvas.sprite("Store-Selector-Description.tga");
    drawNinePatch(canvas, {C - 0.425f * H, 0.34f * H}, 0.85f * H, 0.27f * H, 0.3f * spriteSize(plate, 1.0f).w, plate,
                  gd.iRetina(), 6.8f, faded);
  }
  canvas.setFont(1);
  const std::int32_t character = gd.player_character();
  // The lines start a carousel step left of the centre line and must end inside the plate;
  // when the widest does not, all four shrink alike so that they still read as one text.
  canvas.setTextScale(0.9f * F);
  float widest = 0.0f;
  for (std::int32_t i = 0; i < kStoryLinesPerCharacter; ++i)
    widest = std::max(widest, canvas.textWidth(storyLine(character, i)));
  const float storyScale = fitTextScale(0.9f * F, widest, P + 0.4f * H);
  for (std::int32_t i = 0; i < kStoryLinesPerCharacter; ++i) {
    float y = 0.31f * H - 0.05f * H * static_cast<float>(i);
    if (i == 3) {
      canvas.setTextColor(0.9f, 0.89f, 0.83f, a);
      y -= 0.01f * H;
    } else {
      canvas.setTextColor(0.66f, 0.6f, 0.6f, a);
    }
    setOverlayText(m.scratchText, storyLine(character, i));
    drawTextInBox(canvas, m.scratchText.c_str(), lineBox(C - P, y, P + 0.4f * H, storyScale), storyScale,
                  TextAlign::Left);
  }
  canvas.setFont(0);

  drawPlainQuad(canvas, C - frame.w / 2.0f, 0.83f * H, frame.w, frame.h, canvas.sprite("Store-Selector-Frame.tga"),
                faded, 6.85f);

  // The name, shrunk to fit the frame's label.
  setOverlayText(m.scratchText, characterName(character));
  canvas.setTextScale(1.2f * F);
  const float nameScale = fitTextScale(1.2f * F, canvas.textWidth(m.scratchText.c_str()), 0.25f * H);
  canvas.setTextColor(0.08f, 0.08f, 0.08f, a);
  drawTextInBox(
      canvas, m.scratchText.c_str(),
      centredLineBox(C - 0.01f * H, 0.88f * H - frame.h - 0.005f * H + 0.5f * nameScale, 0.25f * H, nameScale),
      nameScale);

  // "SELECT".
  canvas.setTextScale(0.5f * u * F);
  const OverlayRect& b = buttons.select;
  drawButton(canvas, "SELECT", {b.x, b.y}, {0.0f, 0.0f}, b.w, b.h, u, 1, isControl(pointed, ControlId::RiderSelect),
             0.0f, a * 255.0f, 7.0f);
}

// ---- the menu proper --------------------------------------------------------------------

// The top lists' title's room: from the rows' left edge to the panel's rounded corner.
constexpr float kTopListTitleWidth = 0.33f;

// The top lists of the game service, right of the middle.
void drawTopLists(GameData& gd, OverlayCanvas& canvas, float mAlpha, const char* localAlias) {
  UiMetrics& m = canvas.metrics();
  const float H = m.screenHeight;
  const float F = m.baseFontSize;
  const float L = topListsLeft(m) + 0.02f * H;
  const std::int32_t worldCount = gd.topTenGlobalCount();
  const std::int32_t friendsCount = gd.topTenFriendsCount();
  // Nobody signed in: there is no local player to put in the lists or to pick out.
  const bool signedIn = localAlias && *localAlias;
  // Every text of the box ends before the box's right edge, less a margin.
  const float allowed = 0.37f * H;

  if (worldCount > 0 || friendsCount > 0) {
    drawPlainQuad(canvas, topListsLeft(m), 0.88f * H, 0.4f * H, 0.65f * H, canvas.sprite("Leaderboards-Background.tga"),
                  white(mAlpha), 5.0f);
  }
  canvas.setTextColor(1.0f, 1.0f, 1.0f, mAlpha);
  if (worldCount > 0) {
    // The title keeps to the panel's face: at 0.87 H and up to the box's margin it sat on
    // the panel's top border and ran into its rounded top-right corner.
    setOverlayText(m.scratchText, checkpointLabel(gd.player_checkpoints()));
    drawFittedText(canvas, L, 0.86f * H, m.scratchText.c_str(), 0.8f * F, kTopListTitleWidth * H);
    drawFittedText(canvas, L, 0.81f * H, "WORLD:", 1.2f * F, allowed);
  }

  auto drawRow = [&](std::int32_t shownRank, std::int32_t localRank, float y) {
    const float g = signedIn && shownRank == localRank ? 150.0f / 255.0f : 1.0f;
    cutTopListRow(m.scratchText);
    canvas.setTextColor(g, 1.0f, g, mAlpha);
    drawFittedText(canvas, L, y, m.scratchText.c_str(), 0.9f * F, allowed);
  };

  const std::int32_t worldRows = std::min(worldCount, kWorldRowsShown);
  for (std::int32_t i = 0; i < worldRows; ++i) {
    const std::int32_t r = gd.getTopTenGlobalLeaderboardRank(i);
    if (signedIn && r == gd.topTenLocalRank())
      topListRowText(m.scratchText, gd.topTenLocalRank(), localAlias);
    else
      topListRowText(m.scratchText, r, gd.getTopTenGlobalLeaderboardEntry(i).c_str());
    drawRow(r, gd.topTenLocalRank(), 0.74f * H - 0.05f * H * static_cast<float>(i));
  }

  if (friendsCount > 0) {
    canvas.setTextColor(1.0f, 1.0f, 1.0f, mAlpha);
    drawFittedText(canvas, L, 0.55f * H, "FRIENDS:", 1.15f * F, allowed);
  }
  const std::int32_t friendsRows = std::min(friendsCount, kFriendsRowsShown);
  for (std::int32_t i = 0; i < friendsRows; ++i) {
    const std::int32_t r = gd.getTopTenFriendsLeaderboardRank(i);
    const std::int32_t localRank = gd.topTenLocalFriendsRank();
    std::int32_t shown = r;
    // The last row makes room for the local player when they rank below the rows shown.
    if (signedIn && i == friendsRows - 1 && localRank > r) {
      shown = localRank;
      setOverlayText(m.scratchText, "");
      appendInt(m.scratchText, localRank);
      appendOverlayText(m.scratchText, ". ");
      appendOverlayText(m.scratchText, localAlias);
    } else {
      // Every friends row carries its number, the unranked one included.
      setOverlayText(m.scratchText, "");
      appendInt(m.scratchText, r);
      appendOverlayText(m.scratchText, ". ");
      appendOverlayText(m.scratchText, gd.getTopTenFriendsLeaderboardEntry(i).c_str());
    }
    drawRow(shown, localRank, 0.48f * H - 0.05f * H * static_cast<float>(i));
  }
}

// A counter's label and value, centred under its figure.
void drawCounter(OverlayCanvas& canvas, const char* label, std::int32_t value, std::int32_t total, float labelY,
                 float valueY) {
  UiMetrics& m = canvas.metrics();
  const float H = m.screenHeight;
  const float F = m.baseFontSize;
  // Centred on 0.15 H, a text is kept inside the column between the screen's left edge and
  // 0.3 H, less a margin, so a long label does not run off the screen.
  const float allowed = 0.28f * H;
  drawTextInBox(canvas, label, centredLineBox(0.15f * H, labelY, allowed, 0.8f * F), 0.8f * F);
  setOverlayText(m.scratchText, "");
  appendInt(m.scratchText, value);
  appendOverlayText(m.scratchText, "/");
  appendInt(m.scratchText, total);
  drawTextInBox(canvas, m.scratchText.c_str(), centredLineBox(0.15f * H, valueY, allowed, 0.9f * F), 0.9f * F);
}

struct CounterFigure {
  const char* model;
  float centreY;  // in screen heights
  float zPad, zOther;
  float scale;  // in ui scales
  float stepPad, stepOther;
};
constexpr CounterFigure kFigures[3] = {
    {"star.pod", 0.75f, 10.0f, 30.0f, 0.5f, 0.015f, 0.03f},
    {"le_coin_gold.pod", 0.55f, 10.0f, 30.0f, 0.8f, 0.012f, 0.024f},
    {"le_goldenpellino.pod", 0.35f, 30.0f, 30.0f, 0.7f, 0.016f, 0.02f},
};

// The swing is kept in GameData: the figures go on swinging across visits to the menu.
void drawCounterFigure(GameData& gd, OverlayCanvas& canvas, std::int32_t f, float mAlpha) {
  const UiMetrics& m = canvas.metrics();
  const float H = m.screenHeight;
  const CounterFigure& fig = kFigures[f];
  const float phase = swingFigure(gd.main_menu_figure_swing[f], gd.iPad() ? fig.stepPad : fig.stepOther);
  const float degrees = phase * 180.0f / 3.14159265358979f;

  const float scale = fig.scale * m.uiScale;
  xt::Mat4 scaling = xt::Mat4::identity;
  scaling.m[0] = scale;
  scaling.m[5] = scale;
  scaling.m[10] = scale;
  static const float kUp[3] = {0.0f, 1.0f, 0.0f};
  xt::Mat4 turn;
  xt::Mat4::makeRotation(turn, kUp, degrees);
  xt::Mat4 turned;
  xt::Mat4::multiply(turned, turn, scaling);
  xt::Mat4 transform;
  xt::Mat4::multiply(transform, overlayTranslation(0.15f * H, fig.centreY * H, gd.iPad() ? fig.zPad : fig.zOther),
                     turned);

  canvas.setMode(kModelMode);
  for (std::int32_t i = canvas.modelMeshCount(fig.model) - 1; i >= 0; --i) {
    const std::string name = canvas.modelMeshName(fig.model, i);
    if (name.find("lee_") != std::string::npos) continue;  // outlines are for the world, not the menu
    canvas.drawModelMesh(fig.model, i, transform, mAlpha);
  }
  canvas.setMode(kOverlayMode);
}

void drawMenuFace(GameData& gd, OverlayCanvas& canvas, float mAlpha, const char* localAlias) {
  UiMetrics& m = canvas.metrics();
  const float H = m.screenHeight;
  const float F = m.baseFontSize;
  const OverlayColour faded = white(mAlpha);

  canvas.setTextScale(F);

  // The checkpoint setting; a value outside the three settings shows no icon.
  const ModeBarPicture bar = modeBarPicture(gd.player_checkpoints(), checkpointSwitch(m, canvas));
  if (bar.picture) {
    const OverlayRect& r = bar.drawn;
    drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(bar.picture), faded, 6.8f);
  }

  if (gd.gc_available()) drawTopLists(gd, canvas, mAlpha, localAlias);

  canvas.setTextScale(F);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);

  const MainMenuButtons buttons = mainMenuButtons(m, canvas);
  const ScreenControls controls = mainMenuControls(gd, m, canvas);
  const ScreenControl* pointed = pointedControl(gd, m, controls);
  auto drawButtonSprite = [&](const LayoutButton& b, const char* normal, const char* pressedName, ControlId id) {
    const bool pressed = isControl(pointed, id);
    const OverlayRect& r = pressed ? b.pressed : b.drawn;
    drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(pressed ? pressedName : normal), faded, 6.8f);
  };
  if (gd.gc_available()) {
    drawButtonSprite(buttons.achievements, kAchievementsButton, "Menu-Item-Achievements-Pressed.tga",
                     ControlId::Achievements);
    drawButtonSprite(buttons.leaderboards, kLeaderboardsButton, "Menu-Item-Leaderboards-Pressed.tga",
                     ControlId::Leaderboards);
  }
  // Options is pressed on a rectangle centred on the counters' column, not the one drawn;
  // exit anywhere in the top-right region.
  drawButtonSprite(buttons.options, kOptionsButton, "Menu-Item-Options-Pressed.tga", ControlId::Options);
  drawButtonSprite(buttons.exit, kExitButton, "Menu-Item-Exit-Mac-Pressed.tga", ControlId::Exit);

  drawDifficultyCards(gd, canvas, false, gd.level_difficulty_buttons_offset(), mAlpha);

  // The counters fade with the rest of the face.
  canvas.setFont(1);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, mAlpha);
  drawCounter(canvas, "STARS", gd.stars_unlocked(), gd.stars_total(), 0.7f * H, 0.66f * H);
  drawCounter(canvas, "ACHIEVEMENTS", gd.countAchievementsUnlocked(), gd.achievements_count(), 0.5f * H, 0.46f * H);
  drawCounter(canvas, "GOLDEN PELLINO", gd.getUnlockedGoldenPellinoCount(), kGoldenFigureCount, 0.3f * H, 0.26f * H);
  canvas.setTextScale(F);
  canvas.setFont(0);

  canvas.setColor(1.0f, 1.0f, 1.0f, 1.0f);
  for (std::int32_t f = 0; f < 3; ++f) drawCounterFigure(gd, canvas, f, mAlpha);
}

}  // namespace

const char* characterName(std::int32_t character) {
  return character >= 0 && character < kCharacterCount ? kCharacterNames[character] : "";
}

const char* checkpointLabel(std::int32_t checkpoints) {
  return checkpoints >= 0 && checkpoints < 3 ? kCheckpointLabels[checkpoints] : "";
}

MainMenuFade mainMenuFade(bool characterMenuOn, float t, float d) {
  const float h = 0.5f * d;
  // No switch running, or one with no length to run over: the chosen face, whole.
  if (!(t > 0.0f) || !(h > 0.0f) || !std::isfinite(h)) return {characterMenuOn, 1.0f, true};
  MainMenuFade f;
  if (t > h) {
    // First half: the face being left fades out.
    f.panel = !characterMenuOn;
    f.opacity = t / h - 1.0f;
  } else {
    f.panel = characterMenuOn;
    f.opacity = 1.0f - t / h;
  }
  // A timer beyond the switch's length holds the old face at full strength.
  f.opacity = std::min(f.opacity, 1.0f);
  f.visible = f.opacity > 0.0f;
  return f;
}

float carouselShift(float offset, float step) {
  const float S = 6.0f * step;
  if (!std::isfinite(offset) || !(S > 0.0f) || !std::isfinite(S)) return 0.0f;
  float r = offset - std::floor(offset / S) * S;
  // Rounding can land a hair outside the turn: a tiny negative offset would give S itself.
  if (!(r >= 0.0f) || r >= S) r = 0.0f;
  return r;
}

void cutTopListRow(OverlayText& text) {
  const char* s = text.c_str();
  std::size_t chars = 0;
  std::size_t keptBytes = 0;
  for (std::size_t i = 0; s[i] != '\0';) {
    i += utf8Length(s, i);
    ++chars;
    if (chars == kRowKept) keptBytes = i;
    if (chars > kRowLongest) {
      std::string kept(s, keptBytes);
      kept += "..";
      setOverlayText(text, kept.c_str());
      return;
    }
  }
}

void topListRowText(OverlayText& out, std::int32_t rank, const char* name) {
  setOverlayText(out, "");
  if (rank != kUnrankedRank) {
    appendInt(out, rank);
    appendOverlayText(out, ". ");
  }
  appendOverlayText(out, name ? name : "");
  cutTopListRow(out);
}

float swingFigure(FigureSwing& swing, float magnitude) {
  if (!swing.started) {
    swing.started = true;
    swing.phase = 0.0f;
    swing.step = -magnitude;
  }
  if (swing.phase > 0.5f)
    swing.step = -magnitude;
  else if (swing.phase < -0.5f)
    swing.step = magnitude;
  swing.phase += swing.step;
  return swing.phase;
}

void drawMainMenu(GameData& gd, OverlayCanvas& canvas) { drawMainMenu(gd, canvas, nullptr); }

void drawMainMenu(GameData& gd, OverlayCanvas& canvas, const char* localAlias) {
  UiMetrics& m = canvas.metrics();
  setOverlayText(m.scratchText, "");
  canvas.setTextScale(m.baseFontSize);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);

  const MainMenuFade fade = mainMenuFade(gd.character_menu_on(), gd.le_cam_change_timer(), gd.le_cam_change_duration());
  if (!fade.visible) return;
  if (fade.panel)
    drawCharacterPanel(gd, canvas, fade.opacity);
  else
    drawMenuFace(gd, canvas, fade.opacity, localAlias);
}
