/*
 * Records key and mouse events into GameData's bounded queues at event time and answers the tick's
 * reads of them. Key-downs also enter the held set and key-ups leave it, both by heldKeyForm, so
 * case never splits one key in two. Getters return 0 past a queue's end. resetKeyDown and
 * resetKeyUp close a tick's keys. The mouse keeps a single slot that each event overwrites.
 */
#include "game/update/InputRecording.h"

#include <algorithm>
#include <iterator>

#include "game/state/GameData.h"

// A full queue drops the key quietly: six keys in one tick is mashing, not an error.
void addKeyDown(GameData& gd, std::uint16_t code) {
  // The held set is updated even when this queue is full, so a dropped key-down still counts as
  // held.
  if (gd.key_down_keys_size() < gd.key_down_keys_capacity) gd.key_down_keys_append(code);
  addKeyHeld(gd, code);
}

void addKeyUp(GameData& gd, std::uint16_t code) {
  if (gd.key_up_keys_size() < gd.key_up_keys_capacity) gd.key_up_keys_append(code);
  removeKeyHeld(gd, code);
}

void addTypedKey(GameData& gd, std::uint16_t code) {
  if (gd.typed_keys_size() < gd.typed_keys_capacity) gd.typed_keys_append(code);
}

std::uint16_t getTypedKey(const GameData& gd, std::int32_t i) {
  const std::uint16_t* key = gd.typed_keys_at(i);
  return key ? *key : 0;
}

std::uint16_t getKeyDown(const GameData& gd, std::int32_t i) {
  const std::uint16_t* key = gd.key_down_keys_at(i);
  return key ? *key : 0;
}

std::uint16_t getKeyUp(const GameData& gd, std::int32_t i) {
  const std::uint16_t* key = gd.key_up_keys_at(i);
  return key ? *key : 0;
}

std::uint16_t heldKeyForm(std::uint16_t code) {
  if (code >= 'A' && code <= 'Z') return static_cast<std::uint16_t>(code + ('a' - 'A'));
  // Latin-1 capitals 0xC0-0xDE, except the multiplication sign 0xD7.
  if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return static_cast<std::uint16_t>(code + 0x20);
  return code;
}

void addKeyHeld(GameData& gd, std::uint16_t code) {
  // isKeyHeld compares held forms, so 'A' arriving while 'a' is held is not added twice; a full
  // set drops the key.
  if (gd.key_held_keys_size() >= gd.key_held_keys_capacity || isKeyHeld(gd, code)) return;
  gd.key_held_keys_append(heldKeyForm(code));
}

void removeKeyHeld(GameData& gd, std::uint16_t code) {
  const auto held = gd.key_held_keys_entries();
  // A release of 'Q' looks for 'q' (0x51 + 0x20 = 0x71) and removes the held entry pressed without
  // Shift.
  const auto it = std::find(held.begin(), held.end(), heldKeyForm(code));
  if (it != held.end()) gd.key_held_keys_removeAt(static_cast<std::int32_t>(std::distance(held.begin(), it)));
}

bool isKeyHeld(const GameData& gd, std::uint16_t code) {
  const auto held = gd.key_held_keys_entries();
  return std::find(held.begin(), held.end(), heldKeyForm(code)) != held.end();
}

void resetKeyDown(GameData& gd) {
  // The counts are saved before the queues empty: handleHotKeys reads them next tick to tell a
  // fresh press from a held one.
  gd.setKey_prev_held_count(gd.key_held_count());
  gd.setPrevious_key_down_count(gd.key_down_count());
  gd.key_down_keys_clear();
  gd.typed_keys_clear();
}

void resetKeyUp(GameData& gd) { gd.key_up_keys_clear(); }

void addMouseClick(GameData& gd, float x, float y, std::int32_t clickCount) {
  // Only slot 0 is used, so a later event in the same tick replaces the earlier position and
  // count.
  gd.mouse_clicks[0] = {x, y};
  gd.mouse_clicks_clickcount[0] = clickCount;
  gd.setMouse_click_count(1);
}

void resetMouseClickCount(GameData& gd) { gd.setMouse_click_count(0); }

bool isMouseDoubleclick(const GameData& gd, std::int32_t i) {
  if (i < 0 || i >= static_cast<std::int32_t>(std::size(gd.mouse_clicks_clickcount))) return false;
  // A click count of 3, a triple click, returns false.
  return gd.mouse_clicks_clickcount[i] == 2;
}
