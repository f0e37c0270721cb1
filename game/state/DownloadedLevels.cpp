// The list of downloaded levels: what the preferences file and the alert actions need of
// it (appending an entry, finding one by difficulty, removing a level fetched by code).
#include <algorithm>
#include <cstdint>

#include "game/state/GameData.h"
#include "game/state/GameLog.h"

namespace {

// The tab of the levels fetched by their level code.
constexpr std::int32_t kUnofficialDifficulty = 4;

// List position of the index-th entry of a difficulty, or -1.
int positionOf(const platform::PlistValue* list, int inUse, std::int32_t difficulty, std::int32_t index) {
  if (index < 0) return -1;
  std::int32_t seen = 0;
  for (int i = 0; i < inUse; ++i) {
    if (list[i].objectForKey("difficulty").intValue() != difficulty) continue;
    if (seen == index) return i;
    ++seen;
  }
  return -1;
}

}  // namespace

void GameData::addLevelToDownloadedList(const platform::PlistValue& entry) {
  const std::int32_t n = entriesInUse(downloaded_levels_count(), downloaded_levels);
  if (n >= static_cast<std::int32_t>(std::size(downloaded_levels))) {
    gameLog("[ERROR] downloaded level list full (%d levels), level %d not added", n,
            entry.objectForKey("id").intValue());
    return;
  }
  downloaded_levels[n] = entry;
  setDownloaded_levels_count(n + 1);
}

platform::PlistValue GameData::getDownloadedLevel(std::int32_t difficulty, std::int32_t index) const {
  const int n = entriesInUse(downloaded_levels_count(), downloaded_levels);
  const int at = positionOf(downloaded_levels, n, difficulty, index);
  return at >= 0 ? downloaded_levels[at] : platform::PlistValue();
}

void GameData::removeUnofficialLevelFromDownloadedList(std::int32_t index) {
  const int n = entriesInUse(downloaded_levels_count(), downloaded_levels);
  const int at = positionOf(downloaded_levels, n, kUnofficialDifficulty, index);
  if (at < 0) return;
  for (int i = at; i < n - 1; ++i) downloaded_levels[i] = downloaded_levels[i + 1];
  downloaded_levels[n - 1] = platform::PlistValue();
  setDownloaded_levels_count(n - 1);
}
