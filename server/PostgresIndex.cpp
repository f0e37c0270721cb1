#include "server/PostgresIndex.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <random>
#include <thread>

#include "game/state/LevelCode.h"
#include "server/Migrations.h"

namespace levelserver {

namespace {

// The statements every connection prepares, by name.
struct Prepared {
  const char* name;
  const char* sql;
};
const Prepared kStatements[] = {
    // An id given back first (the one freed longest ago; another process's reserve skips
    // the one this takes), else the sequence's next. Only ids of the level codes ($3 to $4)
    // are taken back: one given back from a note made by hand beyond them stays where it is.
    // Its files go under keys named by the token.
    {"reserve",
     "WITH recycled AS (DELETE FROM free_level_ids WHERE id = (SELECT id FROM free_level_ids"
     " WHERE id BETWEEN $3 AND $4 ORDER BY freed, id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id)"
     " INSERT INTO pending_uploads (id, token, deadline, token_keys) SELECT coalesce((SELECT id FROM recycled),"
     " nextval('level_ids')), $1, now() + make_interval(secs => $2), true RETURNING id"},
    // The note goes and the row comes in one statement: both or neither, and only while the
    // note's deadline holds in the database's clock at the moment it runs.
    {"commit",
     "WITH note AS (DELETE FROM pending_uploads WHERE id = $1 AND token = $13 AND clock_timestamp() < deadline"
     " RETURNING id, token_keys)"
     " INSERT INTO levels (id, name, theme, difficulty, weather, edit_time, best_time, save_slot, gc_alias, gc_id,"
     " game_ver, archive_bytes, upload_token, token_keys)"
     " SELECT note.id, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, note.token_keys FROM note"},
    // A commit still on its way waits for the note's lock and then finds the deadline passed.
    {"fence", "UPDATE pending_uploads SET deadline = '-infinity' WHERE id = $1 AND token = $2"},
    {"landed", "SELECT 1 FROM levels WHERE id = $1 AND upload_token = $2"},
    {"retract",
     "WITH gone AS (DELETE FROM levels WHERE id = $1 AND upload_token = $2 RETURNING id, token_keys)"
     " INSERT INTO pending_uploads (id, token, started, deadline, token_keys)"
     " SELECT id, $2, '-infinity', '-infinity', token_keys FROM gone"},
    // The row, and where its files are: a download asks nothing more of the index.
    {"find", "SELECT upload_token, token_keys FROM levels WHERE id = $1"},
    // One row read, not a count: the probe runs every second.
    {"probe", "SELECT 1 FROM levels LIMIT 1"},
    // A batch of the stale notes after an id, in the order of their ids, fenced and claimed
    // for this process's sweep: none whose upload may still commit (its deadline to come; a
    // note of the earliest versions has neither token nor deadline and goes by its age), none
    // that another process claimed less than $5 seconds ago (its claim is current), nor one
    // another sweep is claiming right now (locked). The batch is chosen once, apart from the
    // update (MATERIALIZED): a join the planner might pick instead would choose it again for
    // each note, each time past the notes claimed so far, and claim the whole backlog in one
    // statement, leaving the other processes nothing to share.
    {"claim_stale",
     "WITH batch AS MATERIALIZED (SELECT id FROM pending_uploads WHERE started < now() - make_interval(secs => $1)"
     " AND (deadline < clock_timestamp() OR token IS NULL) AND id > $2"
     " AND (sweeper IS NULL OR sweeper = $4 OR claimed < clock_timestamp() - make_interval(secs => $5))"
     " ORDER BY id LIMIT $3 FOR UPDATE SKIP LOCKED)"
     " UPDATE pending_uploads AS note SET deadline = '-infinity', sweeper = $4, claimed = clock_timestamp()"
     " FROM batch WHERE note.id = batch.id"
     " RETURNING note.id, note.token, CASE WHEN note.token_keys THEN note.token END"},
    // Right before its files are deleted: the claim is still this process's, on the same
    // upload's note, and counts from now.
    {"renew_claim",
     "UPDATE pending_uploads SET claimed = clock_timestamp() WHERE id = $1 AND sweeper = $2"
     " AND deadline = '-infinity' AND token IS NOT DISTINCT FROM $3"},
    // A claimed note whose files are gone: no process can commit its id any more, which is
    // given back in the same statement, and only by the claim's holder. Whether the note went
    // and whether its id was given back (it may have been among the free ids already).
    {"drop_note",
     "WITH gone AS (DELETE FROM pending_uploads WHERE id = $1 AND sweeper = $2 AND deadline = '-infinity'"
     " AND token IS NOT DISTINCT FROM $3 RETURNING id),"
     " freed AS (INSERT INTO free_level_ids (id) SELECT id FROM gone ON CONFLICT DO NOTHING RETURNING id)"
     " SELECT (SELECT count(*) FROM gone), (SELECT count(*) FROM freed)"},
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

// What failed last on this thread, in libpq's words: every call runs on its caller's thread,
// so the store asks right after a call failed, for the log.
thread_local std::string tIndexFailure;

void noteFailure(std::string why) {
  for (char& c : why) {
    if (c == '\n' || c == '\t') c = ' ';
  }
  while (!why.empty() && why.back() == ' ') why.pop_back();
  tIndexFailure = std::move(why);
}

bool oneRowChanged(const Result& r) { return succeeded(r) && std::strcmp(PQcmdTuples(r.get()), "1") == 0; }

// 128 random bits as hex: no two uploads anywhere share one.
std::string freshToken() {
  thread_local std::mt19937_64 random([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 2; ++word) {
    std::uint64_t bits = random();
    for (int i = 0; i < 16; ++i, bits >>= 4) token += kHex[bits & 15];
  }
  return token;
}

int millisecondsUntil(PostgresIndex::Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - PostgresIndex::Clock::now()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, 1 << 30));
}

// Whether `interrupt` (an eventfd, or -1 for none) says to give up.
bool interrupted(int interrupt) {
  if (interrupt < 0) return false;
  pollfd p{interrupt, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

// Waits for the socket until the deadline, or until `interrupt` is readable; false when the
// deadline passed or the wait was interrupted.
bool waitFor(PGconn* c, short events, PostgresIndex::Clock::time_point deadline, int interrupt = -1) {
  pollfd p[2] = {{PQsocket(c), events, 0}, {interrupt, POLLIN, 0}};
  for (;;) {
    const int left = millisecondsUntil(deadline);
    if (left == 0) return false;
    const int n = ::poll(p, interrupt >= 0 ? 2 : 1, left);
    if (n > 0) return p[1].revents == 0;
    if (n < 0 && errno != EINTR) return false;
  }
}

constexpr const char* kStopping = "the server is stopping";

}  // namespace

struct PostgresIndex::Connection {
  PGconn* conn = nullptr;
  // Something went wrong that leaves its state unknown (an answer never came): it is closed
  // instead of going back to the pool.
  bool spoilt = false;
  // While the start opens it: an eventfd that ends every wait at once when the server stops.
  int interrupt = -1;
  ~Connection() {
    if (conn) PQfinish(conn);
  }

  // Sends what was queued and waits for the whole answer; the last result, or nothing when
  // the connection broke or the deadline passed (the connection is then spoilt).
  Result await(Clock::time_point deadline) {
    for (;;) {
      const int flushed = PQflush(conn);
      if (flushed == 0) break;
      if (flushed < 0 || !waitFor(conn, POLLOUT, deadline, interrupt)) return spoil(deadline);
    }
    Result last;
    for (;;) {
      while (PQisBusy(conn)) {
        if (!waitFor(conn, POLLIN, deadline, interrupt) || !PQconsumeInput(conn)) return spoil(deadline);
      }
      Result next(PQgetResult(conn));
      if (!next) break;
      last = std::move(next);
    }
    if (last && !succeeded(last)) noteFailure(PQresultErrorMessage(last.get()));
    if (PQstatus(conn) != CONNECTION_OK) {
      spoilt = true;
      noteFailure(PQerrorMessage(conn));
    }
    return last;
  }

  Result spoil(Clock::time_point deadline) {
    spoilt = true;
    if (interrupted(interrupt)) {
      noteFailure(kStopping);
    } else {
      noteFailure(Clock::now() >= deadline ? std::string("no answer within the time-out") : PQerrorMessage(conn));
    }
    return nullptr;
  }

  // Every statement in one round trip: a connection is ready at once on a busy database too.
  bool prepare(Clock::time_point deadline) {
    std::string script;
    for (const Prepared& p : kStatements) script += std::string("PREPARE ") + p.name + " AS " + p.sql + ";\n";
    return PQsendQuery(conn, script.c_str()) && succeeded(await(deadline));
  }

  // Runs a prepared statement with text parameters (nullopt is NULL) until the deadline.
  Result run(const char* name, const std::vector<std::optional<std::string>>& params, Clock::time_point deadline) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    if (!PQsendQueryPrepared(conn, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0)) {
      return spoil(deadline);
    }
    return await(deadline);
  }
};

// A connection borrowed from the pool for one call; a fresh one is opened while fewer than
// the bound are, else the caller waits for one to come back, until the call's deadline. A
// spoilt connection is closed on return.
class PostgresIndex::Lease {
 public:
  Lease(PostgresIndex& index, Clock::time_point deadline) : index_(index) {
    std::unique_lock<std::mutex> lock(index.mutex_);
    if (!index.returned_.wait_until(lock, deadline,
                                    [&] { return !index.idle_.empty() || index.open_ < index.maxConnections_; })) {
      noteFailure("no connection of this process free within the time-out");
      return;
    }
    if (!index.idle_.empty()) {
      connection_ = std::move(index.idle_.back());
      index.idle_.pop_back();
      return;
    }
    ++index.open_;
    lock.unlock();
    std::string error;
    connection_ = index.connect(deadline, error);
    if (!connection_) {
      noteFailure(error);
      lock.lock();
      --index.open_;
      index.returned_.notify_one();
    }
  }
  ~Lease() {
    if (!connection_) return;
    std::lock_guard<std::mutex> lock(index_.mutex_);
    if (connection_->spoilt) {
      connection_.reset();
      --index_.open_;
    } else {
      index_.idle_.push_back(std::move(connection_));
    }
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

PostgresIndex::PostgresIndex(std::string conninfo, int connections, int timeoutSeconds)
    : conninfo_(std::move(conninfo)),
      sweeper_(freshToken()),
      maxConnections_(connections < 1 ? 1 : connections),
      timeoutSeconds_(timeoutSeconds < 1 ? 1 : timeoutSeconds),
      openingInterrupt_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PostgresIndex::~PostgresIndex() {
  if (openingInterrupt_ >= 0) ::close(openingInterrupt_);
}

void PostgresIndex::interruptOpening() {
  // Never read: once written it stays readable, so every wait of an opening ends at once.
  if (openingInterrupt_ >= 0) static_cast<void>(::eventfd_write(openingInterrupt_, 1));
}

std::string PostgresIndex::lastFailure() {
  if (tIndexFailure.empty()) return "PostgreSQL failed";
  return tIndexFailure.find("PostgreSQL") == std::string::npos ? "PostgreSQL: " + tIndexFailure : tIndexFailure;
}

pg_result* PostgresIndex::runIdempotent(const char* name, const std::vector<std::optional<std::string>>& params) {
  // A pooled connection whose server went away since (a restart) fails at its next use:
  // such a statement is tried once more on a fresh one while the deadline lasts.
  const Clock::time_point deadline = callDeadline();
  for (int attempt = 0; attempt < 2; ++attempt) {
    Lease c(*this, deadline);
    if (!c) break;
    Result r = c->run(name, params, deadline);
    if (!c->spoilt) return r.release();
    if (Clock::now() >= deadline) {
      if (!r) unanswered();
      return r.release();
    }
  }
  unanswered();
  return nullptr;
}

void PostgresIndex::unanswered() const {
  if (unanswered_) unanswered_(lastFailure());
}

PostgresIndex::Clock::time_point PostgresIndex::callDeadline() const {
  return Clock::now() + std::chrono::seconds(timeoutSeconds_);
}

std::unique_ptr<PostgresIndex::Connection> PostgresIndex::connect(Clock::time_point deadline, std::string& error,
                                                                  bool prepared, bool* refused, int interrupt) {
  // Ours first, the operator's connection string after: what it names wins. Keepalives
  // find a far end that is gone while the connection idles; the user time-out drops one
  // whose data goes unacknowledged.
  const std::string seconds = std::to_string(timeoutSeconds_);
  const std::string userTimeout = std::to_string(timeoutSeconds_ * 1000);
  const char* keys[] = {"connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval",
                        "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
  const char* values[] = {seconds.c_str(),   "1",    seconds.c_str(), "1", "3", userTimeout.c_str(),
                          conninfo_.c_str(), nullptr};
  auto c = std::make_unique<Connection>();
  c->interrupt = interrupt;
  c->conn = PQconnectStartParams(keys, values, 1);
  auto fail = [&](const std::string& why) -> std::unique_ptr<Connection> {
    error = why + (c->conn ? std::string(": ") + PQerrorMessage(c->conn) : std::string());
    return nullptr;
  };
  if (!c->conn || PQstatus(c->conn) == CONNECTION_BAD) return fail("cannot reach PostgreSQL");
  for (PostgresPollingStatusType state = PGRES_POLLING_WRITING; state != PGRES_POLLING_OK;) {
    if (state == PGRES_POLLING_FAILED) {
      // The database's own refusal (a wrong password, a database or role it does not have)
      // comes with its severity; a connection refused, cut or unreachable does not.
      if (refused != nullptr) *refused = std::strstr(PQerrorMessage(c->conn), "FATAL:") != nullptr;
      return fail("cannot reach PostgreSQL");
    }
    if (!waitFor(c->conn, state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline, interrupt)) {
      error = interrupted(interrupt) ? std::string(kStopping)
                                     : "cannot reach PostgreSQL: no answer within " + seconds + " seconds";
      return nullptr;
    }
    state = PQconnectPoll(c->conn);
  }
  PQsetnonblocking(c->conn, 1);
  // "already exists, skipping" and the like are no news to the server's log.
  PQsetNoticeProcessor(
      c->conn, [](void*, const char*) {}, nullptr);
  // The database gives up on a statement at the same time-out, so a slow one ends as a
  // refusal this process sees, not as an answer it stopped waiting for.
  const std::string limits = "SET statement_timeout = " + userTimeout +
                             "; SET idle_in_transaction_session_timeout = " + userTimeout +
                             "; SET lock_timeout = " + userTimeout;
  if (!PQsendQuery(c->conn, limits.c_str()) || !succeeded(c->await(deadline))) {
    if (interrupted(interrupt)) {
      error = kStopping;
      return nullptr;
    }
    return fail("cannot set the time-outs of PostgreSQL");
  }
  // The first connection prepares once the schema is up to date.
  if (prepared && !c->prepare(deadline)) return fail("cannot prepare the index statements");
  return c;
}

PostgresIndex::Opened PostgresIndex::open(std::string& error) {
  // Reaching the database takes no longer than any call: a start on a database that does
  // not answer serves (503) instead of waiting for it.
  bool refused = false;
  std::unique_ptr<Connection> c = connect(callDeadline(), error, false, &refused, openingInterrupt_);
  if (!c) return refused ? Opened::Refused : Opened::Unanswered;
  // The schema may take longer: another process may be running the migrations right now.
  const int schemaSeconds = std::max(60, timeoutSeconds_);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(schemaSeconds);
  Opened verdict = Opened::Ready;
  std::string problem;
  // Sends one script or statement (its parameters, when it has any) unless a step failed
  // before; its answer, or nothing when the database refused it or did not answer (the
  // verdict and the problem then say which and why).
  const auto step = [&](const std::string& sql, const std::vector<std::string>& params = {}) -> Result {
    if (verdict != Opened::Ready) return nullptr;
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    const bool sent = params.empty() ? PQsendQuery(c->conn, sql.c_str()) != 0
                                     : PQsendQueryParams(c->conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                                         values.data(), nullptr, nullptr, 0) != 0;
    if (!sent) noteFailure(PQerrorMessage(c->conn));
    Result r = sent ? c->await(deadline) : nullptr;
    if (succeeded(r)) return r;
    // A statement the database gave up on for want of time, or one that found it going down
    // or out of connections, is no answer either: it may answer later.
    const std::string state = sqlState(r);
    const bool answered =
        r && state.rfind("57", 0) != 0 && state.rfind("53", 0) != 0 && state.rfind("08", 0) != 0 && state != "55P03";
    verdict = answered ? Opened::Refused : Opened::Unanswered;
    problem = !r && !interrupted(openingInterrupt_) && Clock::now() >= deadline
                  ? "no answer within " + std::to_string(schemaSeconds) + " seconds"
                  : tIndexFailure;
    return nullptr;
  };
  step("SET statement_timeout = " + std::to_string(schemaSeconds * 1000));
  // Processes started together take turns: the lock holds until the transaction ends.
  step(
      "BEGIN; SELECT pg_advisory_xact_lock(7338733);"
      " CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY,"
      " name text NOT NULL, applied timestamptz NOT NULL DEFAULT now())");
  const Result done = step("SELECT version FROM schema_migrations");
  // A schema a newer version brought up to date is never used by this one, whose statements
  // assume what that schema may have changed: the start stops, naming both versions, before
  // a statement of this version has run on it.
  int known = 0;
  for (const Migration& m : migrations()) known = std::max(known, m.version);
  std::int64_t newest = 0;
  for (int row = 0; done && row < PQntuples(done.get()); ++row) newest = std::max(newest, numberAt(done, row, 0));
  if (newest > known) {
    verdict = Opened::Newer;
    problem = "the index schema is at version " + std::to_string(newest) +
              ", newer than this program knows (up to version " + std::to_string(known) +
              "): start the version that made it (see \"Upgrades and rollbacks\" in README.md)";
  }
  for (const Migration& m : migrations()) {
    if (!done || verdict != Opened::Ready) break;
    bool applied = false;
    for (int row = 0; row < PQntuples(done.get()); ++row) applied = applied || numberAt(done, row, 0) == m.version;
    if (applied) continue;
    if (!step(m.sql)) {
      problem = m.name + ": " + problem;
      break;
    }
    step("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)", {std::to_string(m.version), m.name});
  }
  if (verdict == Opened::Ready) {
    step("COMMIT");
    step("SET statement_timeout = " + std::to_string(timeoutSeconds_ * 1000));
  } else if (c->spoilt) {
    // Its transaction ends with it.
  } else {
    static_cast<void>(PQsendQuery(c->conn, "ROLLBACK") && c->await(Clock::now() + std::chrono::seconds(1)));
  }
  if (verdict != Opened::Ready) {
    error = verdict == Opened::Newer ? problem : "cannot bring the index schema up to date: " + problem;
    return verdict;
  }
  if (!c->prepare(deadline)) {
    error = "cannot prepare the index statements: " + tIndexFailure;
    return c->spoilt ? Opened::Unanswered : Opened::Refused;
  }
  c->interrupt = -1;
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(c));
  ++open_;
  return Opened::Ready;
}

std::optional<PostgresIndex::Reserved> PostgresIndex::reserve(int budgetSeconds) {
  Reserved reserved;
  reserved.token = freshToken();
  const Result r(
      runIdempotent("reserve", {reserved.token, std::to_string(budgetSeconds), std::to_string(kFirstSharedLevelId),
                                std::to_string(kLevelCodeIdCount - 1)}));
  if (sqlState(r) == kSequenceExhausted) return Reserved{0, true, {}, {}};
  if (!succeeded(r) || PQntuples(r.get()) != 1) return std::nullopt;
  // The database's deadline counts from its transaction's start, before this answer came:
  // counted from now, ours ends after it.
  reserved.id = static_cast<std::int32_t>(numberAt(r, 0, 0));
  reserved.deadline = Clock::now() + std::chrono::seconds(budgetSeconds);
  return reserved;
}

PostgresIndex::Committed PostgresIndex::commit(const Reserved& reserved, const UploadFields& f) {
  // Past its deadline the note can no longer be committed: no need to ask.
  if (Clock::now() >= reserved.deadline) {
    noteFailure("the upload's deadline passed before its commit");
    return Committed::NotStored;
  }
  {
    const Clock::time_point deadline = std::min(callDeadline(), reserved.deadline);
    Lease c(*this, deadline);
    // No connection: the statement was never sent.
    if (!c) {
      unanswered();
      return Committed::NotStored;
    }
    auto number = [](std::int64_t n) { return std::optional<std::string>(std::to_string(n)); };
    const Result r = c->run(
        "commit",
        {number(reserved.id), f.name, number(f.theme), number(f.difficulty), number(f.weather), number(f.edit_time),
         number(f.best_time), number(f.save_slot), f.has_gc ? std::optional<std::string>(f.gc_alias) : std::nullopt,
         f.has_gc ? std::optional<std::string>(f.gc_id) : std::nullopt, f.game_ver,
         number(static_cast<std::int64_t>(f.archive.size())), reserved.token},
        deadline);
    // Class 22 is a value the database cannot take, as "22021", a byte sequence that is no
    // character of the database's encoding.
    if (sqlState(r).rfind("22", 0) == 0) return Committed::ValueRefused;
    if (oneRowChanged(r)) return Committed::Stored;
    if (succeeded(r)) noteFailure("the upload's note was past its deadline at its commit");
    // The statement ran and inserted nothing, or the database refused it: its transaction
    // is over either way.
    if (r && !c->spoilt) return Committed::NotStored;
  }
  // The answer was lost: settle it from another connection while the deadline lasts.
  while (Clock::now() < reserved.deadline) {
    const Clock::time_point deadline = std::min(callDeadline(), reserved.deadline);
    Lease c(*this, deadline);
    if (c) {
      if (oneRowChanged(c->run("fence", {std::to_string(reserved.id), reserved.token}, deadline))) {
        return Committed::NotStored;
      }
      const Result landed = c->run("landed", {std::to_string(reserved.id), reserved.token}, deadline);
      if (succeeded(landed)) return PQntuples(landed.get()) == 1 ? Committed::Stored : Committed::NotStored;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(250, millisecondsUntil(reserved.deadline))));
  }
  noteFailure("the commit's answer was lost and the database did not answer before the upload's deadline");
  unanswered();
  return Committed::Unknown;
}

bool PostgresIndex::retract(std::int32_t id, const std::string& token) {
  const std::string number = std::to_string(id);
  return succeeded(Result(runIdempotent("fence", {number, token}))) &&
         succeeded(Result(runIdempotent("retract", {number, token})));
}

PostgresIndex::Lookup PostgresIndex::find(std::int32_t id, std::string& keyToken) {
  const Result r(runIdempotent("find", {std::to_string(id)}));
  if (!succeeded(r)) return Lookup::Failed;
  if (PQntuples(r.get()) != 1) return Lookup::Missing;
  const bool tokenKeys = std::strcmp(PQgetvalue(r.get(), 0, 1), "t") == 0;
  keyToken = tokenKeys ? PQgetvalue(r.get(), 0, 0) : "";
  // The schema holds that a row under keys of its own has its token (006_key_shape.sql): one
  // without is never served the files at its bare id, which are not its own.
  if (tokenKeys && keyToken.empty()) {
    noteFailure("level " + std::to_string(id) + " says its files are under its token but has none");
    return Lookup::Failed;
  }
  return Lookup::Found;
}

bool PostgresIndex::answers() { return succeeded(Result(runIdempotent("probe", {}))); }

std::optional<std::vector<PostgresIndex::StaleNote>> PostgresIndex::claimStale(int seconds, std::int32_t after,
                                                                               int most, int takeoverSeconds) {
  const Result r(runIdempotent("claim_stale", {std::to_string(seconds), std::to_string(after), std::to_string(most),
                                               sweeper_, std::to_string(takeoverSeconds)}));
  if (!succeeded(r)) return std::nullopt;
  std::vector<StaleNote> notes;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    StaleNote note;
    note.id = static_cast<std::int32_t>(numberAt(r, row, 0));
    if (!PQgetisnull(r.get(), row, 1)) note.token = PQgetvalue(r.get(), row, 1);
    note.keyToken = PQgetvalue(r.get(), row, 2);
    notes.push_back(std::move(note));
  }
  std::sort(notes.begin(), notes.end(), [](const StaleNote& a, const StaleNote& b) { return a.id < b.id; });
  return notes;
}

PostgresIndex::Claim PostgresIndex::renewClaim(const StaleNote& note) {
  const Result r(runIdempotent("renew_claim", {std::to_string(note.id), sweeper_, note.token}));
  if (!succeeded(r)) return Claim::Failed;
  return oneRowChanged(r) ? Claim::Held : Claim::Lost;
}

PostgresIndex::Dropped PostgresIndex::dropNote(const StaleNote& note) {
  const Result r(runIdempotent("drop_note", {std::to_string(note.id), sweeper_, note.token}));
  if (!succeeded(r) || PQntuples(r.get()) != 1) return Dropped::Failed;
  if (numberAt(r, 0, 0) == 0) return Dropped::Lost;
  return numberAt(r, 0, 1) == 1 ? Dropped::Freed : Dropped::AlreadyFree;
}

}  // namespace levelserver
