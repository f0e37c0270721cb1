#include "screens/OverlayCanvas.h"

#include "render/RenderQueue.h"
#include "render/ResourceContext.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/TextureAtlas.h"

QueueCanvas::QueueCanvas(ResourceContext& context) : context_(context), queue_(*context.renderQueue) {}

const xt::Sprite* QueueCanvas::sprite(const char* name) { return context_.sprite(name); }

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
  for (int j = 0; j < 4; ++j) {
    texCoords[4 * j] = uv[2 * j];
    texCoords[4 * j + 1] = uv[2 * j + 1];
  }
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
  return queue_.textWidth("%s", text);
}

void QueueCanvas::drawText(float x, float y, const char* text) {
  if (!text || !*text) return;
  queue_.drawText(x, y, "%s", text);
}

void QueueCanvas::flushText(const xt::Mat4& model) { queue_.flushText(model); }

OverlayDrawCounters QueueCanvas::counters() const {
  return {context_.triangles3d, context_.drawCalls3d, context_.triangles2d, context_.drawCalls2d};
}
