#pragma once
// Where the bike's bodies stand when a ride builds the bike, and where the animated rider's
// body, head and limbs stand for a pose of the frame. The ride builds and poses with these
// (createMotorbike, the riding tick's rider posing) and the drawing shows the bike standing
// at the level start in the editor with the same, so the two cannot drift apart.
//
// Physics-frame metres and radians; no physics library in sight, so the drawing may read it.
#include "game/state/GameRecords.h"

// Wheel centres in the frame's own axes (-x points down, -y to the front).
inline constexpr float kWheelOffsetX = -0.35980764f;
inline constexpr float kFrontWheelOffsetY = -0.53f;
inline constexpr float kBackWheelOffsetY = 0.55f;

// The bodies of a bike built with its frame at (x, y) turned by `angle`: the wheels at
// their offsets turned with the frame, every body at the frame's angle.
struct BikeBodyPlaces {
  GamePoint frame;
  GamePoint frontWheel;
  GamePoint backWheel;
  float angle = 0.0f;
};
BikeBodyPlaces newBikeBodyPlaces(float x, float y, float angle);

// The rider's place on the seat of a frame at `frame` turned by `frameAngle`, moved along
// the frame by the lean offset (x up the frame, y towards its back).
GamePoint riderSeat(const GamePoint& frame, float frameAngle, const GamePoint& leanOffset);
// How far the rider's body leans from the frame for a lean offset `offsetAlong` (the
// offset's y): forward past upright when leaning forward, back when leaning back.
float riderLeanAngle(float offsetAlong);

// The animated rider's head and the joints of its (right) arm and leg, with the angles the
// drawing turns each part by. The left arm and leg are drawn at the same places.
struct RiderLimbs {
  GamePoint head;
  float headAngle = 0.0f;
  GamePoint shoulder, elbow, hand;
  float upperArmAngle = 0.0f, forearmAngle = 0.0f;
  GamePoint hip, knee, foot;
  float thighAngle = 0.0f, shinAngle = 0.0f;
};
// The limbs for a rider body at `body` turned by `bodyAngle` on a frame at `frame` turned
// by `frameAngle`: the hand holds the handlebar, the foot stands on the peg, elbow and knee
// bend to reach them (an end out of reach leaves the limb straight).
RiderLimbs riderLimbs(const GamePoint& frame, float frameAngle, const GamePoint& body, float bodyAngle);

// A rider settled on a frame at this pose with no lean: the body on the seat, leaning as
// it does with no lean key held, as the riding tick holds it once the body has caught up
// with its seat.
struct SeatedRider {
  GamePoint body;
  float bodyAngle = 0.0f;
  RiderLimbs limbs;
};
SeatedRider seatedRider(const GamePoint& frame, float frameAngle);
