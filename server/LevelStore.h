#pragma once
// Where shared levels are kept: one data folder holding the index "levels.sqlite" (SQLite
// in WAL mode, one row per level) and the files "levels/<id>.zip" and "levels/<id>.jpg".
// Nothing is ever written outside that folder, and no path is ever made from anything a
// client sent: files are named by the id the store gives out.
//
// A level is added in one step that a crash cannot tear: its files are written and flushed
// under temporary names, then, with the index locked, the next id is taken, the files are
// renamed to it, and the row is committed (and flushed) before the id is answered. A crash
// before the commit leaves files without a row, which the next start removes; so every id a
// client was given names a level on disk, and no id is ever given twice.
#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "server/UploadForm.h"

namespace levelserver {

class LevelStore {
 public:
  LevelStore() = default;
  ~LevelStore();
  LevelStore(const LevelStore&) = delete;
  LevelStore& operator=(const LevelStore&) = delete;

  // Opens (creating when missing) the store in `dataDir`, clears what an earlier run left
  // half-done. False, with a reason in error(), when the folder or the index cannot be used.
  bool open(const std::string& dataDir);
  const std::string& error() const { return error_; }

  // A fresh path under the store's scratch folder (nothing there yet).
  std::string scratchPath(const std::string& suffix);
  // Writes bytes to a new scratch file and flushes them; the path, or nothing.
  std::optional<std::string> writeScratch(const std::string& bytes, const std::string& suffix);

  // Stores a checked level whose archive and thumbnail wait in scratch files; its id, or
  // the refusal (the store is full, or the disk failed). The scratch files are gone after.
  struct Added {
    std::int32_t id = 0;
    std::optional<Refusal> refusal;
  };
  Added add(const UploadFields& fields, const std::string& archiveScratch, const std::string& thumbScratch);

  // The file of a stored level: "zip" or "jpg".
  std::string levelFile(std::int32_t id, const char* extension) const;
  std::int64_t levelCount();

 private:
  void removeOrphans();

  std::string dataDir_;
  std::string levelsDir_;
  std::string scratchDir_;
  std::string error_;
  std::mutex mutex_;  // the index: one writer at a time
  sqlite3* db_ = nullptr;
  std::uint64_t scratchCounter_ = 0;
};

}  // namespace levelserver
