/*
 * Keeps the resource folder setting in one file-local string; both default folders are built from
 * platform/Paths on each call.
 */
#include "game/world/WorldPaths.h"

#include "platform/Paths.h"

namespace {
std::string g_data_path;  // empty: the default folder
}  // namespace

std::string worldSavePath() { return platform::applicationSupportDir() + "/" + platform::kBundleFolder + "/Data/"; }

// An empty setting falls back to the resources folder + "/myResources/".
std::string worldDataPath() { return g_data_path.empty() ? platform::resourcesDir() + "/myResources/" : g_data_path; }

void setWorldDataPath(const std::string& path) { g_data_path = path; }

const std::string& worldDataPathSetting() { return g_data_path; }
