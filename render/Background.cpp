// The scenery behind the level: the theme's ground and ranges of hills, each a tile repeated
// along x around the camera, and its decorations, which sway in the wind. The layers lie
// at different depths, so the perspective alone gives them their parallax.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "game/world/ElementStore.h"
#include "render/MaterialFlags.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "render/ShadowPasses.h"
#include "render/WorldPass.h"
#include "xt/gl/ResourceManager.h"

namespace {

// Tiles drawn ahead of the camera tile, per theme and kind.
constexpr std::int32_t kBaseRepeats[kThemeCount][7] = {
    {3, 5, 3, 2, 2, 0, 0}, {2, 5, 3, 3, 3, 2, 0}, {2, 5, 3, 3, 3, 2, 0},
    {2, 5, 4, 3, 3, 2, 0}, {2, 5, 4, 3, 3, 2, 0}, {2, 5, 4, 3, 3, 2, 0},
};
constexpr std::int32_t kDecorationRepeats[kThemeCount][7] = {
    {3, 4, 3, 2, 2, 0, 0}, {3, 4, 3, 3, 3, 0, 0}, {0, 0, 2, 2, 5, 0, 0},
    {0, 0, 0, 0, 4, 0, 0}, {0, 0, 0, 2, 4, 0, 0}, {0, 0, 0, 2, 4, 0, 0},
};

constexpr std::int32_t kSkippedBaseKind = 6;
// Base kinds from here on are the ranges of hills behind the track, farthest last.
constexpr std::int32_t kFirstRangeKind = 2;
// How far below the line a nearer slab hides a range's cut lies, in drawing units: a few
// pixels at the distances the ranges are seen from, so no edge of the cut can show.
constexpr float kHiddenMargin = 10.0f;
constexpr std::int32_t kSkippedDecorationKind = 5;

xt::Mat4 translation(float x, float y, float z) {
  xt::Mat4 m = xt::Mat4::identity;
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

const xt::Sprite* textureOf(ResourceContext& context, const PodMeshList& list, std::size_t i) {
  if (!context.resourceManager || i >= list.textureNames.size()) return nullptr;
  return context.resourceManager->findSprite(list.textureNames[i].c_str());
}

const xt::Mat4& nodeMatrix(const PodMeshList& list, std::size_t i) {
  return i < list.matrices.size() && !list.matrices[i].empty() ? list.matrices[i].front() : xt::Mat4::identity;
}

// The pass uniforms, given to the effect of the mode the part is drawn in.
void useMode(RenderQueue& queue, const WorldPassState& s, std::int32_t mode) {
  setPassUniforms(queue, s);
  if (mode == s.passMode) return;
  queue.setMode(mode);
  queue.setDepthRange(0.0f, static_cast<float>(s.depthRangeMax));
  queue.setLightMatrix(s.lightMatrix);
  queue.setShadowMapUniforms(queue.getShadowMap());
}

// A tile wholly outside the view is not queued: it would cost the vertex work of the whole
// strip and show nothing. Most of a layer's repeats lie beyond the screen's edges.
bool outsideView(const WorldPassState& s, const PodMeshList& list, std::size_t i, const xt::Mat4& modelView) {
  if (i >= list.boxes.size()) return false;
  xt::Mat4 clip;
  xt::Mat4::multiply(clip, s.projection, modelView);
  return boxOutsideView(list.boxes[i], clip);
}

std::uint32_t flagsOf(const PodMeshList& list, std::size_t i) {
  return i < list.materialFlags.size() ? list.materialFlags[i] : 0;
}

// The mode a scenery part is drawn in, given the one its layer asks for: a part whose
// texture cuts its shape (grass, leaves) is alpha-tested where the layer would draw it
// opaque, so its card never shows; blended layers already drop the clear texels.
std::int32_t sceneryMode(const WorldPassState& s, std::int32_t layerMode, std::uint32_t flags) {
  const std::int32_t pass = s.passMode;
  if ((flags & rv::material::kAlphaCut) && layerMode == pass && pass != RenderMode::ShadowMapOpaque &&
      pass != RenderMode::OpaqueColorize)
    return RenderMode::AlphaTest;
  return layerMode;
}

// The colour a scenery part is drawn with: the scene tint, except for parts that shine
// by themselves (a moon keeps its glow at night).
void sceneryColour(RenderQueue& queue, std::uint32_t flags, float red, float green, float blue) {
  if (flags & rv::material::kUnlit) {
    queue.setColor(1.0f, 1.0f, 1.0f, 1.0f);
  } else {
    queue.setColor(red, green, blue, 1.0f);
  }
}

struct DecorationKind {
  bool blended;      // drawn in mode 5 rather than the pass mode
  float amplitude;   // of the sway; 0: it stands still
  bool earlier;      // its range starts one tile earlier
  float widthScale;  // of the tile width
};

DecorationKind decorationKind(std::int32_t kind, std::int32_t theme) {
  switch (kind) {
    case 0:
      return {true, 1.0f, false, 1.0f};
    case 1:
      return {false, 0.9f, false, 1.0f};
    case 2:
      return {false, 0.2f, theme == 1, 1.0f};
    case 3:
      // A hair narrower, so that neighbouring fence tiles overlap rather than leave a seam.
      return {false, 0.0f, true, 0.999f};
    default:
      return {true, 0.0f, false, 1.0f};
  }
}

}  // namespace

std::int32_t baseRepeatCount(std::int32_t theme, std::int32_t kind) {
  if (theme < 0 || theme >= kThemeCount || kind < 0 || kind > 6) return 0;
  return kBaseRepeats[theme][kind];
}

std::int32_t decorationRepeatCount(std::int32_t theme, std::int32_t kind) {
  if (theme < 0 || theme >= kThemeCount || kind < 0 || kind > 6) return 0;
  return kDecorationRepeats[theme][kind];
}

std::int32_t cameraTile(float focusY, float width) {
  if (!(width > 0.0f) || !std::isfinite(focusY)) return 0;
  const double tile = std::floor(-100.0 * static_cast<double>(focusY) / static_cast<double>(width));
  // A camera flung out of the level must not overflow the tile number.
  constexpr double kLimit = 1.0e8;
  return static_cast<std::int32_t>(std::clamp(tile, -kLimit, kLimit));
}

namespace {

// Where decoration d's tiles lie around the camera: its look, tile width, camera tile and
// the range of tiles drawn (j from first - 1 to last); ok false when it is not drawn.
struct DecorationTiles {
  bool ok = false;
  DecorationKind look{};
  float w = 0.0f;
  std::int32_t n = 0, first = 0, last = 0;
};

DecorationTiles decorationTiles(const ResourceContext& context, GameData& gd, GamePoint focus, std::int32_t theme,
                                std::size_t d) {
  DecorationTiles r;
  const PodMeshList& decorations = context.themeElementMeshes;
  const std::int32_t kind =
      d < context.themeElementGroup.size() ? context.themeElementGroup[d] : kSkippedDecorationKind;
  if (kind < 0 || kind == kSkippedDecorationKind || kind >= kTileGroups || !decorations.geometries[d]) return r;
  r.look = decorationKind(kind, theme);
  const float groupWidth = static_cast<std::size_t>(kind) < context.groupWidth.size()
                               ? context.groupWidth[static_cast<std::size_t>(kind)]
                               : 0.0f;
  r.w = groupWidth * r.look.widthScale;
  if (!(r.w > 0.0f) || !std::isfinite(r.w)) return r;
  const bool editorFarView = gd.le_can_edit() && gd.le_cam_type() == 2;
  r.n = cameraTile(focus.y, r.w);
  r.first = (r.look.earlier ? -1 : 0) - (gd.isCrashed() ? 1 : 0) - (editorFarView ? 1 : 0);
  r.last = decorationRepeatCount(theme, kind) + 1;
  r.ok = true;
  return r;
}

}  // namespace

void visitDecorationTiles(const ResourceContext& context, GameData& gd, GamePoint focus,
                          const std::function<void(const MeshBox&, const xt::Mat4&)>& visit) {
  const std::int32_t theme = context.loadedTheme() >= 0 ? context.loadedTheme() : gd.level_theme();
  const PodMeshList& decorations = context.themeElementMeshes;
  for (std::size_t d = 0; d < static_cast<std::size_t>(decorations.size()) && d < decorations.boxes.size(); ++d) {
    const DecorationTiles tiles = decorationTiles(context, gd, focus, theme, d);
    if (!tiles.ok) continue;
    for (std::int32_t j = tiles.first - 1; j <= tiles.last; ++j) {
      xt::Mat4 model = translation(static_cast<float>(j) * tiles.w + static_cast<float>(tiles.n) * tiles.w, 0.0f,
                                   -context.themeElementsDepth);
      model.multiply(nodeMatrix(decorations, d));
      visit(decorations.boxes[d], model);
    }
  }
}

void drawBackground(const RenderServices& rs, GameData& gd, GamePoint focus, const SceneTint& tint) {
  ResourceContext* context = rs.context();
  if (!context || !context->renderQueue) return;
  RenderQueue& queue = *context->renderQueue;
  const WorldPassState& s = rs.pass();
  const xt::Mat4& view = s.view;
  const std::int32_t theme = context->loadedTheme() >= 0 ? context->loadedTheme() : gd.level_theme();
  const bool crashed = gd.isCrashed();
  const float red = static_cast<float>(tint.red) / 255.0f;
  const float green = static_cast<float>(tint.green) / 255.0f;
  const float blue = static_cast<float>(tint.blue) / 255.0f;

  const PodMeshList& base = context->themeBaseMeshes;
  // Nearest layer first (the kinds run from the foreground to the farthest range): the
  // ranges behind then fail the depth test where a nearer one already covers them, and a
  // software rasteriser skips shading those pixels. The layers lie at distinct depths, so
  // the order changes no pixel.
  struct Layer {
    std::size_t index;
    std::int32_t kind;
  };
  // A handful of layers per pass: a list of its own, so no two contexts (or threads) share one.
  std::vector<Layer> layers;
  layers.reserve(static_cast<std::size_t>(base.size()));
  for (std::size_t i = 0; i < static_cast<std::size_t>(base.size()); ++i) {
    const std::int32_t kind = i < context->themeBaseLayer.size() ? context->themeBaseLayer[i] : kSkippedBaseKind;
    if (kind == kSkippedBaseKind || !base.geometries[i]) continue;
    const float w = i < context->themeBaseWidth.size() ? context->themeBaseWidth[i] : 0.0f;
    if (!(w > 0.0f)) continue;
    layers.push_back({i, kind});
  }
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.kind < b.kind; });
  // Each layer is a closed slab seen from the front: its back and underside are hidden by
  // its own front, yet would cost as much fill again. The light's pass keeps every face.
  queue.state().cullBackFaces = s.passMode != RenderMode::ShadowMapOpaque;
  // All of it lies behind the level: drawn after the level, the bike and the rider, it is
  // shaded only where they leave it showing.
  queue.state().behindScene = true;
  // The slabs drawn so far, nearest first, each hiding what lies low enough behind it.
  xt::Mat4 clip;
  xt::Mat4::multiply(clip, s.projection, view);
  float eye[3];
  const bool eyeKnown = perspectiveEye(clip, eye);
  std::vector<SceneSlab> nearer;
  nearer.reserve(layers.size());
  for (const Layer& layer : layers) {
    const std::size_t i = layer.index;
    const std::int32_t kind = layer.kind;
    const float w = context->themeBaseWidth[i];
    const std::int32_t n = cameraTile(focus.y, w);
    std::int32_t first = i < 2 ? 0 : -1;
    if (crashed) first = i < 2 ? -2 : -3;
    const std::int32_t last = baseRepeatCount(theme, kind) + 1;
    const float z = 10.0f * static_cast<float>(i) - context->themeBaseDepth;
    const xt::Sprite* sprite = textureOf(*context, base, i);
    const std::int32_t mode = sceneryMode(s, s.passMode, flagsOf(base, i));
    // The tiles move along x and in depth only, so the slab keeps its heights.
    SceneSlab slab = i < context->themeBaseSlabs.size() ? context->themeBaseSlabs[i] : SceneSlab{};
    slab.back += z;
    slab.front += z;
    // A range is cut, in the one effect that can be, below what the nearer slabs hide of it
    // (with a margin of a few pixels at the usual distances), so its hidden foot is never
    // filled; its texture stays where it was. The track is left whole: its front meets its
    // top at one depth, and a cut face can tip which of the two a pixel on that edge shows.
    float cut = slab.foot;
    if (kind >= kFirstRangeKind && eyeKnown && mode == RenderMode::Opaque && slab.valid)
      for (const SceneSlab& o : nearer) cut = std::max(cut, hiddenBelow(eye, o, slab) - kHiddenMargin);
    const float keepAbove[4] = {0.0f, 1.0f, 0.0f, -cut};
    queue.state().clipped = cut > slab.foot && eyeSpacePlane(view, keepAbove, queue.state().clipPlane);
    // Only a slab drawn whole, without holes cut in its texture, hides what is behind it,
    // and only where its tiles reach: wherever a line from the eye to the screen crosses it.
    const float reach[2] = {static_cast<float>(first - 1 + n) * w + slab.left,
                            static_cast<float>(last + n) * w + slab.right};
    float seen[2];
    if (mode == s.passMode && !(flagsOf(base, i) & rv::material::kAlphaCut) && eyeKnown &&
        viewSpanAt(clip, eye, slab.back, seen) && reach[0] <= seen[0] && seen[1] <= reach[1])
      nearer.push_back(slab);
    for (std::int32_t j = first - 1; j <= last; ++j) {
      const xt::Mat4 place = translation(static_cast<float>(j) * w + static_cast<float>(n) * w, 0.0f, z);
      xt::Mat4 model;
      xt::Mat4::multiply(model, view, place);
      model.multiply(nodeMatrix(base, i));
      if (outsideView(s, base, i, model)) continue;
      useMode(queue, s, mode);
      sceneryColour(queue, flagsOf(base, i), red, green, blue);
      queue.drawMesh(base.geometries[i].get(), sprite, model);
    }
  }
  queue.state().clipped = false;
  queue.state().cullBackFaces = false;

  const PodMeshList& decorations = context->themeElementMeshes;
  const std::int32_t frame = gd.ianimator() ? gd.ianimator()->getFrame() : 0;
  for (std::size_t d = 0; d < static_cast<std::size_t>(decorations.size()); ++d) {
    const DecorationTiles tiles = decorationTiles(*context, gd, focus, theme, d);
    if (!tiles.ok) continue;
    const DecorationKind& look = tiles.look;
    const float w = tiles.w;
    const std::int32_t n = tiles.n, first = tiles.first, last = tiles.last;

    const float t = 0.1f * static_cast<float>(frame) + getSwayOffset(gd, static_cast<std::int32_t>(d) + 1);
    xt::Mat4 shear = xt::Mat4::identity;
    shear.m[4] = 0.1f * look.amplitude * std::sin(t);  // x grows with the height; the feet stay put

    const xt::Sprite* sprite = textureOf(*context, decorations, d);
    for (std::int32_t j = first - 1; j <= last; ++j) {
      const xt::Mat4 place =
          translation(static_cast<float>(j) * w + static_cast<float>(n) * w, 0.0f, -context->themeElementsDepth);
      xt::Mat4 model;
      xt::Mat4::multiply(model, view, place);
      model.multiply(shear);
      model.multiply(nodeMatrix(decorations, d));
      if (outsideView(s, decorations, d, model)) continue;
      useMode(
          queue, s,
          sceneryMode(s, look.blended ? RenderMode::AlphaTestAndBlendColorize : s.passMode, flagsOf(decorations, d)));
      sceneryColour(queue, flagsOf(decorations, d), red, green, blue);
      queue.drawMesh(decorations.geometries[d].get(), sprite, model);
    }
  }
  queue.state().behindScene = false;
}
