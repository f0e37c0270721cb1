#pragma once
// The race's transient texts: a queue of up to 10 HUD messages ("FRONTFLIP!", "NITRO PICKED
// UP!") shown one at a time for 30 ticks, and 100 speech bubbles with two lines and a
// colour that float on screen and slide out when their time is up.
#include <cstdint>
#include <string>

#include "game/state/GameData.h"

// ---- HUD messages (GameData: hud_messages, hud_messages_count, hud_message_timer) -------
void initHudMessages(GameData& gd);
// Queues a copy of the text. A full queue drops its oldest message first and restarts the
// 30-tick timer; the first message of an empty queue starts it.
void addHudMessage(GameData& gd, const std::string& text);
// Drops the oldest message; timer 0.
void removeActualHudMessage(GameData& gd);
// One tick: when the timer runs out the oldest message goes and the next gets 30 ticks.
void updateHudMessages(GameData& gd);
// The newest message; "" when the queue is empty.
std::string getHudMessage(const GameData& gd);
// The ticks left when a message is on show, else 0.
std::int32_t isHudMessage(const GameData& gd);

// ---- Speech bubbles (GameData: bubbles[100]) ---------------------------------------------
// Shows a bubble. A live bubble of the same kind still within its time is refreshed in
// place; otherwise every bubble starts to slide out and the first free record takes the
// new one (dropped when all 100 are in use).
void addBubble(GameData& gd, GameVec3 position, std::int32_t type, const std::string& line1, const std::string& line2,
               std::uint8_t r, std::uint8_t g, std::uint8_t b, std::int32_t time_to_live);
// A copy of record i; an empty record outside 0-99.
bubble getBubble(const GameData& gd, std::int32_t index);
// One tick: bubbles age and, past their time, slide left by screen_max_x x 0.018 until
// they are a tenth of the screen out of view.
void updateBubbles(GameData& gd);
// Every record inactive.
void resetBubbles(GameData& gd);
