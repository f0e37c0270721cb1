#include "platform/UserDefaults.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PlistFile.h"

namespace platform {

std::string UserDefaults::defaultPath() { return applicationSupportDir() + "/" + kBundleFolder + "/defaults.plist"; }

UserDefaults::UserDefaults() : UserDefaults(defaultPath()) {}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

void UserDefaults::load() {
  values_ = PlistValue::dictionary();
  PlistValue loaded;
  switch (readPlistFile(path_, loaded)) {
    case PlistReadStatus::Ok:
      if (loaded.isDictionary()) {
        values_ = std::move(loaded);
      } else {
        std::fprintf(stderr, "[ERROR] user defaults file %s holds no dictionary; starting empty\n", path_.c_str());
      }
      break;
    case PlistReadStatus::Missing:
      break;  // the first run: nothing stored yet
    case PlistReadStatus::Unreadable:
    case PlistReadStatus::Corrupt:
      // The damaged file stays until the next synchronize replaces it, so it can still be
      // looked at; the game carries on with empty defaults.
      std::fprintf(stderr, "[ERROR] user defaults file %s damaged; starting empty\n", path_.c_str());
      break;
  }
}

PlistValue UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.objectForKey(key);
}

bool UserDefaults::setObject(const std::string& key, const PlistValue& value) {
  if (!value.isNone()) {
    // The whole store is one file: a member it cannot write would fail every later save.
    // Checking the entry as the file will hold it covers the key and the nesting too.
    if (!isStorablePlist(PlistValue::dictionary({{key, value}}))) {
      std::fprintf(stderr, "[ERROR] user defaults: value for key '%s' is not a property list\n", key.c_str());
      return false;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (value.isNone()) {
    if (!values_.hasKey(key)) return true;
    values_.removeObjectForKey(key);
  } else {
    values_.setObject(key, value);
  }
  dirty_ = true;
  return true;
}

bool UserDefaults::synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!dirty_) return true;
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  if (!folder.empty() && !makeDirectories(folder)) {
    std::fprintf(stderr, "[ERROR] user defaults: cannot create %s\n", folder.c_str());
    return false;
  }
  if (!writePlistFile(path_, values_)) return false;
  dirty_ = false;
  return true;
}

PlistValue UserDefaults::dictionaryRepresentation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_;
}

}  // namespace platform
