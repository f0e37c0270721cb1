// Leaderboard names and scores and achievement identifiers as hostile input: the game
// service hands them over as any bytes. A text fitted into a panel's column is a prefix of
// what came (cut between characters, "..." added), never wider than the column, never
// longer than an overlay text; an identifier selects a known entry or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "measuring_canvas.h"
#include "screens/AchievementsPanel.h"
#include "screens/OverlayCanvas.h"
#include "screens/PanelFrame.h"
#include "screens/UiMetrics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the column's width; the rest is the text.
  const float allowed = static_cast<float>(data[0]) * 8.0f;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  MeasuringCanvas canvas;
  const std::string shown = fitPanelText(canvas, text, 30.0f, allowed, 0.6f);
  if (shown.size() > static_cast<std::size_t>(OverlayText::kCapacity) + 3) std::abort();
  if (!shown.empty() && canvas.textWidth(shown.c_str()) > allowed + 1e-3f) std::abort();
  const bool cut =
      shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0 && text.compare(0, shown.size(), shown) != 0;
  const std::string kept = cut ? shown.substr(0, shown.size() - 3) : shown;
  if (text.compare(0, kept.size(), kept) != 0) std::abort();
  if (cut && !kept.empty() && (static_cast<unsigned char>(text[kept.size()]) & 0xC0) == 0x80) std::abort();
  if (const AchievementText* t = achievementText(text)) {
    if (!t->title || !t->picture) std::abort();
  }
  return 0;
}
