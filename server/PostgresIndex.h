#pragma once
// The index of the shared store in PostgreSQL (libpq): a few connections shared by the
// server's workers, each with its statements prepared once, and the schema brought up to
// date at the start (Migrations.h). Ids come from the database's sequence, never from a
// counter of this process, so any number of processes on one database give different ids.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/UploadForm.h"

namespace levelserver {

class PostgresIndex {
 public:
  // `conninfo` as libpq reads it ("host=... port=... dbname=... user=..."); at most
  // `connections` open at once.
  PostgresIndex(std::string conninfo, int connections);
  ~PostgresIndex();
  PostgresIndex(const PostgresIndex&) = delete;
  PostgresIndex& operator=(const PostgresIndex&) = delete;

  // Connects and runs the migrations the database lacks; false with a reason in `error`.
  bool open(std::string& error);

  // Takes the next id and notes it as pending.
  struct Reserved {
    std::int32_t id = 0;
    bool full = false;  // every id is taken
  };
  std::optional<Reserved> reserve();
  // Writes the level's row in place of its pending note, in one statement. Anything but
  // Stored leaves no row: the note was gone (swept as stale), the database refused a value
  // (text that is not UTF-8), or it failed.
  enum class Committed { Stored, NoteGone, ValueRefused, Failed };
  Committed commit(std::int32_t id, const UploadFields& fields);
  enum class Lookup { Found, Missing, Failed };
  Lookup find(std::int32_t id);
  std::int64_t count();
  // Removes the pending notes older than `seconds` and answers their ids.
  std::vector<std::int32_t> takeStale(int seconds);

 private:
  struct Connection;
  class Lease;
  std::unique_ptr<Connection> connect(std::string& error);

  std::string conninfo_;
  int maxConnections_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;
};

}  // namespace levelserver
