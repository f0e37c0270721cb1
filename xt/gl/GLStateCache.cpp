/*
 * Each setter compares the requested value with glStateCache, calls through gl only when it
 * differs, and then records the new value. Texture bindings are remembered per unit for the first
 * kMaxTextureUnits units. bindTextures goes through setActiveTextureUnit, so the active-unit
 * record stays in step with GL. forgetTextureBinding keeps the record truthful after a texture is
 * deleted, and resetStateCache does the same after a reset.
 */
#include "xt/gl/GLStateCache.h"

#include "xt/gl/GLFunctions.h"

namespace xt {

GLStateCache glStateCache;

int32_t samplerTarget(int32_t kind) {
  switch (kind) {
    case SamplerKind::TEXTURE_2D:
    case SamplerKind::TEXTURE_2D_SHADOW:
      return TextureTarget::TEXTURE_2D;
    case SamplerKind::TEXTURE_CUBE:
      return TextureTarget::TEXTURE_CUBE;
    default:
      return -1;
  }
}

void useProgram(uint32_t program) {
  if (glStateCache.program == program) return;
  gl.glUseProgram(program);
  glStateCache.program = program;
}

void bindIndexBuffer(uint32_t buffer) {
  if (glStateCache.elementArrayBuffer == buffer) return;
  gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  glStateCache.elementArrayBuffer = buffer;
}

void bindVertexBuffer(uint32_t buffer) {
  if (glStateCache.arrayBuffer == buffer) return;
  gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glStateCache.arrayBuffer = buffer;
}

void setActiveTextureUnit(uint32_t unit) {
  if (glStateCache.activeTextureUnit == unit) return;
  gl.glActiveTexture(GL_TEXTURE0 + unit);
  glStateCache.activeTextureUnit = unit;
}

void setVertexAttribArray(int32_t index, bool enabled) {
  // An index outside the eight cached slots is ignored and no GL call is made.
  if (index < 0 || index >= kMaxVertexAttributes) return;
  uint8_t want = enabled ? 1 : 0;
  if (glStateCache.attribEnabled[index] == want) return;
  if (enabled)
    gl.glEnableVertexAttribArray(GLuint(index));
  else
    gl.glDisableVertexAttribArray(GLuint(index));
  glStateCache.attribEnabled[index] = want;
}

// Units past the cache's eight are still bound, just not remembered.
static GLStateCache::UnitBinding* activeBinding() {
  uint32_t unit = glStateCache.activeTextureUnit;
  return unit < uint32_t(kMaxTextureUnits) ? &glStateCache.boundTextures[unit] : nullptr;
}

void bindTexture2D(uint32_t texture) {
  // The bind is always issued, unlike in bindTextures; only the record for the active unit is
  // updated.
  gl.glBindTexture(GL_TEXTURE_2D, texture);
  if (GLStateCache::UnitBinding* b = activeBinding()) b->texture2D = texture;
}

void bindTextureCube(uint32_t texture) {
  gl.glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  if (GLStateCache::UnitBinding* b = activeBinding()) b->textureCube = texture;
}

void bindTextures(int32_t count, const TextureSlot* slots) {
  // Walking downward means the last setActiveTextureUnit call selects the lowest unit that needed
  // a bind. Unit 0 ends up active only if its binding changed.
  for (int32_t unit = count - 1; unit >= 0; --unit) {
    int32_t target = samplerTarget(slots[unit].kind);
    if (target < 0) continue;
    uint32_t name = slots[unit].glName;
    // Units beyond the cache have no record to compare against, so they are rebound on every call.
    if (unit < kMaxTextureUnits) {
      GLStateCache::UnitBinding& cached = glStateCache.boundTextures[unit];
      uint32_t& current = target == TextureTarget::TEXTURE_2D ? cached.texture2D : cached.textureCube;
      if (current == name) continue;
      // The record is written before the bind, but the GL call below always follows, so the record
      // and GL agree.
      current = name;
    }
    setActiveTextureUnit(uint32_t(unit));
    gl.glBindTexture(target == TextureTarget::TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, name);
  }
}

void forgetTextureBinding(uint32_t texture) {
  // Name 0 is the default texture and also the cache's value for "nothing bound", so it is never
  // cleared.
  if (texture == 0) return;
  for (GLStateCache::UnitBinding& b : glStateCache.boundTextures) {
    if (b.texture2D == texture) b.texture2D = 0;
    if (b.textureCube == texture) b.textureCube = 0;
  }
}

void resetStateCache() {
  // The program, buffer bindings, active unit and fixed-function fields keep their cached values.
  for (uint8_t& e : glStateCache.attribEnabled) e = 0;
  for (GLStateCache::UnitBinding& b : glStateCache.boundTextures) b = {};
}

}  // namespace xt
