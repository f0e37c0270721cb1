#include "game/world/WorldResources.h"

#include "game/state/GameData.h"
#include "platform/Paths.h"

std::string WorldResources::dataPath() const {
  return data_path_.empty() ? platform::resourcesDir() + "/myResources/" : data_path_;
}

// The folder of the preferences file: a progress reset looks for the replays there.
std::string WorldResources::savePath() const { return GameData::userPrefsFolder(); }
