#include "screens/AboutPanel.h"

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "screens/OverlayToolkit.h"
#include "screens/StoryCreditsTable.h"
#include "screens/UiMetrics.h"

namespace {

constexpr float kLineHeight = 0.05f;       // x H
constexpr float kFirstLine = 0.98f;        // x H, at roll position 0
constexpr float kTitleAdvance = 1.2f;      // line heights after a section title
constexpr float kTitleScale = 1.1f;        // x the base font size
constexpr float kWrapLineHeights = 83.0f;  // what the roll needs to clear the top, in lines

bool followsGap(std::int32_t index) { return storyCreditsRecord(index - 1)[0] == '\0'; }

void drawBackButton(GameData& gd, OverlayCanvas& canvas) {
  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight;
  const OverlaySize size = canvas.spriteSize("Menu-Item-Back.tga");
  const float w = size.w * m.uiScale, h = size.h * m.uiScale;
  m.elementWidth = w;
  m.elementHeight = h;
  const bool pressed =
      hitTestRect(gd, m.pointerFromTop, m.pointerFromLeft, 0.1f * W - 0.5f * w, 0.99f * H, w, h, gd.flip_screen());
  drawQuad(canvas, 0.05f * W, 0.99f * H - gd.settings_pos_y(), w, h,
           canvas.sprite(pressed ? "Menu-Item-Back-Pressed.tga" : "Menu-Item-Back.tga"), kOverlayWhite,
           gd.settings_menu_on() ? 101.0f : 6.8f, xt::Mat4::identity);
}

}  // namespace

void drawAboutPanel(GameData& gd, OverlayCanvas& canvas) {
  drawBackButton(gd, canvas);

  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight;
  const float L = kLineHeight * H;
  const float M = static_cast<float>(gd.screen_max_y());
  const std::int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
  const float offset = -static_cast<float>(frame) * (gd.iRetina() ? 2.0f : 1.0f);
  // Once the whole roll has passed the top it starts again from the bottom, from the next
  // frame on: this one is still drawn where it is.
  if (-0.1f * M - kWrapLineHeights * L > M + offset && gd.animator()) gd.animator()->setFrame(0);

  canvas.setFont(1);
  float y = kFirstLine * H;
  for (std::int32_t r = kCreditsFirstRecord + 1; r <= kCreditsLastRecord; ++r) {
    const bool title = followsGap(r);
    const float yy = y - (M + offset);
    if (yy > -L && M > yy - L) {
      setOverlayText(m.scratchText, storyCreditsRecord(r));
      if (title) {
        canvas.setTextScale(kTitleScale * m.baseFontSize);
        canvas.setTextColor(kCreditsTitleColour[0], kCreditsTitleColour[1], kCreditsTitleColour[2],
                            kCreditsTitleColour[3]);
      } else {
        canvas.setTextScale(m.baseFontSize);
        canvas.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
      }
      canvas.drawText(0.5f * W - 0.5f * canvas.textWidth(m.scratchText.c_str()), yy, m.scratchText.c_str());
    }
    y -= title ? kTitleAdvance * L : L;
  }
}
