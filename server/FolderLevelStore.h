#pragma once
// The store of one server on one machine: in its data folder the index "levels.sqlite"
// (SQLite in WAL mode, one row per level) and the files "levels/<id>.zip" and
// "levels/<id>.jpg". Nothing is ever written outside that folder, and no path is ever made
// from anything a client sent: files are named by the id the store gives out.
//
// A level is added in one step that a crash cannot tear: its files wait flushed in scratch,
// then, inside the index's write transaction, the next id is taken, the files are renamed
// to it, and the row is committed (and flushed) before the id is answered. A crash before
// the commit leaves files without a row, which the next start removes; a download looks
// for the row first, so such files are never served.
//
// One process owns the folder: it holds a lock on "levels.lock" while it runs, and a
// second one started on the same folder stops with an error naming the first.
#include <sqlite3.h>

#include <cstddef>
#include <mutex>

#include "server/LevelFileCache.h"
#include "server/LevelStore.h"

namespace levelserver {

class FolderLevelStore : public LevelStore {
 public:
  // `cacheBytes`: the files most downloaded are kept in memory up to this many bytes.
  explicit FolderLevelStore(std::string dataDir, std::size_t cacheBytes = 0);
  ~FolderLevelStore() override;
  FolderLevelStore(const FolderLevelStore&) = delete;
  FolderLevelStore& operator=(const FolderLevelStore&) = delete;

  [[nodiscard]] bool open() override;
  Added add(const UploadFields& fields, const std::string& archiveScratch, const std::string& thumbScratch) override;
  Fetched fetch(std::int32_t id, LevelFileKind kind) override;
  // The index is read and the levels' folder can be written: on this machine's disk, as
  // quick as a download from it.
  std::optional<std::string> healthProblem() override;

 private:
  bool lockFolder();
  void removeOrphans();
  // Whether the level has its row; nothing when the index could not be read (`why` says
  // what failed).
  std::optional<bool> hasRow(std::int32_t id, std::string& why);
  std::string levelFile(std::int32_t id, LevelFileKind kind) const;

  std::string dataDir_;
  std::string levelsDir_;
  std::mutex mutex_;  // the index: one writer at a time
  sqlite3* db_ = nullptr;
  // Downloads ask on a connection of their own, which sees committed rows only.
  std::mutex readerMutex_;
  sqlite3* reader_ = nullptr;
  int folderLock_ = -1;
  LevelFileCache cache_;
};

}  // namespace levelserver
