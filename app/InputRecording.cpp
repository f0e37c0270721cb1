/*
 * Keeps three bounded key lists in GameData: keys pressed this tick, keys released this tick, and
 * the keys held now. A press or release enters its tick list only while there is room, but it
 * still updates the held list. Mouse input keeps a single slot that each click or drag overwrites.
 */
#include "app/InputRecording.h"

#include <algorithm>

#include "game/state/GameData.h"

// A full queue drops the key quietly: six keys in one tick is mashing, not an error.
void addKeyDown(GameData& gd, std::uint16_t code) {
  if (gd.key_down_keys_size() < gd.key_down_keys_capacity) gd.key_down_keys_append(code);
  addKeyHeld(gd, code);
}

void addKeyUp(GameData& gd, std::uint16_t code) {
  if (gd.key_up_keys_size() < gd.key_up_keys_capacity) gd.key_up_keys_append(code);
  removeKeyHeld(gd, code);
}

void addKeyHeld(GameData& gd, std::uint16_t code) {
  // A key already held is not added again, so a repeated key down leaves one entry.
  if (gd.key_held_keys_size() >= gd.key_held_keys_capacity || isKeyHeld(gd, code)) return;
  gd.key_held_keys_append(code);
}

void removeKeyHeld(GameData& gd, std::uint16_t code) {
  const auto held = gd.key_held_keys_entries();
  const auto it = std::find(held.begin(), held.end(), code);
  if (it != held.end()) gd.key_held_keys_removeAt(static_cast<std::int32_t>(it - held.begin()));
}

bool isKeyHeld(const GameData& gd, std::uint16_t code) {
  const auto held = gd.key_held_keys_entries();
  return std::find(held.begin(), held.end(), code) != held.end();
}

void addMouseClick(GameData& gd, float x, float y, std::int32_t clickCount) {
  gd.mouse_clicks[0] = {x, y};
  gd.mouse_clicks_clickcount[0] = clickCount;
  gd.setMouse_click_count(1);
}

void resetMouseClickCount(GameData& gd) { gd.setMouse_click_count(0); }
