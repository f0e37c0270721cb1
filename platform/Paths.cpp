/*
 * Resolves the game's folders from overrides, environment variables and the account database, and
 * reads /proc/self/exe for the executable's folder. One mutex guards the three override strings:
 * the setters write them and the getters check them first, and an empty override means none is
 * set.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_supportOverride;
std::string g_documentsOverride;
std::string g_resourcesOverride;

std::string withoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string homeDir() {
  // An empty HOME counts as unset. With no account entry either, the fallback is /tmp.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

}  // namespace

std::string applicationSupportDir() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The lock covers only the override read; the environment lookup runs unlocked.
    if (!g_supportOverride.empty()) return g_supportOverride;
  }
  // XDG says a relative value must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return withoutTrailingSlash(xdg);
  return withoutTrailingSlash(homeDir()) + "/.local/share";
}

std::string documentsDir() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_documentsOverride.empty()) return g_documentsOverride;
  }
  return applicationSupportDir() + "/" + kBundleFolder + "/Documents";
}

std::string executableDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

std::string resourcesDir() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_resourcesOverride.empty()) return g_resourcesOverride;
  }
  return executableDir() + "/Resources";
}

void setApplicationSupportDirOverride(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // An empty dir stays empty and so clears the override.
  g_supportOverride = withoutTrailingSlash(dir);
}

void setDocumentsDirOverride(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_documentsOverride = withoutTrailingSlash(dir);
}

void setResourcesDirOverride(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_resourcesOverride = withoutTrailingSlash(dir);
}

}  // namespace platform
