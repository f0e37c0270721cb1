#pragma once
// One short-lived visual particle: dust, a spark, a puff, a floating score text or a piece
// of a broken prop. Plain data; Particles.h moves them.
#include <cstdint>
#include <string>

#include "game/state/GameRecords.h"

class Particle {
 public:
  GameVec3 position;
  GameVec3 direction;         // direction of motion
  float life = 0.0f;          // seconds left
  float life_length = 0.0f;   // the life it started with
  float speed = 0.0f;         // per tick along `direction`
  float growth_speed = 0.0f;  // size change per tick
  std::int32_t texture_id = 0;
  float alpha = 0.0f;
  float size = 0.0f;
  float angle = 0.0f;  // sprite rotation, radians
  std::int32_t type = 0;
  std::string text;  // the text of a text particle (type 3)

  void setPosition(float x, float y, float z) { position = {x, y, z}; }
  GameVec3 getPosition() const { return position; }
  void setDirection(float x, float y, float z) { direction = {x, y, z}; }
  GameVec3 getDirection() const { return direction; }
};
