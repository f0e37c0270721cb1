#pragma once
// Every OpenGL entry point the engine uses, in one dispatch table.
//
// Nothing in the engine calls GL directly: the table is filled once at start-up from a
// getProcAddress callback (SDL in the game, EGL in the tests), and tests may swap in a
// recording fake. The GL headers only give us types and enum values; no GL library is
// linked into the engine.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace xt {

// X(name, pointer type). GL 1.0/1.1 functions take their type from the prototypes in
// <GL/gl.h>; later ones from the PFN typedefs in <GL/glext.h> (the prototypes there are
// only declared under GL_GLEXT_PROTOTYPES, which we must not depend on).
#define XT_GL_FUNCTIONS(X)                                         \
  /* state and queries */                                          \
  X(glGetError, decltype(&::glGetError))                           \
  X(glGetIntegerv, decltype(&::glGetIntegerv))                     \
  X(glGetFloatv, decltype(&::glGetFloatv))                         \
  X(glGetString, decltype(&::glGetString))                         \
  X(glEnable, decltype(&::glEnable))                               \
  X(glDisable, decltype(&::glDisable))                             \
  X(glCullFace, decltype(&::glCullFace))                           \
  X(glFrontFace, decltype(&::glFrontFace))                         \
  X(glPolygonOffset, decltype(&::glPolygonOffset))                 \
  X(glClipPlane, decltype(&::glClipPlane))                         \
  X(glDepthFunc, decltype(&::glDepthFunc))                         \
  X(glDepthMask, decltype(&::glDepthMask))                         \
  X(glColorMask, decltype(&::glColorMask))                         \
  X(glStencilFunc, decltype(&::glStencilFunc))                     \
  X(glStencilOp, decltype(&::glStencilOp))                         \
  X(glStencilMask, decltype(&::glStencilMask))                     \
  X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)               \
  X(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC)       \
  X(glPixelStorei, decltype(&::glPixelStorei))                     \
  X(glViewport, decltype(&::glViewport))                           \
  X(glScissor, decltype(&::glScissor))                             \
  X(glLineWidth, decltype(&::glLineWidth))                         \
  /* clearing, drawing, reading back */                            \
  X(glClearColor, decltype(&::glClearColor))                       \
  X(glClearDepth, decltype(&::glClearDepth))                       \
  X(glClearStencil, decltype(&::glClearStencil))                   \
  X(glClear, decltype(&::glClear))                                 \
  X(glDrawElements, decltype(&::glDrawElements))                   \
  X(glDrawArrays, decltype(&::glDrawArrays))                       \
  X(glReadPixels, decltype(&::glReadPixels))                       \
  X(glFlush, decltype(&::glFlush))                                 \
  X(glFinish, decltype(&::glFinish))                               \
  /* buffers and vertex attributes */                              \
  X(glGenBuffers, PFNGLGENBUFFERSPROC)                             \
  X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                       \
  X(glBindBuffer, PFNGLBINDBUFFERPROC)                             \
  X(glBufferData, PFNGLBUFFERDATAPROC)                             \
  X(glBufferSubData, PFNGLBUFFERSUBDATAPROC)                       \
  X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)   \
  X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
  X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)           \
  X(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC)                     \
  /* textures */                                                   \
  X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                       \
  X(glGenTextures, decltype(&::glGenTextures))                     \
  X(glDeleteTextures, decltype(&::glDeleteTextures))               \
  X(glBindTexture, decltype(&::glBindTexture))                     \
  X(glTexParameteri, decltype(&::glTexParameteri))                 \
  X(glTexImage2D, decltype(&::glTexImage2D))                       \
  X(glTexSubImage2D, decltype(&::glTexSubImage2D))                 \
  X(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC)         \
  X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC)                     \
  /* shaders and programs */                                       \
  X(glCreateShader, PFNGLCREATESHADERPROC)                         \
  X(glDeleteShader, PFNGLDELETESHADERPROC)                         \
  X(glShaderSource, PFNGLSHADERSOURCEPROC)                         \
  X(glCompileShader, PFNGLCOMPILESHADERPROC)                       \
  X(glGetShaderiv, PFNGLGETSHADERIVPROC)                           \
  X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                 \
  X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                       \
  X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                       \
  X(glAttachShader, PFNGLATTACHSHADERPROC)                         \
  X(glDetachShader, PFNGLDETACHSHADERPROC)                         \
  X(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)             \
  X(glLinkProgram, PFNGLLINKPROGRAMPROC)                           \
  X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                         \
  X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)               \
  X(glUseProgram, PFNGLUSEPROGRAMPROC)                             \
  X(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC)                 \
  X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)             \
  X(glUniform1i, PFNGLUNIFORM1IPROC)                               \
  X(glUniform1fv, PFNGLUNIFORM1FVPROC)                             \
  X(glUniform2fv, PFNGLUNIFORM2FVPROC)                             \
  X(glUniform3fv, PFNGLUNIFORM3FVPROC)                             \
  X(glUniform4fv, PFNGLUNIFORM4FVPROC)                             \
  X(glUniform1iv, PFNGLUNIFORM1IVPROC)                             \
  X(glUniform2iv, PFNGLUNIFORM2IVPROC)                             \
  X(glUniform3iv, PFNGLUNIFORM3IVPROC)                             \
  X(glUniform4iv, PFNGLUNIFORM4IVPROC)                             \
  X(glUniformMatrix2fv, PFNGLUNIFORMMATRIX2FVPROC)                 \
  X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)                 \
  X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                 \
  /* frame buffers */                                              \
  X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                   \
  X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)             \
  X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                   \
  X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)         \
  X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)   \
  X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)     \
  X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                 \
  X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)           \
  X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                 \
  X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)           \
  X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                   \
  X(glDrawBuffer, decltype(&::glDrawBuffer))                       \
  X(glReadBuffer, decltype(&::glReadBuffer))

// One row per entry point, in list order; `id` below indexes it.
struct GLFunctions {
#define XT_GL_DECLARE_MEMBER(name, type) type name = nullptr;
  XT_GL_FUNCTIONS(XT_GL_DECLARE_MEMBER)
#undef XT_GL_DECLARE_MEMBER
};

enum class GLFunctionId : int32_t {
#define XT_GL_DECLARE_ID(name, type) name,
  XT_GL_FUNCTIONS(XT_GL_DECLARE_ID)
#undef XT_GL_DECLARE_ID
      count
};

inline constexpr int32_t kGLFunctionCount = int32_t(GLFunctionId::count);

// The entry point's GL name ("glClear") by id; null outside the list.
const char* glFunctionName(GLFunctionId id);

// The table every engine call goes through.
extern GLFunctions gl;

// Answers the address of a GL function by name, or null.
using GLGetProcAddress = void* (*)(const char* name);

// Fills `gl` from the callback. A name the driver lacks is tried again with the "EXT" and
// then the "ARB" suffix (GL 2.1 drivers offer frame buffer objects only as extensions).
// Answers the number of entry points still missing (0 on success); when firstMissing is not
// null, the first missing name is stored there. Missing entries are left null.
int32_t loadGLFunctions(GLGetProcAddress getProcAddress, const char** firstMissing = nullptr);

}  // namespace xt
