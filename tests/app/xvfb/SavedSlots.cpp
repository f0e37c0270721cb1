// What a player's preferences file says about their own levels and the levels they fetched
// by code, for the whole-game scripts that check a journey's result on disk: one line per
// editor slot ("slot <index> file <file number> approved <0|1> code <code> name <name>")
// and per fetched level ("fetched <id> code <code> name <name>"). Exits 1 when the file
// cannot be read.
// Argument: the preferences file (".../qd.games.mac.Rallyvane/Data/user_prefs.dat").
#include <cstdio>
#include <memory>

#include "game/state/GameData.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s USER_PREFS\n", argv[0]);
    return 2;
  }
  // The game's whole state is far too large for the stack.
  const auto data = std::make_unique<GameData>();
  GameData& gd = *data;
  const std::int32_t read = gd.loadUserPrefs(argv[1], false);
  if (read != 0) {
    std::fprintf(stderr, "%s: not read (%d)\n", argv[1], read);
    return 1;
  }
  for (std::int32_t i = 0; i < gd.save_slots_size(); ++i) {
    const save_slot_info& slot = *gd.save_slots_at(i);
    if (!slot.used) continue;
    std::printf("slot %d file %d approved %d code %s name %s\n", i, slot.save_file_id, slot.approved ? 1 : 0,
                slot.level_uid.c_str(), slot.level_name.c_str());
  }
  for (std::int32_t i = 0; i < gd.downloaded_levels_size(); ++i) {
    const platform::PlistValue& entry = *gd.downloaded_levels_at(i);
    std::printf("fetched %d code %s name %s\n", entry.objectForKey("id").intValue(),
                entry.objectForKey("ids").stringValue().c_str(), entry.objectForKey("name").stringValue().c_str());
  }
  return 0;
}
