// The small figures: the golden figure's three looks that ride on the bike (their
// physics body is a box of 0.2 x 0.3 m, so each fills 20 x 30 units round its origin),
// the menu's coin and golden figure, and the four star models of the overlay. The menu
// and the finish screen draw these at a few tenths of a pixel per unit, turning them
// about the vertical axis: the stars are 128 units across, the coin 90, the golden
// figure 100 tall.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "tools/assetgen/Figures.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/TexturePaint.h"

namespace assetgen {
using namespace tex;

namespace {

constexpr float kPi = 3.14159265f;

Mesh in(Mesh m, const UvRect& r) { return m.uvInto(r); }
Mesh blob(float x, float y, float z, float rx, float ry, float rz, float e, const UvRect& cell) {
  return in(roundBox(rx, ry, rz, e, 20, 12), cell).translate(x, y, z);
}

Part part(const std::string& node, Mesh mesh, const std::string& texture) {
  Part p;
  p.node = node;
  p.mesh = std::move(mesh);
  p.texture = texture;
  return p;
}

enum FigureCell { kBody, kBelly, kFace, kEye, kHat, kFeet, kGold, kGoldDark, kSilver, kEmpty, kBone, kDark };

Sheet figureSheet(Rgb body, Rgb hat) {
  Sheet s;
  s.paintCell(kBody, gloss(body, 0.3f));
  s.paintCell(kBelly, flat(blend(body, {1, 1, 1}, 0.55f), 0.04f, 1));
  s.paintCell(kFace, flat(rgbOf(244, 206, 170), 0.03f, 2));
  s.paintCell(kEye, gloss(rgbOf(20, 20, 26), 0.6f));
  s.paintCell(kHat, gloss(hat, 0.35f));
  s.paintCell(kFeet, flat(rgbOf(70, 44, 26), 0.05f, 3));
  s.paintCell(kGold, [](float u, float v, int, int) {
    // Baked highlight: a bright band and a warm dark foot, so gold reads as metal.
    const float band =
        std::exp(-std::pow((v - 0.3f) / 0.12f, 2.0f)) + 0.4f * std::exp(-std::pow((u - 0.7f) / 0.1f, 2.0f));
    return blend(blend(rgbOf(255, 214, 80), rgbOf(170, 100, 10), v), rgbOf(255, 250, 210), std::min(1.0f, band * 0.8f));
  });
  s.paintCell(kGoldDark, gloss(rgbOf(190, 130, 20), 0.3f));
  s.paintCell(kSilver, gloss(rgbOf(210, 214, 222), 0.6f));
  s.paintCell(kEmpty, gloss(rgbOf(70, 72, 84), 0.25f));
  s.paintCell(kBone, flat(rgbOf(236, 228, 204), 0.08f, 4));
  s.paintCell(kDark, flat(rgbOf(30, 24, 22), 0.05f, 5));
  return s;
}

// The little figure: round body, big head with a pointed cap, stubby arms and feet;
// 20 wide and 30 tall in the side view, looking towards +x. `scale` grows it for the menu.
Mesh figure(const Sheet& s, bool young, bool gold, float scale) {
  auto c = [&](int cell) { return s.cell(gold ? (cell == kEye || cell == kFeet ? kGoldDark : kGold) : cell); };
  Mesh m;
  m.add(blob(-0.5f, -5.5f, 0, 8.5f, 8.5f, 8, 0.85f, c(kBody)));
  m.add(blob(2.5f, -6, 0, 6, 6.5f, 6.5f, 0.9f, c(kBelly)));
  const float headR = young ? 8.0f : 7.0f;
  m.add(blob(0.5f, 4.5f, 0, headR + 1, headR, headR, 0.9f, c(kFace)));
  for (float z : {-3.0f, 3.0f}) m.add(blob(7.0f, 5.5f, z, 1.6f, 2.0f, 1.6f, 1, c(kEye)));
  // Cap: a cone leaning back, reaching the top of the box.
  m.add(in(cone(headR + 0.5f, 0, 0, 15 - 4.5f - headR * 0.3f, 16), c(kHat))
            .rotateZ(12)
            .translate(-0.5f, 4.5f + headR * 0.55f, 0));
  for (float z : {-1.0f, 1.0f}) {
    m.add(blob(1, -3, z * 8.5f, 2.5f, 5, 2.5f, 0.9f, c(kBody)));   // arms
    m.add(blob(2, -13.5f, z * 4, 5, 1.5f, 3.2f, 0.7f, c(kFeet)));  // feet
  }
  if (scale != 1.0f) m.scale(scale, scale, scale);
  return m;
}

Mesh skull(const Sheet& s) {
  Mesh m;
  m.add(blob(-1, 3, 0, 9.5f, 9, 8.5f, 0.9f, s.cell(kBone)));
  m.add(blob(3.5f, -7, 0, 5.5f, 5, 6, 0.7f, s.cell(kBone)));                               // jaw
  for (float z : {-3.2f, 3.2f}) m.add(blob(7.2f, 2, z, 2, 2.6f, 2.2f, 1, s.cell(kDark)));  // sockets
  m.add(blob(8.5f, -2, 0, 1.2f, 1.4f, 1.2f, 1, s.cell(kDark)));
  m.add(blob(0, -14.2f, 0, 6, 0.8f, 4, 0.7f, s.cell(kBone)));  // a bone to stand on
  return m;
}

// A five-pointed star, bevelled, in the x-y plane; `border` adds a rim round it.
Mesh starShape(float outer, float inner, float depth, const UvRect& face) {
  Poly p;
  for (int k = 0; k < 10; ++k) {
    const float a = kPi / 2 + k * kPi / 5, r = k % 2 ? inner : outer;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return in(bevelSlab(p, -depth / 2, depth / 2, depth * 0.3f), face);
}

Mesh coin(const Sheet& s) {
  const float r = 45, t = 8;
  // Lathe profile of a coin: raised rim and a sunken face with a boss in its middle.
  const std::vector<Vec2> profile = {{0, -t / 2 + 1.2f},    {r - 7, -t / 2 + 1.2f}, {r - 5, -t / 2},
                                     {r, -t / 2 + 0.8f},    {r, t / 2 - 0.8f},      {r - 5, t / 2},
                                     {r - 7, t / 2 - 1.2f}, {0, t / 2 - 1.2f}};
  Mesh m = lathe(profile, 64, false);
  smoothNormals(m, 35);
  m = in(std::move(m), s.cell(kGold)).rotateX(90);
  // An embossed star on both faces.
  m.add(starShape(22, 9.5f, t - 0.6f, s.cell(kGoldDark)));
  return m;
}

}  // namespace

std::vector<RootModel> figureModels() {
  const Sheet pellino = figureSheet(rgbOf(60, 130, 200), rgbOf(200, 40, 40));
  const Sheet young = figureSheet(rgbOf(120, 200, 90), rgbOf(250, 200, 40));
  const Sheet bones = figureSheet(rgbOf(200, 200, 200), rgbOf(40, 40, 40));
  const Sheet gold = figureSheet(rgbOf(240, 190, 40), rgbOf(240, 190, 40));
  std::vector<RootModel> out;
  auto single = [](const std::string& node, Mesh mesh, const std::string& tex) {
    Model m;
    m.parts.push_back(part(node, std::move(mesh), tex));
    return m;
  };
  out.push_back({"pellino.pod", single("Pellino", figure(pellino, false, false, 1), "Pellino.png")});
  out.push_back({"YoungPellino.pod", single("YoungPellino", figure(young, true, false, 1), "YoungPellino.png")});
  out.push_back({"Skull.pod", single("Skull", skull(bones), "Skull.png")});
  out.push_back(
      {"le_goldenpellino.pod", single("le_goldenpellino", figure(gold, false, true, 3.3f), "Figures-Gold.png")});
  out.push_back({"le_coin_gold.pod", single("le_gold_coin_01", coin(gold), "Figures-Gold.png")});
  // Stars: gold, gold in a silver rim, and the empty (not yet won) pair in dark grey.
  for (const auto& [file, face, rim] : {std::tuple{"star.pod", kGold, -1},
                                        {"star_silverborder.pod", kGold, kSilver},
                                        {"star_empty.pod", kEmpty, -1},
                                        {"star_silverborder_empty.pod", kEmpty, kSilver}}) {
    Model m;
    if (rim >= 0) m.parts.push_back(part("star_border", starShape(64, 28, 12, gold.cell(rim)), "Figures-Gold.png"));
    m.parts.push_back(part("star",
                           starShape(rim >= 0 ? 56 : 64, rim >= 0 ? 24 : 28, rim >= 0 ? 16 : 14, gold.cell(face)),
                           "Figures-Gold.png"));
    out.push_back({file, std::move(m)});
  }
  return out;
}

std::vector<Texture> figureTextures() {
  return {{"Pellino.png", figureSheet(rgbOf(60, 130, 200), rgbOf(200, 40, 40)).canvas().png()},
          {"YoungPellino.png", figureSheet(rgbOf(120, 200, 90), rgbOf(250, 200, 40)).canvas().png()},
          {"Skull.png", figureSheet(rgbOf(200, 200, 200), rgbOf(40, 40, 40)).canvas().png()},
          {"Figures-Gold.png", figureSheet(rgbOf(240, 190, 40), rgbOf(240, 190, 40)).canvas().png()}};
}

}  // namespace assetgen
