#pragma once
// The game's small numeric toolkit: one global linear congruential generator with its range
// functions, float comparisons, dead zones for analogue input, values wrapped on a circle,
// and CRC-32 with case-folding variants.
//
// The generator is the one the save files scramble with (state * 22695477 + 1), so its
// sequence is part of the file formats; it is deliberately not the C library's rand().
#include <cstdint>

// The float nearest to 1/32767: maps the generator's 15-bit output onto [0, 1].
inline constexpr float kRandomUnitScale = 1.0f / 32767.0f;

// Advances a generator state by one step and answers its 15-bit output.
inline std::uint32_t randomStep(std::uint32_t* state) {
  *state = *state * 22695477u + 1u;
  return (*state >> 16) & 0x7fffu;
}

// The process-wide state; tests set it to replay a sequence.
std::uint32_t& randomGlobalState();

float randomUnit();    // [0, 1]
float randomSigned();  // [-1, 1]
// An integer between a and b, both included, in either order.
std::int32_t randomInt(std::int32_t a, std::int32_t b);
std::int32_t randomIntRange(std::uint32_t* state, std::int32_t a, std::int32_t b);
// p <= 0 never, p >= 1 always (neither draws); otherwise one draw.
bool randomChance(float p);
// A value from a fixed seed; reseeds the global state from the clock afterwards.
float randomFromSeed(std::uint32_t seed);

struct RandomVec2 {
  float x, y;
};
struct RandomVec3 {
  float x, y, z;
};
RandomVec2 randomDirection2();
RandomVec3 randomUnitVector3();
std::uint32_t seedRandomFromClock();

float squareRoot(float x);
float applyDeadZone(float v, float d);
float deadZoneX(float x, float y, float d);
float deadZoneY(float x, float y, float d);
bool almostEqualUlps(float a, float b, std::uint32_t maxUlps);
bool almostEqualRelative(float a, float b, float maxRelative, float maxAbsolute);

// v brought into [0, m).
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
