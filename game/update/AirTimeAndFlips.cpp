// Air time and wheelie statistics, the bike's rotation while it flies, and flips counted
// at landing: queued race counts, lifetime totals, a HUD message, a bubble and a voice line.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/state/GameData.h"
#include "game/update/GamePhases.h"
#include "game/update/RaceResults.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/HudMessages.h"
#include "game/world/Player.h"
#include "xt/base/Angles.h"
#include "xt/base/Log.h"

namespace {

using xt::kPi;
constexpr std::int32_t kFlipUnlockTicks = 31;
constexpr std::int32_t kFlipBubbleTicks = 30;

struct FlipKind {
  bool back;
  const char* message;  // the HUD message of a single flip
  const char* one;      // bubble text for one flip
  const char* several;  // bubble text for more, and under a goal's progress
  std::int32_t goalType;
};
constexpr FlipKind kBackflip{true, "BACKFLIP!", "BACKFLIP", "BACKFLIPS", 3};
constexpr FlipKind kFrontflip{false, "FRONTFLIP!", "FRONTFLIP", "FRONTFLIPS", 4};

std::int32_t raceCount(const GameData& gd, const FlipKind& k) {
  return k.back ? gd.race_backflip_count() : gd.race_frontflip_count();
}
std::int32_t queuedCount(const GameData& gd, const FlipKind& k) {
  return k.back ? gd.race_backflip_queued_count() : gd.race_frontflip_queued_count();
}
void setRaceCount(GameData& gd, const FlipKind& k, std::int32_t n) {
  if (k.back) {
    gd.setRace_backflip_count(n);
  } else {
    gd.setRace_frontflip_count(n);
  }
}
void setQueuedCount(GameData& gd, const FlipKind& k, std::int32_t n) {
  if (k.back) {
    gd.setRace_backflip_queued_count(n);
  } else {
    gd.setRace_frontflip_queued_count(n);
  }
}

// The value of the level's first goal of this flip kind in the current mode; 0 when none.
std::int32_t flipGoal(GameData& gd, const FlipKind& k) {
  const std::int32_t mode = gd.player_checkpoints();
  if (!isCheckpointMode(mode)) return 0;
  const level_info info = gd.getActualLevelInfo();
  for (std::int32_t j = 0; j < 3; ++j) {
    if (info.goal_type[mode][j] != k.goalType) continue;
    const float value = info.goal_value[mode][j];
    // A goal too large for a count can never be reached; it shows as no goal at all.
    return value >= 1.0f && value < 2147483520.0f ? static_cast<std::int32_t>(value) : 0;
  }
  return 0;
}

void showFlipBubble(GameData& gd, const FlipKind& k, std::int32_t n) {
  char line1[48];
  std::string line2;
  if (const std::int32_t goal = flipGoal(gd, k); goal > 0) {
    std::snprintf(line1, sizeof line1, "%d/%d", raceCount(gd, k) + queuedCount(gd, k), goal);
    line2 = k.several;
  } else {
    std::snprintf(line1, sizeof line1, "%dx", n);
    line2 = n == 1 ? k.one : k.several;
  }
  GamePoint frame{};
  if (const b2Body* body = gd.mainBody()) frame = {-body->GetPosition().y, body->GetPosition().x};
  const float world[3] = {frame.x, frame.y + 2.0f, 0.0f};
  GamePoint screen = worldToScreenPoint(gd, world);
  if (gd.iRetina()) screen = {screen.x * 2.0f, screen.y * 2.0f};
  addBubble(gd, GameVec3{screen.x, screen.y, 10.0f}, k.back ? 2 : 3, line1, line2, 255, 255, 255, kFlipBubbleTicks);
}

void sayFlipLine(GameData& gd, SoundSink& sound, std::int32_t n) {
  const std::int32_t character = gd.player_character();
  if (character == 0 || character == 1 || character == 3) {
    sayRiderLine(gd, sound, n > 1 ? 19 : 18);
  } else if (character == 2 || character == 4) {
    sayRiderLine(gd, sound, n > 1 ? 11 : 10);
  }
}

// A landing after turning `total` radians (positive backward).
void countFlips(GameData& gd, SoundSink& sound, float total, float angle) {
  if (std::fabs(total) <= kPi) return;
  const FlipKind& k = total > 0.0f ? kBackflip : kFrontflip;
  const float turn = std::fabs(total);
  std::int32_t n = 1;
  if (turn > 2.75f * kPi) {
    n = static_cast<std::int32_t>(std::ceil(turn / (2.0f * kPi)));
  } else {
    addHudMessage(gd, k.message);
    gameLog("[INFO] %s", k.message);
  }
  setQueuedCount(gd, k, queuedCount(gd, k) + n);
  // A test ride or a level of no official list counts in the race, not in the totals.
  if (!gd.le_can_edit() && gd.online_unofficial_level() == 0) {
    if (k.back) {
      gd.setTotal_backflips(countUp(gd.total_backflips(), n));
    } else {
      gd.setTotal_frontflips(countUp(gd.total_frontflips(), n));
    }
  }
  if (gd.player_checkpoints() == 1) {
    setRaceCount(gd, k, raceCount(gd, k) + queuedCount(gd, k));
    setQueuedCount(gd, k, 0);
  }
  showFlipBubble(gd, k, n);
  gd.setJump_angle_start(angle);
  sayFlipLine(gd, sound, n);
}

void takeOff(GameData& gd, SoundSink& sound) {
  RiderVoiceMemory& memory = gd.riderVoices();
  if (memory.takeOffCooldown == 0) {
    memory.takeOffCooldown = (gd.rand_Int() % 15) * 30 + 150;
    if (gd.controls_enabled()) {
      const std::int32_t character = gd.player_character();
      const bool deepVoice = character == 2 || character == 4;
      const std::int32_t pick = pickOtherThan(gd, deepVoice ? 4 : 3, memory.takeOffPick);
      if (character == 0 || character == 1 || character == 3) {
        sayRiderLine(gd, sound, 23 + pick);
      } else if (deepVoice) {
        sayRiderLine(gd, sound, 17 + pick);
      }
      memory.takeOffPick = pick;
    }
  }
  gd.setInAir(true);
}

void restartJump(GameData& gd, float angle) {
  gd.setJump_angle_start(angle);
  gd.setJump_angle_total(0.0f);
  gd.setJump_angle_previous(angle);
}

}  // namespace

void trackAirTimeAndFlips(GameData& gd, GameTick& tick) {
  SoundSink& sound = tick.services.world.sound();
  if (gd.animate_level_unlock()) {
    gd.setLevel_unlock_timer(gd.level_unlock_timer() + 1);
    if (gd.level_unlock_timer() >= kFlipUnlockTicks) {
      gd.setLevel_unlock_timer(0);
      gd.setAnimate_level_unlock(false);
      gd.setLevel_unlock_slot_id(-1);
    }
  }

  const bool frontDown = gd.front_wheel_down_life() > 0;
  const bool backDown = gd.back_wheel_down_life() > 0;
  if (gd.controls_enabled()) {
    if (gd.inAir()) gd.setTotal_time_in_air(countUp(gd.total_time_in_air(), 1));
    if (frontDown && !backDown) gd.setTotal_front_wheelie_time(countUp(gd.total_front_wheelie_time(), 1));
    if (!frontDown && backDown) gd.setTotal_back_wheelie_time(countUp(gd.total_back_wheelie_time(), 1));
  }

  const float angle = gd.player() ? gd.player()->angle : 0.0f;
  if (!frontDown || !backDown) {
    float d = gd.jump_angle_previous() - angle;
    // The heading wraps at a half turn: the step is the short way round.
    if (d > kPi) {
      d -= 2.0f * kPi;
    } else if (d < -kPi) {
      d += 2.0f * kPi;
    }
    gd.setJump_angle_total(gd.jump_angle_total() + d);
    gd.setJump_angle_previous(angle);
  }

  if (frontDown || backDown) {
    RiderVoiceMemory& memory = gd.riderVoices();
    if (memory.takeOffCooldown > 0) --memory.takeOffCooldown;
    if (!gd.isCrashed() && !gd.isFinished() && gd.inAir()) countFlips(gd, sound, gd.jump_angle_total(), angle);
    restartJump(gd, angle);
    gd.setInAir(false);
  }

  if (!frontDown && !backDown && !gd.inAir()) takeOff(gd, sound);
  if (frontDown && backDown) restartJump(gd, angle);
}
