#pragma once
// The world's moving content on screen: the level's props, the bike with the carried
// figure, the rider (live, its camera-mode trail, the ghost and the replay) and the
// particles. Each call queues meshes and quads on the render queue of the resource
// context; the world pass flushes them. Every model matrix handed to the queue is the
// pass's view times the pose of RiderPose.h / ElementPose.h, so the shadows, which take
// the same poses, stay under what they belong to.
//
// A model, node or texture the resources lack is skipped (a texture draws untextured) and
// named once in the log, never per frame.
#include <cstdint>

#include "render/WorldPass.h"
#include "xt/Mat4.h"

class GameData;
class RenderQueue;
class ResourceContext;

// What the world pass hands every drawing call for one pass. The world pass's hooks
// (WorldPass.h) take it from the pass state of their RenderServices; tests make their own.
struct ScenePass {
  xt::Mat4 view = xt::Mat4::identity;
  int32_t mode = 0;  // the pass's render mode (RenderMode)
  xt::Mat4 lightMatrix = xt::Mat4::identity;
  float depthMax = 1.0f;
};
ScenePass scenePassFromWorld(const WorldPassState& state);

// Every visible element that is not removed; in the editor the bike and its rider standing
// at the start first, assembled as a ride starts them.
void drawElements(ResourceContext& rc, const GameData& gd, const ScenePass& pass, const SceneTint& tint);

// The bike (and the figure of characters 0 and 1): the player's (ghost false), the
// ghost's (ghost true, replay false) or the replay's (both true). With the camera mode on,
// the player's bike gets three faint copies at the last recorded frame.
void drawBikeAndRider(ResourceContext& rc, const GameData& gd, const ScenePass& pass, const SceneTint& tint, bool ghost,
                      bool replay);
// The carried figure at a pose in drawing units (angle in radians).
void drawFigure(ResourceContext& rc, const GameData& gd, const ScenePass& pass, float x, float y, float z, float angle,
                const SceneTint& tint, bool ghost);

// The rider's parts: copy 0 is the live rider, copies 1-3 the camera-mode trail; with
// ghost, the ghost (or with replay as well, the replayed rider).
void drawRiderParts(ResourceContext& rc, const GameData& gd, const ScenePass& pass, int32_t copy, const SceneTint& tint,
                    bool ghost, bool replay);
// The model matrix (view included) drawRiderParts queues for rider part `kind` of copy 0.
xt::Mat4 riderPartDrawMatrix(const GameData& gd, const ScenePass& pass, int32_t kind);

// The particles inside the screen quadrilateral (corners top-left, bottom-left,
// bottom-right, top-right, drawing units) as sprite groups, and the debris pieces as
// meshes; counts what it queued in drawn_particle_count.
void drawParticles(ResourceContext& rc, GameData& gd, const ScenePass& pass, const float screenCorners[8],
                   const SceneTint& tint);

// Which model node each shadow caster is built from: the ten rider parts (by part kind),
// the bike's frame and wheels (kinds 0-2) and the figure the character carries. -1 where
// the model lacks the node (named once in the log).
struct RiderNodes {
  int32_t riderPart[10];
  int32_t bikePart[3];
  int32_t figureScene;  // index into the context's figure scenes; -1 for characters without one
  int32_t figureNode;
};
RiderNodes bindRiderNodes(const ResourceContext& rc, const GameData& gd);

// A missing model, node or texture is logged once a process; this forgets what was logged,
// so that a fresh resource set (a test's) is heard of again.
void forgetReportedMissing();
// The figure scene a character carries: 0 "Pellino" (character 1), 1 "YoungPellino"
// (character 0), 2 "Skull" in place of either; -1 for the other characters.
int32_t figureSceneFor(const GameData& gd);
