// The editor's level menu: the level page (name, theme, difficulty, the three buttons) and
// the sharing panel with its two steps, test ride first and sharing second.
#include "screens/LevelShareMenu.h"

#include <algorithm>
#include <string>

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "screens/Controls.h"
#include "screens/OverlayMotion.h"
#include "screens/OverlayToolkit.h"
#include "screens/UserLevelsLayout.h"

namespace {

constexpr float kDark = 0.04f;
constexpr float kDarkLines = 0.047f;
constexpr float kDimmedText = 0.4f;
// The lines of "LOW" "GRAVITY" on the moon tile, in text scales.
constexpr float kLinePitch = 0.85f;
constexpr float kDimmedIcon = 100.0f;
constexpr float kUnlitTheme = 170.0f / 255.0f;
// Our capitals are wider than the layout's font: a step's lines keep to this share of the
// distance between the two columns, so the columns never run into each other.
constexpr float kStepLineWidth = 0.92f;

OverlaySize drawnSize(OverlayCanvas& canvas, const char* name, float s) {
  const OverlaySize size = canvas.spriteSize(name);
  return {size.w * s, size.h * s};
}

// Lines centred on x from y down by `pitch`, all at the one scale that keeps the widest
// within `allowed`.
void drawCentredLines(OverlayCanvas& canvas, std::initializer_list<const char*> lines, float scale, float x, float y,
                      float pitch, float allowed) {
  float widest = 0.0f;
  canvas.setTextScale(scale);
  for (const char* line : lines) widest = std::max(widest, canvas.textWidth(line));
  const float fitted = fitTextScale(scale, widest, allowed);
  for (const char* line : lines) {
    drawTextInBox(canvas, line, centredLineBox(x, y, allowed, fitted), fitted);
    y -= pitch;
  }
}

void drawThickButton(OverlayCanvas& canvas, const UiMetrics& m, const char* label, const OverlayRect& r, bool pressed) {
  drawButton(canvas, label, {r.x, r.y}, {0.0f, 0.0f}, r.w, r.h, m.uiScale, 0, pressed, 0.0f, 255.0f, 7.0f);
}

void drawThinButton(OverlayCanvas& canvas, const UiMetrics& m, const char* label, const LayoutButton& b, bool pressed,
                    float alpha) {
  const OverlayRect& r = b.drawn;
  drawButton(canvas, label, {r.x, r.y}, {0.0f, 0.0f}, r.w, r.h, m.uiScale, 1, pressed, 0.0f, alpha, 5.0f);
}

std::int32_t cursorFrame(const GameData& gd) { return gd.ianimator() ? gd.ianimator()->getFrame() : 0; }

// How long the menu says that the name is full, once a letter was refused.
constexpr std::int32_t kNameFullFrames = 60;

// The level's name with its blinking cursor, inside the field's border: laid out with the
// cursor's room always, so the name stands still while the cursor blinks, and shrunk until
// the name, the cursor and the deepest letters fit. Under the field, for a while after the
// full name refused a letter, why.
void drawNameField(const GameData& gd, OverlayCanvas& canvas, const LevelMenuLayout& l) {
  const UiMetrics& m = canvas.metrics();
  const std::string& name = gd.levelName();
  const std::string withCursor = name + "_";
  const OverlayRect& inside = l.nameText;
  const float scale =
      fittedTextScale(canvas, withCursor.c_str(), inside, 1.05f * m.baseFontSize, kTypedLineHeight, TextPlace::Middle);
  canvas.setTextScale(scale);
  const float width = canvas.textWidth(withCursor.c_str());
  const OverlayRect line{inside.x + 0.5f * (inside.w - width), inside.y, width, inside.h};
  const bool cursor = cursorShown(cursorFrame(gd));
  canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
  drawTextInBox(canvas, cursor ? withCursor.c_str() : name.c_str(), line, scale, TextAlign::Left, kTypedLineHeight,
                TextPlace::Middle);

  const std::int32_t since = cursorFrame(gd) + 1 - gd.level_name_refused_at();
  if (gd.level_name_refused_at() > 0 && since >= 0 && since < kNameFullFrames) {
    canvas.setTextColor(0.85f, 0.2f, 0.1f, 1.0f);
    drawTextInBox(canvas, kLevelNameFullText, l.nameFull, 0.6f * m.baseFontSize, TextAlign::Centre, nullptr,
                  TextPlace::Middle);
  }
}

void drawLevelPage(const GameData& gd, OverlayCanvas& canvas, const UiMetrics& m, const LevelMenuLayout& l,
                   const ScreenControl* pointed) {
  const float H = m.screenHeight;
  const float F = m.baseFontSize;
  const float P = 1.15f * H;

  canvas.setTextColor(kDark, kDark, kDark, 1.0f);
  // Our capitals are wider than the layout's: the label keeps clear of the panel's edge on
  // its left and of the name field on its right.
  const float labelX = l.panel.x + 0.5f * l.panel.w - 2.28f * P / 6.0f;
  const float room = std::min(labelX - l.panel.x, l.name.x - labelX) - 0.03f * H;
  drawTextInBox(canvas, "LEVEL NAME:", centredLineBox(labelX, 0.86f * H, 2.0f * std::max(room, 0.0f), F), F);

  drawPlainQuad(canvas, l.name.x, l.name.y, l.name.w, l.name.h, canvas.sprite(kLevelNameField), kOverlayWhite, 6.0f);
  drawNameField(gd, canvas, l);

  for (std::size_t k = 0; k < l.themes.size(); ++k) {
    const std::int32_t theme = kLevelMenuThemes[k];
    const OverlayRect& r = l.themes[k];
    const float alpha = theme == gd.level_theme() ? 1.0f : kUnlitTheme;
    drawPlainQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(kThemeIcons[static_cast<std::size_t>(theme)]),
                  {1.0f, 1.0f, 1.0f, alpha}, 7.0f);
    if (theme != 5) continue;
    const float v = gd.level_theme() == 5 ? 1.0f : 0.85f;
    canvas.setTextColor(v, v, v, v);
    canvas.setTextScale(F);
    canvas.setFont(1);
    // Within the icon, so the words never reach into the next one.
    // Within the tile, both words: at most the inner width, and two lines within its height.
    const float inner = r.w - 20.0f * m.uiScale;
    canvas.setTextScale(fitTextScale(F, canvas.textWidth("GRAVITY"), inner));
    canvas.setTextScale(std::min(canvas.textScale(), 0.9f * r.h / (2.0f * kLinePitch)));
    const float ts = canvas.textScale();
    const float top = r.y - 0.5f * (r.h - 2.0f * kLinePitch * ts);
    for (const auto& [word, line] : {std::pair{"LOW", 0.0f}, std::pair{"GRAVITY", 1.0f}}) {
      canvas.textBox(r.x + 10.0f * m.uiScale, r.y, inner, r.h);
      canvas.drawText(r.x + 10.0f * m.uiScale, top - line * kLinePitch * ts, word);
    }
    canvas.setFont(0);
  }

  const std::int32_t difficulty = gd.levelDifficulty();
  // A level file may hold a difficulty the menu never offers: it shows no icon.
  if (difficulty >= 0 && difficulty < 4) {
    drawPlainQuad(canvas, l.difficulty.x, l.difficulty.y, l.difficulty.w, l.difficulty.h,
                  canvas.sprite(kDifficultyIcons[static_cast<std::size_t>(difficulty)]), kOverlayWhite, 6.8f);
  }

  drawThickButton(canvas, m, "SHARE", l.share, isControl(pointed, ControlId::ShareLevel));
  drawThickButton(canvas, m, "BACKUP", l.copy, isControl(pointed, ControlId::CopyLevel));
  drawThickButton(canvas, m, "QUIT", l.quit, isControl(pointed, ControlId::QuitMenu));
}

void drawSharingPanel(const GameData& gd, OverlayCanvas& canvas, const UiMetrics& m, const LevelMenuLayout& l,
                      const ScreenControl* pointed) {
  const float W = m.screenWidth;
  const float H = m.screenHeight;
  const float F = m.baseFontSize;
  const float s = m.uiScale;
  // Each step's lines keep apart from the other column's and clear of the panel's border.
  const OverlayRect& panel = l.panel;
  const float border = 0.05f * H;
  const float column = kStepLineWidth * (l.stepTwo - l.stepOne);
  const float columnOne = std::min(column, 2.0f * (l.stepOne - panel.x - border));
  const float columnTwo = std::min(column, 2.0f * (panel.x + panel.w - border - l.stepTwo));

  drawPlainQuad(canvas, l.close.x, l.close.y, l.close.w, l.close.h, canvas.sprite(kMenuBack), kOverlayWhite, 10.0f);

  canvas.setTextColor(kDark, kDark, kDark, 1.0f);
  const std::string title = "Share \"" + gd.levelName() + "\"";
  canvas.setTextScale(1.3f * F);
  // Within 1.1 H, and centred between the back sprite and its mirror image: a long name
  // reached under it.
  const float mid = panel.x + 0.5f * panel.w;
  const float room = std::min(1.1f * H, 2.0f * (mid - (l.close.x + l.close.w + 0.01f * W)));
  drawTextInBox(canvas, title.c_str(), centredLineBox(mid, 0.88f * H, room, 1.3f * F), 1.3f * F);

  const std::int32_t slot = gd.actual_les();
  const SharingStep step = sharingStep(gd, slot);
  const bool approved = step != SharingStep::TestFirst;

  // Step 1: prove in a test ride that the level can be finished.
  const float a1 = approved ? kDimmedIcon : 255.0f;
  canvas.setTextColor(kDark, kDark, kDark, approved ? kDimmedText : 1.0f);
  const OverlaySize one = drawnSize(canvas, kStepOneIcon, s);
  drawPlainQuad(canvas, l.stepOne - 0.5f * one.w, 0.75f * H, one.w, one.h, canvas.sprite(kStepOneIcon),
                {1.0f, 1.0f, 1.0f, a1 / 255.0f}, 10.0f);
  drawCentredLines(canvas, {"BEFORE YOU CAN", "SHARE THE LEVEL,", "PLEASE TEST THAT", "IT CAN BE FINISHED."}, F,
                   l.stepOne, 0.6f * H, 0.05f * H, columnOne);
  if (approved) {
    const OverlaySize ok = drawnSize(canvas, kStepDoneIcon, s);
    drawPlainQuad(canvas, l.stepOne - 0.5f * ok.w, 0.25f * H, ok.w, ok.h, canvas.sprite(kStepDoneIcon),
                  {1.0f, 1.0f, 1.0f, a1 / 255.0f}, 5.0f);
  } else {
    drawThinButton(canvas, m, "TEST LEVEL", l.test, isControl(pointed, ControlId::TestRide), a1);
  }

  // Step 2: share it, or pass its code on once shared.
  const float a2 = approved ? 255.0f : kDimmedIcon;
  canvas.setTextColor(kDark, kDark, kDark, approved ? 1.0f : kDimmedText);
  const OverlaySize two = drawnSize(canvas, kStepTwoIcon, s);
  drawPlainQuad(canvas, l.stepTwo - 0.5f * two.w, 0.75f * H, two.w, two.h, canvas.sprite(kStepTwoIcon),
                {1.0f, 1.0f, 1.0f, a2 / 255.0f}, 10.0f);
  drawCentredLines(canvas, {"SHARE YOUR LEVEL WITH", "YOUR FRIENDS!"}, F, l.stepTwo, 0.6f * H, 0.05f * H, columnTwo);
  if (step == SharingStep::Shared) {
    const save_slot_info* info = gd.save_slots_at(slot);
    const std::string line = "LEVEL CODE: " + (info ? info->level_uid : std::string());
    drawTextInBox(canvas, line.c_str(), centredLineBox(l.stepTwo, 0.47f * H, columnTwo, F), F);
    drawThinButton(canvas, m, "EMAIL FRIEND", l.upload,
                   isControl(pointed, ControlId::Upload) || isControl(pointed, ControlId::SharingMail), a2);
  } else {
    canvas.setTextColor(kDarkLines, kDarkLines, kDarkLines, approved ? 1.0f : kDimmedText);
    drawCentredLines(canvas, {"*IF WE LIKE YOUR LEVEL,", "IT WILL BE SHARED WITH", "ALL PLAYERS!"}, F, l.stepTwo,
                     0.47f * H, 0.05f * H, columnTwo);
    drawThinButton(canvas, m, "SHARE LEVEL", l.upload, approved && isControl(pointed, ControlId::Upload), a2);
  }
}

}  // namespace

void drawLevelShareMenu(GameData& gd, OverlayCanvas& canvas) { drawLevelShareMenu(gd, canvas, canvas.metrics()); }

void drawLevelShareMenu(const GameData& gd, OverlayCanvas& canvas, const UiMetrics& m) {
  SpriteSizes& sizes = canvas;
  const LevelMenuLayout layout = levelMenuLayout(gd, m, sizes);
  const OverlayRect& b = layout.menuButton;
  drawPlainQuad(canvas, b.x, b.y, b.w, b.h, canvas.sprite(kLevelMenuButton), kOverlayWhite, 6.8f);
  const OverlayRect& p = layout.panel;
  drawNinePatch(canvas, {p.x, p.y}, p.w, p.h, 0.3f * canvas.spriteSize(kLevelMenuPanel).w,
                canvas.sprite(kLevelMenuPanel), gd.iRetina(), 5.0f, kOverlayWhite);

  const ScreenControls controls = levelMenuControls(gd, m, sizes);
  const ScreenControl* pointed = controls.underPointer(gd, m);
  if (gd.le_sharing_menu_on()) {
    drawSharingPanel(gd, canvas, m, layout, pointed);
  } else {
    drawLevelPage(gd, canvas, m, layout, pointed);
  }
}
