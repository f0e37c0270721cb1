#pragma once
// The game's small numeric toolkit: float comparisons, dead zones for analogue input, values
// wrapped on a circle, and CRC-32 with case-folding variants. (The game's random draws are
// GameData's, from its one generator; the save files' scrambling is the byte stream's.)
#include <cstdint>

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
