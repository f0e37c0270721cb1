#include "server/SharedLevelStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>

#include "game/state/LevelCode.h"
#include "platform/Files.h"
#include "server/ScratchFolder.h"

namespace levelserver {

namespace {

// How long a download's redirect stays good: long enough for a slow start on a phone.
constexpr std::int64_t kRedirectSeconds = 15 * 60;

// How soon the sweeper tries again to retract an upload while the database does not answer.
constexpr auto kRetractEvery = std::chrono::seconds(2);

// Stale notes fenced at once by the sweep: a backlog left by an outage is taken a batch at a
// time, never in one statement of unbounded length.
constexpr int kSweepBatch = 100;

// Notes of a batch swept at once, each on a thread of the sweep, each with its own
// connection to the database while it runs.
constexpr int kSweepNotesAtOnce = 4;

// A withdrawal's record is an empty file named "<id>-<token>".
std::string withdrawalName(std::int32_t id, const std::string& token) { return std::to_string(id) + "-" + token; }

std::optional<std::pair<std::int32_t, std::string>> parseWithdrawal(const std::string& name) {
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9 || name.size() - dash - 1 != 32) return std::nullopt;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (i != dash && !(i < dash ? std::isdigit(c) : std::isxdigit(c) && !std::isupper(c))) return std::nullopt;
  }
  return std::make_pair(static_cast<std::int32_t>(std::stol(name.substr(0, dash))), name.substr(dash + 1));
}

}  // namespace

int uploadBudgetSeconds(const SharedStoreSettings& s) {
  return 2 * s.indexTimeoutSeconds + 3 * s.objects.timeoutSeconds + 1;
}

int deletesSeconds(const SharedStoreSettings& s) {
  // A delete is a small request: silent for its time-out at most, with a second for its
  // connection and its answer.
  return 2 * (s.objects.timeoutSeconds + 1);
}

int leastOrphanGraceSeconds(const SharedStoreSettings& s) { return uploadBudgetSeconds(s) + deletesSeconds(s); }

int claimUseSeconds(const SharedStoreSettings& s) { return s.indexTimeoutSeconds + s.objects.timeoutSeconds; }

int claimTakeoverSeconds(const SharedStoreSettings& s) { return claimUseSeconds(s) + deletesSeconds(s) + 30; }

SharedLevelStore::SharedLevelStore(SharedStoreSettings settings)
    : settings_(std::move(settings)),
      index_(settings_.postgresql, settings_.connections, settings_.indexTimeoutSeconds),
      objects_(settings_.objects),
      indexHealth_(
          "PostgreSQL",
          [this]() -> std::optional<std::string> {
            if (index_.answers()) return std::nullopt;
            return PostgresIndex::lastFailure();
          },
          std::chrono::seconds(settings_.indexTimeoutSeconds)),
      objectsHealth_(
          "object store",
          [this]() -> std::optional<std::string> {
            std::string why;
            if (objects_.answers(why)) return std::nullopt;
            return why;
          },
          std::chrono::seconds(settings_.objects.timeoutSeconds)) {
  // A call that met no answer makes the requests after it fail at once, until a probe finds
  // the database or the store answering again.
  index_.whenUnanswered([this](const std::string& cause) { indexHealth_.failed(cause); });
  objects_.whenUnanswered([this](const std::string& cause) { objectsHealth_.failed(cause); });
}

SharedLevelStore::~SharedLevelStore() {
  stop();
  // The opener starts the sweeper: it ends first.
  if (opener_.joinable()) opener_.join();
  if (sweeper_.joinable()) sweeper_.join();
}

void SharedLevelStore::stop() {
  {
    std::lock_guard<std::mutex> lock(sweeperMutex_);
    stopping_ = true;
  }
  sweeperWake_.notify_all();
  // Taken once, so that the opener cannot miss the stop between its look and its wait.
  { std::lock_guard<std::mutex> lock(openingMutex_); }
  openingWake_.notify_all();
  index_.interruptOpening();
  objects_.interruptOpening();
}

std::string SharedLevelStore::keyOf(std::int32_t id, const std::string& keyToken, LevelFileKind kind) {
  return "levels/" + std::to_string(id) + (keyToken.empty() ? "" : "/" + keyToken) + "." + extensionOf(kind);
}

bool SharedLevelStore::open() {
  if (!settings_.withdrawalsDir.empty() && !platform::makeDirectories(settings_.withdrawalsDir)) {
    error_ = "cannot make " + settings_.withdrawalsDir;
    return false;
  }
  // The first try decides: both answer, one refuses (the start stops with its reason), or
  // one does not answer and the server serves while the opener asks again. The wait ends
  // at once on a stop.
  opener_ = std::thread([this] { openInTurn(); });
  std::unique_lock<std::mutex> lock(openingMutex_);
  openingWake_.wait(lock, [this] { return opening_ != Opening::FirstTry || stopping_; });
  if (stopping_) return false;
  if (opening_ == Opening::Refused) {
    error_ = notReady_;
    return false;
  }
  return true;
}

void SharedLevelStore::openInTurn() {
  bool indexOpen = false;
  for (;;) {
    std::string why;
    Opening found = Opening::Ready;
    if (!indexOpen) {
      const PostgresIndex::Opened index = index_.open(why);
      indexOpen = index == PostgresIndex::Opened::Ready;
      if (index == PostgresIndex::Opened::Refused) found = Opening::Refused;
      if (index == PostgresIndex::Opened::Newer) {
        found = Opening::Refused;
        newerData_ = true;
      }
      if (index == PostgresIndex::Opened::Unanswered) found = Opening::NoAnswer;
    }
    if (indexOpen) {
      const ObjectStore::Opened objects = objects_.open(why);
      if (objects == ObjectStore::Opened::Refused) found = Opening::Refused;
      if (objects == ObjectStore::Opened::Unanswered) found = Opening::NoAnswer;
    }
    // Before the first download: what a killed run told its clients had failed is not
    // served; the sweeper retracts it (at once, and again while the database does not answer).
    if (found == Opening::Ready) readWithdrawals();
    std::unique_lock<std::mutex> lock(openingMutex_);
    if (stopping_) return;
    const bool firstTry = opening_ == Opening::FirstTry;
    opening_ = found;
    notReady_ = why;
    ready_ = found == Opening::Ready;
    openingWake_.notify_all();
    if (found == Opening::NoAnswer) {
      openingWake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_.load(); });
      continue;
    }
    lock.unlock();
    if (found == Opening::Ready) {
      finishOpening();
    } else if (!firstTry && refusedLater_) {
      refusedLater_(why);
    }
    return;
  }
}

void SharedLevelStore::finishOpening() {
  indexHealth_.start();
  objectsHealth_.start();
  // The sweeps, the first at once, run beside the serving: a backlog of abandoned uploads
  // never keeps the server from listening, nor from stopping.
  sweeper_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(sweeperMutex_);
    const auto every = std::chrono::seconds(settings_.sweepSeconds);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
      const auto wake = unsettled_.empty() ? next : std::min(next, std::chrono::steady_clock::now() + kRetractEvery);
      if (sweeperWake_.wait_until(lock, wake, [this] { return stopping_.load(); })) return;
      const bool full = std::chrono::steady_clock::now() >= next;
      lock.unlock();
      if (full) {
        sweep();
      } else {
        retractUnsettled();
      }
      lock.lock();
      if (full) next = std::chrono::steady_clock::now() + every;
    }
  });
}

bool SharedLevelStore::removeObjects(std::int32_t id, const std::string& keyToken, bool sweeping,
                                     std::chrono::steady_clock::time_point until) {
  bool gone = true;
  for (LevelFileKind kind : {LevelFileKind::Archive, LevelFileKind::Thumbnail}) {
    if (std::chrono::steady_clock::now() >= until) return false;
    if (sweeping && settings_.beforeSweepDelete) settings_.beforeSweepDelete();
    gone = objects_.remove(keyOf(id, keyToken, kind)) && gone;
  }
  return gone;
}

void SharedLevelStore::withdraw(std::int32_t id, const std::string& token) {
  {
    std::lock_guard<std::mutex> lock(sweeperMutex_);
    unsettled_.emplace_back(id, token);
  }
  if (settings_.withdrawalsDir.empty()) return;
  const std::string record = settings_.withdrawalsDir + "/" + withdrawalName(id, token);
  const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  // The withdrawal is held in memory too: a record that does not reach the disk only loses
  // it to a crash of this process.
  if (fd >= 0) {
    static_cast<void>(writeAllAndFlush(fd, {}));
    ::close(fd);
  }
  static_cast<void>(flushFolder(settings_.withdrawalsDir));
}

void SharedLevelStore::readWithdrawals() {
  if (settings_.withdrawalsDir.empty()) return;
  for (const std::string& name : platform::listDirectory(settings_.withdrawalsDir)) {
    const auto withdrawal = parseWithdrawal(name);
    if (!withdrawal) continue;
    std::lock_guard<std::mutex> lock(sweeperMutex_);
    if (std::find(unsettled_.begin(), unsettled_.end(), *withdrawal) == unsettled_.end()) {
      unsettled_.push_back(*withdrawal);
    }
  }
}

void SharedLevelStore::retractUnsettled() {
  readWithdrawals();
  std::vector<std::pair<std::int32_t, std::string>> pending;
  {
    std::lock_guard<std::mutex> lock(sweeperMutex_);
    pending = unsettled_;
  }
  for (const auto& [id, token] : pending) {
    // A stop does not wait for the rest: they stay on disk for the next start.
    if (stopping_) return;
    // Retracting twice does no harm: another process on the folder may be at it too.
    if (!index_.retract(id, token)) return;
    if (!settings_.withdrawalsDir.empty()) {
      ::unlink((settings_.withdrawalsDir + "/" + withdrawalName(id, token)).c_str());
      // A removal that is not flushed only makes the retraction happen again, which is harmless.
      static_cast<void>(flushFolder(settings_.withdrawalsDir));
    }
    std::lock_guard<std::mutex> lock(sweeperMutex_);
    std::erase(unsettled_, std::make_pair(id, token));
  }
}

bool SharedLevelStore::awaitingRetraction(std::int32_t id) {
  std::lock_guard<std::mutex> lock(sweeperMutex_);
  return std::any_of(unsettled_.begin(), unsettled_.end(), [id](const auto& u) { return u.first == id; });
}

namespace {

// What one sweep could not do, each kind of failure told once at its end with its count and
// the words of its last cause: a store down for a sweep of a thousand notes is one line, not
// a thousand.
class SweepFailures {
 public:
  void add(const std::string& what, std::string cause) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Kind& k : kinds_) {
      if (k.what == what) {
        ++k.count;
        k.cause = std::move(cause);
        return;
      }
    }
    kinds_.push_back({what, 1, std::move(cause)});
  }
  void tell(const std::function<void(const std::string&)>& log) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!log) return;
    for (const Kind& k : kinds_) {
      std::string cause;
      for (char c : k.cause) cause += c == '"' || static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
      if (cause.size() > 400) cause.resize(400);
      log("sweep: " + std::to_string(k.count) + " " + k.what + " cause=\"" + cause + "\"");
    }
  }

 private:
  struct Kind {
    std::string what;
    int count = 0;
    std::string cause;
  };
  std::mutex mutex_;
  std::vector<Kind> kinds_;
};

}  // namespace

void SharedLevelStore::sweep() {
  SweepFailures failures;
  retractUnsettled();
  if (!stopping_) {
    std::lock_guard<std::mutex> lock(sweeperMutex_);
    if (!unsettled_.empty()) {
      failures.add("upload(s) told they failed still to be retracted", PostgresIndex::lastFailure());
    }
  }
  // Every process sweeps. The deletes of a note name its upload's own keys, so whenever they
  // land they touch no other upload's files, whichever process sends them; the note's id is
  // given back only once they are gone. Each note is claimed by one process at a time (see
  // claimStale), which spares the others the same deletes: the claim is renewed right before
  // the deletes and no delete begins later than claimUseSeconds after, so a claim older than
  // claimTakeoverSeconds is one whose holder has died or stalls, and another takes it over.
  //
  // Fenced first, so no upload still running commits one of them; the note goes only once
  // both files are gone, so a store that fails a delete gets asked again next time. A
  // database or store known to be failing is not asked note after note, each waiting out
  // its time-out: the next sweep takes up the rest.
  const int takeover = claimTakeoverSeconds(settings_);
  const std::string takenOver = "claim older than " + std::to_string(takeover) + " seconds";
  const auto use = std::chrono::seconds(claimUseSeconds(settings_));
  auto sweepNote = [&](const PostgresIndex::StaleNote& note) {
    const auto renewed = std::chrono::steady_clock::now();
    switch (index_.renewClaim(note)) {
      case PostgresIndex::Claim::Held:
        break;
      case PostgresIndex::Claim::Lost:
        // Another process took it over: its files are that process's to delete.
        failures.add("abandoned upload(s) taken over by another process", takenOver);
        return;
      case PostgresIndex::Claim::Failed:
        failures.add("abandoned upload(s) not claimed again", PostgresIndex::lastFailure());
        return;
    }
    if (!removeObjects(note.id, note.keyToken, true, renewed + use)) {
      const bool late = std::chrono::steady_clock::now() >= renewed + use;
      failures.add("abandoned upload(s) whose files were not deleted",
                   late ? "its claim was too old to begin a delete" : ObjectStore::lastFailure());
      return;
    }
    switch (index_.dropNote(note)) {
      case PostgresIndex::Dropped::Freed:
        break;
      case PostgresIndex::Dropped::AlreadyFree:
        // Not a failure of the sweep, but a note the index should not have held.
        failures.add("abandoned upload(s) whose note was dropped but whose id was among the free ids already",
                     "level " + std::to_string(note.id) + " was in free_level_ids while it had a note");
        break;
      case PostgresIndex::Dropped::Lost:
        failures.add("abandoned upload(s) whose note another process took over", takenOver);
        break;
      case PostgresIndex::Dropped::Failed:
        failures.add("abandoned upload(s) whose note was not dropped", PostgresIndex::lastFailure());
        break;
    }
  };
  for (std::int32_t after = 0; !stopping_;) {
    if (const std::optional<std::string> outage = knownOutage(Need::Upload)) {
      failures.add("sweep(s) ended early", *outage);
      break;
    }
    const std::optional<std::vector<PostgresIndex::StaleNote>> claimed =
        index_.claimStale(settings_.orphanGraceSeconds, after, kSweepBatch, takeover);
    if (!claimed) {
      failures.add("batch(es) of abandoned uploads not claimed", PostgresIndex::lastFailure());
      break;
    }
    // A few notes at once: a store's delete waits mostly on its disk, and a backlog of
    // thousands goes in a fraction of the time.
    std::atomic<std::size_t> next{0};
    auto sweepNotes = [&] {
      for (std::size_t i; (i = next++) < claimed->size();) {
        if (stopping_ || knownOutage(Need::Upload)) return;
        sweepNote((*claimed)[i]);
      }
    };
    std::vector<std::thread> helpers;
    for (int k = 1; k < kSweepNotesAtOnce && static_cast<std::size_t>(k) < claimed->size(); ++k) {
      helpers.emplace_back(sweepNotes);
    }
    sweepNotes();
    for (std::thread& helper : helpers) helper.join();
    if (stopping_ || claimed->size() < static_cast<std::size_t>(kSweepBatch)) break;
    after = claimed->back().id;
  }
  failures.tell(settings_.log);
}

LevelStore::Added SharedLevelStore::add(const UploadFields& fields, const std::string& archiveScratch,
                                        const std::string& thumbScratch) {
  Added added;
  auto done = [&](std::optional<Refusal> refusal, std::string cause = {}) {
    ::unlink(archiveScratch.c_str());
    ::unlink(thumbScratch.c_str());
    added.refusal = std::move(refusal);
    added.cause = std::move(cause);
    return added;
  };
  // Nothing is taken, not even an id, while the upload could only wait out a time-out.
  if (const std::optional<std::string> outage = knownOutage(Need::Upload)) {
    return done(Refusal{503, "level store unavailable"}, *outage);
  }
  const std::optional<PostgresIndex::Reserved> reserved = index_.reserve(uploadBudgetSeconds(settings_));
  if (!reserved) return done(Refusal{500, "index unreachable"}, PostgresIndex::lastFailure());
  if (reserved->full) return done(Refusal{507, "every level code is taken"});
  // Only an id beyond the sequence's bounds, set so by hand, comes to this: its note stays,
  // nothing is written, and the sweep takes it back.
  if (reserved->id < kFirstSharedLevelId || reserved->id >= kLevelCodeIdCount) {
    return done(
        Refusal{500, "no level code for the id"},
        "id " + std::to_string(reserved->id) + " lies beyond the level codes (the sequence level_ids was set so)");
  }
  added.id = reserved->id;
  // A failed upload deletes its own files, which no other upload shares, whenever it
  // fails: files left (a failed delete) stay under the note, and the sweep deletes them.
  auto dropOwnFiles = [&] { static_cast<void>(removeObjects(added.id, reserved->token)); };
  // Whatever fails below, the note stays: the sweep deletes what is left of the files.
  ObjectStore::Put put =
      objects_.put(keyOf(added.id, reserved->token, LevelFileKind::Archive), archiveScratch, "application/zip");
  if (put == ObjectStore::Put::Stored) {
    put = objects_.put(keyOf(added.id, reserved->token, LevelFileKind::Thumbnail), thumbScratch, "image/jpeg");
  }
  // A store that went silent is not asked to delete now: it would only keep the client
  // waiting longer.
  if (put == ObjectStore::Put::NoAnswer)
    return done(Refusal{500, "level store unavailable"}, ObjectStore::lastFailure());
  if (put == ObjectStore::Put::Failed) {
    const std::string cause = ObjectStore::lastFailure();
    dropOwnFiles();
    return done(Refusal{500, "level files not stored"}, cause);
  }
  switch (index_.commit(*reserved, fields)) {
    case PostgresIndex::Committed::Stored:
      return done(std::nullopt);
    case PostgresIndex::Committed::ValueRefused: {
      const std::string cause = PostgresIndex::lastFailure();
      dropOwnFiles();
      return done(Refusal{400, "a value is not UTF-8 text"}, cause);
    }
    case PostgresIndex::Committed::NotStored: {
      const std::string cause = PostgresIndex::lastFailure();
      dropOwnFiles();
      return done(Refusal{500, "index write failed"}, cause);
    }
    case PostgresIndex::Committed::Unknown:
      break;
  }
  // The row may have landed: its files stay until the retraction turns it back into a note.
  withdraw(reserved->id, reserved->token);
  sweeperWake_.notify_all();
  return done(Refusal{500, "index unreachable"}, PostgresIndex::lastFailure());
}

LevelStore::Fetched SharedLevelStore::fetch(std::int32_t id, LevelFileKind kind) {
  Fetched fetched;
  if (const std::optional<std::string> outage = knownOutage(Need::Download)) {
    fetched.outcome = Fetched::Outcome::Failed;
    fetched.cause = *outage;
    return fetched;
  }
  std::string keyToken;
  switch (index_.find(id, keyToken)) {
    case PostgresIndex::Lookup::Missing:
      return fetched;
    case PostgresIndex::Lookup::Failed:
      fetched.outcome = Fetched::Outcome::Failed;
      fetched.cause = PostgresIndex::lastFailure();
      return fetched;
    case PostgresIndex::Lookup::Found:
      break;
  }
  // An upload told it failed is never served, even while its row waits to be retracted.
  if (awaitingRetraction(id)) return fetched;
  if (settings_.redirectDownloads) {
    fetched.outcome = Fetched::Outcome::Redirect;
    fetched.location = objects_.presignedUrl(keyOf(id, keyToken, kind), kRedirectSeconds);
    return fetched;
  }
  // A row whose object is gone is the store's fault, not a level that never was.
  std::string bytes;
  fetched.outcome = objects_.get(keyOf(id, keyToken, kind), bytes) == ObjectStore::Got::Found
                        ? Fetched::Outcome::Bytes
                        : Fetched::Outcome::Failed;
  fetched.bytes = std::make_shared<const std::string>(std::move(bytes));
  if (fetched.outcome == Fetched::Outcome::Failed) fetched.cause = ObjectStore::lastFailure();
  return fetched;
}

std::optional<std::string> SharedLevelStore::healthProblem() {
  if (!ready_) return knownOutage(Need::Upload);
  if (std::optional<std::string> problem = indexHealth_.problem()) return problem;
  return objectsHealth_.problem();
}

std::optional<std::string> SharedLevelStore::knownOutage(Need need) {
  if (!ready_) {
    std::lock_guard<std::mutex> lock(openingMutex_);
    return notReady_ + " (at the start: asked again every second, not served until it answers)";
  }
  std::optional<std::string> problem = indexHealth_.problem();
  // A redirected download never touches the store here: the player's client fetches it.
  if (!problem && (need == Need::Upload || !settings_.redirectDownloads)) problem = objectsHealth_.problem();
  if (!problem) return std::nullopt;
  return *problem + " (known to be failing: not asked)";
}

}  // namespace levelserver
