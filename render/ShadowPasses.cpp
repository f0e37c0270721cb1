#include "render/ShadowPasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/ElementStore.h"
#include "game/world/ModelPartNames.h"
#include "game/world/myElement.h"
#include "render/ElementPose.h"
#include "render/RenderQueue.h"
#include "render/ResourceContext.h"
#include "render/ResourceNames.h"
#include "render/RiderPose.h"
#include "render/SceneDrawing.h"
#include "render/ShadowReceivers.h"
#include "render/WorldPass.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/RenderStates.h"

namespace {

using xt::gl;

// Colour and depth writes go through the device's state cache as well, so the effects that
// follow the passes set them again when they need them.
void setColourWrites(RenderQueue& queue, bool on) {
  queue.state().holdColourWrites = !on;
  const GLboolean b = on ? GL_TRUE : GL_FALSE;
  gl.glColorMask(b, b, b, b);
  xt::glStateCache.colorWriteMask = on ? 15 : 0;
}

void setDepthWrites(bool on) {
  gl.glDepthMask(on ? GL_TRUE : GL_FALSE);
  xt::glStateCache.depthWriteMask = on ? 1 : 0;
}

// GL_DEPTH_CLAMP of ARB_depth_clamp (NV_depth_clamp names the same switch).
constexpr GLenum kDepthClamp = 0x864F;

// The volumes run out to a far apex well past the far plane. Clipped there, every one of
// their thousands of thin faces takes the clipper's slow path and comes out as two; with
// depth clamped they are drawn whole, their far parts at the far end of the depth range,
// where they can only meet pixels nothing was drawn on: never darkened, so the picture is
// the same. A driver without the switch clips as before.
bool depthClampAvailable() {
  for (int32_t i = 0; i < xt::GraphicsDeviceGLES2::extensions().count(); ++i) {
    const char* word = xt::GraphicsDeviceGLES2::extensions()[i].c_str();
    if (std::strcmp(word, "GL_ARB_depth_clamp") == 0 || std::strcmp(word, "GL_NV_depth_clamp") == 0) return true;
  }
  return false;
}

}  // namespace

void clearVolumeReach(RenderQueue& queue) {
  float* reach = queue.state().volumeReach;
  reach[0] = reach[1] = 1.0f;
  reach[2] = reach[3] = -1.0f;
}

void beginFirstVolumePass(RenderQueue& queue) {
  // The volumes are counted, and the darkening applied, once per pixel rather than once per
  // sample: their faces cover much of the screen twice over, and on a multisampled target a
  // software rasteriser pays for every sample of them. Only the edge of a shadow loses its
  // smoothing; the edges of the scene itself keep theirs.
  gl.glDisable(GL_MULTISAMPLE);
  setColourWrites(queue, false);
  setDepthWrites(false);
  // Counted only where no caster was drawn; the caster bit itself is never written here.
  gl.glStencilMask(kShadowCountMask);
  gl.glStencilFunc(GL_EQUAL, 0, kShadowCasterBit);
  gl.glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  gl.glEnable(GL_STENCIL_TEST);
  gl.glEnable(GL_CULL_FACE);
  gl.glCullFace(GL_BACK);
  xt::glStateCache.cullMode = xt::CullMode::BACK;
  // The volume effect asks for no bias, so the cache keeps believing there is none and the
  // offset stays as set here until the passes end.
  gl.glEnable(GL_POLYGON_OFFSET_FILL);
  gl.glPolygonOffset(0.0f, 1.0f);
  if (depthClampAvailable()) gl.glEnable(kDepthClamp);
}

void beginSecondVolumePass() {
  gl.glCullFace(GL_FRONT);
  xt::glStateCache.cullMode = xt::CullMode::FRONT;
  gl.glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
}

void endVolumePasses() {
  gl.glDisable(GL_CULL_FACE);
  xt::glStateCache.cullMode = xt::CullMode::NONE;
  gl.glDisable(GL_POLYGON_OFFSET_FILL);
  if (depthClampAvailable()) gl.glDisable(kDepthClamp);
}

void darkenShadowedPixels(RenderQueue& queue) {
  gl.glStencilFunc(GL_NOTEQUAL, kShadowStencilClear, kShadowCountMask);
  gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  setColourWrites(queue, true);
  // The whole screen in clip space.
  const xt::Mat4 projection = xt::GraphicsDeviceGLES2::projectionMatrix;
  const xt::Mat4 view = queue.state().viewMatrix;
  xt::GraphicsDeviceGLES2::setProjectionMatrix(xt::Mat4::identity);
  queue.state().viewMatrix = xt::Mat4::identity;
  // The volumes have no far cap and the far plane cuts them open, so the sky behind a
  // volume counts as inside it. The quad lies just in front of the far end of the depth
  // range and darkens only what was drawn nearer: the scene, never the sky. It covers only
  // the rectangle the volumes reach: every pixel outside it was tested against the stencil
  // for nothing, a full screen of them on a software rasteriser.
  const float* reach = queue.state().volumeReach;
  const float l = reach[0], b = reach[1], r = reach[2], t = reach[3];
  const float kCorners[12] = {l, b, kShadowQuadDepth, r, b, kShadowQuadDepth,
                              r, t, kShadowQuadDepth, l, t, kShadowQuadDepth};
  const float colour[4] = {kShadowColour[0], kShadowColour[1], kShadowColour[2], 1.0f};
  queue.state().depthTestOverride = GL_GREATER;
  if (l < r && b < t) {
    queue.beginFlatQuads();
    queue.setMode(RenderMode::DepthlessMultiplyColorize);
    queue.addSprite(kCorners, 4, nullptr, xt::Mat4::identity, colour, nullptr);
    queue.endFlatQuads();
  }
  float* whole = queue.state().volumeReach;
  whole[0] = whole[1] = -1.0f;
  whole[2] = whole[3] = 1.0f;
  queue.state().depthTestOverride = 0;
  queue.state().viewMatrix = view;
  xt::GraphicsDeviceGLES2::setProjectionMatrix(projection);
  gl.glEnable(GL_MULTISAMPLE);
}

void beginLitOnlyPass(RenderQueue& queue) {
  gl.glStencilFunc(GL_EQUAL, kShadowStencilClear, kShadowCountMask);
  gl.glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  setColourWrites(queue, true);
}

void beginShadowedRedrawPass(RenderQueue& queue) {
  gl.glStencilFunc(GL_NOTEQUAL, kShadowStencilClear, kShadowCountMask);
  gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  setColourWrites(queue, true);
  gl.glCullFace(GL_BACK);
  // Culling itself is off here; the next effect that culls enables it with its own face.
}

void widenVolumeReach(float reach[4], const ShadowVolume& volume, const xt::Mat4& projection,
                      const xt::Mat4& modelView) {
  if (!volume.initialised() || !volume.geometryValid() || volume.volumeTriangleCount() < 1) return;
  xt::Mat4 toClip;
  xt::Mat4::multiply(toClip, projection, modelView);
  const float* m = toClip.m;
  const float* v = volume.volumeVertices().data();
  const int32_t count = std::min<int32_t>(volume.volumeVertexCount(), int32_t(volume.volumeVertices().size() / 3));
  // A sliver more than the vertices' box, so a pixel whose centre sits on its edge is kept.
  constexpr float kMargin = 0.01f;
  for (int32_t i = 0; i < count; ++i, v += 3) {
    const float w = m[3] * v[0] + m[7] * v[1] + m[11] * v[2] + m[15];
    // Behind the eye a projected triangle wraps round the screen: no box bounds it.
    if (!(w > 1e-6f)) {
      reach[0] = reach[1] = -1.0f;
      reach[2] = reach[3] = 1.0f;
      return;
    }
    const float x = (m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12]) / w;
    const float y = (m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13]) / w;
    reach[0] = std::max(-1.0f, std::min(reach[0], x - kMargin));
    reach[1] = std::max(-1.0f, std::min(reach[1], y - kMargin));
    reach[2] = std::min(1.0f, std::max(reach[2], x + kMargin));
    reach[3] = std::min(1.0f, std::max(reach[3], y + kMargin));
  }
}

void releaseColourWrites(RenderQueue& queue) { setColourWrites(queue, true); }

void endStencilShadows() {
  gl.glDisable(GL_STENCIL_TEST);
  gl.glStencilMask(0xFF);
  setDepthWrites(true);
}

// --- the casters ---

namespace {

bool ridesInThisState(const GameData& gd) {
  const int32_t state = gd.game_state();
  return state == kStateRiding || state == kStatePaused || state == kStateReplay;
}

float lightDirection(const ResourceContext& context, float out[3]) {
  const GameVec3 d = context.shadowLightDir();
  out[0] = d.x;
  out[1] = d.y;
  out[2] = d.z;
  return 0.0f;
}

xt::Mat4 withView(const WorldPassState& pass, const xt::Mat4& pose) {
  xt::Mat4 m;
  xt::Mat4::multiply(m, pass.view, pose);
  return m;
}

// Volumes are queued with the red placeholder sprite: only their stencil counts show.
void queueVolume(ResourceContext& context, const WorldPassState& pass, const ShadowVolume& volume,
                 const xt::Mat4& matrix) {
  if (!context.renderQueue) return;
  RenderQueue& queue = *context.renderQueue;
  volume.draw(queue, context.sprite("red01.png"), matrix);
  widenVolumeReach(queue.state().volumeReach, volume, pass.projection, matrix);
}

// Static: placed, in play, with a kind. Moving ones also skip the giant pumpkin, which
// bursts into pieces that cast nothing.
bool castsAsStatic(const myElement& e) { return e.type > 0 && !e.dynamic && !e.removed; }
bool castsAsDynamic(const myElement& e) {
  return e.type > 0 && e.dynamic && !e.removed && e.type != kElementGiantPumpkin;
}

bool nearEnoughToCast(const ResourceContext& context, int32_t index) {
  return index >= 0 && size_t(index) < context.elementVisible.size() && context.elementVisible[size_t(index)] != 0;
}

// --- how far each volume reaches ---

// Every drawn prop, node by node and in every frame of its animation.
void gatherReceivers(GameData& gd, ResourceContext& context, ShadowReceivers& out) {
  using Motion = ShadowReceivers::Motion;
  for (int32_t i = 0; i < gd.elements_size(); ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || !e->visible || e->removed || e->type < 0 || e->type >= kModelSlots) continue;
    const PodMeshList& model = context.modelMeshes[size_t(e->type)];
    ElementPlace place = elementPlace(gd, *e, i);
    place.z += elementDepthOffset(i);
    const xt::Mat4 pose = elementMatrix(place, e->mirrored, false);
    const Motion motion =
        e->type == kElementCoin || e->type == 17 || e->type == kElementGoldenFigure ? Motion::Spins : Motion::Still;
    for (int32_t node = 0; node < model.size() && size_t(node) < model.boxes.size(); ++node) {
      const std::vector<xt::Mat4>& frames = model.matrices[size_t(node)];
      if (frames.empty()) {
        out.addBox(model.boxes[size_t(node)], pose, motion);
        continue;
      }
      for (const xt::Mat4& matrix : frames) {
        xt::Mat4 m;
        xt::Mat4::multiply(m, pose, matrix);
        out.addBox(model.boxes[size_t(node)], m, motion);
      }
    }
  }
}

void addCasterReceiver(ShadowReceivers& out, const ShadowVolume& volume, const xt::Mat4& pose) {
  if (!volume.initialised()) return;
  float centre[3], radius = 0.0f;
  volume.worldSphere(pose, centre, &radius);
  out.addBall(centre, radius);
}

// The top of the ground in drawing units: the top of the track tile as drawn. The tiles
// are placed along the track and in depth only, so it is their node's own, and the tile is
// a flat slab, so its top is where a shadow on the ground lands.
std::optional<float> groundTop(const ResourceContext& context) {
  for (size_t i = 0; i < context.themeBaseLayer.size() && i < context.themeBaseSlabs.size(); ++i)
    if (context.themeBaseLayer[i] == kTileLayerTrack && context.themeBaseSlabs[i].valid)
      return context.themeBaseSlabs[i].top;
  return std::nullopt;
}

}  // namespace

void boundShadowVolumes(GameData& gd, ResourceContext& context, GamePoint focus) {
  float light[3];
  lightDirection(context, light);
  float unit[3] = {light[0], light[1], light[2]};
  if (!vec3NormalizeChecked(unit)) {
    updateDynamicShadowVolumes(gd, context);
    return;
  }
  const bool rides = ridesInThisState(gd);
  xt::Mat4 riderPoses[kRiderPartCount], bikePoses[3], figurePose;
  ShadowVolume& figure = context.shadowVolumes[kFigureShadowVolume];
  const bool carries = rides && (gd.player_character() == 0 || gd.player_character() == 1);
  ShadowReceivers receivers(unit, groundTop(context));
  gatherReceivers(gd, context, receivers);
  visitDecorationTiles(context, gd, focus, [&](const MeshBox& box, const xt::Mat4& place) {
    receivers.addBox(box, place, ShadowReceivers::Motion::Sways);
  });
  if (rides) {
    for (int32_t part = 0; part < kRiderPartCount; ++part) {
      riderPartTransforms(gd, riderPoses[part], part);
      addCasterReceiver(receivers, context.shadowVolumes[size_t(part)], riderPoses[part]);
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
      bikePartTransforms(gd, bikePoses[kind], kind);
      addCasterReceiver(receivers, context.shadowVolumes[size_t(kBikeShadowVolumeBase + kind)], bikePoses[kind]);
    }
  }
  if (carries) {
    float position[2] = {0.0f, 0.0f};
    float angle = 0.0f;
    figureDrawPose(gd, position, &angle);
    poseMatrix(figurePose, position[0], position[1], 0.0f, angle * 180.0f / float(M_PI));
    addCasterReceiver(receivers, figure, figurePose);
  }
  auto bound = [&](ShadowVolume& volume, const xt::Mat4& pose) {
    if (!volume.initialised()) return;
    float centre[3], radius = 0.0f;
    volume.worldSphere(pose, centre, &radius);
    volume.updateWithin(light, pose, receivers.floorFor(centre, radius));
  };
  if (rides) {
    for (int32_t part = 0; part < kRiderPartCount; ++part) bound(context.shadowVolumes[size_t(part)], riderPoses[part]);
    for (int32_t kind = 0; kind < 3; ++kind)
      bound(context.shadowVolumes[size_t(kBikeShadowVolumeBase + kind)], bikePoses[kind]);
  }
  if (carries) bound(figure, figurePose);
  const int32_t count = std::min<int32_t>(gd.elements_size(), int32_t(context.elementShadowVolumes.size()));
  for (int32_t i = 0; i < count; ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || !nearEnoughToCast(context, i)) continue;
    const bool moving = castsAsDynamic(*e);
    ShadowVolume& volume = context.elementShadowVolumes[size_t(i)];
    // A still prop whose volume cannot be closed keeps the one built with the level.
    if (!moving && !(castsAsStatic(*e) && volume.closed())) continue;
    xt::Mat4 pose;
    if (elementShadowPose(gd, context, i, pose)) bound(volume, pose);
  }
}

bool elementShadowPose(GameData& gd, ResourceContext& context, int32_t index, xt::Mat4& out) {
  const std::shared_ptr<myElement> e = getElement(gd, index);
  if (!e || e->type <= 0 || e->type >= kModelSlots) return false;
  elementTransform(gd, out, *e, index);
  if (e->type == kElementGoldenFigure) {
    // Drawn standing up: its shadow stands up with it.
    static const float kXAxis[3] = {1.0f, 0.0f, 0.0f};
    xt::Mat4 upright;
    xt::Mat4::makeRotation(upright, kXAxis, 90.0f);
    out.multiply(upright);
  }
  // The casting node sits where the drawing puts it: its rest matrix after the pose.
  if (size_t(index) < context.elementShadowVolumes.size()) {
    const PodMeshList& meshes = context.modelMeshes[size_t(e->type)];
    const char* name = context.elementShadowVolumes[size_t(index)].name();
    for (int32_t n = 0; n < meshes.size(); ++n) {
      if (meshes.names[size_t(n)] != name || meshes.matrices[size_t(n)].empty()) continue;
      out.multiply(meshes.matrices[size_t(n)][0]);
      break;
    }
  }
  return true;
}

void bindShadowVolumes(GameData& gd, ResourceContext& context, WorldPassState& pass) {
  // The same nodes the drawing found; the bike's are bound again every time, since a new
  // character brings a new bike and its shadow must not keep the last one's shape.
  const RiderNodes nodes = bindRiderNodes(context, gd);
  // A caster's volume is built from its coarse stand-in where the model has one: the
  // volume's cost is per silhouette edge, and the drawn mesh has thousands.
  auto bind = [](ShadowVolume& volume, const PodScene& scene, const PodMeshList& meshes, int32_t node) {
    if (node >= 0 && node < meshes.size()) {
      const std::string& name = meshes.names[size_t(node)];
      volume.initFromPod(scene, (name + rv::names::kShadowCasterSuffix).c_str());
      if (!volume.initialised()) volume.initFromPod(scene, name.c_str());
    } else {
      volume = ShadowVolume();
    }
  };
  for (int32_t part = 0; part < kRiderPartCount; ++part)
    bind(context.shadowVolumes[size_t(part)], context.driverScene, context.driverMeshes, nodes.riderPart[part]);
  for (int32_t kind = 0; kind < 3; ++kind)
    bind(context.shadowVolumes[size_t(kBikeShadowVolumeBase + kind)], context.bikeScene, context.bikeMeshes,
         nodes.bikePart[kind]);
  pass.riderNodesUnbound = false;
  ShadowVolume& figure = context.shadowVolumes[kFigureShadowVolume];
  if (nodes.figureScene >= 0 && nodes.figureScene < kFigureCount) {
    bind(figure, context.figureScenes[size_t(nodes.figureScene)], context.figureMeshes[size_t(nodes.figureScene)],
         nodes.figureNode);
  } else {
    figure = ShadowVolume();
  }
}

void updateElementShadowVolumes(GameData& gd, ResourceContext& context, const WorldPassState& pass, bool rebuild) {
  float light[3];
  lightDirection(context, light);
  const int32_t count = std::min<int32_t>(gd.elements_size(), int32_t(context.elementShadowVolumes.size()));
  for (int32_t i = 0; i < count; ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || !castsAsStatic(*e)) continue;
    if (!rebuild && !nearEnoughToCast(context, i)) continue;
    ShadowVolume& volume = context.elementShadowVolumes[size_t(i)];
    if (!volume.initialised()) continue;
    xt::Mat4 pose;
    if (!elementShadowPose(gd, context, i, pose)) continue;
    if (rebuild) {
      volume.update(0, light, pose);
    } else {
      queueVolume(context, pass, volume, withView(pass, pose));
    }
  }
}

void updateDynamicShadowVolumes(GameData& gd, ResourceContext& context) {
  float light[3];
  lightDirection(context, light);
  if (ridesInThisState(gd)) {
    for (int32_t part = 0; part < kRiderPartCount; ++part) {
      xt::Mat4 pose;
      riderPartTransforms(gd, pose, part);
      context.shadowVolumes[size_t(part)].update(0, light, pose);
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
      xt::Mat4 pose;
      bikePartTransforms(gd, pose, kind);
      context.shadowVolumes[size_t(kBikeShadowVolumeBase + kind)].update(0, light, pose);
    }
  }
  const int32_t count = std::min<int32_t>(gd.elements_size(), int32_t(context.elementShadowVolumes.size()));
  for (int32_t i = 0; i < count; ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || !castsAsDynamic(*e) || !nearEnoughToCast(context, i)) continue;
    xt::Mat4 pose;
    if (elementShadowPose(gd, context, i, pose)) context.elementShadowVolumes[size_t(i)].update(0, light, pose);
  }
}

void drawBikeShadowVolumes(GameData& gd, ResourceContext& context, const WorldPassState& pass) {
  // Outside the race, pause and replay no bike is drawn, so none casts.
  if (!ridesInThisState(gd)) return;
  for (int32_t part = 0; part < kRiderPartCount; ++part) {
    xt::Mat4 pose;
    riderPartTransforms(gd, pose, part);
    queueVolume(context, pass, context.shadowVolumes[size_t(part)], withView(pass, pose));
  }
  for (int32_t kind = 0; kind < 3; ++kind) {
    xt::Mat4 pose;
    bikePartTransforms(gd, pose, kind);
    queueVolume(context, pass, context.shadowVolumes[size_t(kBikeShadowVolumeBase + kind)], withView(pass, pose));
  }
}

void drawPellinoShadowVolume(ResourceContext& context, const WorldPassState& pass, float x, float y, float z,
                             float angle) {
  float light[3];
  lightDirection(context, light);
  xt::Mat4 pose;
  // The figure is drawn turned by the angle in degrees; its shadow turns the same way.
  poseMatrix(pose, x, y, z, angle * 180.0f / float(M_PI));
  ShadowVolume& volume = context.shadowVolumes[kFigureShadowVolume];
  // Built already, cut short, when the frame's volumes were bounded.
  if (!volume.builtWithinAt(pose)) volume.update(0, light, pose);
  queueVolume(context, pass, volume, withView(pass, pose));
}

void drawDynamicShadowVolumes(GameData& gd, ResourceContext& context, const WorldPassState& pass) {
  const int32_t count = std::min<int32_t>(gd.elements_size(), int32_t(context.elementShadowVolumes.size()));
  for (int32_t i = 0; i < count; ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || !castsAsDynamic(*e) || !nearEnoughToCast(context, i)) continue;
    xt::Mat4 pose;
    if (elementShadowPose(gd, context, i, pose))
      queueVolume(context, pass, context.elementShadowVolumes[size_t(i)], withView(pass, pose));
  }
}

// The world pass's two hooks around the volume passes.

void prepareShadowVolumes(GameData& gd, ResourceContext& context, WorldPassState& pass) {
  if (context.elementShadowsStale) {
    bindShadowVolumes(gd, context, pass);
    // Elements added since the level was read have no volume yet: read them all again.
    if (context.elementShadowVolumes.size() != size_t(std::max<int32_t>(gd.elements_size(), 0)))
      context.prepareLevelShadows(gd);
    updateElementShadowVolumes(gd, context, pass, true);
    context.elementShadowsStale = false;
    updateVisibleElements(gd, &context.shadowLink());
  }
  boundShadowVolumes(gd, context, pass.focus);
}

void queueShadowVolumes(GameData& gd, ResourceContext& context, const WorldPassState& pass) {
  if (gd.game_state() == kStateEditor) return;
  drawBikeShadowVolumes(gd, context, pass);
  if (ridesInThisState(gd) && (gd.player_character() == 0 || gd.player_character() == 1)) {
    float position[2] = {0.0f, 0.0f};
    float angle = 0.0f;
    figureDrawPose(gd, position, &angle);
    drawPellinoShadowVolume(context, pass, position[0], position[1], 0.0f, angle);
  }
  updateElementShadowVolumes(gd, context, pass, false);
  drawDynamicShadowVolumes(gd, context, pass);
}
