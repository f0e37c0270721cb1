#pragma once
// Node names of the bike, rider and scenery models mapped to the part they draw. A name
// maps to the last table entry whose text it contains anywhere, so a longer entry listed
// after a shorter one it contains wins ("bike_front_wheel_spikes" over
// "bike_front_wheel"); a name holding "none", or no table text at all, maps to the final
// "none" index.
#include <cstdint>

inline constexpr std::int32_t kBikePartNone = 7;
inline constexpr std::int32_t kDriverPartNone = 10;
inline constexpr std::int32_t kTileLayerTrack = 1;
inline constexpr std::int32_t kTileLayerNone = 6;
inline constexpr std::int32_t kTileGroupNone = 5;

// 0 body, 1 front wheel, 2 back wheel, 3 front suspension, 4 back suspension, 5 front
// wheel spikes, 6 back wheel spikes.
std::int32_t bikePartIndexFromName(const char* name);
// 0 body, 1 head, 2-3 right arm, 4-5 left arm, 6-7 right leg, 8-9 left leg (upper, lower).
std::int32_t driverPartIndexFromName(const char* name);
// 0 first foreground tile, 1 track tile, 2-5 first to fourth background tile.
std::int32_t tileLayerIndexFromName(const char* name);
// 0-4 tile groups G1-G5.
std::int32_t tileGroupIndexFromName(const char* name);
