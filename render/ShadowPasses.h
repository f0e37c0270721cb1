#pragma once
// The stencil shadows of the world pass: which objects cast (the rider's parts, the bike's
// frame and wheels, the golden figure, the props), when their volumes are rebuilt, and the
// stencil, cull, colour-mask and polygon-offset settings of the two volume passes, with the
// step that darkens what they found in shadow. Lit from one fixed direction, the resource
// context's shadow light. Render thread only.
//
// The volumes are counted z-pass: the stencil is cleared to 128, front faces of the volumes
// in front of the scene add one, back faces take one away, so a pixel left at 128 is lit.
#include <cstdint>
#include <functional>

#include "xt/Mat4.h"

class GameData;
struct GamePoint;
struct MeshBox;
class RenderQueue;
class ShadowVolume;
class ResourceContext;
struct WorldPassState;

// What the shadowed pixels are multiplied by: a cool grey, so the ground keeps its colour.
inline constexpr float kShadowColour[3] = {0.55f, 0.55f, 0.62f};
inline constexpr int32_t kShadowStencilClear = 128;
// The stencil bit the casters' own pixels carry (RenderQueueState::markCasters): the volume
// passes count nothing there and the darkening leaves them, so a caster never shadows
// itself and need not be drawn a second time over its own shadow. The counts use the other
// bits.
inline constexpr int32_t kShadowCasterBit = 0x40;
inline constexpr int32_t kShadowCountMask = 0xFF & ~kShadowCasterBit;
// Depth (normalised device z) of the darkening quad: pixels drawn nearer are darkened, the
// sky at the far end of the range is not.
inline constexpr float kShadowQuadDepth = 0.9999f;

// --- stencil states around the passes ---
// Empties the queue's volumeReach: the volumes queued next (queueShadowVolumes) widen it
// and the darkening covers only that, then sets it back to the whole screen.
void clearVolumeReach(RenderQueue& queue);
// Volume pass 1: one sample per pixel, colour and depth writes off, stencil INCR where the
// depth test passes outside the casters' pixels, back faces culled, polygon offset (0, 1).
void beginFirstVolumePass(RenderQueue& queue);
// Volume pass 2: front faces culled, DECR where the depth test passes.
void beginSecondVolumePass();
// Face culling and polygon offset off.
void endVolumePasses();
// One screen quad, multiplying every pixel whose count is not 128 by the shadow colour,
// except the sky (depth at the far end of the range) and the casters' own pixels.
// Colour writes and multisampling come back on. The projection and the queue's view are
// restored afterwards.
void darkenShadowedPixels(RenderQueue& queue);
// Stencil EQUAL 128 with REPLACE, colour writes on: the ghost drawn only where it is lit.
void beginLitOnlyPass(RenderQueue& queue);
// Stencil NOTEQUAL 128 (counts only) with KEEP, colour writes on, back faces: what the world
// pass draws after the shadows (particles, the ghost, the camera-mode trail) lands again on
// the darkened pixels.
void beginShadowedRedrawPass(RenderQueue& queue);
// Colour writes on again without touching the stencil (for leaving early).
void releaseColourWrites(RenderQueue& queue);

// Widens `reach` (the queue state's volumeReach) by the screen box of `volume` as queued at
// `modelView` under `projection`: clipped to the screen, or the whole screen when a vertex
// lies behind the eye.
void widenVolumeReach(float reach[4], const ShadowVolume& volume, const xt::Mat4& projection,
                      const xt::Mat4& modelView);
// After the frame's drawing: stencil test off, depth writes on.
void endStencilShadows();

// --- the casters ---
// Reads the rider, bike and figure volumes from the nodes the drawing binds (bindRiderNodes):
// the rider's ten parts, the bike's frame and wheels, and the figure the character carries.
void bindShadowVolumes(GameData& gd, ResourceContext& context, WorldPassState& pass);
// rebuild: extrudes every static prop's volume for its pose (once per level or editor
// change). Otherwise queues the volumes of the static props near enough to cast.
void updateElementShadowVolumes(GameData& gd, ResourceContext& context, const WorldPassState& pass, bool rebuild);
// The rider's parts, the bike's frame and wheels and the moving props, for this frame.
void updateDynamicShadowVolumes(GameData& gd, ResourceContext& context);
// What the frame's volumes are built with: those of updateDynamicShadowVolumes and of the
// still props near enough to cast, each drawn out along the light only as far as the props,
// parts, casters and ground in its path (ShadowReceivers, ShadowVolume::updateWithin), so
// its faces cover the few metres where its shadow can fall rather than running off the
// screen. The theme's decorations (trees, bushes, fences) behind the track receive shadows
// too.
void boundShadowVolumes(GameData& gd, ResourceContext& context, GamePoint focus);
// Every decoration tile drawBackground draws around `focus` (Background.cpp): its node's box
// and its place, before the sway.
void visitDecorationTiles(const ResourceContext& context, GameData& gd, GamePoint focus,
                          const std::function<void(const MeshBox&, const xt::Mat4&)>& visit);
// Queues the rider and bike volumes at the poses they are drawn with.
void drawBikeShadowVolumes(GameData& gd, ResourceContext& context, const WorldPassState& pass);
// The carried figure at (x, y, z) drawing units, turned by `angle` radians about z.
void drawPellinoShadowVolume(ResourceContext& context, const WorldPassState& pass, float x, float y, float z,
                             float angle);
// Queues the volumes of the moving props near enough to cast.
void drawDynamicShadowVolumes(GameData& gd, ResourceContext& context, const WorldPassState& pass);
// The pose a prop's volume is extruded and drawn with (no view): the element's pose times
// its casting node's rest matrix, the golden figure stood up as it is drawn.
bool elementShadowPose(GameData& gd, ResourceContext& context, int32_t index, xt::Mat4& out);
