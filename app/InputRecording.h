#pragma once
// Recording the keyboard and mouse into GameData at event time; the next tick reads and
// clears what was recorded. Every queue is bounded: a sixth key of one tick is dropped from
// the queue (it still counts as held), and at most 50 distinct keys are held.
#include <cstdint>

class GameData;

void addKeyDown(GameData& gd, std::uint16_t code);
void addKeyUp(GameData& gd, std::uint16_t code);
void addKeyHeld(GameData& gd, std::uint16_t code);
void removeKeyHeld(GameData& gd, std::uint16_t code);
bool isKeyHeld(const GameData& gd, std::uint16_t code);
// The latest mouse position (window points, origin bottom left) and click count.
void addMouseClick(GameData& gd, float x, float y, std::int32_t clickCount);
void resetMouseClickCount(GameData& gd);
