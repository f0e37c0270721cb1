#pragma once
// The index of the shared store in PostgreSQL (libpq): a few connections shared by the
// server's workers, each with its statements prepared once, and the schema brought up to
// date at the start (Migrations.h). Ids come from the database's sequence, never from a
// counter of this process, so any number of processes on one database give different ids.
//
// Every call has a deadline: connecting, waiting for a free connection and waiting for an
// answer each give up after the index's time-out (the database cancels a statement running
// longer on its own, and keepalives find a connection whose far end is gone), so a hung
// database costs a request seconds, not a balancer's patience.
//
// An upload's commit cannot land late or twice. Its note carries a token of the upload and
// a deadline in the database's own clock; the commit replaces the note by the row only
// while that deadline holds, and a commit whose answer was lost is settled from another
// connection: fencing the note (its deadline set to the past) proves it never landed, a
// row with the token proves it did.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/UploadForm.h"

struct pg_result;

namespace levelserver {

class PostgresIndex {
 public:
  using Clock = std::chrono::steady_clock;

  // `conninfo` as libpq reads it ("host=... port=... dbname=... user=..."); at most
  // `connections` open at once; every call bounded by `timeoutSeconds`.
  PostgresIndex(std::string conninfo, int connections, int timeoutSeconds);
  ~PostgresIndex();
  PostgresIndex(const PostgresIndex&) = delete;
  PostgresIndex& operator=(const PostgresIndex&) = delete;

  // Connects and runs the migrations the database lacks. Ready; Refused when the database
  // answered no (a wrong password, a database or role it does not have, a migration it
  // refused); Newer when its schema has a migration this program does not know (a process
  // of a newer version ran it): this one's statements were never meant for that schema, so
  // it runs none of them; Unanswered when it could not be reached or went silent (it may
  // answer later); a reason in `error` for all but Ready.
  enum class Opened { Ready, Refused, Newer, Unanswered };
  [[nodiscard]] Opened open(std::string& error);
  // Ends a call of open() under way at once, and every later one (Unanswered): the server
  // stops during its start. Any thread.
  void interruptOpening();

  // Takes an id (one given back, else the sequence's next) and notes it as pending under a
  // fresh token, good for `budgetSeconds` from now: no commit lands after `deadline` (this
  // process's clock). The upload's files go under keys named by the token. An id given back
  // is taken only if a level code names it.
  struct Reserved {
    std::int32_t id = 0;
    bool full = false;  // every id is taken
    std::string token;
    Clock::time_point deadline;
  };
  [[nodiscard]] std::optional<Reserved> reserve(int budgetSeconds);
  // Writes the level's row in place of its pending note, in one statement. Stored: the row
  // is there. NotStored: it is not and never will be (the note stays for the sweep). The
  // database refused a value (text that is not UTF-8). Unknown: the database could not be
  // asked before the deadline; the row may be there, so nothing of it may be deleted and
  // the upload is to be retracted (below) once the database answers again.
  enum class Committed { Stored, NotStored, ValueRefused, Unknown };
  [[nodiscard]] Committed commit(const Reserved& reserved, const UploadFields& fields);
  // Undoes an upload whose client was told it failed: its row, should it have landed,
  // becomes a note that is already stale, so the sweep deletes its files. False while the
  // database cannot be reached.
  [[nodiscard]] bool retract(std::int32_t id, const std::string& token);

  // What made the last call of this thread fail, in the database's or libpq's words.
  static std::string lastFailure();
  // Told (with lastFailure()) of every call that got no answer: no connection within the
  // time-out, none opened, or one that went silent or broke. Set before the first call.
  void whenUnanswered(std::function<void(const std::string& cause)> listener) { unanswered_ = std::move(listener); }

  enum class Lookup { Found, Missing, Failed };
  // Found: the level has its row, and `keyToken` is the token its files are kept under (see
  // the note below claimStale), read in the same statement.
  [[nodiscard]] Lookup find(std::int32_t id, std::string& keyToken);
  // Whether the index can be read now.
  [[nodiscard]] bool answers();

  // The sweep of abandoned uploads, with any number of processes sweeping at once.
  //
  // Every upload's files are kept under keys named by its token ("levels/<id>/<token>.zip"),
  // so a sweep deletes the files of the one upload whose note it swept, whenever its
  // deletes land: never those of an upload that took the id after it was given back. Notes
  // and rows of earlier versions keep their files under the id alone ("levels/<id>.zip"),
  // and an empty `keyToken` says so.
  //
  // A stale note is swept by one process at a time, under a claim, which spares the others
  // the same deletes: it excludes them while it is younger than `takeoverSeconds` (by the
  // database's clock), and a claim left by a process that died or stalls is taken over once
  // it is older. The claim's holder renews it right before it deletes the note's files; the
  // note goes, and its id is given back, only while the claim is still the holder's and the
  // note still that upload's.
  struct StaleNote {
    std::int32_t id = 0;
    std::optional<std::string> token;  // the upload's (none in notes of the earliest versions)
    std::string keyToken;              // the token its files are kept under, or "" (above)
  };
  // Fences and claims up to `most` stale notes (older than `seconds`, and past the deadline
  // of their upload: a live upload's note is never fenced) whose ids follow `after` and which
  // no other process holds a current claim on, in the order of their ids (nothing when the
  // database did not answer); they stay until dropNote().
  [[nodiscard]] std::optional<std::vector<StaleNote>> claimStale(int seconds, std::int32_t after, int most,
                                                                 int takeoverSeconds);
  // Held: done under this process's claim. Lost: another process took the claim over (or
  // the note is gone), so nothing of the note is this process's to touch. Failed: the
  // database did not answer (lastFailure()).
  enum class Claim { Held, Lost, Failed };
  // Makes the claim count from now, right before the note's files are deleted.
  [[nodiscard]] Claim renewClaim(const StaleNote& note);
  // Removes a claimed note once its files are gone, and gives its id back to be taken again:
  // Freed; AlreadyFree when the note went but its id was among the free ids already (only a
  // note made by hand comes to that), so it was not given back twice; Lost and Failed as
  // above.
  enum class Dropped { Freed, AlreadyFree, Lost, Failed };
  [[nodiscard]] Dropped dropNote(const StaleNote& note);

 private:
  struct Connection;
  class Lease;
  // `refused` (when given) tells a database that answered no from one that did not answer;
  // the connection's waits end at once once `interrupt` (an eventfd) is readable.
  std::unique_ptr<Connection> connect(Clock::time_point deadline, std::string& error, bool prepared = true,
                                      bool* refused = nullptr, int interrupt = -1);
  Clock::time_point callDeadline() const;
  // A statement that may run twice, with one more try on a fresh connection should a pooled
  // one turn out dead; its result (the caller frees it), or null.
  pg_result* runIdempotent(const char* name, const std::vector<std::optional<std::string>>& params);
  void unanswered() const;

  std::string conninfo_;
  std::string sweeper_;  // this process's name in the claims of its sweeps, random
  int maxConnections_;
  int timeoutSeconds_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;
  std::function<void(const std::string&)> unanswered_;
  int openingInterrupt_ = -1;  // an eventfd: readable once the opening is to end
};

}  // namespace levelserver
