#include "render/ShadowPasses.h"

#include "render/RenderQueue.h"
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

}  // namespace

void beginFirstVolumePass(RenderQueue& queue) {
  setColourWrites(queue, false);
  setDepthWrites(false);
  gl.glStencilMask(0xFF);
  gl.glStencilFunc(GL_ALWAYS, kShadowStencilClear, 0xFF);
  gl.glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  gl.glEnable(GL_STENCIL_TEST);
  gl.glEnable(GL_CULL_FACE);
  gl.glCullFace(GL_BACK);
  xt::glStateCache.cullMode = xt::CullMode::BACK;
  // The volume effect asks for no bias, so the cache keeps believing there is none and the
  // offset stays as set here until the passes end.
  gl.glEnable(GL_POLYGON_OFFSET_FILL);
  gl.glPolygonOffset(0.0f, 1.0f);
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
}

void darkenShadowedPixels(RenderQueue& queue) {
  gl.glStencilFunc(GL_NOTEQUAL, kShadowStencilClear, 0xFF);
  gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  setColourWrites(queue, true);
  // The whole screen in clip space.
  const xt::Mat4 projection = xt::GraphicsDeviceGLES2::projectionMatrix;
  const xt::Mat4 view = queue.state().viewMatrix;
  xt::GraphicsDeviceGLES2::setProjectionMatrix(xt::Mat4::identity);
  queue.state().viewMatrix = xt::Mat4::identity;
  static const float kCorners[12] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f};
  const float colour[4] = {kShadowColour[0], kShadowColour[1], kShadowColour[2], 1.0f};
  queue.beginFlatQuads();
  queue.setMode(RenderMode::DepthlessMultiplyColorize);
  queue.addSprite(kCorners, 4, nullptr, xt::Mat4::identity, colour, nullptr);
  queue.endFlatQuads();
  queue.state().viewMatrix = view;
  xt::GraphicsDeviceGLES2::setProjectionMatrix(projection);
}

void beginLitOnlyPass(RenderQueue& queue) {
  gl.glStencilFunc(GL_EQUAL, kShadowStencilClear, 0xFF);
  gl.glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  setColourWrites(queue, true);
}

void beginShadowedRedrawPass(RenderQueue& queue) {
  gl.glStencilFunc(GL_NOTEQUAL, kShadowStencilClear, 0xFF);
  gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  setColourWrites(queue, true);
  gl.glCullFace(GL_BACK);
  // Culling itself is off here; the next effect that culls enables it with its own face.
}

void releaseColourWrites(RenderQueue& queue) { setColourWrites(queue, true); }

void endStencilShadows() {
  gl.glDisable(GL_STENCIL_TEST);
  setDepthWrites(true);
}
