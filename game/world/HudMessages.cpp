/*
 * Runs the HUD message queue and the speech bubble records held in GameData, each advanced by one
 * update call per tick. The message timer belongs to the oldest message: adding, dropping and
 * ticking restart or zero it, while getHudMessage shows the newest. Bubbles are refreshed in place
 * by kind; a new kind first sends every record sliding out.
 */
#include "game/world/HudMessages.h"

#include <iterator>

namespace {
// Ticks a message stays on show.
constexpr std::int32_t kHudMessageTicks = 30;
// What makes every live bubble slide out: far past any time to live a bubble is given.
constexpr std::int32_t kBubbleExpired = 1000;
}  // namespace

void initHudMessages(GameData& gd) {
  gd.hud_messages_clear();
  gd.hud_message_timer = 0;
}

void addHudMessage(GameData& gd, const std::string& text) {
  // The timer is set here because removeActualHudMessage zeroes it.
  if (gd.hud_messages_size() >= GameData::hud_messages_capacity) {
    removeActualHudMessage(gd);
    gd.hud_message_timer = kHudMessageTicks;
  }
  const bool was_empty = gd.hud_messages_size() == 0;
  gd.hud_messages_append(text);
  // Appending behind a message already on show leaves its remaining ticks alone.
  if (was_empty) gd.hud_message_timer = kHudMessageTicks;
}

void removeActualHudMessage(GameData& gd) {
  gd.hud_messages_removeAt(0);
  gd.hud_message_timer = 0;
}

void updateHudMessages(GameData& gd) {
  gd.hud_message_timer -= 1;
  // Also runs on an empty queue: the timer drops to -1 and removeActualHudMessage puts it back to
  // 0 each tick.
  if (gd.hud_message_timer < 1) {
    removeActualHudMessage(gd);
    if (gd.hud_messages_size() > 0) gd.hud_message_timer = kHudMessageTicks;
  }
}

std::string getHudMessage(const GameData& gd) {
  // An empty queue asks for index -1; the null check below turns that into an empty string.
  const std::string* newest = gd.hud_messages_at(gd.hud_messages_size() - 1);
  return newest ? *newest : std::string();
}

std::int32_t isHudMessage(const GameData& gd) {
  return gd.hud_messages_size() > 0 && gd.hud_message_timer >= 1 ? gd.hud_message_timer : 0;
}

void addBubble(GameData& gd, GameVec3 position, std::int32_t type, const std::string& line1, const std::string& line2,
               std::uint8_t r, std::uint8_t g, std::uint8_t b, std::int32_t time_to_live) {
  auto fill = [&](bubble& record) {
    record.position = position;
    record.line1 = line1;
    record.line2 = line2;
    record.c_r = r;
    record.c_g = g;
    record.c_b = b;
    record.timer = 0;
    record.time_to_live = time_to_live;
  };
  for (bubble& record : gd.bubbles) {
    // Only a bubble still within its time is refreshed; one already sliding out is not revived.
    if (record.active && record.type == type && record.timer < record.time_to_live) {
      fill(record);
      return;
    }
  }
  // Inactive records are marked too; the fill below resets the chosen record's timer to 0.
  for (bubble& record : gd.bubbles) record.timer = kBubbleExpired;
  for (bubble& record : gd.bubbles) {
    if (!record.active) {
      fill(record);
      record.active = true;
      record.type = type;
      return;
    }
  }
}

bubble getBubble(const GameData& gd, std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(std::size(gd.bubbles))) return bubble{};
  return gd.bubbles[index];
}

void updateBubbles(GameData& gd) {
  // The slide step is 1.8% of the screen width: on a 1000-wide screen 18 per tick, and a bubble
  // goes inactive once its x is at or below -100.
  const float step = static_cast<float>(static_cast<double>(gd.screen_max_x()) * 0.018);
  for (bubble& record : gd.bubbles) {
    if (!record.active) continue;
    record.position.z -= 0.001f;
    record.timer += 1;
    if (record.timer > record.time_to_live) {
      if (record.position.x > -0.1f * static_cast<float>(gd.screen_max_x())) {
        record.position.x -= step;
      } else {
        record.active = false;
      }
    }
  }
}

void resetBubbles(GameData& gd) {
  for (bubble& record : gd.bubbles) record.active = false;
}
