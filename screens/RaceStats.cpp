#include "screens/RaceStats.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "screens/OverlayToolkit.h"

namespace {

std::int32_t frameOf(const std::shared_ptr<Animations>& clock) { return clock ? clock->getFrame() : 0; }

// A slot of the rotation and the frame within it. Floor division, so a clock that ever ran
// negative still lands inside the table of lines and inside the slot.
struct Slot {
  std::int64_t index;
  std::int32_t frame;
};

Slot slotOf(std::int32_t frame) {
  std::int64_t index = frame / kRaceStatFrames;
  std::int32_t rest = frame % kRaceStatFrames;
  if (rest < 0) {
    rest += kRaceStatFrames;
    --index;
  }
  return {index, rest};
}

std::int32_t positiveMod(std::int64_t value, std::int32_t n) {
  const std::int64_t r = value % n;
  return static_cast<std::int32_t>(r < 0 ? r + n : r);
}

// A committed count and its queued part; a sum past the 32-bit range stays at its end.
std::int32_t countWithQueued(std::int32_t committed, std::int32_t queued) {
  const std::int64_t sum = static_cast<std::int64_t>(committed) + queued;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The largest 32-bit integer, the record's empty best time, reaches this as a float.
constexpr float kNoBestTime = 2147483648.0f;

// The best time the line shows, kNoBestTime when there is none. A test ride from the
// editor shows its slot's creator time; a slot that does not exist, or holds no time (the
// store counts anything below 1 as none), has none. A checkpoint setting outside the three
// rows of the record has none either.
float bestTime(const GameData& gd) {
  if (gd.le_can_edit()) {
    const save_slot_info* slot = gd.save_slots_at(gd.actual_les());
    if (!slot || slot->creator_best_time < 1) return kNoBestTime;
    return static_cast<float>(slot->creator_best_time);
  }
  const std::int32_t row = gd.player_checkpoints();
  if (row < 0 || row > 2) return kNoBestTime;
  // Reading leaves the level table as it is: a level without a record has no best time,
  // and the drawing is no place to append one.
  const level_info info = gd.getLevelInfo(gd.actual_luid());
  return static_cast<float>(info.best_time[row][0]);
}

}  // namespace

RaceStat raceStatAt(const GameData& gd, std::int32_t frame) {
  const Slot slot = slotOf(frame);
  if (gd.isFinished()) return positiveMod(slot.index, 2) == 0 ? RaceStat::kTime : RaceStat::kBestTime;
  const bool coins = gd.race_all_coins_count() > 0;
  const bool pumpkins = gd.race_all_pumpkins_count() > 0;
  const std::int32_t lines = 5 + (coins ? 1 : 0) + (pumpkins ? 1 : 0);
  const std::int32_t line = positiveMod(slot.index, lines);
  if (line < 5) return static_cast<RaceStat>(line);
  if (line == 5 && coins) return RaceStat::kCoins;
  return RaceStat::kPumpkins;
}

float raceStatFade(std::int32_t frame) {
  const float t = static_cast<float>(slotOf(frame).frame) / static_cast<float>(kRaceStatFrames);
  // Compared in double on the single-precision t: frame 45 (t just under 0.9) stays opaque.
  const double td = t;
  if (td < 0.1) return static_cast<float>(td / 0.1);
  if (td < 0.9) return 1.0f;
  return static_cast<float>(1.0 - (td - 0.9) / 0.1);
}

void composeRaceStat(const GameData& gd, RaceStat stat, OverlayText& out) {
  setOverlayText(out, "");
  switch (stat) {
    case RaceStat::kTime: {
      float ms = gd.race_finished_time();
      if (!gd.isCrashed() && !gd.isFinished()) {
        ms = static_cast<float>(frameOf(gd.animator())) / 30.0f * 1000.0f;
      }
      appendOverlayText(out, gd.isFinished() ? "FINISH TIME: " : "CURRENT TIME: ");
      appendOverlayText(out, gd.intToTime(ms).c_str());
      break;
    }
    case RaceStat::kBestTime: {
      appendOverlayText(out, "BEST TIME: ");
      const float best = bestTime(gd);
      appendOverlayText(out, best < kNoBestTime ? gd.intToTime(best).c_str() : "NONE YET");
      break;
    }
    case RaceStat::kTries:
      appendOverlayText(out, "TRIES: ");
      appendInt(out, gd.race_retry_count());
      break;
    case RaceStat::kBackflips:
      appendOverlayText(out, "BACKFLIPS: ");
      appendInt(out, countWithQueued(gd.race_backflip_count(), gd.race_backflip_queued_count()));
      break;
    case RaceStat::kFrontflips:
      appendOverlayText(out, "FRONTFLIPS: ");
      appendInt(out, countWithQueued(gd.race_frontflip_count(), gd.race_frontflip_queued_count()));
      break;
    case RaceStat::kCoins:
      appendOverlayText(out, "COINS: ");
      appendInt(out, countWithQueued(gd.race_coins_count(), gd.race_coins_queued_count()));
      appendOverlayText(out, "/");
      appendInt(out, gd.race_all_coins_count());
      break;
    case RaceStat::kPumpkins:
      appendOverlayText(out, "PUMPKINS: ");
      appendInt(out, countWithQueued(gd.race_pumpkins_count(), gd.race_pumpkins_queued_count()));
      appendOverlayText(out, "/");
      appendInt(out, gd.race_all_pumpkins_count());
      break;
  }
}

void drawRaceStats(const GameData& gd, OverlayCanvas& canvas, float opacity) {
  // A colour the queue turns into bytes must be a number between 0 and 1.
  const float weight = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
  const std::int32_t frame = frameOf(gd.ianimator());
  UiMetrics& m = canvas.metrics();

  canvas.setFont(1);
  canvas.setTextColor(1.0f, 1.0f, 1.0f, raceStatFade(frame) * weight);
  composeRaceStat(gd, raceStatAt(gd, frame), m.scratchText);
  // On the dark band of the pause and finish screens ("FINISH TIME: 00:10.344" at full size
  // was wider than it).
  const float scale = m.baseFontSize * 1.15f;
  drawTextInBox(
      canvas, m.scratchText.text,
      centredLineBox(0.5f * m.screenWidth, 0.29f * m.screenHeight, kRaceBandTextWidth * m.screenHeight, scale), scale);
  canvas.setFont(0);
}
