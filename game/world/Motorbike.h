#pragma once
// The player's motorbike: the frame, the two rider probes, the two wheels on their sprung
// wheel joints and the golden figure that rides along with two of the characters; the
// race restart (from the level start or the last checked checkpoint) and leaving a race.
// Positions and angles are physics-frame metres and radians. Every body and joint belongs
// to GameData::myWorld; GameData keeps plain pointers, cleared whenever the object goes.
#include <box2d/box2d.h>

#include "game/world/BikeRig.h"
#include "game/world/WorldServices.h"

class GameData;

// The wheel suspension: a classic spring of this frequency and damping ratio.
inline constexpr float kWheelSpringHz = 5.0f;
inline constexpr float kWheelSpringDampingRatio = 0.7f;

// Builds the bike with its frame at (x, y) turned by `angle`, replacing any bike there was;
// its bodies stand where newBikeBodyPlaces (BikeRig.h) puts them and the rider sits on it
// (seatRider). Always true.
bool createMotorbike(GameData& gd, float x, float y, float angle);
// Puts the animated rider (body, lean, head, arm and leg, and the values carried from tick
// to tick) where seatedRider (BikeRig.h) seats him on a frame at (x, y) turned by `angle`,
// with no lean. A resumed ride puts back what it saved after the bike is built.
void seatRider(GameData& gd, float x, float y, float angle);

// Writes the rider's head and limbs into the game's state: the seat at a new ride and the
// riding tick's pose go through the same fields.
void setRiderLimbs(GameData& gd, const RiderLimbs& limbs);

// Builds the golden figure beside the frame (replacing an earlier one); with `pushed` it is
// also pushed away from the last impact. Nothing without a frame.
void createPellino(GameData& gd, bool pushed);

// Sets the joint's stiffness and damping to the spring of frequency `hz` and damping ratio
// `ratio` for the mass the joint moves along its axis, in the bodies' current pose.
void setWheelSpring(b2WheelJoint* joint, float hz, float ratio);
// Both wheel springs at 5 Hz / 0.7; the riding tick calls it right before every step.
void updateWheelSprings(GameData& gd);

// The static boundary of every level: a ground slab under level y = 0 and a wall at each
// end, fixture code 1. Replaces an earlier one.
void createEdgeBody(GameData& gd);

// Zeroes what a race counts: retries, new stars, coins, pumpkins and flips with their queues
// and the removed-coin lists.
void zeroRaceCounters(GameData& gd);
// Restarts the race at the level start, or at the last checked checkpoint.
void resetGame(GameData& gd, SoundSink& sound);
// Leaves the race for the level list (game state 4, or 12 for an unofficial online level).
void leaveRace(GameData& gd, const WorldServices& world);
// Leaves a test ride for the level editor (game state 9).
void leaveRaceToEditor(GameData& gd, const WorldServices& world);
