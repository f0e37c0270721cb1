#pragma once
// What the device believes GL holds, and the operations that change that state only when
// it differs. Every change of the covered state must come through here, or the cache
// stops telling the truth and later calls get skipped wrongly.
#include <cstdint>

namespace xt {

constexpr int32_t kMaxVertexAttributes = 8;
constexpr int32_t kMaxTextureUnits = 8;

// Sampler kinds; a texture slot of kind 3 holds nothing to bind.
namespace SamplerKind {
enum : int32_t { TEXTURE_2D = 0, TEXTURE_CUBE = 1, TEXTURE_2D_SHADOW = 2, NONE = 3 };
}

// Texture targets of the binding cache.
namespace TextureTarget {
enum : int32_t { TEXTURE_2D = 0, TEXTURE_CUBE = 1 };
}

// The target a sampler kind binds to: 2D and 2D shadow to 2D, cube to cube; -1 for none.
int32_t samplerTarget(int32_t kind);

// One texture unit's wish: the sampler kind and the GL texture name.
struct TextureSlot {
  int32_t kind = SamplerKind::NONE;
  uint32_t glName = 0;
};

struct GLStateCache {
  struct UnitBinding {
    uint32_t texture2D = 0;
    uint32_t textureCube = 0;
  };

  uint32_t program = 0;
  uint32_t elementArrayBuffer = 0;
  uint32_t arrayBuffer = 0;
  uint8_t attribEnabled[kMaxVertexAttributes] = {};
  uint32_t activeTextureUnit = 0;
  UnitBinding boundTextures[kMaxTextureUnits] = {};
  float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float clearDepth = 1.0f;
  int32_t clearStencil = 0;
  uint8_t scissorEnable = 0;
  int32_t cullMode = 2;
  float depthBias = 0.0f;
  float slopeScaledDepthBias = 0.0f;
  uint8_t depthEnable = 1;
  uint8_t depthWriteMask = 1;
  int32_t depthFunc = 4;
  uint8_t blendEnable = 0;
  int32_t srcBlend = 1;
  int32_t dstBlend = 0;
  int32_t srcBlendAlpha = 1;
  int32_t dstBlendAlpha = 0;
  int32_t blendOp = 0;
  int32_t blendOpAlpha = 0;
  uint32_t colorWriteMask = 15;
};

// The process-wide cache.
extern GLStateCache glStateCache;

void useProgram(uint32_t program);
void bindIndexBuffer(uint32_t buffer);
void bindVertexBuffer(uint32_t buffer);
void setActiveTextureUnit(uint32_t unit);
void setVertexAttribArray(int32_t index, bool enabled);

// Always bind on the active unit and record the binding for that unit.
void bindTexture2D(uint32_t texture);
void bindTextureCube(uint32_t texture);

// Binds slots[u] on unit u where the cached binding differs, from the last unit down to
// unit 0. Slots of kind NONE are left alone.
void bindTextures(int32_t count, const TextureSlot* slots);

// Called when a texture is deleted: GL unbinds it everywhere, and its name may come back
// for a new texture that would then look bound already.
void forgetTextureBinding(uint32_t texture);

// Forgets the attribute arrays and texture bindings (all 0).
void resetStateCache();

}  // namespace xt
