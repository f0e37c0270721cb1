// Pictures drawn in the world (signs, particles, effects, minimap icons, skies) and the
// desktop atlas with the splash.
#include <cmath>
#include <string>

#include "tools/assetgen/Sprites.h"

namespace assetgen {

namespace {

using namespace shape;
using palette::kInk;
using palette::kWhite;

// Used to turn lattice indices into radians for the stop-sign octagon and the halo markers, and
// back to degrees for rotated().
constexpr float kPi = 3.14159265358979f;

// Only size, fill, colour and maxWidth are set here; callers that need an outline, shadow or
// tracking change those fields on the returned copy before drawing.
Canvas::TextStyle textStyle(float size, Rgba colour, float maxWidth = 0) {
  Canvas::TextStyle ts;
  ts.size = size;
  ts.fill = fill::solid(colour);
  ts.maxWidth = maxWidth;
  return ts;
}

// ---- signs ----

void arrowShape(Canvas& c, float cx, float cy, float len, float degrees, Rgba col) {
  // Before rotation the arrow points along +x. With len 80, the shaft runs from cx-36 to cx+8 with
  // a half-height of 9.6, and the head runs from cx+1.6 to a tip at cx+40. The head's base sits
  // inside the shaft, so the union has no seam. Both pieces are rotated together about (cx, cy).
  const Shape shaft = rect(cx - len * 0.45f, cy - len * 0.12f, cx + len * 0.1f, cy + len * 0.12f);
  const Shape head =
      polygon({{cx + len * 0.5f, cy}, {cx + len * 0.02f, cy - len * 0.36f}, {cx + len * 0.02f, cy + len * 0.36f}});
  c.draw(rotated(unite(shaft, head), cx, cy, degrees), col);
}

void warningTriangle(Canvas& c, float s) {
  // For s = 128 the apex is at (64, 15.4) and the base at y = 107.5. The red rim is drawn grown by
  // 3 and the white face shrunk by 5, so about 8 px of red shows. The face must be drawn second or
  // it would be covered.
  const Shape t = polygon({{s / 2, s * 0.12f}, {s * 0.9f, s * 0.84f}, {s * 0.1f, s * 0.84f}});
  c.draw(grow(t, 3), hex(0xC8202A));
  c.draw(grow(t, -5), hex(0xFFFFFF));
}

// Indices 1 to 25 each paint one emblem. Any other index falls to the default case and leaves only
// the bare board. The grain seed is 40 + index, so no two boards share a grain.
Canvas signBoard(int index) {
  const float s = 128;
  Canvas c(128, 128);
  // The wooden board every sign is painted on.
  c.draw(rect(0, 0, s, s),
         fill::grain(fill::vertical(0, s, {{0, hex(0xC08A52)}, {1, hex(0x9C6A3A)}}), 0.08f, 40 + index, 4));
  // Three 2-pixel dark lines at y = 32, 64 and 96 split the board into four planks.
  for (int i = 1; i < 4; ++i) c.draw(rect(0, i * 32.0f - 1, s, i * 32.0f + 1), rgb(70, 40, 15, 0.5f));
  const float cx = s / 2, cy = s / 2;
  // Emblem bases: a disc with a 9-pixel rim (radius 54 over 45), a white-edged square inset 10
  // around a face inset 15, and an ink diamond whose corners sit 6 px from the board edge, with a
  // face shrunk by 5.
  auto disc = [&](Rgba rim, Rgba face) {
    c.draw(circle(cx, cy, 54), rim);
    c.draw(circle(cx, cy, 45), face);
  };
  auto square = [&](Rgba face) {
    c.draw(roundRect(10, 10, s - 10, s - 10, 12), kWhite);
    c.draw(roundRect(15, 15, s - 15, s - 15, 9), face);
  };
  auto diamond = [&](Rgba face) {
    const Shape d = polygon({{cx, 6}, {s - 6, cy}, {cx, s - 6}, {6, cy}});
    c.draw(d, kInk);
    c.draw(grow(d, -5), face);
  };
  const Rgba blue = hex(0x1F63B8), red = hex(0xC8202A), yellow = hex(0xF7C600), green = hex(0x2E8B3E);
  // Each case paints its emblem over the board. Text is placed below the centre by about half its
  // font size (for example 13 for size 26).
  switch (index) {
    case 1:
      square(blue);
      arrowShape(c, cx, cy, 80, 0, kWhite);
      break;
    case 2:
      square(blue);
      arrowShape(c, cx, cy, 80, 180, kWhite);
      break;
    case 3:
      square(blue);
      arrowShape(c, cx, cy, 80, -90, kWhite);
      break;
    case 4: {
      std::vector<Vec> o;
      // The vertices sit at 22.5°, 67.5°, and so on, on a radius of 56. The octagon's flat sides
      // therefore face the board edges. The red copy shrunk by 5 leaves a white border.
      for (int i = 0; i < 8; ++i)
        o.push_back({cx + 56 * std::cos((i + 0.5f) * kPi / 4), cy + 56 * std::sin((i + 0.5f) * kPi / 4)});
      c.draw(polygon(o), kWhite);
      c.draw(grow(polygon(o), -5), red);
      c.text("STOP", cx, cy + 13, textStyle(26, kWhite, 90));
      break;
    }
    case 5:
      warningTriangle(c, s);
      c.draw(capsule({cx, 52}, {cx, 82}, 6), kInk);
      c.draw(circle(cx, 96, 6), kInk);
      break;
    case 6: {
      square(hex(0x222222));
      c.draw(unite(circle(cx, cy - 6, 30), roundRect(cx - 18, cy + 10, cx + 18, cy + 34, 6)), kWhite);
      c.draw(circle(cx - 12, cy - 6, 9), hex(0x222222));
      c.draw(circle(cx + 12, cy - 6, 9), hex(0x222222));
      // Three 4-pixel bars at cx-10, cx and cx+10 cut teeth into the lower part of the white
      // shape.
      for (int i = -1; i <= 1; ++i) c.draw(rect(cx + i * 10 - 2, cy + 22, cx + i * 10 + 2, cy + 34), hex(0x222222));
      break;
    }
    case 7:
      diamond(yellow);
      c.text("JUMP!", cx, cy + 9, textStyle(20, kInk, 70));
      break;
    case 8:
      warningTriangle(c, s);
      c.draw(circle(cx - 2, 80, 17), kInk);
      c.draw(capsule({cx + 8, 64}, {cx + 16, 54}, 3), kInk);
      c.draw(circle(cx + 18, 51, 4), hex(0xF59A23));
      break;
    case 9: {
      warningTriangle(c, s);
      // Each capsule runs from y 60 to 100 and is rotated about its own midpoint (cx, 80) by 0, 60
      // and 120 degrees. Together they form a six-armed star.
      for (int i = 0; i < 3; ++i) c.draw(rotated(capsule({cx, 60}, {cx, 100}, 3), cx, 80, i * 60.0f), hex(0x2F86D6));
      break;
    }
    case 10:
      diamond(yellow);
      c.text("SLOW", cx, cy + 9, textStyle(22, kInk, 70));
      break;
    case 11:
      c.draw(roundRect(8, 24, s - 8, s - 24, 8), kInk);
      // This is an 8 × 5 grid of 13 × 14.4 px cells from (12, 28) to (116, 100). Only cells with
      // (i + j) even are painted white; the ink panel behind shows through the rest, making a
      // checker.
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 5; ++j)
          if ((i + j) % 2 == 0) c.draw(rect(12 + i * 13.0f, 28 + j * 14.4f, 25 + i * 13.0f, 42.4f + j * 14.4f), kWhite);
      c.draw(roundRect(24, 50, s - 24, 78, 6), red);
      c.text("FINISH", cx, 71, textStyle(17, kWhite, 74));
      break;
    case 12:
      disc(kWhite, green);
      c.text("GO!", cx, cy + 13, textStyle(30, kWhite, 80));
      break;
    case 13:
      square(hex(0x6B3F1F));
      c.draw(roundRect(cx - 20, 36, cx + 14, 86, 6), hex(0xF2B33D));
      // The ring of a rounded rectangle beside the body forms the handle.
      c.draw(ring(roundRect(cx + 10, 46, cx + 28, 74, 8), 5), hex(0xF2B33D));
      c.draw(roundRect(cx - 22, 30, cx + 16, 42, 6), kWhite);
      c.text("TAVERN", cx, 106, textStyle(14, kWhite, 88));
      break;
    case 14: {
      square(hex(0x2B1A3A));
      c.draw(
          unite(ellipse(cx - 16, cy + 8, 26, 32), unite(ellipse(cx + 16, cy + 8, 26, 32), ellipse(cx, cy + 8, 26, 34))),
          hex(0xF28A1E));
      c.draw(roundRect(cx - 4, cy - 34, cx + 4, cy - 20, 3), hex(0x4E8F3A));
      c.draw(polygon({{cx - 22, cy}, {cx - 8, cy}, {cx - 15, cy - 11}}), kInk);
      c.draw(polygon({{cx + 22, cy}, {cx + 8, cy}, {cx + 15, cy - 11}}), kInk);
      c.draw(polygon({{cx - 20, cy + 16}, {cx + 20, cy + 16}, {cx + 12, cy + 28}, {cx - 12, cy + 28}}), kInk);
      break;
    }
    case 15:
      square(blue);
      drawIcon(c, Icon::Restart, cx, cy, 76, kWhite);
      break;
    case 16:
      disc(kWhite, red);
      c.draw(roundRect(cx - 34, cy - 9, cx + 34, cy + 9, 3), kWhite);
      break;
    case 17:
      square(blue);
      drawIcon(c, Icon::Question, cx, cy, 80, kWhite);
      break;
    case 18:
      disc(red, kWhite);
      c.text("50", cx, cy + 16, textStyle(36, kInk, 70));
      break;
    case 19:
      square(blue);
      arrowShape(c, cx, cy, 80, 90, kWhite);
      break;
    case 20:
      square(blue);
      arrowShape(c, cx, cy, 80, -45, kWhite);
      break;
    case 21:
      c.draw(roundRect(8, 30, s - 8, s - 30, 8), red);
      c.draw(ring(roundRect(13, 35, s - 13, s - 35, 5), 3), kWhite);
      c.text("DANGER", cx, cy + 9, textStyle(20, kWhite, 96));
      break;
    case 22:
      warningTriangle(c, s);
      c.draw(polygon({{44, 96}, {86, 62}, {90, 96}}), hex(0x555555));
      c.draw(circle(60, 62, 8), hex(0x555555));
      c.draw(circle(72, 76, 6), hex(0x555555));
      break;
    case 23:
      square(green);
      drawIcon(c, Icon::Flag, cx, cy, 76, kWhite);
      break;
    case 24: {
      square(hex(0xE8A317));
      const float k = 26;
      // One circle and two triangles rising above it are united, so the white head and ears fill
      // as a single shape.
      c.draw(unite(circle(cx, cy + 6, k),
                   unite(polygon({{cx - k, cy - 2}, {cx - k * 0.8f, cy - k * 1.3f}, {cx - k * 0.2f, cy - k * 0.7f}}),
                         polygon({{cx + k, cy - 2}, {cx + k * 0.8f, cy - k * 1.3f}, {cx + k * 0.2f, cy - k * 0.7f}}))),
             kWhite);
      c.draw(circle(cx - 9, cy + 2, 4), kInk);
      c.draw(circle(cx + 9, cy + 2, 4), kInk);
      c.draw(polygon({{cx - 4, cy + 12}, {cx + 4, cy + 12}, {cx, cy + 16}}), hex(0xE86A8A));
      break;
    }
    case 25:
      square(green);
      c.text("EXIT", cx - 6, cy + 12, textStyle(26, kWhite, 70));
      // A short arrow (len 24) to the right of the lettering, pointing along +x.
      arrowShape(c, cx + 36, cy, 24, 0, kWhite);
      break;
    default:
      break;
  }
  return c;
}

// ---- particles and effects ----

Canvas puff(int size, Rgba colour, int seed, float softness) {
  Canvas c(size, size);
  const float r = size / 2.0f;
  // Shades every pixel of the square. d is 0 at the centre and 1 at the inscribed circle. The
  // noise n scales d by 0.8 + 0.4n, so the point where edge reaches 0 wanders with n and the rim
  // comes out ragged. softness raises edge to a power: values above 1 thin the outer fringe. At
  // the centre, d = 0, so alpha is colour.a. The two noise octaves also vary brightness by the
  // factor 0.85 + 0.3n.
  c.draw(rect(0, 0, static_cast<float>(size), static_cast<float>(size)), [=](float x, float y) {
    const float dx = (x - r) / r, dy = (y - r) / r;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float n = valueNoise(x, y, size / 5.0f, seed) * 0.6f + valueNoise(x, y, size / 11.0f, seed + 1) * 0.4f;
    const float edge = std::fmax(0.0f, 1 - d * (0.8f + 0.4f * n));
    float a = std::pow(edge, softness);
    return Rgba{colour.r * (0.85f + 0.3f * n), colour.g * (0.85f + 0.3f * n), colour.b * (0.85f + 0.3f * n),
                a * colour.a};
  });
  return c;
}

Canvas glowBall(int size, Rgba core, Rgba edge, float power) {
  Canvas c(size, size);
  const float r = size / 2.0f;
  c.draw(rect(0, 0, static_cast<float>(size), static_cast<float>(size)), [=](float x, float y) {
    // d is clamped at 1, so the corners outside the circle get alpha 0. The colour reaches the
    // edge colour at d = 0.625 (1 / 1.6). Example for size 64: a pixel 16 px from the centre has d
    // = 0.5, alpha 0.5^power, and colour 80% of the way to edge.
    const float d = std::fmin(1.0f, std::sqrt((x - r) * (x - r) + (y - r) * (y - r)) / r);
    const float a = std::pow(1 - d, power);
    Rgba col = mix(core, edge, std::fmin(1.0f, d * 1.6f));
    col.a = a;
    return col;
  });
  return c;
}

Canvas beam() {
  const int w = 64, h = 256;
  Canvas c(w, h);
  c.draw(rect(0, 0, w, h), [=](float x, float y) {
    // across is 1 on the centre column and 0 at both sides. Red and blue rise from 0.55 to 1
    // towards the centre, so the green beam whitens in its core. Alpha peaks at 0.9 on the centre
    // of the bottom row.
    const float across = 1 - std::fabs(x - w / 2.0f) / (w / 2.0f);
    const float up = y / h;  // transparent at the top, strongest at the foot
    return Rgba{0.55f + 0.45f * across, 1.0f, 0.55f + 0.45f * across,
                std::pow(across, 1.6f) * std::pow(up, 1.3f) * 0.9f};
  });
  return c;
}

// The editor grabs these handles on their ring, 40 pixels from the centre of 96: the
// sizes the editor's press and the world pass both take (kEditorHandlePixels).
Canvas halo(bool rotate) {
  const int size = 96;
  Canvas c(size, size);
  const float r = size / 2.0f;
  // The dark ring, 7 wide, sits under the white ring, 4 wide, on the same radius of 40, so the
  // white keeps a dark outline on any background.
  c.draw(ring(circle(r, r, r - 8), 7), rgb(0, 0, 0, 0.35f));
  c.draw(ring(circle(r, r, r - 8), 4), rgb(255, 255, 255, 0.95f));
  if (rotate) {
    // Two markers at 0.5 rad and π + 0.5 rad, sitting on the ring itself at radius 40. Each is
    // rotated by its angle plus 20 degrees.
    for (int k = 0; k < 2; ++k) {
      const float a = k * kPi;
      const float tx = r + std::cos(a + 0.5f) * (r - 8), ty = r + std::sin(a + 0.5f) * (r - 8);
      c.draw(rotated(polygon({{tx - 9, ty - 8}, {tx + 9, ty - 8}, {tx, ty + 8}}), tx, ty, a * 180 / kPi + 20),
             palette::kGold);
    }
  } else {
    // Four markers at 0, 90, 180 and 270 degrees, at radius 28 inside the ring. Before rotation
    // each tip points along +x, so rotating by the angle turns every tip outward.
    for (int k = 0; k < 4; ++k) {
      const float a = k * kPi / 2;
      const float tx = r + std::cos(a) * (r - 20), ty = r + std::sin(a) * (r - 20);
      c.draw(rotated(polygon({{tx + 9, ty}, {tx - 5, ty - 9}, {tx - 5, ty + 9}}), tx, ty, a * 180 / kPi),
             palette::kGold);
    }
  }
  return c;
}

Canvas minimapRider(int character) {
  const int size = 64;
  Canvas c(size, size);
  const Character& who = rider(character);
  c.shadow(circle(32, 32, 28), rgb(0, 0, 0, 0.5f), 4, 0, 2);
  c.draw(circle(32, 32, 29), kWhite);
  c.draw(circle(32, 32, 25), bikeColour(who));
  // The portrait is painted on its own canvas so it can be masked before it is placed over the
  // badge.
  Canvas face(size, size);
  drawPortrait(face, 32, 34, 40, who);
  // Only inside the badge.
  auto& px = face.pixels();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Anti-aliased circular mask of radius 25. k is 1 out to a distance of 24.5, 0.5 at 25, and
      // 0 from 25.5. All four channels are scaled by k, so the portrait fades out at the rim.
      const float k = std::fmax(
          0.0f,
          std::fmin(1.0f,
                    0.5f - (std::sqrt((x + 0.5f - 32) * (x + 0.5f - 32) + (y + 0.5f - 32) * (y + 0.5f - 32)) - 24.5f)));
      Rgba& p = px[static_cast<std::size_t>(y) * size + x];
      p = {p.r * k, p.g * k, p.b * k, p.a * k};
    }
  c.place(face, 0, 0);
  return c;
}

Canvas minimapCheckpoint(Rgba colour) {
  const int size = 48;
  Canvas c(size, size);
  // A circle with a triangle below it whose tip reaches (24, 46). The shadow and white outline
  // come first; the gradient face, shrunk by 3, covers them except at the rim.
  const Shape pin = unite(circle(24, 20, 16), polygon({{12, 28}, {36, 28}, {24, 46}}));
  c.shadow(pin, rgb(0, 0, 0, 0.5f), 3, 0, 1.5f);
  c.draw(pin, kWhite);
  c.draw(grow(pin, -3), fill::vertical(4, 46, {{0, lighter(colour, 0.2f)}, {1, darker(colour, 0.2f)}}));
  drawIcon(c, Icon::Flag, 25, 20, 20, kWhite);
  return c;
}

// ---- desktop atlas ----

Canvas keyFrame() {
  const int s = 200;
  Canvas c(s, s);
  // The frame is inset 8 px so the shadow fits inside the 200-pixel canvas. After shrinking by 8,
  // the translucent white border is left 8 px wide.
  const Shape outer = roundRect(8, 8, s - 8.0f, s - 8.0f, 30);
  c.shadow(outer, rgb(0, 0, 0, 0.5f), 8, 0, 4);
  c.draw(outer, rgb(255, 255, 255, 0.92f));
  c.draw(grow(outer, -8), fill::vertical(0, s, {{0, rgb(40, 60, 88, 0.78f)}, {1, rgb(16, 26, 42, 0.85f)}}));
  // Faint gloss clipped to the inner panel's top 42% (84 px).
  c.draw(intersect(grow(outer, -8), rect(0, 0, s, s * 0.42f)), rgb(255, 255, 255, 0.08f));
  return c;
}

Canvas keyArrow() {
  const int w = 160, h = 128;
  Canvas c(w, h);
  // The shaft spans x 14 to 92.8 and is 32 px tall. The head's base is at x 80 and its tip at 148,
  // so the two overlap and unite without a gap.
  const Shape a = unite(roundRect(14, h / 2.0f - 16, w * 0.58f, h / 2.0f + 16, 6),
                        polygon({{w - 12.0f, h / 2.0f}, {w * 0.5f, 12}, {w * 0.5f, h - 12.0f}}));
  c.shadow(a, rgb(0, 0, 0, 0.5f), 5, 0, 3);
  c.draw(a, kWhite);
  return c;
}

Canvas achievement(int kind) {
  const int s = 256;
  Canvas c(s, s);
  // One rim colour per kind; kind indexes this table directly, so the valid kinds are 0 to 4.
  static const Rgba kRim[5] = {hex(0xFFC83D), hex(0x5FB7F5), hex(0xC68A4A), hex(0x57C24A), hex(0x8E5BD6)};
  const float cx = s / 2.0f, cy = s / 2.0f;
  // A medal: scalloped rim, gradient face.
  c.shadow(circle(cx, cy, 112), rgb(0, 0, 0, 0.5f), 10, 0, 5);
  // Twenty-four points alternating between radius 122 and 108 make the scalloped rim. It sits
  // under the white band at radius 104.
  c.draw(star(cx, cy, 122, 108, 24), darker(kRim[kind], 0.2f));
  c.draw(circle(cx, cy, 104), kWhite);
  // The gradient is centred up and to the left of the middle, so the face reads as lit from the
  // upper left.
  c.draw(circle(cx, cy, 96),
         fill::radial({cx - 30, cy - 40}, 150, lighter(kRim[kind], 0.35f), darker(kRim[kind], 0.35f)));
  switch (kind) {
    case 0:  // every star
      drawIcon(c, Icon::Trophy, cx, cy - 8, 110, kWhite);
      // Three small stars 38 px apart; the middle one is raised 8 px.
      for (int i = -1; i <= 1; ++i) c.draw(star(cx + i * 38, cy + 62 - (i == 0 ? 8 : 0), 16, 7, 5), palette::kGold);
      break;
    case 1:  // sharing a level
      drawIcon(c, Icon::Share, cx, cy - 10, 110, kWhite);
      c.text("SHARE", cx, cy + 78, textStyle(20, kWhite, 120));
      break;
    case 2: {  // the tavern door with a pile of coins
      c.draw(roundRect(cx - 40, cy - 62, cx + 40, cy + 50, 36), hex(0x6B3F1F));
      for (int i = -1; i <= 1; ++i)
        c.draw(rect(cx + i * 24 - 1.5f, cy - 50, cx + i * 24 + 1.5f, cy + 50), hex(0x4A2A12));
      c.draw(circle(cx + 26, cy, 5), palette::kGold);
      // Four coins stepping 10 px right and 8 px up. Each has a darker ellipse 3 px lower under
      // its gold face, which shows as the coin's edge.
      for (int i = 0; i < 4; ++i) {
        c.draw(ellipse(cx - 50 + i * 10, cy + 64 - i * 8, 20, 8), darker(palette::kGold, 0.3f));
        c.draw(ellipse(cx - 50 + i * 10, cy + 61 - i * 8, 20, 8), palette::kGold);
      }
      break;
    }
    case 3:  // every easy star
      // Stars 48 px apart; the middle one is raised 14 px.
      for (int i = -1; i <= 1; ++i) c.draw(star(cx + i * 48, cy - 10 + (i == 0 ? -14 : 0), 30, 13, 5), kWhite);
      c.text("EASY", cx, cy + 66, textStyle(30, kWhite, 120));
      break;
    case 4:  // the secret
      drawPortrait(c, cx, cy + 6, 150, rider(2));
      break;
    default:
      break;
  }
  return c;
}

}  // namespace

std::vector<SpriteArt> paintElementSprites() {
  std::vector<SpriteArt> out;
  // Runs over exactly the 25 indices that signBoard paints. %02d zero-pads the number, so i = 7
  // gives "Sign-07.tga".
  for (int i = 1; i <= 25; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Sign-%02d.tga", i);
    out.push_back({name, signBoard(i)});
  }
  out.push_back({"smoke02.png", puff(64, rgb(200, 200, 205, 0.85f), 21, 1.3f)});
  out.push_back({"dust01.png", puff(64, rgb(222, 205, 178, 0.8f), 22, 1.6f)});
  out.push_back({"explosion03.png", glowBall(128, hex(0xFFF6D0), hex(0xFF6A10), 1.4f)});
  out.push_back({"Green-Light.tga", glowBall(64, hex(0xEFFFE8), hex(0x3BE05A), 1.8f)});
  out.push_back({"Effect-GlowYellow.tga", glowBall(64, hex(0xFFFFF0), hex(0xFFC21A), 1.6f)});
  out.push_back({"le_checkpoint_beam.tga", beam()});
  static const char* kRiders[6] = {"Rallyvane", "Zadodiz", "MrCool", "Santa", "Vazivadu", "YoungTolvar"};
  // Parallel to kRiders: the name at position i is paired with the character index at position i.
  // For example, the fourth name is drawn with character 3.
  static const int kCharacter[6] = {1, 2, 5, 3, 4, 0};
  for (int i = 0; i < 6; ++i)
    out.push_back({std::string("Minimap-Character-") + kRiders[i] + ".tga", minimapRider(kCharacter[i])});
  out.push_back({"Minimap-Checkpoint-Red.tga", minimapCheckpoint(palette::kRed)});
  out.push_back({"Minimap-Checkpoint-Yellow.tga", minimapCheckpoint(palette::kGold)});
  out.push_back({"le_halo3.png", halo(true)});
  out.push_back({"le_halo3_norotate.png", halo(false)});
  return out;
}

std::vector<SpriteArt> paintSkySprites() {
  static const struct {
    const char* name;
    Scenery scenery;
  } kSkies[] = {{"Theme-GreenHills-Sky.png", Scenery::GreenHills},
                {"ColdMountains-Sky.png", Scenery::ColdMountains},
                {"Desert-Sky.png", Scenery::Desert},
                {"BlueNight-Sky.png", Scenery::BlueNight},
                {"HardRocks-Sky.png", Scenery::HardRocks},
                {"Moon-Sky.png", Scenery::Moon}};
  std::vector<SpriteArt> out;
  // Seeds run from 100 to 105 in table order, so each sky gets its own value.
  int seed = 100;
  for (const auto& sky : kSkies) {
    Canvas c(1024, 512);
    drawSky(c, sky.scenery, 0, 0, 1024, 512, seed++);
    out.push_back({sky.name, std::move(c)});
  }
  return out;
}

std::vector<SpriteArt> paintDesktopSprites() {
  std::vector<SpriteArt> out;
  out.push_back({"Tutorial-ButtonFrame-Mac.tga", keyFrame()});
  out.push_back({"Tutorial-ButtonArrow-Mac.png", keyArrow()});
  {
    const int w = 300, h = 110;
    Canvas c(w, h);
    // The panel is inset 8 px at the top and sides and 10 px at the bottom. After the white fill,
    // the gradient face shrunk by 4 leaves a 4-pixel white border.
    const Shape p = roundRect(8, 8, w - 8.0f, h - 10.0f, 16);
    c.shadow(p, rgb(0, 0, 0, 0.55f), 8, 0, 3);
    c.draw(p, kWhite);
    c.draw(grow(p, -4), fill::vertical(8, h - 10.0f, {{0, hex(0xF26A5A)}, {1, hex(0xA8231A)}}));
    Canvas::TextStyle ts = textStyle(34, kWhite, w - 50.0f);
    ts.outline = 2.5f;
    ts.outlineColour = hex(0x5A0E08);
    ts.shadowBlur = 3;
    c.text("CRASHED!", w / 2.0f, h / 2.0f + 15, ts);
    out.push_back({"Plate-Crashed-Mac.tga", std::move(c)});
  }
  TileStyle red;
  red.top = hex(0xF26A5A);
  red.bottom = hex(0xA8231A);
  out.push_back({"Menu-Item-Exit-Mac.tga", tileButton(160, 100, Icon::Exit, "EXIT", red)});
  // The pressed image is the same tile drawn with pressedStyle(red), so the pair stay the same
  // size.
  out.push_back({"Menu-Item-Exit-Mac-Pressed.tga", tileButton(160, 100, Icon::Exit, "EXIT", pressedStyle(red))});
  // Kinds 0 to 4 are each used exactly once, matching the five rim colours.
  out.push_back({"Achievement-GameCompleted.png", achievement(0)});
  out.push_back({"Achievement-SharingIsCaring.png", achievement(1)});
  out.push_back({"Achievement-TavernDoor.png", achievement(2)});
  out.push_back({"Achievement-EasyStars.png", achievement(3)});
  out.push_back({"Achievement-Vedaredoz.png", achievement(4)});
  return out;
}

std::vector<SpriteArt> paintSplash() {
  const int w = 1016, h = 632;  // with its padding it fills a 1024 x 1024 atlas
  Canvas c(w, h);
  drawScenery(c, Scenery::Desert, 0, 0, static_cast<float>(w), static_cast<float>(h), 7);
  drawBikeRider(c, w * 0.5f, h * 0.88f, 1.75f, 22, rider(1));
  Canvas::TextStyle title = textStyle(118, kWhite, w - 120.0f);
  // The gradient runs from y 80 to 200, which spans the 118-pixel title drawn at y 190.
  title.fill = fill::vertical(80, 200, {{0, hex(0xFFF3B0)}, {1, hex(0xF5A623)}});
  title.outline = 7;
  title.outlineColour = hex(0x4A1E05);
  title.shadowBlur = 10;
  title.shadowOffset = {0, 8};
  title.shadowColour = rgb(0, 0, 0, 0.6f);
  title.tracking = 4;
  c.text("RALLYVANE", w / 2.0f, 190, title);
  Canvas::TextStyle sub = textStyle(30, kWhite, w - 200.0f);
  sub.outline = 3;
  sub.outlineColour = hex(0x4A1E05);
  sub.tracking = 6;
  c.text("TRIAL MOTORBIKE MAYHEM", w / 2.0f, 250, sub);
  // Fade every edge to black so the picture sits on the black start-up screen.
  c.draw(rect(0, 0, static_cast<float>(w), static_cast<float>(h)), [=](float x, float y) {
    const float ex = std::fmin(x, w - x) / (w * 0.1f), ey = std::fmin(y, h - y) / (h * 0.1f);
    const float k = std::fmin(1.0f, std::fmin(ex, ey));
    return Rgba{0, 0, 0, 1 - k * k * (3 - 2 * k)};
  });
  return {{"SplashScreen.png", std::move(c)}};
}

}  // namespace assetgen
