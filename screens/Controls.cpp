#include "screens/Controls.h"

#include <algorithm>

#include "game/state/GameData.h"
#include "game/state/PointerHitTest.h"

namespace {

constexpr const char* kNames[] = {
    "alert OK",
    "alert cancel",
    "back",
    "tab",
    "level card",
    "card row",
    "create",
    "download",
    "card upper",
    "card lower",
    "card edit",
    "card delete",
    "panel back",
    "code field",
    "code OK",
    "share mail",
    "share tweet",
    "panel outside",
    "level name",
    "theme",
    "difficulty",
    "backup",
    "share",
    "quit",
    "menu outside",
    "sharing back",
    "test level",
    "share level",
    "sharing tweet",
    "sharing mail",
    "options",
    "exit",
    "achievements",
    "leaderboards",
    "difficulty card",
    "rider",
    "checkpoint mode",
    "rider back",
    "rider left",
    "rider right",
    "select",
    "carousel",
    "panel back",
    "board mode",
    "slider",
    "settings button",
    "link",
    "key row",
    "HUD retry",
    "HUD pause",
    "crash restart",
    "race editor",
    "next level",
    "back to editor",
    "play again",
    "level list",
    "resume",
    "editor menu",
    "editor zoom",
    "editor snap",
    "editor locations",
    "editor test ride",
    "editor delete",
    "editor texture",
    "palette",
};
static_assert(std::size(kNames) == static_cast<std::size_t>(ControlId::Palette) + 1);

}  // namespace

const char* controlName(ControlId id) {
  const auto i = static_cast<std::size_t>(id);
  return i < std::size(kNames) ? kNames[i] : "?";
}

ScreenControl& ScreenControls::add(ControlId id, std::int32_t index, const OverlayRect& drawn,
                                   const OverlayRect& area) {
  ScreenControl c;
  c.id = id;
  c.index = index;
  c.drawn = drawn;
  c.area = unionOf(drawn, area);
  list_.push_back(c);
  return list_.back();
}

ScreenControl& ScreenControls::addTurned(ControlId id, std::int32_t index, const OverlayRect& drawn,
                                         const OverlayRect& area, OverlayPoint pivot, float angle) {
  ScreenControl& c = add(id, index, drawn, area);
  c.pivot = pivot;
  c.angle = angle;
  return c;
}

bool ScreenControls::holds(const GameData& gd, const ScreenControl& c, float fromTop, float fromLeft) {
  const OverlayRect& r = c.area;
  if (c.angle == 0.0f) return hitTestRect(gd, fromTop, fromLeft, r.x, r.y, r.w, r.h, gd.flip_screen());
  return hitTestTurnedRect(gd, fromTop, fromLeft, r.x, r.y, r.w, r.h, c.pivot.x, c.pivot.y, c.angle);
}

const ScreenControl* ScreenControls::at(const GameData& gd, float fromTop, float fromLeft) const {
  for (const ScreenControl& c : list_)
    if (holds(gd, c, fromTop, fromLeft)) return &c;
  return nullptr;
}

const ScreenControl* ScreenControls::find(ControlId id, std::int32_t index) const {
  for (const ScreenControl& c : list_)
    if (c.is(id, index)) return &c;
  return nullptr;
}
