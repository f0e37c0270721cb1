#include "tools/rideshots/PanelShots.h"

#include <cstdio>

#include "editor/LevelSave.h"
#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Plist.h"
#include "render/ResourceContext.h"

void photographPanels(GameData& gd, const std::function<void(const std::string&)>& capture) {
  // Example data: this is the tool's scratch game, so nothing is written back to a player's.
  gd.setSfx_volume(0.8f);
  gd.setMusic_volume(0.35f);
  gd.setCrowd_volume(0.0f);
  gd.setControls_position(1.0f);
  gd.setGhost_on(true);
  gd.setShadows_on(false);
  gd.setSettings_pos_y(0.0f);
  gd.setSettings_menu_drag_on(0);
  gd.setSettings_menu_on(true);
  gd.setAbout_on(false);
  capture("panel-settings.png");

  gd.setTotal_time_spent(3 * 3600 + 25 * 60 + 7);
  gd.setTotal_coins_collected(48213);
  gd.setTotal_pumpkins_collected(312);
  gd.setTotal_backflips(1874);
  gd.setTotal_frontflips(96);
  gd.setTotal_times_crashed(1234567);
  gd.setTotal_times_exploded(55);
  gd.setTotal_times_finished(641);
  gd.setTotal_games_played(9321);
  gd.setTotal_distance_driven(123456789);
  gd.setTotal_time_in_air(30 * 4000);
  gd.setTotal_back_wheelie_time(30 * 950);
  gd.setTotal_front_wheelie_time(30 * 61);
  gd.setStatistics_on(true);
  capture("panel-statistics.png");
  gd.setStatistics_on(false);

  gd.setKey_accelerate(0xF700);
  gd.setKey_brake(0xF701);
  gd.setKey_lean_forward(0xF703);
  gd.setKey_lean_backward(0xF702);
  gd.setKey_restart('r');
  gd.setConfiguration_capture_key(2);
  if (gd.ianimator()) gd.ianimator()->main_anim_frame = 4;  // the waiting row's "PRESS KEY" shows
  gd.setConfiguration_on(true);
  capture("panel-keys.png");
  gd.setConfiguration_on(false);
  gd.setConfiguration_capture_key(0);
  gd.setSettings_menu_on(false);

  gd.achievements_clear();
  const struct {
    const char* id;
    bool unlocked;
    float percent;
  } records[5] = {{"achievement.mac.all_stars", false, 40.0f},
                  {"achievement.mac.build_a_level", true, 100.0f},
                  {"achievement.mac.collect_5000_coins", false, 64.26f},
                  {"achievement.all_easy_stars", true, 100.0f},
                  {"achievement.zadodiz_restart", false, 0.0f}};
  for (const auto& r : records) {
    achievement a;
    a.identifier = r.id;
    a.unlocked = r.unlocked;
    a.percent = r.percent;
    gd.achievements_append(a);
  }
  gd.setAchievements_on(true);
  capture("panel-achievements.png");
  gd.setAchievements_on(false);

  // A full board of twenty, one name far too long for its column.
  gd.setLeaderboard_checkpoints(1);
  gd.setLeaderboardCount(1, 0);
  for (int e = 0; e < 20; ++e) {
    const std::string name = e == 2   ? "An Extraordinarily Long Player Name That Goes On And On Forever"
                             : e == 5 ? "Wheelie_Wizard_of_the_Northern_Hills"
                                      : "Rider " + std::to_string(e + 1);
    gd.addLeaderboardEntry(1, name, e + 1, std::to_string(98 - e) + ":" + std::to_string(10 + e) + ":512");
  }
  gd.setGc_leaderboards_on(true);
  capture("panel-leaderboard.png");
  // Nobody signed in: the board is empty.
  gd.setLeaderboardCount(1, 0);
  capture("panel-leaderboard-empty.png");
  gd.setGc_leaderboards_on(false);

  // The credits mid-roll: the longest thanks fitted to the width, the roll under BACK's band;
  // and as the page opens, its first title already shown.
  const std::int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
  gd.setSettings_menu_on(true);
  gd.setAbout_on(true);
  if (gd.animator()) gd.animator()->setFrame(0);
  capture("panel-about-start.png");
  if (gd.animator()) gd.animator()->setFrame(2600);
  capture("panel-about.png");
  if (gd.animator()) gd.animator()->setFrame(frame);
  gd.setAbout_on(false);
  gd.setSettings_menu_on(false);

  // The quit question, whose lines once ran into each other.
  showConfirmAlert(gd, gd.ui_alert_action(), "CONFIRM", "DO YOU REALLY WANT TO QUIT THE GAME?");
  capture("panel-quit.png");
  gd.setUi_alert_on(false);
}

void photographUserLevels(ResourceContext* context, GameData& gd,
                          const std::function<void(const std::string&)>& capture,
                          const std::function<bool(const std::string&)>& photograph) {
  const std::int32_t state = gd.game_state();
  // The ride's frame as the thumbnail of the shared levels and of the fetched one.
  constexpr std::int32_t kFetchedId = 9001;
  const std::string fetchedFolder = platform::documentsDir() + "/downloaded/" + std::to_string(kFetchedId);
  const bool pictures =
      platform::makeDirectories(fetchedFolder) && photograph(editor::levelSavePath(900, "jpg")) &&
      platform::copyFile(editor::levelSavePath(900, "jpg"), fetchedFolder + "/" + std::to_string(kFetchedId) + ".jpg");
  if (!pictures) std::fprintf(stderr, "FAIL: no thumbnail written for the user levels\n");
  if (context) context->loadCardsAtlas();
  // Twelve own levels (two-digit card numbers, one long name) and the level menu's faces.
  for (int i = 0; i < 12; ++i) {
    save_slot_info slot;
    slot.used = true;
    slot.save_file_id = 900 + i;
    slot.level_name = i == 0 ? "A Level With A Rather Long Name" : "Hill " + std::to_string(i + 1);
    slot.approved = i % 2 == 0;
    slot.level_uid = i % 2 == 0 ? "QX7A" : "";
    gd.save_slots_append(slot);
    if (pictures && i > 0 && i % 2 == 0 &&
        !platform::copyFile(editor::levelSavePath(900, "jpg"), editor::levelSavePath(900 + i, "jpg")))
      std::fprintf(stderr, "FAIL: no thumbnail for level %d\n", 900 + i);
  }
  gd.addLevelToDownloadedList(platform::PlistValue::dictionary({{"difficulty", platform::PlistValue::integer(4)},
                                                                {"id", platform::PlistValue::integer(kFetchedId)},
                                                                {"name", platform::PlistValue::string("Fetched")}}));
  gd.setGame_state(kStateUserLevels);
  gd.setLe_slots_offset(0.0f);
  capture("userlevels-first.png");
  gd.setLe_slots_offset(-8.0f * gd.polaroid_width());
  capture("userlevels.png");
  // The last own levels and the fetched one, its edit icon.
  gd.setLe_slots_offset(-10.6f * gd.polaroid_width());
  capture("userlevels-last.png");
  gd.setLe_reshare_code("QX7A");
  gd.setLe_reshare_menu_on(true);
  capture("userlevels-reshare.png");
  gd.setLe_reshare_menu_on(false);
  gd.setLevelCodeDownload("QX7");
  gd.setLe_download_menu_on(true);
  capture("userlevels-code.png");
  gd.setLe_download_menu_on(false);

  gd.setGame_state(kStateEditorMenu);
  if (context) context->loadLevelEditorAtlas();  // as the editor has it
  gd.setActual_les(0);
  gd.setLevelName("A Level With A Rather Long Name");
  gd.setLevel_theme(5);
  gd.setLevelDifficulty(3);  // EXTREME, the longest name beside the most chevrons
  capture("levelmenu.png");
  gd.setLe_sharing_menu_on(true);
  capture("levelmenu-sharing.png");
  gd.setLe_sharing_menu_on(false);
  gd.setGame_state(state);
}
