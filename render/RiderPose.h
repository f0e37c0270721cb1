#pragma once
// Where the bike, its rider and the carried figure stand, as model matrices without the
// view: one answer for the drawing and for the shadow volumes, so a shadow can never part
// from what casts it. Poses come from the live bodies, the animated rider, the ragdoll
// after a crash, or a recorded frame (the ghost, the replay and the camera trail); in the
// editor from where a ride builds the bike at the level start and seats its rider there
// (game/world/BikeRig.h), so the editor shows the bike and rider as a ride starts them.
//
// Frames used here: physics metres and radians in, drawing units (100 to a metre, a
// physics point (x, y) drawn at (-100 y, 100 x)) and degrees in the matrices out.
#include <cstdint>

#include "game/state/GameRecords.h"
#include "xt/Mat4.h"

class GameData;
struct RiderLimbs;
struct replay_position_frame;

inline constexpr int32_t kRiderPartCount = 10;
// Rider parts in drawing order of their index: body, head, right arm (upper, lower), left
// arm, right leg, left leg.
inline constexpr const char* kRiderPartNodes[kRiderPartCount] = {
    "driver_body",        "driver_head_01",      "driver_arm_right_s1", "driver_arm_right_s2", "driver_arm_left_s1",
    "driver_arm_left_s2", "driver_leg_right_s1", "driver_leg_right_s2", "driver_leg_left_s1",  "driver_leg_left_s2"};
// How far each part stands in front of (or behind) the bike's middle plane: the near arm
// and leg in front, the far ones behind, the shins outside the thighs.
inline constexpr float kRiderPartDepth[kRiderPartCount] = {0.0f,   0.0f,  22.0f, 22.0f,  -22.0f,
                                                           -22.0f, 12.0f, 14.0f, -12.0f, -14.0f};

// One part's place: physics metres and radians.
struct PartPose {
  float x = 0.0f;
  float y = 0.0f;
  float angle = 0.0f;
};

// translation(-100 y, 100 x, z) x rotation about z by the angle.
xt::Mat4 partMatrix(const PartPose& pose, float z);

// --- the rider ---

// Part 0..9 of the animated rider whose body stands at `body` turned by `bodyAngle`, with
// these limbs (the zero pose outside 0..9): the body and head at their places, each arm and
// leg part halfway between its two joints.
PartPose riderPartPose(const GamePoint& body, float bodyAngle, const RiderLimbs& limbs, int32_t part);
// The rider as a ride seats it on the bike at the level start (startBikePose), settled on
// its seat with no lean: where the editor shows it.
PartPose riderPartStartPose(const GameData& gd, int32_t part);
// The part's pose from a recorded frame. Recorded legs carry a quarter turn more than the
// live pose (the recording adds it), which is taken off again here.
PartPose riderPartPoseFromFrame(const replay_position_frame& frame, int32_t part);
// The live rider: in the editor the start pose; the ragdoll after a crash with a rider
// (arm bodies lie a quarter turn from the pose frame the meshes are built in, so that is
// added back), otherwise the animated pose. A part index outside 0..9 gives the zero pose.
PartPose riderPartLivePose(const GameData& gd, int32_t part);
// The recorded frame the replay shows at this game frame: only in the replay state, after
// frame 0 and while the ghost track still runs. False (out untouched) otherwise.
bool replayFrameNow(const GameData& gd, replay_position_frame& out);
// The recorded frame the ghost shows now (any state): after frame 0, while the ghost runs.
bool ghostFrameNow(const GameData& gd, replay_position_frame& out);
// The frame the camera-mode trail copies are drawn from: the last recorded position frame,
// or the one before it on ticks that record a new one. False when there is none.
bool trailFrameNow(const GameData& gd, replay_position_frame& out);

// The model matrix of rider part 0..9 (identity outside): the replay frame in the replay
// state, otherwise the live pose; z is the part's depth.
void riderPartTransforms(const GameData& gd, xt::Mat4& out, int32_t part);

// --- the bike ---

// Part kinds of the bike model: 0 frame, 1 front wheel, 2 back wheel, 3 front suspension,
// 4 back suspension, 5 front spikes, 6 back spikes.
struct BikePose {
  PartPose body, front, back;
};
// The bike as a ride builds it at the level start: the frame at the start turned by the
// start angle, each wheel where the ride puts its wheel body (newBikeBodyPlaces).
BikePose startBikePose(const GameData& gd);
// In the editor the start pose; otherwise the three bodies (the origin without a frame).
BikePose liveBikePose(const GameData& gd);
BikePose bikePoseFromFrame(const replay_position_frame& frame);
// The place of a bike part: wheels and spikes turn with their wheel, the suspension sits
// on its wheel's hub and turns with the frame. Kinds outside 0..6 stand with the frame.
PartPose bikePartPose(const BikePose& bike, int32_t kind);
// Model matrix of bike part kind 0..6 for the pose the drawing shows now (editor, replay
// frame or bodies).
void bikePartTransforms(const GameData& gd, xt::Mat4& out, int32_t kind);

// --- the carried figure (characters 0 and 1) ---

// The figure's seat on a bike at this pose (physics metres, radians).
PartPose figureSeat(const PartPose& bikeBody);
// The figure's pose on the bike the drawing shows now (editor, replay frame or the frame
// body), in drawing units: position (x, y) and the angle in radians.
void figureBikePose(const GameData& gd, float position[2], float* angle);
// The same, except that after a crash with a rider the figure's own body gives the pose.
void figureDrawPose(const GameData& gd, float position[2], float* angle);
