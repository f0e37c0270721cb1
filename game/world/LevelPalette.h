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

// The entries the editor's strip offers, in registration order.
std::int32_t getVisibleObjectsCount(const GameData& gd);
// A copy of the strip's slot n: the n-th visible entry. A slot outside the strip (negative,
// or at or past the visible count, where a scrolled strip can point) is the empty entry,
// with no template, from which nothing is created.
le_object getVisibleLeObject(const GameData& gd, std::int32_t n);

// Kinds that move under physics: their bodies are dynamic, so their copies are drawn where
// their bodies are and recorded in replays.
bool isMovingPaletteKind(std::int32_t uid);
// How far behind the track a kind's template stands (drawing units): the gates, the sign
// and the back wall stand behind the road the bike rides on; 0 for every other kind.
float paletteTemplateSetBack(std::int32_t uid);
// What the palette makes of a kind's template once its model is loaded: moving kinds are
// marked dynamic and set-back kinds are moved back (x and y stay). The level reader and the
// editor copy both into every element of the kind.
void preparePaletteTemplate(std::int32_t uid, myElement& templ);
