// The main-menu scene: the chosen character on its bike outside the tavern by a camp
// fire, with god rays through the evening air. Every character is in the scene; the
// menu shows the nodes whose names carry the chosen one's "...Selected" text and hides
// the others. The flames, shadow, rays, wheels ("..._spikes"), the choose-player signs
// and the speech bubbles are drawn alpha-tested, the rest lit.
#include <cmath>

#include "render/MaterialFlags.h"
#include "tools/assetgen/Characters.h"
#include "tools/assetgen/RiderFrame.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/Themes.h"

namespace assetgen {
using namespace tex;

namespace {

namespace rf = riderframe;
constexpr const char* kMenuSheet = "MainMenu-Scene.png";
enum MenuCell { kGround, kWall, kLog, kFlame, kFlame2, kShadow, kRay, kWood, kBubble, kRoof };
// The speech bubbles' outline: an ellipse of these half-axes (model units).
constexpr float kBubbleRx = 60.0f;
constexpr float kBubbleRy = 28.0f;

Mesh in(Mesh m, const UvRect& r) { return m.uvInto(r); }

Part part(const std::string& node, Mesh mesh, const std::string& texture) {
  Part p;
  p.node = node;
  p.mesh = std::move(mesh);
  p.texture = texture;
  return p;
}

Sheet menuSheet() {
  Sheet s;
  s.paintCell(kGround, flat(rgbOf(110, 90, 60), 0.25f, 61));
  s.paintCell(kWall, [](float u, float v, int x, int y) {
    const bool seam = std::fmod(v * 6, 1.0f) < 0.08f;
    return scaled(flat(rgbOf(150, 100, 60), 0.2f, 62)(u, v, x, y), seam ? 0.6f : 1.0f);
  });
  s.paintCell(kLog, flat(rgbOf(90, 60, 36), 0.3f, 63));
  s.paintCell(kFlame, [](float, float v, int, int) { return blend(rgbOf(255, 250, 180), rgbOf(255, 110, 20), v); });
  s.paintCell(kFlame2, [](float, float v, int, int) { return blend(rgbOf(255, 220, 90), rgbOf(220, 50, 10), v); });
  s.paintCell(kShadow, flat(rgbOf(30, 26, 22), 0.0f, 64));
  s.paintCell(kRay, flat(rgbOf(255, 240, 190), 0.0f, 65));
  s.paintCell(kWood, flat(rgbOf(170, 120, 70), 0.2f, 66));
  s.paintCell(kBubble, flat(rgbOf(252, 252, 248), 0.0f, 67));
  s.paintCell(kRoof, flat(rgbOf(160, 60, 40), 0.2f, 68));
  int x, y, w, h;
  s.decalBox(0, x, y, w, h);
  s.paintDecal(0, flat(rgbOf(170, 120, 70), 0.2f, 66));
  s.canvas().text(x + (w - s.canvas().textWidth("CHOOSE", 3)) / 2, y + 10, "CHOOSE", 3, rgbOf(250, 240, 210));
  s.canvas().text(x + (w - s.canvas().textWidth("PLAYER", 3)) / 2, y + 36, "PLAYER", 3, rgbOf(250, 240, 210));
  s.decalBox(1, x, y, w, h);
  s.paintDecal(1, flat(rgbOf(252, 252, 248), 0.0f, 67));
  // The bubble's face is the ellipse its outline cuts from the panel (less its bevel): the
  // word takes the largest font whose box has every corner inside it.
  const char* word = "GRAAK!";
  const float ax = 0.5f * (w - 6.0f) * (kBubbleRx - 1.0f) / kBubbleRx;
  const float ay = 0.5f * (h - 6.0f) * (kBubbleRy - 1.0f) / kBubbleRy;
  int scale = 1;
  for (int k = 2; k <= 8; ++k) {
    const float hx = 0.5f * static_cast<float>(s.canvas().textWidth(word, k)), hy = 3.5f * static_cast<float>(k);
    if ((hx / ax) * (hx / ax) + (hy / ay) * (hy / ay) < 0.95f) scale = k;
  }
  s.canvas().text(x + (w - s.canvas().textWidth(word, scale)) / 2, y + (h - 7 * scale) / 2, word, scale,
                  rgbOf(40, 40, 40));
  return s;
}

// The node texts by which the menu knows each character, in character order.
const char* kSelected[6] = {"YoungTolvarSelected", "TolvarTolvarSelected", "ZadodizSelected",
                            "SantaSelected",       "VazivaduSelected",     "MrCoolSelected"};

}  // namespace

std::vector<RootModel> menuModels() {
  const Sheet s = menuSheet();
  Model m;
  const float ground = rf::kFrontHub[1] - rf::kFrontRadius;  // where the wheels stand
  m.parts.push_back(
      part("MenuGround", in(box(1400, 20, 800), s.cell(kGround)).translate(0, ground - 10, -100), kMenuSheet));
  {
    Mesh tavern = in(box(900, 420, 40), s.cell(kWall)).translate(0, ground + 210, -420);
    tavern.add(in(box(960, 40, 120), s.cell(kRoof)).translate(0, ground + 430, -400));
    tavern.add(in(box(120, 220, 20), s.cell(kLog)).translate(-120, ground + 110, -395));  // door
    m.parts.push_back(part("MenuTavern", std::move(tavern), kMenuSheet));
  }
  Mesh logs;
  for (int k = 0; k < 4; ++k)
    logs.add(in(capsule({-30, ground + 6, 0}, {30, ground + 6, 0}, 6), s.cell(kLog))
                 .rotateY(45.0f * k)
                 .translate(-260, 0, 60));
  m.parts.push_back(part("MenuCampfire", std::move(logs), kMenuSheet));
  // The fire and the light through the window shine by themselves.
  const std::size_t firstGlow = m.parts.size();
  m.parts.push_back(
      part("Flame-01", in(cone(26, 0, 0, 70, 12), s.cell(kFlame)).translate(-260, ground + 8, 60), kMenuSheet));
  m.parts.push_back(part(
      "Flame-02", in(cone(16, 0, 0, 50, 10), s.cell(kFlame2)).rotateZ(10).translate(-250, ground + 8, 75), kMenuSheet));
  const std::size_t shadow = m.parts.size();
  m.parts.push_back(
      part("Shadow01", in(roundBox(90, 1, 30, 1, 24, 6), s.cell(kShadow)).translate(-5, ground + 1.2f, 0), kMenuSheet));
  m.parts.push_back(
      part("Godray01", in(box(60, 900, 4), s.cell(kRay)).rotateZ(-28).translate(150, ground + 350, -300), kMenuSheet));
  m.parts.push_back(
      part("Godray02", in(box(40, 900, 4), s.cell(kRay)).rotateZ(-24).translate(280, ground + 350, -320), kMenuSheet));

  for (std::size_t i = firstGlow; i < m.parts.size(); ++i)
    if (i != shadow) m.parts[i].materialFlags = rv::material::kUnlit;

  const auto& list = characters();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string key = kSelected[i];
    const Model bike = bikeModel(list[i], static_cast<int>(i));
    const Model driver = driverModel(list[i]);
    Mesh frame;
    for (const Part& p : bike.parts) {
      Mesh mesh = p.mesh;
      const bool front = p.node.find("front") != std::string::npos, back = p.node.find("back") != std::string::npos;
      if (front) mesh.translate(rf::kFrontHub[0], rf::kFrontHub[1], 0);
      if (back) mesh.translate(rf::kBackHub[0], rf::kBackHub[1], 0);
      if (p.node == "bike_front_wheel" || p.node == "bike_back_wheel")
        m.parts.push_back(part(key + "-" + p.node + "_spikes", std::move(mesh), p.texture));
      else
        frame.add(mesh);
    }
    m.parts.push_back(part(key + "-Bike", std::move(frame), bikeSheetName(list[i])));
    Mesh rider;
    for (const rf::PartPlace& place : rf::riderPose(0))
      for (const Part& p : driver.parts)
        if (p.node == place.node) rider.add(Mesh(p.mesh).rotateZ(place.angle).translate(place.x, place.y, place.z));
    m.parts.push_back(part(key + "-Driver", std::move(rider), driverSheetName(list[i])));
  }
  // The choose-player signs and the two creatures' speech bubbles.
  for (const char* sign : {"TolvarSelected-ChoosePlayer", "ZadodizSelected-ChoosePlayer", "SantaSelected-ChoosePlayer",
                           "VazivaduSelected-ChoosePlayer"}) {
    Mesh board = in(bevelSlab(rectPoly(-50, -25, 50, 25), -3, 3, 1.5f), s.decal(0)).translate(190, ground + 110, -60);
    board.add(in(box(8, 90, 8), s.cell(kWood)).translate(190, ground + 45, -66));
    m.parts.push_back(part(sign, std::move(board), kMenuSheet));
  }
  // Right of the rider's head and low enough to stay clear of the menu's buttons along the
  // screen's top edge (higher, LEADERBOARDS covered it).
  for (const char* bubble : {"ZadodizSelected-Speech", "VazivaduSelected-Speech"}) {
    Mesh b = in(bevelSlab(ellipsePoly(0, 0, kBubbleRx, kBubbleRy, 32), -2, 2, 1.0f), s.decal(1)).translate(85, 118, 0);
    b.add(in(bevelSlab({{-10, 0}, {-16, -22}, {10, 0}}, -2, 2, 0.8f), s.cell(kBubble)).translate(75, 94, 0));
    m.parts.push_back(part(bubble, std::move(b), kMenuSheet));
  }
  return {{"main_menu_scene_normals.pod", std::move(m)}};
}

std::vector<Texture> menuTextures() { return {{kMenuSheet, menuSheet().canvas().png()}}; }

}  // namespace assetgen
