// A level shared with the real level server, started on a free loopback port with a data
// folder of the test's own, straight or over https through nginx in front of it: the code
// it answers lands in the slot, upper case, and stays there in the saved preferences; the
// level it keeps is the one posted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/SaveSlots.h"
#include "game/state/LevelCode.h"
#include "net/Tls.h"
#include "sharing/Sharing.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/net/kit/ServerProcess.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/sharing/upload/SharingTestSupport.h"

namespace {

class SharingLevelServer : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { net::setExtraTrustAnchors({}); }
};

TEST_P(SharingLevelServer, SharedLevelGetsItsCode) {
  const bool https = GetParam();
  TempFolder data("levelserver");
  servertest::LevelServerProcess server(RV_LEVELSERVER_BINARY, data.path());
  ASSERT_TRUE(server.running());
  std::string address = "http://127.0.0.1:" + std::to_string(server.port());
  std::unique_ptr<nettest::NginxServer> tls;
  if (https) {
    const nettest::TestCertificates& c = nettest::TestCertificates::shared();
    ASSERT_TRUE(c.ok);
    net::setExtraTrustAnchors({c.ca});
    tls = std::make_unique<nettest::NginxServer>(
        nettest::NginxOptions{c.server_cert, c.server_key, "", "", ""},
        "location /levels/ { proxy_pass " + address + "/; client_max_body_size 16m; }");
    ASSERT_TRUE(tls->running());
    address = "https://127.0.0.1:" + std::to_string(tls->port()) + "/levels";
  }
  sharingtest::SharingGame game(address);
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

INSTANTIATE_TEST_SUITE_P(Sharing, SharingLevelServer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "https" : "http"; });

}  // namespace
