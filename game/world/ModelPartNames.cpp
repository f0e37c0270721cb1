/*
 * Maps a model node's name to a part index in one of four fixed text tables (bike parts, rider
 * parts, tile layers, tile groups) by substring search. Each public function passes its own table
 * to the shared template. Each table ends in "none", whose index is the header's none constant for
 * that table, and this is checked at compile time.
 */
#include "game/world/ModelPartNames.h"

#include <cstring>

namespace {

// The index of the last text of the table found inside the name; "none" is the last
// entry, so it is tried first and also stands for no match.
template <std::size_t N>
std::int32_t partIndex(const char* name, const char* const (&table)[N]) {
  constexpr auto none = static_cast<std::int32_t>(N - 1);
  if (!name) return none;
  // Scanning from the end lets a longer text listed after a shorter one it contains win. For
  // "x_bike_back_wheel_spikes", "none" fails first, then index 6 matches before index 2 is ever
  // tried, so the result is 6.
  for (auto i = static_cast<std::int32_t>(N - 1); i >= 0; --i) {
    // strstr matches the table text anywhere in the name, not only as the whole name.
    if (std::strstr(name, table[i])) return i;
  }
  return none;
}

constexpr const char* kBikeParts[] = {
    "bike_body",      "bike_front_wheel",        "bike_back_wheel",        "bike_susp_front",
    "bike_susp_back", "bike_front_wheel_spikes", "bike_back_wheel_spikes", "none"};
constexpr const char* kDriverParts[] = {"driver_body",
                                        "driver_head",
                                        "driver_arm_right_s1",
                                        "driver_arm_right_s2",
                                        "driver_arm_left_s1",
                                        "driver_arm_left_s2",
                                        "driver_leg_right_s1",
                                        "driver_leg_right_s2",
                                        "driver_leg_left_s1",
                                        "driver_leg_left_s2",
                                        "none"};
constexpr const char* kTileLayers[] = {
    "ForegroundTile-1st", "TrackTile", "BackgroundTile-1st", "BackgroundTile-2nd", "BackgroundTile-3rd",
    "BackgroundTile-4th", "none"};
constexpr const char* kTileGroups[] = {"G1", "G2", "G3", "G4", "G5", "none"};

// Each table's length must be its none constant plus one, so adding an entry without moving the
// constant fails to build.
static_assert(sizeof(kBikeParts) / sizeof(kBikeParts[0]) == kBikePartNone + 1);
static_assert(sizeof(kDriverParts) / sizeof(kDriverParts[0]) == kDriverPartNone + 1);
static_assert(sizeof(kTileLayers) / sizeof(kTileLayers[0]) == kTileLayerNone + 1);
static_assert(sizeof(kTileGroups) / sizeof(kTileGroups[0]) == kTileGroupNone + 1);

}  // namespace

std::int32_t bikePartIndexFromName(const char* name) { return partIndex(name, kBikeParts); }
std::int32_t driverPartIndexFromName(const char* name) { return partIndex(name, kDriverParts); }
std::int32_t tileLayerIndexFromName(const char* name) { return partIndex(name, kTileLayers); }
std::int32_t tileGroupIndexFromName(const char* name) { return partIndex(name, kTileGroups); }
