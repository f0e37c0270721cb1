#pragma once
// A riding world for the tests of the riding phases: a GameData of its own with a Box2D
// world under level gravity, a bike standing on a flat ground, and a sound sink that
// writes down every call.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/update/GamePhases.h"
#include "game/update/RidingPhases.h"
#include "game/world/Animations.h"
#include "game/world/ContactRules.h"
#include "game/world/Motorbike.h"
#include "game/world/Player.h"
#include "game/world/WorldServices.h"

namespace ridingtest {

// Every sound call as a line: "sfx 29 0.5 0", "voice 1 7 0.5 0", "crowd 0.8", "click 0.5 1",
// "throttle 0.5", "engine-down 1 0.5", "engine-stop", "finish 0.5", "music-volume 0.3".
class RecordingSound : public SoundSink {
 public:
  int playSfx(int id, float volume, bool loop) override { return add("sfx " + std::to_string(id), {volume}, loop); }
  void startEngineSound(float volume) override { add("engine-start", {volume}); }
  void stopEngineSound() override { calls.push_back("engine-stop"); }
  void playEngineDownSound(bool withSample, float volume) override {
    add(std::string("engine-down ") + (withSample ? "1" : "0"), {volume});
  }
  int playCrowdSound(float maxVolume) override { return add("crowd", {maxVolume}); }
  int playVoice(int character, int voice, float volume, bool loop) override {
    return add("voice " + std::to_string(character) + " " + std::to_string(voice), {volume}, loop);
  }
  void setEngineThrottleVolume(float volume) override { add("throttle", {volume}); }
  int playFinishSound(float volume) override { return add("finish", {volume}); }
  int playMenuClick(float volume, bool released) override {
    add("click", {volume});
    calls.back() += released ? " 1" : " 0";
    return 0;
  }
  void setMusicVolume(float volume) override { add("music-volume", {volume}); }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::vector<std::string> calls;

 private:
  // Answers channel 0: nothing really plays.
  int add(const std::string& head, std::initializer_list<float> values, std::optional<bool> loop = std::nullopt) {
    std::string line = head;
    for (float v : values) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " %g", v);
      line += buf;
    }
    if (loop) line += *loop ? " 1" : " 0";
    calls.push_back(line);
    return 0;
  }
};

// Draws handed out in order (then the last one for ever).
inline GameData::RandomSource scriptedDraws(std::vector<std::uint32_t> draws) {
  auto index = std::make_shared<std::size_t>(0);
  return [draws = std::move(draws), index]() {
    const std::uint32_t d = draws[std::min(*index, draws.size() - 1)];
    ++*index;
    return d;
  };
}

// A GameData of its own with a Box2D world (level gravity unless told otherwise) and the
// contact rules.
struct RidingWorld {
  explicit RidingWorld(b2Vec2 gravity = b2Vec2(-9.81f, 0.0f), SoundSink* sound = nullptr)
      : world(std::make_unique<b2World>(gravity)), listener(*gd, WorldServices{sound}) {
    gd->setMyWorld(world.get());
    world->SetContactListener(&listener);
    gd->setSfx_volume(0.5f);
    gd->setCrowd_volume(0.8f);
    gd->setReplay_step(2);
    gd->setPlayer(std::make_shared<Player>());
    gd->setAnimator(std::make_shared<Animations>());
    gd->setIanimator(std::make_shared<Animations>());
    gd->setRandomSource(scriptedDraws({0}));
    gd->setLevel_finish({1000.0f, 0.0f});  // far ahead: a ride ends there only when a test says so
  }
  ~RidingWorld() { gd->setMyWorld(nullptr); }

  // A flat static ground whose top is physics x = 0 (level y = 0), and the bike standing
  // on it at level x = `levelX` metres, its rider in place.
  void buildGroundAndBike(float levelX = 0.0f) {
    b2BodyDef def;
    b2Body* ground = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1.0f, 200.0f, b2Vec2(-1.0f, 0.0f), 0.0f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 1.0f;
    fixture.userData.pointer = 1;  // ground code
    ground->CreateFixture(&fixture);
    createMotorbike(*gd, 0.62f, -levelX, 0.0f);
    const b2Vec2 p = gd->mainBody()->GetPosition();
    gd->player()->pos_x = gd->player()->prev_pos_x = p.x;
    gd->player()->pos_y = gd->player()->prev_pos_y = p.y;
    gd->setDriver_pos({p.x + 0.35f, p.y + 0.2f});
  }

  std::unique_ptr<GameData> gd = std::make_unique<GameData>();
  std::unique_ptr<b2World> world;
  myContactListener listener;
};

// A tick whose level world is `world` (the layers above the update left out).
inline GameTick tickWith(const WorldServices& world) {
  GameTick tick;
  tick.services.world = world;
  return tick;
}

class RidingFixture : public ::testing::Test {
 protected:
  // Starts over with a new world.
  void reset(b2Vec2 gravity) {
    rw.reset();  // the old GameData lets go of its world first
    rw = std::make_unique<RidingWorld>(gravity, &sound);
  }
  void buildGroundAndBike(float levelX = 0.0f) { rw->buildGroundAndBike(levelX); }

  RecordingSound sound;
  // What the riding phases play through: the recording sink, the stand-in resources.
  WorldServices services{&sound};
  std::unique_ptr<RidingWorld> rw = std::make_unique<RidingWorld>(b2Vec2(-9.81f, 0.0f), &sound);
  // Short names for the world's parts (they follow reset()).
  struct GdRef {
    RidingFixture* f;
    GameData* operator->() const { return f->rw->gd.get(); }
    GameData& operator*() const { return *f->rw->gd; }
  } gd{this};
  struct WorldRef {
    RidingFixture* f;
    b2World* operator->() const { return f->rw->world.get(); }
    b2World& operator*() const { return *f->rw->world; }
  } world{this};
};

}  // namespace ridingtest
