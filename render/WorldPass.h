#pragma once
// The 3D half of a frame: the theme sky, the scenery, the level, the bike and rider, the
// particles, the stencil shadows and, on the main menu, the animated menu scene. What is
// drawn, and in which order, follows game_state and a few flags; the drawing of each kind
// of object lives with its own code (the hooks below). Everything is queued on the render
// queue of the resource context; the pass itself only touches the clear, stencil, cull,
// polygon-offset, colour-mask and depth-mask state around the flushes.
//
// Render thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/state/GameRecords.h"
#include "xt/Mat4.h"

class GameData;
class RenderQueue;
class ResourceContext;
struct RenderServices;
namespace xt {
struct Sprite;
}

// The colour every drawing operation of a pass multiplies by, 0..255 a channel.
struct SceneTint {
  std::int32_t red = 255;
  std::int32_t green = 255;
  std::int32_t blue = 255;
  bool operator==(const SceneTint&) const = default;
};
inline constexpr SceneTint kDayTint{255, 255, 255};
inline constexpr SceneTint kNightTint{50, 100, 150};

// What the pass keeps between frames. The view, projection, pass mode and light matrix are
// those of the last renderScene call; every drawing operation of the pass reads them. The
// shell owns one and hands it down in its RenderServices; tests make their own.
struct WorldPassState {
  xt::Mat4 view = xt::Mat4::identity;
  xt::Mat4 projection = xt::Mat4::identity;
  std::int32_t passMode = 0;
  xt::Mat4 lightMatrix = xt::Mat4::identity;
  std::int32_t depthRangeMax = 1;
  // Read and cleared by the rider drawing when it binds the rider's nodes.
  bool riderNodesUnbound = true;
  // The main menu's flickering light: frames until it changes, and its intensity.
  std::int32_t flickerCounter = 0;
  float flickerIntensity = 1.0f;
  // World positions of the screen corners (top-left, bottom-left, bottom-right, top-right)
  // in drawing units, for the particles' culling.
  std::array<float, 8> screenCorners{};
  std::array<float, 3> menuDrift{};
  // The last pass's focus point (physics units) and tint.
  GamePoint focus;
  SceneTint tint;
  // When set, the pass appends the name of every step and hook it runs, in order.
  std::vector<std::string>* trace = nullptr;
  // When set, called with the same names as the trace and with "sceneEnd" when the pass
  // is done: the frame benchmark times each step through it.
  void (*stepHook)(void* user, const char* step) = nullptr;
  void* stepUser = nullptr;
};

// The main-menu scene's nodes drawn blended (substrings of node names), and the nodes of
// each rider's figure with the character it belongs to. The resource checks look for them too.
inline constexpr const char* kMenuBlendedNodes[] = {"bike_back_wheel_spikes",
                                                    "bike_front_wheel_spikes",
                                                    "TolvarSelected-ChoosePlayer",
                                                    "ZadodizSelected-ChoosePlayer",
                                                    "SantaSelected-ChoosePlayer",
                                                    "VazivaduSelected-ChoosePlayer",
                                                    "ZadodizSelected-Speech",
                                                    "VazivaduSelected-Speech",
                                                    "Flame-01",
                                                    "Flame-02",
                                                    "Shadow01",
                                                    "Godray01",
                                                    "Godray02"};
struct MenuCharacterNode {
  const char* name;
  std::int32_t character;
};
inline constexpr MenuCharacterNode kMenuCharacterNodes[] = {{"TolvarTolvarSelected", 1}, {"YoungTolvarSelected", 0},
                                                            {"ZadodizSelected", 2},      {"SantaSelected", 3},
                                                            {"VazivaduSelected", 4},     {"MrCoolSelected", 5}};

// Resets the pass state (at start-up and after every resize); keeps the trace and step hook.
void init3dGlobals(WorldPassState& s);

// White by day, and in the editor (9) and its level menu (10) also by night; the night
// tint in every other state while is_night is set.
SceneTint sceneTint(const GameData& gd);
// The point the scenery scrolls by, in physics units, for the current game_state.
GamePoint cameraFocusPoint(const GameData& gd);
// The states that show the level: the race, pause, replay, editor, editor menu, sharing.
bool showsLevel(std::int32_t gameState);
// Whether this frame takes the order with stencil shadows: a level state other than the
// editor and its menu, with the context's stencil shadows on.
bool usesShadowedOrder(const GameData& gd, bool stencilShadows);
// Whether the best run's ghost rides along in this frame.
bool ghostVisible(const GameData& gd);

// The pass mode with its depth range, light matrix and shadow-map uniforms.
void setPassUniforms(RenderQueue& queue, const WorldPassState& s);

// The 3D content of one frame, seen through view and projection, in render mode passMode
// (10 for the light's pass of the shadow map), with the light-space matrix. Draws nothing
// while the game shuts down or when there is no resource context. Afterwards the stencil
// test is off and depth writes are on, whichever order ran.
void renderScene(RenderServices& rs, GameData& gd, const xt::Mat4& view, const xt::Mat4& projection,
                 std::int32_t passMode, const xt::Mat4& lightMatrix);

// The theme sky over the whole screen, at the far end of the depth range, drawn with what
// else is opaque and queued; the blended commands stay queued. The projection is left as
// the sky's: callers set theirs again.
void drawSkyBackdrop(GameData& gd, ResourceContext& context, const WorldPassState& s);
// The part of the sky picture the screen shows, as a transform of the quad's texture
// coordinates (0..1 across the sprite): the middle of the picture at its own proportions,
// cut to the screen's, so that the sun stays round at any window shape. The identity
// without a sprite or a screen.
xt::Mat4 skyPictureCrop(float screenWidth, float screenHeight, const xt::Sprite* sprite);
// The menu scene of the main menu, drifting, under its flickering light.
void drawMainMenuScene(GameData& gd, ResourceContext& context, WorldPassState& s);

// The scenery behind the level: the theme's base tiles repeated around the camera and its
// decorations, swaying. Only the y of the focus point is read.
void drawBackground(const RenderServices& rs, GameData& gd, GamePoint focus, const SceneTint& tint);
// The repeat counts of base part kinds 0..6 and decoration kinds 0..6 in a theme (0 outside
// 0..5).
std::int32_t baseRepeatCount(std::int32_t theme, std::int32_t kind);
std::int32_t decorationRepeatCount(std::int32_t theme, std::int32_t kind);
// The tile of width w the camera stands on, for the focus point's y (physics units); 0 for
// a width that is not positive.
std::int32_t cameraTile(float focusY, float width);

// One textured quad, corners (0, -h), (w, -h), (w, 0), (0, 0) placed at (x, y, depth) and
// multiplied by the transform, in the queue's current mode.
void drawQuad(RenderQueue& queue, float x, float y, float width, float height, const xt::Sprite* sprite,
              const float color[4], float depth, const xt::Mat4& transform);
void drawPlainQuad(RenderQueue& queue, float x, float y, float width, float height, const xt::Sprite* sprite,
                   const float color[4], float depth);

// ---- What other parts of the drawing fill in (empty in WorldPassHooks.cpp until then) ----
// The level's props.
void drawElements(const RenderServices& rs, GameData& gd, const SceneTint& tint);
// The particles on screen; corners as in WorldPassState::screenCorners.
void drawParticles(const RenderServices& rs, GameData& gd, const std::array<float, 8>& corners, const SceneTint& tint);
// The bike and the rider's body, as the player, the ghost, or the replay.
void drawBikeAndRider(const RenderServices& rs, GameData& gd, const SceneTint& tint, bool ghost, bool replay);
// The rider's limbs; copy 0..3 (the camera mode draws four).
void drawRiderParts(const RenderServices& rs, GameData& gd, std::int32_t copy, const SceneTint& tint, bool ghost,
                    bool replay);
// The physics world's debug shapes.
void drawPhysicsDebug(const RenderServices& services, GameData& gd);
// Before the volume passes of the shadowed order: the element volumes rebuilt when the
// context marks them stale, and the moving volumes of this frame refreshed.
void prepareShadowVolumes(GameData& gd, ResourceContext& context, WorldPassState& pass);
// The shadow volume set (bike, figure, visible elements, moving props) queued once; the
// shadowed order queues it for each of its two stencil passes.
void queueShadowVolumes(GameData& gd, ResourceContext& context, const WorldPassState& pass);
