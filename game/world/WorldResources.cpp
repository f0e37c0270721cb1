#include "game/world/WorldResources.h"

#include <atomic>

#include "game/state/GameData.h"
#include "platform/Paths.h"

namespace {

std::atomic<WorldResources*>& installed() {
  static std::atomic<WorldResources*> resources{nullptr};
  return resources;
}

}  // namespace

std::string WorldResources::dataPath() const {
  return data_path_.empty() ? platform::resourcesDir() + "/myResources/" : data_path_;
}

// The folder of the preferences file: a progress reset looks for the replays there.
std::string WorldResources::savePath() const { return GameData::userPrefsFolder(); }

void setWorldResources(WorldResources* resources) { installed().store(resources); }

WorldResources& worldResources() {
  static WorldResources standIn;
  WorldResources* r = installed().load();
  return r ? *r : standIn;
}
