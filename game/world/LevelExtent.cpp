/*
 * Bounds checks for level coordinates and angles: a value passes only when it is finite and within
 * the limit for its unit, and radians are compared against the degree limit converted.
 */
#include "game/world/LevelExtent.h"

#include <cmath>

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

// NaN fails the comparison, infinity the bound.
bool within(float v, float limit) { return std::fabs(v) <= limit; }

}  // namespace

bool isSaneLevelMetres(float v) { return within(v, kLevelExtentMetres); }
bool isSaneLevelUnits(float v) { return within(v, kLevelExtentUnits); }
bool isSaneAngleDegrees(float degrees) { return within(degrees, kLevelAngleLimitDegrees); }
bool isSaneAngleRadians(float radians) { return within(radians, kLevelAngleLimitDegrees * kRadiansPerDegree); }

bool isSaneElementPlace(float x, float y, float angleDegrees) {
  return isSaneLevelUnits(x) && isSaneLevelUnits(y) && isSaneAngleDegrees(angleDegrees);
}

// Body poses are in metres and radians, element places in level units and degrees.
bool isSaneBodyPose(const b2Vec2& position, float angleRadians) {
  return isSaneLevelMetres(position.x) && isSaneLevelMetres(position.y) && isSaneAngleRadians(angleRadians);
}
