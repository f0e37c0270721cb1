// The shared store as a community runs it: several server processes on one PostgreSQL and
// one object store, any of them answering any request, one of them killed mid-upload.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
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

Answer uploadArchive(std::uint16_t port, const std::string& name, const std::string& archive) {
  return servertest::post(port, "/rvlup", GameForm::forLevel(name, archive).body(), GameForm::contentType());
}

// How many notes of uploads under way or abandoned the index holds.
std::string notes(const std::string& database) {
  return sharedStore().postgres().queryValue(database, "SELECT count(*) FROM pending_uploads");
}

// The ids of every row of the index.
std::vector<std::int32_t> indexedIds(const std::string& database) {
  std::vector<std::int32_t> ids;
  std::istringstream list(
      sharedStore().postgres().queryValue(database, "SELECT string_agg(id::text, ' ' ORDER BY id) FROM levels"));
  for (std::int32_t id; list >> id;) ids.push_back(id);
  return ids;
}

class SharedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sharedStore().running()) << sharedStore().problem();
    ASSERT_FALSE(place_.settingsFile.empty());
  }
  // A server process on this test's store, with settings of its own over the file's.
  std::unique_ptr<LevelServerProcess> startServer(const std::string& name, std::vector<std::string> extra = {}) {
    extra.insert(extra.begin(), {"--config", place_.settingsFile});
    return std::make_unique<LevelServerProcess>(RV_LEVELSERVER_BINARY, folder_.file(name), extra);
  }

  TempFolder folder_{"levelserver-shared"};
  servertest::SharedStore::Place place_ = sharedStore().freshPlace(folder_.path());
};

TEST_F(SharedStoreTest, TwoProcessesShareEveryLevelAndNeverACode) {
  // One streams the files through, the other sends the player to the store.
  const auto a = startServer("a");
  const auto b = startServer("b", {"--downloads", "redirect"});
  ASSERT_TRUE(a->running() && b->running());
  const std::uint16_t ports[] = {a->port(), b->port()};

  constexpr int kUploads = 400;
  // Two rounds over every level, each round asking each process once for each level: the
  // thumbnail every seventh request falls on another level in the second round, so every
  // archive is fetched from both processes (checked below), with sixteen clients at once
  // throughout. Every request is one through the object store, the storm's real cost.
  constexpr int kDownloads = 4 * kUploads;
  constexpr int kThreads = 16;
  const servertest::UploadRound round = servertest::uploadAtOnce({ports[0], ports[1]}, kUploads, kThreads, "L");
  const std::vector<std::string>& archives = round.archives;
  const std::vector<Answer>& replies = round.replies;

  std::map<std::int32_t, std::size_t> levelOfId;
  for (std::size_t k = 0; k < replies.size(); ++k) {
    const std::optional<std::string> code = servertest::codeOfReply(replies[k].body);
    ASSERT_TRUE(code) << k << ": " << replies[k].status << " " << replies[k].body;
    EXPECT_TRUE(levelOfId.emplace(*decodeLevelCode(*code), k).second) << "code given twice: " << *code;
  }
  ASSERT_EQ(levelOfId.size(), static_cast<std::size_t>(kUploads));

  // Every level from either process, whichever took it.
  const std::vector<std::pair<std::int32_t, std::size_t>> ids(levelOfId.begin(), levelOfId.end());
  std::atomic<int> wrong{0};
  std::mutex mutex;
  std::vector<std::string> failures;
  std::set<std::pair<std::int32_t, int>> archivesAsked;  // (level, process)
  std::set<int> thumbnailsAsked;                         // processes
  servertest::inParallel(kThreads, kDownloads, [&](int i) {
    const auto& [id, level] = ids[static_cast<std::size_t>(i / 2) % ids.size()];
    const bool thumb = i % 7 == 0;
    const Answer got = servertest::get(ports[i % 2], "/" + std::to_string(id) + (thumb ? ".jpg" : ".zip"), true);
    std::lock_guard<std::mutex> lock(mutex);
    if (thumb) {
      thumbnailsAsked.insert(i % 2);
    } else {
      archivesAsked.emplace(id, i % 2);
    }
    if (got.status != 200 || got.body != (thumb ? servertest::thumbnail() : archives[level])) {
      ++wrong;
      if (failures.size() < 5) failures.push_back(std::to_string(id) + ": " + std::to_string(got.status));
    }
  });
  EXPECT_EQ(wrong.load(), 0) << ::testing::PrintToString(failures);
  EXPECT_EQ(archivesAsked.size(), 2u * kUploads) << "not every level was fetched from both processes";
  EXPECT_EQ(thumbnailsAsked.size(), 2u);
  EXPECT_EQ(indexedIds(place_.database).size(), static_cast<std::size_t>(kUploads));
  EXPECT_EQ(sharedStore().levelObjects(place_).size(), 2u * kUploads);
}

TEST_F(SharedStoreTest, AKilledProcessLosesNoAnsweredLevelAndLeavesNoHalfOne) {
  const auto a = startServer("a");
  const auto b = startServer("b");
  ASSERT_TRUE(a->running() && b->running());
  servertest::EndlessUploads uploads({a->port(), b->port()}, 8);
  // Killed while uploads to it keep coming.
  ASSERT_TRUE(uploads.waitUntil([&] { return uploads.answeredBy(0) >= 30; }));
  a->kill9();
  // The other keeps taking uploads for a while after.
  const std::size_t atKill = uploads.answered();
  ASSERT_TRUE(uploads.waitUntil([&] { return uploads.answered() >= atKill + 20; }));
  const std::map<std::string, std::string> answered = uploads.stop();
  EXPECT_EQ(uploads.codesGivenTwice(), 0);

  // Every answered level, whole, from the survivor.
  for (const auto& [code, archive] : answered) {
    const Answer got = servertest::get(b->port(), "/" + std::to_string(*decodeLevelCode(code)) + ".zip");
    EXPECT_EQ(got.status, 200) << code;
    EXPECT_TRUE(got.body == archive) << code;
  }
  // Every level in the index, answered or not, has both its files; anything else is absent.
  const std::vector<std::int32_t> ids = indexedIds(place_.database);
  EXPECT_GE(ids.size(), answered.size());
  for (std::int32_t id : ids) {
    EXPECT_EQ(servertest::get(b->port(), "/" + std::to_string(id) + ".zip").status, 200) << id;
    EXPECT_EQ(servertest::get(b->port(), "/" + std::to_string(id) + ".jpg").status, 200) << id;
  }
  // The killed process's abandoned uploads are swept once their grace time has passed (here
  // a day later, at once): then the store holds exactly the files of the indexed levels.
  sharedStore().ageNotes(place_);
  const auto sweeper = startServer("c");
  ASSERT_TRUE(sweeper->running());
  EXPECT_TRUE(servertest::waitFor([&] { return notes(place_.database) == "0"; })) << notes(place_.database);
  EXPECT_EQ(sharedStore().levelObjects(place_), sharedStore().levelKeys(place_));
  EXPECT_EQ(sharedStore().levelKeys(place_).size(), 2 * ids.size());
}

TEST_F(SharedStoreTest, FilesWithoutTheirRowAreNeverServedAndAreSweptOnceStale) {
  {
    // The first start makes the schema and the bucket.
    const auto first = startServer("first");
    ASSERT_TRUE(first->running());
  }
  // Two uploads killed between their files and their row: one long ago, one just now.
  for (const char* id : {"2100", "2101"}) {
    ASSERT_TRUE(sharedStore().putObject(place_.bucket, std::string("levels/") + id + ".zip",
                                        servertest::levelArchive("orphan")));
    ASSERT_TRUE(sharedStore().putObject(place_.bucket, std::string("levels/") + id + ".jpg", servertest::thumbnail()));
  }
  sharedStore().postgres().queryValue(
      place_.database,
      "INSERT INTO pending_uploads (id, started) VALUES (2100, now() - interval '1 hour'), (2101, now()) RETURNING id");

  const auto server = startServer("second");
  ASSERT_TRUE(server->running());
  for (const char* path : {"/2100.zip", "/2100.jpg", "/2101.zip", "/2101.jpg"}) {
    EXPECT_EQ(servertest::get(server->port(), path).status, 404) << path;
  }
  // The old one's files go by the sweep that follows the start, the recent one's wait for
  // their grace time.
  EXPECT_TRUE(servertest::waitFor([&] { return notes(place_.database) == "1"; }));
  EXPECT_EQ(sharedStore().levelObjects(place_), (std::set<std::string>{"levels/2101.jpg", "levels/2101.zip"}));
  // A second start ran no migration again. The first new level takes the id of the
  // upload swept, before any of the sequence.
  EXPECT_EQ(sharedStore().postgres().queryValue(place_.database, "SELECT count(*) FROM schema_migrations"), "6");
  const std::string archive = servertest::levelArchive("After");
  const Answer again = uploadArchive(server->port(), "After", archive);
  ASSERT_TRUE(servertest::codeOfReply(again.body)) << again.body;
  EXPECT_EQ(decodeLevelCode(*servertest::codeOfReply(again.body)), 2100);
  EXPECT_EQ(servertest::get(server->port(), "/2100.zip").body, archive);
  const Answer fresh = uploadArchive(server->port(), "Next", servertest::levelArchive("Next"));
  ASSERT_TRUE(servertest::codeOfReply(fresh.body)) << fresh.body;
  EXPECT_EQ(decodeLevelCode(*servertest::codeOfReply(fresh.body)), kFirstSharedLevelId);
}

// A database and a bucket as the previous version left them: its schema, levels whose files
// it kept under their ids ("levels/<id>.zip"), one of them of the earliest version, without a
// token; an upload its process told had failed whose row landed (recorded in withdrawn/ of its
// data folder, the process killed before it could take the row back); and a failed upload's
// note. Started on them, this version serves every level as it was, never the withdrawn one,
// sweeps that one and the note with their files, and keeps new levels under keys of their own
// beside the old ones.
TEST_F(SharedStoreTest, LevelsStoredByTheVersionBeforeAreServedAndSweptWithTheirFiles) {
  const auto sql = [&](const std::string& text) { return sharedStore().postgres().queryValue(place_.database, text); };
  // The schema as the previous version made it, its migrations and their record.
  sql("CREATE TABLE schema_migrations (version integer PRIMARY KEY, name text NOT NULL,"
      " applied timestamptz NOT NULL DEFAULT now())");
  for (const char* name :
       {"001_levels.sql", "002_upload_tokens.sql", "003_free_level_ids.sql", "004_sweep_claims.sql"}) {
    std::ifstream in(std::string(RV_LEVELSERVER_SQL) + "/" + name);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << name;
    sql(text);
    sql("INSERT INTO schema_migrations (version, name) VALUES (" + std::to_string(std::atoi(name)) + ", '" + name +
        "')");
  }
  // Its rows and notes, written as it wrote them, and their files where it put them.
  const std::string withdrawnToken = "5c0ffee5c0ffee5c0ffee5c0ffee5c0f";
  sql("INSERT INTO levels (id, name, theme, difficulty, weather, edit_time, best_time, save_slot, game_ver,"
      " archive_bytes, upload_token) VALUES"
      " (2000, 'Earliest', 1, 2, 0, 60, 0, 3, '1.0.4', 1, NULL),"
      " (2001, 'Kept', 1, 2, 0, 60, 0, 3, '1.0.4', 1, '0123456789abcdef0123456789abcdef'),"
      " (2002, 'Withdrawn', 1, 2, 0, 60, 0, 3, '1.0.4', 1, '" +
      withdrawnToken + "')");
  sql("INSERT INTO pending_uploads (id, token, started, deadline) VALUES"
      " (2003, 'fedcba9876543210fedcba9876543210', now() - interval '1 hour', now() - interval '1 hour')");
  sql("SELECT setval('level_ids', 2003)");
  ASSERT_TRUE(sharedStore().makeBucket(place_.bucket));
  std::map<std::int32_t, std::string> archives;
  for (std::int32_t id = 2000; id <= 2003; ++id) {
    archives[id] = servertest::levelArchive("Before " + std::to_string(id));
    const std::string stem = "levels/" + std::to_string(id);
    ASSERT_TRUE(sharedStore().putObject(place_.bucket, stem + ".zip", archives[id]));
    ASSERT_TRUE(sharedStore().putObject(place_.bucket, stem + ".jpg", servertest::thumbnail()));
  }
  const std::string data = folder_.file("old");
  ASSERT_TRUE(std::filesystem::create_directories(data + "/withdrawn"));
  std::ofstream(data + "/withdrawn/2002-" + withdrawnToken).close();

  // This version, on the same folder, and another sending downloads to the store.
  const auto server = startServer("old", {"--orphan-grace", "600", "--sweep-interval", "1"});
  const auto redirecting = startServer("redirecting", {"--orphan-grace", "600", "--downloads", "redirect"});
  ASSERT_TRUE(server->running() && redirecting->running());
  for (const std::uint16_t port : {server->port(), redirecting->port()}) {
    for (const std::int32_t id : {2000, 2001}) {
      const std::string level = "/" + std::to_string(id);
      EXPECT_EQ(servertest::get(port, level + ".zip", true).body, archives[id]) << id;
      EXPECT_EQ(servertest::get(port, level + ".jpg", true).body, servertest::thumbnail()) << id;
    }
    EXPECT_EQ(servertest::get(port, "/2002.zip").status, 404);
  }
  // The withdrawn level and the note are swept, files and all, and their ids given back.
  EXPECT_TRUE(servertest::waitFor([&] {
    return notes(place_.database) == "0" && indexedIds(place_.database).size() == 2;
  })) << notes(place_.database)
      << " notes, " << ::testing::PrintToString(indexedIds(place_.database));
  EXPECT_EQ(sql("SELECT string_agg(id::text, ' ' ORDER BY id) FROM free_level_ids"), "2002 2003");
  EXPECT_EQ(sql("SELECT count(*) FROM schema_migrations"), "6");

  // A new level takes an id given back, its files under keys of their own.
  const std::string archive = servertest::levelArchive("After");
  const Answer stored = uploadArchive(server->port(), "After", archive);
  const std::optional<std::string> code = servertest::codeOfReply(stored.body);
  ASSERT_TRUE(code) << stored.status << " " << stored.body;
  const std::int32_t id = *decodeLevelCode(*code);
  EXPECT_TRUE(id == 2002 || id == 2003) << id;
  for (const std::uint16_t port : {server->port(), redirecting->port()}) {
    EXPECT_EQ(servertest::get(port, "/" + std::to_string(id) + ".zip", true).body, archive);
    EXPECT_EQ(servertest::get(port, "/2000.zip", true).body, archives[2000]);
  }
  const std::set<std::string> keys = sharedStore().levelKeys(place_);
  EXPECT_EQ(sharedStore().levelObjects(place_), keys);
  EXPECT_EQ(keys.count("levels/2001.zip") + keys.count("levels/2000.jpg"), 2u) << ::testing::PrintToString(keys);
  EXPECT_EQ(keys.size(), 6u) << ::testing::PrintToString(keys);
}

// Ids beyond the level codes, which only a hand can put in the index (a free id made up, a
// sequence set past its bound): an upload never takes the first, and the second is answered
// as a failure, never as "success:" without a code.
TEST_F(SharedStoreTest, AnIdBeyondTheLevelCodesIsNeverAnsweredAsAStoredLevel) {
  const auto server = startServer("server");
  ASSERT_TRUE(server->running());
  const auto sql = [&](const std::string& text) { return sharedStore().postgres().queryValue(place_.database, text); };
  sql("INSERT INTO free_level_ids (id, freed) VALUES (1185921, now() - interval '1 day'),"
      " (5000000, now() - interval '1 day'), (1999, now() - interval '1 day')");
  const Answer first = uploadArchive(server->port(), "First", servertest::levelArchive("First"));
  EXPECT_EQ(servertest::codeOfReply(first.body), encodeLevelCode(kFirstSharedLevelId)) << first.body;
  EXPECT_EQ(sql("SELECT count(*) FROM free_level_ids"), "3");

  sql("ALTER SEQUENCE level_ids MAXVALUE 2000000; SELECT setval('level_ids', 1185920)");
  const Answer beyond = uploadArchive(server->port(), "Beyond", servertest::levelArchive("Beyond"));
  EXPECT_EQ(beyond.status, 500) << beyond.body;
  EXPECT_EQ(beyond.body, "no level code for the id");
  EXPECT_TRUE(servertest::waitFor([&] {
    return servertest::lineWith(server->logLines(), "POST /rvlup 500 ")
               .find("id 1185921 lies beyond the level codes") != std::string::npos;
  })) << ::testing::PrintToString(server->logLines());
  EXPECT_EQ(indexedIds(place_.database), std::vector<std::int32_t>{kFirstSharedLevelId});
}

// A process of an earlier version started on a schema that a newer one migrated (a host
// forgotten at an upgrade, a rollback): it stops at its start in one line naming both
// versions, with exit status 2, and runs nothing on the schema.
TEST_F(SharedStoreTest, AStartOnASchemaNewerThanItKnowsIsRefusedNamingBothVersions) {
  ASSERT_TRUE(startServer("first")->running());
  const auto sql = [&](const std::string& text) { return sharedStore().postgres().queryValue(place_.database, text); };
  const int known = std::atoi(sql("SELECT max(version) FROM schema_migrations").c_str());
  ASSERT_GE(known, 6);
  const int newer = known + 1;
  sql("INSERT INTO schema_migrations (version, name) VALUES (" + std::to_string(newer) + ", '0" +
      std::to_string(newer) + "_of_a_newer_version.sql')");
  const std::string before = sql("SELECT string_agg(version::text, ' ' ORDER BY version) FROM schema_migrations");

  const std::string err = folder_.file("err.txt");
  const std::string command = "timeout 120 " + std::string(RV_LEVELSERVER_BINARY) + " --port 0 --data " +
                              folder_.file("older") + " --config " + place_.settingsFile + " > /dev/null 2> " + err;
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  std::ifstream in(err);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("rallyvane-levelserver: the index schema is at version " + std::to_string(newer) +
                               ", newer than this program knows (up to version " + std::to_string(known) + ")",
                           0),
            0u)
      << lines[0];
  EXPECT_EQ(sql("SELECT string_agg(version::text, ' ' ORDER BY version) FROM schema_migrations"), before);
}

// Where a level's files are is a rule the database holds: a row or a note under keys of its
// own has its upload's token, so none can be written without one (none, empty, or anything
// that is no token and would shape a key elsewhere), while rows of earlier versions, under
// their bare ids, need none. A row that breaks it all the same (the rule dropped by hand) is
// never served the files at its bare id.
TEST_F(SharedStoreTest, ARowUnderKeysOfItsOwnCannotBeWrittenWithoutItsToken) {
  const auto server = startServer("server");
  ASSERT_TRUE(server->running());
  const auto sql = [&](const std::string& text) { return sharedStore().postgres().queryValue(place_.database, text); };
  struct Case {
    const char* token;  // as SQL
    bool tokenKeys;
    bool written;
  };
  const Case cases[] = {
      {"NULL", true, false},
      {"''", true, false},
      {"'../2000'", true, false},
      {"'0123456789ABCDEF0123456789ABCDEF'", true, false},
      {"'0123456789abcdef0123456789abcde'", true, false},
      {"'0123456789abcdef0123456789abcdef'", true, true},
      {"NULL", false, true},
      {"''", false, true},
  };
  int id = 3000;
  for (const Case& c : cases) {
    const std::string keys = c.tokenKeys ? "true" : "false";
    const std::string row =
        "INSERT INTO levels (id, name, theme, difficulty, weather, edit_time, best_time, save_slot, game_ver,"
        " archive_bytes, upload_token, token_keys) VALUES (" +
        std::to_string(id++) + ", 'Hand', 1, 2, 0, 60, 0, 3, '1.0.4', 1, " + c.token + ", " + keys + ")";
    const std::string note = "INSERT INTO pending_uploads (id, token, token_keys) VALUES (" + std::to_string(id++) +
                             ", " + c.token + ", " + keys + ")";
    for (const std::string& statement : {row, note}) {
      bool written = true;
      try {
        sql(statement);
      } catch (const std::runtime_error&) {
        written = false;
      }
      EXPECT_EQ(written, c.written) << statement;
    }
  }

  // The rule dropped by hand, a row without its token, and files at its bare id.
  sql("ALTER TABLE levels DROP CONSTRAINT levels_token_keys_name_the_token");
  sql("INSERT INTO levels (id, name, theme, difficulty, weather, edit_time, best_time, save_slot, game_ver,"
      " archive_bytes, upload_token, token_keys) VALUES (3100, 'Tokenless', 1, 2, 0, 60, 0, 3, '1.0.4', 1, NULL, "
      "true)");
  const std::string bare = servertest::levelArchive("Not its own");
  ASSERT_TRUE(sharedStore().putObject(place_.bucket, "levels/3100.zip", bare));
  const Answer answer = servertest::get(server->port(), "/3100.zip");
  EXPECT_EQ(answer.status, 503) << answer.body.size() << " bytes";
  EXPECT_FALSE(answer.body == bare) << "the files at its bare id were served";
}

// The server an operator builds, started with the variable that stops the tests' own build's
// sweeper before its first delete: it sweeps on as if the variable were not there. (Started
// here, not by the kit, which runs the tests' own build for that variable.)
TEST_F(SharedStoreTest, TheServerOperatorsBuildSweepsOnWithTheStallVariableSet) {
  ASSERT_TRUE(startServer("first")->running());
  const auto sql = [&](const std::string& text) { return sharedStore().postgres().queryValue(place_.database, text); };
  const std::string token = "00112233445566778899aabbccddeeff";
  const std::string id =
      sql("INSERT INTO pending_uploads (id, token, started, deadline, token_keys) SELECT nextval('level_ids'), '" +
          token + "', now() - interval '1 hour', now() - interval '1 hour', true RETURNING id");
  const std::vector<std::string> keys = {"levels/" + id + "/" + token + ".zip", "levels/" + id + "/" + token + ".jpg"};
  for (const std::string& key : keys) ASSERT_TRUE(sharedStore().putObject(place_.bucket, key, "abandoned"));

  std::vector<std::string> args = {RV_LEVELSERVER_BINARY,
                                   "--port",
                                   "0",
                                   "--data",
                                   folder_.file("plain"),
                                   "--config",
                                   place_.settingsFile,
                                   "--orphan-grace",
                                   "600",
                                   "--sweep-interval",
                                   "1"};
  std::vector<std::string> environment = {"RV_LEVELSERVER_STALL_SWEEP=1"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string setting = *e;
    // Its store is on 127.0.0.1: a machine's own proxy must not stand between them.
    if (setting.find("proxy=") == std::string::npos && setting.find("PROXY=") == std::string::npos) {
      environment.push_back(setting);
    }
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::execve(argv[0], argv.data(), envp.data());
    std::_Exit(127);
  }
  // Held still by a signal: "<pid> (<name>) T ...".
  const auto stopped = [pid] {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
  };
  const auto swept = [&] { return sql("SELECT count(*) FROM pending_uploads WHERE id = " + id) == "0"; };
  EXPECT_TRUE(servertest::waitFor([&] { return swept() || stopped(); }));
  EXPECT_FALSE(stopped()) << "the sweeper stopped itself";
  EXPECT_TRUE(swept());
  for (const std::string& key : keys) EXPECT_FALSE(sharedStore().hasObject(place_.bucket, key)) << key;
  ::kill(pid, SIGTERM);
  ::kill(pid, SIGCONT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
