#pragma once
// Where the physics puts the bike's and the rider's bodies, in model units: the frame
// each bike and rider part is drawn in. A part is drawn at its body's place, turned by
// its body's angle, so a body point (x, y) in metres is the model point (-100 y, 100 x):
// +x of a model is the front of the bike, +y is up.
//
// The bike's parts: the frame "bike_body" around the frame body's origin, the wheels
// around their hubs, the suspension parts around the hub they follow. The rider's parts
// are drawn with the pose angles of the riding code; in that frame each limb runs along
// +x from its upper joint (shoulder, elbow, hip, knee) to its lower one, centred on the
// middle of the bone.
#include <string>
#include <vector>

#include "tools/assetgen/Geometry.h"

namespace assetgen::riderframe {

// Hubs and tyre radii of the two wheels.
inline constexpr float kFrontHub[2] = {53.0f, -35.980764f};
inline constexpr float kBackHub[2] = {-55.0f, -35.980764f};
inline constexpr float kFrontRadius = 25.0f;
inline constexpr float kBackRadius = 23.0f;
// Both wheels slide along lines 60 degrees off the frame: the front one back and up,
// the back one forward and up (model directions).
inline constexpr float kFrontTravel[2] = {-0.5f, 0.8660254f};
inline constexpr float kBackTravel[2] = {0.5f, 0.8660254f};

// The five solid pieces of the frame body.
std::vector<Poly> framePieces();

// Bone lengths of the rider's pose and the thickness of its limb bodies.
inline constexpr float kUpperArm = 32.0f, kForearm = 32.0f, kThigh = 41.0f, kShin = 38.0f;
inline constexpr float kLimbThickness = 10.0f;
// Torso box (half sizes) about the torso's place, and the joints on it.
inline constexpr float kTorsoHalf[2] = {10.0f, 23.0f};
inline constexpr float kShoulder[2] = {-5.0f, 20.0f};
inline constexpr float kHip[2] = {-3.0f, -20.0f};
// Head box (centre and half sizes) about the neck, where the head turns.
inline constexpr float kHeadCentre[2] = {0.0f, 10.0f};
inline constexpr float kHeadHalf[2] = {10.0f, 15.0f};

// One rider part placed in the bike's frame: its model origin and angle (degrees), and
// the depth the drawing gives it.
struct PartPlace {
  std::string node;
  float x, y, angle, z;
};
// The ten parts of the animated rider on a bike standing level, with the lean offset
// `lean` (-0.2 forward .. 0.12 back, 0 sitting), after the rider has settled.
std::vector<PartPlace> riderPose(float lean);

}  // namespace assetgen::riderframe
