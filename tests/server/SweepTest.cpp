// The sweep of abandoned uploads with several server processes on one shared store: each
// note swept by one process at a time, never the files of an upload that took an id another
// sweep gave back, a claim of a live process respected and a dead one's taken over, and the
// sweep's failures told in the log, each once a sweep with its count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/state/LevelCode.h"
#include "tests/TempFolder.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/server/kit/SharedStore.h"
#include "tests/server/kit/UploadStorm.h"

namespace {

using servertest::Answer;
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
  // Stale notes an outage left, `count` of them with ids from the sequence (as uploads took
  // them), the files of every `withFilesEvery`-th written; their ids.
  std::set<std::int32_t> abandon(int count, int withFilesEvery) {
    withFiles_.clear();
    const std::set<std::int32_t> made = ids(
        "WITH made AS (INSERT INTO pending_uploads (id, started) SELECT nextval('level_ids'), now() - interval '1 hour'"
        " FROM generate_series(1, " +
        std::to_string(count) + ") RETURNING id) SELECT string_agg(id::text, ' ') FROM made");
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

// A thousand notes left by an outage, swept by every process at once while players upload.
// Every code is taken but the ids the sweeps give back (the sequence has given its last), so
// each id given back is taken at once by an upload waiting for one: a slower sweeper that
// deleted the files of a note a faster one had dropped would delete a stored level's files,
// and its code, answered, would answer 503 for good.
TEST_P(ManySweepers, NoLevelWhoseCodeWasAnsweredLosesAFile) {
  constexpr int kNotes = 1000;
  constexpr std::size_t kUploads = 200;
  const std::set<std::int32_t> abandoned = abandon(kNotes, 50);
  ASSERT_EQ(abandoned.size(), static_cast<std::size_t>(kNotes));
  query("SELECT setval('level_ids', 1185920)");

  // Each sweeps at its start and every second after; the notes are an hour old.
  std::vector<std::unique_ptr<LevelServerProcess>> servers;
  std::vector<std::uint16_t> ports;
  for (int k = 0; k < GetParam(); ++k) {
    servers.push_back(startServer("s" + std::to_string(k), {"--orphan-grace", "600", "--sweep-interval", "1"}));
    ASSERT_TRUE(servers.back()->running());
    ports.push_back(servers.back()->port());
  }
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
}

INSTANTIATE_TEST_SUITE_P(Processes, ManySweepers, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// Whose notes a sweep takes: its own and nobody's, and a claim older than any sweep of one
// note can take (its process died, or stalls), never a claim another process holds now.
TEST_F(SweepTest, AClaimExcludesOtherSweepersUntilItIsOld) {
  struct Case {
    const char* what;
    const char* sweeper;
    const char* claimed;
    bool swept;
  };
  const Case cases[] = {
      {"claimed by nobody", nullptr, nullptr, true},
      {"claimed by a live process just now", "'live'", "clock_timestamp()", false},
      {"claimed by a live process a little while ago", "'live'", "clock_timestamp() - interval '20 seconds'", false},
      {"claimed by a process that died a day ago", "'dead'", "clock_timestamp() - interval '1 day'", true},
  };
  std::map<std::int32_t, const Case*> caseOf;
  for (const Case& c : cases) {
    for (int n = 0; n < 3; ++n) {
      const std::string id =
          query(std::string("INSERT INTO pending_uploads (id, started, deadline, sweeper, claimed)"
                            " SELECT nextval('level_ids'), now() - interval '1 hour', '-infinity', ") +
                (c.sweeper ? c.sweeper : "NULL") + ", " + (c.claimed ? c.claimed : "NULL") + " RETURNING id");
      ASSERT_FALSE(id.empty());
      caseOf[std::atoi(id.c_str())] = &c;
      for (const char* extension : {".zip", ".jpg"}) {
        ASSERT_TRUE(sharedStore().putObject(place_.bucket, "levels/" + id + extension, "abandoned"));
      }
    }
  }
  const auto server = startServer("sweeper", {"--orphan-grace", "600"});
  ASSERT_TRUE(server->running());
  ASSERT_TRUE(servertest::waitFor([&] { return staleNotes() == 6; })) << staleNotes();
  const std::set<std::int32_t> notes = ids("SELECT string_agg(id::text, ' ') FROM pending_uploads");
  const std::set<std::int32_t> given = ids("SELECT string_agg(id::text, ' ') FROM free_level_ids");
  const std::set<std::string> objects = sharedStore().levelObjects(place_);
  for (const auto& [id, c] : caseOf) {
    const std::string number = std::to_string(id);
    EXPECT_EQ(notes.count(id), c->swept ? 0u : 1u) << c->what;
    EXPECT_EQ(given.count(id), c->swept ? 1u : 0u) << c->what;
    EXPECT_EQ(objects.count("levels/" + number + ".zip"), c->swept ? 0u : 1u) << c->what;
    EXPECT_EQ(objects.count("levels/" + number + ".jpg"), c->swept ? 0u : 1u) << c->what;
  }
  // A claim taken over is the sweeper's own now: the old holder can drop nothing.
  EXPECT_EQ(query("SELECT count(*) FROM pending_uploads WHERE sweeper = 'dead'"), "0");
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
