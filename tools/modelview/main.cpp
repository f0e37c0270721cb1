// modelview: draws the generated models with a small software rasteriser onto contact
// sheets, so that they can be judged without starting the game. Each model is shown
// from the side, as the game shows it, with its physics shapes drawn over it (collision
// outlines of the props, the frame pieces and wheels of the bikes, the ragdoll boxes
// of the riders), and from three-quarters above. Back faces are painted magenta, so a
// face wound the wrong way or a hole shows at once; a missing texture shows as a
// magenta check.
//
// usage: modelview <resource folder (the one holding myResources)> <output folder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "render/MaterialFlags.h"
#include "scene/PodScene.h"
#include "tools/assetgen/Output.h"
#include "tools/assetgen/RiderFrame.h"
#include "tools/assetgen/TexturePaint.h"

namespace {

namespace fs = std::filesystem;
using assetgen::tex::Canvas;
using assetgen::tex::Rgb;
namespace rf = assetgen::riderframe;

// Converts degrees to radians in turn, transformed and circle.
constexpr float kPi = 3.14159265f;

// An image decoded to three bytes per pixel, row by row; `missing` stays true until a load fills
// `rgb`, and then sample draws a check pattern instead of reading pixels.
struct Texture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  bool missing = true;
  // Bilinear sample with u and v clamped to [0, 1], so nothing wraps. On a missing texture it
  // gives an 8 by 8 check: u = v = 0.1 gives int(0.8) + int(0.8) = 0, even, so dark purple, while
  // u = 0.2 gives 1, so magenta.
  Rgb sample(float u, float v) const {
    if (missing) return ((int(u * 8) + int(v * 8)) % 2) ? Rgb{1, 0, 1} : Rgb{0.2f, 0, 0.2f};
    // The half-pixel shift puts texel centres on whole coordinates: u = 0.5 on a 4-wide image
    // gives x = 1.5, an even mix of texels 1 and 2.
    const float x = std::clamp(u, 0.0f, 1.0f) * w - 0.5f, y = std::clamp(v, 0.0f, 1.0f) * h - 0.5f;
    const int x0 = std::clamp(int(std::floor(x)), 0, w - 1), y0 = std::clamp(int(std::floor(y)), 0, h - 1);
    // At the last row or column the neighbour is the texel itself, so edges repeat the border
    // colour.
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    // Near u = 0, x is -0.5 and x0 is clamped to 0, so the weight is clamped too and the border
    // texel is used alone.
    const float fx = std::clamp(x - x0, 0.0f, 1.0f), fy = std::clamp(y - y0, 0.0f, 1.0f);
    // Byte offset 3 * (y * w + x) + channel, scaled to 0..1.
    auto at = [&](int xx, int yy, int c) { return rgb[3 * (std::size_t(yy) * w + xx) + c] / 255.0f; };
    float out[3];
    for (int c = 0; c < 3; ++c)
      out[c] = (at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx) * (1 - fy) +
               (at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx) * fy;
    return {out[0], out[1], out[2]};
  }
};

// Loads textures by file name under one folder, each name once. A failed load is cached too, as a
// missing texture, so it is never tried again. Returned pointers live as long as this object,
// since the map owns each texture through a unique_ptr.
class Textures {
 public:
  explicit Textures(std::string dir) : dir_(std::move(dir)) {}
  const Texture* get(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second.get();
    auto t = std::make_unique<Texture>();
    int n = 0;
    // Asking for 3 channels makes stb give RGB whatever the file holds; `n` receives the file's
    // own channel count and is not used.
    if (std::uint8_t* p = stbi_load((dir_ + name).c_str(), &t->w, &t->h, &n, 3)) {
      // The pixels are copied out so the stb buffer can be freed at once.
      t->rgb.assign(p, p + std::size_t(t->w) * t->h * 3);
      t->missing = false;
      stbi_image_free(p);
    }
    return (cache_[name] = std::move(t)).get();
  }

 private:
  std::string dir_;
  std::map<std::string, std::unique_ptr<Texture>> cache_;
};

// A vertex already moved into the frame being drawn: position, unit normal, texture coordinates.
struct V {
  float p[3], n[3], uv[2];
};
struct Tri {
  V v[3];
  // Null when the node has no textured material; render then draws it grey.
  const Texture* tex;
  bool unlit = false;  // shines by itself: drawn at its texture's colour, unshaded, as the game does
};

// A 4x4 affine transform acting on column vectors: m[r][c].
struct Xf {
  // Starts as the identity; the bottom row 0 0 0 1 is implied, not stored.
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  static Xf move(float x, float y, float z) {
    Xf t;
    t.m[0][3] = x, t.m[1][3] = y, t.m[2][3] = z;
    return t;
  }
  // Rotation about axis 0 (x), 1 (y) or 2 (z). i and j are the other two axes in cyclic order, so
  // a positive angle about z turns x towards y.
  static Xf turn(int axis, float degrees) {
    Xf t;
    const float a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    t.m[i][i] = c, t.m[i][j] = -s, t.m[j][i] = s, t.m[j][j] = c;
    return t;
  }
  // Composition with `o` applied first: Xf::move(x, y, z) * Xf::turn(2, a) turns a point, then
  // moves it. The translation column is this matrix's own offset plus its rotation of o's offset.
  Xf operator*(const Xf& o) const {
    Xf r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) {
        r.m[i][j] = (j == 3 ? m[i][3] : 0.0f);
        for (int k = 0; k < 3; ++k) r.m[i][j] += m[i][k] * o.m[k][j];
      }
    return r;
  }
  void point(const float in[3], float out[3]) const {
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3];
  }
  // Directions get no translation and are renormalised, so a scaled matrix still yields unit
  // normals; a zero vector stays zero.
  void dir(const float in[3], float out[3]) const {
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
    const float l = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (l > 0)
      for (int i = 0; i < 3; ++i) out[i] /= l;
  }
};

// One model file read once.
struct Model {
  PodScene scene;
  // True only when readFromFile returns 0.
  bool ok = false;
  std::string name;
};

// Always returns a model, even when the file fails to read; `ok` records the outcome. The name
// keeps only the file name, without its folder.
std::unique_ptr<Model> load(const std::string& path) {
  auto m = std::make_unique<Model>();
  m->name = fs::path(path).filename().string();
  m->ok = m->scene.readFromFile(path.c_str()) == 0;
  return m;
}

// False for a null string, so unnamed nodes never match; an empty prefix matches every non-null
// name.
bool startsWith(const char* s, const char* p) { return s && std::strncmp(s, p, std::strlen(p)) == 0; }

// The triangles of a node's mesh, moved by `xf` (after the node's own world matrix
// when `withNode`).
void addNode(std::vector<Tri>& out, Model& model, std::uint32_t index, const Xf& xf, Textures& textures,
             bool withNode) {
  PodScene& sc = model.scene;
  const PodNode& node = sc.nodes[index];
  // The node must be a mesh node: objectIndex is used as a mesh index directly.
  const SPODMesh& mesh = sc.meshes[node.objectIndex];
  Xf world = xf;
  if (withNode) {
    const ToolMATRIXf w = sc.worldMatrix(node);
    Xf n;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) n.m[r][c] = w.f[4 * c + r];
    // The node's own matrix acts first, then `xf`.
    world = xf * n;
  }
  const Texture* tex = nullptr;
  // A texture only when the node has a material and that material names one; otherwise tex stays
  // null.
  if (node.materialIndex >= 0 && sc.materials[node.materialIndex].textureIndex >= 0)
    tex = textures.get(sc.textures[sc.materials[node.materialIndex].textureIndex].name);
  const bool unlit = node.materialIndex >= 0 && (sc.materials[node.materialIndex].flags & rv::material::kUnlit);
  const std::uint8_t* pos = mesh.dataOf(mesh.sVertex);
  const std::uint8_t* nor = mesh.dataOf(mesh.sNormals);
  // Only the first UV channel is read.
  const std::uint8_t* uv = mesh.nNumUVW ? mesh.dataOf(mesh.psUVW[0]) : nullptr;
  const std::uint8_t* idx = mesh.dataOf(mesh.sFaces);
  // A mesh without positions or faces adds no triangles. Without normals each vertex faces +z, and
  // without UVs the coordinates stay 0 from V{}.
  if (!pos || !idx) return;
  auto vertex = [&](std::uint32_t i) {
    V v{};
    float p[3], n[3] = {0, 0, 1};
    // Each position is three packed floats read at the attribute's stride.
    std::memcpy(p, pos + i * mesh.sVertex.nStride, 12);
    if (nor) std::memcpy(n, nor + i * mesh.sNormals.nStride, 12);
    if (uv) std::memcpy(v.uv, uv + i * mesh.psUVW[0].nStride, 8);
    world.point(p, v.p);
    world.dir(n, v.n);
    return v;
  };
  for (std::uint32_t f = 0; f < mesh.nNumFaces; ++f) {
    std::uint16_t k[3];
    // Faces are three 16-bit indices, six bytes per face with no padding.
    std::memcpy(k, idx + 6 * f, 6);
    // A face that points past the vertex count is dropped whole.
    if (k[0] >= mesh.nNumVertex || k[1] >= mesh.nNumVertex || k[2] >= mesh.nNumVertex) continue;
    out.push_back({{vertex(k[0]), vertex(k[1]), vertex(k[2])}, tex, unlit});
  }
}

// Overlay shapes: closed polylines in the model's side plane (z ignored).
struct Outline {
  // Closed: render joins the last point back to the first.
  std::vector<std::array<float, 2>> points;
  Rgb colour;
};

struct View {
  // cam applies yaw (about y) first, then pitch (about x).
  float yaw = 0, pitch = 0;  // degrees
  // World window of a side view: centre and units per pixel; 0 fits the models.
  float cx = 0, cy = 0, unitsPerPixel = 0;
};

// Renders triangles into a cell of `size` pixels (2x supersampled), with the overlay
// drawn over them in the side view.
void render(Canvas& sheet, int ox, int oy, int size, const std::vector<Tri>& tris, const std::vector<Outline>& overlay,
            const View& view, const std::string& label) {
  // Draws into a buffer twice the cell size on each side. Depth starts far below any model, since
  // a larger z is nearer the viewer at +z.
  const int ss = 2, n = size * ss;
  std::vector<float> depth(std::size_t(n) * n, -1e30f);
  std::vector<Rgb> px(std::size_t(n) * n, Rgb{0.86f, 0.88f, 0.9f});
  // The background is a vertical gradient from blue at the top to pale at the bottom, replacing
  // the first fill.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      px[std::size_t(y) * n + x] =
          assetgen::tex::blend(Rgb{0.78f, 0.84f, 0.92f}, Rgb{0.93f, 0.93f, 0.9f}, float(y) / n);
  const Xf cam = Xf::turn(0, view.pitch) * Xf::turn(1, view.yaw);
  // A copy, so the caller's triangles stay in world space and can be drawn again from another
  // view.
  std::vector<Tri> vt = tris;
  // Bounds of the camera-space x and y of every vertex and every overlay point; they only matter
  // when the view asks to be fitted.
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (Tri& t : vt)
    for (V& v : t.v) {
      float p[3], nn[3];
      cam.point(v.p, p);
      cam.dir(v.n, nn);
      std::memcpy(v.p, p, 12);
      std::memcpy(v.n, nn, 12);
      lo[0] = std::min(lo[0], p[0]), hi[0] = std::max(hi[0], p[0]);
      lo[1] = std::min(lo[1], p[1]), hi[1] = std::max(hi[1], p[1]);
    }
  // Overlay points are not turned by cam, so they line up only in an unturned side view, the only
  // kind the callers give an overlay.
  for (const Outline& o : overlay)
    for (const auto& q : o.points) {
      lo[0] = std::min(lo[0], q[0]), hi[0] = std::max(hi[0], q[0]);
      lo[1] = std::min(lo[1], q[1]), hi[1] = std::max(hi[1], q[1]);
    }
  float upp = view.unitsPerPixel, cx = view.cx, cy = view.cy;
  if (upp <= 0) {
    // Fitting spreads the larger extent over 84% of the cell: a 200-unit-wide model in a 240-pixel
    // cell gives 200 / 201.6, about 0.99 units per pixel.
    upp = std::max(hi[0] - lo[0], hi[1] - lo[1]) / (size * 0.84f);
    // A single point, or nothing at all, has no extent; 1 unit per pixel keeps the division
    // defined. With nothing to draw, cx = (1e30 - 1e30) / 2 = 0.
    if (upp <= 0) upp = 1;
    cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
  }
  // Pixels per unit in the supersampled buffer, ss / upp.
  const float scale = 1.0f / (upp / ss);
  auto sx = [&](float x) { return (x - cx) * scale + n / 2.0f; };
  // World y points up while buffer rows run down; the picture sits 2% of the cell lower than
  // centre.
  auto sy = [&](float y) { return n / 2.0f - (y - cy) * scale + n * 0.02f; };
  // A fixed light from the upper left, towards the viewer, normalised below.
  float light[3] = {-0.45f, 0.75f, 0.5f};
  const float ll = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
  for (float& c : light) c /= ll;
  for (const Tri& t : vt) {
    const float x0 = sx(t.v[0].p[0]), y0 = sy(t.v[0].p[1]), x1 = sx(t.v[1].p[0]), y1 = sy(t.v[1].p[1]);
    const float x2 = sx(t.v[2].p[0]), y2 = sy(t.v[2].p[1]);
    // Twice the signed screen area; triangles seen edge-on are skipped.
    const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (std::abs(area) < 1e-9f) continue;
    const bool back = area > 0;  // screen y runs down: counter-clockwise faces have negative area
    // The triangle's pixel bounds, clamped to the buffer.
    const int bx0 = std::max(0, int(std::floor(std::min({x0, x1, x2})))),
              bx1 = std::min(n - 1, int(std::ceil(std::max({x0, x1, x2}))));
    const int by0 = std::max(0, int(std::floor(std::min({y0, y1, y2})))),
              by1 = std::min(n - 1, int(std::ceil(std::max({y0, y1, y2}))));
    for (int y = by0; y <= by1; ++y)
      for (int x = bx0; x <= bx1; ++x) {
        const float px0 = x + 0.5f, py0 = y + 0.5f;
        // Edge functions divided by the signed area give weights that are all positive inside the
        // triangle for either winding, so back faces are filled too.
        const float w0 = ((x1 - px0) * (y2 - py0) - (x2 - px0) * (y1 - py0)) / area;
        const float w1 = ((x2 - px0) * (y0 - py0) - (x0 - px0) * (y2 - py0)) / area;
        const float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float z = w0 * t.v[0].p[2] + w1 * t.v[1].p[2] + w2 * t.v[2].p[2];
        float& d = depth[std::size_t(y) * n + x];
        // Keeps the nearer surface; at equal depth the first triangle drawn stays.
        if (z <= d) continue;
        d = z;
        Rgb c;
        if (back) {
          c = {1, 0, 1};
        } else {
          float nn[3];
          // The interpolated normal is not unit length; its length `l` divides the dot products
          // below.
          for (int k = 0; k < 3; ++k) nn[k] = w0 * t.v[0].n[k] + w1 * t.v[1].n[k] + w2 * t.v[2].n[k];
          const float l = std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]);
          const float u = w0 * t.v[0].uv[0] + w1 * t.v[1].uv[0] + w2 * t.v[2].uv[0];
          const float v = w0 * t.v[0].uv[1] + w1 * t.v[1].uv[1] + w2 * t.v[2].uv[1];
          const Rgb base = t.tex ? t.tex->sample(u, v) : Rgb{0.7f, 0.7f, 0.7f};
          // A zero interpolated normal gets a flat 0.5 instead of a direction-based term.
          const float diffuse =
              l > 0 ? std::max(0.0f, (nn[0] * light[0] + nn[1] * light[1] + nn[2] * light[2]) / l) : 0.5f;
          // Half-way vector with the viewer at +z: a soft highlight.
          float h[3] = {light[0], light[1], light[2] + 1};
          const float hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
          // A highlight from the half-way vector raised to the 24th power, so only surfaces facing
          // almost along it brighten.
          const float highlight =
              l > 0 ? std::pow(std::max(0.0f, (nn[0] * h[0] + nn[1] * h[1] + nn[2] * h[2]) / (l * hl)), 24.0f) : 0;
          // 0.42 ambient plus up to 0.7 diffuse, so a face turned straight to the light is scaled
          // by 1.12; the highlight then mixes in at most 18% white.
          c = assetgen::tex::scaled(base, 0.42f + 0.7f * diffuse);
          c = assetgen::tex::blend(c, Rgb{1, 1, 1}, 0.18f * highlight);
          // Unlit triangles drop both shading terms and show the texture colour alone.
          if (t.unlit) c = base;
        }
        px[std::size_t(y) * n + x] = c;
      }
  }
  // Overlay lines, two supersampled pixels wide.
  for (const Outline& o : overlay)
    for (std::size_t i = 0; i < o.points.size(); ++i) {
      const auto& a = o.points[i];
      // The modulo joins the last point to the first.
      const auto& b = o.points[(i + 1) % o.points.size()];
      const float ax = sx(a[0]), ay = sy(a[1]), bx = sx(b[0]), by = sy(b[1]);
      // One step per pixel along the longer axis, so the line has no gaps; both ends are drawn.
      const int steps = int(std::max(std::abs(bx - ax), std::abs(by - ay))) + 1;
      for (int s = 0; s <= steps; ++s) {
        const float x = ax + (bx - ax) * s / steps, y = ay + (by - ay) * s / steps;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const int xx = int(x) + dx, yy = int(y) + dy;
            // Line pixels outside the buffer are skipped, not clamped.
            if (xx >= 0 && yy >= 0 && xx < n && yy < n) px[std::size_t(yy) * n + xx] = o.colour;
          }
      }
    }
  // Each output pixel is the mean of its 2 by 2 block: k / 2 picks the row, k % 2 the column.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Rgb c{0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        const Rgb& p = px[std::size_t(y * 2 + k / 2) * n + x * 2 + k % 2];
        c = {c.r + p.r / 4, c.g + p.g / 4, c.b + p.b / 4};
      }
      sheet.set(ox + x, oy + y, c);
    }
  std::string up = label;
  for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The label is drawn upper-cased in the cell's top-left corner at scale 1.
  sheet.text(ox + 4, oy + 4, up, 1, Rgb{0.1f, 0.1f, 0.15f});
}

// Turns points about the origin by `deg`, then moves them by (x, y), the same order as Xf::move *
// Xf::turn on the parts, so the boxes sit where the meshes are drawn.
std::vector<std::array<float, 2>> transformed(const std::vector<std::array<float, 2>>& pts, float x, float y,
                                              float deg) {
  const float a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
  std::vector<std::array<float, 2>> out;
  for (const auto& p : pts) out.push_back({x + p[0] * c - p[1] * s, y + p[0] * s + p[1] * c});
  return out;
}

// A rectangle from its centre and half extents, corners in counter-clockwise order.
std::vector<std::array<float, 2>> box(float cx, float cy, float hx, float hy) {
  return {{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}};
}

// A circle as a closed 48-point polygon.
std::vector<std::array<float, 2>> circle(float cx, float cy, float r) {
  std::vector<std::array<float, 2>> out;
  for (int i = 0; i < 48; ++i)
    out.push_back({cx + r * std::cos(2 * kPi * i / 48), cy + r * std::sin(2 * kPi * i / 48)});
  return out;
}

const Rgb kPhysics{0.05f, 0.75f, 0.2f}, kRagdoll{0.95f, 0.6f, 0.0f}, kCollision{0.1f, 0.6f, 0.1f};

// The ragdoll box of a rider part in the frame the part is drawn in.
std::vector<std::array<float, 2>> ragdollBox(const std::string& node) {
  if (node == "driver_body") return box(0, 0, rf::kTorsoHalf[0], rf::kTorsoHalf[1]);
  if (node == "driver_head_01") return box(rf::kHeadCentre[0], rf::kHeadCentre[1], rf::kHeadHalf[0], rf::kHeadHalf[1]);
  if (node.find("_arm_") != std::string::npos) return box(0, 0, 17, 5);
  return box(0, 0, 17.5f, 5);
}

// A bike with its rider posed on it (or the bike alone), as the game places the parts.
void addRiderOnBike(std::vector<Tri>& tris, std::vector<Outline>& overlay, Model& bike, Model* driver, float lean,
                    Textures& tex, bool physics) {
  // Bike meshes are placed by name, ignoring their node matrices: a name with "front" goes to the
  // front hub, one with "back" to the back hub (back wins if it has both), and any other stays at
  // the origin.
  for (std::uint32_t i = 0; i < bike.scene.meshNodeCount; ++i) {
    const std::string name = bike.scene.nodes[i].name ? bike.scene.nodes[i].name : "";
    float x = 0, y = 0;
    if (name.find("front") != std::string::npos) x = rf::kFrontHub[0], y = rf::kFrontHub[1];
    if (name.find("back") != std::string::npos) x = rf::kBackHub[0], y = rf::kBackHub[1];
    addNode(tris, bike, i, Xf::move(x, y, 0), tex, false);
  }
  // Frame pieces and wheel circles are outlined only when the bike is drawn alone.
  if (physics && !driver) {
    for (const assetgen::Poly& p : rf::framePieces()) {
      Outline o{{}, kPhysics};
      for (const auto& q : p) o.points.push_back({q.x, q.y});
      overlay.push_back(o);
    }
    overlay.push_back({circle(rf::kFrontHub[0], rf::kFrontHub[1], rf::kFrontRadius), kPhysics});
    overlay.push_back({circle(rf::kBackHub[0], rf::kBackHub[1], rf::kBackRadius), kPhysics});
  }
  if (!driver) return;
  for (const rf::PartPlace& place : rf::riderPose(lean)) {
    // Every driver node whose name equals the place's node is drawn, turned about z by the place's
    // angle and then moved into place.
    for (std::uint32_t i = 0; i < driver->scene.meshNodeCount; ++i)
      if (driver->scene.nodes[i].name && place.node == driver->scene.nodes[i].name)
        addNode(tris, *driver, i, Xf::move(place.x, place.y, place.z) * Xf::turn(2, place.angle), tex, false);
    // A ragdoll box is added for each place even when no node has its name.
    if (physics) overlay.push_back({transformed(ragdollBox(place.node), place.x, place.y, place.angle), kRagdoll});
  }
}

// Counts the files writeIfChanged rewrote and the ones it left as they were.
struct SheetWriter {
  int written = 0, unchanged = 0;
  void write(const Canvas& c, const fs::path& path) {
    assetgen::writeIfChanged(path.string(), c.png()) ? ++written : ++unchanged;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: modelview <resource folder> <output folder>\n");
    // Exits with 2 on wrong usage.
    return 2;
  }
  // The resource folder; model files and texture names are both resolved inside it.
  const std::string data = std::string(argv[1]) + "/myResources/";
  const fs::path outDir = argv[2];
  fs::create_directories(outDir);
  Textures tex(data);
  SheetWriter out;

  // Characters: one row each: the bike with its frame pieces and wheels, the rider on it
  // with the ragdoll boxes, and from three-quarters above sitting, leaning back and
  // leaning forward.
  const char* pairs[6][2] = {{"bike_american.pod", "driver_youngtolvar.pod"}, {"bike_red.pod", "driver_tolvar.pod"},
                             {"bike_yellow.pod", "driver_zadodiz.pod"},       {"bike_white.pod", "driver_santa.pod"},
                             {"bike_black.pod", "driver_vazivadu.pod"},       {"bike_cool.pod", "driver_mrcool.pod"}};
  {
    // Six characters, one row each, five 360-pixel cells across.
    const int cell = 360;
    Canvas sheet(cell * 5, cell * 6);
    for (int row = 0; row < 6; ++row) {
      Canvas single(cell * 5, cell);
      auto bike = load(data + pairs[row][0]);
      auto driver = load(data + pairs[row][1]);
      View side;
      // Fixed windows keep every character at one scale; side2 is centred higher so the seated
      // rider fits.
      side.cx = -2, side.cy = 14, side.unitsPerPixel = 0.56f;
      View side2 = side;
      side2.cy = 30;
      View three;
      three.yaw = -35, three.pitch = 18;
      three.cx = 0, three.cy = 24, three.unitsPerPixel = 0.56f;
      std::vector<Tri> t;
      std::vector<Outline> o;
      // Column 0: the bike alone with its frame pieces and wheels; column 1: the rider with
      // ragdoll boxes.
      addRiderOnBike(t, o, *bike, nullptr, 0, tex, true);
      render(sheet, 0, row * cell, cell, t, o, side, pairs[row][0]);
      t.clear(), o.clear();
      addRiderOnBike(t, o, *bike, driver.get(), 0, tex, true);
      render(sheet, cell, row * cell, cell, t, o, side2, pairs[row][1]);
      t.clear(), o.clear();
      addRiderOnBike(t, o, *bike, driver.get(), 0, tex, false);
      // The three-quarter views get no overlay, since outlines lie in the unturned side plane.
      render(sheet, 2 * cell, row * cell, cell, t, {}, three, "sitting");
      t.clear();
      // Lean values go straight to riderPose: 0.12 for leaning back, -0.2 for leaning forward.
      addRiderOnBike(t, o, *bike, driver.get(), 0.12f, tex, false);
      render(sheet, 3 * cell, row * cell, cell, t, {}, side2, "leaning back");
      t.clear();
      addRiderOnBike(t, o, *bike, driver.get(), -0.2f, tex, false);
      render(sheet, 4 * cell, row * cell, cell, t, {}, three, "leaning forward");
      // Each character on its own sheet as well, at full size.
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell * 5; ++x) single.set(x, y, sheet.get(x, row * cell + y));
      out.write(single, outDir / ("character-" + std::to_string(row) + ".png"));
      // And close up, side and three-quarters, for the details.
      Canvas close(1600, 800);
      View big = side2;
      // 0.24 units per pixel in an 800-pixel cell, more than twice the detail of the 0.56 sheets.
      big.unitsPerPixel = 0.24f;
      t.clear(), o.clear();
      addRiderOnBike(t, o, *bike, driver.get(), 0, tex, false);
      render(close, 0, 0, 800, t, {}, big, pairs[row][1]);
      big.yaw = three.yaw, big.pitch = three.pitch, big.cy = three.cy;
      // The same triangles from three-quarters above, without a label.
      render(close, 800, 0, 800, t, {}, big, "");
      out.write(close, outDir / ("closeup-" + std::to_string(row) + ".png"));
    }
    // The full sheet is written after all six rows are drawn.
    out.write(sheet, outDir / "characters.png");
  }

  // Every other model: the top level ones and the level objects, side view with any
  // collision outline, and three-quarters.
  std::vector<std::string> files;
  // Only these two folders, not their subfolders. Paths relative to the data folder keep the
  // "Constant/" prefix that the props list tests for.
  for (const fs::path& dir : {fs::path(data), fs::path(data) / "Constant"})
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".pod") files.push_back(fs::relative(e.path(), data).string());
  // Sorting fixes which model lands on which page from run to run.
  std::sort(files.begin(), files.end());
  std::vector<std::string> others;
  for (const std::string& f : files) {
    bool character = false;
    // Drops any file that appears in the character table.
    for (const auto& p : pairs) character = character || f == p[0] || f == p[1];
    if (!character) others.push_back(f);
  }
  // The same drawing for a list of models: `perRow` models (side view with its outline,
  // then three-quarters) a row, `pageRows` rows a page.
  auto pages = [&](const std::vector<std::string>& list, int cell, int perRow, int pageRows, const std::string& stem) {
    // Rows round up: 9 models at 4 a row make 3 rows, and pages are counted the same way from the
    // rows.
    const int rows = int(list.size() + perRow - 1) / perRow;
    for (int page = 0; page * pageRows < rows; ++page) {
      // The last page holds only the rows that remain.
      const int here = std::min(pageRows, rows - page * pageRows);
      Canvas sheet(cell * 2 * perRow, cell * here);
      for (int r = 0; r < here; ++r)
        for (int c = 0; c < perRow; ++c) {
          const std::size_t k = std::size_t((page * pageRows + r) * perRow + c);
          // Past the end of the list the rest of the last row stays blank.
          if (k >= list.size()) break;
          auto model = load(data + list[k]);
          std::vector<Tri> t;
          std::vector<Outline> o;
          for (std::uint32_t i = 0; i < model->scene.meshNodeCount; ++i) {
            const char* name = model->scene.nodes[i].name;
            // Nodes named "lee_" are drawn as collision outlines instead of meshes, without their
            // node matrix; the visible meshes use theirs.
            if (startsWith(name, "lee_")) {
              // The outline as the game reads it: the collision mesh's boundary, drawn as
              // its triangles' edges.
              std::vector<Tri> flat;
              addNode(flat, *model, i, Xf(), tex, false);
              for (const Tri& tr : flat)
                o.push_back({{{tr.v[0].p[0], tr.v[0].p[1]}, {tr.v[1].p[0], tr.v[1].p[1]}, {tr.v[2].p[0], tr.v[2].p[1]}},
                             kCollision});
              continue;
            }
            addNode(t, *model, i, Xf(), tex, true);
          }
          // A default View fits the cell to the model and its outline.
          render(sheet, 2 * c * cell, r * cell, cell, t, o, View{}, list[k]);
          View three;
          three.yaw = -35, three.pitch = 20;
          render(sheet, (2 * c + 1) * cell, r * cell, cell, t, {}, three, "");
        }
      out.write(sheet, outDir / (stem + std::to_string(page + 1) + ".png"));
    }
  };
  // Other models at 240-pixel cells, four a row, eight rows a page.
  pages(others, 240, 4, 8, "models-");
  // The level objects once more, large enough to judge their textures and edges.
  std::vector<std::string> props;
  for (const std::string& f : others)
    if (f.rfind("Constant/", 0) == 0) props.push_back(f);
  // Level objects again at 400-pixel cells, two a row, four rows a page.
  pages(props, 400, 2, 4, "props-");
  // The totals count every sheet, the per-row and close-up ones included.
  std::printf("modelview: %d sheets written, %d unchanged\n", out.written, out.unchanged);
  return 0;
}
