#pragma once
// Render-state descriptions (filled by the effect-file parser) and the state objects the
// device makes of them. A fresh description holds the effect file's defaults.
#include <cstdint>

namespace xt {

// Depth function index -> GL_ALWAYS .. GL_GEQUAL (see kGLDepthFuncs).
namespace DepthFunc {
enum : int32_t { ALWAYS = 0, NEVER, EQUAL, NOT_EQUAL, LESS, LESS_EQUAL, GREATER, GREATER_EQUAL };
}

// Blend factor index -> GL factor (see kGLBlendFactors).
namespace BlendFactor {
enum : int32_t { ZERO = 0, ONE, SRC_ALPHA, INV_SRC_ALPHA, DST_ALPHA, INV_DST_ALPHA, SRC_COLOR, DST_COLOR };
}

namespace BlendOp {
enum : int32_t { ADD = 0, SUBTRACT = 1 };
}

namespace CullMode {
enum : int32_t { NONE = 0, FRONT = 1, BACK = 2 };
}

namespace Primitive {
enum : int32_t { POINTS = 0, LINES = 1, TRIANGLES = 2 };
}

// The GL values of the indices above; an index outside a table maps to its first entry.
uint32_t depthFuncToGL(int32_t index);
uint32_t blendFactorToGL(int32_t index);
uint32_t blendOpToGL(int32_t index);
uint32_t primitiveToGL(int32_t index);

constexpr int32_t kMaxRenderTargets = 8;

struct RasterizerState {
  virtual ~RasterizerState() = default;
  uint8_t ScissorEnable = 0;
  int32_t CullMode = xt::CullMode::BACK;
  uint8_t MultisampleEnable = 1;
  float DepthBias = 0.0f;
  float SlopeScaledDepthBias = 0.0f;
};

struct DepthStencilState {
  virtual ~DepthStencilState() = default;
  uint8_t DepthEnable = 1;
  uint8_t DepthWriteMask = 1;
  int32_t DepthFunc = xt::DepthFunc::LESS_EQUAL;
};

struct BlendState {
  virtual ~BlendState() = default;
  uint8_t BlendEnable[kMaxRenderTargets] = {1, 0, 0, 0, 0, 0, 0, 0};
  uint8_t WriteMask[kMaxRenderTargets] = {15, 0, 0, 0, 0, 0, 0, 0};
  int32_t SrcBlend = BlendFactor::ONE;
  int32_t DstBlend = BlendFactor::ONE;
  int32_t SrcBlendAlpha = BlendFactor::ONE;
  int32_t DstBlendAlpha = BlendFactor::ONE;
  int32_t BlendOp = xt::BlendOp::ADD;
  int32_t BlendOpAlpha = xt::BlendOp::ADD;
};

struct RasterizerStateGLES2 : RasterizerState {
  explicit RasterizerStateGLES2(const RasterizerState& description) : RasterizerState(description) {}
  ~RasterizerStateGLES2() override = default;
};

struct DepthStencilStateGLES2 : DepthStencilState {
  explicit DepthStencilStateGLES2(const DepthStencilState& description) : DepthStencilState(description) {}
  ~DepthStencilStateGLES2() override = default;
};

struct BlendStateGLES2 : BlendState {
  explicit BlendStateGLES2(const BlendState& description) : BlendState(description) {}
  ~BlendStateGLES2() override = default;
};

}  // namespace xt
