// The built-in level names belong to the level world; the progress tests only need a name
// per level that shows which level it is.
#include <string>

#include "game/state/GameData.h"

std::string GameData::getLocalLevelName(std::int32_t difficulty, std::int32_t index) const {
  if (difficulty < 0 || difficulty > 3) return "";
  return "level " + std::to_string(difficulty) + "-" + std::to_string(index);
}
