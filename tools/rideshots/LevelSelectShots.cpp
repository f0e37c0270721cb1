#include "tools/rideshots/LevelSelectShots.h"

#include <cstring>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "platform/Plist.h"
#include "render/ResourceContext.h"

namespace {

level_info opened(std::int32_t luid, std::int32_t stars, bool times) {
  level_info info = GameData::freshLevelInfo(luid);
  info.unlocked = true;
  info.played = true;
  for (std::int32_t g = 0; g < stars && g < 3; ++g) info.goal_unlocked[0][g] = true;
  if (times) {
    info.best_time[0][0] = 45000;
    info.best_time[1][0] = 41000;
  }
  return info;
}

// Stores a level's record, appending it when the level has none yet; the level keeps its own
// goals, so the screens photographed after this one still show them.
void put(GameData& gd, std::int32_t luid, const level_info& info) {
  bool found = false;
  for (int i = 0; i < gd.levels_size(); ++i) found = found || gd.levels_at(i)->luid == luid;
  if (!found) gd.levels_append(GameData::freshLevelInfo(luid));
  level_info kept = info;
  const level_info old = gd.getLevelInfo(luid);
  std::memcpy(kept.goal_type, old.goal_type, sizeof kept.goal_type);
  std::memcpy(kept.goal_value, old.goal_value, sizeof kept.goal_value);
  gd.setLevelInfo(luid, kept);
}

platform::PlistValue onlineEntry(const char* name, std::int64_t id) {
  platform::PlistValue e = platform::PlistValue::dictionary();
  e.setObject("name", platform::PlistValue::string(name));
  e.setObject("image", platform::PlistValue::integer(id));
  return e;
}

}  // namespace

void photographLevelSelect(ResourceContext* context, GameData& gd,
                           const std::function<void(const std::string&)>& capture) {
  // Example data: this is the tool's scratch game, so nothing is written back to a player's.
  const std::int32_t state = gd.game_state();
  const std::int32_t tab = gd.menu_levels_tab();
  const float buttons = gd.level_difficulty_buttons_offset();
  gd.setPlayer_checkpoints(0);
  gd.setStars_bank(12);
  gd.setLevel_difficulty_buttons_offset(0.88f);  // where the level lists bring the cards
  gd.initGoldenPellinos();
  // The game loads the card pictures when it opens a level list, and drops them again.
  if (context) context->loadCardsAtlas();

  // Easy: the first eleven cards opened with some stars, level 6 with its golden figure,
  // level 21 (position 10) a played featured level; the joker (position 17) still hidden.
  const std::int32_t* easy = levelMenuOrder(0);
  for (std::int32_t p = 0; p < 11; ++p) put(gd, easy[p], opened(easy[p], (p * 2) % 4, p % 3 != 2));
  level_info fresh = opened(easy[11], 0, false);
  fresh.played = false;
  put(gd, easy[11], fresh);
  gd.setGoldenPellino(6, true);
  gd.countStarsUnlocked(0);                      // the difficulty cards' shares
  if (context) context->refillRandomTables(gd);  // the cards' tilts, as a race start leaves them
  gd.setGame_state(kStateLevelSelect);
  gd.setMenu_levels_tab(0);
  setLevelTabOffset(gd, 0, 0.0f);
  capture("levelselect-easy.png");
  setLevelTabOffset(gd, 0, -15.5f * gd.polaroid_width());
  capture("levelselect-joker.png");

  // Hard, at its three contest winners, a star flying to the card being bought.
  const std::int32_t* hard = levelMenuOrder(2);
  for (std::int32_t p = 0; p < 27; ++p) put(gd, 200 + hard[p], opened(200 + hard[p], 3, true));
  gd.countStarsUnlocked(0);
  gd.setMenu_levels_tab(2);
  setLevelTabOffset(gd, 2, -25.0f * gd.polaroid_width());
  gd.setAnimate_level_unlock(true);
  gd.setLevel_unlock_slot_id(29);
  gd.setLevel_unlock_timer(6);
  capture("levelselect-unlock.png");
  gd.setAnimate_level_unlock(false);
  gd.setLevel_unlock_slot_id(-1);
  gd.setLevel_unlock_timer(0);

  // Extreme with two online levels, one of them with a title far too long for its card.
  gd.online_levels[4][0] = onlineEntry("SUNDAY DRIVE", 91001);
  gd.online_levels[4][1] = onlineEntry("THE EXCEEDINGLY LONG AND WINDING ROAD TO NOWHERE", 91002);
  const std::int32_t online = gd.online_levels_count[4];
  gd.online_levels_count[4] = 2;
  gd.setMenu_levels_tab(3);
  setLevelTabOffset(gd, 3, -9.0f * gd.polaroid_width());
  capture("levelselect-user.png");
  gd.online_levels_count[4] = online;

  if (context) context->unloadCardsAtlas();
  gd.setMenu_levels_tab(tab);
  gd.setLevel_difficulty_buttons_offset(buttons);
  gd.setGame_state(state);
}
