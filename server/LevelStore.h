#pragma once
// Where shared levels are kept, seen from the server: a checked upload goes in and gets its
// id, a download asks for one of a level's two files. Two stores answer it: the folder on
// this machine with its SQLite index (FolderLevelStore, the default), and the shared one of
// a server run as several processes, the index in PostgreSQL and the files in an
// S3-compatible object store (SharedLevelStore). Everything else of the server is the same
// for both.
//
// Both keep one promise: an id is answered only once the level's files and its index row
// are durable, and a file written without its row (a crash in between) is never served and
// is cleaned up later; no id is ever given twice.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/UploadForm.h"

namespace levelserver {

enum class LevelFileKind { Archive, Thumbnail };

// "zip" or "jpg".
const char* extensionOf(LevelFileKind kind);

class LevelStore {
 public:
  virtual ~LevelStore() = default;

  // Makes the store ready (creating what is missing) and clears what an earlier run left
  // half-done. False, with a reason in error(), when it cannot be used, or when stop() came
  // first. A store reached over a network that does not answer yet is opened later, on a
  // thread of its own: open() answers true at once, and until then the store's health
  // problem and its known outage say why it is not ready.
  [[nodiscard]] virtual bool open() = 0;
  const std::string& error() const { return error_; }
  // Whether what refused the store was data of a newer version than this program (a schema
  // a newer server migrated), which it never runs on: the start's refusal, or a later one.
  bool newerData() const { return newerData_; }
  // Told (from another thread) when a store opened later refused to be used after all: a
  // wrong password, a bucket not ours. Set before open().
  void whenRefusedLater(std::function<void(const std::string& why)> refused) { refusedLater_ = std::move(refused); }
  // Ends at once what the store's opening waits on: the server stops. Any thread.
  virtual void stop() {}

  // Stores a checked level whose archive and thumbnail wait in scratch files; its id, or
  // the refusal (the store is full, or it failed). The scratch files are gone after.
  struct Added {
    std::int32_t id = 0;
    std::optional<Refusal> refusal;
    std::string cause;  // with a refusal: what failed underneath, for the log only
  };
  virtual Added add(const UploadFields& fields, const std::string& archiveScratch, const std::string& thumbScratch) = 0;

  // One file of a stored level, as the download's reply gives it.
  struct Fetched {
    enum class Outcome { Missing, Bytes, Redirect, Failed } outcome = Outcome::Missing;
    std::shared_ptr<const std::string> bytes;  // Bytes: shared with a cache, never copied per download
    std::string location;                      // Redirect: where the player's client fetches it itself
    std::string cause;                         // Failed: what failed, for the log only
  };
  virtual Fetched fetch(std::int32_t id, LevelFileKind kind) = 0;

  // Nothing when the store answers, else what does not, for a load balancer's health check.
  // It never waits on the network: a store reached over one answers from what it knows
  // (HealthWatch).
  virtual std::optional<std::string> healthProblem() = 0;

  // What a download or an upload would wait on that is known to be failing right now (it
  // timed out lately, or a probe found it so), as the log says it: such a request is refused
  // at once instead of waiting out its time-out. Nothing by default, for a store that is not
  // reached over a network.
  enum class Need { Download, Upload };
  virtual std::optional<std::string> knownOutage(Need) { return std::nullopt; }

 protected:
  std::string error_;
  std::atomic<bool> newerData_{false};
  std::function<void(const std::string&)> refusedLater_;
};

}  // namespace levelserver
