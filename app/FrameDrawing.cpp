/*
 * Draws each render-thread frame: a splash until start-up ends, then the game picture.
 * GameFrameDrawer starts the graphics device and the current context's render queue once per
 * queue, and it remembers which queue it started, so a new context is started again. drawFrame
 * frees the splash on its first call and may render the scene from the light into the shadow map.
 * It then renders the lit 3D world, with or without that map, and then the 2D overlay. The
 * triangle and draw-call counts of each half go into the resource context.
 */
#include "app/FrameDrawing.h"

#include <exception>

#include "game/state/GameData.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "render/WorldPass.h"
#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"

namespace {

// The splash quad's depth, inside the splash projection's depth range of -110 to 110.
constexpr float kSplashDepth = 99.0f;

// GL's colour mask and the state cache's record of it change together, so the cache matches GL;
// the shadow pass turns colour writes off and back on through here.
void setColorMask(bool on) {
  const GLboolean v = on ? GL_TRUE : GL_FALSE;
  xt::gl.glColorMask(v, v, v, v);
  xt::glStateCache.colorWriteMask = on ? 15u : 0u;
}

// A null matrix gives the identity; otherwise its 16 floats are copied in order.
xt::Mat4 matrixOf(const float* m) {
  xt::Mat4 out = xt::Mat4::identity;
  if (m) std::copy(m, m + 16, out.m);
  return out;
}

// The light's box: x from -5 to 15, y from -10 to 10, depth from -10 to 40.
xt::Mat4 lightProjection() {
  xt::Mat4 m;
  xt::Mat4::ortho(m, -5.0f, 15.0f, -10.0f, 10.0f, -10.0f, 40.0f);
  return m;
}

// Clip space (-1..1) to texture space (0..1) on x, y and z.
xt::Mat4 biasMatrix() {
  xt::Mat4 m = xt::Mat4::identity;
  // Scale by 0.5, then shift by 0.5: -1 maps to 0, 0 to 0.5 and 1 to 1.
  m.m[0] = m.m[5] = m.m[10] = 0.5f;
  m.m[12] = m.m[13] = m.m[14] = 0.5f;
  return m;
}

// Three indices per triangle: 300 counted indices give 100 triangles.
std::uint32_t triangles(const xt::DrawStats& s) { return s.indexCounts[2] / 3; }

}  // namespace

// Only the height is compared, so a sprite wider but not taller than the screen keeps its size.
// Example: a 1024x1536 sprite on a 768x1024 screen becomes 682.67x1024 at x 42.67, y 1024. A
// 400x300 sprite on 800x600 keeps its size at x 200, y 450, its top edge.
SplashPlacement splashPlacement(float spriteWidth, float spriteHeight, float screenWidth, float screenHeight) {
  float w = spriteWidth;
  float h = spriteHeight;
  if (h > screenHeight && h > 0.0f) {
    w = w / h * screenHeight;
    h = screenHeight;
  }
  return {(screenWidth - w) * 0.5f, (screenHeight + h) * 0.5f, w, h};
}

bool GameFrameDrawer::gpuReady() const {
  const ResourceContext* context = services_.context();
  // Ready only when the started queue is the one the context holds now; a replaced context's queue
  // counts as not started.
  return context && started_queue_ && started_queue_ == context->renderQueue.get();
}

void GameFrameDrawer::startGpu(GameData& gd) {
  ResourceContext* context = services_.context();
  // Returns at once when there is nothing to start or this queue is already started, so both the
  // splash and game frames can call it every frame.
  if (!context || !context->renderQueue || gpuReady()) return;
  xt::GraphicsDeviceGLES2::init();
  RenderQueue& queue = *context->renderQueue;
  const std::int32_t code = queue.init(context->resourceManager.get(), context->dataPath().c_str());
  // A failed start is logged, but the queue is still marked started below, so later frames do not
  // try again.
  if (code != 0) gameLog("[ERROR] The render queue could not start (%d); frames stay empty.", code);
  if (gd.shadowmaps_on()) {
    // A shadow map that cannot be created is logged and drawing goes on; drawFrame checks the
    // map's texture before using it.
    try {
      queue.createShadowMap(kShadowMapSize, kShadowMapSize);
    } catch (const std::exception& e) {
      gameLog("[ERROR] No shadow map: %s", e.what());
    }
  }
  started_queue_ = &queue;
}

void GameFrameDrawer::init3dGlobals(GameData&) { ::init3dGlobals(services_.pass()); }

void GameFrameDrawer::clearColor(float rgba[4]) const {
  if (const ResourceContext* context = services_.context()) {
    for (int i = 0; i < 4; ++i) rgba[i] = context->clearColour[static_cast<std::size_t>(i)];
    return;
  }
  NullFrameDrawer().clearColor(rgba);
}

bool GameFrameDrawer::clearsItsFrame(const GameData& gd) const {
  const ResourceContext* context = services_.context();
  // True only with a live context, a render queue and stencil shadows, and never while shutting
  // down.
  return !gd.shutting_down() && context && context->renderQueue && context->stencilShadows;
}

void GameFrameDrawer::drawSplash(GameData& gd) {
  ResourceContext* context = services_.context();
  if (!context || !context->renderQueue) return;
  startGpu(gd);
  const xt::Sprite* splash = context->splashSprite;
  // The queue is started even when no splash is loaded, so the device is ready for the first game
  // frame.
  if (!context->splashLoaded || !splash || splash->width <= 0 || splash->height <= 0) return;

  xt::GraphicsDeviceGLES2::resetStats();
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  xt::GraphicsDeviceGLES2::clear(1, kBlack, true, 1.0f, true, 128);
  RenderQueue& queue = *context->renderQueue;
  queue.beginFlatQuads();
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  const auto screenW = static_cast<float>(gd.screen_max_x());
  const auto screenH = static_cast<float>(gd.screen_max_y());
  xt::Mat4 ortho;
  // Screen pixels with y up from the bottom, which is why splashPlacement gives the top edge as y.
  xt::Mat4::ortho(ortho, 0.0f, screenW, 0.0f, screenH, -110.0f, 110.0f);
  xt::GraphicsDeviceGLES2::setProjectionMatrix(ortho);
  const SplashPlacement at =
      splashPlacement(static_cast<float>(splash->width), static_cast<float>(splash->height), screenW, screenH);
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  drawPlainQuad(queue, at.x, at.y, at.width, at.height, splash, kWhite, kSplashDepth);
  queue.endFlatQuads();
}

void GameFrameDrawer::drawFrame(GameData& gd, SoundSink& sound) {
  // The screen is cleared (by the caller, or by the world pass when clearsItsFrame says so);
  // nothing may be touched once the window closes.
  if (gd.shutting_down()) return;
  ResourceContext* context = services_.context();
  if (!context || !context->renderQueue) return;
  if (context->splashLoaded) {
    // The splash is never shown again: its atlas goes on the first game frame.
    if (context->macResourceManager) {
      context->macResourceManager->removeSprite(kSplashSprite);
      context->macResourceManager->unloadTexture(kSplashAtlas);
    }
    // Cleared in the context too, so the splash is not drawn again and this block runs only once.
    context->splashSprite = nullptr;
    context->splashLoaded = false;
  }
  startGpu(gd);
  RenderQueue& queue = *context->renderQueue;
  xt::GraphicsDeviceGLES2::resetStats();

  const xt::Mat4 view = matrixOf(gd.m_view());
  const xt::Mat4& projection = context->viewMatrix;  // the camera's projection
  xt::Mat4 lightMatrix = xt::Mat4::identity;
  // The shadow pass runs only when the setting is on and the map's texture exists, so a failed map
  // creation falls back to the plain pass.
  const bool shadowMaps = gd.shadowmaps_on() && queue.getShadowMap().texture;
  if (shadowMaps) {
    setColorMask(false);
    queue.bindShadowMap();
    xt::Mat4 cameraClip;
    xt::Mat4::multiply(cameraClip, projection, view);
    xt::Mat4 clipToWorld;
    // A camera matrix that cannot be inverted falls back to the identity instead of stopping the
    // frame.
    if (!clipToWorld.invertFrom(cameraClip)) clipToWorld = xt::Mat4::identity;
    const xt::Mat4 lightProj = lightProjection();
    xt::Mat4 m;
    // Composed from camera clip space back to world, then into the light's view, its box and
    // texture space; the lit pass gets it as the light matrix.
    xt::Mat4::multiply(m, biasMatrix(), lightProj);
    m.multiply(context->lightViewMatrix);
    m.multiply(clipToWorld);
    lightMatrix = m;
    // The viewport matches the shadow map during its pass and is set back to the screen size
    // afterwards.
    xt::gl.glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    queue.beginLitQuads();
    queue.setMode(RenderMode::ShadowMapOpaque);
    renderScene(services_, gd, context->lightViewMatrix, lightProj, RenderMode::ShadowMapOpaque, lightMatrix);
    queue.flushAll();
    queue.endLitQuads();
    queue.bindScreen();
    setColorMask(true);
    xt::gl.glViewport(0, 0, gd.screen_max_x(), gd.screen_max_y());
  }

  queue.beginLitQuads();
  if (shadowMaps) {
    queue.setLight(&context->light);
    queue.setMode(RenderMode::OpaqueShadow);
    queue.setDepthRange(0.0f, kShadowMapDepthRange);
    queue.setLightMatrix(lightMatrix);
    queue.setShadowMapUniforms(queue.getShadowMap());
    renderScene(services_, gd, view, projection, RenderMode::OpaqueShadow, lightMatrix);
  } else {
    renderScene(services_, gd, view, projection, RenderMode::Opaque, xt::Mat4::identity);
  }
  queue.endLitQuads();
  // The statistics were reset once at the frame's start, so these counts are the 3D half alone.
  const xt::DrawStats after3d = xt::GraphicsDeviceGLES2::stats();
  context->triangles3d = triangles(after3d);
  context->drawCalls3d = after3d.drawCalls;

  queue.beginFlatQuads();
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  drawOverlay(gd, *context, metrics_, sound);
  queue.endFlatQuads();
  const xt::DrawStats total = xt::GraphicsDeviceGLES2::stats();
  // The 2D half is the whole frame minus the 3D half. For example, 5000 triangles in all with 3000
  // in 3D leaves 2000 for the overlay.
  context->triangles2d = triangles(total) - context->triangles3d;
  context->drawCalls2d = total.drawCalls - context->drawCalls3d;
}
