// The sweep of abandoned uploads with several server processes on one shared store: each
// process claiming its share of a backlog, a batch at a time, never the files of an upload
// that took an id another sweep gave back (however late a stalled sweeper's delete lands), a
// claim of a live process respected and a dead one's taken over at its age, and the sweep's
// failures told in the log, each once a sweep with its count; and a grace time below an
// upload's budget refused at the start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/state/LevelCode.h"
#include "tests/TempFolder.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/server/kit/SharedStore.h"
#include "tests/server/kit/UploadStorm.h"

namespace {

using servertest::Answer;
using servertest::GameForm;
using servertest::LevelServerProcess;
using servertest::sharedStore;

class SweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sharedStore().running()) << sharedStore().problem();
    ASSERT_FALSE(place_.settingsFile.empty());
    // The first start makes the schema and the bucket.
    ASSERT_TRUE(startServer("first")->running());
  }
  std::unique_ptr<LevelServerProcess> startServer(const std::string& name, std::vector<std::string> extra = {}) {
    extra.insert(extra.begin(), {"--config", place_.settingsFile});
    return std::make_unique<LevelServerProcess>(RV_LEVELSERVER_BINARY, folder_.file(name), extra);
  }
  std::string query(const std::string& sql) { return sharedStore().postgres().queryValue(place_.database, sql); }
  std::set<std::int32_t> ids(const std::string& sql) {
    std::set<std::int32_t> out;
    std::istringstream list(query(sql));
    for (std::int32_t id; list >> id;) out.insert(id);
    return out;
  }
  // Notes an outage left, `count` of them with ids from the sequence (as uploads took them),
  // the files of every `withFilesEvery`-th written; their ids. Stale (an hour old) unless
  // `fresh`: then they are only just begun.
  std::set<std::int32_t> abandon(int count, int withFilesEvery, bool fresh = false) {
    withFiles_.clear();
    const std::set<std::int32_t> made =
        ids("WITH made AS (INSERT INTO pending_uploads (id, started) SELECT nextval('level_ids'), now() - interval '" +
            std::string(fresh ? "0" : "1 hour") + "' FROM generate_series(1, " + std::to_string(count) +
            ") RETURNING id) SELECT string_agg(id::text, ' ') FROM made");
    int k = 0;
    for (std::int32_t id : made) {
      if (k++ % withFilesEvery != 0) continue;
      withFiles_.insert(id);
      for (const char* extension : {".zip", ".jpg"}) {
        EXPECT_TRUE(sharedStore().putObject(place_.bucket, "levels/" + std::to_string(id) + extension, "abandoned"));
      }
    }
    return made;
  }
  int staleNotes() {
    return std::atoi(
        query("SELECT count(*) FROM pending_uploads WHERE started < now() - interval '10 minutes'").c_str());
  }

  std::set<std::int32_t> withFiles_;  // the abandoned uploads whose files were written

  TempFolder folder_{"levelserver-sweep"};
  servertest::SharedStore::Place place_ = sharedStore().freshPlace(folder_.path());
};

class ManySweepers : public SweepTest, public ::testing::WithParamInterface<int> {};

// A thousand notes left by an outage on a fresh database, swept by every process at once
// while players upload. Every code is taken but the ids the sweeps give back (the sequence has
// given its last), so each id given back is taken at once by an upload waiting for one: a
// slower sweeper that deleted the files of a note a faster one had dropped would delete a
// stored level's files, and its code, answered, would answer 503 for good.
//
// The statistics of the notes' table read no rows (as on a fresh database before its first
// analysis), and the planner is left the plans it takes then (a nested loop that runs a
// subquery again for each row it joins): a batch is a hundred notes whatever the plan, and
// every process claims its share of the backlog.
TEST_P(ManySweepers, NoLevelWhoseCodeWasAnsweredLosesAFileAndEachProcessClaimsItsShare) {
  constexpr int kNotes = 1000;
  constexpr std::size_t kUploads = 200;
  constexpr int kBatch = 100;
  query("ANALYZE pending_uploads");
  query("ALTER DATABASE " + place_.database + " SET enable_hashjoin = off; ALTER DATABASE " + place_.database +
        " SET enable_mergejoin = off;"
        " ALTER DATABASE " +
        place_.database + " SET enable_hashagg = off; ALTER DATABASE " + place_.database +
        " SET enable_material = off; ALTER DATABASE " + place_.database + " SET enable_sort = off");
  // Those plans cost what a plan with a node turned off costs, far past JIT compilation's
  // threshold: every statement, and the counting trigger's every run, would be compiled first
  // (a third of a second of processor each), a quarter of the suite's processor time on a
  // small machine. The plans are what matters here, not how they are run.
  query("ALTER DATABASE " + place_.database + " SET jit = off");
  // Each statement's claims, by the process that made them (its sweeper's name). Which
  // process's sweep comes first, and how far it gets before the next one's, is the machine's
  // to decide: so each process's first claim waits, its batch held, until every process has
  // made one (twenty seconds at most, below the statements' time-out; once for each of its
  // database connections, which remember it for their session). A process that has
  // claimed holds a lock of the session that says so (advisory, its sweeper's name as the
  // key), which the others see whether or not its claim has committed. Every process thus
  // claims a batch of its own before any goes on: a backlog of ten batches or more leaves
  // each at least one whole, unless one statement claimed more than a batch or a process
  // never claimed at all.
  query(
      "CREATE TABLE claims_seen (sweeper text, notes bigint);"
      " CREATE FUNCTION count_claims() RETURNS trigger AS $$ DECLARE s text; BEGIN"
      " FOR s IN SELECT n.sweeper FROM new_notes n JOIN old_notes o USING (id)"
      " WHERE n.sweeper IS DISTINCT FROM o.sweeper AND n.sweeper IS NOT NULL GROUP BY n.sweeper LOOP"
      " INSERT INTO claims_seen SELECT s, count(*) FROM new_notes n JOIN old_notes o USING (id)"
      " WHERE n.sweeper = s AND o.sweeper IS DISTINCT FROM s;"
      " PERFORM pg_advisory_lock_shared(42, hashtext(s));"
      " CONTINUE WHEN current_setting('sweeptest.waited', true) = 'yes';"
      " PERFORM set_config('sweeptest.waited', 'yes', false);"
      " FOR wait IN 1..400 LOOP EXIT WHEN (SELECT count(DISTINCT objid) FROM pg_locks WHERE locktype = 'advisory'"
      " AND classid = 42 AND objsubid = 2 AND granted) >= " +
      std::to_string(GetParam()) +
      "; PERFORM pg_sleep(0.05); END LOOP; END LOOP; RETURN NULL; END $$ LANGUAGE plpgsql;"
      " CREATE TRIGGER count_claims AFTER UPDATE ON pending_uploads REFERENCING OLD TABLE AS old_notes"
      " NEW TABLE AS new_notes FOR EACH STATEMENT EXECUTE FUNCTION count_claims()");
  const std::set<std::int32_t> abandoned = abandon(kNotes, 50, true);
  ASSERT_EQ(abandoned.size(), static_cast<std::size_t>(kNotes));
  query("SELECT setval('level_ids', 1185920)");

  // Each sweeps at its start and every second after; the notes go stale once all listen.
  std::vector<std::unique_ptr<LevelServerProcess>> servers;
  std::vector<std::uint16_t> ports;
  for (int k = 0; k < GetParam(); ++k) {
    servers.push_back(startServer("s" + std::to_string(k), {"--orphan-grace", "600", "--sweep-interval", "1"}));
    ASSERT_TRUE(servers.back()->running());
    ports.push_back(servers.back()->port());
  }
  query("UPDATE pending_uploads SET started = now() - interval '1 hour'");
  // Players uploading until enough levels are stored (each refused 507 until an id is
  // given back), while the sweeps go on.
  std::map<std::string, std::string> answered;
  {
    servertest::EndlessUploads uploads(ports, 16);
    ASSERT_TRUE(uploads.waitUntil([&] { return uploads.answered() >= kUploads; })) << uploads.answered();
    answered = uploads.stop();
    EXPECT_EQ(uploads.codesGivenTwice(), 0);
  }
  ASSERT_TRUE(servertest::waitFor([&] { return staleNotes() == 0; })) << staleNotes() << " notes left";

  // Every level answered, whole, from every process.
  std::vector<std::pair<std::int32_t, std::string>> levels;
  for (const auto& [code, archive] : answered) levels.emplace_back(*decodeLevelCode(code), archive);
  std::mutex mutex;
  std::vector<std::string> lost;
  servertest::inParallel(8, static_cast<int>(levels.size()), [&](int i) {
    const auto& [id, archive] = levels[static_cast<std::size_t>(i)];
    const std::uint16_t port = ports[static_cast<std::size_t>(i) % ports.size()];
    const Answer zip = servertest::get(port, "/" + std::to_string(id) + ".zip");
    const Answer jpg = servertest::get(port, "/" + std::to_string(id) + ".jpg");
    if (zip.status != 200 || zip.body != archive || jpg.status != 200 || jpg.body != servertest::thumbnail()) {
      std::lock_guard<std::mutex> lock(mutex);
      lost.push_back(std::to_string(id) + ": " + std::to_string(zip.status) + "/" + std::to_string(jpg.status));
    }
  });
  std::cout << GetParam() << " sweepers, " << kNotes << " abandoned uploads: " << levels.size()
            << " levels answered meanwhile on ids given back, " << lost.size() << " lost a file\n";
  EXPECT_TRUE(lost.empty()) << lost.size() << " of " << levels.size() << ": " << ::testing::PrintToString(lost);
  // Each on an id a sweep gave back.
  for (const auto& [id, archive] : levels) EXPECT_EQ(abandoned.count(id), 1u) << id;

  // The abandoned files are gone, but for ids an upload took since (or still holds in a note
  // of its own, a failed one's).
  const std::set<std::int32_t> rows = ids("SELECT string_agg(id::text, ' ') FROM levels");
  const std::set<std::int32_t> notes = ids("SELECT string_agg(id::text, ' ') FROM pending_uploads");
  std::vector<std::string> left;
  for (std::int32_t id : withFiles_) {
    if (rows.count(id) || notes.count(id)) continue;
    for (const char* extension : {".zip", ".jpg"}) {
      const std::string name = "levels/" + std::to_string(id) + extension;
      if (sharedStore().hasObject(place_.bucket, name)) left.push_back(name);
    }
  }
  EXPECT_EQ(left, std::vector<std::string>{});

  // No statement claimed more than a batch, and each process a batch of the backlog at least.
  EXPECT_LE(std::atoi(query("SELECT max(notes) FROM claims_seen").c_str()), kBatch);
  std::map<std::string, int> claimedBy;
  std::istringstream counts(
      query("SELECT string_agg(sweeper || ' ' || total, ' ') FROM (SELECT sweeper, sum(notes) AS total FROM claims_seen"
            " GROUP BY sweeper) AS s"));
  for (std::string sweeper; counts >> sweeper;) counts >> claimedBy[sweeper];
  std::vector<int> shares;
  for (const auto& [sweeper, notes] : claimedBy) shares.push_back(notes);
  std::cout << "notes claimed by each process: " << ::testing::PrintToString(shares) << "\n";
  ASSERT_EQ(claimedBy.size(), static_cast<std::size_t>(GetParam())) << ::testing::PrintToString(shares);
  for (int notes : shares) EXPECT_GE(notes, kBatch) << ::testing::PrintToString(shares);
}

INSTANTIATE_TEST_SUITE_P(Processes, ManySweepers, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// Whose notes a sweep takes: its own and nobody's, and a claim older than the take-over age
// (its process died, or stalls), never a claim another process holds now. With the default
// time-outs the age is 67 s (db_timeout + s3_timeout, the two deletes' time-outs and a second
// each, and 30 s): claims a little younger and a little older, told apart by their age when
// the sweep came, as the database's clock measured it then.
TEST_F(SweepTest, AClaimExcludesOtherSweepersUntilItIsOlderThanTheTakeOverAge) {
  constexpr double kTakeover = 67;
  struct Case {
    const char* what;
    const char* sweeper;
    const char* claimed;
  };
  const Case cases[] = {
      {"claimed by nobody", nullptr, nullptr},
      {"claimed by a live process just now", "'live'", "clock_timestamp()"},
      {"claimed by a live process 65.5 s ago", "'live'", "clock_timestamp() - interval '65.5 seconds'"},
      {"claimed by a process that stalls, 68.5 s ago", "'stalls'", "clock_timestamp() - interval '68.5 seconds'"},
      {"claimed by a process that died a day ago", "'dead'", "clock_timestamp() - interval '1 day'"},
  };
  // Each claim a sweep takes, with the claim's time before and after (seconds of the epoch).
  query(
      "CREATE TABLE claims_seen (id integer, before double precision, at double precision);"
      " CREATE FUNCTION note_claims() RETURNS trigger AS $$ BEGIN IF NEW.sweeper IS DISTINCT FROM OLD.sweeper THEN"
      " INSERT INTO claims_seen VALUES (NEW.id, extract(epoch FROM OLD.claimed), extract(epoch FROM NEW.claimed));"
      " END IF; RETURN NULL; END $$ LANGUAGE plpgsql;"
      " CREATE TRIGGER note_claims AFTER UPDATE ON pending_uploads FOR EACH ROW EXECUTE FUNCTION note_claims()");
  std::map<std::int32_t, const Case*> caseOf;
  std::map<std::int32_t, double> claimedAt;
  for (const Case& c : cases) {
    for (int n = 0; n < 2; ++n) {
      std::istringstream made(
          query(std::string("INSERT INTO pending_uploads (id, started, deadline, sweeper, claimed)"
                            " SELECT nextval('level_ids'), now() - interval '1 hour', '-infinity', ") +
                (c.sweeper ? c.sweeper : "NULL") + ", " + (c.claimed ? c.claimed : "NULL") +
                " RETURNING id || ' ' || coalesce(extract(epoch FROM claimed), 0)"));
      std::int32_t id = 0;
      double at = 0;
      ASSERT_TRUE(made >> id >> at);
      caseOf[id] = &c;
      claimedAt[id] = at;
      for (const char* extension : {".zip", ".jpg"}) {
        ASSERT_TRUE(sharedStore().putObject(place_.bucket, "levels/" + std::to_string(id) + extension, "abandoned"));
      }
    }
  }
  std::set<std::int32_t> nobodys;
  for (const auto& [id, c] : caseOf) {
    if (c->sweeper == nullptr) nobodys.insert(id);
  }
  // One sweep, at the start, with the default time-outs.
  const auto server = startServer(
      "sweeper", {"--orphan-grace", "600", "--db-timeout", "5", "--s3-timeout", "10", "--sweep-interval", "3600"});
  ASSERT_TRUE(server->running());
  // Those nobody holds are swept whatever the take-over age: once they are dropped, the
  // sweep's claims are all made.
  const auto notes = [&] { return ids("SELECT string_agg(id::text, ' ') FROM pending_uploads"); };
  ASSERT_TRUE(servertest::waitFor([&] {
    const std::set<std::int32_t> left = notes();
    return std::none_of(nobodys.begin(), nobodys.end(), [&](std::int32_t id) { return left.count(id) > 0; });
  }));
  std::map<std::int32_t, double> taken;
  std::istringstream seen(query("SELECT string_agg(id || ' ' || at, ' ') FROM claims_seen"));
  for (std::int32_t id; seen >> id;) seen >> taken[id];
  ASSERT_FALSE(taken.empty());
  const double sweptAt = std::min_element(taken.begin(), taken.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                         })->second;
  std::set<std::int32_t> kept;
  for (const auto& [id, c] : caseOf) {
    // Within half a second of the age, the instants the database took it by may fall on
    // either side.
    const double age = sweptAt - claimedAt[id];
    const bool due = c->sweeper == nullptr || age > kTakeover;
    if (c->sweeper == nullptr || std::abs(age - kTakeover) > 0.5) {
      EXPECT_EQ(taken.count(id), due ? 1u : 0u) << c->what << ": " << age << " s old when the sweep came";
    }
    if (!taken.count(id)) kept.insert(id);
    std::cout << c->what << ": " << (c->sweeper ? std::to_string(age) + " s old when the sweep came, " : "")
              << (taken.count(id) ? "taken" : "left") << "\n";
  }
  // What it took it swept: the files gone, the note dropped and its id given back; what it
  // left is untouched.
  EXPECT_TRUE(servertest::waitFor([&] { return notes() == kept; })) << ::testing::PrintToString(notes());
  const std::set<std::int32_t> given = ids("SELECT string_agg(id::text, ' ') FROM free_level_ids");
  const std::set<std::string> objects = sharedStore().levelObjects(place_);
  for (const auto& [id, c] : caseOf) {
    const std::size_t left = kept.count(id);
    EXPECT_EQ(given.count(id) + left, 1u) << c->what;
    EXPECT_EQ(objects.count("levels/" + std::to_string(id) + ".zip"), left) << c->what;
    EXPECT_EQ(objects.count("levels/" + std::to_string(id) + ".jpg"), left) << c->what;
  }
  // A claim taken over is the sweeper's own now: the old holder can drop nothing.
  EXPECT_EQ(query("SELECT count(*) FROM pending_uploads WHERE sweeper = 'dead'"), "0");
}

// A sweeper held still (a host suspended, a machine swapping) after its last look at its
// claim and before its delete, for as long as it takes another process to take the claim
// over, sweep the note and give its id back, and an upload to take the id and be answered:
// its delete, landing then, names the abandoned upload's file, never the new level's.
TEST_F(SweepTest, AStalledSweepersLateDeleteNeverTouchesTheLevelThatTookTheId) {
  // An abandoned upload, its files under its own keys; every code is taken but the one its
  // sweep gives back.
  const std::string token = "0123456789abcdef0123456789abcdef";
  const std::string id =
      query("INSERT INTO pending_uploads (id, token, started, deadline, token_keys) SELECT nextval('level_ids'), '" +
            token + "', now(), now() - interval '1 hour', true RETURNING id");
  for (const char* extension : {".zip", ".jpg"}) {
    ASSERT_TRUE(sharedStore().putObject(place_.bucket, "levels/" + id + "/" + token + extension, "abandoned"));
  }
  query("SELECT setval('level_ids', 1185920)");

  // The first sweeper, once it listens and the note is old enough, stops itself right before
  // its first delete...
  LevelServerProcess stalled(RV_LEVELSERVER_BINARY, folder_.file("stalled"),
                             {"--config", place_.settingsFile, "--orphan-grace", "600", "--sweep-interval", "1"}, true,
                             {"RV_LEVELSERVER_STALL_SWEEP=1"});
  ASSERT_TRUE(stalled.running());
  query("UPDATE pending_uploads SET started = now() - interval '1 hour'");
  ASSERT_TRUE(servertest::waitFor([&] { return stalled.frozen(); }));
  // ...and stays so for longer than the take-over age: its claim is that old now.
  query("UPDATE pending_uploads SET claimed = claimed - interval '1 day' WHERE id = " + id);
  const auto other = startServer("other", {"--orphan-grace", "600", "--sweep-interval", "1"});
  ASSERT_TRUE(other->running());
  ASSERT_TRUE(servertest::waitFor(
      [&] { return ids("SELECT string_agg(id::text, ' ') FROM free_level_ids").count(std::atoi(id.c_str())) == 1; }));
  // The id is taken again by a level whose code is answered.
  const std::string archive = servertest::levelArchive("Taken again");
  const Answer stored = servertest::post(other->port(), "/rvlup", GameForm::forLevel("Taken again", archive).body(),
                                         GameForm::contentType());
  const std::optional<std::string> code = servertest::codeOfReply(stored.body);
  ASSERT_TRUE(code) << stored.status << " " << stored.body;
  ASSERT_EQ(decodeLevelCode(*code), std::atoi(id.c_str()));

  // The stalled sweeper goes on: its deletes land, then it finds the note gone.
  stalled.freeze(false);
  ASSERT_TRUE(servertest::waitFor([&] {
    return !servertest::lineWith(stalled.logLines(), "whose note another process took over").empty();
  })) << ::testing::PrintToString(stalled.logLines());
  for (const std::uint16_t port : {other->port(), stalled.port()}) {
    EXPECT_EQ(servertest::getPatiently(port, "/" + id + ".zip", 10).body, archive) << port;
    EXPECT_EQ(servertest::getPatiently(port, "/" + id + ".jpg", 10).body, servertest::thumbnail()) << port;
  }
  // The abandoned upload's files went, and the new level's are there.
  for (const char* extension : {".zip", ".jpg"}) {
    EXPECT_FALSE(sharedStore().hasObject(place_.bucket, "levels/" + id + "/" + token + extension));
  }
  for (const std::string& key : sharedStore().levelKeys(place_)) {
    EXPECT_TRUE(sharedStore().hasObject(place_.bucket, key)) << key;
  }
}

// A note whose id is among the free ids already (only a hand can make one): the sweep drops
// it, gives the id back no second time, and says what happened, not that another process
// took the note over.
TEST_F(SweepTest, ADropThatFindsItsIdFreeAlreadySaysSo) {
  query("INSERT INTO pending_uploads (id, started) VALUES (2600, now() - interval '1 hour') RETURNING id");
  query("INSERT INTO free_level_ids (id) VALUES (2600) RETURNING id");
  const auto server = startServer("sweeper", {"--orphan-grace", "600"});
  ASSERT_TRUE(server->running());
  ASSERT_TRUE(servertest::waitFor([&] { return !servertest::lineWith(server->logLines(), " sweep: ").empty(); }));
  const std::string line = servertest::lineWith(server->logLines(), " sweep: ");
  EXPECT_NE(line.find(" sweep: 1 abandoned upload(s) whose note was dropped but whose id was among the free ids"
                      " already cause=\"level 2600 was in free_level_ids while it had a note\""),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find("another process"), std::string::npos) << line;
  EXPECT_EQ(query("SELECT count(*) FROM pending_uploads"), "0");
  EXPECT_EQ(query("SELECT count(*) FROM free_level_ids WHERE id = 2600"), "1");
}

// A grace time below an upload's budget and the deletes' time-outs would sweep uploads still
// under way: the start refuses it, naming both figures; at the least figure it starts.
TEST_F(SweepTest, AGraceBelowAnUploadsBudgetIsRefusedAtTheStart) {
  struct Case {
    std::vector<std::string> args;
    const char* refusal;  // in its one line on stderr; nullptr: it starts
  };
  const Case cases[] = {
      {{"--orphan-grace", "62", "--db-timeout", "5", "--s3-timeout", "10"},
       "rallyvane-levelserver: orphan_grace 62 s is below the upload budget plus the deletes' time-outs (41 s + 22 s"
       " = 63 s): a sweep sooner would race a failed upload deleting its own files, and take notes of the earliest"
       " versions, which have no deadline, while their uploads may be under way\n"},
      {{"--orphan-grace", "0", "--db-timeout", "1", "--s3-timeout", "1"},
       "orphan_grace 0 s is below the upload budget plus the deletes' time-outs (6 s + 4 s = 10 s)"},
      {{"--orphan-grace", "63", "--db-timeout", "5", "--s3-timeout", "10"}, nullptr},
      {{"--orphan-grace", "10", "--db-timeout", "1", "--s3-timeout", "1"}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--config", place_.settingsFile};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (!c.refusal) {
      LevelServerProcess server(RV_LEVELSERVER_BINARY, folder_.file("grace"), args);
      EXPECT_TRUE(server.running()) << ::testing::PrintToString(c.args);
      continue;
    }
    std::string command = "timeout 120 " + std::string(RV_LEVELSERVER_BINARY) + " --port 0 --data " +
                          folder_.file("grace") + " > /dev/null 2> " + folder_.file("err.txt");
    for (const std::string& a : args) command += " '" + a + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    std::ifstream in(folder_.file("err.txt"));
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find(c.refusal), std::string::npos) << err;
  }
}

// A sweep whose notes the database will not drop tells it once a sweep, with how many it
// failed and the database's own words, not once a note; and it keeps the notes.
TEST_F(SweepTest, ASweepTellsEachFailureOnceWithItsCount) {
  constexpr int kNotes = 30;
  abandon(kNotes, kNotes);
  // The database refuses the drops (it answers: no outage the sweep could know of and stop
  // at), as one whose operator keeps the notes for an audit would.
  query(
      "CREATE FUNCTION keep_notes() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'notes are kept for an audit';"
      " END $$ LANGUAGE plpgsql");
  query("CREATE TRIGGER keep_notes BEFORE DELETE ON pending_uploads FOR EACH ROW EXECUTE FUNCTION keep_notes()");
  const auto server = startServer("refused", {"--orphan-grace", "600", "--sweep-interval", "1"});
  ASSERT_TRUE(server->running());
  auto sweepLines = [&] {
    std::vector<std::string> lines;
    for (const std::string& line : server->logLines()) {
      if (line.find(" sweep: ") != std::string::npos) lines.push_back(line);
    }
    return lines;
  };
  ASSERT_TRUE(servertest::waitFor([&] { return sweepLines().size() >= 2; })) << ::testing::PrintToString(sweepLines());
  for (const std::string& line : sweepLines()) {
    EXPECT_NE(line.find(" sweep: 30 abandoned upload(s) whose note was not dropped cause=\""), std::string::npos)
        << line;
    EXPECT_NE(line.find("notes are kept for an audit"), std::string::npos) << line;
  }
  EXPECT_EQ(staleNotes(), kNotes);
}

}  // namespace
