// The online level lists: what a level list from a server fills, one list per difficulty.
#include <cstdint>

#include "game/state/GameData.h"
#include "game/state/GameLog.h"

void GameData::addLevelToOnlineList(std::int32_t list, const platform::PlistValue& entry) {
  constexpr std::int32_t lists = sizeof online_levels_count / sizeof online_levels_count[0];
  constexpr std::int32_t capacity = sizeof online_levels[0] / sizeof online_levels[0][0];
  if (list < 0 || list >= lists) {
    gameLog("[ERROR] no online level list %d", list);
    return;
  }
  std::int32_t& count = online_levels_count[list];
  // The count is plain data a test or a damaged state may have set to anything.
  if (count < 0) count = 0;
  if (count >= capacity) {
    gameLog("[ERROR] online level list %d full (%d levels)", list, capacity);
    return;
  }
  online_levels[list][count] = entry;
  ++count;
}
