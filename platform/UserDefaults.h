#pragma once
// The per-user key -> property-list value store (the game's "user defaults"). Values live
// in memory; synchronize() writes them to one XML property-list file under the save
// folder, atomically. A store opened on a missing, unreadable or damaged file starts
// empty (the damage is logged) and never fails the game.
//
// The game keeps one store for its whole run; the store locks itself, so a write from
// one thread and a read from another are safe.
#include <mutex>
#include <string>

#include "platform/Plist.h"

namespace platform {

class UserDefaults {
 public:
  // The game's own file: <application support>/qd.games.mac.Rallyvane/defaults.plist.
  static std::string defaultPath();

  // Opens the store on defaultPath().
  UserDefaults();
  // Opens the store on another file (tests, tools).
  explicit UserDefaults(std::string path);

  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  const std::string& path() const { return path_; }

  // A copy of the value stored under key; a none value when there is none.
  PlistValue objectForKey(const std::string& key) const;

  // Stores a copy of value under key, replacing what was there. A none value removes the
  // key. A value a property list cannot hold (a none inside an array, a text with a NUL,
  // nesting beyond the file's limit) is refused with a log line and leaves the store as
  // it was; the answer says whether the store took the change.
  bool setObject(const std::string& key, const PlistValue& value);
  void removeObjectForKey(const std::string& key) { setObject(key, PlistValue()); }

  // Writes the store to its file when it changed since the last write (creating the
  // folder when needed); true when the file now holds the store.
  [[nodiscard]] bool synchronize();

  // Every key and value, as one dictionary (a copy).
  PlistValue dictionaryRepresentation() const;

 private:
  void load();

  std::string path_;
  mutable std::mutex mutex_;
  PlistValue values_;  // always a dictionary
  bool dirty_ = false;
};

}  // namespace platform
