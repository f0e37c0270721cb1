#pragma once
// What the sharing tests share: the test thread as the game thread, a game with one used
// save slot whose level files lie in a Documents folder under /tmp, its user defaults
// naming the level server, and a scripted level server that answers each post in turn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/LevelSave.h"
#include "editor/SaveSlots.h"
#include "game/state/GameData.h"
#include "game/world/WorldServices.h"
#include "platform/PlistFile.h"
#include "platform/UserDefaults.h"
#include "sharing/Sharing.h"
#include "tests/game/state/TestSupport.h"
#include "tests/net/NetTestSupport.h"

namespace sharingtest {

// One used save slot with file number `fileId`.
inline void addSlot(GameData& gd, std::int32_t fileId, float editSeconds = 0.0f,
                    std::int32_t bestTime = editor::kNoCreatorBestTime) {
  save_slot_info slot;
  slot.used = true;
  slot.save_file_id = fileId;
  slot.time_spent_editing = editSeconds;
  slot.creator_best_time = bestTime;
  gd.save_slots_append(slot);
}

// The files of a level as the share step leaves them: the level file with its name, theme,
// difficulty and weather, the archive and the thumbnail.
inline void writeLevelFiles(std::int32_t fileId, const std::string& name, const std::string& archive,
                            const std::string& thumbnail, std::int32_t theme = 2) {
  platform::PlistValue level = platform::PlistValue::dictionary();
  if (!name.empty()) level.setObject("levelName", platform::PlistValue::string(name));
  level.setObject("level_theme", platform::PlistValue::integer(theme));
  level.setObject("levelDifficulty", platform::PlistValue::integer(1));
  level.setObject("levelWeather", platform::PlistValue::integer(3));
  EXPECT_TRUE(
      platform::makeDirectories(std::filesystem::path(editor::levelSavePath(fileId, "dat")).parent_path().string()));
  ASSERT_TRUE(platform::writePlistFile(editor::levelSavePath(fileId, "dat"), level));
  ASSERT_TRUE(writeFileAtomic(editor::levelSavePath(fileId, "zip"), archive.data(), archive.size()));
  ASSERT_TRUE(writeFileAtomic(editor::levelSavePath(fileId, "jpg"), thumbnail.data(), thumbnail.size()));
}

// A game on the test thread with its folders under /tmp and its user defaults naming
// `server` as the level server.
struct SharingGame {
  explicit SharingGame(const std::string& server) {
    gd->setPrefs(std::make_shared<platform::UserDefaults>(folders.root + "/defaults.plist"));
    gd->prefs()->setObject(sharing::kLevelServerKey, platform::PlistValue::string(server));
    gd->initAchievements();
  }
  // What the share step does before it uploads slot `slot`.
  void openWaitBox(std::int32_t slot) {
    gd->setUpload_fail_count(0);
    gd->setActual_save_slot_id(slot);
    gd->setUi_alert_on(true);
    gd->setUi_alert_title("Sharing Level");
    gd->setUi_alert_message("Please Wait...");
    gd->setUi_alert_ok_button_title("");
    gd->setUi_alert_cancel_button_title("");
  }
  // Shares slot `slot` and waits (generously) for the wait box to close.
  bool share(std::int32_t slot, double timeOutSeconds = sharing::kUploadTimeOutSeconds) {
    openWaitBox(slot);
    sharing::uploadLevel(*gd, world(), editor::getSaveSlotFileId(*gd, slot), slot, timeOutSeconds);
    return waitForAnswer();
  }
  bool waitForAnswer() {
    return thread.drainUntil([this] { return !gd->ui_alert_on() || gd->ui_alert_title() != "Sharing Level"; });
  }
  float achievementPercent(const std::string& identifier) const {
    for (std::int32_t i = 0; i < gd->achievements_size(); ++i) {
      if (gd->getAchievement(i).identifier == identifier) return gd->getAchievement(i).percent;
    }
    return -1.0f;
  }

  // What the share step runs with: the test's own client, nothing else.
  WorldServices world() {
    WorldServices services;
    services.network = &thread.client;
    return services;
  }

  TempFolders folders;
  std::unique_ptr<GameData> gd = newStore();
  // After the store: its last drain runs what the requests still hand to the game (a
  // transfer's watch looks at the wait box) while the store is there.
  nettest::GameThread thread;
};

}  // namespace sharingtest
