/*
 * Draws the 2D overlay of each frame on top of the scene. drawOverlay sets a pixel-space
 * orthographic projection from the canvas's metrics and may darken the shadows through the
 * stencil. It then records the pointer, updates the frame-rate text in GameData about once a
 * second, and hands over to drawScreens. drawScreens picks screen drawers from the game state and
 * the panel flags. Once the screens are flushed, the fade with the loading screen, the alert box
 * and the debug line are drawn over them at higher z. The pure helpers (fadeAlpha, loadingPicture,
 * loadingTipIndex, alertBoxSize, wrapAlertMessage, layoutAlertMessage) do the arithmetic. The
 * canvas's text scale and the metrics' scratchText and lineText buffers are shared state that each
 * step sets before it draws.
 */
#include "screens/OverlayFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "screens/AboutPanel.h"
#include "screens/AchievementsPanel.h"
#include "screens/EditorHud.h"
#include "screens/Hud.h"
#include "screens/Layout.h"
#include "screens/LevelFinished.h"
#include "screens/LevelSelect.h"
#include "screens/LevelShareMenu.h"
#include "screens/MainMenu.h"
#include "screens/OverlayToolkit.h"
#include "screens/PauseMenu.h"
#include "screens/SettingsPanel.h"
#include "screens/UiMetrics.h"
#include "screens/UserLevels.h"
#include "xt/gl/TextureAtlas.h"

// Two lines per tip. loadingTipIndex picks one from GameData's random number, and drawFade draws
// the first line above the second, shrinking both by the same factor.
const LoadingTip kLoadingTips[kLoadingTipCount] = {
    {"TIP: CHANGE YOUR CHARACTER BY TAPPING", "THE MIDDLE OF THE SCREEN ON MAIN MENU"},
    {"TIP: LIFTING YOUR FRONT TIRE WHILE", "DRIVING MAKES YOUR BIKE GO FASTER"},
    {"TIP: USE TEXTURE BUTTON IN LEVEL EDITOR", "TO CHANGE OBJECTS INTO ICE, ROCK, ETC."},
    {"TIP: MAKE SURE TO FIND ALL GOLDEN PELLINOS,", "THEY IMPROVE YOUR OVERALL SCORE"},
    {"TIP: RESTARTING AT CHECKPOINT MAY SAVE YOU SOME TIME", "SOMETIMES LETTING THE GRAVITY BRING YOU DOWN IS SLOWER"},
    {"TIP: NOT ALL OBJECTIVES CAN BE COMPLETED IN ONE GO", "BEST TIMES COME WHEN YOU IGNORE ALL OTHER OBJECTIVES"},
    {"TIP: ICE WILL SHATTER FROM UNDER YOU,", "DON'T CROSS UNKNOWN ICE WITHOUT ADULT SUPERVISION"},
    {"TIP: PLAYING ON EXTRA CHECKPOINTS SETTING", "MAKES YOUR CHARACTER 'REACH FURTHER'"},
    {"TIP: IMPROVING YOUR LEVEL TIMES", "IMPROVES YOUR OVERALL SCORE"},
    {"TIP: CHANGE CHECKPOINTS DIFFCIULTY BY SLIDING", "THE CHECKPOINTS SLIDER ON THE MAIN MENU SCREEN"},
};

namespace {
// How much of the screen's width a loading tip may take.
constexpr float kTipWidthShare = 0.96f;
// How much of the alert box's width its title and message lines may take.
constexpr float kAlertTextWidth = 0.8f;
}  // namespace

namespace {
// Most screens draw from the game state and the canvas alone.
template <void (*draw)(GameData&, OverlayCanvas&)>
void withoutServices(GameData& gd, OverlayCanvas& canvas, const ScreenServices&) {
  // The drawer is fixed as a template argument, so each instantiation is a plain function of the
  // ScreenDrawer type and can sit in OverlayScreens beside the drawers that do take services.
  draw(gd, canvas);
}
}  // namespace

const OverlayScreens& gameScreens() {
  // Built once, on the first call. Aggregate initialisation is positional, so these entries must
  // keep OverlayScreens' field order; swapping two would dispatch the wrong screen for a state.
  static const OverlayScreens screens{withoutServices<drawMainMenu>,
                                      drawLevelSelect,
                                      withoutServices<drawHud>,
                                      drawLevelFinished,
                                      drawPauseMenu,
                                      drawEditorHud,
                                      drawUserLevels,
                                      withoutServices<drawLevelShareMenu>,
                                      withoutServices<drawSettingsPanel>,
                                      withoutServices<drawAboutPanel>,
                                      withoutServices<drawAchievementsPanel>};
  return screens;
}

std::int32_t fadeAlpha(bool fadeIn, bool fadeOut, std::int32_t fadeTimer) {
  if (!fadeIn && !fadeOut) return 0;
  // In 64 bits: a timer left running can never wrap the product.
  const std::int64_t t = (static_cast<std::int64_t>(fadeTimer) + 1) * 255 / 5;
  std::int64_t a = fadeOut ? 255 - t : t;
  // A timer past either end holds the end's value rather than an alpha outside a byte.
  if (a < 0) a = 0;
  // For example, timer 10 gives t = 561, which holds at 255 fading in and at 0 fading out.
  if (a > 255) a = 255;
  return static_cast<std::int32_t>(a);
}

const char* loadingPicture(std::int32_t loadingPic) {
  static const char* const kPictures[5] = {"Loading-01.tga", "Loading-02.tga", "Loading-03.tga", "Loading-04.tga",
                                           "Loading-05.tga"};
  // At 5 and above no picture is drawn, and drawFade then shows only the black fade, without the
  // LOADING text or a tip.
  if (loadingPic > 4) return nullptr;
  // Negative values fall back to the first picture.
  return kPictures[loadingPic < 0 ? 0 : loadingPic];
}

std::int32_t loadingTipIndex(float randomNumber) {
  // The negated form also rejects NaN, since every comparison with NaN is false.
  if (!(randomNumber >= 0.0f && randomNumber < 1.0f)) return 0;
  const auto index = static_cast<std::int32_t>(std::floor(randomNumber * static_cast<float>(kLoadingTipCount)));
  // A second bound on the table, so no index outside 0..kLoadingTipCount-1 can reach kLoadingTips.
  return index >= 0 && index < kLoadingTipCount ? index : 0;
}

AlertBoxSize alertBoxSize(float screenHeight, float uiScale) {
  AlertBoxSize s;
  // Screen 600 high at ui scale 1 gives height 240: k stays 1 and width is 432. Screen 800 high
  // gives 320, which is clamped below.
  s.height = static_cast<double>(screenHeight) * 0.4 * static_cast<double>(uiScale);
  if (s.height > 300.0) {
    // For 320: k = 300 / 320 = 0.9375, height 300, width 540. drawAlert scales its text by k so it
    // shrinks with the box.
    s.k = 300.0 / s.height;
    s.height = 300.0;
  }
  s.width = 1.8 * s.height;
  return s;
}

namespace {

// The same set as std::isspace in the C locale, but without depending on the locale or on negative
// char values.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Cuts a text to the 256 bytes of an overlay line, on a character boundary.
std::string clipLine(const std::string& text) {
  // Clipping goes through OverlayText's own setter, so a word is cut exactly where a stored
  // overlay line would cut it.
  OverlayText t;
  setOverlayText(t, text.c_str());
  return t.c_str();
}

}  // namespace

std::vector<std::string> wrapAlertMessage(OverlayCanvas& canvas, const char* message, float limit) {
  std::vector<std::string> lines;
  if (!message) return lines;
  std::string line;
  const char* p = message;
  while (*p) {
    while (*p && isSpace(static_cast<unsigned char>(*p))) ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && !isSpace(static_cast<unsigned char>(*p))) ++p;
    // Each word is clipped before joining, so no single word can exceed a line's capacity.
    const std::string word = clipLine(std::string(start, static_cast<std::size_t>(p - start)));
    // The first word of a line is taken whatever its width; this is how a word wider than the
    // limit ends up alone on its own line.
    if (line.empty()) {
      line = word;
      continue;
    }
    const std::string candidate = line + " " + word;
    // A candidate that would not fit the line's 256 bytes breaks like one too wide.
    if (candidate.size() > static_cast<std::size_t>(OverlayText::kCapacity) ||
        canvas.textWidth(candidate.c_str()) > limit) {
      // For example, at a limit of 100 with "OK" 20 wide and "CANCEL" 90 wide: "OK CANCEL"
      // measures over 100, so "OK" is emitted and "CANCEL" starts the next line.
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  // An empty or whitespace-only message yields no lines.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

AlertMessageLayout layoutAlertMessage(OverlayCanvas& canvas, const char* message, float scale, float limit,
                                      float boxHeight) {
  AlertMessageLayout layout;
  layout.scale = scale;
  canvas.setTextScale(scale);
  layout.lines = wrapAlertMessage(canvas, message, limit);
  // More lines than the box has room for would run over the buttons and out of the box: the
  // text shrinks until it fits its three lines, or as far as a few steps take it, and the
  // lines close up with it.
  for (int attempt = 0; attempt < 8 && layout.lines.size() > kAlertMessageLines; ++attempt) {
    // Each attempt scales by 3 / line count. Five lines at scale 20 become 20 x 3 / 5 = 12, then
    // the text is wrapped again. The loop stops at three lines or fewer, or after eight attempts,
    // whichever comes first.
    layout.scale *= static_cast<float>(kAlertMessageLines) / static_cast<float>(layout.lines.size());
    canvas.setTextScale(layout.scale);
    layout.lines = wrapAlertMessage(canvas, message, limit);
  }
  // Rows never count below three, so the pitch never grows beyond 0.11 box heights for a short
  // message.
  float rows = static_cast<float>(std::max(layout.lines.size(), kAlertMessageLines));
  // A box 300 high with three rows gives a pitch of 33. Four rows left after the attempts give
  // 0.11 x 300 x 3 / 4 = 24.75.
  layout.pitch = 0.11f * boxHeight * static_cast<float>(kAlertMessageLines) / rows;
  // Lines closer than a text scale run into each other (the quit question's three lines
  // did, in our font): the text shrinks to the pitch, and is wrapped again at that size.
  if (layout.scale > layout.pitch) {
    // For example, scale 40 against pitch 33 drops the scale to 33 and wraps again.
    layout.scale = layout.pitch;
    canvas.setTextScale(layout.scale);
    layout.lines = wrapAlertMessage(canvas, message, limit);
    rows = static_cast<float>(std::max(layout.lines.size(), kAlertMessageLines));
    // The min keeps the pitch from growing past the value that forced the shrink.
    layout.pitch = std::min(layout.pitch, 0.11f * boxHeight * static_cast<float>(kAlertMessageLines) / rows);
  }
  return layout;
}

namespace {

// The branches are separate ifs, not else-ifs: a state screen and a panel can both draw in one
// frame. Later calls draw over earlier ones, so the panels come last and lie on top.
void drawScreens(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services, const OverlayScreens& screens) {
  const std::int32_t state = gd.game_state();
  const bool panel = gd.settings_menu_on() || gd.about_on() || gd.achievements_on() || gd.gc_leaderboards_on();
  // The loading state still shows the main menu beneath its fade. The menu is left out while any
  // panel flag is set.
  if ((state == kStateMainMenu || state == kStateLoading) && !panel) screens.mainMenu(gd, canvas, services);
  if (state == kStateLevelSelect) screens.levelSelect(gd, canvas, services);
  if (state == kStateRiding) {
    // The finish screen replaces the HUD unless the camera mode is on.
    if (gd.isFinished() && !gd.camera_mode())
      screens.levelFinished(gd, canvas, services);
    else
      screens.hud(gd, canvas, services);
  }
  if (state == kStatePaused) screens.pauseMenu(gd, canvas, services);
  if (state == kStateEditor) screens.editorHud(gd, canvas, services);
  if (state == kStateUserLevels) {
    screens.userLevels(gd, canvas, services);
  } else {
    // The own levels' thumbnails are only on that screen: let their textures go.
    canvas.releaseLevelThumbnails();
  }
  if (state == kStateEditorMenu) screens.levelShareMenu(gd, canvas, services);
  if (gd.settings_menu_on()) {
    // With both flags set, the about panel is drawn in place of the settings panel.
    if (gd.about_on())
      screens.aboutPanel(gd, canvas, services);
    else
      screens.settingsPanel(gd, canvas, services);
  }
  if (gd.achievements_on() || gd.gc_leaderboards_on()) screens.achievementsPanel(gd, canvas, services);
}

// A line at the canvas's scale, its top at y, centred across the screen within `width`.
void drawCentred(OverlayCanvas& canvas, const char* text, float y, float width) {
  const UiMetrics& m = canvas.metrics();
  const float scale = canvas.textScale();
  drawTextInBox(canvas, text, centredLineBox(0.5f * m.screenWidth, y, width, scale), scale);
}

void drawFade(GameData& gd, OverlayCanvas& canvas) {
  UiMetrics& m = canvas.metrics();
  const std::int32_t a = fadeAlpha(gd.fade_in(), gd.fade_out(), gd.fade_timer());
  const float alpha = static_cast<float>(a) / 255.0f;
  // drawQuad hangs the quad down from its y, so a top at screenHeight covers the whole screen. Its
  // z of 102 lies above the screens.
  drawQuad(canvas, 0.0f, m.screenHeight, m.screenWidth, m.screenHeight, canvas.sprite("black.png"),
           {1.0f, 1.0f, 1.0f, alpha}, 102.0f, xt::Mat4::identity);
  const xt::Sprite* first = canvas.sprite("Loading-01.tga");
  // The loading picture's size is written into the shared metrics here; drawOverlay restores these
  // fields at the end of the frame.
  m.elementWidth = static_cast<float>(first->width) * m.uiScale;
  m.elementHeight = static_cast<float>(first->height) * m.uiScale;
  // The picture is drawn 1.6 times larger on devices that are neither iPad nor retina.
  const float k = gd.iPad() || gd.iRetina() ? 1.0f : 1.6f;
  const char* picture = loadingPicture(gd.loading_pic());
  if (!picture) return;
  const float pw = m.elementWidth * k;
  const float ph = m.elementHeight * k;
  // The picture is centred across the screen, its top placed at ph + 0.58 screen heights, and both
  // positions are floored to whole pixels.
  drawQuad(canvas, std::floor(m.screenWidth / 2.0f - pw / 2.0f), std::floor(ph + 0.58f * m.screenHeight), pw, ph,
           canvas.sprite(picture), {1.0f, 1.0f, 1.0f, alpha}, 103.0f, xt::Mat4::identity);
  canvas.setTextScale(2.0f * m.baseFontSize);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, alpha);
  drawCentred(canvas, "LOADING", m.screenHeight * 0.6f, kTipWidthShare * m.screenWidth);
  const float tipScale = m.baseFontSize * (gd.iPad() ? 0.8f : 1.0f);
  canvas.setTextScale(tipScale);
  const LoadingTip& tip = kLoadingTips[loadingTipIndex(gd.random_number())];
  // The longest tips are wider than a narrow screen: both lines shrink together to fit.
  const float widest = std::max(canvas.textWidth(tip.first), canvas.textWidth(tip.second));
  // Both lines get the factor the wider one needs, so they stay the same size.
  canvas.setTextScale(fitTextScale(tipScale, widest, kTipWidthShare * m.screenWidth));
  drawCentred(canvas, tip.first, m.screenHeight * 0.15f, kTipWidthShare * m.screenWidth);
  // The second line sits 0.9 of the fitted scale below the first.
  drawCentred(canvas, tip.second, m.screenHeight * 0.15f - 0.9f * canvas.textScale(), kTipWidthShare * m.screenWidth);
}

// The wait box's bar: how much of the request it waits for is done.
void drawAlertProgress(const GameData& gd, OverlayCanvas& canvas, float W, float H) {
  const UiMetrics& m = canvas.metrics();
  // The bar is 0.6 of the box's width, at least 4 pixels high, and centred a little below the
  // screen's middle.
  const float w = 0.6f * W;
  const float h = std::max(4.0f, 0.04f * H);
  const float left = std::floor((m.screenWidth - w) / 2.0f);
  const float top = std::floor(m.screenHeight * 0.5f - 0.2f * H);
  const xt::Sprite* white = canvas.sprite("white01.png");
  // The dim track at z 100.5 lies over the box's background at 100; the orange fill at 101 lies
  // over the track.
  drawQuad(canvas, left, top, w, h, white, {0.0f, 0.0f, 0.0f, 0.25f}, 100.5f, xt::Mat4::identity);
  // Progress outside 0..1 is clamped, so the fill never spills past the track.
  const float done = std::clamp(gd.ui_alert_progress(), 0.0f, 1.0f);
  if (done > 0.0f) {
    drawQuad(canvas, left, top, w * done, h, white, {0.95f, 0.55f, 0.1f, 1.0f}, 101.0f, xt::Mat4::identity);
  }
}

void drawAlert(GameData& gd, OverlayCanvas& canvas) {
  UiMetrics& m = canvas.metrics();
  const AlertBoxSize box = alertBoxSize(m.screenHeight, m.uiScale);
  const auto H = static_cast<float>(box.height);
  const auto W = static_cast<float>(box.width);
  const auto k = static_cast<float>(box.k);
  drawQuad(canvas, 0.0f, m.screenHeight, m.screenWidth, m.screenHeight, canvas.sprite("black.png"),
           {1.0f, 1.0f, 1.0f, 0.87f}, 99.9f, xt::Mat4::identity);
  const xt::Sprite* back = canvas.sprite("Level-Editor-Pause-Background.png");
  // The box is centred on the screen. The retina flag selects full-size corners instead of halved
  // ones.
  drawNinePatch(canvas, {(m.screenWidth - W) / 2.0f, (m.screenHeight + H) / 2.0f}, W, H,
                static_cast<float>(back->width) * 0.3f, back, gd.iRetina(), 100.0f, kOverlayWhite);

  canvas.setTextColor(0.04f, 0.04f, 0.04f, 1.0f);
  setOverlayText(m.scratchText, gd.ui_alert_title().c_str());
  // A long title ("Error Downloading Level") would reach the box's rim: it shrinks into
  // the width the message lines keep to.
  const float titleScale = m.baseFontSize * 1.1f * m.uiScale * k;
  canvas.setTextScale(titleScale);
  // The first setTextScale fixes the size at which the title is measured; the second applies the
  // shrink that fitTextScale derives from it.
  canvas.setTextScale(fitTextScale(titleScale, canvas.textWidth(m.scratchText.c_str()), kAlertTextWidth * W));
  drawCentred(canvas, m.scratchText.c_str(), m.screenHeight * 0.5f + 0.43f * H, kAlertTextWidth * W);

  const AlertMessageLayout layout = layoutAlertMessage(canvas, gd.ui_alert_message().c_str(),
                                                       m.baseFontSize * 0.9f * m.uiScale * k, kAlertTextWidth * W, H);
  canvas.setTextScale(layout.scale);
  for (std::size_t n = 0; n < layout.lines.size(); ++n) {
    setOverlayText(m.lineText, layout.lines[n].c_str());
    // The first line sits 0.24 box heights above the middle, and each further line one pitch
    // lower.
    const float y = m.screenHeight * 0.5f + 0.24f * H - static_cast<float>(n) * layout.pitch;
    drawCentred(canvas, m.lineText.c_str(), y, kAlertTextWidth * W);
  }

  const AlertButtons buttons = alertButtons(gd, m);
  // The progress bar shows only on a box that has no buttons.
  if (buttons.count == 0 && gd.ui_alert_progress_on()) drawAlertProgress(gd, canvas, W, H);
  for (std::int32_t i = 0; i < buttons.count; ++i) {
    const auto n = static_cast<std::size_t>(i);
    const OverlayRect& r = buttons.rects[n];
    // A button is drawn pressed while the pointer lies inside its rect, at z 107 above the box.
    drawButton(canvas, buttons.titles[n]->c_str(), {r.x, r.y}, {0.0f, 0.0f}, r.w, r.h, m.uiScale, 0,
               pointerInRect(gd, m, r), 0.0f, 255.0f, 107.0f);
  }
}

void drawDebugLine(GameData& gd, OverlayCanvas& canvas) {
  UiMetrics& m = canvas.metrics();
  canvas.setTextScale(m.baseFontSize);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
  // The line is drawn in font 1, and font 0 is set again afterwards for whatever draws next.
  canvas.setFont(1);
  const OverlayDrawCounters c = canvas.counters();
  char line[OverlayText::kCapacity + 1];
  // snprintf truncates at the overlay line's capacity, so a long fps text cannot overrun the
  // buffer.
  std::snprintf(line, sizeof line, "%s, tr3D: %u, glDE3D: %u, tr2D: %u, glDE2D: %u, pc: %d/%d, ts: %d, %s",
                gd.fpsc().c_str(), c.triangles3d, c.drawCalls3d, c.triangles2d, c.drawCalls2d, gd.particle_count(),
                gd.drawn_particle_count(), 0, "VBO: normal");
  setOverlayText(m.scratchText, line);
  drawTextInBox(canvas, m.scratchText.c_str(),
                lineBox(10.0f * m.uiScale, 1.2f * m.baseFontSize, m.screenWidth - 20.0f * m.uiScale, m.baseFontSize),
                m.baseFontSize, TextAlign::Left);
  canvas.setFont(0);
}

}  // namespace

void drawOverlay(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services, double nowSeconds,
                 const OverlayScreens& screens) {
  if (gd.shutting_down()) return;
  UiMetrics& m = canvas.metrics();
  // A window with no area (minimised, or not sized yet) has nothing to show, and its
  // projection would divide by zero.
  if (!(m.screenWidth > 0.0f) || !(m.screenHeight > 0.0f)) return;
  m.modelView = xt::Mat4::identity;
  xt::Mat4 ortho;
  // The projection has its origin at the bottom-left with y pointing up. Its depth range of
  // -110..110 covers the z values the overlay uses, up to 110.
  xt::Mat4::ortho(ortho, 0.0f, m.screenWidth, 0.0f, m.screenHeight, -110.0f, 110.0f);
  xt::Mat4::multiply(m.projection, xt::Mat4::identity, ortho);
  canvas.setProjection(m.projection);

  if (gd.shadows_on() && gd.game_state() != kStateMainMenu && canvas.overlayDarkensShadows()) {
    // The blue-tinted quad is flushed with stencil testing on, so it darkens only the pixels the
    // stencil buffer admits. Testing is turned off again before anything else is drawn.
    drawQuad(canvas, 0.0f, m.screenHeight, m.screenWidth, m.screenHeight, canvas.sprite("white01.png"),
             {0.0f, 0.0f, 0.078f, 0.47f}, 100.0f, xt::Mat4::identity);
    canvas.setStencilTest(true);
    canvas.flushAll();
    canvas.setStencilTest(false);
  }

  // In floating point: the no-touch value must not overflow the subtraction.
  m.pointerFromTop = static_cast<float>(gd.menu_touch_prev_x());
  m.pointerFromLeft = static_cast<float>(static_cast<double>(gd.touch_max_y()) - gd.menu_touch_prev_y());

  gd.setTime_now(nowSeconds);
  const float textAlpha = static_cast<float>(m.textAlpha) / 255.0f;
  canvas.setColor(1.0f, 1.0f, 1.0f, 1.0f);
  canvas.setFont(0);
  canvas.setTextScale(m.baseFontSize);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, textAlpha);

  gd.setFrames(gd.frames() + 1);
  const double window = gd.time_now() - gd.last_time();
  if (window > 1.0) {
    char fps[32];
    // For example, 62 frames over a window of 1.02 s give "fps: 60.78".
    std::snprintf(fps, sizeof fps, "fps: %3.2f", static_cast<double>(gd.frames()) / window);
    gd.setFpsc(fps);
    gd.setLast_time(gd.time_now());
    // The count restarts with each window, so the figure covers only the last second or so.
    gd.setFrames(0);
  }
  canvas.setTextScale(m.baseFontSize);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, textAlpha);

  drawScreens(gd, canvas, services, screens);
  // Flushing here puts all the batched screens down before the fade, alert and debug line draw
  // over them.
  canvas.flushAll();

  if (gd.fade_in() || gd.fade_out()) drawFade(gd, canvas);
  if (gd.ui_alert_on()) drawAlert(gd, canvas);
  if (gd.debug_on()) drawDebugLine(gd, canvas);

  // These fields are reset to a 4:3 element of the screen's height, undoing what drawFade wrote,
  // so every frame's screens start from the same values.
  m.elementWidth = m.screenHeight * 4.0f / 3.0f;
  m.elementHeight = m.screenHeight;
}
