/*
 * Computes one pose per rider part, bike part and carried figure from whichever source applies
 * now: a recorded frame, a ragdoll body, the animated limbs, the live bodies or the level start.
 * partMatrix then turns the pose into a model matrix. Every source is first brought into the
 * physics frame, so each kind of part switches sources in one place: riderPartTransforms,
 * bikePartTransforms and figureDrawPose try the replay frame first and otherwise fall back to the
 * live pose. The editor state maps to the start pose that startBikePose and seatedRider build.
 */
#include "render/RiderPose.h"

#include <algorithm>
#include <cmath>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/BikeRig.h"
#include "game/world/Replay.h"
#include "game/world/physics/BodyPosition.h"
#include "xt/base/Angles.h"

namespace {

using xt::kPi;
constexpr float kRadiansPerDegree = kPi / 180.0f;
// Added to the ragdoll arm angles in riderPartLivePose.
constexpr float kQuarterTurn = kPi / 2.0f;

// A recorded position (level metres, (-body y, body x)) back in the physics frame.
PartPose fromRecorded(const GamePoint& p, float degrees) { return {p.y, -p.x, degrees * kRadiansPerDegree}; }

// A null body gives the zero pose, so a missing body is placed at the physics origin.
PartPose fromBody(const b2Body* body, float extraAngle = 0.0f) {
  if (!body) return {};
  const GamePoint p = physics::bodyPosition(body);
  return {p.x, p.y, physics::bodyRotation(body) + extraAngle};
}

PartPose at(const GamePoint& p, float angle) { return {p.x, p.y, angle}; }
GamePoint midpoint(const GamePoint& a, const GamePoint& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// The case numbers follow the part order of kRiderPartNodes, so each ragdoll body lines up with
// the mesh part of the same index; any other number gives null.
const b2Body* ragdollPart(const GameData& gd, int32_t part) {
  switch (part) {
    case 0:
      return gd.ragdollBody();
    case 1:
      return gd.ragdollHead();
    case 2:
      return gd.ragdollArmR1();
    case 3:
      return gd.ragdollArmR2();
    case 4:
      return gd.ragdollArmL1();
    case 5:
      return gd.ragdollArmL2();
    case 6:
      return gd.ragdollLegR1();
    case 7:
      return gd.ragdollLegR2();
    case 8:
      return gd.ragdollLegL1();
    case 9:
      return gd.ragdollLegL2();
    default:
      return nullptr;
  }
}

// Parts 2 to 5 are the two upper arms and the two forearms.
bool isArm(int32_t part) { return part >= 2 && part <= 5; }

}  // namespace

// The rotation fills the upper-left 2x2 block and the translation fills elements 12 to 14, which
// for a column-major matrix is translate times rotate about z. Example: a pose at x 1, y 2 gives
// the translation (-200, 100, z), the same mapping figureBikePose applies to the figure.
xt::Mat4 partMatrix(const PartPose& pose, float z) {
  const float c = std::cos(pose.angle), s = std::sin(pose.angle);
  xt::Mat4 m = xt::Mat4::identity;
  m.m[0] = c;
  m.m[1] = s;
  m.m[4] = -s;
  m.m[5] = c;
  m.m[12] = -100.0f * pose.y;
  m.m[13] = 100.0f * pose.x;
  m.m[14] = z;
  return m;
}

// Cases 0 to 9 read the frame's fields in kRiderPartNodes order; any other part gives the zero
// pose. Example: a body at (3, 1) is recorded as (-1, 3), and fromRecorded returns (3, 1).
PartPose riderPartPoseFromFrame(const replay_position_frame& f, int32_t part) {
  switch (part) {
    case 0:
      return fromRecorded(f.driver_body_pos, f.driver_body_angle);
    case 1:
      return fromRecorded(f.driver_head_pos, f.driver_head_angle);
    case 2:
      return fromRecorded(f.driver_rarms1_pos, f.driver_rarms1_angle);
    case 3:
      return fromRecorded(f.driver_rarms2_pos, f.driver_rarms2_angle);
    case 4:
      return fromRecorded(f.driver_larms1_pos, f.driver_larms1_angle);
    case 5:
      return fromRecorded(f.driver_larms2_pos, f.driver_larms2_angle);
    case 6:
      return fromRecorded(f.driver_rlegs1_pos, f.driver_rlegs1_angle - 90.0f);
    case 7:
      return fromRecorded(f.driver_rlegs2_pos, f.driver_rlegs2_angle - 90.0f);
    case 8:
      return fromRecorded(f.driver_llegs1_pos, f.driver_llegs1_angle - 90.0f);
    case 9:
      return fromRecorded(f.driver_llegs2_pos, f.driver_llegs2_angle - 90.0f);
    default:
      return {};
  }
}

// Left and right limbs share the same joints and angles, so a left part lands exactly on its right
// twin and only kRiderPartDepth keeps the two apart. Example: a shoulder at (0, 1) and an elbow at
// (0.4, 0.6) put both upper arms at (0.2, 0.8).
PartPose riderPartPose(const GamePoint& body, float bodyAngle, const RiderLimbs& limbs, int32_t part) {
  switch (part) {
    case 0:
      return at(body, bodyAngle);
    case 1:
      return at(limbs.head, limbs.headAngle);
    case 2:
    case 4:
      return at(midpoint(limbs.shoulder, limbs.elbow), limbs.upperArmAngle);
    case 3:
    case 5:
      return at(midpoint(limbs.elbow, limbs.hand), limbs.forearmAngle);
    case 6:
    case 8:
      return at(midpoint(limbs.hip, limbs.knee), limbs.thighAngle);
    case 7:
    case 9:
      return at(midpoint(limbs.knee, limbs.foot), limbs.shinAngle);
    default:
      return {};
  }
}

// Only the frame body of the start bike is used; its wheels play no part in the seated pose.
PartPose riderPartStartPose(const GameData& gd, int32_t part) {
  const PartPose frame = startBikePose(gd).body;
  const SeatedRider rider = seatedRider({frame.x, frame.y}, frame.angle);
  return riderPartPose(rider.body, rider.bodyAngle, rider.limbs, part);
}

PartPose riderPartLivePose(const GameData& gd, int32_t part) {
  if (part < 0 || part >= kRiderPartCount) return {};
  if (gd.game_state() == kStateEditor) return riderPartStartPose(gd, part);
  // If the ragdoll has no body for this part, the code falls through to the animated pose instead
  // of returning the zero pose.
  if (gd.isCrashed() && gd.driverCreated()) {
    // The ragdoll's arm boxes lie along their body's x axis, a quarter turn from the
    // frame the arm meshes are built in; its legs and core share the pose's frame.
    if (const b2Body* body = ragdollPart(gd, part)) return fromBody(body, isArm(part) ? kQuarterTurn : 0.0f);
  }
  // Both sides take the right side's joints and angles (armb, armm, arme, legb, legm, lege and the
  // _r_ angles), so riderPartPose gives the left and right parts the same place.
  RiderLimbs limbs;
  limbs.head = gd.head_pos();
  limbs.headAngle = gd.head_angle();
  limbs.shoulder = gd.armb();
  limbs.elbow = gd.armm();
  limbs.hand = gd.arme();
  limbs.upperArmAngle = gd.driver_angle_arm_r_s1();
  limbs.forearmAngle = gd.driver_angle_arm_r_s2();
  limbs.hip = gd.legb();
  limbs.knee = gd.legm();
  limbs.foot = gd.lege();
  limbs.thighAngle = gd.driver_angle_leg_r_s1();
  limbs.shinAngle = gd.driver_angle_leg_r_s2();
  // The body angle is the frame body's rotation plus driver_angle.
  return riderPartPose(gd.driver_pos(), physics::bodyRotation(gd.mainBody()) + gd.driver_angle(), limbs, part);
}

bool ghostFrameNow(const GameData& gd, replay_position_frame& out) {
  // Frame 0 is excluded, and because of the && order getReplayFrame runs only when isGhostForFrame
  // accepts the frame.
  const int32_t t = gd.game_frame_count();
  return t > 0 && isGhostForFrame(gd, t) && getReplayFrame(gd, t, out);
}

bool replayFrameNow(const GameData& gd, replay_position_frame& out) {
  return gd.game_state() == kStateReplay && ghostFrameNow(gd, out);
}

bool trailFrameNow(const GameData& gd, replay_position_frame& out) {
  // The trail shows where this run was at the last recorded frame; on a tick that has just
  // recorded one (the race clock on a multiple of the step), that frame is the bike itself,
  // so the one before it is taken.
  const int32_t n = gd.replay_position_size();
  // Clamped to at least 1 so that the modulo below never divides by zero.
  const int32_t step = std::max(1, gd.replay_step());
  const int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
  // Example: with n 10 and step 3, animator frame 9 reads index 8 and frame 10 reads index 9. With
  // no animator the frame is 0, so index n - 2 is always taken.
  const int32_t index = frame % step == 0 ? n - 2 : n - 1;
  const replay_position_frame* f = gd.replay_position_at(index);
  // A null frame leaves out untouched and reports false.
  if (!f) return false;
  out = *f;
  return true;
}

void riderPartTransforms(const GameData& gd, xt::Mat4& out, int32_t part) {
  // This check has to come before kRiderPartDepth[part] is read below, because that read has no
  // bounds check of its own.
  if (part < 0 || part >= kRiderPartCount) {
    out = xt::Mat4::identity;
    return;
  }
  replay_position_frame frame;
  // Whenever replayFrameNow accepts a frame, the replay frame takes priority over every live
  // source, the ragdoll included.
  const PartPose pose = replayFrameNow(gd, frame) ? riderPartPoseFromFrame(frame, part) : riderPartLivePose(gd, part);
  out = partMatrix(pose, kRiderPartDepth[part]);
}

BikePose startBikePose(const GameData& gd) {
  const GamePoint s = gd.level_start();
  // The level start is stored in the recorded layout and swapped back the way fromRecorded does
  // it, with its angle turned from degrees to radians; all three parts share the start angle.
  const BikeBodyPlaces places = newBikeBodyPlaces(s.y, -s.x, gd.level_start_angle() * kRadiansPerDegree);
  BikePose bike;
  bike.body = at(places.frame, places.angle);
  bike.front = at(places.frontWheel, places.angle);
  bike.back = at(places.backWheel, places.angle);
  return bike;
}

BikePose liveBikePose(const GameData& gd) {
  if (gd.game_state() == kStateEditor) return startBikePose(gd);
  BikePose bike;
  const b2Body* main = gd.mainBody();
  if (!main) return bike;
  bike.body = fromBody(main);
  // A missing wheel body takes the frame's pose, so that wheel's meshes stack on the frame instead
  // of jumping to the origin.
  bike.front = gd.frontWheelBody() ? fromBody(gd.frontWheelBody()) : bike.body;
  bike.back = gd.backWheelBody() ? fromBody(gd.backWheelBody()) : bike.body;
  return bike;
}

BikePose bikePoseFromFrame(const replay_position_frame& f) {
  return {fromRecorded(f.bike_body_pos, f.bike_body_angle), fromRecorded(f.bike_fwheel_pos, f.bike_fwheel_angle),
          fromRecorded(f.bike_bwheel_pos, f.bike_bwheel_angle)};
}

PartPose bikePartPose(const BikePose& bike, int32_t kind) {
  switch (kind) {
    case 1:
    case 5:
      return bike.front;
    case 2:
    case 6:
      return bike.back;
    case 3:
      return {bike.front.x, bike.front.y, bike.body.angle};
    case 4:
      return {bike.back.x, bike.back.y, bike.body.angle};
    default:
      return bike.body;
  }
}

// Bike parts always sit at depth 0, unlike rider parts.
void bikePartTransforms(const GameData& gd, xt::Mat4& out, int32_t kind) {
  replay_position_frame frame;
  const BikePose bike = replayFrameNow(gd, frame) ? bikePoseFromFrame(frame) : liveBikePose(gd);
  out = partMatrix(bikePartPose(bike, kind), 0.0f);
}

PartPose figureSeat(const PartPose& b) {
  // The seat is offset 0.3 m along and 0.6 m across the bike's axes, rotated by the bike's angle.
  // Example: at angle 0 the seat is at (x + 0.3, y + 0.6); at a quarter turn (cos 0, sin 1) it is
  // at (x - 0.6, y + 0.3).
  const float c = std::cos(b.angle), s = std::sin(b.angle);
  return {b.x + 0.3f * c - 0.6f * s, b.y + 0.6f * c + 0.3f * s, b.angle};
}

void figureBikePose(const GameData& gd, float position[2], float* angle) {
  replay_position_frame frame;
  const BikePose bike = replayFrameNow(gd, frame) ? bikePoseFromFrame(frame) : liveBikePose(gd);
  const PartPose seat = figureSeat(bike.body);
  // Same physics-to-drawing mapping as partMatrix: (x, y) becomes (-100 y, 100 x).
  position[0] = -100.0f * seat.y;
  position[1] = 100.0f * seat.x;
  *angle = seat.angle;
}

void figureDrawPose(const GameData& gd, float position[2], float* angle) {
  // The figure's own body is used only outside the replay and editor states, after a crash with a
  // rider, and while that body exists; otherwise the figure takes its seat on the bike being
  // shown.
  if (gd.game_state() != kStateReplay && gd.game_state() != kStateEditor && gd.isCrashed() && gd.driverCreated() &&
      gd.pellinoBody()) {
    const PartPose p = fromBody(gd.pellinoBody());
    position[0] = -100.0f * p.y;
    position[1] = 100.0f * p.x;
    *angle = p.angle;
    return;
  }
  figureBikePose(gd, position, angle);
}
