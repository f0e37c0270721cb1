#pragma once
// What each of the six themes looks like: its colours, the decorations it is dressed with,
// and its texture sheet (one cell per surface, laid out by ThemeCell). The scenery's
// geometry (Themes.cpp) takes its texture places from these cells.
#include <string>

#include "tools/assetgen/TexturePaint.h"

namespace assetgen::themes {

enum ThemeCell {
  kTop,
  kSoil,
  kLayer1,
  kLayer2,
  kLayer3,
  kLayer4,
  kTuftCell,
  kBushCell,
  kTallCell,
  kTrunk,
  kPostCell,
  kFarCell,
  kRockCell,
  kStrataCell,
  kCapCell,
  kDeadWood,
  kRopeCell,
  kMetalCell,
  kFoilCell,
  kFlagCell,
  kGlowCell,
  kIronCell,
  kPaintCell,
};

enum class Dress { meadow, desert, night, rocks, moon };

struct Look {
  const char* name;   // as in the file names
  const char* title;  // as in the atlas and texture names
  tex::Rgb top, soil, layers[4], tuft, bush, tall, trunk, post, far, rock;
  float roughness;  // how high the hills rise
  bool caps;        // snow on the ranges
  Dress dress;      // which decorations stand in it
};

// The six themes in the game's order: green hills, cold mountains, desert, blue night,
// hard rocks, moon.
extern const Look kLooks[6];

// The sheet's file name, "Theme-<title>.png".
std::string sheetName(const Look& l);
// The theme's texture sheet, every cell painted.
tex::Sheet themeSheet(const Look& l);

}  // namespace assetgen::themes
