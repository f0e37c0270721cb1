/*
 * QueueCanvas is the game's canvas: it passes the overlay's sprite, quad, text and mesh calls to
 * the resource context's render queue, and its stencil and scissor switches straight to GL. Sprite
 * sizes come from one helper shared with ContextSpriteSizes, so the drawing layouts and the click
 * handlers measure sprites alike. The model calls look up meshes by file name through
 * overlayModelList, which maps the six known names onto the context's loaded mesh lists; an
 * unknown name or an index outside the list counts as empty.
 */
#include "screens/OverlayCanvas.h"

#include <algorithm>
#include <string>

#include "render/RenderQueue.h"
#include "render/ResourceContext.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"
#include "xt/gl/TextureAtlas.h"

// The queue reference is taken from context.renderQueue here, so the context must already have its
// render queue when the canvas is built; the context and metrics are held by reference and must
// outlive the canvas.
QueueCanvas::QueueCanvas(ResourceContext& context, UiMetrics& metrics)
    : context_(context), queue_(*context.renderQueue), metrics_(metrics) {}

namespace {

// A sprite that is not loaded (-1 x -1) takes no room, so no layout turns inside out.
OverlaySize sizeOf(const xt::Sprite* s) {
  if (!s) return {};
  // Negative sizes are clamped to 0: an unloaded sprite of -1 x -1 comes back as 0 x 0.
  return {static_cast<float>(std::max(s->width, 0)), static_cast<float>(std::max(s->height, 0))};
}

}  // namespace

OverlaySize OverlayCanvas::spriteSize(const char* name) { return sizeOf(sprite(name)); }

OverlaySize ContextSpriteSizes::spriteSize(const char* name) { return sizeOf(context_.interfaceSprite(name)); }

const xt::Sprite* QueueCanvas::sprite(const char* name) { return context_.interfaceSprite(name); }

void QueueCanvas::setProjection(const xt::Mat4& projection) {
  xt::GraphicsDeviceGLES2::setProjectionMatrix(projection);
}

void QueueCanvas::setMode(std::int32_t mode) { queue_.setMode(mode); }

void QueueCanvas::setColor(float r, float g, float b, float a) { queue_.setColor(r, g, b, a); }

void QueueCanvas::addSprite(const float corners[12], const xt::Sprite* sprite, const xt::Mat4& model,
                            const float colour[4]) {
  queue_.addSprite(corners, 4, sprite, model, colour, nullptr);
}

void QueueCanvas::addQuad(const float corners[12], const float uv[8], const xt::Sprite* sprite, const xt::Mat4& model,
                          const float colour[4]) {
  // The queue's flat quads take four texture-coordinate entries of four floats each.
  float texCoords[16] = {};
  // Each corner's (u, v) goes into the first two floats of its four-float entry, and the other two
  // stay 0; corner 2, for instance, copies uv[4] and uv[5] into texCoords[8] and texCoords[9].
  for (int j = 0; j < 4; ++j) {
    texCoords[4 * j] = uv[2 * j];
    texCoords[4 * j + 1] = uv[2 * j + 1];
  }
  // A null sprite queues the quad with no texture instead of dereferencing it.
  queue_.addVertices(corners, 4, nullptr, 0, colour, 1, texCoords, 4, sprite ? sprite->texture : nullptr, model);
}

void QueueCanvas::flushAll() { queue_.flushAll(); }

void QueueCanvas::setStencilTest(bool on) {
  if (on)
    xt::gl.glEnable(GL_STENCIL_TEST);
  else
    xt::gl.glDisable(GL_STENCIL_TEST);
}

void QueueCanvas::setFont(std::int32_t index) { queue_.setFont(index); }

void QueueCanvas::setTextScale(float scale) { queue_.setTextScale(scale); }

float QueueCanvas::textScale() const { return queue_.getTextScale(); }

void QueueCanvas::setTextColor(float r, float g, float b, float a) { queue_.setTextColor(r, g, b, a); }

void QueueCanvas::setTextShadowOffset(float dx, float dy) { queue_.setTextShadowOffset(dx, dy); }

float QueueCanvas::textWidth(const char* text) {
  if (!text || !*text) return 0.0f;
  // The whole of what is drawn, an outline reaching past the advance included: the texts are
  // fitted and centred by this.
  return queue_.textSpan(text).width;
}

OverlayCanvas::TextReach QueueCanvas::textReach(const char* text) {
  if (!text || !*text) return {};
  const xt::TextInk ink = queue_.textInk(text);
  if (!ink.any) return {};
  // The ink's bottom is negated so that bottom is the reach below y, as TextReach measures it; a
  // text whose glyphs leave no ink returns both as 0.
  return {ink.top, -ink.bottom};
}

void QueueCanvas::drawText(float x, float y, const char* text) {
  if (!text || !*text) return;
  // Nothing of the text lies left of x: the pen starts after its first glyph's overhang.
  queue_.drawText(x + queue_.textSpan(text).shift, y, "%s", text);
}

void QueueCanvas::flushText(const xt::Mat4& model) { queue_.flushText(model); }

OverlayDrawCounters QueueCanvas::counters() const {
  return {context_.triangles3d, context_.drawCalls3d, context_.triangles2d, context_.drawCalls2d};
}

const xt::Sprite* QueueCanvas::levelThumbnail(std::int32_t fileId) { return context_.levelThumbnails().sprite(fileId); }

const xt::Sprite* QueueCanvas::downloadedLevelThumbnail(std::int32_t id) {
  return context_.levelThumbnails().downloadedSprite(id);
}

void QueueCanvas::releaseLevelThumbnails() { context_.levelThumbnails().release(); }

const PodMeshList* overlayModelList(const ResourceContext& context, const char* fileName) {
  if (!fileName) return nullptr;
  // The null check comes first because a std::string cannot be built from a null pointer.
  const std::string name(fileName);
  if (name == "star.pod") return &context.starMeshes;
  if (name == "star_silverborder.pod") return &context.starBorderMeshes;
  if (name == "star_empty.pod") return &context.emptyStarMeshes;
  if (name == "star_silverborder_empty.pod") return &context.emptyStarBorderMeshes;
  if (name == "le_coin_gold.pod") return &context.coinMeshes;
  if (name == "le_goldenpellino.pod") return &context.goldenFigureMeshes;
  return nullptr;
}

std::int32_t QueueCanvas::modelMeshCount(const char* model) {
  const PodMeshList* list = overlayModelList(context_, model);
  return list ? list->size() : 0;
}

const char* QueueCanvas::modelMeshName(const char* model, std::int32_t mesh) {
  const PodMeshList* list = overlayModelList(context_, model);
  // The index is checked against the names list itself, so a list with fewer names than meshes
  // answers "" rather than reading past its end.
  if (!list || mesh < 0 || static_cast<std::size_t>(mesh) >= list->names.size()) return "";
  return list->names[static_cast<std::size_t>(mesh)].c_str();
}

void QueueCanvas::drawModelMesh(const char* model, std::int32_t mesh, const xt::Mat4& transform, float opacity) {
  const PodMeshList* list = overlayModelList(context_, model);
  if (!list || mesh < 0 || mesh >= list->size()) return;
  const std::size_t i = static_cast<std::size_t>(mesh);
  xt::StaticGeometryGLES2* geometry = list->geometries[i].get();
  if (!geometry) return;
  // The figures' textures live in the first atlas manager, as the world's models do.
  const xt::Sprite* texture = nullptr;
  // A mesh with no texture name, or a context without a resource manager, skips the lookup.
  if (context_.resourceManager && i < list->textureNames.size() && !list->textureNames[i].empty())
    texture = context_.resourceManager->findSpriteOrNull(list->textureNames[i].c_str());
  // A texture that is not found falls back to the empty sprite, so the mesh is still queued, just
  // without its image.
  if (!texture) texture = xt::ResourceManager::emptySprite();
  queue_.drawMeshWithTexture(geometry, texture, transform, opacity);
}

void QueueCanvas::setScissor(bool on, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // Overlay pixels are the drawable's pixels here: the window is sized in them, so the box
  // needs no conversion to backing pixels.
  if (on) {
    xt::gl.glEnable(GL_SCISSOR_TEST);
    // Negative sizes are clamped to 0, because glScissor rejects a negative width or height.
    xt::gl.glScissor(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
  } else {
    xt::gl.glDisable(GL_SCISSOR_TEST);
  }
}

// With half-size atlases each sprite pixel covers two screen pixels.
float QueueCanvas::atlasFactor() const { return context_.lowResAtlases ? 2.0f : 1.0f; }
