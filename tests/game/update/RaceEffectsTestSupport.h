#pragma once
// Level props for the tests of the pick-ups, the nitro and the explosions: elements in the
// store with a body of their own, and ways to read what a step did to a body.
#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/ElementStore.h"
#include "game/world/Particles.h"
#include "game/world/myElement.h"
#include "game/world/physics/Physics.h"
#include "tests/game/update/RidingTestSupport.h"
#include "xt/base/Log.h"

namespace ridingtest {

// An element of `type` in the store, with (unless `withBody` is false) a box body tagged
// with its uid at physics point `at`, one fixture carrying `code`.
inline std::shared_ptr<myElement> addProp(GameData& gd, b2World& world, std::int32_t type, b2Vec2 at,
                                          std::int32_t code = physics::kFixtureStaticSolid,
                                          b2BodyType bodyType = b2_staticBody, bool withBody = true) {
  auto e = std::make_shared<myElement>();
  e->type = type;
  e->user_data = code;
  // The placed position, level units: physics (x, y) is level (-100 y, 100 x).
  e->setTranslation(-100.0f * at.y, 100.0f * at.x, 0.0f);
  addElement(gd, e);
  if (withBody) {
    b2BodyDef def;
    def.type = bodyType;
    def.position = at;
    physics::setBodyTag(def, physics::BodyKind::Prop, e->uid);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    physics::makeBoxShape(0.2f, 0.2f, box);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    physics::setFixtureCode(fixture, code);
    body->CreateFixture(&fixture);
    e->bBody = body;
  }
  return e;
}

// A free dynamic box with no tag.
inline b2Body* looseBox(b2World& world, b2Vec2 at, float angle = 0.0f) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = at;
  def.angle = angle;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  physics::makeBoxShape(0.3f, 0.2f, box);
  b2FixtureDef fixture;
  fixture.shape = &box;
  fixture.density = 1.0f;
  body->CreateFixture(&fixture);
  return body;
}

// The force the last pushes left on a body (in a world without gravity): a tiny step turns
// it into velocity, and the velocity back into force.
inline b2Vec2 forceOn(b2World& world, b2Body* body) {
  const b2Vec2 v0 = body->GetLinearVelocity();
  const float dt = 1e-4f;
  world.Step(dt, 1, 1);
  return body->GetMass() / dt * (body->GetLinearVelocity() - v0);
}

inline bool bodyAlive(const b2World& world, const b2Body* body) {
  for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b == body) return true;
  }
  return false;
}

// The particle types in the list, in order.
inline std::vector<std::int32_t> particleTypes(const GameData& gd) {
  std::vector<std::int32_t> types;
  for (std::int32_t i = 0; i < gd.particle_count(); ++i) types.push_back(getParticleType(gd, i));
  return types;
}

// Every log line while it lives.
struct LogCapture {
  LogCapture() {
    setGameLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { setGameLogSink({}); }
  std::vector<std::string> lines;
};

}  // namespace ridingtest
