// The upload against a scripted level server: every answer the reply grammar knows, and
// the failures of the way there (error pages, garbage, a stalled server, a reply cut short;
// a refused port and a name found nowhere, told apart with the address), the form the game
// posts, the slot its code goes to, and the level list.
#include <gtest/gtest.h>

#include <netdb.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/SaveSlots.h"
#include "net/HTTPRequest.h"
#include "net/Transport.h"
#include "sharing/Sharing.h"
#include "tests/net/kit/FaultServer.h"
#include "tests/net/kit/MultipartParser.h"
#include "tests/sharing/upload/SharingTestSupport.h"

namespace {

using sharingtest::SharingGame;

constexpr std::int32_t kFileId = 7;
const std::string kArchive = "PK\x03\x04 an archive";
const std::string kThumbnail = "\xFF\xD8\xFF a thumbnail";

// What the scripted server does with one post.
struct Step {
  enum Kind { Reply, Stall, Garbage, Cut, Gate } kind = Reply;
  int status = 200;
  std::string body;
};
Step reply(const std::string& body, int status = 200) { return {Step::Reply, status, body}; }
Step act(Step::Kind kind) { return {kind, 200, ""}; }

// Answers the n-th post with the n-th step (the last one again after the end). A gated
// step answers `"success:abcd"` once the test opens the gate.
class ScriptedLevelServer {
 public:
  explicit ScriptedLevelServer(std::vector<Step> steps)
      : steps_(std::move(steps)), server_([this](nettest::FaultConnection& conn) { serve(conn); }) {}
  ~ScriptedLevelServer() {
    open();
    server_.stop();
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
  int posts() const { return posts_; }
  std::vector<nettest::ReceivedRequest> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  void open() { gate_open_ = true; }

 private:
  void serve(nettest::FaultConnection& conn) {
    for (;;) {
      std::optional<nettest::ReceivedRequest> request = conn.readRequest();
      if (!request) return;
      Step step;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(*request);
        step = steps_[std::min(received_.size(), steps_.size()) - 1];
      }
      ++posts_;
      switch (step.kind) {
        case Step::Reply:
          if (!conn.send(nettest::FaultServer::response(step.status, step.body))) return;
          break;
        case Step::Stall:
          return conn.hold();
        case Step::Garbage:
          conn.send("\x16\x03\x01 this is no HTTP at all\r\n\r\n");
          return conn.close();
        case Step::Cut:
          conn.send("HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n\"succ");
          return conn.close();
        case Step::Gate:
          // Bounded, so a test that fails before opening the gate still ends.
          for (int i = 0; i < 60000 && !gate_open_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          if (!conn.send(nettest::FaultServer::response(200, "\"success:abcd\""))) return;
          break;
      }
    }
  }

  std::vector<Step> steps_;
  std::mutex mutex_;
  std::vector<nettest::ReceivedRequest> received_;
  std::atomic<int> posts_{0};
  std::atomic<bool> gate_open_{false};
  nettest::FaultServer server_;
};

// Where the game's level server address points: at the scripted server, at a free port
// with nothing listening, or at a name that is found nowhere.
enum class Address { Server, RefusedPort, UnknownHost };

struct ReplyCase {
  const char* name;
  std::vector<Step> steps;
  Address at = Address::Server;
  double timeOut = sharing::kUploadTimeOutSeconds;
  int posts;
  std::string code;  // "" for a failed upload
};

std::ostream& operator<<(std::ostream& os, const ReplyCase& c) { return os << c.name; }

class UploadReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(UploadReplies, EndAsTheGrammarSays) {
  const ReplyCase& c = GetParam();
  ScriptedLevelServer server(c.steps);
  std::string address = server.address();
  if (c.at == Address::RefusedPort) address = "http://127.0.0.1:" + std::to_string(nettest::refusedPort());
  if (c.at == Address::UnknownHost) address = "http://no-level-server.test:8080";
  SharingGame game(address);
  // No name is looked up beyond this machine: the unknown one is answered here.
  game.thread.client.setResolver([](const std::string& host, std::uint16_t port) {
    if (host == "no-level-server.test") return net::ResolveResult{{}, EAI_NONAME};
    return net::systemResolve(host, port);
  });
  sharingtest::addSlot(*game.gd, kFileId);
  sharingtest::writeLevelFiles(kFileId, "Hill", kArchive, kThumbnail);

  ASSERT_TRUE(game.share(0, c.timeOut));
  EXPECT_EQ(server.posts(), c.posts);
  GameData& gd = *game.gd;
  if (c.code.empty()) {
    EXPECT_TRUE(gd.ui_alert_on());
    EXPECT_EQ(gd.ui_alert_title(), "Upload Failed");
    // Reaching no server at all is told apart from a server that failed, with the address.
    EXPECT_EQ(gd.ui_alert_message(), c.at == Address::Server ? "Make sure your connection is ok, and try again later."
                                                             : "No level server answered at " + address +
                                                                   ". Check the level server address, and try again.");
    EXPECT_EQ(gd.ui_alert_ok_button_title(), "OK");
    EXPECT_EQ(gd.ui_alert_cancel_button_title(), "");
    EXPECT_EQ(editor::getSaveSlotLevelUid(gd, 0), "");
    EXPECT_EQ(game.achievementPercent("achievement.mac.build_a_level"), 0.0f);
  } else {
    EXPECT_FALSE(gd.ui_alert_on());
    EXPECT_EQ(gd.ui_alert_action(), -1);
    EXPECT_EQ(editor::getSaveSlotLevelUid(gd, 0), c.code);
    EXPECT_EQ(gd.le_reshare_code(), c.code);
    EXPECT_EQ(game.achievementPercent("achievement.mac.build_a_level"), 100.0f);
    EXPECT_TRUE(std::filesystem::exists(GameData::userPrefsPath()));
  }
  EXPECT_FALSE(gd.ui_alert_progress_on());
}

const Step kEmpty = reply("\"empty\"");

INSTANTIATE_TEST_SUITE_P(
    Sharing, UploadReplies,
    ::testing::Values(
        ReplyCase{"success", {reply("\"success:abcd\"")}, Address::Server, 20.0, 1, "ABCD"},
        ReplyCase{"upper_case_code", {reply("\"success:K7VQ\"")}, Address::Server, 20.0, 1, "K7VQ"},
        ReplyCase{"success_after_one_empty", {kEmpty, reply("\"success:wxyz\"")}, Address::Server, 20.0, 2, "WXYZ"},
        ReplyCase{
            "success_after_two_empty", {kEmpty, kEmpty, reply("\"success:a2b3\"")}, Address::Server, 20.0, 3, "A2B3"},
        ReplyCase{"three_empty", {kEmpty, kEmpty, kEmpty, reply("\"success:abcd\"")}, Address::Server, 20.0, 3, ""},
        ReplyCase{"success_prefix_alone", {reply("\"success:")}, Address::Server, 20.0, 1, ""},
        ReplyCase{"empty_code", {reply("\"success:\"")}, Address::Server, 20.0, 1, ""},
        ReplyCase{"five_characters", {reply("\"success:abcde\"")}, Address::Server, 20.0, 1, ""},
        ReplyCase{"outside_the_alphabet", {reply("\"success:ab1l\"")}, Address::Server, 20.0, 1, ""},
        ReplyCase{"no_closing_quote", {reply("\"success:abcd")}, Address::Server, 20.0, 1, ""},
        ReplyCase{"not_found", {reply("\"success:abcd\"", 404)}, Address::Server, 20.0, 1, ""},
        ReplyCase{"html_page", {reply("<html><body>It works!</body></html>")}, Address::Server, 20.0, 1, ""},
        ReplyCase{"garbage", {act(Step::Garbage)}, Address::Server, 20.0, 1, ""},
        ReplyCase{"stalled_server", {act(Step::Stall)}, Address::Server, 1.0, 1, ""},
        ReplyCase{"refused_port", {reply("\"success:abcd\"")}, Address::RefusedPort, 20.0, 0, ""},
        ReplyCase{"unknown_host", {reply("\"success:abcd\"")}, Address::UnknownHost, 20.0, 0, ""},
        ReplyCase{"closed_mid_reply", {act(Step::Cut)}, Address::Server, 20.0, 1, ""}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// The form carries the twelve fields in the order they are added (a multipart body holds
// the values first, then the files), the files under the names the server keeps them by,
// and the file number as the slot.
TEST(SharingUpload, PostsTheLevelsFormInOrder) {
  ScriptedLevelServer server({reply("\"success:abcd\"")});
  SharingGame game(server.address() + "/");
  sharingtest::addSlot(*game.gd, 3);
  sharingtest::addSlot(*game.gd, kFileId, 125.9f, 48250);
  sharingtest::writeLevelFiles(kFileId, "", kArchive, kThumbnail, 5);
  ASSERT_TRUE(game.share(1));

  const std::vector<nettest::ReceivedRequest> got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].path, "/rvlup");
  const std::optional<std::string> boundary = nettest::multipartBoundary(got[0].header("content-type"));
  ASSERT_TRUE(boundary);
  const auto parts = nettest::parseMultipart(got[0].body, *boundary);
  ASSERT_TRUE(parts);
  struct Expected {
    std::string name, data, fileName, type;
  };
  const std::vector<Expected> want = {
      {"name", "level_save_7", "", ""},
      {"theme", "5", "", ""},
      {"difficulty", "1", "", ""},
      {"weather", "3", "", ""},
      {"edit_time", "125", "", ""},
      {"best_time", "48250", "", ""},
      {"save_slot", "7", "", ""},
      {"gc_alias", "NO GC", "", ""},
      {"gc_id", "NO GC", "", ""},
      {"game_ver", "1.0", "", ""},
      {"level_file", kArchive, "level_save_7.zip", "application/zip"},
      {"level_thumb", kThumbnail, "level_save_7.jpg", "image/jpeg"},
  };
  ASSERT_EQ(parts->size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const nettest::MultipartPart& p = (*parts)[i];
    EXPECT_EQ(p.name, want[i].name) << i;
    EXPECT_EQ(p.data, want[i].data) << want[i].name;
    EXPECT_EQ(p.file_name.value_or(""), want[i].fileName) << want[i].name;
    EXPECT_EQ(p.content_type.value_or(""), want[i].type) << want[i].name;
  }
  // The level's name comes from its file; an unnamed one goes up as its file name.
  EXPECT_EQ(game.gd->levelName(), "");
  EXPECT_EQ(editor::getSaveSlotLevelUid(*game.gd, 1), "ABCD");
  EXPECT_EQ(editor::getSaveSlotLevelUid(*game.gd, 0), "");
}

// An "empty" answer is followed by the next post with the wait box still up: the player
// waits for one share, not three.
TEST(SharingUpload, WaitBoxStaysUpAcrossEmptyAnswers) {
  ScriptedLevelServer server({kEmpty, act(Step::Gate)});
  SharingGame game(server.address());
  sharingtest::addSlot(*game.gd, kFileId);
  sharingtest::writeLevelFiles(kFileId, "Hill", kArchive, kThumbnail);
  game.openWaitBox(0);
  sharing::uploadLevel(*game.gd, game.world(), kFileId, 0);
  ASSERT_TRUE(game.thread.drainUntil([&] { return server.posts() == 2; }));
  game.thread.drainFor(0.1);
  EXPECT_TRUE(game.gd->ui_alert_on());
  EXPECT_EQ(game.gd->ui_alert_title(), "Sharing Level");
  EXPECT_TRUE(game.gd->ui_alert_progress_on());
  EXPECT_EQ(game.gd->upload_fail_count(), 1);
  server.open();
  ASSERT_TRUE(game.waitForAnswer());
  EXPECT_FALSE(game.gd->ui_alert_on());
  EXPECT_EQ(editor::getSaveSlotLevelUid(*game.gd, 0), "ABCD");
}

// The answer goes to the slot holding the posted file number when it arrives: a slot that
// moved up the list still gets its code, a deleted one leaves nobody else with it.
TEST(SharingUpload, CodeFollowsTheFileNumber) {
  struct Case {
    const char* name;
    bool deleteUploaded;
    std::vector<std::string> codes;  // the slots' codes afterwards
  };
  for (const Case& c : {Case{"moved", false, {"ABCD"}}, Case{"deleted", true, {""}}}) {
    SCOPED_TRACE(c.name);
    ScriptedLevelServer server({act(Step::Gate)});
    SharingGame game(server.address());
    sharingtest::addSlot(*game.gd, 2);
    sharingtest::addSlot(*game.gd, kFileId);
    sharingtest::writeLevelFiles(kFileId, "Hill", kArchive, kThumbnail);
    game.openWaitBox(1);
    sharing::uploadLevel(*game.gd, game.world(), kFileId, 1);
    ASSERT_TRUE(game.thread.drainUntil([&] { return server.posts() == 1; }));
    game.gd->removeSaveSlot(c.deleteUploaded ? 1 : 0);
    server.open();
    ASSERT_TRUE(game.waitForAnswer());
    EXPECT_FALSE(game.gd->ui_alert_on());
    ASSERT_EQ(game.gd->save_slots_count(), 1);
    EXPECT_EQ(editor::getSaveSlotLevelUid(*game.gd, 0), c.codes[0]);
  }
}

// A slot that is not in use, or a file number that is not the slot's, is never posted.
TEST(SharingUpload, RefusesASlotWithoutThatLevel) {
  ScriptedLevelServer server({reply("\"success:abcd\"")});
  SharingGame game(server.address());
  sharingtest::addSlot(*game.gd, kFileId);
  sharingtest::writeLevelFiles(kFileId, "Hill", kArchive, kThumbnail);
  struct Case {
    std::int32_t fileId, slot;
  };
  for (const Case& c : {Case{editor::getSaveSlotFileId(*game.gd, 4), 4}, Case{0, 0}, Case{-1, 0}, Case{kFileId, 1}}) {
    SCOPED_TRACE(testing::Message() << "file " << c.fileId << " slot " << c.slot);
    game.openWaitBox(c.slot);
    sharing::uploadLevel(*game.gd, game.world(), c.fileId, c.slot);
    EXPECT_TRUE(game.gd->ui_alert_on());
    EXPECT_EQ(game.gd->ui_alert_title(), "Upload Failed");
    EXPECT_EQ(game.gd->ui_alert_ok_button_title(), "OK");
  }
  game.thread.drainFor(0.2);
  EXPECT_EQ(server.posts(), 0);
}

// A reply handed over on any other thread than the game's is dropped untouched.
TEST(SharingUpload, RepliesOnlyOnTheGameThread) {
  SharingGame game("http://127.0.0.1:1");
  sharingtest::addSlot(*game.gd, kFileId);
  game.openWaitBox(0);
  const net::RequestPtr request = net::HTTPRequest::requestWithURL(game.thread.client, "http://127.0.0.1:1/rvlup");
  request->setTag(sharing::kLevelUploadTag);
  std::thread other([&] {
    sharing::sharingRequestFinished(*game.gd, *request);
    sharing::sharingRequestFailed(*game.gd, *request);
  });
  other.join();
  EXPECT_TRUE(game.gd->ui_alert_on());
  EXPECT_EQ(game.gd->ui_alert_title(), "Sharing Level");
  sharing::sharingRequestFailed(*game.gd, *request);
  EXPECT_EQ(game.gd->ui_alert_title(), "Upload Failed");
}

// A level list (tag 1) fills the online lists by difficulty; a list that declares an
// entity is refused whole.
TEST(SharingLevelList, FillsTheOnlineListsByDifficulty) {
  struct Case {
    const char* name;
    std::string xml;
    std::vector<int> counts;
  };
  const std::vector<Case> cases = {
      {"list",
       "<levels><level id=\"5001\" difficulty=\"Easy\" name=\"A\"/><level id=\"5002\" difficulty=\"Extreme\"/>"
       "<level id=\"5003\" difficulty=\"weird\"/><level id=\"5004\"/><other difficulty=\"Hard\"/>"
       "<level id=\"5005\" difficulty=\"Hard\"/></levels>",
       {2, 1, 0, 1, 1}},
      {"entity",
       "<!DOCTYPE levels [<!ENTITY x \"boom\">]><levels><level name=\"&x;\" difficulty=\"Easy\"/></levels>",
       {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::RecordingServer server(
        [&](const nettest::ReceivedRequest&, int) { return nettest::FaultServer::response(200, c.xml); });
    SharingGame game(server.url(""));
    const net::RequestPtr request = net::HTTPRequest::requestWithURL(game.thread.client, server.url("/levels.xml"));
    request->setTag(sharing::kLevelListTag);
    sharing::startSharingRequest(*game.gd, request);
    ASSERT_TRUE(game.thread.drainUntil([&] { return request->complete(); }));
    game.thread.drainFor(0.05);
    for (int list = 0; list < 5; ++list) EXPECT_EQ(game.gd->online_levels_count[list], c.counts[list]) << list;
    if (c.counts[1] > 0) {
      EXPECT_EQ(game.gd->online_levels[1][0].objectForKey("id").stringValue(), "5001");
      EXPECT_EQ(game.gd->online_levels[1][0].objectForKey("name").stringValue(), "A");
    }
  }
}

// The level server is one user-defaults key; anything that is not an http(s) address
// leaves the game on its default.
TEST(SharingSettings, LevelServerAddress) {
  struct Case {
    platform::PlistValue setting;
    std::string address;
  };
  const std::vector<Case> cases = {
      {platform::PlistValue(), sharing::kDefaultLevelServer},
      {platform::PlistValue::string("http://levels.example.org:8080/"), "http://levels.example.org:8080"},
      {platform::PlistValue::string("https://example.org/rallyvane//"), "https://example.org/rallyvane"},
      {platform::PlistValue::string("ftp://example.org"), sharing::kDefaultLevelServer},
      {platform::PlistValue::string("example.org"), sharing::kDefaultLevelServer},
      {platform::PlistValue::string("http://example.org/?a=b"), sharing::kDefaultLevelServer},
      {platform::PlistValue::integer(8733), sharing::kDefaultLevelServer},
  };
  TempFolder folder("sharing");
  for (const Case& c : cases) {
    platform::UserDefaults defaults(folder.file("defaults.plist"));
    defaults.setObject(sharing::kLevelServerKey, c.setting);
    EXPECT_EQ(sharing::levelServerAddress(&defaults), c.address) << c.setting.stringValue();
  }
  EXPECT_EQ(sharing::levelServerAddress(nullptr), sharing::kDefaultLevelServer);
  const auto gd = newStore();
  gd->setPrefs(std::make_shared<platform::UserDefaults>(folder.file("other.plist")));
  gd->prefs()->setObject(sharing::kLevelServerKey, platform::PlistValue::string("https://example.org"));
  EXPECT_EQ(sharing::levelServerURL(*gd, "/rvlup"), "https://example.org/rvlup");
}

}  // namespace
