#pragma once
// The store of a server run as several processes behind a load balancer: the index in
// PostgreSQL (PostgresIndex), the files in an S3-compatible object store (ObjectStore).
// The processes keep nothing of their own but scratch files, so any of them answers any
// request.
//
// An upload takes its id from the database's sequence and notes it as pending, writes the
// two objects, then replaces the note by the level's row in one statement; only then is
// the code answered. A download looks for the row first, so an object without its row is
// never served; the notes left by a process killed in between are swept (their objects
// deleted) once they are older than the grace time, at the start and every minute.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/LevelStore.h"
#include "server/ObjectStore.h"
#include "server/PostgresIndex.h"

namespace levelserver {

struct SharedStoreSettings {
  std::string postgresql;  // libpq connection string
  ObjectStoreSettings objects;
  bool redirectDownloads = false;    // else the server streams the files through
  int orphanGraceSeconds = 15 * 60;  // an upload's note older than this is abandoned
  int connections = 16;              // to the database at most
};

class SharedLevelStore : public LevelStore {
 public:
  explicit SharedLevelStore(SharedStoreSettings settings);
  ~SharedLevelStore() override;
  SharedLevelStore(const SharedLevelStore&) = delete;
  SharedLevelStore& operator=(const SharedLevelStore&) = delete;

  bool open() override;
  Added add(const UploadFields& fields, const std::string& archiveScratch, const std::string& thumbScratch) override;
  Fetched fetch(std::int32_t id, LevelFileKind kind) override;
  std::int64_t levelCount() override;

  // Deletes the objects of abandoned uploads; how many uploads.
  int sweep();

 private:
  static std::string keyOf(std::int32_t id, LevelFileKind kind);

  SharedStoreSettings settings_;
  PostgresIndex index_;
  ObjectStore objects_;
  std::mutex sweeperMutex_;
  std::condition_variable sweeperWake_;
  bool stopping_ = false;
  std::thread sweeper_;
};

}  // namespace levelserver
