#include "render/WorldPass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Player.h"
#include "game/world/Replay.h"
#include "game/world/physics/BodyPosition.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "render/ShadowPasses.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"
#include "xt/gl/TextureAtlas.h"

namespace {

void trace(const WorldPassState& s, const char* step) {
  if (std::vector<std::string>* t = s.trace) t->emplace_back(step);
  if (s.stepHook) s.stepHook(s.stepUser, step);
}

// GL state the device caches goes through the cache as well, or later passes asking for
// the same state would be skipped wrongly.
void setDepthMask(bool on) {
  xt::gl.glDepthMask(on ? GL_TRUE : GL_FALSE);
  xt::glStateCache.depthWriteMask = on ? 1 : 0;
}

// A random whole number 0 .. n-1 from the game's random source.
std::int32_t randomBelow(GameData& gd, std::int32_t n) {
  const auto v = static_cast<std::int32_t>(gd.rand_FloatRange(0.0f, static_cast<float>(n)));
  return v < n ? v : n - 1;
}

bool nameContains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// The shadowed order: scenery, level, bike and rider and particles first; then the shadow
// volumes counted into the stencil (z-pass: a pixel left at 128 lies outside every
// volume); the ghost drawn where no shadow falls; and the stencil set up so that what
// renderScene draws next lands only on the shadowed pixels.
void drawShadowedOrder(RenderServices& rs, GameData& gd, ResourceContext& context, RenderQueue& queue) {
  WorldPassState& s = rs.pass();
  const bool replay = gd.game_state() == kStateReplay;
  trace(s, "background");
  drawBackground(rs, gd, s.focus, s.tint);
  trace(s, "elements");
  drawElements(rs, gd, s.tint);
  // The casters mark their pixels, so their own shadows pass them by and they are drawn
  // once.
  queue.state().markCasters = true;
  trace(s, "bikeAndRider");
  drawBikeAndRider(rs, gd, s.tint, replay, replay);
  trace(s, "riderParts");
  drawRiderParts(rs, gd, 0, s.tint, replay, replay);
  queue.state().markCasters = false;
  trace(s, "particles");
  drawParticles(rs, gd, s.screenCorners, s.tint);
  // The sky goes behind the opaque scene, before anything blended: drawn last of the
  // opaque, it is shaded only where the scene left the screen empty.
  queue.flushOpaque();
  trace(s, "sky");
  drawSkyBackdrop(gd, context, s);
  xt::GraphicsDeviceGLES2::setProjectionMatrix(s.projection);
  queue.flushAll();

  trace(s, "prepareShadowVolumes");
  prepareShadowVolumes(gd, context, s);

  clearVolumeReach(queue);
  beginFirstVolumePass(queue);
  trace(s, "shadowVolumes");
  queueShadowVolumes(gd, context, s);
  queue.flushAll();

  beginSecondVolumePass();
  setPassUniforms(queue, s);
  trace(s, "shadowVolumes");
  queueShadowVolumes(gd, context, s);
  queue.flush(true);

  endVolumePasses();
  // Counting alone shows nothing: the shadowed pixels are darkened here.
  trace(s, "darkenShadows");
  darkenShadowedPixels(queue);

  beginLitOnlyPass(queue);
  if (ghostVisible(gd)) {
    trace(s, "ghostBikeAndRider");
    drawBikeAndRider(rs, gd, s.tint, true, replay);
    trace(s, "ghostRiderParts");
    drawRiderParts(rs, gd, 0, s.tint, true, replay);
  }
  queue.flushAll();

  beginShadowedRedrawPass(queue);
}

// The choose-player signs stand where each of the menu's two views has room for them: the
// main view keeps the middle of the screen between the progress column and the top lists,
// so the sign stands back by the tavern, tall enough for its board to show over the rider's
// head; the character panel covers the right of the screen, so there it stands small at the
// left, in front of the god rays. Both boards lie whole on the screen from 4:3 to the widest
// screens. A sign is scaled about its foot
// (the bottom of its post) and moved with it; during a switch it goes from one spot to the
// other as the camera does.
struct SignSpot {
  float x, z, scale;  // the foot's place (drawing units) and the sign's size
};
constexpr SignSpot kMainViewSign{-95.0f, -250.0f, 1.6f};
constexpr SignSpot kPanelViewSign{53.0f, -220.0f, 0.85f};
constexpr float kPi = std::numbers::pi_v<float>;

bool isChoosePlayerSign(const std::string& name) {
  for (const char* sign : {"TolvarSelected-ChoosePlayer", "ZadodizSelected-ChoosePlayer", "SantaSelected-ChoosePlayer",
                           "VazivaduSelected-ChoosePlayer"}) {
    if (nameContains(name, sign)) return true;
  }
  return false;
}

// How far the camera stands toward the character panel's view: 1 there, 0 in the main view,
// between them during a switch with the camera's own easing.
float panelViewShare(const GameData& gd) {
  const bool panel = gd.character_menu_on();
  const float timer = gd.le_cam_change_timer(), duration = gd.le_cam_change_duration();
  if (gd.character_menu_fading() == 0 || !(timer > 0.0f) || !(duration > 0.0f)) return panel ? 1.0f : 0.0f;
  // 1 where the switch starts, 0 where it ends.
  const float k = std::clamp((std::sin(kPi * timer / duration - kPi / 2.0f) + 1.0f) / 2.0f, 0.0f, 1.0f);
  return panel ? 1.0f - k : k;
}

SignSpot signSpot(const GameData& gd) {
  const float w = panelViewShare(gd);
  const SignSpot& from = kMainViewSign;
  const SignSpot& to = kPanelViewSign;
  return {from.x + (to.x - from.x) * w, from.z + (to.z - from.z) * w, from.scale + (to.scale - from.scale) * w};
}

// The node's matrix with the sign put at its spot for this frame.
xt::Mat4 placedSign(const GameData& gd, const xt::Mat4& node, const MeshBox& box) {
  if (box.empty) return node;
  const SignSpot spot = signSpot(gd);
  // The foot where the node's matrix puts it.
  const float own[3] = {0.5f * (box.min[0] + box.max[0]), box.min[1], 0.5f * (box.min[2] + box.max[2])};
  float foot[3];
  xt::Mat4::transformPoints3(node, 1, foot, own);
  xt::Mat4 place = xt::Mat4::identity;
  place.m[0] = place.m[5] = place.m[10] = spot.scale;
  place.m[12] = spot.x - spot.scale * foot[0];
  place.m[13] = foot[1] - spot.scale * foot[1];
  place.m[14] = spot.z - spot.scale * foot[2];
  xt::Mat4 out;
  xt::Mat4::multiply(out, place, node);
  return out;
}

// Zadodiz's and Vazivadu's speech bubbles stand where the model puts them in the main view,
// beside the rider's head, which keeps them on the screen all along the scene's drift. The
// character panel's camera looks past the rider at the back of the room: there the bubble
// stood half off the left edge, so on the panel it stands small in the screen's upper left
// corner, clear of the title, the card and the riders beside it at 4:3 and wider, and held
// there against the drift. During a switch it goes from one place to the other as the camera
// does. The spot is the middle of the bubble's box (drawing units) and its size.
struct BubbleSpot {
  float x, y, z, scale;
};
constexpr BubbleSpot kPanelViewBubble{115.0f, 114.0f, 0.0f, 0.24f};

bool isSpeechBubble(const std::string& name) {
  return nameContains(name, "ZadodizSelected-Speech") || nameContains(name, "VazivaduSelected-Speech");
}

// The node's matrix with the bubble put where this frame's view has room for it.
xt::Mat4 placedBubble(const GameData& gd, const xt::Mat4& node, const MeshBox& box, const std::array<float, 3>& drift) {
  const float w = panelViewShare(gd);
  if (box.empty || !(w > 0.0f)) return node;
  const float own[3] = {0.5f * (box.min[0] + box.max[0]), 0.5f * (box.min[1] + box.max[1]),
                        0.5f * (box.min[2] + box.max[2])};
  float middle[3];
  xt::Mat4::transformPoints3(node, 1, middle, own);
  const float spot[3] = {kPanelViewBubble.x - drift[0], kPanelViewBubble.y - drift[1], kPanelViewBubble.z - drift[2]};
  const float scale = 1.0f + (kPanelViewBubble.scale - 1.0f) * w;
  xt::Mat4 place = xt::Mat4::identity;
  place.m[0] = place.m[5] = place.m[10] = scale;
  for (int i = 0; i < 3; ++i) place.m[12 + i] = middle[i] + (spot[i] - middle[i]) * w - scale * middle[i];
  xt::Mat4 out;
  xt::Mat4::multiply(out, place, node);
  return out;
}
}  // namespace

void init3dGlobals(WorldPassState& s) {
  std::vector<std::string>* keptTrace = s.trace;
  auto* keptHook = s.stepHook;
  void* keptUser = s.stepUser;
  s = WorldPassState{};
  s.trace = keptTrace;
  s.stepHook = keptHook;
  s.stepUser = keptUser;
}

bool showsLevel(std::int32_t gameState) {
  switch (gameState) {
    case kStateRiding:
    case kStatePaused:
    case kStateReplay:
    case kStateEditor:
    case kStateEditorMenu:
    case kStateSharing:
      return true;
    default:
      return false;
  }
}

SceneTint sceneTint(const GameData& gd) {
  const std::int32_t state = gd.game_state();
  if (gd.is_night() && state != kStateEditor && state != kStateEditorMenu) return kNightTint;
  return kDayTint;
}

GamePoint cameraFocusPoint(const GameData& gd) {
  const GamePoint cam = gd.le_cam_pos();
  switch (gd.game_state()) {
    case kStateMainMenu:
    case kStateLevelSelect:
    case kStateUserLevels:
      return {cam.y, -cam.x};
    case kStateEditor:
    case kStateEditorMenu:
    case kStateSharing: {
      const GamePoint a = gd.actual_cam_pos();
      const GamePoint smoothed{a.x + (cam.x - a.x) / 2.5f, a.y + (cam.y - a.y) / 2.5f};
      return {smoothed.y, -smoothed.x};
    }
    case kStateReplay: {
      replay_position_frame frame;
      if (getReplayFrame(gd, gd.game_frame_count(), frame)) return {frame.bike_body_pos.y, -frame.bike_body_pos.x};
      // No frame to show: the scenery stays where the camera is.
      const GamePoint a = gd.actual_cam_pos();
      return {a.y, -a.x};
    }
    default: {
      if (gd.isCrashed() && gd.driverCreated() && gd.ragdollBody()) return physics::bodyPosition(gd.ragdollBody());
      if (const auto& player = gd.player()) return {player->pos_x, player->pos_y};
      return {};
    }
  }
}

bool usesShadowedOrder(const GameData& gd, bool stencilShadows) {
  const std::int32_t state = gd.game_state();
  return stencilShadows && showsLevel(state) && state != kStateEditor && state != kStateEditorMenu;
}

bool ghostVisible(const GameData& gd) {
  return gd.ghost_on() && !gd.isCrashed() && gd.game_frame_count() > 0 && isGhostForFrame(gd, gd.game_frame_count()) &&
         !gd.le_can_edit();
}

void setPassUniforms(RenderQueue& queue, const WorldPassState& s) {
  queue.setMode(s.passMode);
  queue.setDepthRange(0.0f, static_cast<float>(s.depthRangeMax));
  queue.setLightMatrix(s.lightMatrix);
  queue.setShadowMapUniforms(queue.getShadowMap());
}

void drawQuad(RenderQueue& queue, float x, float y, float width, float height, const xt::Sprite* sprite,
              const float color[4], float depth, const xt::Mat4& transform) {
  const float positions[12] = {x, y - height, depth, x + width, y - height, depth, x + width, y, depth, x, y, depth};
  queue.addSprite(positions, 4, sprite, transform, color, nullptr);
}

void drawPlainQuad(RenderQueue& queue, float x, float y, float width, float height, const xt::Sprite* sprite,
                   const float color[4], float depth) {
  drawQuad(queue, x, y, width, height, sprite, color, depth, xt::Mat4::identity);
}

void drawSkyBackdrop(GameData& gd, ResourceContext& context, const WorldPassState& s) {
  RenderQueue& queue = *context.renderQueue;
  const auto w = static_cast<float>(gd.screen_max_x());
  const auto h = static_cast<float>(gd.screen_max_y());
  xt::Mat4 ortho;
  xt::Mat4::ortho(ortho, 0.0f, w, 0.0f, h, -500.0f, 500.0f);
  xt::GraphicsDeviceGLES2::setProjectionMatrix(ortho);
  queue.setMode(RenderMode::Opaque);
  queue.setDepthRange(0.0f, static_cast<float>(s.depthRangeMax));
  queue.setLightMatrix(s.lightMatrix);
  queue.setShadowMapUniforms(queue.getShadowMap());
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // The picture is wider than any screen: stretched over the whole of it, the sun came out a
  // tall oval (the hills hid most of it while riding, not in the editor's wider view).
  const float positions[12] = {0.0f, 0.0f, -499.99f, w, 0.0f, -499.99f, w, h, -499.99f, 0.0f, h, -499.99f};
  const xt::Mat4 crop = skyPictureCrop(w, h, context.skySprite);
  queue.addSprite(positions, 4, context.skySprite, xt::Mat4::identity, kWhite, &crop);
  queue.flushOpaque();
}

xt::Mat4 skyPictureCrop(float screenWidth, float screenHeight, const xt::Sprite* sprite) {
  xt::Mat4 crop = xt::Mat4::identity;
  if (!sprite || sprite->width <= 0 || sprite->height <= 0 || !(screenWidth > 0.0f) || !(screenHeight > 0.0f))
    return crop;
  const float picture = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
  const float screen = screenWidth / screenHeight;
  // The share of the picture's width and height shown, about its middle.
  const float across = std::min(1.0f, screen / picture), down = std::min(1.0f, picture / screen);
  crop.m[0] = across;
  crop.m[5] = down;
  crop.m[12] = 0.5f * (1.0f - across);
  crop.m[13] = 0.5f * (1.0f - down);
  return crop;
}

void drawMainMenuScene(GameData& gd, ResourceContext& context, WorldPassState& s) {
  RenderQueue& queue = *context.renderQueue;
  const float t = gd.mainMenuTimer();
  s.menuDrift = {120.0f * std::cos(0.3f * t) - 100.0f, 30.0f * std::sin(0.3f * t), 0.0f};

  if (s.flickerCounter <= 0) {
    s.flickerCounter = randomBelow(gd, 10) + 1;
    s.flickerIntensity = static_cast<float>(randomBelow(gd, 6)) * 0.1f + 0.5f;
  }
  --s.flickerCounter;
  queue.setLight(&context.light);
  queue.setLightIntensity(s.flickerIntensity);

  xt::Mat4 drift = xt::Mat4::identity;
  drift.m[12] = s.menuDrift[0];
  drift.m[13] = s.menuDrift[1];
  drift.m[14] = s.menuDrift[2];
  xt::Mat4 viewDrift;
  xt::Mat4::multiply(viewDrift, s.view, drift);

  static const char* const kHiddenInAbout[] = {"TolvarSelected-ChoosePlayer", "ZadodizSelected-ChoosePlayer",
                                               "SantaSelected-ChoosePlayer",  "VazivaduSelected-ChoosePlayer",
                                               "ZadodizSelected-Speech",      "VazivaduSelected-Speech"};
  PodMeshList& meshes = context.menuSceneMeshes;
  for (std::int32_t i = meshes.size() - 1; i >= 0; --i) {
    const auto index = static_cast<std::size_t>(i);
    const std::string& name = meshes.names[index];
    const xt::Sprite* sprite =
        context.resourceManager ? context.resourceManager->findSprite(meshes.textureNames[index].c_str()) : nullptr;
    xt::Mat4 model;
    xt::Mat4 node = meshes.matrices[index].empty() ? xt::Mat4::identity : meshes.matrices[index].front();
    if (isChoosePlayerSign(name) && index < meshes.boxes.size()) node = placedSign(gd, node, meshes.boxes[index]);
    if (isSpeechBubble(name) && index < meshes.boxes.size())
      node = placedBubble(gd, node, meshes.boxes[index], s.menuDrift);
    xt::Mat4::multiply(model, viewDrift, node);

    float alpha = 1.0f;
    bool blended = false;
    for (const char* part : kMenuBlendedNodes) blended = blended || nameContains(name, part);
    if (blended) {
      queue.setLightCube(nullptr);
      queue.setMode(RenderMode::AlphaTestAndBlendColorize);
      if (nameContains(name, "Flame-01") || nameContains(name, "Flame-02")) {
        alpha = 0.8f * s.flickerIntensity + 0.2f * static_cast<float>(randomBelow(gd, 11));
      }
    } else {
      queue.setMode(RenderMode::Test);
    }
    if (nameContains(name, "TolvarSelected-ChoosePlayer")) {
      const float timer = gd.le_cam_change_timer();
      const float duration = gd.le_cam_change_duration();
      if (timer <= 0.0f) {
        alpha = 1.0f;
      } else if (duration > 0.0f && timer <= duration / 2.0f) {
        alpha = std::max(0.0f, 1.0f - 2.0f * timer / duration);
      } else {
        alpha = 0.0f;
      }
    }
    bool shown = true;
    for (const MenuCharacterNode& c : kMenuCharacterNodes) {
      if (nameContains(name, c.name)) shown = gd.player_character() == c.character;
    }
    if (gd.about_on()) {
      for (const char* part : kHiddenInAbout) shown = shown && !nameContains(name, part);
    }
    if (!shown || alpha <= 0.0f || !meshes.geometries[index]) continue;
    // The rays and the signs are built metres behind the scene's origin: ordered by where
    // they stand, a sign in front of a ray is drawn after it, not under it.
    const bool standsBack = nameContains(name, "Godray") || isChoosePlayerSign(name);
    if (standsBack && index < meshes.boxes.size() && !meshes.boxes[index].empty) {
      const MeshBox& box = meshes.boxes[index];
      const float centre[3] = {0.5f * (box.min[0] + box.max[0]), 0.5f * (box.min[1] + box.max[1]),
                               0.5f * (box.min[2] + box.max[2])};
      float seen[3];
      xt::Mat4::transformPoints3(model, 1, seen, centre);
      queue.state().sortDepth = seen[2];
    }
    if (alpha < 1.0f) {
      queue.drawMeshWithTexture(meshes.geometries[index].get(), sprite, model, alpha);
    } else {
      queue.drawMesh(meshes.geometries[index].get(), sprite, model);
    }
    queue.state().sortDepth = kOriginDepth;
  }
}

void renderScene(RenderServices& rs, GameData& gd, const xt::Mat4& view, const xt::Mat4& projection,
                 std::int32_t passMode, const xt::Mat4& lightMatrix) {
  WorldPassState& s = rs.pass();
  s.view = view;
  s.projection = projection;
  s.passMode = passMode;
  s.lightMatrix = lightMatrix;
  // Nothing may be cleared or drawn while the window closes: the resources may already be
  // gone.
  if (gd.shutting_down()) return;
  ResourceContext* context = rs.context();
  if (!context || !context->renderQueue) return;
  RenderQueue& queue = *context->renderQueue;
  const std::int32_t state = gd.game_state();
  if (s.trace) s.trace->push_back("pass " + std::to_string(passMode));
  if (s.stepHook) s.stepHook(s.stepUser, "sceneStart");

  s.tint = sceneTint(gd);

  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (context->stencilShadows) {
    xt::GraphicsDeviceGLES2::clear(1, kBlack, true, 1.0f, true, 128);
  } else if (passMode != RenderMode::ShadowMapOpaque) {
    xt::GraphicsDeviceGLES2::clear(1, kBlack, true, 1.0f, false, 0);
  }

  const bool shadowedOrder = usesShadowedOrder(gd, context->stencilShadows);
  if (showsLevel(state) && !shadowedOrder) {
    trace(s, "sky");
    drawSkyBackdrop(gd, *context, s);
    queue.flushAll();
  }
  xt::GraphicsDeviceGLES2::setProjectionMatrix(projection);

  s.focus = cameraFocusPoint(gd);
  const GamePoint corners[4] = {gd.screen_tl(), gd.screen_bl(), gd.screen_br(), gd.screen_tr()};
  for (std::size_t i = 0; i < 4; ++i) {
    s.screenCorners[2 * i] = corners[i].x * 100.0f;
    s.screenCorners[2 * i + 1] = corners[i].y * 100.0f;
  }

  bool afterShadowedOrder = false;
  if (shadowedOrder) {
    drawShadowedOrder(rs, gd, *context, queue);
    afterShadowedOrder = true;
  } else if (showsLevel(state)) {
    trace(s, "background");
    drawBackground(rs, gd, s.focus, s.tint);
    trace(s, "elements");
    drawElements(rs, gd, s.tint);
  }
  if (!afterShadowedOrder && state == kStateMainMenu) {
    trace(s, "mainMenu");
    drawMainMenuScene(gd, *context, s);
  }

  setPassUniforms(queue, s);
  trace(s, "particles");
  drawParticles(rs, gd, s.screenCorners, s.tint);
  if (!gd.first_run() && gd.debug_box2d_on() && gd.myWorld()) {
    trace(s, "physicsDebug");
    drawPhysicsDebug(rs, gd);
  }
  // After the shadowed order the bike and rider are drawn already, their pixels marked as
  // the casters' and never darkened; only the ghost and the camera-mode trail follow.
  if (state == kStateRiding || state == kStatePaused || state == kStateReplay) {
    if (state == kStateReplay) {
      if (!afterShadowedOrder) {
        trace(s, "bikeAndRider");
        drawBikeAndRider(rs, gd, s.tint, true, true);
        trace(s, "riderParts");
        drawRiderParts(rs, gd, 0, s.tint, true, true);
      }
    } else {
      const bool ghost = ghostVisible(gd);
      if (!afterShadowedOrder) {
        trace(s, "bikeAndRider");
        drawBikeAndRider(rs, gd, s.tint, false, false);
      }
      if (ghost) {
        trace(s, "ghostBikeAndRider");
        drawBikeAndRider(rs, gd, s.tint, true, false);
      }
      const std::int32_t copies = gd.camera_mode() ? 4 : 1;
      for (std::int32_t i = 0; i < copies; ++i) {
        if (i > 0 || !afterShadowedOrder) {
          trace(s, "riderParts");
          drawRiderParts(rs, gd, i, s.tint, false, false);
        }
        if (ghost) {
          trace(s, "ghostRiderParts");
          drawRiderParts(rs, gd, i, s.tint, true, false);
        }
      }
    }
  }
  queue.flushAll();

  xt::gl.glDisable(GL_STENCIL_TEST);
  // The volume passes left the casters' bit out of the write mask; a clear honours the mask,
  // so the next frame's would keep this frame's marks.
  xt::gl.glStencilMask(0xFF);
  setDepthMask(true);
  gd.setFirst_run(false);
  if (s.stepHook) s.stepHook(s.stepUser, "sceneEnd");
}
