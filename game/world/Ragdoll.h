#pragma once
// The rider ragdoll: at a crash the animated rider becomes ten loose boxes (torso, head,
// two arms and two legs of two segments each) on nine revolute joints, starting exactly
// where the animated rider was. Physics-frame metres and radians.
#include <box2d/box2d.h>

class GameData;

// Pose of one limb: the two segments' centres, the middle joint (elbow or knee) and the
// two segments' angles.
struct RagdollLimbPose {
  b2Vec2 upper{0.0f, 0.0f};
  b2Vec2 lower{0.0f, 0.0f};
  b2Vec2 joint{0.0f, 0.0f};
  float upperAngle = 0.0f;
  float lowerAngle = 0.0f;
};

struct RagdollPose {
  b2Vec2 bike{0.0f, 0.0f};  // carried along for saved races; not used to build
  b2Vec2 torso{0.0f, 0.0f};
  float torsoAngle = 0.0f;
  b2Vec2 head{0.0f, 0.0f};
  float headAngle = 0.0f;
  RagdollLimbPose armR, armL, legR, legL;
};

// Collision filters of the ragdoll's parts: the torso and head meet the world, the bike
// and each other; the limbs meet only the world and the bike; the legs, in the bike's
// group, never the bike.
inline constexpr uint16 kRagdollCoreCategory = 0x0002;
inline constexpr uint16 kRagdollCoreMask = 0xFFF3;
inline constexpr uint16 kRagdollArmCategory = 0x0004;
inline constexpr uint16 kRagdollLegCategory = 0x0008;
inline constexpr uint16 kRagdollLimbMask = 0xFFF1;
inline constexpr int16 kRagdollLegGroup = -4;

// The pose of the animated rider (the pose fields of GameData and the frame's angle).
RagdollPose currentRiderPose(const GameData& gd);
// Builds the ragdoll from the animated rider. Always true.
bool createDriver(GameData& gd, bool pushed);
// Builds the ragdoll from an explicit pose, replacing any ragdoll and golden figure there
// were; with `pushed`, ragdoll and bike are pushed away from the last impact. Always true.
bool createDriver(GameData& gd, bool pushed, const RagdollPose& pose);
