// Putting the store back to a known state: the progress reset, the first-run values of the
// saved settings, and the actions the player confirms in the alert box.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/state/GameData.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "xt/base/Log.h"

void GameData::resetGameProgress(bool save) {
  gameLog("reseting progress..");
  setProgress_resets(progress_resets() + 1);
  setStars_unlocked(0);
  setStars_bank(0);
  resetLevelInfos();
  for (std::int32_t luid : kStartLevels) {
    unlockLevel(luid);
    level_info info = getLevelInfo(luid);
    for (auto& row : info.best_time) std::fill(std::begin(row), std::end(row), kNoTime);
    for (auto& row : info.goal_unlocked) std::fill(std::begin(row), std::end(row), false);
    for (auto& row : info.checkpoint_times) std::fill(std::begin(row), std::end(row), 0);
    setLevelInfo(luid, info);
  }
  initLevelGoals();
  resetAchievements();
  resetGoldenPellinos();

  clearStatistics();

  if (save) saveUserPrefs();
}

void GameData::clearStatistics() {
  setTotal_time_spent(0);
  setTotal_coins_collected(0);
  setTotal_backflips(0);
  setTotal_frontflips(0);
  setTotal_times_crashed(0);
  setTotal_times_exploded(0);
  setTotal_games_played(0);
  setTotal_time_in_air(0);
  setTotal_times_finished(0);
  setTotal_distance_driven(0);
  setTotal_pumpkins_collected(0);
  setTotal_front_wheelie_time(0);
  setTotal_back_wheelie_time(0);
}

void GameData::init_user_prefs() {
  setStars_unlocked(0);
  setStars_bank(0);
  save_slots_clear();
  levels_clear();
  downloaded_levels_clear();

  setSlider_on(false);
  setDebug_on(false);
  setDebug_box2d_on(false);
  setDebug_enviro_on(false);

  setSfx_volume(0.5f);
  setMusic_volume(0.5f);
  setCrowd_volume(0.5f);
  setControls_position(iPad() ? 0.5f : 0.0f);
  setRight_handed(true);
  setGhost_on(false);

  clearStatistics();

  setLe_snap_on(true);
  setTotal_somecheckpoints_score_posted(0);
  setTotal_extracheckpoints_score_posted(0);
  setTotal_nocheckpoints_score_posted(0);
  setFirst_time_run(true);
  setShutting_down(false);
  setPlayer_character(0);
  setPlayer_checkpoints(1);
  setLeaderboard_checkpoints(1);
  setAccelero_sensitivity(0.5f);
  setAccelerometer_on(0);
  setRotate_horizont(false);

  // Arrow keys as the platform layer reports them, and the letter r.
  setKey_accelerate(0xF700);
  setKey_brake(0xF701);
  setKey_lean_forward(0xF703);
  setKey_lean_backward(0xF702);
  setKey_restart(0x72);
}

namespace {

std::string formatId(const char* fmt, std::int32_t id) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, fmt, id);
  return buffer;
}

}  // namespace

void GameData::handleUiAlertButton(std::int32_t button) {
  if (button != 0) return;
  switch (ui_alert_action()) {
    case 1:  // delete a save slot
      removeSaveSlot(actual_les());
      saveUserPrefs();
      setUi_alert_action(-1);
      break;

    case 6: {  // delete a level fetched by its code
      const platform::PlistValue entry = getDownloadedLevel(4, actual_les());
      if (entry.isNone()) {
        setUi_alert_action(-1);
        break;
      }
      const std::int32_t id = entry.objectForKey("id").intValue();
      const std::string folder = platform::documentsDir() + formatId("/downloaded/%d/", id);
      for (const char* name : {"%d.dat", "%d.zip", "%d.png"}) {
        const std::string path = folder + formatId(name, id);
        if (!platform::pathExists(path)) continue;
        gameLog("deleting file.. %s", path.c_str());
        // A file that will not go is passed over; the entry still leaves the list.
        platform::removePath(path);
      }
      if (platform::pathExists(folder)) {
        gameLog("deleting directory.. %s", folder.c_str());
        // The archive may have left further entries in the folder: it goes whole.
        platform::removeAll(folder);
      }
      removeUnofficialLevelFromDownloadedList(actual_les());
      saveUserPrefs();
      setUi_alert_action(-1);
      break;
    }

    case 8:  // reset the progress; the alert keeps its action
      resetGameProgress();
      countStarsUnlocked(player_checkpoints());
      break;

    case 9:  // quit
      if (quit_handler_) quit_handler_();
      break;

    default:
      break;
  }
}
