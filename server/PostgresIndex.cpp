#include "server/PostgresIndex.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

#include "server/Migrations.h"

namespace levelserver {

namespace {

// The statements every connection prepares, by name.
struct Prepared {
  const char* name;
  const char* sql;
};
const Prepared kStatements[] = {
    {"reserve", "INSERT INTO pending_uploads (id) VALUES (nextval('level_ids')) RETURNING id"},
    // The note goes and the row comes in one statement: both or neither.
    {"commit",
     "WITH note AS (DELETE FROM pending_uploads WHERE id = $1 RETURNING id)"
     " INSERT INTO levels (id, name, theme, difficulty, weather, edit_time, best_time, save_slot, gc_alias, gc_id,"
     " game_ver, archive_bytes) SELECT note.id, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12 FROM note"},
    {"find", "SELECT 1 FROM levels WHERE id = $1"},
    {"count", "SELECT count(*) FROM levels"},
    {"stale", "DELETE FROM pending_uploads WHERE started < now() - make_interval(secs => $1) RETURNING id"},
};

// "sequence ... reached maximum value": the sequence is used up.
constexpr const char* kSequenceExhausted = "2200H";

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

bool succeeded(const Result& r) {
  if (!r) return false;
  const ExecStatusType s = PQresultStatus(r.get());
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

std::string sqlState(const Result& r) {
  const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
  return state ? state : "";
}

std::int64_t numberAt(const Result& r, int row, int column) {
  const char* text = PQgetvalue(r.get(), row, column);
  std::int64_t n = 0;
  std::from_chars(text, text + std::strlen(text), n);
  return n;
}

// A script of several statements (migrations): the error text, empty when it ran.
std::string runScript(PGconn* c, const std::string& sql) {
  const Result r(PQexec(c, sql.c_str()));
  return succeeded(r) ? std::string() : PQerrorMessage(c);
}

}  // namespace

struct PostgresIndex::Connection {
  PGconn* conn = nullptr;
  ~Connection() {
    if (conn) PQfinish(conn);
  }

  bool prepare() {
    for (const Prepared& p : kStatements) {
      if (!succeeded(Result(PQprepare(conn, p.name, p.sql, 0, nullptr)))) return false;
    }
    return true;
  }

  // Runs a prepared statement with text parameters (nullopt is NULL). A connection found
  // broken is opened again once and the statement tried again: nothing ran on a dead one.
  Result run(const char* name, const std::vector<std::optional<std::string>>& params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    for (int attempt = 0;; ++attempt) {
      Result r(PQexecPrepared(conn, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
      if (PQstatus(conn) == CONNECTION_OK || attempt == 1) return r;
      PQreset(conn);
      if (PQstatus(conn) != CONNECTION_OK || !prepare()) return r;
    }
  }
};

// A connection borrowed from the pool for one call; a fresh one is opened while fewer than
// the bound are, else the caller waits for one to come back.
class PostgresIndex::Lease {
 public:
  explicit Lease(PostgresIndex& index) : index_(index) {
    std::unique_lock<std::mutex> lock(index.mutex_);
    index.returned_.wait(lock, [&] { return !index.idle_.empty() || index.open_ < index.maxConnections_; });
    if (!index.idle_.empty()) {
      connection_ = std::move(index.idle_.back());
      index.idle_.pop_back();
      return;
    }
    ++index.open_;
    lock.unlock();
    std::string error;
    connection_ = index.connect(error);
    if (!connection_) {
      lock.lock();
      --index.open_;
      index.returned_.notify_one();
    }
  }
  ~Lease() {
    if (!connection_) return;
    std::lock_guard<std::mutex> lock(index_.mutex_);
    index_.idle_.push_back(std::move(connection_));
    index_.returned_.notify_one();
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection* operator->() const { return connection_.get(); }
  explicit operator bool() const { return connection_ != nullptr; }

 private:
  PostgresIndex& index_;
  std::unique_ptr<Connection> connection_;
};

PostgresIndex::PostgresIndex(std::string conninfo, int connections)
    : conninfo_(std::move(conninfo)), maxConnections_(connections < 1 ? 1 : connections) {}

PostgresIndex::~PostgresIndex() = default;

std::unique_ptr<PostgresIndex::Connection> PostgresIndex::connect(std::string& error) {
  auto c = std::make_unique<Connection>();
  c->conn = PQconnectdb(conninfo_.c_str());
  if (PQstatus(c->conn) != CONNECTION_OK) {
    error = std::string("cannot reach PostgreSQL: ") + PQerrorMessage(c->conn);
    return nullptr;
  }
  if (!c->prepare()) {
    error = std::string("cannot prepare the index statements: ") + PQerrorMessage(c->conn);
    return nullptr;
  }
  return c;
}

bool PostgresIndex::open(std::string& error) {
  auto c = std::make_unique<Connection>();
  c->conn = PQconnectdb(conninfo_.c_str());
  if (PQstatus(c->conn) != CONNECTION_OK) {
    error = std::string("cannot reach PostgreSQL: ") + PQerrorMessage(c->conn);
    return false;
  }
  // "already exists, skipping" and the like are no news to the server's log.
  PQsetNoticeProcessor(
      c->conn, [](void*, const char*) {}, nullptr);
  // Processes started together take turns: the lock holds until the transaction ends.
  std::string problem = runScript(c->conn,
                                  "BEGIN; SELECT pg_advisory_xact_lock(7338733);"
                                  " CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY,"
                                  " name text NOT NULL, applied timestamptz NOT NULL DEFAULT now())");
  Result done(problem.empty() ? PQexec(c->conn, "SELECT version FROM schema_migrations") : nullptr);
  if (problem.empty() && !succeeded(done)) problem = PQerrorMessage(c->conn);
  for (const Migration& m : migrations()) {
    if (!problem.empty()) break;
    bool applied = false;
    for (int row = 0; row < PQntuples(done.get()); ++row) applied = applied || numberAt(done, row, 0) == m.version;
    if (applied) continue;
    problem = runScript(c->conn, m.sql);
    if (!problem.empty()) {
      problem = m.name + ": " + problem;
      break;
    }
    const std::string version = std::to_string(m.version);
    const char* values[] = {version.c_str(), m.name.c_str()};
    if (!succeeded(Result(PQexecParams(c->conn, "INSERT INTO schema_migrations (version, name) VALUES ($1, $2)", 2,
                                       nullptr, values, nullptr, nullptr, 0)))) {
      problem = PQerrorMessage(c->conn);
    }
  }
  if (!problem.empty()) {
    runScript(c->conn, "ROLLBACK");
    error = "cannot bring the index schema up to date: " + problem;
    return false;
  }
  problem = runScript(c->conn, "COMMIT");
  if (!problem.empty()) {
    error = "cannot bring the index schema up to date: " + problem;
    return false;
  }
  if (!c->prepare()) {
    error = std::string("cannot prepare the index statements: ") + PQerrorMessage(c->conn);
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(c));
  ++open_;
  return true;
}

std::optional<PostgresIndex::Reserved> PostgresIndex::reserve() {
  Lease c(*this);
  if (!c) return std::nullopt;
  const Result r = c->run("reserve", {});
  if (sqlState(r) == kSequenceExhausted) return Reserved{0, true};
  if (!succeeded(r) || PQntuples(r.get()) != 1) return std::nullopt;
  return Reserved{static_cast<std::int32_t>(numberAt(r, 0, 0)), false};
}

PostgresIndex::Committed PostgresIndex::commit(std::int32_t id, const UploadFields& f) {
  Lease c(*this);
  if (!c) return Committed::Failed;
  auto number = [](std::int64_t n) { return std::optional<std::string>(std::to_string(n)); };
  const Result r = c->run("commit", {number(id), f.name, number(f.theme), number(f.difficulty), number(f.weather),
                                     number(f.edit_time), number(f.best_time), number(f.save_slot),
                                     f.has_gc ? std::optional<std::string>(f.gc_alias) : std::nullopt,
                                     f.has_gc ? std::optional<std::string>(f.gc_id) : std::nullopt, f.game_ver,
                                     number(static_cast<std::int64_t>(f.archive.size()))});
  // Class 22 is a value the database cannot take, as "22021", a byte sequence that is no
  // character of the database's encoding.
  if (sqlState(r).rfind("22", 0) == 0) return Committed::ValueRefused;
  if (!succeeded(r)) return Committed::Failed;
  return std::strcmp(PQcmdTuples(r.get()), "1") == 0 ? Committed::Stored : Committed::NoteGone;
}

PostgresIndex::Lookup PostgresIndex::find(std::int32_t id) {
  Lease c(*this);
  if (!c) return Lookup::Failed;
  const Result r = c->run("find", {std::to_string(id)});
  if (!succeeded(r)) return Lookup::Failed;
  return PQntuples(r.get()) == 1 ? Lookup::Found : Lookup::Missing;
}

std::int64_t PostgresIndex::count() {
  Lease c(*this);
  if (!c) return -1;
  const Result r = c->run("count", {});
  return succeeded(r) && PQntuples(r.get()) == 1 ? numberAt(r, 0, 0) : -1;
}

std::vector<std::int32_t> PostgresIndex::takeStale(int seconds) {
  std::vector<std::int32_t> ids;
  Lease c(*this);
  if (!c) return ids;
  const Result r = c->run("stale", {std::to_string(seconds)});
  if (!succeeded(r)) return ids;
  for (int row = 0; row < PQntuples(r.get()); ++row) ids.push_back(static_cast<std::int32_t>(numberAt(r, row, 0)));
  return ids;
}

}  // namespace levelserver
