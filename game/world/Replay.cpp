/*
 * Records a race into capacity-bounded tracks in GameData and reads them back for the ghost. Each
 * addReplayFrame call appends one pose frame for the bike, its wheels and the rider, in level
 * frame and degrees. It also appends the pose of each dynamic prop that has a body. Sounds,
 * pickups, controls, particles and bubbles are appended by their own calls, and a frame is dropped
 * once its track is full. resetReplay can copy the pose track into the ghost track before clearing
 * everything. Reading interpolates the ghost track or the dynamic track at t + 1, and looks events
 * up by exact time.
 */
#include "game/world/Replay.h"

#include <box2d/box2d.h>

#include <cmath>

#include "game/world/myElement.h"
#include "xt/base/Angles.h"
#include "xt/base/Log.h"

namespace {

using xt::kPi;
constexpr float kDegreesPerRadian = 180.0f / kPi;

// Angles read from the rotation, never from the unbounded sweep angle.
float bodyAngle(const b2Body& body) {
  // atan2 keeps the angle within -pi..pi. A body that has turned three full turns plus 0.5 rad
  // reads 0.5.
  const b2Rot& q = body.GetTransform().q;
  return std::atan2(q.s, q.c);
}

// A physics-frame point in the level frame of the recorded poses.
GamePoint toLevel(GamePoint p) { return {-p.y, p.x}; }
GamePoint toLevel(const b2Vec2& p) { return {-p.y, p.x}; }
GamePoint midpoint(GamePoint a, GamePoint b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// The body must not be null. The position goes to level frame and the angle to degrees.
void recordBody(const b2Body* body, GamePoint& pos, float& angle) {
  pos = toLevel(body->GetPosition());
  angle = bodyAngle(*body) * kDegreesPerRadian;
}

float lerp(float a, float b, float f) { return a + (b - a) * f; }

GamePoint lerp(GamePoint a, GamePoint b, float f) { return {lerp(a.x, b.x, f), lerp(a.y, b.y, f)}; }

// From a toward b the short way round, taking one turn off a difference beyond half a turn.
float turn(float a, float b, float f, float half_turn) {
  float d = b - a;
  if (d > half_turn) {
    d -= 2.0f * half_turn;
  } else if (d < -half_turn) {
    d += 2.0f * half_turn;
  }
  return a + f * d;
}

// Where u lies between two frame times; frames with the same time give the later one
// rather than 0 / 0.
float fraction(std::int32_t u, std::int32_t from, std::int32_t to) {
  if (to == from) return 1.0f;
  return static_cast<float>(u - from) / static_cast<float>(to - from);
}

// The rider's ten poses of one frame copied into another.
void copyRiderPoses(const replay_position_frame& from, replay_position_frame& to) {
  to.driver_body_pos = from.driver_body_pos;
  to.driver_body_angle = from.driver_body_angle;
  to.driver_head_pos = from.driver_head_pos;
  to.driver_head_angle = from.driver_head_angle;
  to.driver_rarms1_pos = from.driver_rarms1_pos;
  to.driver_rarms1_angle = from.driver_rarms1_angle;
  to.driver_rarms2_pos = from.driver_rarms2_pos;
  to.driver_rarms2_angle = from.driver_rarms2_angle;
  to.driver_larms1_pos = from.driver_larms1_pos;
  to.driver_larms1_angle = from.driver_larms1_angle;
  to.driver_larms2_pos = from.driver_larms2_pos;
  to.driver_larms2_angle = from.driver_larms2_angle;
  to.driver_rlegs1_pos = from.driver_rlegs1_pos;
  to.driver_rlegs1_angle = from.driver_rlegs1_angle;
  to.driver_rlegs2_pos = from.driver_rlegs2_pos;
  to.driver_rlegs2_angle = from.driver_rlegs2_angle;
  to.driver_llegs1_pos = from.driver_llegs1_pos;
  to.driver_llegs1_angle = from.driver_llegs1_angle;
  to.driver_llegs2_pos = from.driver_llegs2_pos;
  to.driver_llegs2_angle = from.driver_llegs2_angle;
}

// The frames of a track with time t: how many, or the k-th of them.
template <typename Frame, typename At>
std::int32_t countFramesAt(std::int32_t size, At at, std::int32_t t) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < size; ++i) {
    if (at(i)->frame_time == t) ++n;
  }
  return n;
}

// The k-th match, counted from 0 in track order. When there is no such frame, frame_time -1 marks
// the result. Both helpers scan the whole track, so they do not need it sorted by time.
template <typename Frame, typename At>
Frame frameAt(std::int32_t size, At at, std::int32_t t, std::int32_t k) {
  for (std::int32_t i = 0; i < size; ++i) {
    const Frame* frame = at(i);
    if (frame->frame_time == t && k-- == 0) return *frame;
  }
  Frame none{};
  none.frame_time = -1;
  return none;
}

}  // namespace

void resetReplay(GameData& gd) {
  // The finished run's poses replace the old ghost completely, before the pose track is cleared.
  if (gd.save_ghost_replay()) {
    gd.replay_ghost_position_clear();
    for (std::int32_t i = 0; i < gd.replay_position_size(); ++i)
      gd.replay_ghost_position_append(*gd.replay_position_at(i));
    gameLog("Saved %d ghost frames", gd.replay_ghost_position_size());
  }
  gd.replay_position_clear();
  gd.replay_controls_clear();
  gd.replay_sfx_clear();
  gd.replay_dynamic_clear();
  gd.replay_pickup_clear();
  gd.replay_particle_clear();
}

void addReplayFrame(GameData& gd, std::int32_t t) {
  const std::int32_t n = gd.replay_position_size();
  // Once the pose track is full, no later frame is recorded, and the dynamic props are skipped
  // too.
  if (n >= GameData::replay_position_capacity) return;
  replay_position_frame frame;
  frame.frame_time = t;
  float bike_angle = 0.0f;
  // With no frame body, the bike and wheel poses keep their default values and the rider's angle
  // adds 0 for the bike.
  if (const b2Body* bike = gd.mainBody()) {
    recordBody(bike, frame.bike_body_pos, frame.bike_body_angle);
    bike_angle = bodyAngle(*bike);
    if (gd.frontWheelBody()) recordBody(gd.frontWheelBody(), frame.bike_fwheel_pos, frame.bike_fwheel_angle);
    if (gd.backWheelBody()) recordBody(gd.backWheelBody(), frame.bike_bwheel_pos, frame.bike_bwheel_angle);
  }
  // The live rider has one arm and one leg, so both sides get the same pose. Leg angles gain a
  // quarter turn, while arm angles are recorded as they are.
  if (!gd.isCrashed()) {
    frame.driver_body_pos = toLevel(gd.driver_pos());
    frame.driver_body_angle = (bike_angle + gd.driver_angle()) * kDegreesPerRadian;
    frame.driver_head_pos = toLevel(gd.head_pos());
    frame.driver_head_angle = gd.head_angle() * kDegreesPerRadian;
    frame.driver_rarms1_pos = frame.driver_larms1_pos = toLevel(midpoint(gd.armb(), gd.armm()));
    frame.driver_rarms1_angle = frame.driver_larms1_angle = gd.driver_angle_arm_r_s1() * kDegreesPerRadian;
    frame.driver_rarms2_pos = frame.driver_larms2_pos = toLevel(midpoint(gd.armm(), gd.arme()));
    frame.driver_rarms2_angle = frame.driver_larms2_angle = gd.driver_angle_arm_r_s2() * kDegreesPerRadian;
    frame.driver_rlegs1_pos = frame.driver_llegs1_pos = toLevel(midpoint(gd.legb(), gd.legm()));
    frame.driver_rlegs1_angle = frame.driver_llegs1_angle =
        (gd.driver_angle_leg_r_s1() + kPi / 2.0f) * kDegreesPerRadian;
    frame.driver_rlegs2_pos = frame.driver_llegs2_pos = toLevel(midpoint(gd.legm(), gd.lege()));
    frame.driver_rlegs2_angle = frame.driver_llegs2_angle =
        (gd.driver_angle_leg_r_s2() + kPi / 2.0f) * kDegreesPerRadian;
  } else if (const replay_position_frame* previous = gd.replay_position_at(n - 1)) {
    // After a crash the rider is a ragdoll the pose fields no longer follow: the ghost's
    // rider keeps the last pose recorded before it, rather than whatever an older run left
    // in this slot.
    copyRiderPoses(*previous, frame);
  }
  gd.replay_position_append(frame);

  for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
    if (gd.replay_dynamic_size() >= GameData::replay_dynamic_capacity) break;
    const auto& e = *gd.elements_at(i);
    // A moving prop whose body is not built yet has no pose to record.
    if (!e || e->removed || !e->dynamic || !e->bBody) continue;
    const b2Vec2 p = e->bBody->GetPosition();
    // Dynamic props are stored in physics frame and radians, unlike the pose frames. This is why
    // their read-back turns with kPi rather than 180.
    gd.replay_dynamic_append({t, e->uid, {p.x, p.y}, bodyAngle(*e->bBody)});
  }
}

// Appends when the track has room; a full track drops the frame quietly.
#define RV_APPEND_IF_ROOM(track, value) \
  if (gd.track##_size() < GameData::track##_capacity) gd.track##_append(value)

void addSfxReplayFrame(GameData& gd, std::int32_t t, std::int32_t sfx_id, float volume, bool loop) {
  RV_APPEND_IF_ROOM(replay_sfx, (replay_sfx_frame{t, sfx_id, volume, loop}));
}

void addPickupReplayFrame(GameData& gd, std::int32_t t, std::int32_t prop_uid) {
  RV_APPEND_IF_ROOM(replay_pickup, (replay_pickup_frame{t, prop_uid}));
}

void addControlsReplayFrame(GameData& gd, std::int32_t t, bool accelerate, bool brake, bool left, bool right,
                            bool reset) {
  RV_APPEND_IF_ROOM(replay_controls, (replay_controls_frame{t, accelerate, brake, left, right, reset}));
}

void addParticleReplayFrame(GameData& gd, std::int32_t t, GameVec3 position, GameVec3 direction, float life,
                            float speed, float growth_speed, float size, std::int32_t texture_id, std::int32_t type) {
  RV_APPEND_IF_ROOM(replay_particle,
                    (replay_particle_frame{t, position, direction, life, speed, growth_speed, size, texture_id, type}));
}

void addBubbleReplayFrame(GameData& gd, std::int32_t t, const std::string& s1, const std::string& s2,
                          GamePoint position) {
  RV_APPEND_IF_ROOM(replay_bubble, (replay_bubble_frame{t, s1, s2, position}));
}

#undef RV_APPEND_IF_ROOM

// The replay's length is the time of the last pose frame.
std::int32_t replayLength(const GameData& gd) {
  const replay_position_frame* last = gd.replay_position_at(gd.replay_position_size() - 1);
  return last ? last->frame_time : 0;
}

// True while the ghost has frames up to t. When no last frame is found, only t <= 0 counts.
bool isGhostForFrame(const GameData& gd, std::int32_t t) {
  const replay_position_frame* last = gd.replay_ghost_position_at(gd.replay_ghost_position_size() - 1);
  return last ? last->frame_time >= t : t <= 0;
}

// Needs at least two ghost frames and reads at u = t + 1. With frames at 0 and 10, t = 4 gives u =
// 5 and f = 0.5. A u past the last frame's time gives false and leaves `out` untouched.
bool getReplayFrame(const GameData& gd, std::int32_t t, replay_position_frame& out) {
  const std::int32_t n = gd.replay_ghost_position_size();
  if (n < 2) return false;
  const std::int32_t u = t + 1;
  if (u > gd.replay_ghost_position_at(n - 1)->frame_time) return false;
  // The last pair of neighbouring frames around u.
  std::int32_t k = -1;
  // Every neighbouring pair is checked and the last match is kept. With frames at 0, 10 and 10, u
  // = 10 picks the pair (10, 10), so f = 1.
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    if (gd.replay_ghost_position_at(i)->frame_time <= u && u <= gd.replay_ghost_position_at(i + 1)->frame_time) k = i;
  }
  if (k < 0) return false;
  const replay_position_frame& a = *gd.replay_ghost_position_at(k);
  const replay_position_frame& b = *gd.replay_ghost_position_at(k + 1);
  const float f = fraction(u, a.frame_time, b.frame_time);
  out.frame_time = u;
// Pose angles are in degrees, hence a half turn of 180.
#define RV_POSE(part)                                   \
  out.part##_pos = lerp(a.part##_pos, b.part##_pos, f); \
  out.part##_angle = turn(a.part##_angle, b.part##_angle, f, 180.0f);
  RV_POSE(bike_body)
  RV_POSE(bike_fwheel)
  RV_POSE(bike_bwheel)
  RV_POSE(driver_body)
  RV_POSE(driver_head)
  RV_POSE(driver_rarms1)
  RV_POSE(driver_rarms2)
  RV_POSE(driver_larms1)
  RV_POSE(driver_larms2)
  RV_POSE(driver_rlegs1)
  RV_POSE(driver_rlegs2)
  RV_POSE(driver_llegs1)
  RV_POSE(driver_llegs2)
#undef RV_POSE
  return true;
}

// a is the prop's last frame at or before u, and b is its first frame after u. With frames at 4
// and 8 and t = 5, u is 6 and f is 0.5. Without a later frame of this prop, the result is false.
bool getDynamicReplayFrame(const GameData& gd, std::int32_t t, std::int32_t prop_uid, replay_dynamic_frame& out) {
  const std::int32_t n = gd.replay_dynamic_size();
  if (n < 2) return false;
  const std::int32_t u = t + 1;
  if (u > gd.replay_dynamic_at(n - 1)->frame_time) return false;
  const replay_dynamic_frame* a = nullptr;
  const replay_dynamic_frame* b = nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    const replay_dynamic_frame* frame = gd.replay_dynamic_at(i);
    if (frame->prop_id != prop_uid) continue;
    if (frame->frame_time <= u) {
      a = frame;
    } else {
      b = frame;
      break;
    }
  }
  if (!b) return false;
  // Before its first frame the prop stands where that frame has it, never at another
  // prop's place.
  if (!a) a = b;
  const float f = fraction(u, a->frame_time, b->frame_time);
  out.frame_time = u;
  out.prop_id = prop_uid;
  out.position = lerp(a->position, b->position, f);
  out.angle = turn(a->angle, b->angle, f, kPi);
  return true;
}

// Counts the events at exactly t. Callers then fetch each one with k from 0 to count - 1 through
// the getters below.
std::int32_t getSfxReplayFrameCount(const GameData& gd, std::int32_t t) {
  return countFramesAt<replay_sfx_frame>(
      gd.replay_sfx_size(), [&](std::int32_t i) { return gd.replay_sfx_at(i); }, t);
}
std::int32_t getPickupReplayFrameCount(const GameData& gd, std::int32_t t) {
  return countFramesAt<replay_pickup_frame>(
      gd.replay_pickup_size(), [&](std::int32_t i) { return gd.replay_pickup_at(i); }, t);
}
std::int32_t getControlsReplayFrameCount(const GameData& gd, std::int32_t t) {
  return countFramesAt<replay_controls_frame>(
      gd.replay_controls_size(), [&](std::int32_t i) { return gd.replay_controls_at(i); }, t);
}
std::int32_t getParticleReplayFrameCount(const GameData& gd, std::int32_t t) {
  return countFramesAt<replay_particle_frame>(
      gd.replay_particle_size(), [&](std::int32_t i) { return gd.replay_particle_at(i); }, t);
}

replay_sfx_frame getSfxReplayFrame(const GameData& gd, std::int32_t t, std::int32_t k) {
  return frameAt<replay_sfx_frame>(
      gd.replay_sfx_size(), [&](std::int32_t i) { return gd.replay_sfx_at(i); }, t, k);
}
replay_pickup_frame getPickupReplayFrame(const GameData& gd, std::int32_t t, std::int32_t k) {
  return frameAt<replay_pickup_frame>(
      gd.replay_pickup_size(), [&](std::int32_t i) { return gd.replay_pickup_at(i); }, t, k);
}
replay_controls_frame getControlsReplayFrame(const GameData& gd, std::int32_t t, std::int32_t k) {
  return frameAt<replay_controls_frame>(
      gd.replay_controls_size(), [&](std::int32_t i) { return gd.replay_controls_at(i); }, t, k);
}
replay_particle_frame getParticleReplayFrame(const GameData& gd, std::int32_t t, std::int32_t k) {
  return frameAt<replay_particle_frame>(
      gd.replay_particle_size(), [&](std::int32_t i) { return gd.replay_particle_at(i); }, t, k);
}
