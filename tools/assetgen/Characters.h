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

// Colours of the pieces a rider's own entry does not name, the same on every rider who wears
// them: his texture sheet paints them, and so do the 2D pictures of him.
namespace riderpaint {
inline const Rgb kFur = tex::rgbOf(248, 248, 244);   // Santa's beard, trim and bobble
inline const Rgb kShades = tex::rgbOf(20, 20, 24);   // Mr Cool's sunglasses
inline const Rgb kGoggles = tex::rgbOf(30, 50, 80);  // the young ace's goggles
inline const Rgb kVisor = tex::rgbOf(24, 36, 60), kVisorGlint = tex::rgbOf(160, 200, 240);     // a full helmet's
inline const Rgb kHornTip = tex::rgbOf(240, 230, 200), kHornRoot = tex::rgbOf(120, 90, 60);    // horns and claws
inline const Rgb kGlowCore = tex::rgbOf(255, 250, 160), kGlowEdge = tex::rgbOf(255, 110, 10);  // the antennae's bobbles
inline const Rgb kBelt = tex::rgbOf(24, 22, 20), kBuckle = tex::rgbOf(230, 190, 70);           // Santa's
inline const Rgb kDevilEyes = tex::rgbOf(255, 150, 30), kDevilMouth = tex::rgbOf(30, 10, 30);
// A rider's nose: his skin, reddened.
inline Rgb nose(const Character& c) { return tex::blend(c.skin, tex::rgbOf(220, 80, 80), 0.35f); }
}  // namespace riderpaint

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
