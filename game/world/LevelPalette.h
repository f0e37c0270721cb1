#pragma once
// Lookups in the level editor's palette (GameData's `le_objects`): one entry per element
// kind, whose template element every placed element of that kind is copied from.
#include <cstdint>
#include <memory>

#include "game/state/GameData.h"
#include "game/world/myElement.h"

// The template element of the first palette entry of that kind; null when none.
std::shared_ptr<myElement> getLeObjectElementByUid(const GameData& gd, std::int32_t uid);
// The fixture code of the first palette entry of that kind; 2 (plain ground) when none.
std::int32_t getLeObjectUDataByUid(const GameData& gd, std::int32_t uid);
