#include "game/world/WorldServices.h"

#include "platform/Paths.h"

WorldServices::WorldServices() = default;
WorldServices::~WorldServices() = default;

std::string WorldServices::savePath() const {
  return platform::applicationSupportDir() + "/" + platform::kBundleFolder + "/Data/";
}

std::string WorldServices::dataPath() const {
  return data_path_.empty() ? platform::resourcesDir() + "/myResources/" : data_path_;
}

void WorldServices::setDataPath(const std::string& path) { data_path_ = path; }

namespace {
WorldServices* g_services = nullptr;
}  // namespace

WorldServices& worldServices() {
  static WorldServices nullServices;
  return g_services ? *g_services : nullServices;
}

void setWorldServices(WorldServices* services) { g_services = services; }
