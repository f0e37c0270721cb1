#include "server/FolderLevelStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "game/state/LevelCode.h"
#include "platform/Files.h"
#include "server/ScratchFolder.h"
#include "xt/base/FileIO.h"

namespace levelserver {

namespace {

// "<digits>.zip" or "<digits>.jpg": the id, else nothing.
std::optional<std::int64_t> idOfLevelFile(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 9) return std::nullopt;
  const std::string ext = name.substr(dot);
  if (ext != ".zip" && ext != ".jpg") return std::nullopt;
  std::int64_t id = 0;
  const auto [at, error] = std::from_chars(name.data(), name.data() + dot, id);
  if (error != std::errc() || at != name.data() + dot) return std::nullopt;
  return id;
}

// One statement, run to its end; false on any error.
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  bool ok() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

FolderLevelStore::FolderLevelStore(std::string dataDir, std::size_t cacheBytes)
    : dataDir_(std::move(dataDir)), levelsDir_(dataDir_ + "/levels"), cache_(cacheBytes) {}

FolderLevelStore::~FolderLevelStore() {
  if (reader_) sqlite3_close(reader_);
  if (db_) sqlite3_close(db_);
  if (folderLock_ >= 0) ::close(folderLock_);
}

bool FolderLevelStore::lockFolder() {
  const std::string path = dataDir_ + "/levels.lock";
  folderLock_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (folderLock_ < 0) {
    error_ = "cannot open " + path;
    return false;
  }
  // Two processes on one folder would each take the other's next id and file names.
  if (::flock(folderLock_, LOCK_EX | LOCK_NB) != 0) {
    char owner[32] = {};
    const ssize_t n = ::pread(folderLock_, owner, sizeof owner - 1, 0);
    std::string pid = n > 0 ? std::string(owner, static_cast<std::size_t>(n)) : std::string("?");
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    error_ = "the data folder " + dataDir_ + " is in use by another level server (process " + pid +
             "); give each server a --data folder of its own, or use --storage shared";
    return false;
  }
  const std::string me = std::to_string(::getpid()) + "\n";
  if (::ftruncate(folderLock_, 0) != 0 || ::pwrite(folderLock_, me.data(), me.size(), 0) < 0) {
    // The number is only for the message above; the lock is what counts.
  }
  return true;
}

bool FolderLevelStore::open() {
  if (!platform::makeDirectories(levelsDir_)) {
    error_ = "cannot make the folders of " + dataDir_;
    return false;
  }
  if (!lockFolder()) return false;
  const std::string index = dataDir_ + "/levels.sqlite";
  if (sqlite3_open_v2(index.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    error_ = "cannot open " + index;
    return false;
  }
  sqlite3_busy_timeout(db_, 10000);
  // WAL keeps readers off the writer's back; FULL flushes the log at every commit, so an
  // answered code survives a power cut too, not only a killed process.
  if (!exec(db_, "PRAGMA journal_mode=WAL") || !exec(db_, "PRAGMA synchronous=FULL") ||
      !exec(db_,
            "CREATE TABLE IF NOT EXISTS levels ("
            " id INTEGER PRIMARY KEY, name TEXT NOT NULL, theme INTEGER NOT NULL, difficulty INTEGER NOT NULL,"
            " weather INTEGER NOT NULL, edit_time INTEGER NOT NULL, best_time INTEGER NOT NULL,"
            " save_slot INTEGER NOT NULL, gc_alias TEXT, gc_id TEXT, game_ver TEXT NOT NULL,"
            " archive_bytes INTEGER NOT NULL, uploaded INTEGER NOT NULL)")) {
    error_ = std::string("cannot prepare the index: ") + sqlite3_errmsg(db_);
    return false;
  }
  if (sqlite3_open_v2(index.c_str(), &reader_, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    error_ = "cannot open " + index;
    return false;
  }
  sqlite3_busy_timeout(reader_, 10000);
  removeOrphans();
  return true;
}

std::optional<bool> FolderLevelStore::hasRow(std::int32_t id, std::string& why) {
  std::lock_guard<std::mutex> lock(readerMutex_);
  Statement has(reader_, "SELECT 1 FROM levels WHERE id = ?");
  const int step =
      has.ok() && sqlite3_bind_int64(has.get(), 1, id) == SQLITE_OK ? sqlite3_step(has.get()) : SQLITE_ERROR;
  if (step == SQLITE_ROW || step == SQLITE_DONE) return step == SQLITE_ROW;
  why = std::string("index: ") + sqlite3_errmsg(reader_);
  return std::nullopt;
}

void FolderLevelStore::removeOrphans() {
  Statement has(db_, "SELECT 1 FROM levels WHERE id = ?");
  for (const std::string& name : platform::listDirectory(levelsDir_)) {
    const std::optional<std::int64_t> id = idOfLevelFile(name);
    if (!id || !has.ok()) continue;
    sqlite3_reset(has.get());
    sqlite3_bind_int64(has.get(), 1, *id);
    if (sqlite3_step(has.get()) != SQLITE_ROW) platform::removePath(levelsDir_ + "/" + name);
  }
}

std::string FolderLevelStore::levelFile(std::int32_t id, LevelFileKind kind) const {
  return levelsDir_ + "/" + std::to_string(id) + "." + extensionOf(kind);
}

LevelStore::Fetched FolderLevelStore::fetch(std::int32_t id, LevelFileKind kind) {
  Fetched fetched;
  // A level's files never change once its row is committed, and this store never removes a
  // row: a file in the cache is served as it is.
  if ((fetched.bytes = cache_.find(id, kind)) != nullptr) {
    fetched.outcome = Fetched::Outcome::Bytes;
    return fetched;
  }
  std::vector<std::uint8_t> bytes;
  // Files are renamed into place before their row commits: without a row they are no level.
  const std::optional<bool> has = hasRow(id, fetched.cause);
  if (!has) fetched.outcome = Fetched::Outcome::Failed;
  if (!has.value_or(false)) return fetched;
  const std::string path = levelFile(id, kind);
  if (!readWholeFile(path, bytes)) {
    // A level whose code was given and whose file cannot be read is the server's fault.
    fetched.outcome = Fetched::Outcome::Failed;
    fetched.cause = "cannot read " + path + ": " + std::strerror(errno);
    return fetched;
  }
  fetched.outcome = Fetched::Outcome::Bytes;
  fetched.bytes = std::make_shared<const std::string>(bytes.begin(), bytes.end());
  cache_.keep(id, kind, fetched.bytes);
  return fetched;
}

std::optional<std::string> FolderLevelStore::healthProblem() {
  {
    std::lock_guard<std::mutex> lock(readerMutex_);
    // One row read, not a count: a count of a large index holds downloads up.
    Statement read(reader_, "SELECT 1 FROM levels LIMIT 1");
    const int step = read.ok() ? sqlite3_step(read.get()) : SQLITE_ERROR;
    if (step != SQLITE_ROW && step != SQLITE_DONE) return std::string("index: ") + sqlite3_errmsg(reader_);
  }
  // New levels are renamed into the folder: it must be there and writable.
  if (::access(levelsDir_.c_str(), W_OK | X_OK) != 0)
    return "levels folder " + levelsDir_ + ": " + std::strerror(errno);
  struct stat folder {};
  if (::stat(levelsDir_.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    return "levels folder " + levelsDir_ + ": not a folder";
  }
  return std::nullopt;
}

LevelStore::Added FolderLevelStore::add(const UploadFields& f, const std::string& archiveScratch,
                                        const std::string& thumbScratch) {
  Added added;
  std::lock_guard<std::mutex> lock(mutex_);
  // Only what this upload owns is removed on failure: its scratch files, and the files it
  // renamed into place (their id had no row, and the write transaction keeps it so).
  std::vector<std::string> ours = {archiveScratch, thumbScratch};
  bool begun = false;
  // What failed underneath goes to the log: SQLite's message, or the system's for a file.
  auto fail = [&](int status, const std::string& why, std::string cause = {}) {
    if (begun) exec(db_, "ROLLBACK");
    for (const std::string& path : ours) ::unlink(path.c_str());
    added.refusal = Refusal{status, why};
    added.cause = std::move(cause);
    return added;
  };
  auto indexError = [&] { return std::string("index: ") + sqlite3_errmsg(db_); };
  auto fileError = [](const std::string& path) { return path + ": " + std::strerror(errno); };
  if (!exec(db_, "BEGIN IMMEDIATE")) return fail(500, "index busy", indexError());
  begun = true;
  {
    // The next id is read inside the write transaction: no other writer can take it.
    Statement last(db_, "SELECT COALESCE(MAX(id), 0) FROM levels");
    if (!last.ok() || sqlite3_step(last.get()) != SQLITE_ROW) return fail(500, "index unusable", indexError());
    const std::int64_t next = std::max<std::int64_t>(kFirstSharedLevelId, sqlite3_column_int64(last.get(), 0) + 1);
    if (next >= kLevelCodeIdCount) return fail(507, "every level code is taken");
    added.id = static_cast<std::int32_t>(next);
  }
  const std::string zipPath = levelFile(added.id, LevelFileKind::Archive);
  const std::string jpgPath = levelFile(added.id, LevelFileKind::Thumbnail);

  Statement insert(db_,
                   "INSERT INTO levels (id, name, theme, difficulty, weather, edit_time, best_time, save_slot,"
                   " gc_alias, gc_id, game_ver, archive_bytes, uploaded) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
  if (!insert.ok()) return fail(500, "index unusable", indexError());
  sqlite3_stmt* s = insert.get();
  sqlite3_bind_int(s, 1, added.id);
  sqlite3_bind_text(s, 2, f.name.data(), static_cast<int>(f.name.size()), SQLITE_TRANSIENT);
  const std::int32_t numbers[] = {f.theme, f.difficulty, f.weather, f.edit_time, f.best_time, f.save_slot};
  for (int i = 0; i < 6; ++i) sqlite3_bind_int(s, 3 + i, numbers[i]);
  if (f.has_gc) {
    sqlite3_bind_text(s, 9, f.gc_alias.data(), static_cast<int>(f.gc_alias.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 10, f.gc_id.data(), static_cast<int>(f.gc_id.size()), SQLITE_TRANSIENT);
  }
  sqlite3_bind_text(s, 11, f.game_ver.data(), static_cast<int>(f.game_ver.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 12, static_cast<std::int64_t>(f.archive.size()));
  sqlite3_bind_int64(s, 13, static_cast<std::int64_t>(std::time(nullptr)));
  if (sqlite3_step(s) != SQLITE_DONE) return fail(500, "index write failed", indexError());

  // The files are in place and flushed before the row that names them is committed.
  if (::rename(archiveScratch.c_str(), zipPath.c_str()) != 0) {
    return fail(500, "level files not stored", "renaming to " + fileError(zipPath));
  }
  ours[0] = zipPath;
  if (::rename(thumbScratch.c_str(), jpgPath.c_str()) != 0) {
    return fail(500, "level files not stored", "renaming to " + fileError(jpgPath));
  }
  ours[1] = jpgPath;
  if (!flushFolder(levelsDir_)) return fail(500, "level files not stored", "flushing " + fileError(levelsDir_));
  if (!exec(db_, "COMMIT")) return fail(500, "index commit failed", indexError());
  return added;
}

}  // namespace levelserver
