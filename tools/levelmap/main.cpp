// levelmap: draws the built-in levels as the physics sees them, for review. Each level is
// loaded into the level world as the game loads it (palette from the generated models,
// built-in hash check included) and every fixture is drawn in the level's own frame,
// coloured by what it is; the start and finish lines, the checkpoints, the path of a ride
// that only holds accelerate (blue) and, where the level has one, the path of its stored
// finishing ride "<rides>/<stem>.keys" replayed in the real game (orange) go on top. A long
// level is cut into strips of 100 m laid one under the other.
//
//   levelmap <resource folder> <output folder> [--rides DIR] [stem ...]
//
// writes "<stem>.png" per level and, for every difficulty drawn, a contact sheet
// "sheet_<difficulty>.png" of all its levels, and prints one line per level with the ride.
#include <box2d/box2d.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "game/state/GameData.h"
#include "game/world/Checkpoints.h"
#include "game/world/ContactRules.h"
#include "game/world/LevelLoader.h"
#include "game/world/WorldServices.h"
#include "game/world/physics/Physics.h"
#include "platform/Paths.h"
#include "tools/harness/HeadlessGame.h"
#include "tools/harness/KeyScript.h"
#include "tools/levels/LevelCatalogue.h"
#include "tools/levels/LevelSource.h"
#include "tools/levels/LevelWorld.h"
#include "xt/base/FileIO.h"

namespace {

// One colour as three 8-bit channels in red, green, blue order, the order Image stores them in.
struct Rgb {
  unsigned char r, g, b;
};

// A packed RGB raster, row-major with three bytes per pixel and no padding, so row y starts at
// byte 3 * y * w; writePng hands it to stb with that stride.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  Image() = default;
  // px starts zeroed; each pixel is then set at full opacity, which replaces it outright with
  // fill.
  Image(int width, int height, Rgb fill) : w(width), h(height), px(static_cast<std::size_t>(width) * height * 3) {
    for (int i = 0; i < w * h; ++i) set(i % w, i / w, fill);
  }
  // Blends c over the pixel by a: each channel moves the fraction a of the way toward c, so a = 1
  // overwrites and a = 0.5 from 0 toward 200 gives 100. Points off the image are ignored, which
  // lets callers draw shapes that spill over an edge.
  void set(int x, int y, Rgb c, float a = 1.0f) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    unsigned char* p = &px[3 * (static_cast<std::size_t>(y) * w + x)];
    p[0] = static_cast<unsigned char>(p[0] + (c.r - p[0]) * a);
    p[1] = static_cast<unsigned char>(p[1] + (c.g - p[1]) * a);
    p[2] = static_cast<unsigned char>(p[2] + (c.b - p[2]) * a);
  }
  // Copies src at full opacity with its top-left at (ox, oy); whatever falls outside this image is
  // dropped by set.
  void blit(const Image& src, int ox, int oy) {
    for (int y = 0; y < src.h; ++y)
      for (int x = 0; x < src.w; ++x) {
        const unsigned char* p = &src.px[3 * (static_cast<std::size_t>(y) * src.w + x)];
        set(ox + x, oy + y, {p[0], p[1], p[2]});
      }
  }
  // A smaller copy that fits in (mw, mh), averaging the pixels it folds.
  Image shrunk(int mw, int mh) const {
    // f is the shrink factor, never below 1 so an image is never enlarged: 800 x 1000 into 420 x
    // 300 gives f = 1000 / 300, about 3.33, and a 240 x 300 result.
    const double f = std::max({1.0, static_cast<double>(w) / mw, static_cast<double>(h) / mh});
    Image out(std::max(1, static_cast<int>(w / f)), std::max(1, static_cast<int>(h / f)), {0, 0, 0});
    for (int y = 0; y < out.h; ++y)
      for (int x = 0; x < out.w; ++x) {
        int sum[3] = {0, 0, 0}, n = 0;
        // Each output pixel averages the source block from floor(x * f) up to just before floor((x
        // + 1) * f), clipped to the source; an empty block leaves the pixel black.
        for (int sy = static_cast<int>(y * f); sy < std::min(h, static_cast<int>((y + 1) * f)); ++sy)
          for (int sx = static_cast<int>(x * f); sx < std::min(w, static_cast<int>((x + 1) * f)); ++sx) {
            const unsigned char* p = &px[3 * (static_cast<std::size_t>(sy) * w + sx)];
            for (int k = 0; k < 3; ++k) sum[k] += p[k];
            ++n;
          }
        if (n > 0)
          out.set(x, y,
                  {static_cast<unsigned char>(sum[0] / n), static_cast<unsigned char>(sum[1] / n),
                   static_cast<unsigned char>(sum[2] / n)});
      }
    return out;
  }
};

// A 3 x 5 pixel font for the labels: digits, capitals and a few signs.
const char* glyph(char c) {
  // Each glyph is 15 characters, five rows of three read row by row, where '1' marks a lit pixel.
  static const struct {
    char c;
    const char* rows;
  } kGlyphs[] = {
      {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"},  {'3', "111001111001111"},
      {'4', "101101111001001"}, {'5', "111100111001111"}, {'6', "111100111101111"},  {'7', "111001010010010"},
      {'8', "111101111101111"}, {'9', "111101111001111"}, {'A', "010101111101101"},  {'B', "110101110101110"},
      {'C', "011100100100011"}, {'D', "110101101101110"}, {'E', "111100110100111"},  {'F', "111100110100100"},
      {'G', "011100101101011"}, {'H', "101101111101101"}, {'I', "111010010010111"},  {'J', "001001001101010"},
      {'K', "101101110101101"}, {'L', "100100100100111"}, {'M', "101111111101101"},  {'N', "110101101101101"},
      {'O', "010101101101010"}, {'P', "110101110100100"}, {'Q', "010101101110011"},  {'R', "110101110101101"},
      {'S', "011100010001110"}, {'T', "111010010010010"}, {'U', "101101101101111"},  {'V', "101101101101010"},
      {'W', "101101111111101"}, {'X', "101101010101101"}, {'Y', "101101010010010"},  {'Z', "111001010100111"},
      {'_', "000000000000111"}, {'-', "000000111000000"}, {'.', "000000000000010"},  {'!', "010010010000010"},
      {'?', "111001010000010"}, {',', "000000000010100"}, {'\'', "010010000000000"}, {':', "000010000010000"},
  };
  for (const auto& g : kGlyphs)
    if (g.c == c) return g.rows;
  // Characters without a glyph, the space among them, give nullptr and are left blank by text.
  return nullptr;
}

// Draws s with its top-left at (x, y), each font pixel a scale x scale square; lowercase is
// upper-cased first, and every character advances 4 * scale pixels, three for the glyph and one of
// spacing, whether drawn or not.
void text(Image& img, int x, int y, const std::string& s, int scale, Rgb c) {
  for (char ch : s) {
    const char* rows = glyph(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    if (rows != nullptr)
      for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k)
          if (rows[3 * r + k] == '1')
            for (int dy = 0; dy < scale; ++dy)
              for (int dx = 0; dx < scale; ++dx) img.set(x + k * scale + dx, y + r * scale + dy, c);
    x += 4 * scale;
  }
}

constexpr Rgb kSky{236, 240, 246}, kGround{120, 104, 88}, kSolid{150, 110, 70}, kIce{120, 200, 240},
    kLoose{200, 160, 110}, kCoin{240, 200, 20}, kPumpkin{240, 120, 20}, kBomb{40, 40, 40}, kBarrel{210, 40, 40},
    kScenery{205, 205, 215}, kGate{40, 170, 60}, kExtraGate{170, 60, 200}, kGolden{255, 215, 0}, kNitro{60, 60, 220},
    kAnimal{250, 250, 250}, kStart{30, 160, 30}, kFinish{200, 20, 20}, kPath{30, 90, 230}, kStoredPath{240, 120, 20},
    kSign{180, 150, 100};

// Picks a fixture's fill by its physics code, any code not listed being drawn as solid; a dynamic
// prop on a dynamic body is drawn as loose, the same code on any other body type as kAnimal.
Rgb colourOf(std::int32_t code, bool dynamic) {
  switch (code) {
    case physics::kFixtureEdge:
      return kGround;
    case physics::kFixtureBarrel:
      return kBarrel;
    case physics::kFixtureCheckpoint:
      return kGate;
    case physics::kFixtureCoin:
      return kCoin;
    case physics::kFixtureSign:
      return kSign;
    case physics::kFixtureNitro:
      return kNitro;
    case physics::kFixtureBackWall:
      return kScenery;
    case physics::kFixtureBomb:
      return kBomb;
    case physics::kFixturePumpkin:
      return kPumpkin;
    case physics::kFixtureBombPumpkin:
      return {160, 60, 10};
    case physics::kFixtureTexture3Prop:
      return kIce;
    case physics::kFixtureGoldenFigure:
      return kGolden;
    case physics::kFixtureDynamicProp:
      return dynamic ? kLoose : kAnimal;
    default:
      return kSolid;
  }
}

// The map's frame: level metres to pixels of one strip.
struct Frame {
  // x0 is the level x at the first strip's left edge, y0 and y1 the lowest and highest heights
  // shown, ppm pixels per metre and strip the metres per strip; at the defaults a strip is 100 * 8
  // = 800 px wide.
  float x0 = 0, y0 = 0, y1 = 0, ppm = 8.0f, strip = 100.0f;
  int stripW() const { return static_cast<int>(strip * ppm); }
  // Height grows upward in the level but downward in the image, so callers map a height y to row
  // (y1 - y) * ppm.
  int stripH() const { return static_cast<int>((y1 - y0) * ppm); }
};

// Strip s covers level x from x0 + s * strip and sits below a kHeader-pixel title band, each strip
// followed by a kGap-pixel gap.
struct Canvas {
  Frame f;
  int strips = 1;
  Image img;
  static constexpr int kGap = 10, kHeader = 22;
  // Every point of the level lies in one strip; a shape near a cut is drawn in both.
  template <typename Fn>
  void eachStrip(float xlo, float xhi, Fn fn) {
    // Calls fn once per strip that [xlo, xhi] reaches, allowing a metre beyond either edge, with
    // the strip's left level x and top pixel row; with strips 400 px high, strip 2 starts at row
    // 22 + 2 * 410 = 842. Clipping to the strip's width is left to fn.
    for (int s = 0; s < strips; ++s) {
      const float sx0 = f.x0 + s * f.strip;
      if (xhi < sx0 - 1 || xlo > sx0 + f.strip + 1) continue;
      fn(sx0, kHeader + s * (f.stripH() + kGap));
    }
  }
  // Fills by testing the centre of every pixel in the bounding box, clipped to the strip, with the
  // even-odd crossing rule: each edge that straddles the centre's height and crosses to its right
  // flips inside.
  void polygon(const std::vector<b2Vec2>& pts, Rgb c, float a = 1.0f) {
    float xlo = 1e9f, xhi = -1e9f, ylo = 1e9f, yhi = -1e9f;
    for (const b2Vec2& p : pts)
      xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x), ylo = std::min(ylo, p.y), yhi = std::max(yhi, p.y);
    eachStrip(xlo, xhi, [&](float sx0, int oy) {
      const int px0 = static_cast<int>(std::floor((xlo - sx0) * f.ppm)),
                px1 = static_cast<int>(std::ceil((xhi - sx0) * f.ppm));
      const int py0 = static_cast<int>(std::floor((f.y1 - yhi) * f.ppm)),
                py1 = static_cast<int>(std::ceil((f.y1 - ylo) * f.ppm));
      for (int py = std::max(0, py0); py <= std::min(f.stripH() - 1, py1); ++py)
        for (int px = std::max(0, px0); px <= std::min(f.stripW() - 1, px1); ++px) {
          // Pixel centre back in level metres, the inverse of the mapping to (x - sx0) * ppm and
          // (y1 - y) * ppm.
          const float x = sx0 + (px + 0.5f) / f.ppm, y = f.y1 - (py + 0.5f) / f.ppm;
          bool inside = false;
          for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
            if ((pts[i].y > y) != (pts[j].y > y) &&
                x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
              inside = !inside;
          if (inside) img.set(px, oy + py, c, a);
        }
    });
  }
  // Approximated by a 20-sided polygon; 20 steps of 0.31416 rad cover 6.2832 rad, about one full
  // turn.
  void circle(b2Vec2 c, float r, Rgb col, float a = 1.0f) {
    std::vector<b2Vec2> pts;
    for (int k = 0; k < 20; ++k) pts.emplace_back(c.x + r * std::cos(k * 0.31416f), c.y + r * std::sin(k * 0.31416f));
    polygon(pts, col, a);
  }
  // Sets the one pixel holding p in each strip it reaches, skipping it where it falls outside that
  // strip.
  void dot(b2Vec2 p, Rgb c) {
    eachStrip(p.x, p.x, [&](float sx0, int oy) {
      const int px = static_cast<int>((p.x - sx0) * f.ppm), py = static_cast<int>((f.y1 - p.y) * f.ppm);
      if (px >= 0 && px < f.stripW() && py >= 0 && py < f.stripH()) img.set(px, oy + py, c);
    });
  }
  // A dashed line over the full strip height, width pixels wide from x rightward; rows alternate
  // in bands of four between full colour and a half blend, so the map beneath stays visible.
  void vline(float x, Rgb c, int width) {
    eachStrip(x, x, [&](float sx0, int oy) {
      const int px = static_cast<int>((x - sx0) * f.ppm);
      if (px < -width || px > f.stripW() + width) return;
      for (int py = 0; py < f.stripH(); ++py)
        for (int k = 0; k < width; ++k)
          if (px + k >= 0 && px + k < f.stripW()) img.set(px + k, oy + py, c, (py / 4) % 2 ? 1.0f : 0.5f);
    });
  }
};

// The physics world is a quarter turn from the level frame: level x is minus world y and level
// height is world x. Every world point drawn goes through this, and the stored ride's child writes
// positions the same way.
b2Vec2 toLevel(const b2Vec2& p) { return b2Vec2(-p.y, p.x); }

// Paints the level as gd's world holds it at the call, so it must run before a ride moves any
// body.
Canvas drawLevel(GameData& gd, const std::string& label) {
  b2World* world = gd.myWorld();
  Canvas cv;
  // The span starts 4 m past start and finish and widens to every fixture's bounding box plus a
  // metre, read through the same quarter turn as toLevel; height starts at 4 m and a fixture can
  // raise it only up to 60 m.
  float ymax = 4.0f, xmin = gd.level_start().x - 4.0f, xmax = gd.level_finish().x + 4.0f;
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
    if (b == gd.edgeBody()) continue;
    for (b2Fixture* fx = b->GetFixtureList(); fx; fx = fx->GetNext()) {
      const b2AABB box = fx->GetAABB(0);
      ymax = std::max(ymax, std::min(60.0f, box.upperBound.x + 1.0f));
      xmin = std::min(xmin, -box.upperBound.y - 1.0f);
      xmax = std::max(xmax, -box.lowerBound.y + 1.0f);
    }
  }
  cv.f.x0 = xmin;
  cv.f.y0 = -1.0f;
  cv.f.y1 = ymax + 1.0f;
  // Enough strips to cover the span: 250 m of level gives ceil(2.5) = 3 strips, and never fewer
  // than one.
  cv.strips = std::max(1, static_cast<int>(std::ceil((xmax - xmin) / cv.f.strip)));
  // The image starts white; only the strips are repainted below, so the header band and gaps stay
  // white.
  cv.img = Image(cv.f.stripW(), Canvas::kHeader + cv.strips * (cv.f.stripH() + Canvas::kGap), {255, 255, 255});
  for (int s = 0; s < cv.strips; ++s) {
    const int oy = Canvas::kHeader + s * (cv.f.stripH() + Canvas::kGap);
    for (int py = 0; py < cv.f.stripH(); ++py)
      for (int px = 0; px < cv.f.stripW(); ++px) {
        const float y = cv.f.y1 - (py + 0.5f) / cv.f.ppm;
        const float x = cv.f.x0 + s * cv.f.strip + (px + 0.5f) / cv.f.ppm;
        // Below height 0 is ground colour; above it a light grid line is drawn where x lies within
        // 0.17 m past a multiple of 10 m or y within 0.17 m past a multiple of 5 m, about one
        // pixel at 8 px per metre.
        Rgb c = y < 0 ? kGround : kSky;
        if (y >= 0 && (std::fmod(std::fabs(x), 10.0f) < 0.17f || std::fmod(y, 5.0f) < 0.17f)) c = {222, 226, 234};
        cv.img.set(px, oy + py, c);
      }
  }
  // Scenery first, then the solid props, then what the bike collects.
  for (int pass = 0; pass < 3; ++pass)
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
      // The bike's and driver's bodies are skipped so only the level itself is drawn.
      if (b == gd.edgeBody() || b == gd.mainBody() || b == gd.frontWheelBody() || b == gd.backWheelBody() ||
          b == gd.driverCollisionBody() || b == gd.driverPickupBody())
        continue;
      for (b2Fixture* fx = b->GetFixtureList(); fx; fx = fx->GetNext()) {
        const std::int32_t code = physics::fixtureCode(fx);
        // Back walls go in pass 0, sensors in pass 2 and every other fixture in pass 1, so later
        // passes paint over earlier ones.
        const int want = code == physics::kFixtureBackWall ? 0 : fx->IsSensor() ? 2 : 1;
        if (want != pass) continue;
        const Rgb c = colourOf(code, b->GetType() == b2_dynamicBody);
        const b2Transform& t = b->GetTransform();
        // Vertices go through the body's transform into world space, then into the level frame.
        // Back walls blend at 0.6 and checkpoint sensors at 0.3 so what lies behind shows; circles
        // are always opaque, and other shape types are not drawn.
        if (fx->GetType() == b2Shape::e_polygon) {
          const auto* poly = static_cast<const b2PolygonShape*>(fx->GetShape());
          std::vector<b2Vec2> pts;
          for (int k = 0; k < poly->m_count; ++k) pts.push_back(toLevel(b2Mul(t, poly->m_vertices[k])));
          cv.polygon(pts, c, pass == 0 ? 0.6f : code == physics::kFixtureCheckpoint ? 0.3f : 1.0f);
        } else if (fx->GetType() == b2Shape::e_circle) {
          const auto* circle = static_cast<const b2CircleShape*>(fx->GetShape());
          cv.circle(toLevel(b2Mul(t, circle->m_p)), circle->m_radius, c);
        }
      }
    }
  for (std::int32_t i = 0; i < gd.checkpoint_count(); ++i) {
    const checkpoint cp = getCheckpoint(gd, i);
    // Each checkpoint is a 2 px dashed line at its x; type 58 gets the kExtraGate colour, every
    // other type kGate.
    cv.vline(cp.position.x, cp.type == 58 ? kExtraGate : kGate, 2);
  }
  // Start and finish come last and wider, 3 and 4 px, so they stay visible over a checkpoint at
  // the same place.
  cv.vline(gd.level_start().x, kStart, 3);
  cv.vline(gd.level_finish().x, kFinish, 4);
  // Scale 3 makes the label 15 px tall, inside the 22 px header.
  text(cv.img, 4, 4, label, 3, {20, 20, 20});
  return cv;
}

bool writePng(const std::filesystem::path& path, const Image& img) {
  // Three bytes per pixel and a row stride of 3 * w match Image's packed layout; stb returns 0 on
  // failure.
  return stbi_write_png(path.c_str(), img.w, img.h, 3, img.px.data(), img.w * 3) != 0;
}

// The value after `option` on a stored ride's "# check:" line, or "" without one.
std::string checkOption(const std::string& text, const std::string& option) {
  // Only the first check line is read. For "# check: --seed 42 --checkpoint-mode 1" and option
  // "--seed" the value starts after "--seed " and runs to the next space, giving "42"; a value
  // ending the line runs to its end, since npos - from reaches past it.
  const std::size_t line = text.find("# check:");
  if (line == std::string::npos) return "";
  const std::size_t end = text.find('\n', line);
  const std::string check = text.substr(line, end == std::string::npos ? std::string::npos : end - line);
  const std::size_t at = check.find(option + " ");
  if (at == std::string::npos) return "";
  const std::size_t from = at + option.size() + 1;
  return check.substr(from, check.find(' ', from) - from);
}

// The frame's path (level frame, metres) of a stored ride, replayed in the real game with the
// seed and the first checkpoint mode its check line names. The game runs in a child process:
// it sets up process-wide state of its own (the shared game store, the services) that must
// not leak into the next level's throttle ride here. Empty when there is none or it does not
// replay.
std::vector<b2Vec2> storedRidePath(const std::string& resources, const std::string& ridePath,
                                   const std::string& levelPath, std::int32_t luid, bool* finished) {
  // An unreadable ride, or one that does not parse, returns empty without starting a child; a
  // parse error is printed.
  std::vector<b2Vec2> path;
  std::vector<std::uint8_t> bytes;
  if (!readWholeFile(ridePath, bytes)) return path;
  const std::string text(bytes.begin(), bytes.end());
  KeyScript script;
  std::string error;
  if (!parseKeyScript(text, script, error)) {
    std::fprintf(stderr, "levelmap: %s: %s\n", ridePath.c_str(), error.c_str());
    return path;
  }
  int fds[2];
  if (pipe(fds) != 0) return path;
  // Stdio buffers are flushed before forking so text already printed is not also held in the
  // child's copies of them.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return path;
  }
  // In the child the read end is closed, the game is set up from the ride's check-line options and
  // the ride is replayed tick by tick.
  if (child == 0) {
    close(fds[0]);
    HeadlessGame::Options options;
    options.resources = resources;
    const std::string seed = checkOption(text, "--seed");
    if (!seed.empty()) options.seed = static_cast<std::uint32_t>(std::strtoul(seed.c_str(), nullptr, 10));
    const std::string modes = checkOption(text, "--checkpoint-mode");
    if (!modes.empty()) options.checkpointMode = std::atoi(modes.c_str());
    HeadlessGame game(options);
    std::vector<float> out;
    float done = 0.0f;
    if (game.startUp() && game.loadLevel(levelPath, luid) == 0) {
      std::size_t next = 0;
      // Runs up to the script's length, stopping early when a tick fails or the level is finished;
      // each tick first hands over the keys due at t.
      for (std::int64_t t = 0; t < script.length(); ++t) {
        game.deliverKeys(script, next, t);
        if (!game.tick()) break;
        // Positions are sent already turned into the level frame, as toLevel does, as (x, height)
        // pairs.
        if (const b2Body* frame = game.gd().mainBody()) {
          out.push_back(-frame->GetPosition().y);
          out.push_back(frame->GetPosition().x);
        }
        if (game.gd().isFinished()) break;
      }
      done = game.gd().isFinished() ? 1.0f : 0.0f;
    }
    // The stream ends with one flag float, 1 when the game finished and 0 otherwise, including
    // when startup or the load failed, so at least one float is always sent.
    out.push_back(done);
    const char* at = reinterpret_cast<const char*>(out.data());
    std::size_t left = out.size() * sizeof(float);
    // write may take fewer bytes than asked, so the loop resumes where it stopped and gives up on
    // an error.
    while (left > 0) {
      const ssize_t n = write(fds[1], at, left);
      if (n <= 0) break;
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    close(fds[1]);
    // _exit ends the child without running exit handlers or destructors and without flushing
    // stdio, so the copied process state is not torn down in the child.
    _exit(0);
  }
  // The parent closes its write end so the read below sees end of file once the child closes its
  // own.
  close(fds[1]);
  std::vector<char> got;
  char buffer[65536];
  // Collects everything the child sent until end of file; the child is reaped after.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) got.insert(got.end(), buffer, buffer + n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A trailing partial float is dropped; an empty stream, or a child that did not exit normally
  // with status 0, gives an empty path and leaves *finished untouched.
  std::vector<float> values(got.size() / sizeof(float));
  std::memcpy(values.data(), got.data(), values.size() * sizeof(float));
  if (values.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return path;
  *finished = values.back() == 1.0f;
  // All values but the last are (x, height) pairs; with 2k + 1 values the loop takes i = 0, 2,
  // ..., 2k - 2, every pair and never the flag.
  for (std::size_t i = 0; i + 2 < values.size(); i += 2) {
    path.emplace_back(values[i], values[i + 1]);
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: levelmap <resource folder> <output folder> [stem ...]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string resources = argv[1];
  const fs::path out = argv[2];
  fs::create_directories(out);
  // Rides default to RV_RIDES_DIR and "--rides DIR" replaces it; every other argument is a level
  // stem to draw, all levels being drawn when none is given. A "--rides" with nothing after it is
  // taken as a stem.
  std::string rides = RV_RIDES_DIR;
  std::vector<std::string> only;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rides" && i + 1 < argc) {
      rides = argv[++i];
    } else {
      only.push_back(a);
    }
  }
  platform::setResourcesDirOverride(resources);
  // The levels and models come from the resource folder given; nothing is heard or drawn.
  WorldResources levelResources;
  levelResources.setDataPath(resources + "/myResources/");
  WorldServices services;
  services.worldResources = &levelResources;

  // One GameData serves the whole run; missing models only give a warning and the levels are still
  // drawn.
  auto gd = std::make_unique<GameData>();
  if (!levels::registerElementCatalogue(*gd, levelResources.dataPath()))
    std::fprintf(stderr, "levelmap: some models are missing\n");
  // One world for every level, as in the game: each load empties it first.
  b2World world(b2Vec2(0.0f, 0.0f));
  // Contacts in the throttle ride go through myContactListener with this game data and these
  // services.
  myContactListener listener(*gd, services);
  world.SetContactListener(&listener);
  gd->setMyWorld(&world);
  int failures = 0;
  // Difficulties 0 to 3 in turn; each collects its drawn maps for its own contact sheet.
  for (std::int32_t d = 0; d < 4; ++d) {
    std::vector<Image> thumbs;
    std::vector<std::string> labels;
    for (std::int32_t n = 1; n <= levels::levelCount(d); ++n) {
      const std::string stem = levels::levelStem(d, n);
      if (!only.empty() && std::find(only.begin(), only.end(), stem) == only.end()) continue;
      // Set in gd before loadLevel, which is given the same gd.
      gd->setActual_luid(levels::catalogueLuid(d, n));
      gd->setMenu_levels_tab(d);
      gd->setPlayer_checkpoints(1);
      const std::string path = resources + "/myResources/Levels/" + stem + ".dat";
      const std::int32_t code = loadLevel(*gd, services, path, true, true);
      // A failed load is printed with its code, counted and skipped, so no image or thumbnail is
      // made for it.
      if (code != kLevelLoaded) {
        std::printf("%s: load failed (%d)\n", stem.c_str(), code);
        ++failures;
        continue;
      }
      // Drawn before the ride moves anything; its path goes on top afterwards.
      Canvas map = drawLevel(*gd, stem + "  " + levels::catalogueTitle(d, n));
      // Up to 30 * 240 = 7200 ticks; at 30 ticks a second, as the time printed below assumes, that
      // is 240 s of holding accelerate.
      const levels::HoldRide ride = levels::rideHoldingAccelerate(*gd, 30 * 240);
      for (const b2Vec2& p : ride.path) map.dot(p, kPath);
      std::string stored = "no stored ride";
      const std::string ridePath = rides + "/" + stem + ".keys";
      // A stored ride that does not finish counts as a failure; a level without one does not.
      if (fs::exists(ridePath)) {
        bool finished = false;
        const std::vector<b2Vec2> ridden =
            storedRidePath(resources, ridePath, path, levels::catalogueLuid(d, n), &finished);
        for (const b2Vec2& p : ridden) map.dot(p, kStoredPath);
        stored = std::string("stored ride ") + (finished ? "finished" : "did NOT finish");
        if (!finished) ++failures;
      }
      const Image& withPath = map.img;
      std::printf("%s %-24s %s at %.1f s, furthest %.1f of %.1f m; %s\n", stem.c_str(),
                  levels::catalogueTitle(d, n).c_str(),
                  ride.finished  ? "finished"
                  : ride.crashed ? "crashed"
                                 : "stopped",
                  ride.ticks / 30.0f, ride.furthest_x, gd->level_finish().x, stored.c_str());
      if (!writePng(out / (stem + ".png"), withPath)) ++failures;
      // Each thumbnail fits 420 x 300 and is placed 5 px into a 430 x 310 cell, leaving a grey
      // border.
      thumbs.push_back(withPath.shrunk(420, 300));
      labels.push_back(stem);
    }
    // A difficulty with no drawn level, as when the stems given name none of its levels, gets no
    // sheet.
    if (thumbs.empty()) continue;
    const int cols = 4, cw = 430, ch = 310;
    // Rows round up: 10 levels in 4 columns need 3 rows.
    const int rows = static_cast<int>((thumbs.size() + cols - 1) / cols);
    Image sheet(cols * cw, rows * ch, {90, 90, 90});
    for (std::size_t i = 0; i < thumbs.size(); ++i)
      sheet.blit(thumbs[i], static_cast<int>(i % cols) * cw + 5, static_cast<int>(i / cols) * ch + 5);
    if (!writePng(out / ("sheet_" + levels::difficultyName(d) + ".png"), sheet)) ++failures;
  }
  // gd was made before the world and so is destroyed after it; its pointer is cleared first so it
  // never holds the destroyed world.
  gd->setMyWorld(nullptr);
  // Exit 1 when a load, a stored ride or a PNG write failed.
  return failures == 0 ? 0 : 1;
}
