#pragma once
// The engine's one OpenGL device: process-wide state and free operations, used only on
// the thread that holds the GL context. It starts GL's state, keeps the state cache so
// redundant GL calls are skipped, makes render states, geometries, programs and textures,
// holds the matrices, clears, draws and counts draw calls.
#include <cstdint>

#include "xt/Array.h"
#include "xt/Mat4.h"
#include "xt/SharedPtr.h"
#include "xt/String.h"
#include "xt/gl/GeometryBuffers.h"
#include "xt/gl/ProgramCache.h"
#include "xt/gl/RenderStates.h"

namespace xt {

class ShaderProgramGLES2;
class Texture2D_GLES2;
class TextureCube_GLES2;
class ColorBuffer;
class ColorBufferGLES2;
class DepthStencilBuffer;
class DepthStencilBufferGLES2;
class FrameBufferGLES2;

struct DrawStats {
  uint32_t drawCalls = 0;
  uint32_t indexCounts[3] = {};  // indices submitted per primitive: points, lines, triangles
};

// A rectangle with its origin at the top left of the target.
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Technique API codes of effect files.
namespace TechniqueApi {
enum : int32_t { GLES2 = 1, D3D10 = 2 };
}

class GraphicsDeviceGLES2 {
 public:
  GraphicsDeviceGLES2() = delete;

  // Once per GL context, before anything is drawn.
  static void init();
  // Back to the state of a fresh process: programs released (their GL objects deleted
  // through the current table), cache, matrices, sizes, statistics and extensions reset.
  // For tests, which share one process.
  static void resetDevice();

  // Binds the frame buffer, or the default one for null, and takes its size as the
  // target's.
  static void setFrameBuffer(FrameBufferGLES2* frameBuffer);
  static void setViewport(const Rect& rect);
  static void setScissor(const Rect& rect);
  static void clear(int32_t colorFlag, const float color[4], bool depthFlag, float depth, bool stencilFlag,
                    int32_t stencil);
  static void setProjectionMatrix(const Mat4& matrix);

  static void draw(GeometryBase* geometry, int32_t first, int32_t count, ShaderProgramGLES2* shader,
                   const Mat4& modelView);
  static void drawGeometry(GeometryBase* geometry, ShaderProgramGLES2* shader, const Mat4& modelView);

  static SharedPtr<RasterizerState> createRasterizerState(const RasterizerState& description);
  static SharedPtr<DepthStencilState> createDepthStencilState(const DepthStencilState& description);
  static SharedPtr<BlendState> createBlendState(const BlendState& description);
  static void setRasterizerState(const RasterizerState& state);
  static void setDepthStencilState(const DepthStencilState& state);
  static void setBlendState(const BlendState& state);

  // The cached program for that text at that line, or a new one. Throws CompileError
  // (and caches nothing) when it does not compile or link.
  static ShaderProgramGLES2* createShader(const char* name, int32_t firstLine, const char* source);
  static void releaseShaders();
  static bool supportsTechnique(int32_t api);

  static StaticGeometryGLES2* createStaticGeometry(const GeometryDesc& description);
  static void updateStaticGeometry(StaticGeometryGLES2* geometry, const GeometryDesc& description);
  static DynamicGeometryGLES2* createDynamicGeometry(const GeometryDesc& description);

  static Texture2D_GLES2* createTexture2D();
  static TextureCube_GLES2* createTextureCube();
  // Render targets (xt/gl/RenderTarget.h), owned by the caller. Formats without a texture
  // format, empty sizes and frame buffers without buffers throw xt::Exception.
  static ColorBufferGLES2* createColorBuffer(int32_t width, int32_t height, int32_t format);
  static DepthStencilBufferGLES2* createDepthStencilBuffer(int32_t width, int32_t height, int32_t format);
  static FrameBufferGLES2* createFrameBuffer(int32_t colorCount, ColorBuffer* const* colorBuffers,
                                             DepthStencilBuffer* depthStencilBuffer);

  static const Array<String>& extensions();
  static void resetStats();
  static DrawStats stats();

  // Device state.
  static uint32_t defaultFramebuffer;
  static int32_t defaultWidth;  // written by the application shell on every resize
  static int32_t defaultHeight;
  static int32_t targetWidth;  // the bound target; turns top-left rectangles into GL's
  static int32_t targetHeight;
  static Mat4 projectionMatrix;
  static Mat4 modelViewMatrix;
  static Mat4 mvpMatrix;
  static ProgramCache programCache;
  static Array<ShaderProgramGLES2*> programs;  // owned, in creation order
  static DrawStats drawStats;

 private:
  static Array<String> extensionWords;
};

// Reads glGetError; on an error hands "glGetError()", the file, the line and the error's
// name to the assertion hook, then aborts.
void checkGLError(const char* file, int line);

}  // namespace xt
