#pragma once
// A race world for the bike, ragdoll and contact tests: a store, a Box2D world it owns
// through myWorld, the contact listener, props made to order and a sound sink that
// remembers every call.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/ContactRules.h"
#include "game/world/WorldServices.h"
#include "game/world/physics/Physics.h"

// Every sound call as a line: "sfx 33 0.2 0", "voice 2 12 1.5 0", "engine-start 1",
// "engine-stop", "engine-throttle 0.5", "engine-down 1 0.5", "engine-rev 0.5", "crowd 0.8",
// "finish 0.5", "click 0.5 1", "stop 3", "volume 3 0.2", "music-menu", "music-theme 2",
// "music-volume 0.5", "music-stop". Calls that play answer channel 0.
class RecordingSound : public SoundSink {
 public:
  int playSfx(int id, float volume, bool loop) override {
    calls.push_back("sfx " + std::to_string(id) + " " + fmt(volume) + " " + (loop ? "1" : "0"));
    return 0;
  }
  int playVoice(int character, int voice, float volume, bool loop) override {
    calls.push_back("voice " + std::to_string(character) + " " + std::to_string(voice) + " " + fmt(volume) + " " +
                    (loop ? "1" : "0"));
    return 0;
  }
  void stopSound(int channel) override { calls.push_back("stop " + std::to_string(channel)); }
  void setSoundVolume(int channel, float volume) override {
    calls.push_back("volume " + std::to_string(channel) + " " + fmt(volume));
  }
  void startEngineSound(float volume) override { calls.push_back("engine-start " + fmt(volume)); }
  void stopEngineSound() override { calls.push_back("engine-stop"); }
  void setEngineThrottleVolume(float volume) override { calls.push_back("engine-throttle " + fmt(volume)); }
  void playEngineDownSound(bool withSample, float volume) override {
    calls.push_back(std::string("engine-down ") + (withSample ? "1 " : "0 ") + fmt(volume));
  }
  int playEngineRevSound(float volume) override {
    calls.push_back("engine-rev " + fmt(volume));
    return 0;
  }
  int playCrowdSound(float maxVolume) override {
    calls.push_back("crowd " + fmt(maxVolume));
    return 0;
  }
  int playFinishSound(float volume) override {
    calls.push_back("finish " + fmt(volume));
    return 0;
  }
  int playMenuClick(float volume, bool released) override {
    calls.push_back("click " + fmt(volume) + (released ? " 1" : " 0"));
    return 0;
  }
  void playMenuMusic() override { calls.push_back("music-menu"); }
  void playThemeMusic(int theme) override { calls.push_back("music-theme " + std::to_string(theme)); }
  void setMusicVolume(float volume) override { calls.push_back("music-volume " + fmt(volume)); }
  void stopAllMusic() override { calls.push_back("music-stop"); }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::vector<std::string> calls;

 private:
  static std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
};

struct RaceWorld {
  explicit RaceWorld(b2Vec2 gravity = b2Vec2(0.0f, 0.0f)) : world(std::make_unique<b2World>(gravity)) {
    gd->setMyWorld(world.get());
    world->SetContactListener(&listener);
    gd->setSfx_volume(0.5f);
    gd->setCrowd_volume(0.8f);
  }

  // A prop body of element `uid` with one box fixture carrying `code`.
  b2Body* prop(std::int32_t uid, std::int32_t code, b2Vec2 center, float hx, float hy, bool sensor = false,
               b2BodyType type = b2_staticBody) {
    b2BodyDef def;
    def.type = type;
    def.position = center;
    physics::setBodyTag(def, physics::BodyKind::Prop, uid);
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    physics::makeBoxShape(hx, hy, box);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = type == b2_staticBody ? 0.0f : 0.5f;
    fixture.friction = 7.0f;
    fixture.isSensor = sensor;
    if (sensor) fixture.filter.groupIndex = -1;
    physics::setFixtureCode(fixture, code);
    body->CreateFixture(&fixture);
    return body;
  }

  // One riding step as the tick makes it: springs first, then 1/30 s.
  void step(int times = 1);

  // The uids queued in the contact list.
  std::vector<std::int32_t> queued() const {
    std::vector<std::int32_t> uids;
    for (std::int32_t i = 0; i < gd->econtact_count(); ++i) uids.push_back(gd->getContact(i).uid);
    return uids;
  }

  std::unique_ptr<GameData> gd = std::make_unique<GameData>();
  std::unique_ptr<b2World> world;
  RecordingSound sound;
  // What the world plays through: the recording sink, the stand-in resources, no shadows.
  WorldServices services{&sound};
  myContactListener listener{*gd, services};
};

// Sets every bike body (frame, wheels, both probes) moving at `v`.
void setBikeVelocity(GameData& gd, b2Vec2 v);
// Moves the rider probe far out of the scene. A bike alone in a test world has no pose
// code to carry its rider: the probe would sit inside the frame and be thrown out of it.
void parkRiderProbe(GameData& gd);
// Number of bodies / joints in the world.
int bodyCount(const b2World& world);
int jointCount(const b2World& world);
