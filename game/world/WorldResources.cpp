#include "game/world/WorldResources.h"

#include <atomic>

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

std::string WorldResources::savePath() const {
  return platform::applicationSupportDir() + "/" + platform::kBundleFolder + "/Data/";
}

void setWorldResources(WorldResources* resources) { installed().store(resources); }

WorldResources& worldResources() {
  static WorldResources standIn;
  WorldResources* r = installed().load();
  return r ? *r : standIn;
}
