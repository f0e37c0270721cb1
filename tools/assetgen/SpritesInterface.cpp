// Menus, buttons, the riding HUD, the loading pictures and the character panel. Pixel
// sizes are those of a 768-pixel-high screen: the screens draw every sprite at its size
// times the screen height / 768, so these sizes are the layout.
#include <cmath>
#include <string>

#include "tools/assetgen/Sprites.h"

namespace assetgen {

namespace {

using namespace shape;
using palette::kWhite;

Canvas plain(int w, int h, Rgba c) {
  Canvas img(w, h);
  img.draw(rect(0, 0, static_cast<float>(w), static_cast<float>(h)), c);
  return img;
}

// A pill bar for the three-part buttons: each end cap fills one third of the picture.
Canvas pillBar(int h, bool pressed) {
  const int w = h * 3 / 2;
  Canvas c(w, h);
  TileStyle st;
  if (pressed) st = pressedStyle(st);
  const float m = 3;
  const Shape outer = roundRect(m, m, w - m, h - m, h / 2.0f - m);
  c.draw(outer, fill::vertical(0, static_cast<float>(h), {{0, hex(0xFFFFFF)}, {1, hex(0xC9DCEE)}}));
  const float b = h * 0.08f;
  const Shape inner = grow(outer, -b);
  c.draw(inner, fill::vertical(m + b, h - m - b, {{0, st.top}, {1, st.bottom}}));
  c.draw(intersect(inner, rect(0, 0, static_cast<float>(w), h * 0.48f)),
         fill::vertical(m + b, h * 0.5f,
                        {{0, rgb(255, 255, 255, pressed ? 0.08f : 0.3f)}, {1, rgb(255, 255, 255, 0.02f)}}));
  return c;
}

Canvas difficultyCard(int d, int variant) {  // variant 0 plain, 1 selected, 2 blue easy
  const int w = 200, h = 150;
  Canvas c(w, h);
  static const char* kNames[4] = {"EASY", "MEDIUM", "HARD", "EXTREME"};
  Rgba body = palette::kDifficulty[d];
  if (variant == 2) body = hex(0x2F86D6);
  const Rgba top = lighter(body, variant == 1 ? 0.3f : 0.15f), bottom = darker(body, 0.3f);
  const float m = 8;
  const Shape card = roundRect(m, m, w - m, h + 30.0f, 22);
  c.shadow(card, rgb(0, 0, 0, 0.45f), 8, 0, 2);
  c.draw(card, variant == 1 ? palette::kGold : kWhite);
  const float border = variant == 1 ? 6.0f : 4.0f;
  const Shape face = grow(card, -border);
  c.addFace({m + border, m + border, w - m - border, h + 30.0f - border, 22.0f - border});
  c.draw(face, fill::grain(fill::vertical(m, static_cast<float>(h), {{0, top}, {1, bottom}}), 0.04f, 11 + d, 6));
  // Stripes that say how hard it is: one to four chevrons under the name, from 42 to 53
  // pixels down: the level lists write the percentage from 56 down (0.37 of the height).
  for (int i = 0; i <= d; ++i) {
    const float cx = w / 2.0f - d * 9.0f + i * 18.0f;
    c.draw(polygon({{cx - 6, 48}, {cx + 2, 42}, {cx + 10, 48}, {cx + 10, 53}, {cx + 2, 47}, {cx - 6, 53}}),
           withAlpha(kWhite, 0.85f));
  }
  Canvas::TextStyle ts;
  ts.size = 17;
  ts.outline = 2.5f;
  ts.outlineColour = darker(body, 0.55f);
  // Ending short of the count bubble the screens hang on the card's top-right corner (from
  // 167 across): "EXTREME" touched it.
  ts.maxWidth = 124.0f;
  ts.tracking = 1;
  // The main menu shows only the top of a card above the bottom bar: the name sits high
  // enough to be read there, and inside the card's border with room to spare at the
  // smallest window (it straddled the border once, and then stood a pixel under the chosen
  // tab's gold border): capitals from 20 to 37 pixels down, their outline from 17.5 to
  // 39.5, under the face's top at 12 (14 on the chosen tab) and above the chevrons.
  c.text(kNames[d], w / 2.0f, 37, ts);
  // A dark well for the percentage the screen writes in the middle.
  c.draw(roundRect(w * 0.22f, h * 0.46f, w * 0.78f, h * 0.72f, 12), rgb(0, 0, 0, 0.22f));
  return c;
}

Canvas checkpointBadge(int kind, int size) {  // 0 empty, 1 extra, 2 some, 3 none, 4 golden figure
  Canvas c(size, size);
  const float r = size / 2.0f - 3, cx = size / 2.0f, cy = size / 2.0f;
  static const Rgba kCol[5] = {hex(0xC9CED6), palette::kGreen, hex(0x2F86D6), palette::kRed, palette::kGold};
  if (kind == 0) {
    c.draw(ring(circle(cx, cy, r - 2), 3), hex(0xB8BEC7));
    c.draw(circle(cx, cy, r - 4), hex(0xEEF1F4));
    return c;
  }
  c.shadow(circle(cx, cy, r), rgb(0, 0, 0, 0.35f), 3, 0, 1.5f);
  c.draw(circle(cx, cy, r), kWhite);
  c.draw(circle(cx, cy, r - 3),
         fill::vertical(0, static_cast<float>(size), {{0, lighter(kCol[kind], 0.2f)}, {1, darker(kCol[kind], 0.2f)}}));
  if (kind == 4) {  // the golden cat figure's head
    const float s = r * 0.55f;
    c.draw(unite(circle(cx, cy + s * 0.15f, s * 0.8f), unite(polygon({{cx - s * 0.8f, cy - s * 0.1f},
                                                                      {cx - s * 0.65f, cy - s * 1.0f},
                                                                      {cx - s * 0.15f, cy - s * 0.5f}}),
                                                             polygon({{cx + s * 0.8f, cy - s * 0.1f},
                                                                      {cx + s * 0.65f, cy - s * 1.0f},
                                                                      {cx + s * 0.15f, cy - s * 0.5f}}))),
           kWhite);
    c.draw(circle(cx - s * 0.3f, cy + s * 0.05f, s * 0.12f), darker(palette::kGold, 0.5f));
    c.draw(circle(cx + s * 0.3f, cy + s * 0.05f, s * 0.12f), darker(palette::kGold, 0.5f));
    return c;
  }
  drawIcon(c, Icon::Flag, cx + 1, cy, r * 1.05f, kWhite);
  if (kind == 1) drawIcon(c, Icon::Plus, cx + r * 0.45f, cy + r * 0.42f, r * 0.55f, kWhite);
  if (kind == 3) c.draw(capsule({cx - r * 0.6f, cy + r * 0.6f}, {cx + r * 0.6f, cy - r * 0.6f}, 2.2f), kWhite);
  return c;
}

// The main menu's checkpoint setting: a plate with flags and the setting's name.
// The checkpoint setting: one plate in three parts, left to right extra, some and none, the
// chosen one lit. Each third of the plate is the part a press there chooses.
Canvas checkpointSetting(int kind) {  // 1 extra, 2 some, 3 none: the part lit
  const int w = 300, h = 72;
  Canvas c(w, h);
  static const char* kLabel[4] = {"", "EXTRA", "SOME", "NONE"};
  static const Rgba kCol[4] = {kWhite, palette::kGreen, hex(0x2F86D6), palette::kRed};
  const Shape plate = roundRect(4, 4, w - 4.0f, h - 6.0f, (h - 10) / 2.0f);
  c.shadow(plate, rgb(0, 0, 0, 0.45f), 6, 0, 2);
  c.draw(plate, kWhite);
  const Shape inner = grow(plate, -3);
  c.draw(inner, fill::vertical(0, static_cast<float>(h), {{0, hex(0x2B3D55)}, {1, hex(0x17233A)}}));
  const float third = w / 3.0f;
  for (int part = 1; part <= 3; ++part) {
    const float x0 = (part - 1) * third, x1 = part * third, mid = (x0 + x1) / 2.0f;
    const bool lit = part == kind;
    if (lit) {
      c.draw(
          intersect(inner, rect(x0 + 2, 0, x1 - 2, static_cast<float>(h))),
          fill::vertical(0, static_cast<float>(h), {{0, lighter(kCol[part], 0.2f)}, {1, darker(kCol[part], 0.25f)}}));
    }
    c.place(checkpointBadge(part, 28), mid - 14, 7, 1.0f, lit ? 1.0f : 0.55f);
    Canvas::TextStyle ts;
    ts.size = 14;
    ts.align = 1;
    ts.maxWidth = third - 14;
    ts.fill = fill::solid(withAlpha(kWhite, lit ? 1.0f : 0.6f));
    c.text(kLabel[part], mid, h - 17.0f, ts);
    if (part < 3) c.draw(rect(x1 - 1, 12, x1 + 1, h - 14.0f), withAlpha(kWhite, 0.45f));
  }
  return c;
}

Canvas loadingPicture(Scenery s, int character, float lean, int seed) {
  const int w = 400, h = 260;
  Canvas c(w, h);
  Canvas pic(w, h);
  drawScenery(pic, s, 0, 0, static_cast<float>(w), static_cast<float>(h), seed);
  drawBikeRider(pic, w * 0.38f, h * 0.76f, 0.95f, lean, rider(character));
  // Motion lines behind the bike.
  for (int i = 0; i < 3; ++i)
    pic.draw(capsule({w * 0.1f, h * (0.5f + 0.07f * i)}, {w * 0.28f - i * 10.0f, h * (0.5f + 0.07f * i)}, 2.5f),
             rgb(255, 255, 255, 0.7f));
  const Shape frame = roundRect(6, 6, w - 6.0f, h - 6.0f, 18);
  c.shadow(frame, rgb(0, 0, 0, 0.6f), 8, 0, 3);
  c.draw(frame, kWhite);
  Canvas clipped(w, h);
  clipped.place(pic, 0, 0);
  // Keep only the inside of the frame.
  auto& px = clipped.pixels();
  const Shape inner = grow(frame, -5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float cover = std::fmax(0.0f, std::fmin(1.0f, 0.5f - inner(x + 0.5f, y + 0.5f)));
      Rgba& p = px[static_cast<std::size_t>(y) * w + x];
      p = {p.r * cover, p.g * cover, p.b * cover, p.a * cover};
    }
  c.place(clipped, 0, 0);
  return c;
}

Canvas sliderBar() {
  const int w = 400, h = 26;
  Canvas c(w, h);
  const Shape groove = roundRect(3, 5, w - 3.0f, h - 5.0f, 8);
  c.draw(groove, kWhite);
  c.draw(grow(groove, -2.5f), fill::vertical(5, h - 5.0f, {{0, hex(0x0E2540)}, {1, hex(0x24507E)}}));
  for (int i = 1; i < 10; ++i)
    c.draw(rect(w * 0.05f + w * 0.09f * i - 1, 10, w * 0.05f + w * 0.09f * i + 1, h - 10.0f),
           rgb(255, 255, 255, 0.35f));
  return c;
}

Canvas sliderKnob() {
  const int w = 40, h = 44;
  Canvas c(w, h);
  const Shape knob = roundRect(4, 3, w - 4.0f, h - 5.0f, 10);
  c.shadow(knob, rgb(0, 0, 0, 0.5f), 5, 0, 2);
  c.draw(knob, kWhite);
  c.draw(grow(knob, -3), fill::vertical(3, static_cast<float>(h), {{0, palette::kGold}, {1, palette::kOrange}}));
  for (int i = -1; i <= 1; ++i)
    c.draw(rect(w / 2.0f + i * 6 - 1, 14, w / 2.0f + i * 6 + 1, h - 16.0f), rgb(120, 70, 0, 0.6f));
  return c;
}

Canvas vignette() {
  Canvas c(64, 128);
  c.draw(rect(0, 0, 64, 128),
         fill::vertical(0, 128, {{0, rgb(0, 0, 0, 0)}, {0.5f, rgb(0, 0, 0, 0.12f)}, {1, rgb(0, 0, 0, 0.55f)}}));
  return c;
}

Canvas meter() {
  const int w = 400, h = 36;
  Canvas c(w, h);
  const Shape track = roundRect(3, 3, w - 3.0f, h - 5.0f, (h - 8) / 2.0f);
  c.shadow(track, rgb(0, 0, 0, 0.45f), 4, 0, 2);
  c.draw(track, rgb(255, 255, 255, 0.9f));
  c.draw(grow(track, -3),
         fill::vertical(0, static_cast<float>(h), {{0, rgb(20, 32, 50, 0.85f)}, {1, rgb(36, 56, 84, 0.85f)}}));
  c.draw(roundRect(30, h / 2.0f - 2.5f, w - 34.0f, h / 2.0f + 1.5f, 2), rgb(255, 255, 255, 0.55f));
  drawIcon(c, Icon::Flag, 17, h / 2.0f - 1, 20, palette::kGreen);
  // The chequered finish.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      c.draw(rect(w - 30.0f + i * 4.5f, h / 2.0f - 10 + j * 4.5f, w - 30.0f + (i + 1) * 4.5f,
                  h / 2.0f - 10 + (j + 1) * 4.5f),
             (i + j) % 2 ? hex(0x111111) : kWhite);
  return c;
}

Canvas plate(int w, int h, const std::string& title, Rgba body, bool leaveRoom) {
  Canvas c(w, h);
  const Shape p = roundRect(8, 8, w - 8.0f, h - 10.0f, 16);
  c.shadow(p, rgb(0, 0, 0, 0.55f), 8, 0, 3);
  c.draw(p, kWhite);
  c.draw(grow(p, -4), fill::vertical(8, h - 10.0f, {{0, lighter(body, 0.2f)}, {1, darker(body, 0.25f)}}));
  c.draw(ring(grow(p, -9), 1.5f), rgb(255, 255, 255, 0.5f));
  Canvas::TextStyle ts;
  ts.size = leaveRoom ? h * 0.2f : h * 0.32f;
  ts.outline = 2.5f;
  ts.outlineColour = darker(body, 0.6f);
  ts.maxWidth = w - 40.0f;
  ts.tracking = 1;
  ts.shadowBlur = 3;
  c.text(title, w / 2.0f, leaveRoom ? h * 0.38f : h / 2.0f + ts.size / 2 - 2, ts);
  if (leaveRoom) c.draw(roundRect(w * 0.14f, h * 0.5f, w * 0.86f, h * 0.8f, 10), rgb(0, 0, 0, 0.35f));
  return c;
}

Canvas socialTile(int size, const std::string& letter, Icon icon, Rgba body, bool pressed, bool round) {
  Canvas c(size, size);
  const float m = 4;
  const Shape s = round ? circle(size / 2.0f, size / 2.0f - 1, size / 2.0f - m)
                        : roundRect(m, m, size - m, size - m - 2, size * 0.2f);
  if (!pressed) c.shadow(s, rgb(0, 0, 0, 0.45f), 5, 0, 2);
  c.draw(s, kWhite);
  const Rgba b = pressed ? darker(body, 0.35f) : body;
  c.draw(grow(s, -3), fill::vertical(0, static_cast<float>(size), {{0, lighter(b, 0.15f)}, {1, darker(b, 0.15f)}}));
  const Rgba ink = pressed ? palette::kPressedLabel : kWhite;
  if (letter.empty()) {
    drawIcon(c, icon, size / 2.0f, size / 2.0f, size * 0.55f, ink);
  } else {
    Canvas::TextStyle ts;
    ts.size = size * 0.45f;
    ts.fill = fill::solid(ink);
    c.text(letter, size / 2.0f, size / 2.0f + ts.size / 2, ts);
  }
  return c;
}

// The rider and bike of a character for the selection carousel.
Canvas characterPortrait(int character) {
  const int w = 300, h = 330;
  Canvas c(w, h);
  c.draw(ellipse(w / 2.0f, h * 0.86f, w * 0.4f, 12), rgb(0, 0, 0, 0.28f));
  drawBikeRider(c, w * 0.2f, h * 0.86f, 1.72f, 0, rider(character));
  return c;
}

}  // namespace

std::vector<SpriteArt> paintInterfaceSprites() {
  std::vector<SpriteArt> out;
  auto add = [&](const std::string& name, Canvas image) { out.push_back({name, std::move(image)}); };
  const TileStyle blue;
  const TileStyle pressed = pressedStyle(blue);
  TileStyle green = blue;
  green.top = hex(0x7FD35E);
  green.bottom = hex(0x3C9A2E);
  TileStyle gold = blue;
  gold.top = hex(0xFFD45A);
  gold.bottom = hex(0xE08A12);
  TileStyle orange = blue;
  orange.top = hex(0xFFA64D);
  orange.bottom = hex(0xD9621A);

  add("black.png", plain(8, 8, hex(0x000000)));
  add("white01.png", plain(8, 8, kWhite));
  add("red01.png", plain(8, 8, hex(0xFF0000)));
  {
    Canvas lb = panel(200, 325, 22, rgb(22, 34, 52, 0.82f), rgb(14, 22, 36, 0.88f), rgb(255, 255, 255, 0.75f), 3);
    lb.draw(roundRect(14, 60, 186, 62, 1), rgb(255, 255, 255, 0.25f));
    lb.draw(roundRect(14, 200, 186, 202, 1), rgb(255, 255, 255, 0.25f));
    add("Leaderboards-Background.tga", std::move(lb));
  }
  add("Button-Blue-Thick.png", pillBar(96, false));
  add("Button-Blue-Thick-Pressed.png", pillBar(96, true));
  add("Button-Blue-Thin.png", pillBar(64, false));
  add("Button-Blue-Thin-Pressed.png", pillBar(64, true));
  add("Menu-Item-Back.tga", wideButton(170, 84, Icon::Back, "BACK", blue));
  add("Menu-Item-Back-Pressed.tga", wideButton(170, 84, Icon::Back, "BACK", pressed));
  add("Menu-Item-Options.tga", wideButton(190, 84, Icon::Gear, "OPTIONS", blue));
  add("Menu-Item-Options-Pressed.tga", wideButton(190, 84, Icon::Gear, "OPTIONS", pressed));
  add("Level-Editor-Pause-Background.png", panel(128, 128, 30, hex(0xFDFBF5), hex(0xE9E4D8), hex(0x2F86D6), 6));
  for (int d = 0; d < 4; ++d) {
    static const char* kNames[4] = {"Easy", "Medium", "Hard", "Extreme"};
    add(std::string("Menu-Item-") + kNames[d] + ".tga", difficultyCard(d, 0));
    add(std::string("Menu-Item-") + kNames[d] + "-Pressed.tga", difficultyCard(d, 1));
  }
  add("Menu-Item-Easy-Blue.tga", difficultyCard(0, 2));
  {
    TileStyle ed = blue;
    ed.top = hex(0x7E8EA6);
    ed.bottom = hex(0x45536B);
    ed.radius = 20;
    // The bottom bar covers the card's lower part: its name stands at the top, over the
    // wrench, clear of the white border and its rounded corners (the face is 10.8 pixels in
    // at the sides, 9.8 at the top, its corners 14.2 round): capitals from 20 to 32 pixels
    // down, 64 wide at most. At 16 high from 12 down, 75 wide, it touched the border at the
    // top and in both corners at the smallest window.
    const auto editorCard = [](const TileStyle& style) {
      Canvas c = tileButton(110, 140, Icon::Wrench, "", style);
      Canvas::TextStyle ts;
      ts.size = 12;
      ts.fill = fill::solid(style.ink);
      ts.maxWidth = 64;
      ts.shadowBlur = 2;
      c.text("EDITOR", 55, 32, ts);
      return c;
    };
    add("Menu-Item-Editor.tga", editorCard(ed));
    TileStyle edp = ed;
    edp.border = palette::kGold;
    edp.top = lighter(ed.top, 0.2f);
    add("Menu-Item-Editor-Pressed.tga", editorCard(edp));
  }
  {
    const int w = 915, h = 34;
    Canvas bar(w, h);
    const Shape b = roundRect(2, 2, w - 2.0f, h - 2.0f, 10);
    bar.draw(b, hex(0x0D1826));
    bar.draw(grow(b, -2), fill::vertical(0, h, {{0, hex(0x3A4E6B)}, {0.5f, hex(0x22324A)}, {1, hex(0x152133)}}));
    bar.draw(rect(12, 4, w - 12.0f, 6), rgb(255, 255, 255, 0.25f));
    add("Menu-Item-Bottom-Bar.tga", std::move(bar));
  }
  {
    Canvas bub(44, 44);
    bub.shadow(circle(22, 21, 19), rgb(0, 0, 0, 0.45f), 4, 0, 2);
    bub.draw(circle(22, 21, 19), kWhite);
    bub.draw(circle(22, 21, 16), fill::vertical(4, 40, {{0, hex(0xFF6B57)}, {1, hex(0xC92A1E)}}));
    add("Menu-Item-NotificationBubble.tga", std::move(bub));
  }
  {
    const int w = 512, h = 384;
    Canvas bg(w, h);
    bg.draw(rect(0, 0, w, h),
            fill::grain(fill::vertical(0, h, {{0, hex(0x2E6FB3)}, {0.6f, hex(0x1D4F8A)}, {1, hex(0x123459)}}), 0.05f, 3,
                        24));
    for (int i = 0; i < 9; ++i)  // soft light rays
      bg.draw(rotated(rect(w / 2.0f - 18, -200, w / 2.0f + 18, h * 1.2f), w / 2.0f, -40, -60 + i * 15.0f),
              rgb(255, 255, 255, 0.035f));
    bg.draw(rect(0, 0, w, h), fill::radial({w / 2.0f, h * 0.45f}, w * 0.75f, rgb(0, 0, 0, 0), rgb(0, 0, 0, 0.45f)));
    add("LevelSelect-Background-01.png", std::move(bg));
  }
  add("Menu-Item-Icon-Empty.tga", checkpointBadge(0, 48));
  add("Menu-Item-Icon-Checkpoints-01-Extra.tga", checkpointBadge(1, 48));
  add("Menu-Item-Icon-Checkpoints-02-Some.tga", checkpointBadge(2, 48));
  add("Menu-Item-Icon-Checkpoints-03-None.tga", checkpointBadge(3, 48));
  add("Menu-Item-Icon-Golden-Pellino.tga", checkpointBadge(4, 48));
  add("Settings-Slider.tga", sliderBar());
  add("Settings-Slider-Button.tga", sliderKnob());
  add("Menu-Item-Checkpoints-01-Extra.tga", checkpointSetting(1));
  add("Menu-Item-Checkpoints-02-Some.tga", checkpointSetting(2));
  add("Menu-Item-Checkpoints-03-None.tga", checkpointSetting(3));
  add("vignette01bottom.png", vignette());
  add("Menu-Item-Achievements.tga", tileButton(150, 100, Icon::Trophy, "ACHIEVEMENTS", gold));
  add("Menu-Item-Achievements-Pressed.tga", tileButton(150, 100, Icon::Trophy, "ACHIEVEMENTS", pressedStyle(gold)));
  add("Menu-Item-Leaderboards.tga", tileButton(150, 100, Icon::Podium, "LEADERBOARDS", blue));
  add("Menu-Item-Leaderboards-Pressed.tga", tileButton(150, 100, Icon::Podium, "LEADERBOARDS", pressed));
  struct Wide {
    const char* name;
    Icon icon;
    const char* label;
    TileStyle style;
  };
  const Wide wides[] = {
      {"Menu-Item-NextLevel", Icon::Next, "NEXT", green},      {"Menu-Item-UnlockNext", Icon::Unlock, "UNLOCK", gold},
      {"Menu-Item-PlayAgain", Icon::Restart, "AGAIN", blue},   {"Menu-Item-LevelList", Icon::List, "LEVELS", blue},
      {"Menu-Item-Resume", Icon::Play, "RESUME", green},       {"Menu-Item-EditLevel", Icon::Pencil, "EDIT", orange},
      {"Menu-Item-Download", Icon::Download, "DOWNLOAD", blue}};
  for (const Wide& b : wides) {
    add(std::string(b.name) + ".tga", wideButton(200, 84, b.icon, b.label, b.style));
    add(std::string(b.name) + "-Pressed.tga", wideButton(200, 84, b.icon, b.label, pressedStyle(b.style)));
  }
  add("Loading-01.tga", loadingPicture(Scenery::GreenHills, 1, 18, 1));
  add("Loading-02.tga", loadingPicture(Scenery::ColdMountains, 3, 10, 2));
  add("Loading-03.tga", loadingPicture(Scenery::Desert, 2, 24, 3));
  add("Loading-04.tga", loadingPicture(Scenery::BlueNight, 5, 6, 4));
  add("Loading-05.tga", loadingPicture(Scenery::Moon, 0, 30, 5));
  add("Button-Twitter.tga", socialTile(96, "", Icon::Bird, hex(0x1DA1F2), false, false));
  add("Button-Twitter-Pressed.tga", socialTile(96, "", Icon::Bird, hex(0x1DA1F2), true, false));
  // The touch controls of the handheld layout; kept so that every name resolves.
  struct Touch {
    const char* name;
    Icon icon;
    Rgba body;
  };
  const Touch touches[] = {{"button_accelerate", Icon::ArrowUp, palette::kGreen},
                           {"button_brake", Icon::Pause, palette::kRed},
                           {"button_lean_left", Icon::Back, hex(0x2F86D6)},
                           {"button_lean_right", Icon::Play, hex(0x2F86D6)}};
  for (const Touch& t : touches) {
    add(std::string(t.name) + ".tga", roundButton(120, t.icon, t.body, false));
    add(std::string(t.name) + "_pressed.tga", roundButton(120, t.icon, t.body, true));
  }
  add("button_meter.tga", meter());
  add("Plate-NewRecord.tga", plate(260, 120, "NEW RECORD!", palette::kOrange, true));
  add("Plate-Crashed.tga", plate(300, 110, "CRASHED!", palette::kRed, false));
  add("Level-Editor-Item-EditLevel.tga", tileButton(96, 96, Icon::Pencil, "EDIT", orange));
  add("Level-Editor-Item-EditLevel-Pressed.tga", tileButton(96, 96, Icon::Pencil, "EDIT", pressedStyle(orange)));
  // The settings' three links open the game's own pages, and show what they open (the names
  // are the slots the settings panel has for them): the help page (a question mark), the
  // credits (a star) and the page on building levels (a pencil).
  add("Settings-Twitter.tga", socialTile(48, "", Icon::Question, hex(0x2E86DE), false, true));
  add("Settings-Blogspot.tga", socialTile(48, "", Icon::Star, hex(0xD4A017), false, true));
  add("Settings-Facebook.tga", socialTile(48, "", Icon::Pencil, hex(0x2E9E5B), false, true));
  {
    // Multiplied into the picture beneath: grey to darker grey, opaque.
    Canvas g1(64, 256), g2(64, 256);
    g1.draw(rect(0, 0, 64, 256), fill::vertical(0, 256, {{0, hex(0x7A8499)}, {1, hex(0x3A4052)}}));
    g2.draw(rect(0, 0, 64, 256), fill::vertical(0, 256, {{0, hex(0xFFFFFF)}, {1, hex(0xC8CCD6)}}));
    add("Tutorial-Gradient-01.tga", std::move(g1));
    add("Tutorial-Gradient-02.tga", std::move(g2));
  }
  add("le_icon_edit.png", socialTile(48, "", Icon::Pencil, palette::kOrange, false, true));
  add("le_icon_delete2.png", socialTile(48, "", Icon::Trash, palette::kRed, false, true));
  add("button_pause.tga", roundButton(80, Icon::Pause, hex(0x2F86D6), false));
  add("button_pause_pressed.tga", roundButton(80, Icon::Pause, hex(0x2F86D6), true));
  add("button_resume.tga", roundButton(80, Icon::Play, palette::kGreen, false));
  add("button_restart.tga", roundButton(80, Icon::Restart, palette::kOrange, false));
  add("button_retry.tga", roundButton(100, Icon::Restart, palette::kRed, false));
  add("button_retry_pressed.tga", roundButton(100, Icon::Restart, palette::kRed, true));
  add("button_camera.tga", roundButton(80, Icon::Camera, hex(0x2F86D6), false));
  add("button_camera_pressed.tga", roundButton(80, Icon::Camera, hex(0x2F86D6), true));
  add("watch-replay-button-example.png", wideButton(220, 84, Icon::Camera, "WATCH REPLAY", blue));
  add("watch-replays-button-example.png", wideButton(220, 84, Icon::Camera, "WATCH REPLAYS", blue));
  add("Menu-Item-Facebook.tga", socialTile(96, "f", Icon::Friends, hex(0x3B5998), false, false));

  // The character-selection panel.
  {
    Canvas title = panel(120, 96, 28, hex(0x2F86D6), hex(0x1C5A9E), kWhite, 3);
    add("Store-Selector-Title.tga", std::move(title));
    Canvas blueBg(64, 64);
    blueBg.draw(rect(0, 0, 64, 64),
                fill::vertical(0, 64, {{0, hex(0x8FD0F5)}, {0.7f, hex(0xCDEBFA)}, {1, hex(0x9BD48A)}}));
    add("Store-Selector-BackgroundBlue.tga", std::move(blueBg));
    Canvas brown = panel(120, 120, 36, hex(0xA8743F), hex(0x7C5129), hex(0x4A2F16), 4);
    for (int i = 0; i < 6; ++i) brown.draw(rect(8, 14.0f + i * 17, 112, 15.0f + i * 17), rgb(60, 35, 15, 0.25f));
    add("Store-Selector-BackgroundBrown.tga", std::move(brown));
    // The frame: a wooden border round an open window and a cream name plate below it.
    const int fw = 300, fh = 330;
    Canvas frame(fw, fh);
    const Shape outer = roundRect(4, 4, fw - 4.0f, fh - 4.0f, 22);
    const Shape window = roundRect(22, 22, fw - 22.0f, fh - 64.0f, 12);
    frame.draw(subtract(outer, window),
               fill::grain(fill::vertical(0, fh, {{0, hex(0xB98149)}, {1, hex(0x8A5A2B)}}), 0.06f, 5, 3));
    frame.draw(ring(window, 3), hex(0x4A2F16));
    frame.draw(ring(outer, 3), hex(0x4A2F16));
    frame.draw(roundRect(40, fh - 56.0f, fw - 40.0f, fh - 14.0f, 10), hex(0xF7EFD9));
    frame.draw(ring(roundRect(40, fh - 56.0f, fw - 40.0f, fh - 14.0f, 10), 2), hex(0x6B4520));
    for (float bx : {14.0f, fw - 14.0f})
      for (float by : {14.0f, fh - 14.0f}) frame.draw(circle(bx, by, 4), hex(0xE6C27A));
    add("Store-Selector-Frame.tga", std::move(frame));
    add("Store-Selector-Description.tga",
        panel(120, 120, 36, rgb(24, 30, 40, 0.9f), rgb(14, 18, 26, 0.92f), rgb(255, 255, 255, 0.6f), 3));
    static const char* kPortraits[6] = {"YoungTolvar", "Rallyvane", "Zadodiz", "Santa", "Vazivadu", "MrCool"};
    for (int ch = 0; ch < 6; ++ch)
      add(std::string("Store-Selector-Character-") + kPortraits[ch] + ".tga", characterPortrait(ch));
  }
  return out;
}

}  // namespace assetgen
