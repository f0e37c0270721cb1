// The riders in the 2D art: on their bikes (splash, loading and tutorial pictures, cards)
// and as head-and-shoulders portraits (the character cards, the minimap icons). What makes
// each rider himself, his suit's markings and his head, helmet, hat, horns or quiff, is one
// row per head in the table below, read by both pictures.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/Characters.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;
using namespace shape;

Rgba paintOf(Rgb c) { return {c.r, c.g, c.b, 1.0f}; }

// A horn rising from its root at `at`, leaning back and hooking forward to its tip, in
// units of `k`, mirrored when `side` is -1.
Shape horn(Vec at, float k, float side) {
  auto p = [&](float u, float v) { return Vec{at.x + side * u * k, at.y + v * k}; };
  return polygon({p(-4.5f, 1), p(3.5f, 0), p(0.5f, -6), p(0, -10.5f), p(2, -14), p(6.5f, -17.5f), p(-1.5f, -14),
                  p(-4, -10), p(-5, -5)});
}

// A rider on his bike as drawBikeRider lays him out: built in bike units (wheelbase 100,
// wheels of radius 22) about the back wheel's contact point and turned by the lean; his
// head drawn upright in units of k about its centre, then turned with the bike.
struct BikeFigure {
  Canvas& c;
  const Character& r;
  float k, lean;
  bool sil;  // drawn as a silhouette, all in silCol
  Rgba silCol;
  float bx, by;  // the back wheel's centre before the lean
  Vec head{};

  Vec P(float u, float v) const {
    const float a = -lean * kPi / 180;
    const float px = u * k, py = v * k;
    return {bx + px * std::cos(a) - py * std::sin(a), by + px * std::sin(a) + py * std::cos(a)};
  }
  Rgba col(Rgba cl) const { return sil ? silCol : cl; }
  Rgba own(Rgb cl) const { return col(paintOf(cl)); }

  Vec H(float u, float v) const { return Vec{head.x + u * k, head.y + v * k}; }
  Shape turn(Shape s) const { return rotated(std::move(s), head.x, head.y, -lean); }
  void draw(Shape s, Rgba cl) const { c.draw(turn(std::move(s)), col(cl)); }
  Shape box(float u0, float v0, float u1, float v1) const {
    return rect(H(u0, v0).x, H(u0, v0).y, H(u1, v1).x, H(u1, v1).y);
  }
  Shape skull() const { return circle(head.x, head.y, 12 * k); }
  Shape shell() const { return circle(head.x, head.y, 13.5f * k); }
  void eye() const {
    if (!sil) draw(circle(H(7, -1).x, H(7, -1).y, 1.5f * k), palette::kInk);
  }
};

// A rider's portrait as drawPortrait lays it out: unit coordinates about the centre, one
// unit half the picture's size.
struct PortraitFigure {
  Canvas& c;
  const Character& r;
  float cx, cy, s;
  Shape chest;  // the shoulders and chest, which the suit's markings are cut to

  Vec at(float u, float v) const { return Vec{cx + u * s, cy + v * s}; }
  Shape box(float u0, float v0, float u1, float v1) const {
    return rect(cx + u0 * s, cy + v0 * s, cx + u1 * s, cy + v1 * s);
  }
  // A lens or plate from u0 to u1 of either sign.
  Shape plate(float u0, float v0, float u1, float v1, float radius) const {
    return roundRect(cx + std::min(u0, u1) * s, cy + v0 * s, cx + std::max(u0, u1) * s, cy + v1 * s, radius * s);
  }
  void dotEyes() const {
    for (float side : {-1.0f, 1.0f}) c.draw(circle(cx + side * s * 0.17f, cy - s * 0.05f, s * 0.065f), palette::kInk);
  }
  void smile(Rgba cl) const {
    c.draw(intersect(ring(circle(cx, cy + s * 0.08f, s * 0.2f), s * 0.05f), box(-1, 0.15f, 1, 1)), cl);
  }
};

// One rider head: everything of a rider's look that is his own, on the bike and in the
// portrait.
struct HeadLook {
  HeadStyle head;
  bool furTrim;                               // fur round the boot tops and the cuffs
  void (*suitSide)(const BikeFigure&);        // what the suit carries on its side
  void (*bikeHead)(const BikeFigure&);        // the head in profile, facing right
  void (*chestFront)(const PortraitFigure&);  // what the suit carries on its front
  void (*behindHead)(const PortraitFigure&);  // what stands behind the face; null for nothing
  void (*face)(const PortraitFigure&);        // the face and what it wears, from the front
};

// The collar-to-hip stripe of the helmeted riders' and the alien's suits.
void suitStripe(const BikeFigure& f) { f.c.draw(capsule(f.P(41, -66), f.P(54, -87), 2.2f * f.k), f.own(f.r.top2)); }

const HeadLook kHeadLooks[] = {
    {HeadStyle::openHelmet, false,
     // The hoodie's seam.
     [](const BikeFigure& f) { f.c.draw(capsule(f.P(42.5f, -58), f.P(62, -89), 1.6f * f.k), f.own(f.r.top2)); },
     // An open-face helmet with a peak and the goggles pushed up.
     [](const BikeFigure& f) {
       const Shape shell = f.shell();
       const Rgba helmet2 = paintOf(f.r.helmet2);
       f.draw(f.skull(), paintOf(f.r.skin));
       f.eye();
       f.draw(intersect(shell, unite(f.box(-20, -20, 20, -2), f.box(-20, -20, -3, 14))), paintOf(f.r.helmet));
       f.draw(intersect(shell, f.box(-20, -4.5f, 20, -2)), helmet2);
       f.draw(intersect(shell, f.box(-2, -20, 2, -4.5f)), helmet2);
       f.draw(polygon({f.H(3, -5), f.H(18, -4), f.H(17, -2), f.H(3, -2)}), helmet2);
       if (!f.sil)
         f.draw(roundRect(f.H(5, -11).x, f.H(5, -11).y, f.H(13, -6).x, f.H(13, -6).y, 2 * f.k),
                paintOf(riderpaint::kGoggles));
     },
     // The hoodie's zip.
     [](const PortraitFigure& f) { f.c.draw(intersect(f.chest, f.box(-0.035f, 0, 0.035f, 1)), paintOf(f.r.top2)); },
     nullptr,
     // An open-face helmet: the shell over the crown and cheeks, a peak, goggles.
     [](const PortraitFigure& f) {
       const float cx = f.cx, cy = f.cy, s = f.s;
       const Rgba helmet2 = paintOf(f.r.helmet2);
       f.dotEyes();
       f.smile(darker(paintOf(f.r.skin), 0.5f));
       f.c.draw(
           intersect(circle(cx, cy - s * 0.05f, s * 0.56f),
                     unite(f.box(-1, -1, 1, -0.24f), unite(f.box(-1, -1, -0.36f, 0.25f), f.box(0.36f, -1, 1, 0.25f)))),
           paintOf(f.r.helmet));
       f.c.draw(intersect(circle(cx, cy - s * 0.05f, s * 0.56f), f.box(-0.06f, -1, 0.06f, -0.24f)), helmet2);
       f.c.draw(ellipse(cx, cy - s * 0.24f, s * 0.5f, s * 0.08f), helmet2);
       for (float side : {-1.0f, 1.0f})
         f.c.draw(f.plate(side * 0.04f, -0.5f, side * 0.3f, -0.33f, 0.06f), paintOf(riderpaint::kGoggles));
     }},
    {HeadStyle::fullHelmet, false, suitStripe,
     // A full-face helmet: stripes, visor, chin bar.
     [](const BikeFigure& f) {
       const Shape shell = f.shell();
       const Rgba helmet2 = paintOf(f.r.helmet2);
       f.draw(shell, paintOf(f.r.helmet));
       f.draw(intersect(shell, f.box(-2, -20, 2, -1)), helmet2);
       f.draw(intersect(shell, f.box(-20, -1.5f, 20, 1)), helmet2);
       if (!f.sil) {
         f.draw(intersect(shell, f.box(3, 1, 20, 7)), paintOf(riderpaint::kVisor));
         f.draw(intersect(shell, f.box(6, 2, 11, 3)), paintOf(riderpaint::kVisorGlint));
       }
       f.draw(polygon({f.H(4, -12), f.H(16, -9), f.H(15, -7), f.H(4, -9)}), helmet2);
     },
     // Racing stripes over the shoulders.
     [](const PortraitFigure& f) {
       f.c.draw(intersect(f.chest, unite(f.box(-0.5f, 0, -0.34f, 1), f.box(0.34f, 0, 0.5f, 1))), paintOf(f.r.top2));
     },
     nullptr,
     // A full-face helmet: stripes over the top, a visor, a chin bar.
     [](const PortraitFigure& f) {
       const float cx = f.cx, cy = f.cy, s = f.s;
       const Rgba helmet2 = paintOf(f.r.helmet2);
       const Shape dome = unite(circle(cx, cy - s * 0.07f, s * 0.56f),
                                roundRect(cx - s * 0.44f, cy, cx + s * 0.44f, cy + s * 0.5f, s * 0.2f));
       f.c.draw(dome, paintOf(f.r.helmet));
       f.c.draw(intersect(dome, unite(f.box(-0.36f, -1, -0.24f, -0.22f), f.box(0.24f, -1, 0.36f, -0.22f))), helmet2);
       f.c.draw(intersect(dome, f.box(-1, -0.3f, 1, -0.22f)), helmet2);
       f.c.draw(roundRect(cx - s * 0.4f, cy - s * 0.18f, cx + s * 0.4f, cy + s * 0.14f, s * 0.1f),
                paintOf(riderpaint::kVisor));
       f.c.draw(capsule(f.at(-0.28f, -0.1f), f.at(-0.05f, -0.1f), s * 0.025f), paintOf(riderpaint::kVisorGlint));
     }},
    {HeadStyle::alien, false, suitStripe,
     // A bare green head with antennae and a big black eye.
     [](const BikeFigure& f) {
       const float k = f.k;
       for (const auto& [root, tip] : {std::pair{f.H(-4, -6), f.H(-10, -24)}, std::pair{f.H(2, -6), f.H(8, -23)}}) {
         f.draw(capsule(root, tip, 1.3f * k), paintOf(f.r.hair));
         f.draw(circle(tip.x, tip.y, 2.8f * k), paintOf(riderpaint::kGlowCore));
       }
       f.draw(f.skull(), paintOf(f.r.skin));
       if (!f.sil) {
         f.draw(rotated(ellipse(f.H(5, -1).x, f.H(5, -1).y, 3.4f * k, 5.2f * k), f.H(5, -1).x, f.H(5, -1).y, 20),
                palette::kInk);
         f.draw(circle(f.H(6, -3).x, f.H(6, -3).y, 1.1f * k), palette::kWhite);
       }
     },
     // A chevron.
     [](const PortraitFigure& f) {
       f.c.draw(intersect(polygon({f.at(-0.5f, 0.55f), f.at(0, 0.85f), f.at(0.5f, 0.55f), f.at(0.5f, 0.72f),
                                   f.at(0, 1.02f), f.at(-0.5f, 0.72f)}),
                          f.chest),
                paintOf(f.r.top2));
     },
     // The antennae.
     [](const PortraitFigure& f) {
       for (float side : {-1.0f, 1.0f}) {
         const Vec foot = f.at(side * 0.18f, -0.45f), tip = f.at(side * 0.36f, -0.86f);
         f.c.draw(capsule(foot, tip, f.s * 0.045f), paintOf(f.r.hair));
         f.c.draw(circle(tip.x, tip.y, f.s * 0.1f), paintOf(riderpaint::kGlowCore));
       }
     },
     // Big black slanting eyes.
     [](const PortraitFigure& f) {
       const float cx = f.cx, cy = f.cy, s = f.s;
       for (float side : {-1.0f, 1.0f}) {
         const float ex = cx + side * s * 0.2f, ey = cy - s * 0.08f;
         f.c.draw(rotated(ellipse(ex, ey, s * 0.12f, s * 0.19f), ex, ey, side * -30.0f), palette::kInk);
         f.c.draw(circle(ex + s * 0.03f, ey - s * 0.07f, s * 0.035f), palette::kWhite);
       }
       f.smile(darker(paintOf(f.r.skin), 0.5f));
     }},
    {HeadStyle::santa, true,
     // The fur and belt of Santa's coat.
     [](const BikeFigure& f) {
       f.c.draw(capsule(f.P(43, -57), f.P(62.5f, -88), 2.6f * f.k), f.own(riderpaint::kFur));
       f.c.draw(capsule(f.P(31.5f, -71), f.P(46.5f, -61.5f), 2.2f * f.k), f.own(riderpaint::kBelt));
       f.c.draw(circle(f.P(44, -63).x, f.P(44, -63).y, 2.2f * f.k), f.own(riderpaint::kBuckle));
     },
     // Beard, red nose, the cap flopping back to its bobble.
     [](const BikeFigure& f) {
       const float k = f.k;
       const Rgba fur = paintOf(riderpaint::kFur);
       f.draw(f.skull(), paintOf(f.r.skin));
       f.eye();
       f.draw(
           unite(ellipse(f.H(4, 7).x, f.H(4, 7).y, 9.5f * k, 8 * k), ellipse(f.H(-3, 4).x, f.H(-3, 4).y, 6 * k, 6 * k)),
           fur);
       f.draw(circle(f.H(12, 2).x, f.H(12, 2).y, 2.6f * k), paintOf(riderpaint::nose(f.r)));
       f.draw(
           polygon({f.H(-12, -5), f.H(12, -7), f.H(7, -17), f.H(-2, -24), f.H(-12, -24), f.H(-20, -17), f.H(-13, -15)}),
           paintOf(f.r.helmet));
       f.draw(capsule(f.H(-13, -5), f.H(12, -7.5f), 3 * k), paintOf(f.r.helmet2));
       f.draw(circle(f.H(-19, -16).x, f.H(-19, -16).y, 4 * k), fur);
     },
     // White fur down the front and round the collar.
     [](const PortraitFigure& f) {
       f.c.draw(
           intersect(f.chest, unite(f.box(-0.09f, 0, 0.09f, 1),
                                    ring(ellipse(f.cx, f.cy + f.s * 1.05f, f.s * 0.62f, f.s * 0.5f), f.s * 0.16f))),
           paintOf(riderpaint::kFur));
     },
     nullptr,
     // Beard and moustache under the eyes, red nose, the Christmas cap.
     [](const PortraitFigure& f) {
       const float cx = f.cx, cy = f.cy, s = f.s;
       const Rgba fur = paintOf(riderpaint::kFur);
       f.c.draw(subtract(ellipse(cx, cy + s * 0.26f, s * 0.46f, s * 0.34f),
                         ellipse(cx, cy + s * 0.2f, s * 0.14f, s * 0.06f)),
                fur);
       f.c.draw(unite(ellipse(cx - s * 0.12f, cy + s * 0.07f, s * 0.14f, s * 0.07f),
                      ellipse(cx + s * 0.12f, cy + s * 0.07f, s * 0.14f, s * 0.07f)),
                fur);
       for (float side : {-1.0f, 1.0f})
         f.c.draw(circle(cx + side * s * 0.17f, cy - s * 0.12f, s * 0.06f), palette::kInk);
       f.c.draw(circle(cx, cy - s * 0.01f, s * 0.09f), paintOf(riderpaint::nose(f.r)));
       f.c.draw(polygon({f.at(-0.5f, -0.3f), f.at(0.5f, -0.3f), f.at(0.62f, -0.9f)}), paintOf(f.r.helmet));
       f.c.draw(roundRect(cx - s * 0.55f, cy - s * 0.42f, cx + s * 0.55f, cy - s * 0.26f, s * 0.08f),
                paintOf(f.r.helmet2));
       f.c.draw(circle(cx + s * 0.62f, cy - s * 0.9f, s * 0.12f), fur);
     }},
    {HeadStyle::horned, false,
     // The studs of the devil's straps.
     [](const BikeFigure& f) {
       for (float t : {0.2f, 0.45f, 0.7f}) {
         const Vec stud = f.P(36 + 20 * t + 4, -60 - 32 * t + 2.5f);
         f.c.draw(circle(stud.x, stud.y, 1.7f * f.k), f.own(f.r.top2));
       }
     },
     // A devil: horns, a mane, glowing slit eyes.
     [](const BikeFigure& f) {
       const float k = f.k;
       const Rgba hair = paintOf(f.r.hair);
       const Rgba hornFill = f.sil ? f.silCol : paintOf(riderpaint::kHornTip);
       f.draw(capsule(f.H(-7, 2), f.H(-10, 13), 4.5f * k), hair);
       f.c.draw(f.turn(horn(f.H(-5, -9), k, 1)), f.sil ? f.silCol : darker(hornFill, 0.25f));
       f.draw(f.skull(), paintOf(f.r.skin));
       f.c.draw(f.turn(horn(f.H(1, -10), k, 1)),
                fill::vertical(f.H(0, -26).y, f.H(0, -9).y,
                               {{0, hornFill}, {1, f.sil ? f.silCol : paintOf(riderpaint::kHornRoot)}}));
       if (!f.sil) {
         f.draw(rotated(ellipse(f.H(7, -1).x, f.H(7, -1).y, 3.4f * k, 1.3f * k), f.H(7, -1).x, f.H(7, -1).y, 25),
                paintOf(riderpaint::kDevilEyes));
         f.draw(capsule(f.H(6, 6.5f), f.H(10.5f, 5.5f), 0.9f * k), paintOf(riderpaint::kDevilMouth));
       }
       f.draw(polygon({f.H(4, 8), f.H(9, 9), f.H(6, 14)}), hair);  // the beard on his chin
     },
     // A studded strap.
     [](const PortraitFigure& f) {
       for (float u : {-0.6f, -0.3f, 0.0f, 0.3f, 0.6f})
         f.c.draw(intersect(f.chest, circle(f.cx + u * f.s, f.cy + f.s * 0.8f, f.s * 0.07f)), paintOf(f.r.top2));
     },
     // The mane and the horns.
     [](const PortraitFigure& f) {
       const float cx = f.cx, cy = f.cy, s = f.s;
       f.c.draw(ellipse(cx, cy + s * 0.05f, s * 0.56f, s * 0.5f), paintOf(f.r.hair));
       for (float side : {-1.0f, 1.0f})
         f.c.draw(horn(f.at(side * 0.3f, -0.36f), s * 0.052f, side),
                  fill::vertical(cy - s * 0.92f, cy - s * 0.36f,
                                 {{0, paintOf(riderpaint::kHornTip)}, {1, paintOf(riderpaint::kHornRoot)}}));
     },
     // Glowing slit eyes, a grin, a pointed beard.
     [](const PortraitFigure& f) {
       const float cx = f.cx, cy = f.cy, s = f.s;
       for (float side : {-1.0f, 1.0f}) {
         const float ex = cx + side * s * 0.2f, ey = cy - s * 0.06f;
         f.c.draw(rotated(ellipse(ex, ey, s * 0.13f, s * 0.05f), ex, ey, side * 22.0f),
                  paintOf(riderpaint::kDevilEyes));
       }
       f.c.draw(intersect(ring(circle(cx, cy + s * 0.02f, s * 0.24f), s * 0.04f), f.box(-1, 0.16f, 1, 1)),
                paintOf(riderpaint::kDevilMouth));
       f.c.draw(polygon({f.at(-0.14f, 0.34f), f.at(0.14f, 0.34f), f.at(0, 0.6f)}), paintOf(f.r.hair));
     }},
    {HeadStyle::cool, false,
     // The T-shirt under the open jacket.
     [](const BikeFigure& f) { f.c.draw(capsule(f.P(44, -60), f.P(62, -88), 2.8f * f.k), f.own(f.r.top2)); },
     // A black quiff and sunglasses.
     [](const BikeFigure& f) {
       const float k = f.k;
       const Rgba skin = paintOf(f.r.skin);
       f.draw(f.skull(), skin);
       f.draw(circle(f.H(12.3f, 1.5f).x, f.H(12.3f, 1.5f).y, 2 * k), skin);
       f.draw(unite(intersect(f.shell(), unite(f.box(-20, -20, 20, -6), f.box(-20, -20, -5, 4))),
                    rotated(ellipse(f.H(6, -11).x, f.H(6, -11).y, 9 * k, 5 * k), f.H(6, -11).x, f.H(6, -11).y, -18)),
              paintOf(f.r.hair));
       if (!f.sil) {
         f.draw(roundRect(f.H(5, -4).x, f.H(5, -4).y, f.H(14, 0.5f).x, f.H(14, 0.5f).y, 1.5f * k),
                paintOf(riderpaint::kShades));
         f.draw(capsule(f.H(-3, -2.5f), f.H(6, -2.5f), 0.8f * k), paintOf(riderpaint::kShades));
       }
     },
     // A white T-shirt in the open jacket.
     [](const PortraitFigure& f) {
       const Shape opening = polygon({f.at(-0.26f, 0.4f), f.at(0.26f, 0.4f), f.at(0.1f, 1), f.at(-0.1f, 1)});
       f.c.draw(intersect(f.chest, opening), paintOf(f.r.top2));
       f.c.draw(intersect(f.chest, ring(opening, f.s * 0.04f)), lighter(paintOf(f.r.top), 0.25f));
     },
     nullptr,
     // A black quiff, sideburns and sunglasses.
     [](const PortraitFigure& f) {
       const float cx = f.cx, cy = f.cy, s = f.s;
       const Rgba hair = paintOf(f.r.hair);
       f.smile(darker(paintOf(f.r.skin), 0.5f));
       f.c.draw(
           intersect(circle(cx, cy - s * 0.05f, s * 0.52f),
                     unite(f.box(-1, -1, 1, -0.3f), unite(f.box(-1, -1, -0.4f, 0.05f), f.box(0.4f, -1, 1, 0.05f)))),
           hair);
       f.c.draw(
           rotated(ellipse(cx + s * 0.08f, cy - s * 0.52f, s * 0.46f, s * 0.2f), cx + s * 0.08f, cy - s * 0.52f, -8),
           hair);
       for (float side : {-1.0f, 1.0f})
         f.c.draw(f.plate(side * 0.03f, -0.15f, side * 0.36f, 0.04f, 0.06f), paintOf(riderpaint::kShades));
       f.c.draw(rect(cx - s * 0.05f, cy - s * 0.12f, cx + s * 0.05f, cy - s * 0.08f), paintOf(riderpaint::kShades));
     }},
};

const HeadLook& headLook(HeadStyle head) {
  for (const HeadLook& look : kHeadLooks)
    if (look.head == head) return look;
  throw std::logic_error("a rider's head has no look in the table");
}

}  // namespace

const Character& rider(int character) { return characters().at(static_cast<std::size_t>(character)); }

Rgba bikeColour(const Character& rider) { return paintOf(rider.paint); }

void drawBikeRider(Canvas& c, float x, float y, float k, float lean, const Character& r, bool sil, Rgba silCol) {
  const HeadLook& look = headLook(r.head);
  const float wr = 22 * k;
  BikeFigure f{c, r, k, lean, sil, silCol, x, y - wr};
  auto P = [&f](float u, float v) { return f.P(u, v); };
  auto col = [&f](Rgba cl) { return f.col(cl); };
  auto own = [&f](Rgb cl) { return f.own(cl); };
  const Rgba tyre = hex(0x1C1C20), metal = hex(0xB9C2CC), dark = hex(0x2B2F36);
  const Vec back = P(0, 0), front = P(100, 0);
  // Wheels with knobbly tyres and the bike's own rims.
  for (const Vec w : {back, front}) {
    c.draw(circle(w.x, w.y, wr), col(tyre));
    if (!sil) {
      c.draw(ring(circle(w.x, w.y, wr * 0.62f), wr * 0.1f), paintOf(r.rim));
      c.draw(circle(w.x, w.y, wr * 0.18f), metal);
      for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 3;
        c.draw(capsule(w, {w.x + std::cos(a) * wr * 0.6f, w.y + std::sin(a) * wr * 0.6f}, wr * 0.035f), metal);
      }
    }
  }
  // Swing arm, fork, frame, tank with the second colour's band, and seat.
  c.draw(capsule(back, P(38, -18), 4 * k), col(dark));
  c.draw(capsule(front, P(82, -48), 4.5f * k), col(metal));
  const Rgba paint = paintOf(r.paint);
  c.draw(polygon({P(30, -22), P(78, -44), P(84, -36), P(60, -14), P(38, -12)}), col(paint));
  c.draw(polygon({P(44, -34), P(80, -46), P(78, -30), P(50, -26)}), col(lighter(paint, 0.2f)));
  c.draw(polygon({P(47, -29), P(79, -39), P(78.5f, -34), P(49, -25.5f)}), own(r.paint2));
  c.draw(polygon({P(10, -30), P(48, -36), P(44, -28), P(14, -24)}), col(paint));
  c.draw(capsule(P(4, -28), P(-10, -30), 3 * k), col(paint));                       // rear fender
  c.draw(capsule(P(82, -48), P(72, -56), 2.5f * k), col(dark));                     // handlebar
  c.draw(polygon({P(92, -26), P(112, -22), P(108, -18), P(92, -22)}), col(paint));  // front fender
  c.draw(roundRect(P(30, -20).x - 9 * k, P(30, -20).y - 7 * k, P(30, -20).x + 9 * k, P(30, -20).y + 7 * k, 3 * k),
         col(dark));  // engine

  // Rider: standing on the pegs, arms to the bar.
  const Vec hip = P(36, -60), knee = P(52, -44), foot = P(40, -20), shoulder = P(56, -92), elbow = P(68, -74),
            hand = P(74, -56);
  c.draw(capsule(hip, knee, 7 * k), own(r.pants));
  c.draw(capsule(knee, foot, 6 * k), own(r.pants));
  c.draw(capsule(P(42, -27), foot, 5.5f * k), own(r.boots));
  c.draw(capsule(foot, P(48, -18), 4 * k), own(r.boots));
  if (look.furTrim) c.draw(capsule(P(41, -29), P(45, -31), 5.5f * k), own(riderpaint::kFur));
  c.draw(capsule(hip, shoulder, 10 * k), own(r.top));
  look.suitSide(f);
  const Rgba sleeve = lighter(paintOf(r.top), 0.12f);
  c.draw(capsule(shoulder, elbow, 5 * k), col(sleeve));
  c.draw(capsule(elbow, hand, 4.5f * k), col(sleeve));
  if (look.furTrim) c.draw(capsule(P(71.5f, -63), P(72.5f, -60), 5 * k), own(riderpaint::kFur));
  c.draw(circle(hand.x, hand.y, 4 * k), own(r.gloves));

  f.head = P(64, -108);
  look.bikeHead(f);
}

void drawPortrait(Canvas& c, float cx, float cy, float size, const Character& r) {
  const HeadLook& look = headLook(r.head);
  const float s = size / 2;
  // Shoulders and chest, with what the suit carries on its front.
  const Shape shoulders = ellipse(cx, cy + s * 1.05f, s * 0.9f, s * 0.62f);
  PortraitFigure f{c, r, cx, cy, s, {}};
  f.chest = intersect(shoulders, f.box(-1, -1, 1, 1));
  c.draw(f.chest, paintOf(r.top));
  // A darker edge keeps the shoulders apart from a badge of the same colour.
  c.draw(intersect(ring(shoulders, s * 0.06f), f.chest), darker(paintOf(r.top), 0.3f));
  look.chestFront(f);
  if (look.behindHead) look.behindHead(f);
  c.draw(circle(cx, cy - s * 0.05f, s * 0.48f), paintOf(r.skin));
  look.face(f);
}

}  // namespace assetgen
