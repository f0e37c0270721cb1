#pragma once
// How far a level reaches. Numbers from level files, saved races and the editor become
// Box2D positions and angles, and Box2D aborts the game on a non-finite one; a finite but
// huge one overflows its sums a step later, or leaves a body too coarse in single precision
// to rest on anything. Everything that places a body from stored numbers asks here first.
#include <box2d/box2d.h>

// The world is walled 2400 m either side of the level's origin; anything ten kilometres
// out can never be reached, and a float there still resolves a millimetre.
inline constexpr float kLevelExtentMetres = 10000.0f;
inline constexpr float kLevelExtentUnits = 100.0f * kLevelExtentMetres;  // 100 units a metre
// A hundred full turns: more than any editor rotation adds up to, and small enough that a
// float still turns by hundredths of a degree.
inline constexpr float kLevelAngleLimitDegrees = 36000.0f;

// Finite and within the extent: a coordinate in metres (also a light direction part).
bool isSaneLevelMetres(float v);
// The same in level units (element positions).
bool isSaneLevelUnits(float v);
// Finite and within the turn limit.
bool isSaneAngleDegrees(float degrees);
bool isSaneAngleRadians(float radians);

// Where an element may be put: position in level units, angle in degrees. The level
// reader checks every record with it and the editor every element it places.
bool isSaneElementPlace(float x, float y, float angleDegrees);
// A body pose in the physics frame (metres, radians) Box2D can hold.
bool isSaneBodyPose(const b2Vec2& position, float angleRadians);
