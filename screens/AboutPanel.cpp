#include "screens/AboutPanel.h"

#include <algorithm>

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"
#include "screens/StoryCreditsTable.h"
#include "screens/UiMetrics.h"

namespace {

constexpr float kLineHeight = 0.05f;         // x H
constexpr float kFirstLine = 0.98f;          // x H, at roll position 0
constexpr float kTitleAdvance = 1.2f;        // line heights after a section title
constexpr float kTitleScale = 1.1f;          // x the base font size
constexpr float kWrapLineHeights = 83.0f;    // what the roll needs to clear the top, in lines
constexpr float kCreditsWidthShare = 0.94f;  // of the screen's width
constexpr float kLeadClearance = 0.01f;      // x H, under the first title at the roll's start

bool followsGap(std::int32_t index) { return storyCreditsRecord(index - 1)[0] == '\0'; }

// The panels' back button (Layout.h), sliding with the page; it shows pressed wherever its
// control answers.
void drawBackButton(GameData& gd, OverlayCanvas& canvas) {
  UiMetrics& m = canvas.metrics();
  const LayoutButton back = panelBackButton(m, canvas);
  m.elementWidth = back.drawn.w;
  m.elementHeight = back.drawn.h;
  const bool pressed = pointerInRect(gd, m, back.area);
  const OverlayRect& r = pressed ? back.pressed : back.drawn;
  drawQuad(canvas, r.x, r.y - gd.settings_pos_y(), r.w, r.h,
           canvas.sprite(pressed ? "Menu-Item-Back-Pressed.tga" : kBackButton), kOverlayWhite,
           gd.settings_menu_on() ? 101.0f : 6.8f, xt::Mat4::identity);
}

}  // namespace

void drawAboutPanel(GameData& gd, OverlayCanvas& canvas) {
  drawBackButton(gd, canvas);

  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight;
  const float L = kLineHeight * H;
  const float M = static_cast<float>(gd.screen_max_y());
  const float width = kCreditsWidthShare * W;
  canvas.setFont(1);
  // A line at its scale, shrunk to the screen's inner part if wider (our font is wider than
  // the one the roll was written for: the longest thanks ran past both edges); the canvas is
  // left at that scale.
  auto lineScale = [&](std::int32_t r) {
    const float scale = (followsGap(r) ? kTitleScale : 1.0f) * m.baseFontSize;
    canvas.setTextScale(scale);
    canvas.setTextScale(fitTextScale(scale, canvas.textWidth(storyCreditsRecord(r)), width));
    return canvas.textScale();
  };

  const std::int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
  // The roll starts with its first title already shown, its letters a hundredth of the
  // height clear of the bottom edge: from just below the edge, the page stood empty but
  // for BACK for about two seconds before the first letters came up.
  lineScale(kCreditsFirstRecord + 1);
  const float firstDepth = canvas.textReach(storyCreditsRecord(kCreditsFirstRecord + 1)).bottom;
  const float lead = std::max(M - kFirstLine * H + firstDepth + kLeadClearance * H, 0.0f);
  const float offset = -static_cast<float>(frame) * (gd.iRetina() ? 2.0f : 1.0f) - lead;
  // Once the whole roll has passed the top it starts again from the bottom, from the next
  // frame on: this one is still drawn where it is.
  if (-0.1f * M - kWrapLineHeights * L > M + offset && gd.animator()) gd.animator()->setFrame(0);

  // The roll passes under a clear band along the top, which holds BACK: a line is shown
  // only while it lies wholly below the band and above the bottom edge, its letters
  // measured, so no credit is ever drawn over the button or cut by the edge.
  const float band = aboutBandBottom(canvas.metrics(), canvas);
  float y = kFirstLine * H;
  for (std::int32_t r = kCreditsFirstRecord + 1; r <= kCreditsLastRecord; ++r) {
    const bool title = followsGap(r);
    const float yy = y - (M + offset);
    y -= title ? kTitleAdvance * L : L;
    if (yy > band || yy < 0.0f) continue;
    lineScale(r);
    setOverlayText(m.scratchText, storyCreditsRecord(r));
    if (yy - canvas.textReach(m.scratchText.c_str()).bottom < 0.0f) continue;
    if (title) {
      canvas.setTextColor(kCreditsTitleColour[0], kCreditsTitleColour[1], kCreditsTitleColour[2],
                          kCreditsTitleColour[3]);
    } else {
      canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    canvas.textBox(0.5f * (W - width), band, width, band);
    canvas.drawText(0.5f * W - 0.5f * canvas.textWidth(m.scratchText.c_str()), yy, m.scratchText.c_str());
  }
}

float aboutBandBottom(UiMetrics& m, SpriteSizes& sizes) {
  const OverlaySize back = sizes.spriteSize(kBackButton);
  // The button hangs from 0.99 H; the band keeps a tenth of its height clear below it.
  return 0.99f * m.screenHeight - 1.1f * back.h * m.uiScale;
}
