#include "game/world/RaceEvents.h"

#include "game/state/GameData.h"

std::int32_t currentAnimationFrame(const GameData& gd) {
  (void)gd;
  return 0;  // PENDING: the animator
}

void addDustParticle(GameData& gd, const GameVec3& position, const GameVec3& direction, float life, float speed,
                     float growth, float size) {
  replay_particle_frame frame;
  frame.frame_time = gd.game_frame_count();
  frame.position = position;
  frame.direction = direction;
  frame.life = life;
  frame.speed = speed;
  frame.growth_speed = growth;
  frame.size = size;
  frame.texture_id = 91;
  frame.type = 1;
  gd.replay_particle_append(frame);
}

void recordSfx(GameData& gd, std::int32_t id, float volume, bool loop) {
  gd.replay_sfx_append(replay_sfx_frame{gd.game_frame_count(), id, volume, loop});
}
