// Hostile uploads and hostile replies to them. A player shares levels nested a thousand to
// a million arrays deep with the real level server: each is refused, the server's resident
// memory barely moves and it goes on taking good levels from others. A hostile server
// answers the game's upload with gzip bombs or a trickle: the game says "Upload Failed"
// within a bounded time and memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "editor/SaveSlots.h"
#include "game/state/LevelCode.h"
#include "sharing/Sharing.h"
#include "tests/ResidentMemory.h"
#include "tests/net/kit/FaultServer.h"
#include "tests/net/kit/GzipBomb.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/sharing/HostileLevels.h"
#include "tests/sharing/upload/SharingTestSupport.h"
#include "xt/base/Log.h"

namespace {

constexpr std::uint64_t kMemoryBound = 64ull << 20;
constexpr std::int32_t kHostileFileId = 4;

// Shares slot 0 with the given idle time-out and deadline; true when the wait box closed.
bool share(sharingtest::SharingGame& game, double deadlineSeconds = sharing::kTransferDeadlineSeconds) {
  game.openWaitBox(0);
  sharing::uploadLevel(*game.gd, game.world(), kHostileFileId, 0, sharing::kUploadTimeOutSeconds, deadlineSeconds);
  return game.waitForAnswer();
}

// Another player's good level, posted straight to the server: the code it gets back.
std::optional<std::string> otherPlayerShares(std::uint16_t port, const std::string& name) {
  const servertest::Answer posted =
      servertest::post(port, "/rvlup", servertest::GameForm::forLevel(name, servertest::levelArchive(name)).body(),
                       servertest::GameForm::contentType());
  return servertest::codeOfReply(posted.body);
}

TEST(HostileUpload, DeeplyNestedLevelsAreRefusedAndTheServerKeepsServing) {
  TempFolder data("hostile-upload");
  servertest::LevelServerProcess server(RV_LEVELSERVER_BINARY, data.path());
  ASSERT_TRUE(server.running());
  sharingtest::SharingGame game("http://127.0.0.1:" + std::to_string(server.port()));
  sharingtest::addSlot(*game.gd, kHostileFileId);
  const struct {
    int depth;
    bool closed;
  } cases[] = {{1000, true}, {100000, false}, {1000000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const std::string archive = servertest::archiveOf(
        {{"level_save_" + std::to_string(kHostileFileId) + ".dat", nestedLevelXml(c.depth, c.closed)}});
    sharingtest::writeLevelFiles(kHostileFileId, "Deep", archive, servertest::thumbnail());
    const residentmemory::PeakGrowth serverGrowth(server.pid());
    const residentmemory::PeakGrowth gameGrowth;
    ASSERT_TRUE(share(game));
    EXPECT_TRUE(game.gd->ui_alert_on());
    EXPECT_EQ(game.gd->ui_alert_title(), "Upload Failed");
    EXPECT_EQ(editor::getSaveSlotLevelUid(*game.gd, 0), "");
    EXPECT_LT(serverGrowth.bytes(), kMemoryBound);
    EXPECT_LT(gameGrowth.bytes(), kMemoryBound);
    // The server lives on and takes another player's level.
    const std::optional<std::string> code = otherPlayerShares(server.port(), "Next Door");
    EXPECT_TRUE(code) << "the server stopped serving";
  }

  // And this player's good level afterwards.
  const std::string good = servertest::levelArchive("Good After All", kHostileFileId);
  sharingtest::writeLevelFiles(kHostileFileId, "Good After All", good, servertest::thumbnail());
  ASSERT_TRUE(share(game));
  EXPECT_FALSE(game.gd->ui_alert_on()) << game.gd->ui_alert_title();
  EXPECT_EQ(editor::getSaveSlotLevelUid(*game.gd, 0).size(), kLevelCodeLength);
}

// The upload asks for gzip, so a gzip answer is inflated, but only up to the few kilobytes
// an upload's answer may have; a trickle ends at the deadline. The log says which.
TEST(HostileUpload, BombsAndTricklesInTheReplyEndInUploadFailed) {
  const struct {
    const char* what;
    std::string body;
    bool trickle;
    bool length;
    const char* why;  // what the game's log says of it
  } cases[] = {
      {"gzip bomb of 1 GiB", nettest::gzipBomb(1ull << 30), false, true,
       "A connection failure occurred: The answer announced "},
      // No length: the body runs until the server closes.
      {"gzip bomb of 16 GiB", nettest::gzipBomb(16ull << 30), false, false,
       "A connection failure occurred: The answer grew past "},
      // Small enough on the wire; only the bound on inflated bytes stops it.
      {"gzip bomb of 32 MiB in 32 KB", nettest::gzipBomb(32u << 20), false, true,
       "Decompression stopped: the data inflates past "},
      {"a byte every 5 s", "", true, true, "The request timed out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LogCapture log;
    nettest::FaultServer server([&c](nettest::FaultConnection& conn) {
      if (!conn.readRequest()) return;
      if (c.trickle) {
        conn.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        conn.drip(std::string(1000, 'x'), 5.0);
        return;
      }
      const std::string length = c.length ? "Content-Length: " + std::to_string(c.body.size()) + "\r\n" : "";
      conn.send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n" + length +
                "Connection: close\r\n\r\n" + c.body);
      conn.close();
    });
    sharingtest::SharingGame game("http://127.0.0.1:" + std::to_string(server.port()));
    sharingtest::addSlot(*game.gd, kHostileFileId);
    sharingtest::writeLevelFiles(kHostileFileId, "Bombed", servertest::levelArchive("Bombed", kHostileFileId),
                                 servertest::thumbnail());
    const residentmemory::PeakGrowth growth;
    ASSERT_TRUE(share(game, 2.0));
    EXPECT_TRUE(game.gd->ui_alert_on());
    EXPECT_EQ(game.gd->ui_alert_title(), "Upload Failed");
    EXPECT_EQ(editor::getSaveSlotLevelUid(*game.gd, 0), "");
    EXPECT_LT(growth.bytes(), kMemoryBound);
    const std::string said = std::string("RESPONSE with tag: 10 is: ") + c.why;
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [&said](const std::string& line) { return line.find(said) != std::string::npos; }));
    server.stop();
  }
}

// An upload whose answer does not come offers Cancel after a few seconds; pressed, the
// upload stops there and its answer, should one come, is nobody's.
TEST(HostileUpload, TheWaitBoxOffersCancelAndCancellingStopsTheUpload) {
  nettest::FaultServer server([](nettest::FaultConnection& conn) {
    if (!conn.readRequest()) return;
    conn.hold();
  });
  sharingtest::SharingGame game("http://127.0.0.1:" + std::to_string(server.port()));
  sharingtest::addSlot(*game.gd, kHostileFileId);
  sharingtest::writeLevelFiles(kHostileFileId, "Waiting", servertest::levelArchive("Waiting", kHostileFileId),
                               servertest::thumbnail());
  game.openWaitBox(0);
  sharing::uploadLevel(*game.gd, game.world(), kHostileFileId, 0, 600.0, 600.0);
  EXPECT_EQ(game.gd->ui_alert_ok_button_title(), "");
  ASSERT_TRUE(game.thread.drainUntil([&] { return game.gd->ui_alert_ok_button_title() == "Cancel"; }, 120.0));
  EXPECT_EQ(game.gd->ui_alert_title(), "Sharing Level");
  std::atomic<bool> cancelled{false};
  setGameLogSink([&cancelled](const std::string& line) {
    if (line.find("Sharing Level cancelled by the player") != std::string::npos) cancelled = true;
  });
  game.gd->setUi_alert_on(false);  // what the alert's one button does
  const bool seen = game.thread.drainUntil([&] { return cancelled.load(); }, 120.0);
  setGameLogSink({});
  ASSERT_TRUE(seen);
  game.thread.drainFor(0.5);
  EXPECT_FALSE(game.gd->ui_alert_on()) << game.gd->ui_alert_title();
  EXPECT_EQ(editor::getSaveSlotLevelUid(*game.gd, 0), "");
  server.stop();
}

}  // namespace
