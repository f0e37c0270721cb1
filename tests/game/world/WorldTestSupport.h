#pragma once
// Helpers shared by the level-world tests: a fresh store, captured log lines and a
// scripted random source (from the game-state tests), and elements made to order.
#include <cstdint>
#include <memory>

#include "game/world/myElement.h"
#include "tests/game/state/TestSupport.h"

// An element of kind `type` at level position (x, y) with a bounding sphere of `radius`.
inline std::shared_ptr<myElement> makeElement(std::int32_t type, float x = 0.0f, float y = 0.0f, float radius = 0.0f) {
  auto e = std::make_shared<myElement>();
  e->type = type;
  e->setTranslation(x, y, 0.0f);
  e->bs_radius = radius;
  return e;
}

// A palette entry of kind `uid`.
inline le_object paletteEntry(std::int32_t uid) {
  le_object entry;
  entry.uid = uid;
  entry.visible = true;
  return entry;
}
