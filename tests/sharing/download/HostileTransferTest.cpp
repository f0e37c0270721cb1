// What a hostile level server, or a hostile level another player shared, can send the game
// through the download, and what it finds on disk afterwards: nesting the property-list
// reader must never see, gzip bombs, an encoding the game did not ask for, a trickle that
// never ends, archives padded with junk. Each ends in its alert within a bounded time and a
// bounded growth of resident memory, leaves nothing outside the level's folder (and nothing
// of a refused level inside it), and the game then still fetches and rides a good level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/state/LevelCode.h"
#include "sharing/LevelDownload.h"
#include "sharing/OnlineLevelPlay.h"
#include "sharing/Sharing.h"
#include "tests/ResidentMemory.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/GzipBomb.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/sharing/DownloadTestSupport.h"
#include "tests/sharing/HostileLevels.h"

namespace {

namespace fs = std::filesystem;
using nettest::FaultServer;

constexpr std::uint64_t kMemoryBound = 64ull << 20;
constexpr const char* kInvalid = "Level Download Failed";
constexpr const char* kTransport = "Error Downloading Level";

// The download's replies, as the game's delegate hands them on.
struct Replies : net::HTTPRequestDelegate {
  explicit Replies(GameData& gd) : gd(gd) {}
  void requestFinished(net::HTTPRequest& r) override {
    sharing::levelDownloadFinished(gd, r);
    ++count;
  }
  void requestFailed(net::HTTPRequest& r) override {
    sharing::levelDownloadFailed(gd, r);
    ++count;
  }
  GameData& gd;
  int count = 0;
};

std::string gzipAnswer(const std::string& body, const std::string& encoding = "gzip") {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Encoding: " + encoding +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// What the game's temporary files go to in these tests.
std::size_t filesIn(const std::string& folder) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_directory(ec)) ++n;
  }
  return n;
}

// The level folder's files and their size in all.
std::uint64_t bytesUnder(const std::string& folder) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return total;
}

TEST(HostileTransfer, HostileDownloadsEndInTheirAlertWithinBounds) {
  constexpr std::int32_t kId = 7001;
  TempFolder temp("hostile-tmp");
  ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
  const std::string good = levelArchiveBytes({{"level.dat", downloadLevelXml("Fine")}});
  const struct {
    const char* what;
    std::string reply;
    bool trickle;
    const char* title;
    const char* why;
  } cases[] = {
      {"nesting 1,000", FaultServer::response(200, levelArchiveBytes({{"level.dat", nestedLevelXml(1000, true)}})),
       false, kInvalid, "is no level file"},
      {"nesting 100,000", FaultServer::response(200, levelArchiveBytes({{"level.dat", nestedLevelXml(100000, false)}})),
       false, kInvalid, "is no level file"},
      {"nesting 1,000,000",
       FaultServer::response(200, levelArchiveBytes({{"level.dat", nestedLevelXml(1000000, false)}})), false, kInvalid,
       "is no level file"},
      {"gzip bomb of 1 GiB", gzipAnswer(nettest::gzipBomb(1ull << 30)), false, kTransport, "did not ask for"},
      {"gzip bomb of 16 GiB", gzipAnswer(nettest::gzipBomb(16ull << 30)), false, kTransport, "did not ask for"},
      // Taken as it came, this archive would be a level: the encoding alone refuses it.
      {"an encoding not asked for", gzipAnswer(good, "deflate"), false, kTransport, "did not ask for"},
      {"a byte every 5 s", "", true, kTransport, "timed out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DownloadPlayer p;
    Replies replies(*p.gd);
    // After the listener: its last drain must reach a listener still there.
    nettest::GameThread game;
    nettest::FaultServer server([&c](nettest::FaultConnection& conn) {
      if (!conn.readRequest()) return;
      if (c.trickle) {
        conn.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nPK");
        conn.drip(std::string(100000, 'x'), 5.0);
        return;
      }
      conn.send(c.reply);
      conn.close();
    });
    const residentmemory::PeakGrowth growth;
    p.askFor(kId, "abcd");
    // A short deadline, so the trickle ends in this test's time; the idle time-out (ten
    // seconds) never fires on a byte every five.
    sharing::LevelDownloadRoute route{"http://127.0.0.1:" + std::to_string(server.port()), &replies, 2.0};
    p.world.network = &game.client;
    playOnlineLevel(*p.gd, p.world, kId, false, route);
    ASSERT_TRUE(game.drainUntil([&] { return replies.count > 0; }, 120.0));

    EXPECT_EQ(p.gd->ui_alert_title(), c.title);
    EXPECT_TRUE(p.logged(c.why));
    EXPECT_EQ(p.gd->fade_function(), 0);
    EXPECT_EQ(p.gd->downloaded_levels_size(), 0);
    EXPECT_LT(growth.bytes(), kMemoryBound);
    EXPECT_EQ(p.filesOutside(p.levelFolder(kId)), std::vector<std::string>());
    EXPECT_FALSE(fs::exists(p.levelFolder(kId)));
    EXPECT_EQ(filesIn(temp.path()), 0u) << "temporary files left";
    server.stop();
  }
}

// A level already on disk is checked as a fresh download would be before it is ridden: a
// refused one goes with its folder and the player is told, so it cannot crash the game at
// every attempt, and nothing is asked of any server.
TEST(HostileTransfer, AHostileLevelFoundOnDiskIsRemovedAndTheGameRidesAGoodOneAfterwards) {
  TempFolder data("hostile-server");
  servertest::LevelServerProcess levelServer(RV_LEVELSERVER_BINARY, data.path());
  ASSERT_TRUE(levelServer.running());
  DownloadPlayer p;
  Replies replies(*p.gd);
  nettest::GameThread game;
  const sharing::LevelDownloadRoute route{"http://127.0.0.1:" + std::to_string(levelServer.port()), &replies};
  const struct {
    std::int32_t id;
    int depth;
    bool closed;
  } cases[] = {{71, 1000, true}, {72, 100000, false}, {73, 1000000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    fs::create_directories(p.levelFolder(c.id));
    const std::string level = nestedLevelXml(c.depth, c.closed);
    const std::string path = p.levelFolder(c.id) + std::to_string(c.id) + ".dat";
    ASSERT_TRUE(writeFileAtomic(path, level.data(), level.size()));
    p.gd->setUi_alert_on(false);
    const residentmemory::PeakGrowth growth;
    p.askFor(c.id, "abcd");
    p.world.network = &game.client;
    playOnlineLevel(*p.gd, p.world, c.id, false, route);
    EXPECT_TRUE(p.gd->ui_alert_on());
    EXPECT_EQ(p.gd->ui_alert_title(), kInvalid);
    EXPECT_TRUE(p.logged("on disk is no level file"));
    EXPECT_FALSE(fs::exists(p.levelFolder(c.id)));
    EXPECT_EQ(p.gd->fade_function(), 0);
    EXPECT_EQ(p.gd->downloaded_levels_size(), 0);
    EXPECT_LT(growth.bytes(), kMemoryBound);
  }
  EXPECT_EQ(replies.count, 0);

  // A good level shared on the same server comes down and is ridden.
  const std::string archive = servertest::levelArchive("Still Riding");
  const servertest::Answer posted =
      servertest::post(levelServer.port(), "/rvlup", servertest::GameForm::forLevel("Still Riding", archive).body(),
                       servertest::GameForm::contentType());
  const std::optional<std::string> code = servertest::codeOfReply(posted.body);
  ASSERT_TRUE(code) << posted.body;
  const std::optional<std::int32_t> id = decodeLevelCode(*code);
  ASSERT_TRUE(id);
  p.gd->setUi_alert_on(false);
  p.askFor(*id, *code);
  p.world.network = &game.client;
  playOnlineLevel(*p.gd, p.world, *id, false, route);
  ASSERT_TRUE(game.drainUntil([&] { return replies.count > 0; }, 120.0));
  EXPECT_FALSE(p.gd->ui_alert_on()) << p.gd->ui_alert_title();
  EXPECT_EQ(p.gd->actual_level_name(), "Still Riding");
  EXPECT_EQ(p.gd->fade_function(), 2);
}

// A good level followed by sixty entries of a mebibyte each: the level is ridden, and
// nothing but the level file ever lands in its folder (the junk is never unpacked at all).
TEST(HostileTransfer, JunkEntriesAfterTheLevelNeverReachTheDisk) {
  constexpr std::int32_t kId = 7002;
  std::vector<TestEntry> entries{{"level.dat", downloadLevelXml("Padded")}};
  for (int i = 0; i < 60; ++i) entries.push_back({"junk" + std::to_string(i) + ".bin", std::string(1u << 20, '\0')});
  const std::string archive = levelArchiveBytes(entries);
  ASSERT_LT(archive.size(), sharing::kMaxLevelArchiveBytes);
  DownloadPlayer p;
  Replies replies(*p.gd);
  nettest::GameThread game;
  nettest::FaultServer server([&archive](nettest::FaultConnection& conn) {
    if (!conn.readRequest()) return;
    conn.send(FaultServer::response(200, archive));
    conn.close();
  });
  p.askFor(kId, "abce");
  p.world.network = &game.client;
  playOnlineLevel(*p.gd, p.world, kId, false, {"http://127.0.0.1:" + std::to_string(server.port()), &replies});
  ASSERT_TRUE(game.drainUntil([&] { return replies.count > 0; }, 120.0));
  EXPECT_EQ(p.gd->fade_function(), 2) << p.gd->ui_alert_title();
  ASSERT_EQ(p.gd->downloaded_levels_size(), 1);
  // The server answers the thumbnail's fetch with the archive too; that answer is no picture
  // and goes once it is in, so the folder is looked at after that.
  ASSERT_TRUE(game.drainUntil([&] { return p.logged("comes without a thumbnail"); }, 120.0));
  const std::string folder = p.levelFolder(kId);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{std::to_string(kId) + ".dat"});
  EXPECT_LT(bytesUnder(folder), 64u << 10);
  EXPECT_FALSE(p.logged("junk"));  // none was written, so none had to go again
  EXPECT_EQ(p.filesOutside(folder), std::vector<std::string>());
  server.stop();
}

// A download that runs on offers Cancel after a few seconds; pressed, the download stops
// there, its temporary file and the level's folder go, and no reply ever arrives.
TEST(HostileTransfer, TheWaitBoxOffersCancelAndCancellingCleansUp) {
  constexpr std::int32_t kId = 7004;
  TempFolder temp("cancel-tmp");
  ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
  DownloadPlayer p;
  Replies replies(*p.gd);
  nettest::GameThread game;
  nettest::FaultServer server([](nettest::FaultConnection& conn) {
    if (!conn.readRequest()) return;
    conn.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nPK\x03\x04");
    conn.drip(std::string(100000, 'x'), 0.5);
  });
  p.askFor(kId, "abcg");
  p.world.network = &game.client;
  playOnlineLevel(*p.gd, p.world, kId, false, {"http://127.0.0.1:" + std::to_string(server.port()), &replies});
  EXPECT_EQ(p.gd->ui_alert_ok_button_title(), "");
  ASSERT_TRUE(game.drainUntil([&] { return p.gd->ui_alert_ok_button_title() == "Cancel"; }, 120.0));
  EXPECT_EQ(p.gd->ui_alert_title(), "Downloading Level");
  ASSERT_TRUE(game.drainUntil([&] { return filesIn(temp.path()) > 0; }, 120.0));

  p.gd->setUi_alert_on(false);  // what the alert's one button does
  ASSERT_TRUE(game.drainUntil([&] { return p.logged("Downloading Level cancelled by the player"); }, 120.0));
  game.drainFor(0.5);
  EXPECT_EQ(replies.count, 0);
  EXPECT_FALSE(p.gd->ui_alert_on());
  EXPECT_EQ(filesIn(temp.path()), 0u);
  EXPECT_FALSE(fs::exists(p.levelFolder(kId)));
  EXPECT_EQ(p.gd->fade_function(), 0);
  server.stop();
}

}  // namespace
