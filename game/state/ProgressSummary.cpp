// The progress summary: a text export of every level record with its times and goals, and
// the lifetime statistics under it.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "game/state/GameData.h"
#include "platform/Files.h"
#include "xt/base/FileIO.h"
#include "xt/base/Log.h"

namespace {

// Declared with the printf format attribute so the compiler checks each call's arguments against
// its format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* fmt, ...) {
  // Output longer than 511 characters is cut short: vsnprintf stops at the buffer's size and
  // always ends it with a NUL.
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return buffer;
}

const char* yesNo(bool flag) { return flag ? "YES" : "no"; }

}  // namespace

// Writes the report to `path`, replacing any file already there, and leaves every record and
// statistic unchanged.
void GameData::saveProgressInfo(const std::string& path) const {
  if (platform::pathExists(path)) {
    gameLog("deleting file.. %s", path.c_str());
    platform::removePath(path);
  }

  std::string text =
      "level id, level name, level unlocked, best time, goal type, unlocked, goal type, unlocked, goal type, "
      "unlocked,\n";
  // The goal columns use only the player's checkpoint mode, clamped into 0..kCheckpointModeCount-1
  // so that a bad stored mode cannot index past the goal arrays.
  const std::int32_t mode = std::clamp<std::int32_t>(player_checkpoints(), 0, kCheckpointModeCount - 1);
  for (int i = 0; i < levels_size(); ++i) {
    const level_info& info = *levels_at(i);
    // A level id holds its difficulty in the hundreds: luid 213 gives d = 2 and number 13. It
    // counts as built-in only if 1 <= 13 <= levelCountOfDifficulty(2). A negative luid gets d =
    // -1, so it is never built-in and its name is empty.
    const std::int32_t d = info.luid >= 0 ? info.luid / 100 : -1;
    const std::int32_t number = info.luid - 100 * d;
    const bool builtIn = d >= 0 && d <= 3 && number >= 1 && number <= levelCountOfDifficulty(d);
    const std::string name = builtIn ? getLocalLevelName(d, number - 1) : std::string();

    std::string best;
    // One best time per checkpoint mode, joined by "/", for example "na/1:02.50/na". Only the
    // first slot of each kept row is shown, and kNoTime prints as "na".
    for (int m = 0; m < kCheckpointModeCount; ++m) {
      if (m > 0) best += "/";
      const std::int32_t t = info.best_time[m][0];
      best += t == kNoTime ? std::string("na") : intToTime(static_cast<float>(t));
    }
    text += format("%d, ", info.luid) + name + ", " + yesNo(info.unlocked) + ", " + best + ", ";

    for (int g = 0; g < 3; ++g) {
      const float value = info.goal_value[mode][g];
      std::string goal;
      // Goal types with no case here, 7 among them, leave the name empty, and the row keeps its
      // columns.
      switch (info.goal_type[mode][g]) {
        case 1:
          goal = "beat time " + intToTime(value);
          break;
        case 2:
          goal = "all coins";
          break;
        case 3:
          goal = format("%dx backflips", static_cast<int>(value));
          break;
        case 4:
          goal = format("%dx frontflips", static_cast<int>(value));
          break;
        case 5:
          goal = "no crash";
          break;
        case 6:
          goal = "finish";
          break;
        case 8:
          goal = "all pumpkins";
          break;
        default:
          break;
      }
      // The three unlocked flags are printed in the mode order 1, 0, 2, not 0, 1, 2.
      text += goal + format(", %s/%s/%s, ", yesNo(info.goal_unlocked[1][g]), yesNo(info.goal_unlocked[0][g]),
                            yesNo(info.goal_unlocked[2][g]));
    }
    text += "\n";
  }

  text += format("Stars collected: %d/%d \nStars bank: %d \n", stars_unlocked(), stars_total(), stars_bank());
  text += "Time spent in game: " + secsToTime(static_cast<float>(total_time_spent())) + "\n";
  text += format("Total coins collected: %d\n", total_coins_collected());
  text += format("Total pumpkins collected: %d\n", total_pumpkins_collected());
  text += format("Total backflips: %d\n", total_backflips());
  text += format("Total frontflips: %d\n", total_frontflips());
  text += format("Total times crashed: %d\n", total_times_crashed());
  text += format("Total times exploded: %d\n", total_times_exploded());
  text += format("Total times finished: %d\n", total_times_finished());
  text += format("Total times re/started level: %d\n", total_games_played());
  // The raw distance count is scaled by 1.3 and divided by 100 000, so a count of 100 000 prints
  // as "1.30 km".
  const float km = static_cast<float>(total_distance_driven()) * 1.3f / 100.0f / 1000.0f;
  text += format("Total distance driven: %.2f km\n", static_cast<double>(km));
  // Air time is counted in ticks of 1/30 s.
  const std::int64_t ticks = total_time_in_air();
  // Division that rounds down for negative counts too: -31 ticks gives -((31 + 29) / 30) = -2.
  // Plain division would give -1. A count of 95 gives 3.
  const std::int64_t airSeconds = ticks >= 0 ? ticks / 30 : -((-ticks + 29) / 30);
  text += "Total \"air time\": " + secsToTime(static_cast<float>(airSeconds)) + "\n";

  // A file that cannot be written is simply not there; the export gives no error.
  static_cast<void>(writeFileAtomic(path, text.data(), text.size()));
}
