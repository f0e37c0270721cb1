/*
 * Tests what resetting progress clears and keeps, the first-run values set by init_user_prefs, the
 * alert actions that delete a save slot, delete a downloaded level, reset progress and quit, and
 * the size limit and difficulty lookup of the downloaded-level list. playedStore builds a store
 * with progress everywhere and settings off their first-run values. The statistic tables pair each
 * getter with its setter, so one loop can set or check them all. Each test runs in temporary
 * folders with its log captured.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "TestSupport.h"
#include "platform/MainQueue.h"
#include "tests/platform/FakeGameService.h"

namespace {

class ProgressReset : public ::testing::Test {
 protected:
  TempFolders folders;
  LogCapture log;
};

// The 13 lifetime statistics: both the reset and the first-run values clear them.
struct Statistic {
  // A getter and setter pair taken as member pointers, so one loop can fill or check every
  // statistic.
  const char* name;
  std::int32_t (GameData::*get)() const;
  void (GameData::*set)(std::int32_t);
};
const Statistic kStatistics[] = {
    {"time spent", &GameData::total_time_spent, &GameData::setTotal_time_spent},
    {"coins", &GameData::total_coins_collected, &GameData::setTotal_coins_collected},
    {"backflips", &GameData::total_backflips, &GameData::setTotal_backflips},
    {"frontflips", &GameData::total_frontflips, &GameData::setTotal_frontflips},
    {"crashed", &GameData::total_times_crashed, &GameData::setTotal_times_crashed},
    {"exploded", &GameData::total_times_exploded, &GameData::setTotal_times_exploded},
    {"games played", &GameData::total_games_played, &GameData::setTotal_games_played},
    {"time in air", &GameData::total_time_in_air, &GameData::setTotal_time_in_air},
    {"times finished", &GameData::total_times_finished, &GameData::setTotal_times_finished},
    {"distance", &GameData::total_distance_driven, &GameData::setTotal_distance_driven},
    {"pumpkins", &GameData::total_pumpkins_collected, &GameData::setTotal_pumpkins_collected},
    {"front wheelie", &GameData::total_front_wheelie_time, &GameData::setTotal_front_wheelie_time},
    {"back wheelie", &GameData::total_back_wheelie_time, &GameData::setTotal_back_wheelie_time},
};
// The scores last posted per mode: the first-run values clear them, the reset does not.
const Statistic kPostedScores[] = {
    {"mode 0 posted", &GameData::total_somecheckpoints_score_posted, &GameData::setTotal_somecheckpoints_score_posted},
    {"mode 1 posted", &GameData::total_extracheckpoints_score_posted,
     &GameData::setTotal_extracheckpoints_score_posted},
    {"mode 2 posted", &GameData::total_nocheckpoints_score_posted, &GameData::setTotal_nocheckpoints_score_posted},
};

// A store with progress in every corner and settings that are not the first-run values.
std::unique_ptr<GameData> playedStore() {
  // Achievements, golden pellinos and goals are set up first so that the records changed below
  // exist.
  auto g = newStore();
  g->initAchievements();
  g->initGoldenPellinos();
  g->initLevelGoals();
  // Four levels get a time in two modes, a won goal, two checkpoint times and the played flag.
  for (std::int32_t luid : {1, 5, 29, 101}) {
    g->unlockLevel(luid);
    level_info info = g->getLevelInfo(luid);
    info.best_time[0][0] = 12000;
    info.best_time[2][1] = 15000;
    info.goal_unlocked[1][2] = true;
    info.checkpoint_count[0] = 2;
    info.checkpoint_times[0][0] = 100;
    info.checkpoint_times[0][1] = 200;
    info.played = true;
    g->setLevelInfo(luid, info);
  }
  g->setStars_unlocked(40);
  g->setStars_bank(4);
  (*g->achievements_at(2)).percent = 60.0f;
  (*g->achievements_at(2)).submitted = true;
  g->setGoldenPellino(28, true);
  // Values count up from 90, so every statistic gets its own non-zero value and the posted scores
  // get 103 to 105.
  std::int32_t value = 90;
  // A member pointer needs ->* on a raw pointer, hence g.get().
  for (const Statistic& s : kStatistics) (g.get()->*s.set)(value++);
  for (const Statistic& s : kPostedScores) (g.get()->*s.set)(value++);
  g->setSlider_on(true);
  g->setDebug_box2d_on(true);
  g->setDebug_enviro_on(true);
  g->setGhost_on(true);
  g->setRight_handed(false);
  g->setLe_snap_on(false);
  g->setLeaderboard_checkpoints(2);
  g->setAccelero_sensitivity(0.9f);
  g->setAccelerometer_on(1);
  g->setKey_accelerate('w');
  g->setSfx_volume(0.9f);
  // The slot and download counts are set directly, so that the reset can be seen to keep them.
  g->setSave_slots_count(2);
  g->setDownloaded_levels_count(1);
  g->setKey_restart('t');
  return g;
}

TEST_F(ProgressReset, LeavesTheGameAsOnAFirstStartAndSaves) {
  platform::MainQueue queue;
  platform::FakeGameService service(queue);
  service.authenticated = true;
  // The service is signed in and will answer its reset call with a failure.
  service.reset_results.push_back(platform::GameServiceError{platform::GameServiceError::Code::Failed, "down"});

  auto g = playedStore();
  // With a service attached, available and signed in, the reset also asks the service to clear its
  // achievements.
  g->setGameService(&service);
  g->setGc_available(true);
  g->setGc_authenticated(true);
  g->resetGameProgress();
  EXPECT_TRUE(log.contains("reseting progress.."));

  // The start levels first and unlocked, then every other built-in level, locked; nothing
  // won, no time, goals rebuilt.
  ASSERT_EQ(g->levels_count, 139);
  // The first four records are kStartLevels and unlocked; every other one is locked.
  for (int i = 0; i < g->levels_count; ++i) {
    const level_info& l = (*g->levels_at(i));
    SCOPED_TRACE(l.luid);
    EXPECT_EQ(l.unlocked, i < 4);
    if (i < 4) {
      EXPECT_EQ(l.luid, kStartLevels[i]);
    }
    for (const auto& row : l.best_time) {
      for (std::int32_t t : row) EXPECT_EQ(t, kNoTime);
    }
    for (const auto& row : l.goal_unlocked) {
      for (bool won : row) EXPECT_FALSE(won);
    }
    EXPECT_EQ(l.checkpoint_count[0] + l.checkpoint_count[1], 0);
    EXPECT_EQ(l.checkpoint_times[0][0], 0);
    EXPECT_FALSE(l.played);
    // A non-zero goal type shows that the goals were rebuilt after the records were cleared.
    EXPECT_NE(l.goal_type[0][1], 0);
  }
  EXPECT_EQ(g->stars_unlocked(), 0);
  EXPECT_EQ(g->stars_bank(), 0);
  EXPECT_EQ((*g->achievements_at(2)), (achievement{"achievement.mac.collect_5000_coins", false, false, 0.0f}));
  EXPECT_EQ(g->getUnlockedGoldenPellinoCount(), 0);
  // The golden pellino entries remain, only locked again.
  EXPECT_EQ(g->goldenpellinos[1].luid, 28);
  for (const Statistic& s : kStatistics) EXPECT_EQ((g.get()->*s.get)(), 0) << s.name;
  // Settings, slots, downloads, keys and the posted scores are not progress.
  for (const Statistic& s : kPostedScores) EXPECT_NE((g.get()->*s.get)(), 0) << s.name;
  EXPECT_EQ(g->sfx_volume(), 0.9f);
  EXPECT_EQ(g->save_slots_count(), 2);
  EXPECT_EQ(g->downloaded_levels_count(), 1);
  EXPECT_EQ(g->key_restart(), 't');

  // The service was asked to clear its side too; its failure is only logged.
  EXPECT_EQ(service.reset_calls, 1);
  // The service's answer is delivered through the main queue, so the error is logged only once the
  // queue is drained.
  queue.drain();
  EXPECT_TRUE(log.contains("Error reseting achievements"));

  // Written at once; the file reads back as the reset state.
  ASSERT_TRUE(platform::fileExists(GameData::userPrefsPath()));
  auto back = newStore();
  back->initAchievements();
  back->initGoldenPellinos();
  // loadUserPrefs returns 0 on success; the file alone yields the same 139 records.
  ASSERT_EQ(back->loadUserPrefs(GameData::userPrefsPath(), false), 0);
  back->initLevelGoals();  // goals are not kept in the file
  EXPECT_EQ(back->levels_count, 139);
  EXPECT_EQ((*back->levels_at(3)), (*g->levels_at(3)));

  // Not signed in: nothing is asked of the service.
  g->setGc_authenticated(false);
  // Once not signed in, the reset leaves the service's call count at 1.
  g->resetGameProgress(false);
  EXPECT_EQ(service.reset_calls, 1);
}

TEST_F(ProgressReset, FirstRunValues) {
  auto g = playedStore();
  // Runs twice, because controls_position's first-run value depends on iPad.
  for (bool iPad : {false, true}) {
    g->setIPad(iPad);
    // Each value is moved off its first-run value, so that one left alone shows through.
    g->setShadows_on(true);
    g->setPhv_motor_power(2.35f);
    g->setShutting_down(true);
    g->setRotate_horizont(true);
    g->setDebug_on(true);
    g->setPlayer_character(3);
    g->init_user_prefs();

    EXPECT_EQ(g->stars_unlocked(), 0);
    EXPECT_EQ(g->stars_bank(), 0);
    EXPECT_EQ(g->save_slots_count(), 0);
    EXPECT_EQ(g->levels_count, 0);
    EXPECT_EQ(g->downloaded_levels_count(), 0);
    EXPECT_FALSE(g->slider_on());
    EXPECT_FALSE(g->debug_on());
    EXPECT_FALSE(g->debug_box2d_on());
    EXPECT_FALSE(g->debug_enviro_on());
    EXPECT_EQ(g->sfx_volume(), 0.5f);
    EXPECT_EQ(g->music_volume(), 0.5f);
    EXPECT_EQ(g->crowd_volume(), 0.5f);
    EXPECT_EQ(g->controls_position(), iPad ? 0.5f : 0.0f);
    EXPECT_TRUE(g->right_handed());
    EXPECT_FALSE(g->ghost_on());
    for (const Statistic& s : kStatistics) EXPECT_EQ((g.get()->*s.get)(), 0) << s.name;
    for (const Statistic& s : kPostedScores) EXPECT_EQ((g.get()->*s.get)(), 0) << s.name;
    EXPECT_TRUE(g->le_snap_on());
    EXPECT_TRUE(g->first_time_run());
    EXPECT_FALSE(g->shutting_down());
    EXPECT_EQ(g->player_character(), 0);
    EXPECT_EQ(g->player_checkpoints(), 1);
    EXPECT_EQ(g->leaderboard_checkpoints(), 1);
    EXPECT_EQ(g->accelero_sensitivity(), 0.5f);
    EXPECT_EQ(g->accelerometer_on(), 0);
    EXPECT_FALSE(g->rotate_horizont());
    EXPECT_EQ(g->key_accelerate(), 0xF700);
    EXPECT_EQ(g->key_brake(), 0xF701);
    EXPECT_EQ(g->key_lean_forward(), 0xF703);
    EXPECT_EQ(g->key_lean_backward(), 0xF702);
    EXPECT_EQ(g->key_restart(), 0x72);
    // Left alone: the shadows and the tuning.
    EXPECT_TRUE(g->shadows_on());
    EXPECT_EQ(g->phv_motor_power(), 2.35f);
  }
}

// ---- Alert actions -----------------------------------------------------------------------

save_slot_info slot(std::int32_t id, const char* name) { return save_slot_info{true, id, "", name, false, 1.0f, 5000}; }

// A downloaded-level entry with id, ids formed as "C" followed by the id, a name and a difficulty,
// in the form the downloaded list stores.
platform::PlistValue download(std::int32_t id, std::int32_t difficulty) {
  platform::PlistValue e = platform::PlistValue::dictionary();
  e.setObject("id", platform::PlistValue::integer(id));
  e.setObject("ids", platform::PlistValue::string(std::string("C").append(std::to_string(id))));
  e.setObject("name", platform::PlistValue::string("level"));
  e.setObject("difficulty", platform::PlistValue::integer(difficulty));
  return e;
}

// Action 1 with button 0 removes the slot at actual_les, clears the action to -1 and saves the
// preferences.
TEST_F(ProgressReset, ConfirmingDeleteSlotRemovesItAndSaves) {
  auto g = newStore();
  for (auto [id, name] : {std::pair{0, "a"}, {1, "b"}, {2, "c"}}) ASSERT_TRUE(g->save_slots_append(slot(id, name)));
  g->setActual_les(0);
  g->setUi_alert_action(1);

  // Button 1 changes nothing, the action included.
  g->handleUiAlertButton(1);  // the other button does nothing
  EXPECT_EQ(g->save_slots_count(), 3);
  EXPECT_EQ(g->ui_alert_action(), 1);

  g->handleUiAlertButton(0);
  EXPECT_EQ(g->save_slots_count(), 2);
  EXPECT_EQ((*g->save_slots_at(0)).level_name, "b");
  EXPECT_EQ((*g->save_slots_at(1)).level_name, "c");
  EXPECT_EQ(g->save_slots_at(2), nullptr);
  EXPECT_EQ(g->ui_alert_action(), -1);
  EXPECT_TRUE(platform::fileExists(GameData::userPrefsPath()));

  // A full table loses its first slot without reading past its end.
  g->save_slots_clear();
  // Fills the table to 1000 slots. Removing slot 0 shifts the others down, so id 999 sits at index
  // 998 and index 999 is no longer in use.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(g->save_slots_append(slot(i, "x")));
  g->removeSaveSlot(0);
  EXPECT_EQ(g->save_slots_count(), 999);
  EXPECT_EQ(g->save_slots_at(998)->save_file_id, 999);
  EXPECT_EQ(g->save_slots_at(999), nullptr);
  // Index 999 is past the 999 slots in use, so nothing is removed.
  g->removeSaveSlot(999);  // past the slots in use
  EXPECT_EQ(g->save_slots_count(), 999);
}

TEST_F(ProgressReset, ConfirmingDeleteDownloadRemovesItsFilesAndEntry) {
  auto g = newStore();
  g->addLevelToDownloadedList(download(11, 4));
  g->addLevelToDownloadedList(download(12, 0));
  g->addLevelToDownloadedList(download(13, 4));
  const std::string folder = platform::documentsDir() + "/downloaded/13/";
  std::filesystem::create_directories(folder);
  for (const char* name : {"13.dat", "13.zip", "13.png", "leftover.dat"}) writeBytes(folder + name, {1, 2, 3});

  // actual_les counts only entries of difficulty 4: 11 is index 0 and 13 index 1, so level 13 is
  // deleted.
  g->setActual_les(1);  // the second level fetched by code
  g->setUi_alert_action(6);
  g->handleUiAlertButton(0);

  EXPECT_FALSE(platform::pathExists(folder));
  // The three files named after the level are each logged, then the folder; leftover.dat is not
  // logged yet goes with the folder.
  const std::vector<std::string> expected = {"deleting file.. " + folder + "13.dat",
                                             "deleting file.. " + folder + "13.zip",
                                             "deleting file.. " + folder + "13.png", "deleting directory.. " + folder};
  std::vector<std::string> deleting;
  for (const auto& line : log.lines) {
    if (line.rfind("deleting", 0) == 0) deleting.push_back(line);
  }
  EXPECT_EQ(deleting, expected);
  ASSERT_EQ(g->downloaded_levels_count(), 2);
  EXPECT_EQ((*g->downloaded_levels_at(0)).objectForKey("id").intValue(), 11);
  EXPECT_EQ((*g->downloaded_levels_at(1)).objectForKey("id").intValue(), 12);
  EXPECT_EQ(g->ui_alert_action(), -1);
  EXPECT_TRUE(platform::fileExists(GameData::userPrefsPath()));

  // No such level: only the action is cleared.
  std::filesystem::remove(GameData::userPrefsPath());
  // Only entry 11 has difficulty 4 now, so index 1 finds no level.
  g->setActual_les(1);
  g->setUi_alert_action(6);
  g->handleUiAlertButton(0);
  EXPECT_EQ(g->ui_alert_action(), -1);
  EXPECT_EQ(g->downloaded_levels_count(), 2);
  EXPECT_FALSE(platform::pathExists(GameData::userPrefsPath()));
}

TEST_F(ProgressReset, ConfirmingResetAndQuitAndTheRest) {
  auto g = playedStore();
  int quits = 0;
  g->setQuitHandler([&quits] { ++quits; });

  // Action 8 resets progress and saves; the easy star count is recounted from the reset records
  // and the action is kept.
  g->setStars_unlocked_easy(9);
  g->setUi_alert_action(8);
  g->handleUiAlertButton(0);
  EXPECT_EQ(g->levels_count, 139);
  EXPECT_EQ(g->stars_unlocked_easy(), 0);  // recounted after the reset
  EXPECT_EQ(g->ui_alert_action(), 8);
  EXPECT_TRUE(platform::fileExists(GameData::userPrefsPath()));

  // Action 9 calls the quit handler on button 0 only.
  g->setUi_alert_action(9);
  g->handleUiAlertButton(1);
  EXPECT_EQ(quits, 0);
  g->handleUiAlertButton(0);
  EXPECT_EQ(quits, 1);

  std::filesystem::remove(GameData::userPrefsPath());
  // Every other action, -1 included, does nothing on button 0: it keeps its value and nothing is
  // saved.
  for (std::int32_t action : {-1, 0, 2, 3, 4, 5, 7, 10}) {
    g->setUi_alert_action(action);
    g->handleUiAlertButton(0);
    EXPECT_EQ(g->ui_alert_action(), action);
  }
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(platform::pathExists(GameData::userPrefsPath()));
}

TEST_F(ProgressReset, DownloadedListIsBoundedAndFoundByDifficulty) {
  auto g = newStore();
  // Even ids get difficulty 4 and odd ids difficulty 1, 500 of each, filling the list to its limit
  // of 1000.
  for (int i = 0; i < 1000; ++i) g->addLevelToDownloadedList(download(i, i % 2 == 0 ? 4 : 1));
  g->addLevelToDownloadedList(download(5000, 4));
  EXPECT_EQ(g->downloaded_levels_count(), 1000);
  EXPECT_TRUE(log.contains("[ERROR] downloaded level list full (1000 levels), level 5000 not added"));

  // Index 3 among difficulty 4 is the fourth even id, 6; index 0 among difficulty 1 is id 1. Index
  // 500 is past the 500 entries of difficulty 4.
  EXPECT_EQ(g->getDownloadedLevel(4, 3).objectForKey("id").intValue(), 6);
  EXPECT_EQ(g->getDownloadedLevel(1, 0).objectForKey("id").intValue(), 1);
  EXPECT_TRUE(g->getDownloadedLevel(4, 500).isNone());
  EXPECT_TRUE(g->getDownloadedLevel(4, -1).isNone());

  // This index also counts among difficulty-4 entries: 500 is past them, and 499 is id 998, so id
  // 999 moves into place 998.
  g->removeUnofficialLevelFromDownloadedList(500);  // past the end: nothing
  EXPECT_EQ(g->downloaded_levels_count(), 1000);
  g->removeUnofficialLevelFromDownloadedList(499);
  EXPECT_EQ(g->downloaded_levels_count(), 999);
  EXPECT_EQ((*g->downloaded_levels_at(998)).objectForKey("id").intValue(), 999);
  EXPECT_EQ(g->downloaded_levels_at(999), nullptr);
}

}  // namespace
