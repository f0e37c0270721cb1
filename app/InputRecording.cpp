#include "app/InputRecording.h"

#include <algorithm>

#include "game/state/GameData.h"

namespace {

constexpr std::uint16_t kQueueSize = 5;
constexpr std::uint16_t kHeldSize = 50;

std::uint16_t heldInUse(const GameData& gd) { return std::min<std::uint16_t>(gd.key_held_count(), kHeldSize); }

}  // namespace

void addKeyDown(GameData& gd, std::uint16_t code) {
  const std::uint16_t n = gd.key_down_count();
  if (n < kQueueSize) {
    gd.key_down_keys[n] = code;
    gd.setKey_down_count(static_cast<std::uint16_t>(n + 1));
  }
  addKeyHeld(gd, code);
}

void addKeyUp(GameData& gd, std::uint16_t code) {
  const std::uint16_t n = gd.key_up_count();
  if (n < kQueueSize) {
    gd.key_up_keys[n] = code;
    gd.setKey_up_count(static_cast<std::uint16_t>(n + 1));
  }
  removeKeyHeld(gd, code);
}

void addKeyHeld(GameData& gd, std::uint16_t code) {
  const std::uint16_t n = heldInUse(gd);
  if (n >= kHeldSize || isKeyHeld(gd, code)) return;
  gd.key_held_keys[n] = code;
  gd.setKey_held_count(static_cast<std::uint16_t>(n + 1));
}

void removeKeyHeld(GameData& gd, std::uint16_t code) {
  const std::uint16_t n = heldInUse(gd);
  for (std::uint16_t i = 0; i < n; ++i) {
    if (gd.key_held_keys[i] != code) continue;
    std::copy(gd.key_held_keys + i + 1, gd.key_held_keys + n, gd.key_held_keys + i);
    gd.setKey_held_count(static_cast<std::uint16_t>(n - 1));
    return;
  }
}

bool isKeyHeld(const GameData& gd, std::uint16_t code) {
  const std::uint16_t n = heldInUse(gd);
  return std::find(gd.key_held_keys, gd.key_held_keys + n, code) != gd.key_held_keys + n;
}

void addMouseClick(GameData& gd, float x, float y, std::int32_t clickCount) {
  gd.mouse_clicks[0] = {x, y};
  gd.mouse_clicks_clickcount[0] = clickCount;
  gd.setMouse_click_count(1);
}

void resetMouseClickCount(GameData& gd) { gd.setMouse_click_count(0); }
