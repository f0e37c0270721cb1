#pragma once
// The store of a server run as several processes behind a load balancer: the index in
// PostgreSQL (PostgresIndex), the files in an S3-compatible object store (ObjectStore).
// The processes keep nothing of their own but scratch files, so any of them answers any
// request.
//
// An upload takes its id from the database's sequence and notes it as pending, writes the
// two objects under keys named by its own token ("levels/<id>/<token>.zip"), then replaces
// the note by the level's row in one statement; only then is the code answered. A download
// looks for the row first, which names the keys, so an object without its row is never
// served. Nothing is ever left as a row without its files, nor as files without a note or a
// row: the notes left by a failed upload or a killed process are swept once older than the
// grace time and past their upload's deadline, in batches on a thread of the store's own
// from the start on and every minute, their files first and the note only once both deletes
// succeeded (else the next sweep tries again); the note's id is then given back to be taken
// again. Every request that deletes or writes a file names the one upload it is for: no
// request of any process, however late it lands, touches the files of an upload that took
// the id since. Every process sweeps, and a note is swept by one of them at a time, under
// its claim (PostgresIndex::claimStale), which spares the others its deletes. An
// upload whose commit could not be settled before its deadline is answered as failed and
// retracted as soon as the database answers again. Until then it is recorded in a file of
// the data folder ("withdrawn/"), flushed before the client hears, so a process killed
// before the retraction leaves it to the next one on that folder, which retracts it before
// it serves.
//
// The index and the object store are each watched (HealthWatch): while one is known not to
// answer, the downloads and uploads that need it are refused at once. At the start, a
// database or store that does not answer is asked again every second on a thread of the
// store's own while the server serves, everything that needs them refused meanwhile; the
// start is finished once both answer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "server/HealthWatch.h"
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
  int indexTimeoutSeconds = 5;       // every call to the database
  int sweepSeconds = 60;             // how often abandoned uploads are looked for
  std::string withdrawalsDir;        // the records of uploads told they failed, to retract
  // Where the sweep tells of what it could not do, a line at a time (none when empty).
  std::function<void(const std::string& line)> log;
  // Called by a sweep right before each delete of a note's file, after its last look at its
  // claim. Empty in the server an operator builds: only the tests' own build of the program
  // sets it, to hold a sweeper still there.
  std::function<void()> beforeSweepDelete;
};

// How long an upload may take between its id and its commit: its four calls to the index
// and the store, each under its time-out (a silent store may take half as long again).
int uploadBudgetSeconds(const SharedStoreSettings& settings);
// How long the two deletes of a note's files may take: each silent for its time-out at most,
// with a second for its connection and its answer.
int deletesSeconds(const SharedStoreSettings& settings);
// The least `orphan_grace` a start takes: an upload's budget and the deletes of its files
// after a failure. An upload under way is never swept whatever the grace (its note is
// fenced only past its deadline); a grace below this would sweep a note while its failed
// upload still deletes its own files, and a note of the earliest versions, which has no
// deadline and goes by its age alone, while its upload may be under way.
int leastOrphanGraceSeconds(const SharedStoreSettings& settings);

// How long a sweep goes on deleting the files of a note after renewing its claim, and the
// age past which another process takes a claim over: the first plus the longest the two
// deletes begun by then may take, and a margin. Neither keeps a file safe (the keys do):
// they only spare the processes each other's deletes.
int claimUseSeconds(const SharedStoreSettings& settings);
int claimTakeoverSeconds(const SharedStoreSettings& settings);

class SharedLevelStore : public LevelStore {
 public:
  explicit SharedLevelStore(SharedStoreSettings settings);
  ~SharedLevelStore() override;
  SharedLevelStore(const SharedLevelStore&) = delete;
  SharedLevelStore& operator=(const SharedLevelStore&) = delete;

  // The first try at reaching the database and the store, then the next ones on a thread
  // of the store's own while they do not answer.
  [[nodiscard]] bool open() override;
  void stop() override;
  Added add(const UploadFields& fields, const std::string& archiveScratch, const std::string& thumbScratch) override;
  Fetched fetch(std::int32_t id, LevelFileKind kind) override;
  // What the watches of the index (read) and of the bucket (listed) know.
  std::optional<std::string> healthProblem() override;
  std::optional<std::string> knownOutage(Need need) override;

 private:
  // Retracts the uploads told they failed whose commits could not be settled, then deletes
  // the objects of abandoned uploads and their notes, a batch at a time, until the store
  // stops or what it needs is known to be failing.
  void sweep();
  // The object of one of an upload's files: "levels/<id>/<keyToken>.zip" or ".jpg", or for
  // the files of an earlier version (no `keyToken`) "levels/<id>.zip" or ".jpg".
  static std::string keyOf(std::int32_t id, const std::string& keyToken, LevelFileKind kind);
  // Deletes both objects of an upload, none begun at or after `until`; true when both are
  // gone. `sweeping`: a sweep's deletes (settings_.beforeSweepDelete applies).
  [[nodiscard]] bool removeObjects(
      std::int32_t id, const std::string& keyToken, bool sweeping = false,
      std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
  // Notes an upload told it failed whose row may have landed, on the disk first.
  void withdraw(std::int32_t id, const std::string& token);
  // Takes up the records of the folder, this process's and a killed one's.
  void readWithdrawals();
  void retractUnsettled();
  bool awaitingRetraction(std::int32_t id);
  // Tries to reach the database and the store until both answer, one of them refuses, or
  // the store stops; then finishes the start.
  void openInTurn();
  void finishOpening();

  SharedStoreSettings settings_;
  PostgresIndex index_;
  ObjectStore objects_;
  HealthWatch indexHealth_;
  HealthWatch objectsHealth_;
  std::mutex sweeperMutex_;
  std::condition_variable sweeperWake_;
  std::atomic<bool> stopping_{false};
  std::vector<std::pair<std::int32_t, std::string>> unsettled_;  // (id, token) to retract
  std::thread sweeper_;

  // The opening: tried until the database and the store answer.
  enum class Opening { FirstTry, NoAnswer, Refused, Ready };
  std::mutex openingMutex_;
  std::condition_variable openingWake_;
  Opening opening_ = Opening::FirstTry;
  std::string notReady_;            // NoAnswer: what did not answer, as the log says it
  std::atomic<bool> ready_{false};  // the start is finished
  std::thread opener_;
};

}  // namespace levelserver
