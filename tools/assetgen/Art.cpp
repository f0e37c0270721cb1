/*
 * Paints the game's vector art (menu icons, button and panel bodies, and landscape backdrops) onto
 * a Canvas using shapes whose functions return a signed distance that is negative inside. Icons
 * are drawn in units of half their square around a centre, so one recipe serves every size.
 * tileButton, wideButton and roundButton each paint a body first and then call drawIcon on top of
 * it. drawScenery calls drawSky and then stacks noise ridges from back to front, so each later
 * layer covers the earlier ones. The caller's seed is passed into every hash01 and valueNoise
 * call.
 */
#include "tools/assetgen/Art.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace assetgen {

namespace {

// Float value of pi, used wherever degrees are turned into radians.
constexpr float kPi = 3.14159265358979f;
using namespace shape;

// Maps unit coordinates to canvas pixels as the centre plus the offset times the scale; with
// cx=100, s=20 and x=0.75 the result is x=115.
Vec at(float cx, float cy, float s, float x, float y) { return {cx + x * s, cy + y * s}; }

// A polygon given in unit coordinates around a centre.
Shape unitPolygon(float cx, float cy, float s, std::initializer_list<Vec> points) {
  // Each point goes through at(), so {0.65, 0} with s=24 lands 15.6 px right of the centre; the
  // points keep the order they were given in.
  std::vector<Vec> v;
  for (const Vec& p : points) v.push_back(at(cx, cy, s, p.x, p.y));
  return polygon(std::move(v));
}

// Builds a Shape from a distance lambda and a bounding box padded by the band's width on every
// side. Inside the angular span the distance is measured to the ring itself; outside the span it
// is measured to the nearer end of the ring's centre line, which gives round ends like those of a
// capsule.
Shape arc(float cx, float cy, float r, float width, float fromDeg, float toDeg) {
  // A band of a ring between two angles (degrees, clockwise on screen from +x).
  const float a0 = fromDeg * kPi / 180, a1 = toDeg * kPi / 180;
  // Angles are measured from the middle of the span, so one test |a| <= half tells whether a point
  // is inside it. For -60 to 235 degrees, mid is 87.5 and half is 147.5.
  const float mid = (a0 + a1) / 2, half = std::abs(a1 - a0) / 2;
  return {[=](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            // Wrapping into [-pi, pi] keeps points that lie across the atan2 seam at 180 degrees
            // comparable with half.
            float a = std::atan2(dy, dx) - mid;
            while (a > kPi) a -= 2 * kPi;
            while (a < -kPi) a += 2 * kPi;
            // Distance to the circle of radius r, less half the width, so the result is negative
            // within the band.
            if (std::abs(a) <= half) return std::abs(std::sqrt(dx * dx + dy * dy) - r) - width / 2;
            // Beyond the span the nearest point of the band is an end of its centre line, at angle
            // a0 or a1 on the circle.
            const float e0x = cx + r * std::cos(a0), e0y = cy + r * std::sin(a0);
            const float e1x = cx + r * std::cos(a1), e1y = cy + r * std::sin(a1);
            const float d0 = std::sqrt((x - e0x) * (x - e0x) + (y - e0y) * (y - e0y));
            const float d1 = std::sqrt((x - e1x) * (x - e1x) + (y - e1y) * (y - e1y));
            return std::min(d0, d1) - width / 2;
          },
          Box{cx - r - width, cy - r - width, cx + r + width, cy + r + width}};
}

// Triangle whose tip is at (tipX, tipY), pointing along dirDeg. The base centre sits `size` behind
// the tip and each base corner is 0.62*size to one side. With tip (0,10), dirDeg 90 and size 10,
// the base centre is (0,0) and the corners are (-6.2,0) and (6.2,0), so 90 points down on screen.
Shape arrowHead(float tipX, float tipY, float dirDeg, float size) {
  const float a = dirDeg * kPi / 180;
  const float bx = tipX - std::cos(a) * size, by = tipY - std::sin(a) * size;
  const float nx = -std::sin(a) * size * 0.62f, ny = std::cos(a) * size * 0.62f;
  return polygon({{tipX, tipY}, {bx + nx, by + ny}, {bx - nx, by - ny}});
}

}  // namespace

// Each case builds its shapes in units of s around (cx, cy) and paints them in col. The exceptions
// are the lock keyhole in palette::kInk, the GridOff slash in palette::kRed and Beam at 60% alpha.
// A value that no case lists draws nothing.
void drawIcon(Canvas& c, Icon icon, float cx, float cy, float size, Rgba col) {
  const float s = size / 2;  // unit = half the icon square
  // Stroke width is 12% of the icon, but never under 1.5 px so that tiny icons keep visible lines:
  // size 24 gives 2.88 and size 10 gives 1.5.
  const float w = std::max(1.5f, size * 0.12f);
  switch (icon) {
    case Icon::Back:
      // The shaft ends at -0.35 and the head's base stands at -0.1, so the two overlap and show no
      // seam.
      c.draw(capsule(at(cx, cy, s, 0.75f, 0), at(cx, cy, s, -0.35f, 0), w * 0.75f), col);
      c.draw(unitPolygon(cx, cy, s, {{-0.85f, 0}, {-0.1f, -0.62f}, {-0.1f, 0.62f}}), col);
      break;
    case Icon::Play:
      c.draw(grow(unitPolygon(cx, cy, s, {{-0.45f, -0.62f}, {0.65f, 0}, {-0.45f, 0.62f}}), -s * 0.04f), col);
      c.draw(grow(unitPolygon(cx, cy, s, {{-0.45f, -0.62f}, {0.65f, 0}, {-0.45f, 0.62f}}), 0), col);
      break;
    case Icon::Restart:
      // Clockwise on screen from -60 to 235 degrees, leaving a 65 degree gap across the top. The
      // arrow head sits near the -60 degree end, pushed out by (0.2s, 0.12s) and pointing at 40
      // degrees.
      c.draw(arc(cx, cy, s * 0.62f, w, -60, 235), col);
      c.draw(arrowHead(cx + s * 0.62f * std::cos(-60 * kPi / 180) + s * 0.2f,
                       cy + s * 0.62f * std::sin(-60 * kPi / 180) + s * 0.12f, 40, s * 0.5f),
             col);
      break;
    case Icon::Pause:
      // Two bars 0.4s wide with a 0.3s gap between them, centred on cx.
      c.draw(roundRect(cx - s * 0.55f, cy - s * 0.65f, cx - s * 0.15f, cy + s * 0.65f, s * 0.08f), col);
      c.draw(roundRect(cx + s * 0.15f, cy - s * 0.65f, cx + s * 0.55f, cy + s * 0.65f, s * 0.08f), col);
      break;
    case Icon::Camera: {
      // A body with a bump on top. Cutting a 0.36s hole and then drawing a 0.22s disc inside it
      // leaves a 0.14s gap ring around the lens.
      Shape body = roundRect(cx - s * 0.8f, cy - s * 0.4f, cx + s * 0.8f, cy + s * 0.6f, s * 0.15f);
      body = unite(body, roundRect(cx - s * 0.35f, cy - s * 0.62f, cx + s * 0.3f, cy - s * 0.3f, s * 0.08f));
      c.draw(subtract(body, circle(cx, cy + s * 0.1f, s * 0.36f)), col);
      c.draw(circle(cx, cy + s * 0.1f, s * 0.22f), col);
      break;
    }
    case Icon::List:
      // Three rows at -0.5s, 0 and +0.5s, each made of a dot and a line.
      for (int i = -1; i <= 1; ++i) {
        c.draw(circle(cx - s * 0.62f, cy + i * s * 0.5f, s * 0.13f), col);
        c.draw(capsule(at(cx, cy, s, -0.3f, i * 0.5f), at(cx, cy, s, 0.72f, i * 0.5f), w * 0.55f), col);
      }
      break;
    case Icon::Next:
      // Two triangles that meet at x=0.
      c.draw(unitPolygon(cx, cy, s, {{-0.75f, -0.6f}, {0.0f, 0}, {-0.75f, 0.6f}}), col);
      c.draw(unitPolygon(cx, cy, s, {{0.0f, -0.6f}, {0.75f, 0}, {0.0f, 0.6f}}), col);
      break;
    case Icon::Lock:
    // Both states share the body. Unlock moves the shackle 0.5s to the right and leaves out its
    // right leg, so the shackle looks open.
    case Icon::Unlock: {
      c.draw(roundRect(cx - s * 0.6f, cy - s * 0.1f, cx + s * 0.6f, cy + s * 0.75f, s * 0.14f), col);
      const float shift = icon == Icon::Unlock ? s * 0.5f : 0;
      // A ring around a circle of radius 0.38s, clipped to a rectangle that ends at the body's top
      // edge (cy - 0.1s), so only the arch above the body is painted.
      c.draw(intersect(ring(circle(cx + shift, cy - s * 0.25f, s * 0.38f), w * 0.9f),
                       rect(cx - s + shift, cy - s * 1.2f, cx + s + shift, cy - s * 0.1f)),
             col);
      // The legs run from the circle's centre height down to -0.05s, which lies inside the body so
      // that they join it.
      c.draw(capsule({cx + shift - s * 0.38f, cy - s * 0.25f}, {cx + shift - s * 0.38f, cy - s * 0.05f}, w * 0.45f),
             col);
      if (shift == 0)
        c.draw(capsule({cx + s * 0.38f, cy - s * 0.25f}, {cx + s * 0.38f, cy - s * 0.05f}, w * 0.45f), col);
      // The keyhole is always painted in palette::kInk, so it shows against any col.
      c.draw(circle(cx, cy + s * 0.3f, s * 0.12f), palette::kInk);
      break;
    }
    case Icon::Pencil:
    case Icon::Pen: {
      // A thick diagonal running from the lower left to the upper right, with a triangular tip at
      // the lower-left end.
      Shape body = capsule(at(cx, cy, s, -0.45f, 0.45f), at(cx, cy, s, 0.55f, -0.55f), s * 0.2f);
      c.draw(body, col);
      c.draw(unitPolygon(cx, cy, s, {{-0.72f, 0.72f}, {-0.62f, 0.3f}, {-0.3f, 0.62f}}), col);
      break;
    }
    case Icon::Trash:
      // A tapered can with a lid bar and a handle above it.
      c.draw(unitPolygon(cx, cy, s, {{-0.55f, -0.35f}, {0.55f, -0.35f}, {0.45f, 0.8f}, {-0.45f, 0.8f}}), col);
      c.draw(roundRect(cx - s * 0.72f, cy - s * 0.58f, cx + s * 0.72f, cy - s * 0.44f, s * 0.05f), col);
      c.draw(roundRect(cx - s * 0.2f, cy - s * 0.75f, cx + s * 0.2f, cy - s * 0.5f, s * 0.06f), col);
      break;
    case Icon::Flag:
      c.draw(capsule(at(cx, cy, s, -0.55f, -0.8f), at(cx, cy, s, -0.55f, 0.85f), w * 0.5f), col);
      // A pole with a triangular pennant whose left edge lies just right of the pole.
      c.draw(unitPolygon(cx, cy, s, {{-0.5f, -0.8f}, {0.75f, -0.45f}, {-0.5f, -0.05f}}), col);
      break;
    case Icon::Star:
      // A five-pointed star with radii 0.9s and 0.42s, grown by -0.04s.
      c.draw(grow(star(cx, cy, s * 0.9f, s * 0.42f, 5), -s * 0.04f), col);
      break;
    case Icon::Check:
      // The two strokes share the point (-0.15, 0.5), so their round ends overlap into a smooth
      // joint.
      c.draw(unite(capsule(at(cx, cy, s, -0.6f, 0.05f), at(cx, cy, s, -0.15f, 0.5f), w),
                   capsule(at(cx, cy, s, -0.15f, 0.5f), at(cx, cy, s, 0.65f, -0.45f), w)),
             col);
      break;
    case Icon::Cross:
      c.draw(unite(capsule(at(cx, cy, s, -0.55f, -0.55f), at(cx, cy, s, 0.55f, 0.55f), w),
                   capsule(at(cx, cy, s, 0.55f, -0.55f), at(cx, cy, s, -0.55f, 0.55f), w)),
             col);
      break;
    case Icon::Grid:
    case Icon::GridOff:
      // A 3x3 grid of dots spaced 0.55s apart inside a rounded frame. GridOff adds a red diagonal
      // slash on top.
      for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) c.draw(circle(cx + i * s * 0.55f, cy + j * s * 0.55f, s * 0.14f), col);
      c.draw(ring(roundRect(cx - s * 0.85f, cy - s * 0.85f, cx + s * 0.85f, cy + s * 0.85f, s * 0.2f), w * 0.5f), col);
      if (icon == Icon::GridOff)
        c.draw(capsule(at(cx, cy, s, -0.85f, 0.85f), at(cx, cy, s, 0.85f, -0.85f), w * 0.6f), palette::kRed);
      break;
    case Icon::Bulb:
      c.draw(circle(cx, cy - s * 0.2f, s * 0.55f), col);
      c.draw(unitPolygon(cx, cy, s, {{-0.3f, 0.1f}, {0.3f, 0.1f}, {0.22f, 0.55f}, {-0.22f, 0.55f}}), col);
      c.draw(roundRect(cx - s * 0.25f, cy + s * 0.6f, cx + s * 0.25f, cy + s * 0.85f, s * 0.08f), col);
      break;
    case Icon::Pin:
      c.draw(subtract(unite(circle(cx, cy - s * 0.25f, s * 0.55f),
                            unitPolygon(cx, cy, s, {{-0.48f, -0.05f}, {0.48f, -0.05f}, {0, 0.9f}})),
                      circle(cx, cy - s * 0.25f, s * 0.22f)),
             col);
      break;
    case Icon::Texture:
      // Cells are 0.533s wide, about 1.6s/3, so together they span -0.8s to 0.8s. Only cells where
      // i+j is even are filled, which gives five of the nine: the corners and the centre.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          if ((i + j) % 2 == 0)
            c.draw(rect(cx - s * 0.8f + i * s * 0.533f, cy - s * 0.8f + j * s * 0.533f,
                        cx - s * 0.8f + (i + 1) * s * 0.533f, cy - s * 0.8f + (j + 1) * s * 0.533f),
                   col);
      c.draw(ring(rect(cx - s * 0.8f, cy - s * 0.8f, cx + s * 0.8f, cy + s * 0.8f), w * 0.4f), col);
      break;
    case Icon::Gear: {
      // A disc of radius 0.58s, united with eight bars that each run from the centre up to -0.85s
      // and are rotated in 45 degree steps. A 0.25s hub hole is then cut out.
      Shape g = circle(cx, cy, s * 0.58f);
      for (int i = 0; i < 8; ++i)
        g = unite(g,
                  rotated(roundRect(cx - s * 0.15f, cy - s * 0.85f, cx + s * 0.15f, cy, s * 0.05f), cx, cy, i * 45.f));
      c.draw(subtract(g, circle(cx, cy, s * 0.25f)), col);
      break;
    }
    case Icon::Trophy:
      // A cup with a pointed base, two ring handles, a stem and a foot.
      c.draw(unitPolygon(cx, cy, s, {{-0.55f, -0.75f}, {0.55f, -0.75f}, {0.42f, -0.05f}, {0, 0.2f}, {-0.42f, -0.05f}}),
             col);
      c.draw(ring(circle(cx - s * 0.55f, cy - s * 0.45f, s * 0.25f), w * 0.45f), col);
      c.draw(ring(circle(cx + s * 0.55f, cy - s * 0.45f, s * 0.25f), w * 0.45f), col);
      c.draw(rect(cx - s * 0.1f, cy + s * 0.1f, cx + s * 0.1f, cy + s * 0.55f), col);
      c.draw(roundRect(cx - s * 0.45f, cy + s * 0.55f, cx + s * 0.45f, cy + s * 0.8f, s * 0.06f), col);
      break;
    case Icon::Podium:
      // The centre block is tallest (top at -0.5s), the left block is next (-0.05s) and the right
      // block is lowest (0.2s). A small star sits above the centre block.
      c.draw(rect(cx - s * 0.3f, cy - s * 0.5f, cx + s * 0.3f, cy + s * 0.8f), col);
      c.draw(rect(cx - s * 0.9f, cy - s * 0.05f, cx - s * 0.36f, cy + s * 0.8f), col);
      c.draw(rect(cx + s * 0.36f, cy + s * 0.2f, cx + s * 0.9f, cy + s * 0.8f), col);
      c.draw(star(cx, cy - s * 0.82f, s * 0.22f, s * 0.1f, 5), col);
      break;
    case Icon::Download:
    case Icon::Upload: {
      // Both share a tray of three capsules along the bottom. Download runs its shaft from -0.8s
      // to 0.05s and puts the head's tip at +0.4s pointing at 90 degrees. Upload runs its shaft
      // from 0.35s to -0.4s and puts the tip at -0.85s pointing at -90 degrees.
      const bool down = icon == Icon::Download;
      c.draw(capsule(at(cx, cy, s, 0, down ? -0.8f : 0.35f), at(cx, cy, s, 0, down ? 0.05f : -0.4f), w * 0.6f), col);
      c.draw(arrowHead(cx, cy + (down ? s * 0.4f : -s * 0.85f), down ? 90.f : -90.f, s * 0.5f), col);
      c.draw(unite(capsule(at(cx, cy, s, -0.8f, 0.45f), at(cx, cy, s, -0.8f, 0.8f), w * 0.45f),
                   unite(capsule(at(cx, cy, s, -0.8f, 0.8f), at(cx, cy, s, 0.8f, 0.8f), w * 0.45f),
                         capsule(at(cx, cy, s, 0.8f, 0.8f), at(cx, cy, s, 0.8f, 0.45f), w * 0.45f))),
             col);
      break;
    }
    case Icon::Plus:
      c.draw(unite(capsule(at(cx, cy, s, -0.65f, 0), at(cx, cy, s, 0.65f, 0), w),
                   capsule(at(cx, cy, s, 0, -0.65f), at(cx, cy, s, 0, 0.65f), w)),
             col);
      break;
    case Icon::Exit:
      // An arc from -50 to 230 degrees leaves an 80 degree gap at the top, and a vertical bar runs
      // through that gap.
      c.draw(arc(cx, cy + s * 0.05f, s * 0.62f, w * 0.9f, -50, 230), col);
      c.draw(capsule(at(cx, cy, s, 0, -0.85f), at(cx, cy, s, 0, -0.05f), w * 0.5f), col);
      break;
    case Icon::Question: {
      // The hook runs clockwise from -180 degrees: from the left over the top and round the right
      // side to the bottom. Below it come a short stem and a dot.
      c.draw(arc(cx, cy - s * 0.3f, s * 0.38f, w, -180, 90), col);
      c.draw(capsule(at(cx, cy, s, 0, 0.08f), at(cx, cy, s, 0, 0.3f), w * 0.5f), col);
      c.draw(circle(cx, cy + s * 0.68f, w * 0.62f), col);
      break;
    }
    case Icon::ArrowUp:
      c.draw(capsule(at(cx, cy, s, 0, 0.8f), at(cx, cy, s, 0, -0.2f), w * 0.7f), col);
      // The head's base lies 0.75s below its tip, at -0.1s, which overlaps the shaft's top at
      // -0.2s.
      c.draw(arrowHead(cx, cy - s * 0.85f, -90, s * 0.75f), col);
      break;
    case Icon::Sun:
      c.draw(circle(cx, cy, s * 0.42f), col);
      // Eight rays spaced 45 degrees apart run from 0.6s to 0.85s. The disc's radius is 0.42s, so
      // a gap is left between the disc and the rays.
      for (int i = 0; i < 8; ++i) {
        const float a = i * kPi / 4;
        c.draw(capsule({cx + std::cos(a) * s * 0.6f, cy + std::sin(a) * s * 0.6f},
                       {cx + std::cos(a) * s * 0.85f, cy + std::sin(a) * s * 0.85f}, w * 0.35f),
               col);
      }
      break;
    case Icon::Wrench: {
      // The head is a disc with a rectangular slot cut into it, turned -45 degrees about the
      // disc's centre. The handle runs from it to the lower right.
      Shape head = subtract(circle(cx - s * 0.4f, cy - s * 0.4f, s * 0.42f),
                            rotated(rect(cx - s * 0.55f, cy - s * 1.0f, cx - s * 0.25f, cy - s * 0.4f), cx - s * 0.4f,
                                    cy - s * 0.4f, -45));
      c.draw(unite(head, capsule(at(cx, cy, s, -0.3f, -0.3f), at(cx, cy, s, 0.65f, 0.65f), s * 0.16f)), col);
      break;
    }
    case Icon::Share:
      // Three nodes joined by two links that start from the left node.
      c.draw(circle(cx - s * 0.55f, cy, s * 0.22f), col);
      c.draw(circle(cx + s * 0.5f, cy - s * 0.55f, s * 0.22f), col);
      c.draw(circle(cx + s * 0.5f, cy + s * 0.55f, s * 0.22f), col);
      c.draw(capsule(at(cx, cy, s, -0.55f, 0), at(cx, cy, s, 0.5f, -0.55f), w * 0.35f), col);
      c.draw(capsule(at(cx, cy, s, -0.55f, 0), at(cx, cy, s, 0.5f, 0.55f), w * 0.35f), col);
      break;
    case Icon::Bird:
      // An ellipse for the body with a circle for the head, a beak triangle at the right and a
      // wing triangle at the left.
      c.draw(unite(ellipse(cx, cy + s * 0.05f, s * 0.55f, s * 0.4f), circle(cx + s * 0.42f, cy - s * 0.3f, s * 0.25f)),
             col);
      c.draw(unitPolygon(cx, cy, s, {{0.6f, -0.38f}, {0.9f, -0.3f}, {0.62f, -0.2f}}), col);
      c.draw(unitPolygon(cx, cy, s, {{-0.5f, 0.0f}, {-0.95f, -0.45f}, {-0.75f, 0.25f}}), col);
      break;
    case Icon::Friends:
      // For each person the shoulders are a circle clipped by a rectangle that ends at cy + 0.6s,
      // which gives them a flat bottom edge.
      c.draw(circle(cx - s * 0.32f, cy - s * 0.35f, s * 0.25f), col);
      c.draw(intersect(circle(cx - s * 0.32f, cy + s * 0.55f, s * 0.5f), rect(cx - s, cy - s, cx + s, cy + s * 0.6f)),
             col);
      c.draw(circle(cx + s * 0.38f, cy - s * 0.3f, s * 0.22f), col);
      c.draw(intersect(circle(cx + s * 0.38f, cy + s * 0.55f, s * 0.44f), rect(cx - s, cy - s, cx + s, cy + s * 0.6f)),
             col);
      break;
    case Icon::Beam:
      // A trapezoid that widens downward, painted at 60% alpha.
      c.draw(unitPolygon(cx, cy, s, {{-0.2f, -0.9f}, {0.2f, -0.9f}, {0.8f, 0.9f}, {-0.8f, 0.9f}}),
             withAlpha(col, 0.6f));
      break;
  }
}

// Works on a copy and returns it. Both gradient stops are darkened by 0.38, the ink is mixed with
// palette::kPressedLabel at 0.85 and the border at 0.5. The pressed flag it sets makes buttonBody
// leave out the shadow and dim the gloss.
TileStyle pressedStyle(TileStyle s) {
  s.top = darker(s.top, 0.38f);
  s.bottom = darker(s.bottom, 0.38f);
  s.ink = mix(s.ink, palette::kPressedLabel, 0.85f);
  s.border = mix(s.border, palette::kPressedLabel, 0.5f);
  s.pressed = true;
  return s;
}

namespace {

// The body of every tile-like button: a shadow, a gradient face with a bright rim and a
// soft gloss on the upper half.
void buttonBody(Canvas& c, float x0, float y0, float x1, float y1, const TileStyle& st) {
  // The radius is capped at half the height, so short buttons turn into pills: a radius of 30 on a
  // 40 px body becomes 20.
  const float r = std::min(st.radius, (y1 - y0) / 2);
  const Shape outer = roundRect(x0, y0, x1, y1, r);
  // Pressed buttons get no shadow, so they look pushed in.
  if (!st.pressed) c.shadow(outer, rgb(0, 0, 0, 0.45f), 6, 0, 3);
  c.draw(outer, st.border);
  // The rim is 4.5% of the height and at least 2 px: an 80 px body gets a 3.6 px rim.
  const float b = std::max(2.0f, (y1 - y0) * 0.045f);
  const Shape inner = roundRect(x0 + b, y0 + b, x1 - b, y1 - b, std::max(1.0f, r - b));
  // Records on the canvas the inner face's rectangle and corner radius, the same values used for
  // inner.
  c.addFace({x0 + b, y0 + b, x1 - b, y1 - b, std::max(1.0f, r - b)});
  c.draw(inner, fill::vertical(y0, y1, {{0, st.top}, {1, st.bottom}}));
  // The gloss is the face clipped to a rounded box that runs from just below the rim down to the
  // vertical middle, inset 2b at the sides. It fades from white at 0.28 alpha (0.08 when pressed)
  // to nothing at the middle.
  const Shape gloss = intersect(inner, roundRect(x0 + b * 2, y0 + b * 1.5f, x1 - b * 2, (y0 + y1) / 2, r));
  c.draw(gloss, fill::vertical(y0, (y0 + y1) / 2,
                               {{0, rgb(255, 255, 255, st.pressed ? 0.08f : 0.28f)}, {1, rgb(255, 255, 255, 0.0f)}}));
}

}  // namespace

// The body is inset 5 px, sits 1 px higher and stops 2 px further from the bottom edge, which
// leaves space below it.
Canvas tileButton(int w, int h, Icon icon, const std::string& label, TileStyle st) {
  Canvas c(w, h);
  const float m = 5;
  buttonBody(c, m, m - 1, w - m, h - m - 2, st);
  const bool withLabel = !label.empty();
  // With a label on a 120 px square, the icon size is min(60, 55.2) = 55.2 and it is centred at
  // y=48. Without a label it grows to 0.52 of the shorter side and sits at 0.47h.
  const float iconSize = withLabel ? std::min(w * 0.5f, h * 0.46f) : std::min(w, h) * 0.52f;
  const float iy = withLabel ? h * 0.4f : h * 0.47f;
  drawIcon(c, icon, w / 2.0f, iy, iconSize, st.ink);
  if (withLabel) {
    Canvas::TextStyle ts;
    // Text size is 11.5% of the height, capped at 20 px. For h=120 that gives 13.8 px, drawn at y
    // = 120 - 7 - 14.4 = 98.6.
    ts.size = std::min(h * 0.115f, 20.0f);
    ts.fill = fill::solid(st.ink);
    ts.maxWidth = w - 2 * m - 12;
    ts.shadowBlur = 2;
    c.text(label, w / 2.0f, h - m - 2 - h * 0.12f, ts);
  }
  return c;
}

// The icon is centred at x = 5 + 0.45h with size 0.5h. The label is centred in the space between
// the icon and the right margin. For h=60 the icon sits at x=32 with size 30, and the text starts
// at 51.5 with size 15.6.
Canvas wideButton(int w, int h, Icon icon, const std::string& label, TileStyle st) {
  Canvas c(w, h);
  const float m = 5;
  buttonBody(c, m, m - 1, w - m, h - m - 2, st);
  const float iconSize = h * 0.5f;
  const float ix = m + h * 0.45f;
  drawIcon(c, icon, ix, h * 0.47f, iconSize, st.ink);
  Canvas::TextStyle ts;
  ts.size = h * 0.26f;
  ts.fill = fill::solid(st.ink);
  ts.align = 1;
  ts.shadowBlur = 2;
  const float textLeft = ix + iconSize * 0.65f, textRight = w - m - 10;
  ts.maxWidth = textRight - textLeft;
  // The text's y is half a text size below the icon's centre line at 0.47h.
  c.text(label, (textLeft + textRight) / 2, h * 0.47f + ts.size / 2, ts);
  return c;
}

// The disc has radius size/2 - 5 and sits 1 px above the middle. It gets a near-white rim, an
// inner face inset by max(2.5, 5%) with a lighter-to-darker gradient, and a gloss: the disc inset
// by 8% and clipped to the top 48%. When pressed, the shadow is dropped, the face is darkened by
// 0.35 and the icon switches to palette::kPressedLabel.
Canvas roundButton(int size, Icon icon, Rgba body, bool pressed) {
  Canvas c(size, size);
  const float r = size / 2.0f - 5;
  const Shape disc = circle(size / 2.0f, size / 2.0f - 1, r);
  if (!pressed) c.shadow(disc, rgb(0, 0, 0, 0.5f), 6, 0, 3);
  const Rgba face = pressed ? darker(body, 0.35f) : body;
  c.draw(disc, withAlpha(palette::kWhite, 0.95f));
  c.draw(grow(disc, -std::max(2.5f, size * 0.05f)),
         fill::vertical(5, static_cast<float>(size), {{0, lighter(face, 0.25f)}, {1, darker(face, 0.15f)}}));
  c.draw(intersect(grow(disc, -size * 0.08f), rect(0, 0, static_cast<float>(size), size * 0.48f)),
         fill::vertical(0, size * 0.5f, {{0, rgb(255, 255, 255, 0.3f)}, {1, rgb(255, 255, 255, 0.02f)}}));
  drawIcon(c, icon, size / 2.0f, size / 2.0f - 1, size * 0.46f, pressed ? palette::kPressedLabel : palette::kWhite);
  return c;
}

// The rounded box is inset 2 px with its corner reduced by the same amount. The border colour
// shows as a band of width bw around a face shrunk by bw, and the face's gradient spans the full
// canvas height.
Canvas panel(int w, int h, float corner, Rgba top, Rgba bottom, Rgba border, float bw) {
  Canvas c(w, h);
  const float m = 2;
  const Shape outer = roundRect(m, m, w - m, h - m, corner - m);
  c.draw(outer, border);
  c.draw(grow(outer, -bw), fill::vertical(0, static_cast<float>(h), {{0, top}, {1, bottom}}));
  return c;
}

// ---- scenery ----

namespace {

// The two end colours of the sky gradient, plus the features drawSky adds: stars, a night body, or
// a sun.
struct SkyColours {
  Rgba top, horizon;
  bool night, stars, sun;
};

// Moon and BlueNight are the two night skies, with stars and no sun. A value the switch does not
// list gets a value-initialised result with every flag false, so only the gradient is painted.
SkyColours skyOf(Scenery s) {
  switch (s) {
    case Scenery::GreenHills:
      return {hex(0x4AA8E8), hex(0xC9ECFA), false, false, true};
    case Scenery::ColdMountains:
      return {hex(0x7FA9D6), hex(0xE6F1F8), false, false, true};
    case Scenery::Desert:
      return {hex(0xF08A3C), hex(0xFFE2A6), false, false, true};
    case Scenery::BlueNight:
      return {hex(0x0B1640), hex(0x3B4F8F), true, true, false};
    case Scenery::HardRocks:
      return {hex(0x6A4A7A), hex(0xE7A77A), false, false, true};
    case Scenery::Moon:
      return {hex(0x02030A), hex(0x1A1F33), true, true, false};
  }
  return {};
}

// A ridge line: smooth noise hills across the rectangle.
Shape ridge(float x0, float x1, float base, float amplitude, float wavelength, int seed, float bottom, bool sharp) {
  // 96 segments give 97 sampled points across x0..x1. Each point sits at base - amplitude*t, so a
  // larger t gives a higher point on screen, where y grows downward.
  std::vector<Vec> v;
  const int n = 96;
  for (int i = 0; i <= n; ++i) {
    const float x = x0 + (x1 - x0) * i / n;
    // Smooth hills: 70% of noise at the full wavelength plus 30% at wavelength/2.7 for smaller
    // bumps.
    float t = valueNoise(x, 0, wavelength, seed) * 0.7f + valueNoise(x, 0, wavelength / 2.7f, seed + 7) * 0.3f;
    if (sharp)
      t = 1 - std::abs(2 * valueNoise(x, 0, wavelength, seed) - 1) * 0.8f -
          0.2f * valueNoise(x, 0, wavelength / 3, seed + 3);
    v.push_back({x, base - amplitude * t});
  }
  // Two points at `bottom` close the polygon under the ridge line, so the shape is filled down to
  // that height.
  v.push_back({x1, bottom});
  v.push_back({x0, bottom});
  return polygon(std::move(v));
}

}  // namespace

// The star count grows with area: 256x256 gives 72 stars. Stars stay in the top 85% of the height,
// and their radii grow by max(1, h/300) on tall skies.
void drawSky(Canvas& c, Scenery s, float x0, float y0, float x1, float y1, int seed) {
  const SkyColours k = skyOf(s);
  const Shape area = rect(x0, y0, x1, y1);
  c.draw(area, fill::vertical(y0, y1, {{0, k.top}, {1, k.horizon}}));
  const float w = x1 - x0, h = y1 - y0;
  if (k.stars) {
    for (int i = 0; i < static_cast<int>(w * h / 900); ++i) {
      const float sx = x0 + hash01(i, 1, seed) * w, sy = y0 + hash01(i, 2, seed) * h * 0.85f;
      const float r = 0.5f + hash01(i, 3, seed) * 1.1f * std::max(1.0f, h / 300);
      c.draw(circle(sx, sy, r), rgb(255, 255, 240, 0.5f + 0.5f * hash01(i, 4, seed)));
    }
  }
  // This test must come before the k.night test because Moon also has night set. In the other
  // order, the moon scene would get a crescent in place of the earth.
  if (s == Scenery::Moon) {
    // The earth hangs in the black sky. The sun, moon and earth stand within the middle two
    // thirds of the picture's width: a sky picture fills a 4:3 screen with that much of it.
    const float ex = x0 + w * 0.68f, ey = y0 + h * 0.28f, er = h * 0.11f;
    // A glow, then a radial gradient whose bright centre is moved to the upper left, then two
    // green ellipses clipped to the disc.
    c.glow(circle(ex, ey, er), rgb(120, 170, 255, 0.6f), er * 0.6f);
    c.draw(circle(ex, ey, er), fill::radial({ex - er * 0.3f, ey - er * 0.3f}, er * 1.4f, hex(0x5EA8F0), hex(0x1B3D8C)));
    c.draw(intersect(circle(ex, ey, er), ellipse(ex - er * 0.2f, ey + er * 0.1f, er * 0.45f, er * 0.3f)),
           hex(0x5DAE5A));
    c.draw(intersect(circle(ex, ey, er), ellipse(ex + er * 0.45f, ey - er * 0.35f, er * 0.3f, er * 0.2f)),
           hex(0x6DBA63));
  } else if (k.night) {
    // The crescent is the moon disc minus a 0.85-radius disc moved up and to the right.
    const float mx = x0 + w * 0.7f, my = y0 + h * 0.25f, mr = h * 0.08f;
    c.glow(circle(mx, my, mr), rgb(255, 250, 220, 0.5f), mr);
    c.draw(subtract(circle(mx, my, mr), circle(mx + mr * 0.45f, my - mr * 0.25f, mr * 0.85f)), hex(0xFFF6D8));
  } else if (k.sun) {
    // The desert sun is large and low (0.35w, 0.55h, radius 0.12h). The other suns are small and
    // high (0.7w, 0.22h, radius 0.06h).
    const float sx = x0 + w * (s == Scenery::Desert ? 0.35f : 0.7f),
                sy = y0 + h * (s == Scenery::Desert ? 0.55f : 0.22f);
    const float sr = h * (s == Scenery::Desert ? 0.12f : 0.06f);
    c.glow(circle(sx, sy, sr), rgb(255, 250, 200, 0.8f), sr * 1.2f);
    c.draw(circle(sx, sy, sr), s == Scenery::Desert ? hex(0xFFF1C2) : hex(0xFFFBE8));
    // A few soft clouds, clear of the sun.
    if (s != Scenery::Desert)
      for (int i = 0; i < 4; ++i) {
        // Four cloud slots 0.25w apart, each moved by hash01. For w=400 and h=300 with every hash
        // at 0.5, the third cloud lands at x=260, has cw=43.2 and a limit of 43.2 + 27; it is 20
        // px from the sun at 280, so it is dropped.
        const float cx = x0 + w * (0.1f + 0.25f * i + 0.1f * hash01(i, 5, seed));
        const float cy = y0 + h * (0.15f + 0.25f * hash01(i, 6, seed));
        const float cw = w * 0.09f * (0.7f + hash01(i, 7, seed));
        if (std::abs(cx - sx) < cw + sr * 1.5f) continue;  // none hides the sun
        Shape cloud = unite(ellipse(cx, cy, cw, cw * 0.3f), circle(cx - cw * 0.3f, cy - cw * 0.15f, cw * 0.32f));
        cloud = unite(cloud, circle(cx + cw * 0.25f, cy - cw * 0.22f, cw * 0.4f));
        // Clipping to the area keeps clouds near the edges inside the rectangle.
        c.draw(intersect(cloud, area), rgb(255, 255, 255, 0.85f));
      }
  }
}

// Each layer call takes a baseline and an amplitude as fractions of the height and a wavelength as
// a fraction of the width. Its gradient starts at the highest peak the ridge can reach. For
// GreenHills' first layer with h=200, the baseline is y0+124, the amplitude 44, and the gradient
// starts at y0+80.
void drawScenery(Canvas& c, Scenery s, float x0, float y0, float x1, float y1, int seed) {
  drawSky(c, s, x0, y0, x1, y1, seed);
  const float h = y1 - y0, w = x1 - x0;
  const Shape area = rect(x0, y0, x1, y1);
  auto layer = [&](float base, float amp, float wave, int sd, Rgba top, Rgba bottom, bool sharp) {
    // The ridge reaches 2 px below y1 before it is clipped, so its own lower edge lies outside the
    // area and only the clip edge shows.
    c.draw(intersect(ridge(x0, x1, y0 + h * base, h * amp, w * wave, seed + sd, y1 + 2, sharp), area),
           fill::vertical(y0 + h * (base - amp), y1, {{0, top}, {1, bottom}}));
  };
  switch (s) {
    case Scenery::GreenHills:
      layer(0.62f, 0.22f, 0.45f, 1, hex(0x8CCF7E), hex(0x6DB562), false);
      layer(0.78f, 0.18f, 0.35f, 2, hex(0x5DB84B), hex(0x3E9A3A), false);
      layer(0.92f, 0.1f, 0.3f, 3, hex(0x3F9E35), hex(0x2D7D2A), false);
      break;
    case Scenery::ColdMountains:
      layer(0.62f, 0.4f, 0.3f, 1, hex(0xB9CFE6), hex(0x8FA9C9), true);
      layer(0.78f, 0.3f, 0.25f, 2, hex(0xF4F8FC), hex(0xC5D6E8), true);
      layer(0.93f, 0.08f, 0.4f, 3, hex(0xFFFFFF), hex(0xDCE8F3), false);
      break;
    case Scenery::Desert:
      layer(0.7f, 0.18f, 0.5f, 1, hex(0xE8B46A), hex(0xD6964D), false);
      layer(0.86f, 0.12f, 0.45f, 2, hex(0xF2C983), hex(0xE0A95E), false);
      // Drawn after the two back dunes and before the front one, so the front dune paints over
      // them wherever it rises. Each trunk is 0.14h to 0.2h tall, with a left arm at 0.4 of that
      // height and a right arm at 0.55.
      for (int i = 0; i < 3; ++i) {  // cacti
        const float cx = x0 + w * (0.2f + 0.3f * i + 0.08f * hash01(i, 9, seed)), cy = y0 + h * 0.9f;
        const float ch = h * (0.14f + 0.06f * hash01(i, 10, seed));
        Shape cactus = capsule({cx, cy}, {cx, cy - ch}, ch * 0.1f);
        cactus =
            unite(cactus, capsule({cx - ch * 0.25f, cy - ch * 0.4f}, {cx - ch * 0.25f, cy - ch * 0.7f}, ch * 0.07f));
        cactus = unite(cactus, capsule({cx - ch * 0.25f, cy - ch * 0.4f}, {cx, cy - ch * 0.4f}, ch * 0.07f));
        cactus =
            unite(cactus, capsule({cx + ch * 0.22f, cy - ch * 0.55f}, {cx + ch * 0.22f, cy - ch * 0.8f}, ch * 0.06f));
        cactus = unite(cactus, capsule({cx + ch * 0.22f, cy - ch * 0.55f}, {cx, cy - ch * 0.55f}, ch * 0.06f));
        c.draw(intersect(cactus, area), hex(0x4E8F3A));
      }
      layer(0.97f, 0.06f, 0.3f, 3, hex(0xF7D9A0), hex(0xEBC07D), false);
      break;
    case Scenery::BlueNight:
      layer(0.7f, 0.3f, 0.35f, 1, hex(0x24356E), hex(0x1A2752), true);
      layer(0.85f, 0.16f, 0.3f, 2, hex(0x17224A), hex(0x101935), false);
      // Five buildings 0.07w wide, starting at 0.1w and spaced 0.17w apart. Each extends down to
      // by + h, well past the bottom, and is then clipped. A window is painted with 0.9 alpha when
      // its hash is above 0.4, and with zero alpha otherwise.
      for (int i = 0; i < 5; ++i) {  // lit windows of a far town
        const float bx = x0 + w * (0.1f + 0.17f * i), by = y0 + h * 0.86f;
        const float bh = h * (0.1f + 0.08f * hash01(i, 11, seed)), bw = w * 0.07f;
        c.draw(intersect(rect(bx, by - bh, bx + bw, by + h), area), hex(0x0E1530));
        for (int j = 0; j < 3; ++j)
          c.draw(intersect(
                     rect(bx + bw * (0.15f + 0.3f * j), by - bh * 0.75f, bx + bw * (0.3f + 0.3f * j), by - bh * 0.6f),
                     area),
                 hex(0xFFD866, hash01(i, j, seed) > 0.4f ? 0.9f : 0.0f));
      }
      // The front hill covers the foot of the buildings.
      layer(0.96f, 0.06f, 0.3f, 3, hex(0x0C1229), hex(0x080C1C), false);
      break;
    case Scenery::HardRocks:
      layer(0.66f, 0.38f, 0.18f, 1, hex(0x9A6D6A), hex(0x7A5052), true);
      layer(0.82f, 0.3f, 0.15f, 2, hex(0x7E5654), hex(0x5E3C3D), true);
      layer(0.95f, 0.1f, 0.25f, 3, hex(0x5C3B3A), hex(0x432A2B), false);
      break;
    case Scenery::Moon:
      layer(0.8f, 0.14f, 0.45f, 1, hex(0x8E8E96), hex(0x6E6E78), false);
      layer(0.94f, 0.08f, 0.4f, 2, hex(0xB8B8C0), hex(0x9A9AA4), false);
      // Five flat ellipses near 0.95h. Each has a lighter outer rim and a smaller, darker ellipse
      // moved slightly down inside it.
      for (int i = 0; i < 5; ++i) {  // craters
        const float cx = x0 + w * (0.1f + 0.2f * i + 0.05f * hash01(i, 12, seed)),
                    cy = y0 + h * (0.95f + 0.03f * hash01(i, 13, seed));
        const float r = w * (0.02f + 0.02f * hash01(i, 14, seed));
        c.draw(intersect(ellipse(cx, cy, r, r * 0.35f), area), hex(0x7D7D87));
        c.draw(intersect(ellipse(cx, cy + r * 0.06f, r * 0.8f, r * 0.25f), area), hex(0x6A6A74));
      }
      break;
  }
}

// A grey rounded cap with a shadow, then a pale top face inset more at the bottom (0.82 against
// 0.05 at the top), which shows a thicker grey lower lip. A negative arrowDegrees draws the label;
// otherwise an arrow is drawn, turned by arrowDegrees about the face centre, and 0 leaves it
// pointing up.
void drawKeyCap(Canvas& c, float x, float y, float size, const std::string& label, int arrowDegrees) {
  const Shape cap = roundRect(x, y, x + size, y + size, size * 0.16f);
  c.shadow(cap, rgb(0, 0, 0, 0.5f), 5, 0, 3);
  c.draw(cap, hex(0x9AA5B1));
  c.draw(roundRect(x + size * 0.07f, y + size * 0.05f, x + size * 0.93f, y + size * 0.82f, size * 0.12f),
         fill::vertical(y, y + size, {{0, hex(0xFFFFFF)}, {1, hex(0xDCE2E8)}}));
  if (arrowDegrees >= 0) {
    // The upward arrow, turned as a shape so that it stays sharp.
    const float cx = x + size / 2, cy = y + size * 0.44f;
    const float a = static_cast<float>(arrowDegrees);
    const float s = size * 0.25f;
    // The shaft runs from +0.75s to -0.2s. The head's tip sits at -0.85s and its base at -0.1s, so
    // the two overlap before both are turned by the same angle.
    c.draw(rotated(capsule({cx, cy + s * 0.75f}, {cx, cy - s * 0.2f}, s * 0.16f), cx, cy, a), palette::kInk);
    c.draw(rotated(arrowHead(cx, cy - s * 0.85f, -90, s * 0.75f), cx, cy, a), palette::kInk);
  } else {
    Canvas::TextStyle ts;
    // std::string::size counts bytes: "Esc" gets 0.2 of the cap size and "A" gets 0.36.
    ts.size = size * (label.size() > 2 ? 0.2f : 0.36f);
    ts.fill = fill::solid(palette::kInk);
    ts.maxWidth = size * 0.78f;
    c.text(label, x + size / 2, y + size * 0.44f + ts.size / 2, ts);
  }
}

}  // namespace assetgen
