// Level cards, the level editor's buttons and icons, and the tutorial pictures.
#include <cmath>
#include <string>

#include "tools/assetgen/Sprites.h"

namespace assetgen {

namespace {

using namespace shape;
using palette::kInk;
using palette::kWhite;

// Cards are drawn 0.69 as wide as high; the level's title, stars and icons are written
// over the lower half, its number over the top-left corner.
constexpr int kCardW = 276, kCardH = 400;
// The picture window runs from y 18 to 196 and from x 18 to 258. The stripe sits 4 to 9 pixels
// below it, and a locked card's lock is centred at y (18+196)/2 = 107.
constexpr float kPicTop = 18, kPicBottom = 196;
// The stripe of the player's own levels' cards.
const Rgba kUserStripe = hex(0x2F86D6);

// Only size, solid fill and maxWidth are set; every other field of the style keeps its default.
Canvas::TextStyle textStyle(float size, Rgba colour, float maxWidth = 0) {
  Canvas::TextStyle ts;
  ts.size = size;
  ts.fill = fill::solid(colour);
  ts.maxWidth = maxWidth;
  return ts;
}

// Multiplies the alpha of every pixel by a shape's coverage.
void clipTo(Canvas& c, const Shape& s) {
  // Coverage is 0.5 minus the shape's value at the pixel centre, clamped to 0..1. A value of −2
  // gives 1 (kept), 0 gives 0.5 (half on the edge), and 0.3 gives 0.2.
  auto& px = c.pixels();
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const float k = std::fmax(0.0f, std::fmin(1.0f, 0.5f - s(x + 0.5f, y + 0.5f)));
      // The row is widened to size_t before multiplying, so the index is not computed in int.
      Rgba& p = px[static_cast<std::size_t>(y) * c.width() + x];
      // Colour channels are scaled together with alpha, not alpha alone.
      p = {p.r * k, p.g * k, p.b * k, p.a * k};
    }
}

// Mixes each pixel between its luminance (weights 0.3/0.59/0.11) and its own colour by `keep`,
// then darkens the result to 60%. With r=1, g=b=0 and keep 0.2: l=0.3, r=(0.3+0.7·0.2)·0.6=0.264,
// g=b=(0.3−0.06)·0.6=0.144. Alpha is untouched.
void greyOut(Canvas& c, float keep) {
  for (Rgba& p : c.pixels()) {
    const float l = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
    p = {(l + (p.r - l) * keep) * 0.6f, (l + (p.g - l) * keep) * 0.6f, (l + (p.b - l) * keep) * 0.6f, p.a};
  }
}

// The round plate a card's number stands on, centred on (x, y): its face 26 pixels across
// from the centre, its ring in the card's stripe colour.
void drawNumberPlate(Canvas& c, float x, float y, Rgba stripe) {
  // The face is slightly see-through, at 0.92 alpha, and the stripe-coloured ring is drawn over
  // its edge after it.
  c.draw(circle(x, y, 26), rgb(255, 255, 255, 0.92f));
  c.draw(ring(circle(x, y, 26), 2), stripe);
}

// The plate of an own level's card alone (60 of the card's pixels across, centred), laid
// over the level's thumbnail, which covers the card's own.
Canvas userNumberPlate() {
  // Using the same plate routine as photoCard keeps this sprite matching the plate painted on the
  // built-in cards.
  Canvas c(60, 60);
  drawNumberPlate(c, 30, 30, kUserStripe);
  return c;
}

// The white instant-photo card with a picture painted by `picture` into its window.
template <typename Picture>
Canvas photoCard(Rgba stripe, Picture picture, bool locked, const std::string& lowerText = "") {
  // `picture` is any callable taking (canvas, x0, y0, x1, y1); it is handed the window's corners
  // in card coordinates.
  Canvas c(kCardW, kCardH);
  // The card is inset 2 pixels on each side with 10-pixel corners; its face fades from white at
  // the top to cream at the bottom.
  const Shape card = roundRect(2, 2, kCardW - 2.0f, kCardH - 2.0f, 10);
  c.draw(card, fill::vertical(0, kCardH, {{0, hex(0xFFFFFF)}, {1, hex(0xEDE8DC)}}));
  c.draw(ring(card, 1.5f), hex(0xC9C2B2));
  // The picture is painted on its own full-card-sized canvas so that clipping and greying touch
  // only the picture, not the card. Using the same coordinates lets it be placed back at (0, 0).
  Canvas pic(kCardW, kCardH);
  picture(pic, 18.0f, kPicTop, kCardW - 18.0f, kPicBottom);
  const Shape window = roundRect(18, kPicTop, kCardW - 18.0f, kPicBottom, 6);
  // Clipping comes before greying, and both come before the picture is placed.
  clipTo(pic, window);
  if (locked) greyOut(pic, 0.2f);
  c.place(pic, 0, 0);
  // The dark ring is drawn after placing the picture, so it covers the picture's soft clipped
  // edge.
  c.draw(ring(window, 1.5f), rgb(0, 0, 0, 0.25f));
  // A 5-pixel band in the stripe colour, spanning the window's width, sits just under the picture.
  c.draw(rect(18, kPicBottom + 4, kCardW - 18.0f, kPicBottom + 9), stripe);
  // A round plate for the card's number in the top-left corner.
  drawNumberPlate(c, 40, 34, stripe);
  // The lock's dark disc and icon go over everything else, centred on the window at (138, 107).
  if (locked) {
    c.draw(circle(kCardW / 2.0f, (kPicTop + kPicBottom) / 2, 44), rgb(0, 0, 0, 0.45f));
    drawIcon(c, Icon::Lock, kCardW / 2.0f, (kPicTop + kPicBottom) / 2, 62, kWhite);
  }
  // The caption is written only when given, centred at y 320 and kept within 226 pixels (the
  // card's width less 50).
  if (!lowerText.empty()) c.text(lowerText, kCardW / 2.0f, 320, textStyle(26, hex(0x8C8578), kCardW - 50.0f));
  return c;
}

// Maps a difficulty from 0 to 3 onto a scenery, in the same order as the card and badge names. The
// index is not range-checked.
Scenery difficultyScenery(int d) {
  static const Scenery k[4] = {Scenery::GreenHills, Scenery::Desert, Scenery::HardRocks, Scenery::BlueNight};
  return k[d];
}

// Each difficulty gets its own scenery seed (30 + d). The rider stands 30% across the window and
// 12% of its height above the bottom. The rider's fifth argument grows by 6 per level: 8, 14, 20,
// 26.
Canvas difficultyCard(int d, bool locked) {
  return photoCard(
      palette::kDifficulty[d],
      [&](Canvas& p, float x0, float y0, float x1, float y1) {
        drawScenery(p, difficultyScenery(d), x0, y0, x1, y1, 30 + d);
        drawBikeRider(p, x0 + (x1 - x0) * 0.3f, y1 - (y1 - y0) * 0.12f, 0.68f, 8.0f + 6 * d, rider(1));
      },
      locked, locked ? "LOCKED" : "");
}

Canvas jokerCard(bool tolvar) {
  return photoCard(
      palette::kPurple,
      [&](Canvas& p, float x0, float y0, float x1, float y1) {
        p.draw(rect(x0, y0, x1, y1), fill::vertical(y0, y1, {{0, hex(0x2A0F4A)}, {1, hex(0x6A2C9C)}}));
        // Forty stars take their x, y and size from hash01 of the star's index, using channels 1,
        // 2 and 3 with the same seed 9.
        for (int i = 0; i < 40; ++i)
          p.draw(circle(x0 + hash01(i, 1, 9) * (x1 - x0), y0 + hash01(i, 2, 9) * (y1 - y0), 1 + hash01(i, 3, 9)),
                 rgb(255, 240, 200, 0.8f));
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // The glow sits behind the silhouette, which is drawn next in the window's centre.
        p.glow(circle(cx, cy, 50), rgb(255, 200, 80, 0.7f), 30);
        // `tolvar` picks the figure: a dark rider, or a dark circle with two triangular points
        // rising from its upper sides.
        if (tolvar) {
          drawBikeRider(p, cx - 62, y1 - 28, 0.9f, 15, rider(1), true, hex(0x1A0830));
        } else {
          const float k = 42;
          p.draw(
              unite(circle(cx, cy + 8, k),
                    unite(polygon({{cx - k, cy - 2}, {cx - k * 0.8f, cy - k * 1.3f}, {cx - k * 0.2f, cy - k * 0.7f}}),
                          polygon({{cx + k, cy - 2}, {cx + k * 0.8f, cy - k * 1.3f}, {cx + k * 0.2f, cy - k * 0.7f}}))),
              hex(0x1A0830));
        }
        // Both question marks share the gold fill and dark outline. The second copies this style
        // in a lambda and changes only its size, from 70 to 40.
        Canvas::TextStyle q = textStyle(70, palette::kGold);
        q.outline = 3;
        q.outlineColour = hex(0x1A0830);
        p.text("?", x1 - 34, y0 + 80, q);
        p.text("?", x0 + 70, y0 + 66, [&] {
          Canvas::TextStyle s = q;
          s.size = 40;
          return s;
        }());
      },
      false, "JOKER");
}

// Both variants share a dark blue window crossed by faint grid lines every 16 pixels. `menu`
// chooses between a big plus with the caption "MY LEVELS" and an uncaptioned slope with a gold
// pencil.
Canvas userCard(bool menu) {
  return photoCard(
      kUserStripe,
      [&](Canvas& p, float x0, float y0, float x1, float y1) {
        p.draw(rect(x0, y0, x1, y1), hex(0x1F5D9E));
        // The grid starts at the window's left and top edges, so its last cells on the right and
        // bottom may be narrower than 16.
        for (float gx = x0; gx < x1; gx += 16) p.draw(rect(gx, y0, gx + 1, y1), rgb(255, 255, 255, 0.18f));
        for (float gy = y0; gy < y1; gy += 16) p.draw(rect(x0, gy, x1, gy + 1), rgb(255, 255, 255, 0.18f));
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        if (menu) {
          drawIcon(p, Icon::Plus, cx, cy, 90, kWhite);
        } else {
          p.draw(rect(x0 + 20, cy + 30, x1 - 20, cy + 34), kWhite);
          p.draw(polygon({{cx - 40, cy + 30}, {cx + 10, cy - 10}, {cx + 10, cy + 30}}), rgb(255, 255, 255, 0.85f));
          drawIcon(p, Icon::Pencil, cx + 50, cy - 30, 50, palette::kGold);
        }
      },
      false, menu ? "MY LEVELS" : "");
}

// Unlike the photo cards, this card is a translucent white face with a dotted border, a plus disc
// and two lines of text.
Canvas moreCard() {
  Canvas c(kCardW, kCardH);
  const Shape card = roundRect(4, 4, kCardW - 4.0f, kCardH - 4.0f, 14);
  c.draw(card, rgb(255, 255, 255, 0.18f));
  // A dashed outline.
  for (int i = 0; i < 60; ++i) {
    const float t = i / 60.0f;
    // per adds the four stretches tested below: 268 + 392 + 268 + 392 = 1320. With 60 dots, each
    // is 22 pixels along.
    const float per = 2 * (kCardW + kCardH - 16.0f);
    float d = t * per;
    Vec p;
    // Each else-if first subtracts the stretch it has passed, then tests the next one. For i = 20,
    // d = 440; 440 − 268 = 172 < 392, so the dot lands at (268, 180).
    if (d < kCardW - 8)
      p = {8 + d, 8};
    else if ((d -= kCardW - 8) < kCardH - 8)
      p = {kCardW - 8.0f, 8 + d};
    else if ((d -= kCardH - 8) < kCardW - 8)
      p = {kCardW - 8 - d, kCardH - 8.0f};
    else
      p = {8, kCardH - 8 - (d - (kCardW - 8))};
    c.draw(circle(p.x, p.y, 3), rgb(255, 255, 255, 0.85f));
  }
  // The plus disc is centred at y 170, above the two text lines at 292 and 334.
  c.draw(circle(kCardW / 2.0f, 170, 56), rgb(255, 255, 255, 0.9f));
  drawIcon(c, Icon::Plus, kCardW / 2.0f, 170, 80, hex(0x2F86D6));
  Canvas::TextStyle ts = textStyle(34, kWhite, kCardW - 40.0f);
  ts.shadowBlur = 3;
  c.text("MORE", kCardW / 2.0f, 292, ts);
  c.text("LEVELS", kCardW / 2.0f, 334, ts);
  return c;
}

// The shadow is drawn on a larger canvas than the card so the blur has room to spread.
Canvas cardShadow() {
  // The shadow quad is 347/330 of the card: the card's outline sits in its middle.
  const int w = 290, h = 420;
  Canvas c(w, h);
  // Each margin is half of the 17/347 share of the canvas: mx = 290·17/347/2 ≈ 7.1 and my =
  // 420·17/347/2 ≈ 10.3.
  const float mx = w * (1 - 330.0f / 347) / 2, my = h * (1 - 330.0f / 347) / 2;
  // The shape is shifted 4 pixels down, so the blurred shadow falls below the card.
  c.draw(roundRect(mx, my + 4, w - mx, h - my + 4, 14), rgb(0, 0, 0, 0.55f));
  c.blur(10);
  return c;
}

// The user levels hang a fetched card's pencil over the start of its tag: the tag's words
// begin after the pencil's disc and its shadow (they reach 19 of its pixels in), so the
// ribbon's start is all it covers. Still inside the card's face on the right.
constexpr float kTagWordsLeft = 24.0f;

Canvas tag(const std::string& text, Rgba body) {
  const int w = 140, h = 44;
  Canvas c(w, h);
  // The ribbon has a flat left end and a notch cut 12 pixels into its right end: the points (136,
  // 6), (124, 22) and (136, 38).
  const Shape ribbon = polygon({{4, 6}, {w - 4.0f, 6}, {w - 16.0f, h / 2.0f}, {w - 4.0f, h - 6.0f}, {4, h - 6.0f}});
  c.shadow(ribbon, rgb(0, 0, 0, 0.45f), 4, 0, 2);
  c.draw(ribbon, fill::vertical(6, h - 6.0f, {{0, lighter(body, 0.15f)}, {1, darker(body, 0.2f)}}));
  // A one-pixel light line near the top gives the ribbon a highlight.
  c.draw(rect(4, 9, w - 10.0f, 10), rgb(255, 255, 255, 0.4f));
  // From kTagWordsLeft to the notch, 18 short of the right end.
  const float right = w - 18.0f;
  Canvas::TextStyle ts = textStyle(16, kWhite, right - kTagWordsLeft);
  ts.outline = 1.5f;
  ts.outlineColour = darker(body, 0.55f);
  // With right = 122, the words are centred at x 73 and kept within 98 pixels. The outline takes a
  // darker shade of the ribbon's own colour.
  c.text(text, (kTagWordsLeft + right) / 2.0f, h / 2.0f + 8, ts);
  return c;
}

// `seed` is passed straight to drawScenery, so each theme can ask for its own variation of its
// scenery.
Canvas themeIcon(Scenery s, const std::string& label, int seed) {
  const int w = 154, h = 110;
  Canvas c(w, h);
  Canvas pic(w, h);
  drawScenery(pic, s, 3, 3, w - 3.0f, h - 3.0f, seed);
  const Shape frame = roundRect(3, 3, w - 3.0f, h - 3.0f, 10);
  // The picture is clipped to the frame shrunk by 2 pixels, which leaves a white border of the
  // frame showing around it.
  clipTo(pic, grow(frame, -2));
  c.draw(frame, kWhite);
  c.place(pic, 0, 0);
  // The dark label band is drawn before the whole canvas is clipped to the frame, so the band's
  // lower corners follow the frame's rounding.
  c.draw(rect(5, h - 30.0f, w - 5.0f, h - 5.0f), rgb(0, 0, 0, 0.45f));
  clipTo(c, frame);
  // The label is written after the clip, inside the band: its baseline is at y 99, within the
  // band's 80 to 105.
  c.text(label, w / 2.0f, h - 11.0f, textStyle(15, kWhite, w - 20.0f));
  return c;
}

// `d` indexes both kNames and palette::kDifficulty and must be 0 to 3.
Canvas difficultyBadge(int d) {
  static const char* kNames[4] = {"EASY", "MEDIUM", "HARD", "EXTREME"};
  const int w = 180, h = 64;
  Canvas c(w, h);
  // With h = 64, the corner radius is 27, so the pill's ends are round.
  const Shape pill = roundRect(4, 4, w - 4.0f, h - 6.0f, (h - 10) / 2.0f);
  c.shadow(pill, rgb(0, 0, 0, 0.4f), 5, 0, 2);
  c.draw(pill, kWhite);
  const Rgba body = palette::kDifficulty[d];
  c.draw(grow(pill, -3), fill::vertical(4, h - 6.0f, {{0, lighter(body, 0.15f)}, {1, darker(body, 0.2f)}}));
  // The badge shows d + 1 chevrons, 9 pixels apart, at x 26, 35, 44 and 53. Each reaches 3 pixels
  // right of its x, so four end at 56.
  for (int i = 0; i <= d; ++i) {
    const float cx = 26 + i * 9.0f;
    c.draw(polygon({{cx - 5, h / 2.0f - 9}, {cx + 3, h / 2.0f - 1}, {cx - 5, h / 2.0f + 7}, {cx - 1, h / 2.0f - 1}}),
           kWhite);
  }
  // The name keeps to the room right of the most chevrons (four end at 56) and left of the
  // pill's round end, a few pixels clear of both: "EXTREME" touched its chevrons.
  Canvas::TextStyle ts = textStyle(22, kWhite, 96.0f);
  ts.outline = 2;
  ts.outlineColour = darker(body, 0.55f);
  // Centred at 112 with a width of 96, the name spans x 64 to 160: clear of the chevrons and short
  // of the pill's round end at 176.
  c.text(kNames[d], 112.0f, h / 2.0f + 8, ts);
  return c;
}

Canvas numberBadge(const std::string& n) {
  Canvas c(90, 90);
  // The shadow, the white disc and the blue face share one centre. The 38 − 33 radii leave a
  // 5-pixel white rim.
  c.shadow(circle(45, 44, 38), rgb(0, 0, 0, 0.4f), 5, 0, 2);
  c.draw(circle(45, 44, 38), kWhite);
  c.draw(circle(45, 44, 33), fill::vertical(6, 84, {{0, hex(0x4FB6F7)}, {1, hex(0x1C6BC0)}}));
  // The baseline is 21 pixels below the disc's centre, half the 42 text size.
  c.text(n, 45, 44 + 21, textStyle(42, kWhite));
  return c;
}

Canvas okSign() {
  Canvas c(120, 120);
  // Built the same way as numberBadge, with a 6-pixel rim and a check icon instead of text.
  c.shadow(circle(60, 58, 50), rgb(0, 0, 0, 0.4f), 6, 0, 3);
  c.draw(circle(60, 58, 50), kWhite);
  c.draw(circle(60, 58, 44), fill::vertical(10, 110, {{0, hex(0x7FD35E)}, {1, hex(0x3C9A2E)}}));
  drawIcon(c, Icon::Check, 60, 58, 70, kWhite);
  return c;
}

Canvas nameField() {
  const int w = 420, h = 70;
  Canvas c(w, h);
  const Shape field = roundRect(4, 4, w - 4.0f, h - 4.0f, 14);
  // A 4-pixel border in the stripe blue frames a dark gradient. A faint underline runs at y 54 to
  // 56; no text is written here.
  c.draw(field, hex(0x2F86D6));
  c.draw(grow(field, -4), fill::vertical(0, h, {{0, hex(0x132338)}, {1, hex(0x22395A)}}));
  c.draw(rect(20, h - 16.0f, w - 20.0f, h - 14.0f), rgb(255, 255, 255, 0.25f));
  return c;
}

// One function yields two sprites: the gold knob when `handle` is set, otherwise the track.
Canvas lightSlider(bool handle) {
  if (handle) {
    Canvas c(48, 28);
    const Shape k = roundRect(3, 3, 45, 24, 8);
    c.shadow(k, rgb(0, 0, 0, 0.5f), 4, 0, 2);
    c.draw(k, kWhite);
    c.draw(grow(k, -3), fill::vertical(3, 24, {{0, palette::kGold}, {1, palette::kOrange}}));
    return c;
  }
  Canvas c(40, 220);
  const Shape t = roundRect(12, 6, 28, 214, 8);
  c.draw(t, kWhite);
  // The track fades from pale yellow at the top to dark blue at the bottom, with the sun icon
  // drawn at the top end.
  c.draw(grow(t, -2.5f), fill::vertical(6, 214, {{0, hex(0xFFE9A6)}, {1, hex(0x2B3D55)}}));
  drawIcon(c, Icon::Sun, 20, 20, 16, palette::kOrange);
  return c;
}

Canvas lightDirection() {
  Canvas c(120, 120);
  c.shadow(circle(60, 58, 52), rgb(0, 0, 0, 0.4f), 6, 0, 3);
  c.draw(circle(60, 58, 52), rgb(255, 255, 255, 0.9f));
  c.draw(circle(60, 58, 47), rgb(30, 45, 70, 0.85f));
  // Twelve ticks 30 apart make one full turn around (60, 58). Each is a 4 by 8 bar, 36 to 44
  // pixels above the centre, before rotation.
  for (int i = 0; i < 12; ++i) c.draw(rotated(rect(58, 14, 62, 22), 60, 58, i * 30.0f), rgb(255, 255, 255, 0.6f));
  drawIcon(c, Icon::Sun, 60, 58, 40, palette::kGold);
  return c;
}

// A framed help picture: a title strip and an illustration.
Canvas helpPicture(int w, int h, const std::string& title, const std::string& caption) {
  Canvas c(w, h);
  // The frame is inset 8 pixels at the bottom, not 6, leaving room for the shadow drawn 3 pixels
  // lower.
  const Shape frame = roundRect(6, 6, w - 6.0f, h - 8.0f, 18);
  c.shadow(frame, rgb(0, 0, 0, 0.55f), 8, 0, 3);
  c.draw(frame, kWhite);
  c.draw(grow(frame, -5), fill::vertical(0, h, {{0, hex(0x24405F)}, {1, hex(0x142538)}}));
  Canvas::TextStyle ts = textStyle(24, palette::kGold, w - 40.0f);
  ts.shadowBlur = 3;
  // Callers get back the framed picture with only its title and optional caption written, and draw
  // the illustration into it themselves.
  c.text(title, w / 2.0f, 42, ts);
  if (!caption.empty()) c.text(caption, w / 2.0f, h - 24.0f, textStyle(15, kWhite, w - 40.0f));
  return c;
}

}  // namespace

std::vector<SpriteArt> paintCardSprites() {
  std::vector<SpriteArt> out;
  // Sprites are stored in the order they are added, each under the file name it is given.
  auto add = [&](const std::string& name, Canvas image) { out.push_back({name, std::move(image)}); };
  // The tutorial card is the only one using rider(0) and a gold question disc; it has no caption.
  add("Card-00-Tutorial.tga", photoCard(
                                  palette::kGreen,
                                  [](Canvas& p, float x0, float y0, float x1, float y1) {
                                    drawScenery(p, Scenery::GreenHills, x0, y0, x1, y1, 50);
                                    drawBikeRider(p, x0 + 40, y1 - 20, 0.68f, 0, rider(0));
                                    p.draw(circle(x1 - 42, y0 + 40, 26), palette::kGold);
                                    drawIcon(p, Icon::Question, x1 - 42, y0 + 40, 36, kWhite);
                                  },
                                  false));
  static const char* kNames[4] = {"01-Easy", "02-Medium", "03-Hard", "04-Extreme"};
  // Each difficulty yields two cards, open and locked, named from the same table.
  for (int d = 0; d < 4; ++d) {
    add(std::string("Card-") + kNames[d] + ".tga", difficultyCard(d, false));
    add(std::string("Card-Locked-") + kNames[d] + ".tga", difficultyCard(d, true));
  }
  add("Card-Shadow.png", cardShadow());
  add("Card-05-User.tga", userCard(false));
  add("Card-06-UserMenu.tga", userCard(true));
  add("Card-Number-Plate.png", userNumberPlate());
  add("Card-07-Joker-Tolvar.tga", jokerCard(true));
  add("Card-08-Joker-Pellino.tga", jokerCard(false));
  add("Card-10-More.png", moreCard());
  add("Card-Tag-Online.png", tag("ONLINE", hex(0x2F86D6)));
  add("Card-Tag-Downloaded.png", tag("DOWNLOADED", hex(0x1F9E8F)));
  add("Card-Tag-MyLevel.png", tag("MY LEVEL", palette::kOrange));
  add("Card-Tag-NewLevel.png", tag("NEW!", palette::kRed));
  add("Card-Tag-FeaturedUserLevel.tga", tag("FEATURED", hex(0xD9A21B)));
  add("Card-Tag-ContestWinner.tga", tag("WINNER", palette::kPurple));
  // The green style overrides only the top and bottom colours; the blue one is
  // default-constructed.
  TileStyle green;
  green.top = hex(0x7FD35E);
  green.bottom = hex(0x3C9A2E);
  const TileStyle blue;
  add("Button-Create.tga", wideButton(200, 70, Icon::Plus, "CREATE", green));
  // Each pressed button reuses its normal button's icon and label, with the style passed through
  // pressedStyle.
  add("Button-Create-Pressed.tga", wideButton(200, 70, Icon::Plus, "CREATE", pressedStyle(green)));
  add("Button-Download.tga", wideButton(200, 70, Icon::Download, "DOWNLOAD", blue));
  add("Button-Download-Pressed.tga", wideButton(200, 70, Icon::Download, "DOWNLOAD", pressedStyle(blue)));
  return out;
}

std::vector<SpriteArt> paintEditorSprites() {
  std::vector<SpriteArt> out;
  auto add = [&](const std::string& name, Canvas image) { out.push_back({name, std::move(image)}); };
  const TileStyle blue;
  TileStyle green;
  green.top = hex(0x7FD35E);
  green.bottom = hex(0x3C9A2E);
  TileStyle red;
  red.top = hex(0xF26A5A);
  red.bottom = hex(0xA8231A);
  TileStyle gold;
  gold.top = hex(0xFFD45A);
  gold.bottom = hex(0xE08A12);
  struct Tool {
    const char* name;
    Icon icon;
    const char* label;
    TileStyle style;
  };
  // Each tool below yields a normal and a pressed 96-pixel tile, 16 files in all. Only the style
  // decides the tile's colour.
  const Tool tools[] = {{"TestLevel", Icon::Play, "TEST", green},    {"Camera", Icon::Camera, "CAMERA", blue},
                        {"Delete", Icon::Trash, "DELETE", red},      {"Locations", Icon::Pin, "GO TO", blue},
                        {"Texture", Icon::Texture, "TEXTURE", blue}, {"SnapOff", Icon::GridOff, "SNAP OFF", blue},
                        {"SnapOn", Icon::Grid, "SNAP ON", green},    {"Light", Icon::Bulb, "LIGHT", gold}};
  for (const Tool& t : tools) {
    add(std::string("Level-Editor-Item-") + t.name + ".tga", tileButton(96, 96, t.icon, t.label, t.style));
    add(std::string("Level-Editor-Item-") + t.name + "-Pressed.tga",
        tileButton(96, 96, t.icon, t.label, pressedStyle(t.style)));
  }
  add("Level-Editor-LevelName-InputArea.png", nameField());
  add("Level-Editor-No1.png", numberBadge("1"));
  add("Level-Editor-No2.png", numberBadge("2"));
  add("Level-Editor-OK-Sign.png", okSign());
  // Each theme passes its own seed, 60 to 65.
  add("Level-Editor-Theme-GreenHills.tga", themeIcon(Scenery::GreenHills, "HILLS", 60));
  add("Level-Editor-Theme-ColdMountains.tga", themeIcon(Scenery::ColdMountains, "MOUNTAINS", 61));
  add("Level-Editor-Theme-Desert.tga", themeIcon(Scenery::Desert, "DESERT", 62));
  add("Level-Editor-Theme-BlueNight.tga", themeIcon(Scenery::BlueNight, "NIGHT", 63));
  add("Level-Editor-Theme-HardRocks.tga", themeIcon(Scenery::HardRocks, "ROCKS", 64));
  add("Level-Editor-Theme-Moon.tga", themeIcon(Scenery::Moon, "MOON", 65));
  // The numbers passed here index difficultyBadge's name table, so 0 to 3 match Easy to Extreme.
  add("Level-Editor-Difficulty-Easy.tga", difficultyBadge(0));
  add("Level-Editor-Difficulty-Medium.tga", difficultyBadge(1));
  add("Level-Editor-Difficulty-Hard.tga", difficultyBadge(2));
  add("Level-Editor-Difficulty-Extreme.tga", difficultyBadge(3));
  add("Level-Editor-Item-LightDirection.tga", lightDirection());
  add("Level-Editor-Item-LightHeight.tga", lightSlider(false));
  add("Level-Editor-Item-LightHeight-Handle.tga", lightSlider(true));
  {
    // Help 1: drag an object from the strip on the left into the level.
    Canvas c = helpPicture(300, 260, "BUILD", "DRAG OBJECTS INTO THE LEVEL");
    // A translucent strip on the left holds three items; the middle one is gold.
    c.draw(roundRect(24, 64, 70, 222, 8), rgb(255, 255, 255, 0.25f));
    for (int i = 0; i < 3; ++i)
      c.draw(roundRect(34, 74.0f + i * 50, 60, 100.0f + i * 50, 4), i == 1 ? palette::kGold : hex(0xC08A52));
    c.draw(roundRect(180, 150, 230, 200, 5), hex(0xC08A52));
    c.draw(ring(roundRect(174, 144, 236, 206, 8), 2.5f), rgb(255, 255, 255, 0.8f));
    for (int i = 0; i < 7; ++i) c.draw(circle(74 + i * 15.0f, 124 + i * 3.5f, 2.5f), rgb(255, 255, 255, 0.8f));
    drawIcon(c, Icon::Next, 164, 148, 22, kWhite);
    // A green line beneath the object serves as ground.
    c.draw(rect(86, 206, 280, 210), hex(0x5DB84B));
    add("Tutorial-Screen-03.tga", std::move(c));
  }
  {
    // Help 2: ride the level to test it, then share it.
    Canvas c = helpPicture(300, 260, "TEST & SHARE", "FINISH IT ONCE TO SHARE IT");
    // The help picture reuses the real TEST tile, placed at (30, 70) before the arrow, rider and
    // flag.
    Canvas t = tileButton(84, 84, Icon::Play, "TEST", green);
    c.place(t, 30, 70);
    drawIcon(c, Icon::Next, 136, 112, 28, kWhite);
    drawBikeRider(c, 170, 170, 0.62f, 10, rider(1));
    drawIcon(c, Icon::Flag, 262, 128, 44, palette::kGold);
    c.draw(rect(150, 170, 280, 174), hex(0x5DB84B));
    add("Tutorial-Screen-04.tga", std::move(c));
  }
  return out;
}

std::vector<SpriteArt> paintTutorialSprites() {
  // Unlike the other painters, this one pushes its two pictures straight into the vector.
  std::vector<SpriteArt> out;
  {
    // Driving: the up arrow accelerates, the down arrow brakes.
    Canvas c = helpPicture(380, 240, "DRIVE", "");
    // The two key caps differ only in the last argument, 0 and 180. Each label is written at x 112
    // beside its key, with a default style changed only in size and align.
    drawKeyCap(c, 30, 66, 64, "", 0);
    c.text("ACCELERATE", 112, 108, [] {
      Canvas::TextStyle s;
      s.size = 17;
      s.align = 0;
      return s;
    }());
    drawKeyCap(c, 30, 148, 64, "", 180);
    c.text("BRAKE", 112, 190, [] {
      Canvas::TextStyle s;
      s.size = 17;
      s.align = 0;
      return s;
    }());
    drawBikeRider(c, 262, 196, 0.62f, 0, rider(1));
    // Three short capsules, each shifted 4 left and 12 down from the one before, are drawn beside
    // the rider.
    for (int i = 0; i < 3; ++i)
      c.draw(capsule({236.0f - i * 4, 150.0f + i * 12}, {250.0f - i * 4, 150.0f + i * 12}, 2),
             rgb(255, 255, 255, 0.7f));
    // The ground line starts at y 196, the same y given to the rider.
    c.draw(rect(220, 196, 364, 200), hex(0x5DB84B));
    out.push_back({"Tutorial-Screen-01.tga", std::move(c)});
  }
  {
    // Leaning: left leans back, right leans forward.
    Canvas c = helpPicture(380, 240, "LEAN", "");
    // Here the key caps take angles 270 and 90.
    drawKeyCap(c, 30, 66, 64, "", 270);
    c.text("LEAN BACK", 112, 108, [] {
      Canvas::TextStyle s;
      s.size = 17;
      s.align = 0;
      return s;
    }());
    drawKeyCap(c, 30, 148, 64, "", 90);
    c.text("LEAN FORWARD", 112, 190, [] {
      Canvas::TextStyle s;
      s.size = 17;
      s.align = 0;
      return s;
    }());
    // Beside the shorter "LEAN BACK", clear of "LEAN FORWARD" below it.
    drawBikeRider(c, 300, 124, 0.55f, 24, rider(1));
    // The ground line starts at y 124, the same y given to the rider.
    c.draw(rect(250, 124, 364, 128), hex(0x5DB84B));
    out.push_back({"Tutorial-Screen-02.tga", std::move(c)});
  }
  return out;
}

}  // namespace assetgen
