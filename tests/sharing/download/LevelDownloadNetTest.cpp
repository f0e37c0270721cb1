// Fetching a level by its code over the loopback: what a hostile or broken server sends
// ends in an alert with nothing left outside the level's folder (and nothing of it left
// inside), and a level shared through the real level server is fetched, registered and
// ridden.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/state/GameStates.h"
#include "game/state/LevelCode.h"
#include "render/LevelThumbnails.h"
#include "sharing/LevelDownload.h"
#include "sharing/OnlineLevelPlay.h"
#include "sharing/Sharing.h"
#include "tests/net/NetTestSupport.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/sharing/DownloadTestSupport.h"

namespace {

namespace fs = std::filesystem;

// What the game's request delegate does with a download's reply: the wait box closes, then
// the download's own handler runs.
struct GameReplies : net::HTTPRequestDelegate {
  explicit GameReplies(GameData& gd) : gd(gd) {}
  // Downloads from the server on `port`, their replies coming here.
  sharing::LevelDownloadRoute from(int port) { return {"http://127.0.0.1:" + std::to_string(port), this}; }
  void requestFinished(net::HTTPRequest& r) override {
    closeWaitBox();
    sharing::levelDownloadFinished(gd, r);
    ++replies;
  }
  void requestFailed(net::HTTPRequest& r) override {
    closeWaitBox();
    sharing::levelDownloadFailed(gd, r);
    ++replies;
  }
  void closeWaitBox() {
    gd.setUi_alert_action(-1);
    gd.setUi_alert_on(false);
  }
  GameData& gd;
  int replies = 0;
};

// A server that answers every request with the same bytes, then closes (or, with `hold`,
// keeps the connection open as a server still sending would).
nettest::FaultServer answering(std::string bytes, bool hold = false) {
  return nettest::FaultServer([bytes = std::move(bytes), hold](nettest::FaultConnection& c) {
    if (!c.readRequest()) return;
    c.send(bytes);
    if (hold) c.hold();
    c.close();
  });
}

// A real JPEG picture of w x h pixels.
std::string jpegPicture(int w, int h) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 90);
  std::string out;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
      },
      &out, w, h, 3, pixels.data(), 80);
  return out;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string zipBombBytes() {
  const std::vector<std::uint8_t> bomb = zipBomb(200, 200u << 20);
  return std::string(bomb.begin(), bomb.end());
}

TEST(LevelDownloadNet, HostileDownloadsEndInAnAlertAndLeaveNothingBehind) {
  constexpr std::int32_t kId = 3001;
  using nettest::FaultServer;
  const char* kInvalid = "Level Download Failed";
  const char* kTransport = "Error Downloading Level";
  const struct {
    const char* what;
    std::string reply;
    bool hold;
    const char* title;
    const char* why;  // what the game's log says of it
  } cases[] = {
      {"traversal entries",
       FaultServer::response(200, levelArchiveBytes({{"../../../outside.dat", downloadLevelXml("Out")},
                                                     {"/tmp/rv-download-escape.dat", downloadLevelXml("Abs")}})),
       false, kInvalid, "error unzipping file"},
      {"a zip bomb", FaultServer::response(200, zipBombBytes()), false, kInvalid, "error unzipping file"},
      {"no zip after PK", FaultServer::response(200, std::string("PK\x03\x04") + std::string(4000, 'x')), false,
       kInvalid, "[ERROR] Level download failed"},
      {"2 GB announced", "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\nPK\x03\x04", true, kTransport,
       "announced 2147483648 bytes"},
      {"grows past the bound", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nPK\x03\x04" + std::string(17u << 20, 'x'),
       false, kTransport, "grew past"},
      {"a level file the reader rejects", FaultServer::response(200, levelArchiveBytes({{"level.dat", "<plist"}})),
       false, kInvalid, "is no level file"},
      {"a 404", FaultServer::response(404, "PK\x03\x04 not found"), false, kInvalid, "(status 404)"},
      {"garbage", FaultServer::response(200, "<html>hello</html>"), false, kInvalid, "(status 200)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    nettest::GameThread game;
    DownloadPlayer p;
    GameReplies replies(*p.gd);
    FaultServer server = answering(c.reply, c.hold);
    p.askFor(kId, "abcd");
    p.world.network = &game.client;
    playOnlineLevel(*p.gd, p.world, kId, false, replies.from(server.port()));
    EXPECT_EQ(p.gd->ui_alert_title(), "Downloading Level");
    EXPECT_EQ(p.gd->ui_alert_ok_button_title(), "");
    ASSERT_TRUE(game.drainUntil([&] { return replies.replies > 0; }, 120.0));

    EXPECT_TRUE(p.gd->ui_alert_on());
    EXPECT_EQ(p.gd->ui_alert_title(), c.title);
    EXPECT_EQ(p.gd->ui_alert_ok_button_title(), "OK");
    EXPECT_TRUE(p.logged(c.why));
    EXPECT_EQ(p.gd->downloaded_levels_size(), 0);
    EXPECT_EQ(p.gd->fade_function(), 0);
    EXPECT_EQ(p.filesOutside(p.levelFolder(kId)), std::vector<std::string>());
    // Nothing of it stays, so the next attempt downloads again.
    EXPECT_FALSE(fs::exists(p.levelFolder(kId)));
    EXPECT_FALSE(fs::exists("/tmp/rv-download-escape.dat"));
    server.stop();
  }
}

// A download that reaches no server says so and names the address it tried, as a share
// does; one that reached a server which then failed it speaks of the connection.
TEST(LevelDownloadNet, ARefusedPortNamesTheAddressTried) {
  nettest::GameThread game;
  DownloadPlayer p;
  GameReplies replies(*p.gd);
  p.askFor(42, "aabq");
  p.world.network = &game.client;
  const int port = nettest::refusedPort();
  playOnlineLevel(*p.gd, p.world, 42, false, replies.from(port));
  ASSERT_TRUE(game.drainUntil([&] { return replies.replies > 0; }, 120.0));
  EXPECT_EQ(p.gd->ui_alert_title(), "Error Downloading Level");
  const std::string address = "http://127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(p.gd->ui_alert_message(), sharing::noLevelServerMessage(address));
  EXPECT_NE(p.gd->ui_alert_message().find(address), std::string::npos);
  EXPECT_TRUE(p.logged("Error downloading level: "));
  EXPECT_FALSE(fs::exists(p.levelFolder(42)));
}

TEST(LevelDownloadNet, AServerThatDropsTheDownloadTellsOfTheConnection) {
  nettest::GameThread game;
  DownloadPlayer p;
  GameReplies replies(*p.gd);
  // Takes the request and closes without a word.
  nettest::FaultServer server([](nettest::FaultConnection& c) {
    if (c.readRequest()) c.close();
  });
  p.askFor(44, "aabs");
  p.world.network = &game.client;
  playOnlineLevel(*p.gd, p.world, 44, false, replies.from(server.port()));
  ASSERT_TRUE(game.drainUntil([&] { return replies.replies > 0; }, 120.0));
  EXPECT_EQ(p.gd->ui_alert_title(), "Error Downloading Level");
  EXPECT_EQ(p.gd->ui_alert_message(), "Make sure your connection is ok, and try again later.");
  server.stop();
}

// Resources that count the card pictures put back.
struct CardCounter : WorldResources {
  void loadCardsAtlas() override { ++cards; }
  int cards = 0;
};

// With no listener of its own, a download's reply reaches the game's sharing handlers with
// the resources it was started with: a failed fetch of a level to be run puts the cards
// back through them and leaves for the list.
TEST(LevelDownloadNet, TheGamesOwnReplyUsesTheResourcesTheDownloadStartedWith) {
  nettest::GameThread game;
  DownloadPlayer p;
  CardCounter counter;
  WorldServices world{nullptr, &counter};
  world.network = &game.client;
  p.askFor(43, "aabr");
  p.gd->setRun_online(true);
  p.gd->setRun_online_id(43);
  p.gd->setGame_state(kStateRiding);
  playOnlineLevel(*p.gd, world, 43, false, {"http://127.0.0.1:" + std::to_string(nettest::refusedPort()), nullptr});
  ASSERT_TRUE(game.drainUntil([&] { return p.gd->ui_alert_title() == "Error Downloading Level"; }, 120.0));
  EXPECT_EQ(counter.cards, 1);
  EXPECT_FALSE(p.gd->run_online());
  EXPECT_EQ(p.gd->game_state(), kStateUserLevels);
}

// The thumbnail comes after the level, from the same server; what is no picture within the
// bounds is not kept, and the level is ridden either way.
TEST(LevelDownloadNet, ADownloadedLevelKeepsItsThumbnailOnlyWhenItIsAPictureWithinBounds) {
  constexpr std::int32_t kId = 3002;
  using nettest::FaultServer;
  const std::string good = jpegPicture(64, 48);
  const struct {
    const char* what;
    std::string reply;
    bool kept;
  } cases[] = {
      {"a small picture", FaultServer::response(200, good), true},
      {"an error page", FaultServer::response(200, "<html>no picture here</html>"), false},
      {"a picture with a 404", FaultServer::response(404, good), false},
      {"grows past the bound", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n\xFF\xD8\xFF" + std::string(2u << 20, 'x'),
       false},
      {"a picture wider than any card", FaultServer::response(200, jpegPicture(3000, 8)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    nettest::GameThread game;
    DownloadPlayer p;
    p.world.network = &game.client;
    GameReplies replies(*p.gd);
    const std::string archive =
        FaultServer::response(200, levelArchiveBytes({{"level.dat", downloadLevelXml("Hill")}}));
    std::atomic<int> pictures{0};
    FaultServer server([&](nettest::FaultConnection& connection) {
      const std::optional<nettest::ReceivedRequest> r = connection.readRequest();
      if (!r) return;
      const bool picture = r->path == "/" + std::to_string(kId) + ".jpg";
      // Counted as asked for: the game may give up on a reply past its bound before the
      // whole of it is sent.
      if (picture) ++pictures;
      connection.send(picture ? c.reply : archive);
      connection.close();
    });
    p.askFor(kId, "abcd");
    playOnlineLevel(*p.gd, p.world, kId, false, replies.from(server.port()));
    ASSERT_TRUE(game.drainUntil([&] { return replies.replies > 0; }, 120.0));
    EXPECT_EQ(p.gd->fade_function(), 2) << "the level is ridden";
    const std::string kept = p.levelFolder(kId) + std::to_string(kId) + ".jpg";
    ASSERT_TRUE(game.drainUntil(
        [&] { return p.logged("Thumbnail of downloaded level") || p.logged("comes without a thumbnail"); }, 120.0));
    EXPECT_EQ(pictures.load(), 1);
    EXPECT_EQ(fs::exists(kept), c.kept);
    if (c.kept) {
      EXPECT_EQ(kept, downloadedLevelThumbnailPath(kId));
      EXPECT_EQ(fileBytes(kept), good);
    }
    EXPECT_FALSE(fs::exists(kept + ".part"));
    EXPECT_EQ(p.filesOutside(p.levelFolder(kId)), std::vector<std::string>());
    // Played again from the disk, the level keeps its thumbnail.
    p.gd->setFade_function(0);
    playOnlineLevel(*p.gd, p.world, kId, false, replies.from(server.port()));
    EXPECT_EQ(p.gd->fade_function(), 2);
    EXPECT_EQ(fs::exists(kept), c.kept);
    server.stop();
  }
}

// A level shared through the real level server's own form comes back by its code.
TEST(LevelDownloadNet, ALevelSharedOnTheLevelServerIsFetchedByItsCodeAndRidden) {
  TempFolder data("download-server");
  servertest::LevelServerProcess levelServer(RV_LEVELSERVER_BINARY, data.path());
  ASSERT_TRUE(levelServer.running());
  const std::string archive = servertest::levelArchive("Shared Hill");
  const servertest::GameForm form = servertest::GameForm::forLevel("Shared Hill", archive);
  const servertest::Answer posted =
      servertest::post(levelServer.port(), "/rvlup", form.body(), servertest::GameForm::contentType());
  const std::optional<std::string> code = servertest::codeOfReply(posted.body);
  ASSERT_TRUE(code) << posted.body;
  const std::optional<std::int32_t> id = decodeLevelCode(*code);
  ASSERT_TRUE(id);

  nettest::GameThread game;
  DownloadPlayer p;
  GameReplies replies(*p.gd);
  // What a broken earlier attempt left in the folder is no archive: it goes, and the level
  // is fetched again.
  fs::create_directories(p.levelFolder(*id));
  const std::string stale = "<html>gateway timeout</html>";
  ASSERT_TRUE(writeFileAtomic(p.levelFolder(*id) + std::to_string(*id) + ".zip", stale.data(), stale.size()));
  p.askFor(*id, *code);
  p.world.network = &game.client;
  playOnlineLevel(*p.gd, p.world, *id, false, replies.from(levelServer.port()));
  ASSERT_TRUE(game.drainUntil([&] { return replies.replies > 0; }, 120.0));

  EXPECT_FALSE(p.gd->ui_alert_on()) << p.gd->ui_alert_title();
  const std::string level = p.levelFolder(*id) + std::to_string(*id) + ".dat";
  EXPECT_TRUE(fs::exists(level));
  EXPECT_FALSE(fs::exists(p.levelFolder(*id) + std::to_string(*id) + ".zip"));
  ASSERT_EQ(p.gd->downloaded_levels_size(), 1);
  EXPECT_EQ(p.gd->downloaded_levels_at(0)->objectForKey("name").stringValue(), "Shared Hill");
  EXPECT_EQ(p.gd->actual_level_name(), "Shared Hill");
  EXPECT_EQ(p.gd->actual_luid(), downloadedLevelLuid(*id));
  EXPECT_EQ(p.gd->loadlevel_a_file_path(), level);
  EXPECT_EQ(p.gd->fade_function(), 2);
  EXPECT_EQ(p.filesOutside(p.levelFolder(*id)), std::vector<std::string>());
  // The server's thumbnail comes after it and is kept beside it for the level's card.
  ASSERT_TRUE(game.drainUntil([&] { return p.logged("Thumbnail of downloaded level"); }, 120.0));
  EXPECT_EQ(fileBytes(p.levelFolder(*id) + std::to_string(*id) + ".jpg"), servertest::thumbnail());

  // Asked again, the level is on disk: no second request.
  p.gd->setFade_function(0);
  p.world.network = &game.client;
  playOnlineLevel(*p.gd, p.world, *id, false, replies.from(levelServer.port()));
  EXPECT_EQ(p.gd->fade_function(), 2);
  EXPECT_EQ(p.gd->downloaded_levels_size(), 1);
  EXPECT_EQ(replies.replies, 1);
}

}  // namespace
