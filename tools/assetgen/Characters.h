#pragma once
// The six characters: each a rider model and a bike model with their own colours and
// silhouettes, their texture sheets (sprites of the character's atlas) and the shared
// wheel sheet (a sprite of the wheel atlas).
#include <string>
#include <vector>

#include "tools/assetgen/Model.h"
#include "tools/assetgen/TexturePaint.h"
#include "tools/assetgen/Textures.h"

namespace assetgen {

using tex::Rgb;
using tex::Sheet;

enum class HeadStyle { openHelmet, fullHelmet, alien, santa, horned, cool };
enum class BikeStyle { cruiser, trial, motocross, sleigh, spiky, cafe };

struct Character {
  const char* key;  // texture prefix, as in the character's atlas name
  const char* bikeFile;
  const char* driverFile;
  const char* plate;  // lettering on the side plates
  HeadStyle head;
  BikeStyle bike;
  Rgb paint, paint2, trim, rim;
  Rgb skin, top, top2, pants, gloves, boots, helmet, helmet2, hair;
};

// In the game's character order (0 young ace .. 5 mr cool).
const std::vector<Character>& characters();

inline constexpr const char* kWheelSheet = "BikeWheel-01.png";
std::string bikeSheetName(const Character& c);
std::string driverSheetName(const Character& c);

// Cells of a bike sheet.
enum BikeCell {
  kPaint,
  kPaint2,
  kTrim,
  kChrome,
  kDarkMetal,
  kRubber,
  kSeat,
  kAlloy,
  kExhaust,
  kFins,
  kLamp,
  kTailLamp,
};
// Cells of a rider sheet; decal 0 wraps the torso, decal 1 the head.
enum DriverCell {
  kSkin,
  kTop,
  kTop2,
  kPants,
  kGloves,
  kBoots,
  kHelmet,
  kHelmet2,
  kHair,
  kWhite,
  kBlack,
  kVisor,
  kEyeGlow,
  kHorn,
  kNose,
};
// Cells of the wheel sheet; the rims follow in character order from kRim.
enum WheelCell { kTread, kSidewall, kSpoke, kHub, kDisc, kRim };

Sheet bikeSheet(const Character& c);
Sheet driverSheet(const Character& c);
Sheet wheelSheet();

Model bikeModel(const Character& c, int index);
Model driverModel(const Character& c);

}  // namespace assetgen
