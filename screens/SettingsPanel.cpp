/*
 * Draws the settings panel and its active page, and supplies the small helpers the pages share:
 * the knob position, key names, the capture blink, refusal lines and statistics values.
 * drawSettingsPanel draws the dimming, panel box, version tag and back button, then one page. Each
 * page offsets its contents by the slide py and takes its rectangles from the layout functions
 * keySetupButtons, settingsPageLayout and settingsSliderKnob. Text goes through drawLine, which
 * overwrites the metrics' shared scratchText, and many steps leave a scale, font or colour set on
 * the canvas.
 */
#include "screens/SettingsPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "game/state/GameData.h"
#include "game/state/KeyRefusals.h"
#include "game/world/Animations.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/PanelFrame.h"
#include "xt/gl/TextureAtlas.h"

namespace {

// One row per entry in kStatisticsLabels and per case 0..12 of statisticsValue; the three must
// stay in step.
constexpr std::int32_t kStatisticsRows = 13;

// Our font's capitals stand about 0.7 of its scale tall, so rows 0.0525 H apart take the base
// size (at 1.2 x they touch), and the two lines of a slider's label, 0.045 H apart, 0.85 x.
constexpr float kStatisticsRowFactor = 1.0f;
constexpr float kSliderLabelFactor = 0.85f;

const char* const kStatisticsLabels[kStatisticsRows] = {"TIME SPENT IN GAME",
                                                        "COINS COLLECTED",
                                                        "PUMPKINS COLLECTED",
                                                        "TOTAL BACKFLIPS",
                                                        "TOTAL FRONTFLIPS",
                                                        "TOTAL TIMES CRASHED",
                                                        "TOTAL TIMES EXPLODED",
                                                        "TOTAL TIMES FINISHED",
                                                        "TOTAL TIMES RESTARTED LEVEL",
                                                        "TOTAL DISTANCE DRIVEN",
                                                        "TOTAL \"AIR TIME\"",
                                                        "TOTAL \"BACK WHEELIE TIME\"",
                                                        "TOTAL \"FRONT WHEELIE TIME\""};

// Indexed by key set-up row minus one, rows running 1..5 in the order of the keys array in
// drawKeySetupPage.
const char* const kKeyLabels[5] = {"ACCELERATE", "BRAKE", "LEAN FORWARD", "LEAN BACKWARD",
                                   "RESET FROM LAST CHECKPOINT"};

void setDark(OverlayCanvas& canvas) {
  const OverlayColour d = panelTextColour(canvas.metrics());
  canvas.setTextColor(d.r, d.g, d.b, d.a);
}

// A line at the canvas's scale with its top at y, in `width` from x, placed by `align`.
void drawLine(OverlayCanvas& canvas, const std::string& text, float x, float y, float width,
              TextAlign align = TextAlign::Left) {
  // Goes through the metrics' scratchText, overwriting whatever it held; a negative width, which a
  // label squeezed out by a long value can give, is drawn as zero.
  UiMetrics& m = canvas.metrics();
  setOverlayText(m.scratchText, text.c_str());
  const float scale = canvas.textScale();
  drawTextInBox(canvas, m.scratchText.c_str(), lineBox(x, y, std::max(width, 0.0f), scale), scale, align);
}

// A button's label shrinks to stay on its bar: "SHADOWS OFF" is wider than its narrow
// button in our font and would run into the next one.
float buttonTextScale(OverlayCanvas& canvas, const char* label, float buttonWidth) {
  // Measures the label in font 1 at 39 x uiScale, puts font 0 back, and hands uiScale, that width
  // and 86 % of the button to fitTextScale. The canvas keeps the measuring scale afterwards.
  const float s = canvas.metrics().uiScale;
  canvas.setFont(1);
  canvas.setTextScale(s * 39.0f);
  const float width = canvas.textWidth(label);
  canvas.setFont(0);
  return fitTextScale(s, width, 0.86f * buttonWidth);
}

void drawStatisticsPage(GameData& gd, OverlayCanvas& canvas, float py) {
  const UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, B = m.baseFontSize;
  drawPanelTitle(canvas, "STATISTICS", 0.92f * H - py);
  setDark(canvas);
  // The labels start about 0.595 H left of centre and the values end about 0.581 H right of it.
  const float labelX = 0.5f * W - 1.25f * H / 2.1f;
  const float valueRight = 0.5f * W + 1.25f * H / 2.15f;
  const float gap = 0.02f * H;
  for (std::int32_t i = 0; i < kStatisticsRows; ++i) {
    // Rows run down from 0.8 H in steps of 0.0525 H: row 12 sits at 0.17 H, all moved by the slide
    // py.
    const float y = (0.8f - 0.0525f * static_cast<float>(i)) * H - py;
    const std::string value = statisticsValue(gd, i);
    // The value is placed first: a huge count keeps its digits, the label gives way.
    const std::string shownValue = fitPanelText(canvas, value, kStatisticsRowFactor * B, valueRight - labelX, 0.5f);
    const float valueWidth = canvas.textWidth(shownValue.c_str());
    drawLine(canvas, shownValue, labelX, y, valueRight - labelX, TextAlign::Right);
    // Example: on a screen 1000 high, the row spans about 1177; with a value 150 wide and the 20
    // gap, the label gets about 1007.
    const float labelRoom = valueRight - valueWidth - gap - labelX;
    const std::string label = fitPanelText(canvas, kStatisticsLabels[i], kStatisticsRowFactor * B, labelRoom, 0.6f);
    drawLine(canvas, label, labelX, y, labelRoom);
  }
}

void drawKeySetupPage(GameData& gd, OverlayCanvas& canvas, float py) {
  const UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, B = m.baseFontSize;
  drawPanelTitle(canvas, "CONTROLS SETUP", 0.92f * H - py);
  const std::uint16_t keys[5] = {gd.key_accelerate(), gd.key_brake(), gd.key_lean_forward(), gd.key_lean_backward(),
                                 gd.key_restart()};
  const float step = 0.125f * H;
  const float labelX = 0.5f * W - 1.25f * H / 2.2f;
  const std::array<OverlayRect, 5> buttons = keySetupButtons(m, canvas, py);
  // Without an animator the blink is held at frame 0, which falls in its on phase.
  const std::int32_t frame = gd.ianimator() ? gd.ianimator()->getFrame() : 0;
  for (std::int32_t r = 1; r <= 5; ++r) {
    const OverlayRect& b = buttons[static_cast<std::size_t>(r - 1)];
    setDark(canvas);
    // The label's room ends 0.02 H before its button; its top sits a quarter step (0.03125 H)
    // below the button's y.
    const float room = b.x - 0.02f * H - labelX;
    const std::string label = fitPanelText(canvas, kKeyLabels[r - 1], 1.2f * B, room, 0.6f);
    drawLine(canvas, label, labelX, b.y - 0.25f * step, room);
    std::string name;
    bool pressed = false;
    // The row waiting for a key blinks: in its on phase it reads PRESS KEY and looks pressed, in
    // its off phase it shows no text. Other rows name their key and look pressed under the
    // pointer.
    if (gd.configuration_capture_key() == r) {
      pressed = captureBlinkOn(frame);
      if (pressed) name = "PRESS KEY";
    } else {
      name = keyButtonName(keys[r - 1]);
      pressed = pointerInRect(gd, m, b);
    }
    OverlayText shown;
    setOverlayText(shown, name.c_str());
    drawButton(canvas, shown.c_str(), {b.x, b.y}, {0.0f, 0.0f}, b.w, b.h, buttonTextScale(canvas, shown.c_str(), b.w),
               0, pressed, 0.0f, 255.0f, 101.0f);
  }
  // The help, or after a key the capture refused, why (in red) in its place. The longer
  // line sets the size of both, so that both stay inside the panel.
  const KeySetupLines refusal = keyCaptureRefusalLines(gd.configuration_refusal(), gd.configuration_capture_key());
  const std::string lines[2] = {
      refusal.first.empty() ? "PRESS BUTTON NEXT TO THE CONTROLS YOU WANT TO CHANGE," : refusal.first,
      refusal.first.empty() ? "THEN PRESS THE KEY YOU WANT TO ASSIGN TO IT." : refusal.second};
  canvas.setTextScale(0.7f * B);
  // Both lines are measured at 0.7 B, and the wider one sets a single scale for the pair, fitted
  // to 1.2 H, the width they are centred in.
  const float widest = std::max(canvas.textWidth(lines[0].c_str()), canvas.textWidth(lines[1].c_str()));
  canvas.setTextScale(fitTextScale(0.7f * B, widest, 1.2f * H));
  if (refusal.first.empty()) {
    setDark(canvas);
  } else {
    // The refusal's red keeps the metrics' text alpha, scaled from 0..255 to 0..1.
    canvas.setTextColor(kRefusalInk.r, kRefusalInk.g, kRefusalInk.b, static_cast<float>(m.textAlpha) / 255.0f);
  }
  // The two lines sit 5.25 and 5.55 steps below 0.81 H, so their tops fall at about 0.154 H and
  // 0.116 H.
  const float tops[2] = {0.81f * H - 5.25f * step - py, 0.81f * H - 5.55f * step - py};
  for (std::size_t i = 0; i < 2; ++i)
    drawLine(canvas, lines[i], 0.5f * W - 0.6f * H, tops[i], 1.2f * H, TextAlign::Centre);
}

void drawSettingsPage(GameData& gd, OverlayCanvas& canvas, float py) {
  const UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, B = m.baseFontSize;
  drawPanelTitle(canvas, "SETTINGS", 0.92f * H - py);

  struct Slider {
    const char* first;
    const char* second;
    float firstY, secondY;
  };
  // Labels and heights in H for layout.sliders in order. The loop indexes this array by the
  // layout's index, so the layout must give at most four sliders; likewise at most six buttons and
  // three links below.
  const Slider sliders[4] = {{"SFX", "VOLUME", 0.82f, 0.775f},
                             {"MUSIC", "VOLUME", 0.71f, 0.665f},
                             {"CROWD", "VOLUME", 0.6f, 0.555f},
                             {"CONTROLS", "POSITION", 0.49f, 0.445f}};
  const SettingsPageLayout layout = settingsPageLayout(m, canvas, py);
  const xt::Sprite* bar = canvas.sprite("Settings-Slider.tga");
  const xt::Sprite* knob = canvas.sprite("Settings-Slider-Button.tga");
  const float labelX = 0.5f * W - 0.47f * 1.25f * H;
  canvas.setTextScale(kSliderLabelFactor * B);
  setDark(canvas);
  for (std::size_t i = 0; i < layout.sliders.size(); ++i) {
    const Slider& s = sliders[i];
    const OverlayRect& r = layout.sliders[i];
    // The label ends before its bar.
    const float room = r.x - 0.01f * H - labelX;
    drawLine(canvas, s.first, labelX, s.firstY * H - py, room);
    drawLine(canvas, s.second, labelX, s.secondY * H - py, room);
    drawQuad(canvas, r.x, r.y, r.w, r.h, bar, kOverlayWhite, 101.0f, xt::Mat4::identity);
    const OverlayRect k = settingsSliderKnob(gd, m, canvas, static_cast<std::int32_t>(i), py).drawn;
    drawQuad(canvas, k.x, k.y, k.w, k.h, knob, kOverlayWhite, 102.0f, xt::Mat4::identity);
  }

  // The ghost and shadows buttons name their current state, so their text changes with each
  // toggle.
  const char* labels[6] = {"CONTROLS SETUP",
                           "RESET PROGRESS",
                           gd.ghost_on() ? "GHOST ON" : "GHOST OFF",
                           "STATISTICS",
                           gd.shadows_on() ? "SHADOWS ON" : "SHADOWS OFF",
                           "ABOUT"};
  const bool dragging = gd.settings_menu_drag_on() != 0;
  for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
    const OverlayRect& b = layout.buttons[i];
    // While a slider is being dragged, no button looks pressed, even with the pointer over it.
    const bool pressed = !dragging && pointerInRect(gd, m, b);
    drawButton(canvas, labels[i], {b.x, b.y}, {0.0f, 0.0f}, b.w, b.h, buttonTextScale(canvas, labels[i], b.w), 0,
               pressed, 0.0f, 255.0f, 101.0f);
  }

  const char* links[3] = {"Settings-Twitter.tga", "Settings-Blogspot.tga", "Settings-Facebook.tga"};
  for (std::size_t i = 0; i < layout.links.size(); ++i) {
    const OverlayRect& r = layout.links[i];
    drawQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(links[i]), kOverlayWhite, 101.0f, xt::Mat4::identity);
  }
}

}  // namespace

const char* settingsVersionText() { return "1.0"; }

float sliderKnobLeft(float value, float barLeft, float barWidth, float knobWidth) {
  // A stored volume is only a number from the preferences file: hold it on the bar.
  float v = std::isnan(value) ? 0.0f : value;
  v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  return barLeft - 0.5f * knobWidth + (0.05f + 0.9f * v) * barWidth;
}

std::string keyButtonName(std::uint16_t key) {
  switch (key) {
    case kKeyUp:
      return "UP ARROW";
    case kKeyDown:
      return "DOWN ARROW";
    case kKeyLeft:
      return "LEFT ARROW";
    case kKeyRight:
      return "RIGHT ARROW";
    // Keys whose character the font cannot show (or shows as nothing) by their names.
    case ' ':
      return "SPACE KEY";
    case '\t':
      return "TAB KEY";
    case '\r':
    case 3:
      return "RETURN KEY";
    case 27:
      return "ESCAPE KEY";
    case 127:
      return "BACKSPACE KEY";
    case 0xF728:
      return "DELETE KEY";
    default:
      break;
  }
  // Other codes in these ranges are shown by number, so key 5 reads KEY #5; the 24-byte buffer
  // holds any 16-bit value.
  if (key < 0x20 || (key >= 0x7F && key < 0xA0) || (key >= 0xF700 && key <= 0xF8FF)) {
    char code[24];
    std::snprintf(code, sizeof code, "KEY #%u", static_cast<unsigned>(key));
    return code;
  }
  // Anything else goes through keyText into four bytes and gets " KEY" appended as it stands.
  char text[4];
  keyText(key, text);
  return std::string(text) + " KEY";
}

KeySetupLines keyCaptureRefusalLines(std::int32_t refusal, std::int32_t captureRow) {
  switch (refusal) {
    case kKeyCapturePauseKey: {
      // captureRow indexes kKeyLabels only within 1..5; outside that range the second line falls
      // back to the general request.
      const bool waiting = captureRow >= 1 && captureRow <= 5;
      return {"P PAUSES THE GAME, SO IT CANNOT BE A CONTROL.",
              waiting ? std::string("PRESS ANOTHER KEY FOR ") + kKeyLabels[captureRow - 1] + "."
                      : std::string("CHOOSE ANOTHER KEY.")};
    }
    case kKeyCaptureArrowReset:
      return {"THE ARROW KEYS RIDE THE BIKE, SO NONE OF THEM CAN RESET.",
              "PRESS THE RESET BUTTON AGAIN AND CHOOSE ANOTHER KEY."};
    default:
      // Any other refusal, including none, gives two empty lines, which drawKeySetupPage takes as
      // the cue to show the help.
      return {};
  }
}

bool captureBlinkOn(std::int32_t frame) {
  // A counter below zero still blinks in step rather than staying on.
  std::int32_t f = frame % 20;
  // Example: frame -3 gives -3 % 20 = -3, moved to 17, so off; frame 25 gives 5, so on.
  if (f < 0) f += 20;
  return f < 11;
}

std::string statisticsValue(const GameData& gd, std::int32_t row) {
  OverlayText out;
  // Rows 1..8 build their text in out and reach the return after the switch; the others return
  // directly.
  auto count = [&](std::int32_t v, const char* suffix) {
    appendInt(out, v);
    appendOverlayText(out, suffix);
  };
  switch (row) {
    case 0:
      return gd.secsToTime(static_cast<float>(gd.total_time_spent()));
    case 1:
      count(gd.total_coins_collected(), "");
      break;
    case 2:
      count(gd.total_pumpkins_collected(), "");
      break;
    case 3:
      count(gd.total_backflips(), "x");
      break;
    case 4:
      count(gd.total_frontflips(), "x");
      break;
    case 5:
      count(gd.total_times_crashed(), "");
      break;
    case 6:
      count(gd.total_times_exploded(), "");
      break;
    case 7:
      count(gd.total_times_finished(), "");
      break;
    case 8:
      count(gd.total_games_played(), "");
      break;
    case 9: {
      // In double: a whole life's distance keeps its hundredths exact.
      const double km = static_cast<double>(gd.total_distance_driven()) * 1.3 / 100.0 / 1000.0;
      char text[48];
      std::snprintf(text, sizeof text, "%.2f KM", km);
      return text;
    }
    case 10:
      // These three counters are divided by 30 before secsToTime; row 0's total is passed as it
      // is.
      return gd.secsToTime(static_cast<float>(gd.total_time_in_air()) / 30.0f);
    case 11:
      return gd.secsToTime(static_cast<float>(gd.total_back_wheelie_time()) / 30.0f);
    case 12:
      return gd.secsToTime(static_cast<float>(gd.total_front_wheelie_time()) / 30.0f);
    default:
      return std::string();
  }
  return out.c_str();
}

namespace {

// The version, small in the paper's top-right corner, beside the title and clear of BACK.
// Outside the panel there is no room for it at a 4:3 window (the panel reaches almost to the
// screen's sides), and there the panel covered it.
void drawVersionTag(OverlayCanvas& canvas) {
  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight;
  // The screen below may have left the outlined font on; the panel's texts are plain.
  canvas.setFont(0);
  setOverlayText(m.scratchText, "ver: ");
  appendOverlayText(m.scratchText, settingsVersionText());
  // Example: on a 1000 x 750 screen, right = 0.5 x (1000 + 975) - 30 = 957.5 and top = 0.955 x 750
  // = 716.25.
  const float right = 0.5f * (W + 1.3f * H) - 0.04f * H;
  const float top = 0.5f * (H + 0.95f * H) - 0.02f * H;
  const float room = 0.25f * H;
  canvas.setTextScale(0.5f * m.baseFontSize);
  // Starts at half the base font size and is shrunk through fitTextScale to fit 0.25 H; the text
  // is then right-aligned by starting it its own width left of right.
  canvas.setTextScale(fitTextScale(canvas.textScale(), canvas.textWidth(m.scratchText.c_str()), room));
  canvas.setTextColor(0.5f, 0.5f, 0.5f, static_cast<float>(m.textAlpha) / 255.0f);
  canvas.textBox(right - room, top, room, canvas.textScale());
  canvas.drawText(right - canvas.textWidth(m.scratchText.c_str()), top, m.scratchText.c_str());
}

}  // namespace

void drawSettingsPanel(GameData& gd, OverlayCanvas& canvas) {
  float py = gd.settings_pos_y();
  // A NaN or infinite slide counts as 0, so the page is drawn in place rather than at a non-finite
  // offset.
  if (!std::isfinite(py)) py = 0.0f;

  drawPanelDimming(canvas);
  drawPanelBox(gd, canvas);
  drawVersionTag(canvas);
  drawPanelBackButton(gd, canvas, gd.settings_menu_on() ? 101.0f : 6.8f);

  // Only one page is drawn: statistics comes before key set-up, which comes before settings,
  // whatever the other flags say.
  if (gd.statistics_on())
    drawStatisticsPage(gd, canvas, py);
  else if (gd.configuration_on())
    drawKeySetupPage(gd, canvas, py);
  else
    drawSettingsPage(gd, canvas, py);
}
