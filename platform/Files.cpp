/*
 * Wraps std::filesystem with error_code overloads so nothing throws, then answers by checking the
 * path's state afterwards instead of the operation's error.
 */
#include "platform/Files.h"

#include "xt/base/FileIO.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool directoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as present.
  return !path.empty() && fs::exists(fs::symlink_status(path, ec));
}

bool makeDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // create_directories returns false for a folder that already exists, so the result is checked
  // here instead.
  return fs::is_directory(path, ec);
}

bool removePath(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !pathExists(path);
}

bool removeAll(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !pathExists(path);
}

bool copyFile(const std::string& from, const std::string& to) {
  std::vector<std::uint8_t> bytes;
  // The whole source is held in memory before the write.
  if (!readWholeFile(from, bytes)) return false;
  return writeFileAtomic(to, bytes.data(), bytes.size());
}

std::vector<std::string> listDirectory(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  // Iteration stops at the first error, keeping the names read so far.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform
