#pragma once
// Procedural textures of the generated models, painted from a fixed hash so that the
// same sources always give the same pixels, and encoded as PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/Geometry.h"

namespace assetgen {

// The five surface materials, in the game's texture order.
inline constexpr const char* kMaterialWood = "Material-Wood-01.png";
inline constexpr const char* kMaterialRock = "Material-Rock-01.png";
inline constexpr const char* kMaterialRock2 = "Material-Rock-02.png";
inline constexpr const char* kMaterialIce = "Material-Ice-01.png";
inline constexpr const char* kMaterialDynamic = "Material-Dynamic-01.png";
// The shared sheet of small plain cells most props take their colours from.
inline constexpr const char* kPropSheet = "le_props_01.png";
// The tavern's own sheet: front, roof, side planks and stone, one quarter each.
inline constexpr const char* kTavernSheet = "le_tavern_01.png";

// Cells of the prop sheet.
enum class Cell {
  BombMetal,
  Brass,
  Rope,
  Spark,
  Pumpkin,
  Stem,
  Bombkin,
  Leaf,
  Wool,
  DarkSkin,
  White,
  Black,
  Fur,
  Antler,
  Hoof,
  Pink,
  RedPaint,
  Hazard,
  Steel,
  Gold,
  GateBlue,
  GateWhite,
  Barrier,
  LampGreen,
  LampRed,
  GatePurple,
  GateLime,
  Flame,
  Concrete,
  Rust,
  LightWood,
  DarkWood,
  Checker,
  StartStripes,
  Stone,
  Halo,
};
// The part of the prop sheet a cell covers, kept clear of its neighbours so that
// filtering never bleeds into them.
UvRect cellRect(Cell cell);
// Lettered boards below the cells: the start and finish banners, the checkpoint bar.
enum class Strip { Start, Finish, Checkpoint };
UvRect stripRect(Strip strip);
// The tavern's sheet: its painted front (a picture), then the repeating roof tiles, wall
// planks and stone, whose rows run across the texture's u so that they lie level on a
// wall textured round its outline.
enum class TavernCell { Front, Roof, Planks, Stone };
UvRect tavernRect(TavernCell cell);

// Repeating surfaces textured at the size of the world (a repeat a metre) round curved
// props: painted barrel staves, concrete, masonry, hazard stripes.
inline constexpr const char* kSurfaceSheet = "le_surfaces_01.png";
enum class Surface { Staves, Concrete, Masonry, Hazard };
// One repeat of the surface; its margins carry on the pattern, so filtering at the edge of
// a repeat meets the next repeat's pixels.
UvRect surfaceRect(Surface surface);

struct Texture {
  std::string name;  // file name under the resource folder
  std::vector<std::uint8_t> png;
};

// Every generated texture.
std::vector<Texture> paintTextures();

}  // namespace assetgen
