#pragma once
// Recording the keyboard and mouse into GameData at event time; the next tick reads and
// clears what was recorded. Every queue is bounded: a sixth key of one tick is dropped from
// the queue (it still counts as held), and at most 50 distinct keys are held.
//
// The held set keeps letters in one case: a key is the same key with or without Shift, so
// a capital pressed and its small letter released (Shift let go first, or Caps Lock turned
// on meanwhile) never leaves the key held for good. The queues keep the characters as they
// came.
//
// Typing has a queue of its own: what the keyboard typed (characters as the window system's
// layout made them, and the two delete keys), in order, for the text fields. A tick keeps up
// to 32 of them; the shell hands no tick more.
#include <cstdint>

class GameData;

void addKeyDown(GameData& gd, std::uint16_t code);
void addKeyUp(GameData& gd, std::uint16_t code);
// The i-th key-down (key-up) queued this tick; 0 outside the queue.
std::uint16_t getKeyDown(const GameData& gd, std::int32_t i);
std::uint16_t getKeyUp(const GameData& gd, std::int32_t i);
void addKeyHeld(GameData& gd, std::uint16_t code);
void removeKeyHeld(GameData& gd, std::uint16_t code);
bool isKeyHeld(const GameData& gd, std::uint16_t code);
// The form a key has in the held set: letters (ASCII and Latin-1) in small letters.
std::uint16_t heldKeyForm(std::uint16_t code);
// A character typed (or 127 / 0xF728, a delete key pressed) and the i-th of this tick; 0
// outside the queue.
void addTypedKey(GameData& gd, std::uint16_t code);
std::uint16_t getTypedKey(const GameData& gd, std::int32_t i);
// End of a tick's keys: the counts of this tick become the previous ones, the queues of keys
// pressed and typed empty.
void resetKeyDown(GameData& gd);
void resetKeyUp(GameData& gd);

// The latest mouse position (window points, origin bottom left) and click count.
void addMouseClick(GameData& gd, float x, float y, std::int32_t clickCount);
void resetMouseClickCount(GameData& gd);
// Was the latest mouse-down a double click (a triple click is not)?
bool isMouseDoubleclick(const GameData& gd, std::int32_t i);
