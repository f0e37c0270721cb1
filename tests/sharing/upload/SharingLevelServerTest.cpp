// A level shared with the real level server, started on a free loopback port with a data
// folder of the test's own, straight or over https through nginx in front of it: the code
// it answers lands in the slot, upper case, and stays there in the saved preferences; the
// level it keeps is the one posted. A share step whose save failed posts nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "EglContext.h"
#include "editor/SaveSlots.h"
#include "game/state/GameStates.h"
#include "game/state/LevelCode.h"
#include "game/update/GamePhases.h"
#include "net/Tls.h"
#include "sharing/EditorStore.h"
#include "sharing/Sharing.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/net/kit/ServerProcess.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/sharing/upload/SharingTestSupport.h"

namespace {

class SharingLevelServer : public ::testing::TestWithParam<bool> {};

TEST_P(SharingLevelServer, SharedLevelGetsItsCode) {
  const bool https = GetParam();
  TempFolder data("levelserver");
  servertest::LevelServerProcess server(RV_LEVELSERVER_BINARY, data.path());
  ASSERT_TRUE(server.running());
  std::string address = "http://127.0.0.1:" + std::to_string(server.port());
  std::unique_ptr<nettest::NginxServer> tls;
  std::vector<std::string> anchors;
  if (https) {
    const nettest::TestCertificates& c = nettest::TestCertificates::shared();
    ASSERT_TRUE(c.ok);
    anchors = {c.ca};
    tls = std::make_unique<nettest::NginxServer>(
        nettest::NginxOptions{c.server_cert, c.server_key, "", "", ""},
        "location /levels/ { proxy_pass " + address + "/; client_max_body_size 16m; }");
    ASSERT_TRUE(tls->running());
    address = "https://127.0.0.1:" + std::to_string(tls->port()) + "/levels";
  }
  sharingtest::SharingGame game(address);
  game.thread.client.setExtraTrustAnchors(anchors);
  constexpr std::int32_t kFileId = 4;
  sharingtest::addSlot(*game.gd, 1);
  sharingtest::addSlot(*game.gd, kFileId, 61.0f, 35500);
  const std::string archive = servertest::levelArchive("Quarry Run", kFileId);
  sharingtest::writeLevelFiles(kFileId, "Quarry Run", archive, servertest::thumbnail());

  ASSERT_TRUE(game.share(1));
  GameData& gd = *game.gd;
  ASSERT_FALSE(gd.ui_alert_on()) << gd.ui_alert_title();
  const std::string code = editor::getSaveSlotLevelUid(gd, 1);
  ASSERT_EQ(code.size(), kLevelCodeLength);
  EXPECT_TRUE(isLevelCode(code));
  for (char c : code) EXPECT_FALSE(c >= 'a' && c <= 'z') << code;
  EXPECT_EQ(gd.le_reshare_code(), code);
  EXPECT_EQ(editor::getSaveSlotLevelUid(gd, 0), "");
  // The bar went all the way before the box closed.
  EXPECT_EQ(gd.ui_alert_progress(), 1.0f);

  // The code is in the preferences file, not only in memory.
  const auto reread = newStore();
  ASSERT_EQ(reread->loadUserPrefs(GameData::userPrefsPath(), false), 0);
  EXPECT_EQ(editor::getSaveSlotLevelUid(*reread, 1), code);

  // The server keeps the archive posted, under the id the code names.
  const servertest::Answer stored =
      servertest::get(server.port(), "/" + std::to_string(*decodeLevelCode(code)) + ".zip");
  EXPECT_EQ(stored.status, 200);
  EXPECT_EQ(stored.body, archive);
}

// The share step writes the level, its picture and its archive, then posts them. When a
// part cannot be written, what lies on disk is an earlier save's (here another level
// altogether): nothing reaches the server, and the player hears why.
TEST(SharingAfterAFailedSave, PostsNothingAndSaysWhy) {
  constexpr int kWidth = 320;
  constexpr int kHeight = 240;
  std::string error;
  EglContext* context = EglContext::shared(kWidth, kHeight, &error);
  ASSERT_NE(context, nullptr) << "no OpenGL context through EGL: " << error;
  context->activate();
  struct Case {
    const char* what;
    const char* blocked;  // the extension of the slot's file that cannot be replaced
    const char* cause;
  };
  const Case cases[] = {
      {"archive", "zip", "The level could not be packed for sharing. Please check the free disk space and try again."},
      {"level file (no archive is made from it either)", "dat",
       "The level file could not be saved. Please check the free disk space and try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder data("levelserver");
    servertest::LevelServerProcess server(RV_LEVELSERVER_BINARY, data.path());
    ASSERT_TRUE(server.running());
    sharingtest::SharingGame game("http://127.0.0.1:" + std::to_string(server.port()));
    GameData& gd = *game.gd;
    constexpr std::int32_t kFileId = 4;
    sharingtest::addSlot(gd, kFileId);
    gd.setActual_les(0);
    gd.setLevelName("New Ramp");
    gd.setScreen_max_x(kWidth);
    gd.setScreen_max_y(kHeight);
    const std::string stale = servertest::levelArchive("Old Ramp", kFileId);
    sharingtest::writeLevelFiles(kFileId, "Old Ramp", stale, servertest::thumbnail());
    // A folder with something in it where the file goes: no rename replaces it.
    const std::filesystem::path blocked = editor::levelSavePath(kFileId, c.blocked);
    std::filesystem::remove(blocked);
    std::filesystem::create_directories(blocked / "in-the-way");

    sharing::EditorStore store;
    GameTick tick;
    tick.services.editor = &store;
    gd.setGame_state(kStateSharing);
    shareLevelTick(gd, tick);
    // A post, had one gone out, is answered before the wait box goes.
    ASSERT_TRUE(game.waitForAnswer());

    EXPECT_EQ(gd.game_state(), kStateEditorMenu);
    EXPECT_TRUE(gd.ui_alert_on());
    EXPECT_EQ(gd.ui_alert_title(), "Upload Failed");
    EXPECT_EQ(gd.ui_alert_message(), c.cause);
    EXPECT_EQ(gd.ui_alert_ok_button_title(), "OK");
    EXPECT_EQ(gd.ui_alert_cancel_button_title(), "");
    EXPECT_EQ(editor::getSaveSlotLevelUid(gd, 0), "");
    server.stop();
    EXPECT_TRUE(server.logLines().empty()) << ::testing::PrintToString(server.logLines());
  }
}

INSTANTIATE_TEST_SUITE_P(Sharing, SharingLevelServer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "https" : "http"; });

}  // namespace
