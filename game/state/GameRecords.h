#pragma once
// The small value types and records that GameData keeps in its tables, and the classes it
// refers to without owning their definition. Records compare field by field, so a record
// can be checked against a fresh one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Classes of other parts of the game that GameData only points at.
class myElement;
class myLevel;
class Player;
class Animations;
class Particle;
class OpenGLRenderer;
class myContactListener;
namespace platform {
class Window;
class UserDefaults;
}  // namespace platform
namespace net {
class OperationQueue;
}  // namespace net

// Physics objects are owned by the physics world; GameData holds plain pointers.
class b2World;
class b2Body;
class b2WheelJoint;
class b2RevoluteJoint;
class b2Draw;

// A pair of floats: a screen point, or a physics vector in physics records.
struct GamePoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const GamePoint&) const = default;
};

// The swing of one of the main menu's turning figures: back and forth between about -0.5 and
// +0.5 radians, one step per frame drawn.
struct figure_swing {
  float phase = 0.0f;  // [rad]
  float step = 0.0f;   // [rad] per frame drawn
  bool started = false;
  bool operator==(const figure_swing&) const = default;
};

// Which tick of the level-finished screen last started a star award's sound: the screen is
// drawn at the display's rate, which can be faster than the game's 30 ticks a second, and
// without this a star's sound would start again in every frame drawn at its tick.
struct award_sound_latch {
  // True the first time a frame at tick `t` asks; false for every further frame at that tick.
  bool firstFrameAt(std::int32_t t) {
    const bool first = !latched || t != tick;
    tick = t;
    latched = true;
    return first;
  }
  void reset() { latched = false; }
  bool operator==(const award_sound_latch&) const = default;
  std::int32_t tick = 0;  // [ticks]
  bool latched = false;   // `tick` holds a tick
};

struct GameVec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  bool operator==(const GameVec3&) const = default;
};

using ParticleList = std::vector<std::shared_ptr<Particle>>;

// Number of checkpoint modes: 0 some checkpoints, 1 extra checkpoints, 2 no checkpoints.
inline constexpr int kCheckpointModeCount = 3;
inline constexpr bool validCheckpointMode(std::int32_t mode) { return mode >= 0 && mode < kCheckpointModeCount; }
// Race time of an empty best-time slot (the largest int).
inline constexpr std::int32_t kNoTime = 2147483647;

// Adds `n` to a lifetime statistic, stopping at the ends of the int range: the preferences
// file may hold any count, and one more crash must not wrap it negative.
inline std::int32_t countUp(std::int32_t total, std::int64_t n = 1) {
  const std::int64_t sum = static_cast<std::int64_t>(total) + n;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(sum);
}

// ---- Records of the progress, leaderboards and achievements ----

// Progress of one level. The first index of best_time and of the goal tables is the
// checkpoint mode.
struct level_info {
  std::int32_t luid = 0;
  bool unlocked = false;
  std::int32_t best_time[3][5] = {};          // milliseconds, ascending; kNoTime = empty
  std::int32_t checkpoint_times[2][50] = {};  // modes 0 and 1 only
  std::int32_t checkpoint_count[2] = {};
  bool goal_unlocked[3][3] = {};
  std::int32_t goal_type[3][3] = {};
  float goal_value[3][3] = {};
  bool played = false;
  bool operator==(const level_info&) const = default;
};

struct achievement {
  std::string identifier;  // game-service identifier
  bool unlocked = false;
  bool submitted = false;  // sent to the game service
  float percent = 0.0f;
  bool operator==(const achievement&) const = default;
};

// A golden figure hidden in a level.
struct goldenpellino {
  std::int32_t luid = 0;
  bool unlocked = false;
  bool operator==(const goldenpellino&) const = default;
};

struct leaderboard_item {
  std::string name;
  std::int32_t rank = 0;
  std::string score;  // formatted for display
  bool operator==(const leaderboard_item&) const = default;
};

// A level object touched in the last physics step.
struct econtact {
  std::int32_t uid = 0;
  bool operator==(const econtact&) const = default;
};

// ---- Records kept here for the level world, the replays and the editor ----

struct checkpoint {
  GamePoint position;  // level frame, metres
  float angle = 0.0f;  // degrees
  bool checked = false;
  std::int32_t prop_id = 0;
  std::int32_t anim_frame = 0;
  GamePoint end_point;
  float end_point_distance = 0.0f;
  std::int32_t type = 0;
  bool operator==(const checkpoint&) const = default;
};

// A speech bubble over the world.
struct bubble {
  bool active = false;
  std::int32_t type = 0;
  GameVec3 position;
  std::string line1;
  std::string line2;
  std::int32_t timer = 0;
  std::int32_t time_to_live = 0;
  std::uint8_t c_r = 0;
  std::uint8_t c_g = 0;
  std::uint8_t c_b = 0;
  bool operator==(const bubble&) const = default;
};

// Poses of the bike and rider bodies at one frame of a recorded run.
struct replay_position_frame {
  std::int32_t frame_time = 0;
  GamePoint bike_body_pos;
  float bike_body_angle = 0.0f;
  GamePoint bike_fwheel_pos;
  float bike_fwheel_angle = 0.0f;
  GamePoint bike_bwheel_pos;
  float bike_bwheel_angle = 0.0f;
  GamePoint bike_fsusp_pos;
  float bike_fsusp_angle = 0.0f;
  GamePoint bike_bsusp_pos;
  float bike_bsusp_angle = 0.0f;
  GamePoint driver_body_pos;
  float driver_body_angle = 0.0f;
  GamePoint driver_head_pos;
  float driver_head_angle = 0.0f;
  GamePoint driver_rarms1_pos;
  float driver_rarms1_angle = 0.0f;
  GamePoint driver_rarms2_pos;
  float driver_rarms2_angle = 0.0f;
  GamePoint driver_larms1_pos;
  float driver_larms1_angle = 0.0f;
  GamePoint driver_larms2_pos;
  float driver_larms2_angle = 0.0f;
  GamePoint driver_rlegs1_pos;
  float driver_rlegs1_angle = 0.0f;
  GamePoint driver_rlegs2_pos;
  float driver_rlegs2_angle = 0.0f;
  GamePoint driver_llegs1_pos;
  float driver_llegs1_angle = 0.0f;
  GamePoint driver_llegs2_pos;
  float driver_llegs2_angle = 0.0f;
  bool operator==(const replay_position_frame&) const = default;
};

struct replay_controls_frame {
  std::int32_t frame_time = 0;
  bool acc_down = false;
  bool brake_down = false;
  bool left_down = false;
  bool right_down = false;
  bool reset_game = false;
  bool operator==(const replay_controls_frame&) const = default;
};

struct replay_sfx_frame {
  std::int32_t frame_time = 0;
  std::int32_t sfx_id = 0;
  float sfx_volume = 0.0f;
  bool sfx_loop = false;
  bool operator==(const replay_sfx_frame&) const = default;
};

// Pose of a moving prop, in the physics frame (angle in radians).
struct replay_dynamic_frame {
  std::int32_t frame_time = 0;
  std::int32_t prop_id = 0;
  GamePoint position;
  float angle = 0.0f;
  bool operator==(const replay_dynamic_frame&) const = default;
};

struct replay_bubble_frame {
  std::int32_t frame_time = 0;
  std::string s1;
  std::string s2;
  GamePoint position;
  bool operator==(const replay_bubble_frame&) const = default;
};

struct replay_pickup_frame {
  std::int32_t frame_time = 0;
  std::int32_t prop_id = 0;
  bool operator==(const replay_pickup_frame&) const = default;
};

struct replay_particle_frame {
  std::int32_t frame_time = 0;
  GameVec3 position;
  GameVec3 direction;
  float life = 0.0f;
  float speed = 0.0f;
  float growth_speed = 0.0f;
  float size = 0.0f;
  std::int32_t texture_id = 0;
  std::int32_t type = 0;
  bool operator==(const replay_particle_frame&) const = default;
};

// One entry of the level editor's palette.
struct le_object {
  std::int32_t uid = 0;
  bool visible = false;
  std::shared_ptr<myElement> element;  // template of new elements of this kind
  std::string icon;
  std::string name;
  std::int32_t texture_id = 0;
  std::int32_t user_data = 0;
  std::int32_t max_count = 0;  // 0 = no limit
  std::int32_t current_count = 0;
  bool operator==(const le_object&) const = default;
};

// One level-editor save slot.
struct save_slot_info {
  bool used = false;
  std::int32_t save_file_id = 0;
  std::string level_uid;  // level code once shared
  std::string level_name;
  bool approved = false;
  float time_spent_editing = 0.0f;  // seconds
  std::int32_t creator_best_time = 0;
  bool operator==(const save_slot_info&) const = default;
};
