#include "game/world/LevelPalette.h"

namespace {

// Fixture code of a kind the palette does not know: plain ground.
constexpr std::int32_t kDefaultUserData = 2;

const le_object* findEntry(const GameData& gd, std::int32_t uid) {
  for (std::int32_t i = 0; i < gd.le_objects_size(); ++i) {
    const le_object* entry = gd.le_objects_at(i);
    if (entry->uid == uid) return entry;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<myElement> getLeObjectElementByUid(const GameData& gd, std::int32_t uid) {
  const le_object* entry = findEntry(gd, uid);
  return entry ? entry->element : nullptr;
}

std::int32_t getLeObjectUDataByUid(const GameData& gd, std::int32_t uid) {
  const le_object* entry = findEntry(gd, uid);
  return entry ? entry->user_data : kDefaultUserData;
}
