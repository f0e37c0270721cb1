/*
 * Checks an uploaded level archive by opening it with the level password, requiring one plainly
 * named entry, unpacking it into a scratch folder and running the game's level reader over it in
 * one shared GameData store. check wraps unpackAndRead so that the scratch folder is removed on
 * every outcome. The store is guarded by mutex_, so the readings of one LevelCheck run one at a
 * time.
 */
#include "server/LevelCheck.h"

#include <sys/stat.h>

#include <vector>

#include "game/state/GameData.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelFile.h"
#include "levelpack/LevelPassword.h"
#include "levelpack/ZipArchive.h"
#include "platform/Files.h"

namespace levelserver {

LevelCheck::LevelCheck() : store_(std::make_unique<GameData>()) { store_->initGoldenPellinos(); }

LevelCheck::~LevelCheck() = default;

std::optional<Refusal> LevelCheck::check(const std::string& archivePath, const std::string& scratch) {
  std::optional<Refusal> refusal = unpackAndRead(archivePath, scratch);
  // Removal runs after every outcome of the read, including its early refusals.
  platform::removeAll(scratch);
  return refusal;
}

std::optional<Refusal> LevelCheck::unpackAndRead(const std::string& archivePath, const std::string& scratch) {
  ZipArchive archive;
  if (!archive.UnzipOpenFile(archivePath, levelpack::kLevelZipPassword)) return Refusal{415, "not a zip archive"};
  const std::vector<std::string> entries = archive.getZipFileContents();
  if (entries.size() != 1) {
    archive.UnzipCloseFile();
    return Refusal{422, "the archive must hold one level file"};
  }
  const std::string name = entries.front();
  if (!isPlainFileName(name)) {
    archive.UnzipCloseFile();
    return Refusal{422, "entry name refused"};
  }
  const bool unpacked = archive.UnzipFileTo(scratch, true);
  archive.UnzipCloseFile();
  // The listing stops at the first entry it cannot open, so the folder is the proof: one
  // regular file of that name and nothing else.
  if (!unpacked || platform::listDirectory(scratch) != std::vector<std::string>{name}) {
    return Refusal{422, "the archive must hold one level file"};
  }
  const std::string levelPath = scratch + "/" + name;
  struct stat info {};
  // lstat rather than stat, so a symbolic link unpacked under the name is refused rather than
  // followed.
  if (::lstat(levelPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return Refusal{422, "the archive must hold one level file"};
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxLevelFileBytes) return Refusal{413, "level file too large"};

  std::lock_guard<std::mutex> lock(mutex_);
  // Elements are cleared before and after the load, so one upload's level never carries into the
  // next reading.
  clearElements(*store_);
  const std::int32_t result = loadLevelFile(*store_, WorldServices{}, levelPath);
  clearElements(*store_);
  if (result != kLevelFileOk) return Refusal{422, "level refused by the reader"};
  return std::nullopt;
}

}  // namespace levelserver
