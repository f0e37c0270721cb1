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
int positionOf(const GameData& data, std::int32_t difficulty, std::int32_t index) {
  if (index < 0) return -1;
  std::int32_t seen = 0;
  for (int i = 0; i < data.downloaded_levels_size(); ++i) {
    if (data.downloaded_levels_at(i)->objectForKey("difficulty").intValue() != difficulty) continue;
    if (seen == index) return i;
    ++seen;
  }
  return -1;
}

}  // namespace

void GameData::addLevelToDownloadedList(const platform::PlistValue& entry) {
  if (!downloaded_levels_append(entry)) {
    gameLog("[ERROR] downloaded level list full (%d levels), level %d not added", downloaded_levels_capacity,
            entry.objectForKey("id").intValue());
  }
}

platform::PlistValue GameData::getDownloadedLevel(std::int32_t difficulty, std::int32_t index) const {
  const platform::PlistValue* entry = downloaded_levels_at(positionOf(*this, difficulty, index));
  return entry ? *entry : platform::PlistValue();
}

void GameData::removeUnofficialLevelFromDownloadedList(std::int32_t index) {
  downloaded_levels_removeAt(positionOf(*this, kUnofficialDifficulty, index));
}
