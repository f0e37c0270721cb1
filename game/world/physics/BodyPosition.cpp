#include "game/world/physics/BodyPosition.h"

#include <box2d/box2d.h>

namespace physics {

GamePoint bodyPosition(const b2Body* body) {
  if (!body) return {};
  const b2Vec2 p = body->GetPosition();
  return {p.x, p.y};
}

}  // namespace physics
