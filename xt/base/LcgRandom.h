#pragma once
// The game's small numeric toolkit: one process-wide linear congruential generator with its
// range functions (and the same generator over a caller's own state), float comparisons,
// dead zones for analogue input, values wrapped on a circle, and CRC-32 with case-folding
// variants.
//
// The generator steps as the save files' scrambling does (state * 22695477 + 1). Its one
// user in the game is the save files' envelope: the preferences file and the replays draw
// their seeds with randomInt. The game's other draws (the world's, the sound's picks, the
// cards' tilts) are GameData's, from a seeded generator of its own (xt::Random), so that a
// ride from a fixed seed is repeated exactly whatever the files drew.
#include <cstdint>

// The float nearest to 1/32767: maps the generator's 15-bit output onto [0, 1], the top
// output 32767 onto exactly 1.0.
inline constexpr float kRandomUnitScale = 1.0f / 32767.0f;

// Advances a generator state by one step and answers its 15-bit output.
inline std::uint32_t randomStep(std::uint32_t* state) {
  *state = *state * 22695477u + 1u;
  return (*state >> 16) & 0x7fffu;
}

// The process-wide state. It is set from the clock before main runs; a test or the headless
// harness sets it to replay a sequence. Every draw steps it atomically, so draws from two
// threads never tear it (each gets a step of its own).
std::uint32_t randomGlobalState();
void setRandomGlobalState(std::uint32_t state);

float randomUnit();    // one step: [0, 1], 1.0 included
float randomSigned();  // one step: [-1, 1]
// An integer between a and b, both included, in either order (randomIntRange on the
// process-wide state).
std::int32_t randomInt(std::int32_t a, std::int32_t b);
// One step of *state: a + trunc((b - a) u + 0.5) in single precision (the bounds in either
// order). Spans wider than an int32 are taken whole, and a result the single-precision
// rounding carried past the upper bound is that bound.
std::int32_t randomIntRange(std::uint32_t* state, std::int32_t a, std::int32_t b);
// p == 0 never and p >= 1 always, neither with a step; otherwise one step, true when p >= u.
bool randomChance(float p);
// The unit value of one step from (seed AND 0x7fff); the process-wide state is then set
// from the clock again, so a fixed seed does not leave later draws repeating.
float randomFromSeed(std::uint32_t seed);

struct RandomVec2 {
  float x, y;
};
struct RandomVec3 {
  float x, y, z;
};
// A unit vector at a random angle (one step).
RandomVec2 randomDirection2();
// A unit vector uniform on the sphere (Marsaglia's method: two steps a try).
RandomVec3 randomUnitVector3();
// The process-wide state = the time in seconds AND 0x7fff; answers it.
std::uint32_t seedRandomFromClock();

float squareRoot(float x);
float applyDeadZone(float v, float d);
float deadZoneX(float x, float y, float d);
float deadZoneY(float x, float y, float d);
bool almostEqualUlps(float a, float b, std::uint32_t maxUlps);
bool almostEqualRelative(float a, float b, float maxRelative, float maxAbsolute);

// v brought onto the circle: [0, m) for v >= 0, (0, m] for v < 0, so that a negative
// exact multiple of m comes out as m (wrapValue(-360, 360) is 360, wrapValue(360, 360) 0).
// The distances from b to a wrap both ends through it, so they tell the two apart: equal
// ends are a whole turn forward and none backward, but from a negative multiple to 0 it is
// none forward and a whole turn backward (wrapDistanceForward(0, -360, 360) is 0,
// wrapDistanceBackward(0, -360, 360) is 360). wrapDifference and wrapDistance take the
// shorter way, and that is 0 either way.
float wrapValue(float v, float m);
float wrapDistanceForward(float a, float b, float m);
float wrapDistanceBackward(float a, float b, float m);
// The shorter way round from b to a; negative when it is the forward one.
float wrapDifference(float a, float b, float m);
float wrapDistance(float a, float b, float m);
bool wrapIsBetween(float a, float b, float c, float m);

// CRC-32 (reflected, polynomial 0xEDB88320). The running value is passed by pointer and
// continued: starting from 0 gives the standard CRC; feeding the result back continues it.
std::uint32_t crc32Update(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t* crc);
// The same with a-z folded to capitals.
std::uint32_t crc32NoCase(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t* crc);
std::uint32_t crc32TextUpdate(const char* text, std::uint32_t* crc);
std::uint32_t crc32TextNoCase(const char* text, std::uint32_t* crc);
