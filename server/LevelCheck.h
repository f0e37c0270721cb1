#pragma once
// Whether an uploaded archive is a level the game can ride: a zip that opens with the level
// password and holds exactly one entry, a plain file name, which unpacks whole and which the
// game's own level reader takes. Everything is checked with the code the game itself packs,
// unpacks and reads levels with, so a level the server keeps is a level every player can
// open.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/PlistFile.h"
#include "server/UploadForm.h"

class GameData;

namespace levelserver {

class LevelCheck {
 public:
  // The unpacked level file may be no larger than this.
  static constexpr std::uint64_t kMaxLevelFileBytes = platform::kMaxLevelPlistBytes;

  LevelCheck();
  ~LevelCheck();
  LevelCheck(const LevelCheck&) = delete;
  LevelCheck& operator=(const LevelCheck&) = delete;

  // Nothing when the archive at `archivePath` holds a level; else the refusal. `scratch` is
  // a folder of the caller's that does not exist yet: the archive is unpacked there and it
  // is removed again before the answer. Safe to call from any thread.
  std::optional<Refusal> check(const std::string& archivePath, const std::string& scratch);

 private:
  std::optional<Refusal> unpackAndRead(const std::string& archivePath, const std::string& scratch);

  // The reader fills a game store; one store, taken in turn, serves every upload.
  std::mutex mutex_;
  std::unique_ptr<GameData> store_;
};

}  // namespace levelserver
