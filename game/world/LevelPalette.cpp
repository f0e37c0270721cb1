#include "game/world/LevelPalette.h"

#include <algorithm>
#include <iterator>

namespace {

// Loose boxes and planks, the explosives and pumpkins, the animals, the stool, the big
// pumpkin and the tube.
constexpr std::int32_t kMovingKinds[] = {20, 21, 22, 28, 30, 31, 32, 53, 54, 55, 56, 57, 60, 61};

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

std::int32_t getVisibleObjectsCount(const GameData& gd) {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < gd.le_objects_size(); ++i) {
    if (gd.le_objects_at(i)->visible) ++count;
  }
  return count;
}

le_object getVisibleLeObject(const GameData& gd, std::int32_t n) {
  if (n < 0) return le_object{};
  std::int32_t seen = 0;
  for (std::int32_t i = 0; i < gd.le_objects_size(); ++i) {
    const le_object* entry = gd.le_objects_at(i);
    if (!entry->visible) continue;
    if (seen == n) return *entry;
    ++seen;
  }
  // Past the visible entries: an invisible kind must never be offered by a slot the strip
  // does not draw.
  return le_object{};
}

bool isMovingPaletteKind(std::int32_t uid) {
  return std::find(std::begin(kMovingKinds), std::end(kMovingKinds), uid) != std::end(kMovingKinds);
}

float paletteTemplateSetBack(std::int32_t uid) {
  switch (uid) {
    case 11:  // checkpoint gates: the bike rides through between their posts
    case 58:
      return 60.0f;
    case 16:  // sign
      return 70.0f;
    case 52:  // back wall
      return 65.0f;
    default:
      return 0.0f;
  }
}

void preparePaletteTemplate(std::int32_t uid, myElement& templ) {
  templ.translation.z -= paletteTemplateSetBack(uid);
  if (isMovingPaletteKind(uid)) templ.dynamic = true;
}
