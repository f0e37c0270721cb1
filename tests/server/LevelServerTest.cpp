// The level server as players run it: the real binary on a free loopback port, with a data
// folder of the test's own, keeping its levels in that folder or, shared, in a database and
// a bucket of the test's own (every test runs with both).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/state/LevelCode.h"
#include "tests/TempFolder.h"
#include "tests/levelpack/ZipTestSupport.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/server/kit/SharedStore.h"
#include "tests/server/kit/UploadStorm.h"

namespace {

using servertest::Answer;
using servertest::GameForm;
using servertest::LevelServerProcess;

// A form without parts is sent as no body at all.
Answer upload(std::uint16_t port, const GameForm& form) {
  return servertest::post(port, "/rvlup", form.parts.empty() ? std::string() : form.body(), GameForm::contentType());
}

std::string zipOfLevel(const std::string& name) { return servertest::levelArchive(name); }

// Everything below the data folder, as paths relative to it.
std::set<std::string> treeOf(const std::string& root) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    out.insert(std::filesystem::relative(e.path(), root).generic_string());
  }
  return out;
}

// The level files under "levels/".
std::set<std::string> storedFiles(const std::string& root) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(root + "/levels")) out.insert(e.path().filename());
  return out;
}

enum class Storage { Folder, Shared };

std::string nameOf(const ::testing::TestParamInfo<Storage>& info) {
  return info.param == Storage::Folder ? "Folder" : "Shared";
}

class LevelServerTest : public ::testing::TestWithParam<Storage> {
 protected:
  bool shared() const { return GetParam() == Storage::Shared; }
  // The settings that put the server on this test's store.
  std::vector<std::string> storageArgs() {
    if (!shared()) return {};
    place_ = servertest::sharedStore().freshPlace(outside_.path());
    EXPECT_FALSE(place_.settingsFile.empty()) << servertest::sharedStore().problem();
    return {"--config", place_.settingsFile};
  }
  // The level files kept: in "levels/" of the folder, or the objects of the bucket (each
  // asked of the store, not read from its listing, which may lag).
  std::size_t storedFileCount() {
    return shared() ? servertest::sharedStore().levelObjects(place_).size() : storedFiles(data_).size();
  }

  TempFolder outside_{"levelserver"};
  std::string data_ = outside_.file("data");
  servertest::SharedStore::Place place_;
  std::vector<std::string> storageArgs_ = storageArgs();
  LevelServerProcess server_{RV_LEVELSERVER_BINARY, data_, storageArgs_};
};

// Each test program runs the suite on its storages: the folder's tests stand alone, the
// shared store's share one database server and object store.
INSTANTIATE_TEST_SUITE_P(Storages, LevelServerTest, ::testing::Values(RV_LEVELSERVER_STORAGES), nameOf);

TEST_P(LevelServerTest, AnUploadGetsACodeWhoseArchiveAndThumbnailComeBack) {
  ASSERT_TRUE(server_.running());
  const std::string archive = zipOfLevel("First ride");
  const Answer first = upload(server_.port(), GameForm::forLevel("First ride", archive));
  ASSERT_EQ(first.status, 200);
  const std::optional<std::string> code = servertest::codeOfReply(first.body);
  ASSERT_TRUE(code) << first.body;
  const std::optional<std::int32_t> id = decodeLevelCode(*code);
  ASSERT_TRUE(id);
  EXPECT_GE(*id, kFirstSharedLevelId);

  const Answer zip = servertest::get(server_.port(), "/" + std::to_string(*id) + ".zip");
  EXPECT_EQ(zip.status, 200);
  EXPECT_EQ(zip.body, archive);
  const Answer jpg = servertest::get(server_.port(), "/" + std::to_string(*id) + ".jpg");
  EXPECT_EQ(jpg.status, 200);
  EXPECT_EQ(jpg.body, servertest::thumbnail());

  // The next level gets the next id, never the same code.
  const Answer second = upload(server_.port(), GameForm::forLevel("Second", zipOfLevel("Second")));
  const std::optional<std::string> next = servertest::codeOfReply(second.body);
  ASSERT_TRUE(next) << second.body;
  EXPECT_EQ(decodeLevelCode(*next), *id + 1);

  // One log line per request (the line naming the port was read by the start).
  server_.stop();
  const std::vector<std::string> log = server_.logLines();
  ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
  EXPECT_NE(servertest::lineWith(log, "POST /rvlup 200").find(first.body), std::string::npos)
      << ::testing::PrintToString(log);
  EXPECT_NE(servertest::lineWith(log, "GET /" + std::to_string(*id) + ".zip 200"), "") << ::testing::PrintToString(log);
}

TEST_P(LevelServerTest, APlayersConnectionStaysOpenFromOneDownloadToTheNext) {
  ASSERT_TRUE(server_.running());
  const std::string archive = zipOfLevel("Kept");
  const std::optional<std::string> code =
      servertest::codeOfReply(upload(server_.port(), GameForm::forLevel("Kept", archive)).body);
  ASSERT_TRUE(code);
  const std::string level = "/" + std::to_string(decodeLevelCode(*code).value_or(0));
  // Three requests on one connection, as the game's kept connection sends them; the
  // last one asks for the connection to be closed after it.
  const std::string requests = "GET " + level + ".zip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + "GET " + level +
                               ".jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                               "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  const std::string replies = servertest::rawExchange(server_.port(), requests);
  std::vector<int> statuses;
  for (std::size_t at = replies.find("HTTP/1.1 "); at != std::string::npos; at = replies.find("HTTP/1.1 ", at + 1)) {
    statuses.push_back(servertest::statusOf(replies.substr(at, 16)));
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200})) << replies.substr(0, 400);
  EXPECT_NE(replies.find(archive), std::string::npos);
  EXPECT_NE(replies.find(servertest::thumbnail()), std::string::npos);
}

struct RefusalCase {
  const char* what;
  int status;
  const char* body;  // the reply starts with it
  void (*mangle)(GameForm&);
};

void setArchive(GameForm& f, const std::string& bytes) { f.find("level_file")->value = bytes; }

const RefusalCase kRefusals[] = {
    {"no archive", 200, "\"empty\"", [](GameForm& f) { f.remove("level_file"); }},
    {"an empty archive", 200, "\"empty\"", [](GameForm& f) { setArchive(f, ""); }},
    {"no form at all", 200, "\"empty\"", [](GameForm& f) { f.parts.clear(); }},
    {"not a zip", 415, "level_file is not", [](GameForm& f) { setArchive(f, "hello, level server"); }},
    {"PK but no zip", 415, "not a zip archive",
     [](GameForm& f) { setArchive(f, std::string("PK\x03\x04", 4) + std::string(600, 'x')); }},
    {"two entries", 422, "the archive must hold one level file",
     [](GameForm& f) {
       setArchive(f, servertest::archiveOf({{"a.dat", servertest::levelFile("a")}, {"b.dat", "b"}}));
     }},
    {"a traversal entry", 422, "entry name refused",
     [](GameForm& f) {
       setArchive(f, servertest::archiveOf({{"../level.dat", servertest::levelFile("x")}}));
     }},
    {"an entry in a folder", 422, "entry name refused",
     [](GameForm& f) {
       setArchive(f, servertest::archiveOf({{"sub/level.dat", servertest::levelFile("x")}}));
     }},
    {"an absolute entry", 422, "entry name refused",
     [](GameForm& f) {
       setArchive(f, servertest::archiveOf({{"/tmp/level.dat", servertest::levelFile("x")}}));
     }},
    {"a zip bomb", 422, "the archive must hold one level file",
     [](GameForm& f) {
       const std::vector<std::uint8_t> bomb = zipBomb(200, 1000);
       setArchive(f, std::string(bomb.begin(), bomb.end()));
     }},
    {"not a level file", 422, "level refused",
     [](GameForm& f) {
       setArchive(f, servertest::archiveOf({{"level_save_3.dat", "not a property list"}}));
     }},
    {"a level from a newer game", 422, "level refused",
     [](GameForm& f) {
       setArchive(f, servertest::archiveOf({{"l.dat", servertest::levelFile("new", 7)}}));
     }},
    {"an archive over its bound", 413, "part too large",
     [](GameForm& f) { setArchive(f, std::string("PK\x03\x04", 4) + std::string(5u << 20, 'z')); }},
    {"an unknown field", 400, "unknown field",
     [](GameForm& f) {
       f.parts.insert(f.parts.begin(), {"score", "1", "", ""});
     }},
    {"a repeated field", 400, "field repeated or out of order",
     [](GameForm& f) {
       f.parts.insert(f.parts.begin() + 1, {"name", "again", "", ""});
     }},
    {"files before values", 400, "field repeated or out of order",
     [](GameForm& f) { std::rotate(f.parts.begin(), f.parts.begin() + 10, f.parts.end()); }},
    {"a missing value", 400, "form incomplete", [](GameForm& f) { f.remove("weather"); }},
    {"gc_alias alone", 400, "gc_alias without gc_id", [](GameForm& f) { f.remove("gc_id"); }},
    {"a number that is none", 400, "not a number: theme", [](GameForm& f) { f.find("theme")->value = "1e3"; }},
    {"a file where a value belongs", 400, "a file where",
     [](GameForm& f) {
       f.find("name")->filename = "name.txt";
       f.find("name")->contentType = "text/plain";
     }},
    {"a traversal file name", 400, "file name refused",
     [](GameForm& f) { f.find("level_file")->filename = "../../level_save_3.zip"; }},
    {"the wrong content type", 415, "wrong content type",
     [](GameForm& f) { f.find("level_file")->contentType = "text/plain"; }},
    {"a thumbnail that is no JPEG", 415, "level_thumb is not",
     [](GameForm& f) { f.find("level_thumb")->value = "GIF89a"; }},
    {"no thumbnail", 400, "form incomplete", [](GameForm& f) { f.remove("level_thumb"); }},
};

TEST_P(LevelServerTest, RefusesWhatIsNoLevelAndStoresNothingOfIt) {
  ASSERT_TRUE(server_.running());
  const std::set<std::string> before = treeOf(outside_.path());
  for (const RefusalCase& c : kRefusals) {
    GameForm form = GameForm::forLevel("Refused", zipOfLevel("Refused"));
    c.mangle(form);
    const Answer a = upload(server_.port(), form);
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
    EXPECT_EQ(a.body.rfind(c.body, 0), 0u) << c.what << ": " << a.body;
    // Nothing kept, nothing left in scratch, nothing written beside the data folder.
    EXPECT_EQ(treeOf(outside_.path()), before) << c.what;
  }
  EXPECT_EQ(storedFileCount(), 0u);
  // The server is still there and the first level stored gets the first id.
  const Answer ok = upload(server_.port(), GameForm::forLevel("After", zipOfLevel("After")));
  EXPECT_EQ(servertest::codeOfReply(ok.body), encodeLevelCode(kFirstSharedLevelId)) << ok.body;
}

// The game accepts gzip: its uploads' replies go out compressed, and the log still shows
// their text, for a stored level and a refused one alike.
TEST_P(LevelServerTest, TheLogShowsAnUploadsReplyTextWhenItWentOutCompressed) {
  ASSERT_TRUE(server_.running());
  struct Case {
    const char* what;
    GameForm form;
    const char* reply;  // the log line ends with it
  };
  GameForm refused = GameForm::forLevel("Refused", zipOfLevel("Refused"));
  refused.find("theme")->value = "1e3";
  const Case cases[] = {
      {"a stored level", GameForm::forLevel("Zipped", zipOfLevel("Zipped")), "\"success:"},
      {"a refused form", refused, "not a number: theme"},
  };
  for (const Case& c : cases) {
    const std::string body = c.form.body();
    const std::string answer = servertest::rawExchange(
        server_.port(),
        "POST /rvlup HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip\r\nConnection: close\r\n"
        "Content-Type: " +
            GameForm::contentType() + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    // The reply really went out compressed, or this test shows nothing.
    EXPECT_NE(answer.find("Content-Encoding: gzip"), std::string::npos) << c.what << ": " << answer;
  }
  server_.stop();
  const std::vector<std::string> log = server_.logLines();
  ASSERT_EQ(log.size(), std::size(cases)) << ::testing::PrintToString(log);
  for (const Case& c : cases) {
    const std::string line = servertest::lineWith(log, std::string(" ") + c.reply);
    EXPECT_NE(line, "") << c.what << ": " << ::testing::PrintToString(log);
    // Nothing of the compressed bytes: gzip's magic never reaches the log.
    EXPECT_EQ(line.find("\x1f"), std::string::npos) << c.what;
    EXPECT_EQ(line.find('?'), std::string::npos) << c.what << ": " << line;
  }
}

TEST_P(LevelServerTest, RefusesAnOversizeBodyBeforeReadingItAndServesOnlyStoredLevels) {
  ASSERT_TRUE(server_.running());
  const Answer empty = servertest::post(server_.port(), "/rvlup", "", "application/octet-stream");
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "\"empty\"");
  // Only the head is sent: the answer comes without waiting for the announced body.
  const std::string big = servertest::rawExchange(
      server_.port(), "POST /rvlup HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + GameForm::contentType() +
                          "\r\nContent-Length: 2147483648\r\n\r\n");
  EXPECT_EQ(big.rfind("HTTP/1.1 413", 0), 0u) << big;

  // A level file planted below the shared range, and paths that try to leave the folder.
  std::filesystem::create_directories(data_ + "/levels");
  {
    std::FILE* f = std::fopen((data_ + "/levels/1999.zip").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  for (const char* path : {"/1999.zip", "/2000.zip", "/levels.sqlite", "/../levels.sqlite", "/%2e%2e/levels.sqlite",
                           "/levels/1999.zip", "/9999999999.zip", "/2000.zip/..", "/-2000.zip"}) {
    EXPECT_EQ(servertest::get(server_.port(), path).status, 404) << path;
  }
}

TEST_P(LevelServerTest, ManyClientsAtOnceLoseNothingAndNeverShareACode) {
  ASSERT_TRUE(server_.running());
  constexpr int kUploads = 200;
  // Every level four times over, twenty clients at once: on the shared store each is a
  // request through the object store, the storm's real cost.
  constexpr int kDownloads = 4 * kUploads;
  constexpr int kThreads = 20;
  const servertest::UploadRound round = servertest::uploadAtOnce({server_.port()}, kUploads, kThreads, "Level ");
  const std::vector<std::string>& archives = round.archives;
  std::vector<std::string> replies;
  for (const Answer& a : round.replies) replies.push_back(a.body);

  std::map<std::int32_t, std::size_t> levelOfId;
  for (std::size_t k = 0; k < replies.size(); ++k) {
    const std::optional<std::string> code = servertest::codeOfReply(replies[k]);
    ASSERT_TRUE(code) << k << ": " << round.replies[k].status << " " << replies[k] << " " << round.replies[k].error;
    EXPECT_TRUE(levelOfId.emplace(*decodeLevelCode(*code), k).second) << "code given twice: " << *code;
  }
  ASSERT_EQ(levelOfId.size(), static_cast<std::size_t>(kUploads));
  EXPECT_EQ(levelOfId.begin()->first, kFirstSharedLevelId);
  EXPECT_EQ(levelOfId.rbegin()->first, kFirstSharedLevelId + kUploads - 1);

  const std::vector<std::pair<std::int32_t, std::size_t>> ids(levelOfId.begin(), levelOfId.end());
  std::atomic<int> wrong{0};
  servertest::inParallel(kThreads, kDownloads, [&](int i) {
    const auto& [id, level] = ids[static_cast<std::size_t>(i) % ids.size()];
    const Answer a = servertest::get(server_.port(), "/" + std::to_string(id) + ".zip");
    if (a.status != 200 || a.body != archives[level]) ++wrong;
  });
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(storedFileCount(), 2u * kUploads);
}

TEST_P(LevelServerTest, ABurstOfPlayersWaitsInTheQueueWhileTheServerIsBusy) {
  ASSERT_TRUE(server_.running());
  // A server too busy to accept for a moment: every player's connection waits for it
  // instead of losing its handshake (and, under load, its upload).
  constexpr int kPlayers = 64;
  server_.freeze(true);
  const int taken = servertest::connectionsTakenAtOnce(server_.port(), kPlayers);
  server_.freeze(false);
  EXPECT_EQ(taken, kPlayers);
  EXPECT_EQ(servertest::get(server_.port(), "/2000.zip").status, 404);
}

TEST_P(LevelServerTest, AKilledServerKeepsEveryLevelWhoseCodeItAnswered) {
  ASSERT_TRUE(server_.running());
  servertest::EndlessUploads uploads({server_.port()}, 8);
  // Killed while the uploads keep coming, not between them.
  ASSERT_TRUE(uploads.waitUntil([&] { return uploads.answered() >= 40; }));
  server_.kill9();
  const std::map<std::string, std::string> answered = uploads.stop();
  EXPECT_EQ(uploads.codesGivenTwice(), 0);

  // Started again on the same store; a shared one sweeps every abandoned upload right after
  // its start, here a day later.
  if (shared()) servertest::sharedStore().ageNotes(place_);
  LevelServerProcess again(RV_LEVELSERVER_BINARY, data_, storageArgs_);
  ASSERT_TRUE(again.running());
  for (const auto& [code, archive] : answered) {
    const Answer a = servertest::get(again.port(), "/" + std::to_string(*decodeLevelCode(code)) + ".zip");
    EXPECT_EQ(a.status, 200) << code;
    EXPECT_TRUE(a.body == archive) << code;
  }
  // What the killed server had half-stored is gone: scratch is empty and every file left
  // belongs to a level, two files each.
  if (shared()) {
    EXPECT_TRUE(servertest::waitFor([&] {
      return servertest::sharedStore().postgres().queryValue(place_.database, "SELECT count(*) FROM pending_uploads") ==
             "0";
    }));
  }
  EXPECT_TRUE(std::filesystem::is_empty(data_ + "/tmp"));
  const std::size_t files = storedFileCount();
  EXPECT_EQ(files % 2, 0u);
  EXPECT_GE(files, 2 * answered.size());
  if (shared()) {
    EXPECT_EQ(std::to_string(files / 2),
              servertest::sharedStore().postgres().queryValue(place_.database, "SELECT count(*) FROM levels"));
  }
  // The first new level takes an id no stored one has: no code is given twice. The
  // folder's ids follow each other; the database gives a killed upload's id again.
  const Answer fresh = upload(again.port(), GameForm::forLevel("After", zipOfLevel("After")));
  const std::optional<std::string> code = servertest::codeOfReply(fresh.body);
  ASSERT_TRUE(code) << fresh.body;
  EXPECT_EQ(answered.count(*code), 0u);
  if (!shared()) {
    EXPECT_EQ(static_cast<std::size_t>(*decodeLevelCode(*code)), kFirstSharedLevelId + files / 2);
  }
}

TEST_P(LevelServerTest, AStopSignalTheInstantItListensStopsItCleanly) {
  // SIGTERM the moment the line naming the port is read, before the server may have begun
  // to wait for it: never lost, never the signal's default death. A signal left to its
  // default anywhere after the line (a thread that does not block it) ends the first start
  // already; the stop taken before serving begins, which a start shows only now and then,
  // is made every time by LevelServerStop in this program. A few starts each, then.
  const int starts = shared() ? 3 : 10;
  for (int i = 0; i < starts; ++i) {
    LevelServerProcess quick(RV_LEVELSERVER_BINARY, outside_.file("quick"), storageArgs_);
    ASSERT_TRUE(quick.running()) << "start " << i;
    const int status = quick.stop();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "start " << i << ": status " << status;
  }
}

#ifdef RV_LEVELSERVER_PROGRAM_TESTS
TEST(LevelServerProgram, HelpNamesItsOptions) {
  TempFolder folder("levelserver-help");
  const std::string out = folder.file("help.txt");
  ASSERT_EQ(std::system((std::string(RV_LEVELSERVER_BINARY) + " --help > " + out).c_str()), 0);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* option : {"--data", "--host", "--port", "--max-body", "--threads", "POST /rvlup", "8733", "--config",
                             "--storage", "--postgresql", "--s3-endpoint", "--s3-bucket", "--downloads"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  EXPECT_NE(std::system((std::string(RV_LEVELSERVER_BINARY) + " --port 70000 2>/dev/null").c_str()), 0);
}

// What is no settings file stops the server at its start with a line saying why, before
// it reads more than a settings file may hold.
TEST(LevelServerProgram, RefusesWhatIsNoSettingsFile) {
  TempFolder folder("levelserver-config");
  {
    std::ofstream big(folder.file("big.conf"));
    big << "port = 0\n";
    for (int i = 0; i < 3000; ++i) big << "# a comment line that makes the file grow past its bound\n";
  }
  std::filesystem::create_directory(folder.file("folder.conf"));
  struct Case {
    std::string path;
    const char* says;
  };
  const Case cases[] = {
      {folder.file("big.conf"), "holds more than 65536 bytes"},
      {"/dev/zero", "holds more than 65536 bytes"},
      {folder.file("folder.conf"), "cannot read"},
      {folder.file("missing.conf"), "cannot read"},
  };
  for (const Case& c : cases) {
    const std::string err = folder.file("err.txt");
    const std::string command = std::string(RV_LEVELSERVER_BINARY) + " --port 0 --data " + folder.file("data") +
                                " --config " + c.path + " > /dev/null 2> " + err;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.path << ": " << status;
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.says), std::string::npos) << c.path << ": " << text;
  }
}

// A setting refused at the start is told in its one line, the whole usage not after it; a
// word the program does not take adds where the words it takes are listed.
TEST(LevelServerProgram, ARefusedSettingIsToldInItsOneLine) {
  TempFolder folder("levelserver-refusals");
  struct Case {
    std::string args;
    std::vector<std::string> lines;  // what each line of stderr begins with
  };
  const Case cases[] = {
      {"--storage shared --postgresql 'host=127.0.0.1 port=1' --s3-endpoint 127.0.0.1:1 --orphan-grace 10",
       {"rallyvane-levelserver: orphan_grace 10 s is below the upload budget plus the deletes' time-outs (41 s + 22 s"
        " = 63 s): a sweep sooner would race a failed upload deleting its own files"}},
      {"--threads lots", {"rallyvane-levelserver: ", "rallyvane-levelserver --help lists the options and settings"}},
      {"--no-such-setting 1",
       {"rallyvane-levelserver: ", "rallyvane-levelserver --help lists the options and settings"}},
  };
  for (const Case& c : cases) {
    const std::string err = folder.file("err.txt");
    const std::string command = "timeout 120 " + std::string(RV_LEVELSERVER_BINARY) + " --port 0 --data " +
                                folder.file("data") + " " + c.args + " > /dev/null 2> " + err;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.args << ": " << status;
    std::ifstream in(err);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.args << ": " << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
  }
}

// The server an operator builds, with the project's own options (the tests among them),
// holds no test seam: the variable that stops a sweeper is not even a word of its program.
// The tests' own build, which holds it, shows the search finds it where it is.
TEST(LevelServerProgram, TheServerOperatorsBuildHoldsNoTestSeam) {
  const auto holds = [](const std::string& program, const std::string& word) {
    std::ifstream in(program, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(in && bytes.size() > 100000u) << program;
    return bytes.find(word) != std::string::npos;
  };
  EXPECT_FALSE(holds(RV_LEVELSERVER_BINARY, "RV_LEVELSERVER_STALL_SWEEP"));
  EXPECT_TRUE(holds(RV_LEVELSERVER_SEAMS_BINARY, "RV_LEVELSERVER_STALL_SWEEP"));
}
#endif

}  // namespace
