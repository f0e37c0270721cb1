/*
 * Holds the GL device as static state: the default and current target sizes, the three matrices,
 * the shader program cache and list, the draw statistics and the extension words. init queries the
 * driver and puts GL into a fixed starting state. The set*State methods then compare each field
 * with glStateCache and touch GL only where a field changed. draw sends the matrices as semantic
 * uniforms, selects the program and hands off to the concrete geometry. createShader shares
 * programs by a hash of their full text, and releaseShaders deletes every program created.
 */
#include "xt/gl/GraphicsDevice.h"

#include <cstdlib>

#include "xt/Debug.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/RenderTarget.h"
#include "xt/gl/ShaderProgram.h"
#include "xt/gl/Texture.h"
#include "xt/gl/Uniforms.h"

namespace xt {

// --- enumerations ---

uint32_t depthFuncToGL(int32_t index) {
  // Index i maps to table[i], and anything outside 0..7 falls back to the first entry. So depth
  // func 4 gives GL_LESS, matching the cache default and init, while 9 gives GL_ALWAYS.
  static const uint32_t table[] = {GL_ALWAYS, GL_NEVER,  GL_EQUAL,   GL_NOTEQUAL,
                                   GL_LESS,   GL_LEQUAL, GL_GREATER, GL_GEQUAL};
  return index >= 0 && index < 8 ? table[index] : table[0];
}

uint32_t blendFactorToGL(int32_t index) {
  // An out-of-range factor falls back to GL_ZERO. The cache defaults, srcBlend 1 and dstBlend 0,
  // correspond to GL_ONE and GL_ZERO.
  static const uint32_t table[] = {
      GL_ZERO,      GL_ONE,      GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
      GL_SRC_COLOR, GL_DST_COLOR};
  return index >= 0 && index < 8 ? table[index] : table[0];
}

// Only SUBTRACT is distinguished; every other value, valid or not, means addition.
uint32_t blendOpToGL(int32_t index) { return index == BlendOp::SUBTRACT ? GL_FUNC_SUBTRACT : GL_FUNC_ADD; }

uint32_t primitiveToGL(int32_t index) {
  // An out-of-range primitive draws as points; the GeometryDesc default of 2 gives triangles.
  static const uint32_t table[] = {GL_POINTS, GL_LINES, GL_TRIANGLES};
  return index >= 0 && index < 3 ? table[index] : table[0];
}

// --- device state ---

uint32_t GraphicsDeviceGLES2::defaultFramebuffer = 0;
int32_t GraphicsDeviceGLES2::defaultWidth = 0;
int32_t GraphicsDeviceGLES2::defaultHeight = 0;
int32_t GraphicsDeviceGLES2::targetWidth = 0;
int32_t GraphicsDeviceGLES2::targetHeight = 0;
Mat4 GraphicsDeviceGLES2::projectionMatrix = Mat4::identity;
Mat4 GraphicsDeviceGLES2::modelViewMatrix = Mat4::identity;
Mat4 GraphicsDeviceGLES2::mvpMatrix = Mat4::identity;
ProgramCache GraphicsDeviceGLES2::programCache(16);
Array<ShaderProgramGLES2*> GraphicsDeviceGLES2::programs;
DrawStats GraphicsDeviceGLES2::drawStats;
Array<String> GraphicsDeviceGLES2::extensionWords;

namespace {

void enableIf(GLenum capability, bool on) {
  if (on)
    gl.glEnable(capability);
  else
    gl.glDisable(capability);
}

// mvp = projection x modelView: the model-view acts on a point first.
void updateMvp() {
  Mat4::multiply(GraphicsDeviceGLES2::mvpMatrix, GraphicsDeviceGLES2::projectionMatrix,
                 GraphicsDeviceGLES2::modelViewMatrix);
}

// The text hash the program cache is keyed by.
uint64_t sourceHash(const char* text) {
  uint64_t h = 0x0003FFFFFFFFFFE5ull;
  // Each character is sign-extended before it is mixed in, so bytes above 127 contribute negative
  // values wrapped to 64 bits.
  for (const char* c = text; *c; ++c) h = h * 31u + uint64_t(int64_t(static_cast<signed char>(*c)));
  return h;
}

const char* glErrorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return nullptr;
  }
}

}  // namespace

void GraphicsDeviceGLES2::init() {
  // Clears the statistics left by any earlier run.
  drawStats = {};

  GLint binding = 0;
  // Whatever framebuffer is bound at start-up, not necessarily 0, becomes the default target, and
  // setFrameBuffer restores it when given null.
  gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
  defaultFramebuffer = uint32_t(binding);

  const GLubyte* text = gl.glGetString(GL_EXTENSIONS);
  // A null extensions string is treated as empty.
  String all(text ? reinterpret_cast<const char*>(text) : "");
  extensionWords = all.split(" ");

  programCache.growBuckets(64);
  programs.reserve(64);

  gl.glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
  // The current target size is copied from defaultWidth and defaultHeight as they stand at this
  // point; both start at 0.
  targetWidth = defaultWidth;
  targetHeight = defaultHeight;

  // Only the attribute arrays and texture records are forgotten. The direct GL calls below bypass
  // the cache and do not update its other fields.
  resetStateCache();

  gl.glDisable(GL_BLEND);
  gl.glEnable(GL_CULL_FACE);
  gl.glCullFace(GL_BACK);
  gl.glFrontFace(GL_CCW);
  gl.glClearDepth(1.0);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LESS);
  gl.glDisable(GL_DITHER);
  gl.glDisable(GL_POLYGON_OFFSET_FILL);
  gl.glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  gl.glDisable(GL_SAMPLE_COVERAGE);
  gl.glDisable(GL_SCISSOR_TEST);
  gl.glDisable(GL_STENCIL_TEST);
  // Unit 0 is selected directly through gl, not through setActiveTextureUnit.
  gl.glActiveTexture(GL_TEXTURE0);
  // Texture uploads can then use tightly packed rows with no row padding.
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void GraphicsDeviceGLES2::resetDevice() {
  releaseShaders();
  // Replaces the whole cache with its defaults, including the program, buffers and active unit
  // that resetStateCache leaves alone.
  glStateCache = GLStateCache{};
  defaultFramebuffer = 0;
  defaultWidth = defaultHeight = 0;
  targetWidth = targetHeight = 0;
  projectionMatrix = modelViewMatrix = mvpMatrix = Mat4::identity;
  drawStats = {};
  extensionWords.clear();
}

void GraphicsDeviceGLES2::setFrameBuffer(FrameBufferGLES2* frameBuffer) {
  if (frameBuffer) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->glName);
    targetWidth = frameBuffer->width;
    targetHeight = frameBuffer->height;
  } else {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    targetWidth = defaultWidth;
    targetHeight = defaultHeight;
  }
}

void GraphicsDeviceGLES2::setViewport(const Rect& r) {
  // Callers give y from the top, while GL's origin is bottom-left, so y becomes targetHeight − y −
  // height. For example, target 600, y 10 and height 100 give 490.
  gl.glViewport(r.x, targetHeight - r.y - r.height, r.width, r.height);
}

void GraphicsDeviceGLES2::setScissor(const Rect& r) {
  // Uses the same top-down to bottom-up flip as setViewport.
  gl.glScissor(r.x, targetHeight - r.y - r.height, r.width, r.height);
}

void GraphicsDeviceGLES2::clear(int32_t colorFlag, const float color[4], bool depthFlag, float depth, bool stencilFlag,
                                int32_t stencil) {
  GLStateCache& c = glStateCache;
  // A clear always covers the whole target.
  if (c.scissorEnable) {
    gl.glDisable(GL_SCISSOR_TEST);
    // Recording the change lets the next setRasterizerState that asks for scissoring turn the test
    // back on.
    c.scissorEnable = 0;
  }
  GLbitfield mask = 0;
  if (colorFlag) {
    if (c.clearColor[0] != color[0] || c.clearColor[1] != color[1] || c.clearColor[2] != color[2] ||
        c.clearColor[3] != color[3]) {
      gl.glClearColor(color[0], color[1], color[2], color[3]);
      for (int i = 0; i < 4; ++i) c.clearColor[i] = color[i];
    }
    // A partial colour mask would limit the clear, so all four channels are enabled and recorded.
    if (c.colorWriteMask != 15) {
      gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      c.colorWriteMask = 15;
    }
    if (colorFlag & 1) mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depthFlag) {
    if (c.clearDepth != depth) {
      gl.glClearDepth(depth);
      c.clearDepth = depth;
    }
    if (!c.depthEnable) {
      gl.glEnable(GL_DEPTH_TEST);
      c.depthEnable = 1;
    }
    // A false depth mask would block the depth clear, so depth writing is turned on and recorded.
    if (!c.depthWriteMask) {
      gl.glDepthMask(GL_TRUE);
      c.depthWriteMask = 1;
    }
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (stencilFlag) {
    if (c.clearStencil != stencil) {
      gl.glClearStencil(stencil);
      c.clearStencil = stencil;
    }
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // mask is 0 when no flag selects a buffer, and glClear is still called.
  gl.glClear(mask);
}

void GraphicsDeviceGLES2::setProjectionMatrix(const Mat4& matrix) {
  projectionMatrix = matrix;
  updateMvp();
}

void GraphicsDeviceGLES2::draw(GeometryBase* geometry, int32_t first, int32_t count, ShaderProgramGLES2* shader,
                               const Mat4& modelView) {
  modelViewMatrix = modelView;
  // mvp is refreshed even when shader is null, so the matrices always reflect the last draw
  // request.
  updateMvp();
  if (!shader) return;
  UniformList& u = shader->uniforms;
  // Each matrix goes to the shader uniform tagged with that semantic, as one 4x4 matrix of 16
  // floats.
  u.setBySemantic(UniformSemantic::MV_MATRIX, UniformType::MAT4, 16, 1, modelViewMatrix.m);
  u.setBySemantic(UniformSemantic::MVP_MATRIX, UniformType::MAT4, 16, 1, mvpMatrix.m);
  u.setBySemantic(UniformSemantic::PROJ_MATRIX, UniformType::MAT4, 16, 1, projectionMatrix.m);
  useProgram(shader->program);
  // The program is made current before the uniforms are applied, because GL uniform calls act on
  // the current program.
  shader->applyUniforms();
  // Geometry of neither concrete kind is skipped after the program and uniforms have been set.
  if (auto* s = dynamic_cast<StaticGeometryGLES2*>(geometry))
    s->draw(first, count);
  else if (auto* d = dynamic_cast<DynamicGeometryGLES2*>(geometry))
    d->draw(first, count);
}

void GraphicsDeviceGLES2::drawGeometry(GeometryBase* geometry, ShaderProgramGLES2* shader, const Mat4& modelView) {
  int32_t count = 0;
  // The whole geometry is drawn from index 0 to indexCount. Unknown kinds leave count 0, so no
  // geometry draw is issued.
  if (auto* s = dynamic_cast<StaticGeometry*>(geometry))
    count = s->desc()->indexCount;
  else if (auto* d = dynamic_cast<DynamicGeometry*>(geometry))
    count = d->desc()->indexCount;
  draw(geometry, 0, count, shader, modelView);
}

SharedPtr<RasterizerState> GraphicsDeviceGLES2::createRasterizerState(const RasterizerState& description) {
  return SharedPtr<RasterizerState>(new RasterizerStateGLES2(description));
}

SharedPtr<DepthStencilState> GraphicsDeviceGLES2::createDepthStencilState(const DepthStencilState& description) {
  return SharedPtr<DepthStencilState>(new DepthStencilStateGLES2(description));
}

SharedPtr<BlendState> GraphicsDeviceGLES2::createBlendState(const BlendState& description) {
  return SharedPtr<BlendState>(new BlendStateGLES2(description));
}

void GraphicsDeviceGLES2::setRasterizerState(const RasterizerState& s) {
  GLStateCache& c = glStateCache;
  if (s.ScissorEnable != c.scissorEnable) {
    enableIf(GL_SCISSOR_TEST, s.ScissorEnable != 0);
    c.scissorEnable = s.ScissorEnable;
  }
  if (s.CullMode != c.cullMode) {
    // Any cull mode other than BACK or FRONT disables culling.
    if (s.CullMode == CullMode::BACK || s.CullMode == CullMode::FRONT) {
      gl.glEnable(GL_CULL_FACE);
      gl.glCullFace(s.CullMode == CullMode::BACK ? GL_BACK : GL_FRONT);
    } else {
      gl.glDisable(GL_CULL_FACE);
    }
    c.cullMode = s.CullMode;
  }
  // Both biases are compared together because glPolygonOffset takes them as a pair: the
  // slope-scaled value is the factor and DepthBias is the units.
  if (s.DepthBias != c.depthBias || s.SlopeScaledDepthBias != c.slopeScaledDepthBias) {
    // When both are zero, polygon offset fill is switched off rather than applying an offset of
    // zero.
    if (s.DepthBias == 0.0f && s.SlopeScaledDepthBias == 0.0f) {
      gl.glDisable(GL_POLYGON_OFFSET_FILL);
    } else {
      gl.glEnable(GL_POLYGON_OFFSET_FILL);
      gl.glPolygonOffset(s.SlopeScaledDepthBias, s.DepthBias);
    }
    c.depthBias = s.DepthBias;
    c.slopeScaledDepthBias = s.SlopeScaledDepthBias;
  }
}

void GraphicsDeviceGLES2::setDepthStencilState(const DepthStencilState& s) {
  GLStateCache& c = glStateCache;
  if (s.DepthEnable != c.depthEnable) {
    enableIf(GL_DEPTH_TEST, s.DepthEnable != 0);
    c.depthEnable = s.DepthEnable;
  }
  if (s.DepthWriteMask != c.depthWriteMask) {
    gl.glDepthMask(s.DepthWriteMask ? GL_TRUE : GL_FALSE);
    c.depthWriteMask = s.DepthWriteMask;
  }
  if (s.DepthFunc != c.depthFunc) {
    gl.glDepthFunc(depthFuncToGL(s.DepthFunc));
    c.depthFunc = s.DepthFunc;
  }
}

void GraphicsDeviceGLES2::setBlendState(const BlendState& s) {
  GLStateCache& c = glStateCache;
  // Only render target 0's blend enable and write mask are used.
  if (s.BlendEnable[0] != c.blendEnable) {
    enableIf(GL_BLEND, s.BlendEnable[0] != 0);
    c.blendEnable = s.BlendEnable[0];
  }
  if (s.SrcBlend != c.srcBlend || s.DstBlend != c.dstBlend || s.SrcBlendAlpha != c.srcBlendAlpha ||
      s.DstBlendAlpha != c.dstBlendAlpha) {
    gl.glBlendFuncSeparate(blendFactorToGL(s.SrcBlend), blendFactorToGL(s.DstBlend), blendFactorToGL(s.SrcBlendAlpha),
                           blendFactorToGL(s.DstBlendAlpha));
    c.srcBlend = s.SrcBlend;
    c.dstBlend = s.DstBlend;
    c.srcBlendAlpha = s.SrcBlendAlpha;
    c.dstBlendAlpha = s.DstBlendAlpha;
  }
  if (s.BlendOp != c.blendOp || s.BlendOpAlpha != c.blendOpAlpha) {
    gl.glBlendEquationSeparate(blendOpToGL(s.BlendOp), blendOpToGL(s.BlendOpAlpha));
    c.blendOp = s.BlendOp;
    c.blendOpAlpha = s.BlendOpAlpha;
  }
  // Bits 1, 2, 4 and 8 enable red, green, blue and alpha; 15 writes all channels, and 7 writes
  // colour but not alpha.
  uint32_t mask = s.WriteMask[0];
  if (mask != c.colorWriteMask) {
    gl.glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                   mask & 8 ? GL_TRUE : GL_FALSE);
    c.colorWriteMask = mask;
  }
}

ShaderProgramGLES2* GraphicsDeviceGLES2::createShader(const char* name, int32_t firstLine, const char* source) {
  String line;
  // Prefixing "#line firstLine 0" makes compiler messages count from the caller's line number. The
  // prefix is part of the text that is hashed and compared.
  line.format("#line %d 0\n", int(firstLine));
  String text(line.c_str(), source);

  // The name without its directories, whichever separator they use.
  const char* cut = name ? name : "";
  // After the loop, cut points just past the last separator of either kind, so
  // "shaders/ui\text.glsl" becomes "text.glsl".
  for (const char* p = cut; *p; ++p) {
    if (*p == '/' || *p == '\\') cut = p + 1;
  }

  uint64_t key = sourceHash(text.c_str());
  ShaderProgramGLES2* cached = programCache.find(key);
  // A 64-bit hash can still collide; a different text must not get someone else's program.
  if (cached && cached->source == text) return cached;

  auto* program = new ShaderProgramGLES2(cut, text.c_str());
  // On a collision the new program is not cached and the existing entry keeps the key, but the
  // program is still appended to programs.
  if (!cached) programCache.insert(key, program);
  programs.append(program);
  return program;
}

void GraphicsDeviceGLES2::releaseShaders() {
  // programs holds every program created, including those left out of the cache, so each is
  // deleted here once.
  for (ShaderProgramGLES2* p : programs) delete p;
  programs.clear();
  programCache.clear();
}

// Only GLES2 techniques are accepted.
bool GraphicsDeviceGLES2::supportsTechnique(int32_t api) { return api == TechniqueApi::GLES2; }

StaticGeometryGLES2* GraphicsDeviceGLES2::createStaticGeometry(const GeometryDesc& description) {
  return new StaticGeometryGLES2(description);
}

void GraphicsDeviceGLES2::updateStaticGeometry(StaticGeometryGLES2* geometry, const GeometryDesc& description) {
  // A null geometry is ignored.
  if (geometry) geometry->reinit(description);
}

DynamicGeometryGLES2* GraphicsDeviceGLES2::createDynamicGeometry(const GeometryDesc& description) {
  return new DynamicGeometryGLES2(description);
}

Texture2D_GLES2* GraphicsDeviceGLES2::createTexture2D() { return new Texture2D_GLES2(); }

TextureCube_GLES2* GraphicsDeviceGLES2::createTextureCube() { return new TextureCube_GLES2(); }

ColorBufferGLES2* GraphicsDeviceGLES2::createColorBuffer(int32_t width, int32_t height, int32_t format) {
  return new ColorBufferGLES2(width, height, format);
}

DepthStencilBufferGLES2* GraphicsDeviceGLES2::createDepthStencilBuffer(int32_t width, int32_t height, int32_t format) {
  return new DepthStencilBufferGLES2(width, height, format);
}

FrameBufferGLES2* GraphicsDeviceGLES2::createFrameBuffer(int32_t colorCount, ColorBuffer* const* colorBuffers,
                                                         DepthStencilBuffer* depthStencilBuffer) {
  return new FrameBufferGLES2(colorCount, colorBuffers, depthStencilBuffer);
}

const Array<String>& GraphicsDeviceGLES2::extensions() { return extensionWords; }

void GraphicsDeviceGLES2::resetStats() { drawStats = {}; }

// Returns a copy, so later draws do not change it.
DrawStats GraphicsDeviceGLES2::stats() { return drawStats; }

void checkGLError(const char* file, int line) {
  GLenum error = gl.glGetError();
  if (error == GL_NO_ERROR) return;
  // A known error is reported by name and any other by its hex code; in both cases the process
  // aborts after the report.
  if (const char* name = glErrorName(error)) {
    assertFormatted("glGetError()", file, line, "%s", name);
  } else {
    assertFormatted("glGetError()", file, line, "Unknown (0x%04x)", unsigned(error));
  }
  std::abort();
}

}  // namespace xt
