#pragma once
// The shared look of the generated 2D art: one palette, the button and panel styles, the
// pictograms the buttons carry, and the bike, rider and landscape vignettes that the
// splash, loading, tutorial and card pictures are made of.
#include <string>
#include <vector>

#include "tools/assetgen/Paint.h"

namespace assetgen {

// One picture of the generated tree, under the name the game asks for.
struct SpriteArt {
  std::string name;
  Canvas image;
};

namespace palette {
inline const Rgba kBlueTop = hex(0x4FB6F7), kBlueBottom = hex(0x1C6BC0), kBlueEdge = hex(0x0E3F78);
inline const Rgba kPressedTop = hex(0x235E9E), kPressedBottom = hex(0x153F70);
inline const Rgba kPressedLabel = rgb(120, 163, 204);
inline const Rgba kWhite = hex(0xFFFFFF), kInk = hex(0x15202B), kPanel = hex(0x1D2A3B);
inline const Rgba kGold = hex(0xFFC83D), kOrange = hex(0xF59A23), kRed = hex(0xE5483B), kGreen = hex(0x57C24A);
inline const Rgba kPurple = hex(0x7D44C9), kCream = hex(0xFBF6EA), kGrey = hex(0x8A97A6);
// Difficulty colours: easy, medium, hard, extreme.
inline const Rgba kDifficulty[4] = {hex(0x4DB847), hex(0xF2A02B), hex(0xDF4638), hex(0x7A3FC2)};
}  // namespace palette

// Pictograms drawn centred on a point in a square of the given size.
enum class Icon {
  Back,
  Play,
  Restart,
  Pause,
  Camera,
  List,
  Next,
  Lock,
  Unlock,
  Pencil,
  Trash,
  Flag,
  Star,
  Check,
  Cross,
  Grid,
  GridOff,
  Bulb,
  Pin,
  Texture,
  Gear,
  Trophy,
  Podium,
  Download,
  Upload,
  Plus,
  Exit,
  Question,
  ArrowUp,
  Sun,
  Wrench,
  Share,
  Bird,
  Pen,
  Friends,
  Beam
};
void drawIcon(Canvas& c, Icon icon, float cx, float cy, float size, Rgba colour);

// A rounded tile button with a pictogram and an optional label underneath.
struct TileStyle {
  Rgba top = palette::kBlueTop, bottom = palette::kBlueBottom;
  Rgba border = palette::kWhite;
  Rgba ink = palette::kWhite;
  float radius = 18;
  bool pressed = false;
};
Canvas tileButton(int w, int h, Icon icon, const std::string& label, TileStyle style);
// A round button with a pictogram (the riding HUD's buttons).
Canvas roundButton(int size, Icon icon, Rgba body, bool pressed);
// A wide button: pictogram on the left, label on the right.
Canvas wideButton(int w, int h, Icon icon, const std::string& label, TileStyle style);

// The pressed look of any button picture: darker body, same outline.
TileStyle pressedStyle(TileStyle s);

// A light panel with rounded corners; `corner` is the radius (nine-patch corners).
Canvas panel(int w, int h, float corner, Rgba fillTop, Rgba fillBottom, Rgba border, float borderWidth);

// Landscapes of the six level themes, painted into a rectangle of a canvas.
enum class Scenery { GreenHills, ColdMountains, Desert, BlueNight, HardRocks, Moon };
void drawScenery(Canvas& c, Scenery s, float x0, float y0, float x1, float y1, int seed);
// Only the sky of a theme (gradient, sun or moon, stars, clouds).
void drawSky(Canvas& c, Scenery s, float x0, float y0, float x1, float y1, int seed);

// A trial bike with its rider, side view facing right, wheels on the ground line at y.
// `scale` 1 makes the bike about 100 pixels long; `lean` turns it (degrees, nose up
// positive) about the back wheel. The rider is one of the six as the game rides them in 3D
// (Characters.h): his colours, his bike's and his head, helmet, hat, horns or quiff.
struct Character;
const Character& rider(int character);    // the six riders, by `player_character`
Rgba bikeColour(const Character& rider);  // the main colour of his bike
void drawBikeRider(Canvas& c, float x, float y, float scale, float lean, const Character& rider,
                   bool silhouette = false, Rgba silhouetteColour = palette::kInk);
// The rider's head and shoulders (portraits, minimap icons), centred in a square.
void drawPortrait(Canvas& c, float cx, float cy, float size, const Character& rider);

// A keyboard key cap with a label or an arrow (tutorial pictures).
void drawKeyCap(Canvas& c, float x, float y, float size, const std::string& label, int arrowDegrees = -1);

}  // namespace assetgen
