#pragma once
// The suspended race's record as the save and the restore read and write it: the keys of
// its bodies, and the writer and reader of its signed entries. Only SuspendedGame.cpp and
// SuspendedRace.cpp include it.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "game/state/GameData.h"
#include "game/state/SecureDefaults.h"
#include "game/world/LevelExtent.h"
#include "game/world/WorldServices.h"
#include "game/world/physics/Physics.h"
#include "platform/UserDefaults.h"
#include "xt/base/Log.h"

namespace suspended {

inline constexpr std::int32_t kNoCheckpointsMode = 2;
inline constexpr std::int32_t kCheckpointTimes = 50;
inline constexpr std::int32_t kSuspendedMoonTheme = 5;
inline constexpr std::int32_t kLastTheme = 5;
inline constexpr std::int32_t kFadeLoadLevel = 2;
inline constexpr std::int32_t kOnlineTab = 4;

// The six entries of a body's pose and velocities.
struct BodyKeys {
  std::string posX, posY, angle, linX, linY, angVel;
};

// "<name>.pos_x", ..., "<name>.lin_vel.x", "<name>.lin_vel.y", "<name>.ang_vel".
inline BodyKeys namedBody(const std::string& name) {
  return {name + ".pos_x",     name + ".pos_y",     name + ".angle",
          name + ".lin_vel.x", name + ".lin_vel.y", name + ".ang_vel"};
}

inline const BodyKeys kFrameKeys{"boat.pos_x", "boat.pos_y", "boat.angle", "lin_vel.x", "lin_vel.y", "ang_vel"};
inline const BodyKeys kPellinoKeys{"pellino_pos.x",         "pellino_pos.y",         "pellino_angle",
                                   "pellinoBody.lin_vel.x", "pellinoBody.lin_vel.y", "pellinoBody.ang_vel"};
inline const BodyKeys kTorsoKeys{"driver_pos.x",          "driver_pos.y",          "driver_angle",
                                 "ragdollBody.lin_vel.x", "ragdollBody.lin_vel.y", "ragdollBody.ang_vel"};
inline const BodyKeys kHeadKeys{
    "head_pos.x", "head_pos.y", "head_angle", "ragdollHead.lin_vel.x", "ragdollHead.lin_vel.y", "ragdollHead.ang_vel"};

// The limb segments in the order the record keeps them; every second one carries the
// anchor of the joint to its first segment.
inline constexpr std::int32_t kLimbSegments = 8;
inline constexpr const char* kLimbNames[kLimbSegments] = {"ragdollArmR1", "ragdollArmR2", "ragdollArmL1",
                                                          "ragdollArmL2", "ragdollLegR1", "ragdollLegR2",
                                                          "ragdollLegL1", "ragdollLegL2"};

inline b2Body* limbBody(const GameData& gd, std::int32_t k) {
  switch (k) {
    case 0:
      return gd.ragdollArmR1();
    case 1:
      return gd.ragdollArmR2();
    case 2:
      return gd.ragdollArmL1();
    case 3:
      return gd.ragdollArmL2();
    case 4:
      return gd.ragdollLegR1();
    case 5:
      return gd.ragdollLegR2();
    case 6:
      return gd.ragdollLegL1();
    case 7:
      return gd.ragdollLegL2();
    default:
      return nullptr;
  }
}

// Writes with the key first, the way the record reads.
class RecordWriter {
 public:
  explicit RecordWriter(platform::UserDefaults& store) : secure_(store) {}
  void i(const std::string& key, std::int32_t v) { secure_.setSecureInteger(v, key); }
  void b(const std::string& key, bool v) { secure_.setSecureBool(v, key); }
  void f(const std::string& key, float v) { secure_.setSecureFloat(v, key); }
  void s(const std::string& key, const std::string& v) {
    secure_.setSecureObject(platform::PlistValue::string(v), key);
  }
  void point(const char* x, const char* y, const GamePoint& p) {
    f(x, p.x);
    f(y, p.y);
  }
  // The pose (angle from the rotation, within -pi..pi) and velocities of a body.
  void body(const BodyKeys& k, const b2Body* body) {
    f(k.posX, body->GetPosition().x);
    f(k.posY, body->GetPosition().y);
    f(k.angle, physics::bodyAngle(body));
    f(k.linX, body->GetLinearVelocity().x);
    f(k.linY, body->GetLinearVelocity().y);
    f(k.angVel, body->GetAngularVelocity());
  }

 private:
  QXSecureUserDefaults secure_;
};

// Reads that treat an entry failing its check as 0, as the record's contract says; the
// values that reach the physics world are also kept finite, since Box2D asserts on
// anything else.
class RecordReader {
 public:
  explicit RecordReader(platform::UserDefaults& store) : secure_(store) {}
  std::int32_t i(const std::string& key) const {
    bool valid = false;
    return secure_.secureIntegerForKey(key, valid);
  }
  // A count or an index that picks a table entry: outside lo..hi it reads as 0.
  std::int32_t bounded(const std::string& key, std::int32_t lo, std::int32_t hi) const {
    bool valid = false;
    const std::int32_t v = secure_.secureIntegerInRangeForKey(key, lo, hi, valid);
    if (!valid) {
      const std::int32_t stored = i(key);
      if (stored != 0)
        gameLog("[ERROR] Suspended game: %s %d is outside %d..%d, read as 0.", key.c_str(), stored, lo, hi);
    }
    return v;
  }
  bool flag(const std::string& key) const { return i(key) != 0; }
  // Whether the record holds an entry under the key at all.
  bool has(const std::string& key) const {
    bool valid = false;
    return !secure_.secureObjectForKey(key, valid).isNone();
  }
  bool b(const std::string& key) const {
    bool valid = false;
    return secure_.secureBoolForKey(key, valid);
  }
  float f(const std::string& key) const {
    bool valid = false;
    const float v = secure_.secureFloatForKey(key, valid);
    return std::isfinite(v) ? v : 0.0f;
  }
  std::string s(const std::string& key) const {
    bool valid = false;
    return secure_.secureStringForKey(key, valid).value_or(std::string());
  }
  GamePoint point(const char* x, const char* y) const { return {f(x), f(y)}; }
  b2Vec2 position(const BodyKeys& k) const { return b2Vec2(f(k.posX), f(k.posY)); }
  // Places a body at its stored pose and gives it its stored velocities (a static body
  // keeps none; a moving one is woken by them).
  // A pose no level can hold leaves the body where the level put it.
  void placeBody(const BodyKeys& k, b2Body* body) const {
    if (body == nullptr || !saneBodyPose(k.posX, position(k), f(k.angle))) return;
    body->SetTransform(position(k), f(k.angle));
    setVelocities(k, body);
  }
  // False (logged) for a stored pose Box2D cannot hold; `what` names it in the log.
  static bool saneBodyPose(const std::string& what, const b2Vec2& p, float angle) {
    if (isSaneBodyPose(p, angle)) return true;
    gameLog("[ERROR] Suspended game: %s pose (%g, %g, %g) is beyond the level; not restored.", what.c_str(),
            static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(angle));
    return false;
  }
  void setVelocities(const BodyKeys& k, b2Body* body) const {
    if (body == nullptr) return;
    body->SetLinearVelocity(b2Vec2(f(k.linX), f(k.linY)));
    body->SetAngularVelocity(f(k.angVel));
  }

 private:
  QXSecureUserDefaults secure_;
};

inline bool pellinoRides(const GameData& gd) { return gd.player_character() == 0 || gd.player_character() == 1; }

// Puts the race of the record back: its level loaded, the bike, the rider and the level's
// objects where they were, its counts, and the race paused (or at its finish). False when
// the level could not be loaded (the error is shown).
bool restoreRace(GameData& gd, const WorldServices& world, const RecordReader& r);

}  // namespace suspended
