#include "server/LevelStore.h"

namespace levelserver {

const char* extensionOf(LevelFileKind kind) { return kind == LevelFileKind::Archive ? "zip" : "jpg"; }

std::optional<std::string> LevelStore::healthProblem() {
  if (levelCount() < 0) return std::string("the index cannot be read");
  return std::nullopt;
}

}  // namespace levelserver
